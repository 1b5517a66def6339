#pragma once
// Time-stamped lines appended to one log file per logger. Callers on any thread only take the
// date and queue a block; formatting and the write happen on the logger's serial queue, in the
// order the lines were queued. Queued blocks hold the logger, so letting it go loses no line.
// Lines logged while the queue is busy wait in a list that one block then writes, so a caller
// does not wait for the queue's worker.
//
// - The file is opened for appending and every line is one write, so two loggers on one file
//   neither overwrite nor split each other's lines.
// - Stamps read "yyyy-MM-dd HH:mm:ss.SSS" in the system time zone, with ASCII digits whatever
//   the user's locale.
// - log(values) quotes a value the way CsvMapper does for the delimiter ",", so a value holding
//   a comma, a quote or a line break stays one field and cannot start a line of its own.
// - A write that fails drops its line and logs an error naming the file on the unified log.

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/DateFormatter.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/runtime/Date.hpp"
#include "tolvane/system/Error.hpp"

#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

class CsvLogger final : public std::enable_shared_from_this<CsvLogger> {
public:
    class Lrror final : public Error {
    public:
        enum class Case { cannotCreateFile, cannotOpenHandle };
        static Lrror cannotCreateFile() { return Lrror(Case::cannotCreateFile); }
        static Lrror cannotOpenHandle() { return Lrror(Case::cannotOpenHandle); }

        Case kind() const { return case_; }
        std::string textualForm() const override;
        int errorCode() const override { return static_cast<int>(case_); }
        friend bool operator==(const Lrror& a, const Lrror& b) { return a.case_ == b.case_; }

    private:
        explicit Lrror(Case kind)
            : case_(kind) {}
        Case case_;
    };

    // Opens the file for appending, making it when missing. name is not used. Throws Lrror.
    static std::shared_ptr<CsvLogger> make(const std::string& name, const plat::URL& logFileUrl);
    // The file <name>.log in the folder "logs" of the private documents folder, which is made.
    static std::shared_ptr<CsvLogger> make(const std::string& name);
    // The file <name>.log in baseUrl, which is made when missing.
    static std::shared_ptr<CsvLogger> makeWithBaseUrl(const std::string& name,
                                                      const plat::URL& baseUrl);

    ~CsvLogger();
    CsvLogger(const CsvLogger&) = delete;
    CsvLogger& operator=(const CsvLogger&) = delete;

    // Stamp, ",", the values joined with ",", line feed.
    void log(std::span<const std::string> values);
    void log(std::initializer_list<std::string_view> values);
    // The stamp directly followed by the line when prependDate, else the line alone; line feed.
    void logLine(std::string_view line, bool prependDate);

    const plat::URL& logFileUrl() const { return logFileUrl_; }
    const std::shared_ptr<plat::FileHandle>& logFileHandle() const { return logFileHandle_; }
    const std::shared_ptr<plat::DispatchQueue>& writeQueue() const { return writeQueue_; }

    struct PassKey {};
    CsvLogger(PassKey, const plat::URL& logFileUrl);

private:
    // Lines waiting for the queue, their texts in one buffer, so that a caller in the steady
    // state allocates nothing.
    struct Batch {
        struct Line {
            plat::Date date;
            bool prependDate = false;
            bool isValues = false; // of log(values), else of logLine
            std::size_t count = 0; // texts of the line in `lengths`
        };
        std::vector<Line> lines;
        std::vector<std::size_t> lengths;
        std::string bytes;
        void clear() {
            lines.clear();
            lengths.clear();
            bytes.clear();
        }
    };
    template <class Texts>
    void enqueue(bool prependDate, bool isValues, const Texts& texts);
    void writePending();
    void write(const std::string& line);

    plat::URL logFileUrl_;
    std::shared_ptr<plat::FileHandle> logFileHandle_;
    std::shared_ptr<plat::DispatchQueue> writeQueue_;
    const std::shared_ptr<plat::DateFormatter> dateFormatter_;

    std::mutex pendingMutex_;
    Batch pending_;
    bool writeQueued_ = false;
    // Touched on the queue only; swapped with pending_ so that both keep their capacity.
    Batch writing_;
};

} // namespace tz
