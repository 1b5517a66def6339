#pragma once
// Named event logs: one line per event, "<date>,<category>,<text>" and a line feed in the file
// <name>.log, the text being the event's fields joined by commas. The date is the one given, else
// the time of logging, in UTC with milliseconds.
//
// The file discipline is the event center's: one write per line to a file opened for appending,
// done before log returns; synced when the logger goes away; a category holding a comma or a line
// break, or a text or field holding a line break, is refused with an error on the unified log.
// log(event:) tells the delegates at once on the calling thread. The reader splits a line at
// every comma (a field holding a comma reads back as two), skips lines without a comma or with a
// date it cannot read, and leaves alone a last piece no line feed ends.

#include "tolvane/observable/MulticastDelegate3.hpp"
#include "tolvane/system/Error.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/DateFormatter.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/runtime/Date.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

struct TzEventLoggerEvent {
    plat::Date date;
    std::string category;
    std::vector<std::string> fields;

    // "<TzEventLoggerEvent: category=c, fields=["a", "b"]"
    std::string description() const;

    friend bool operator==(const TzEventLoggerEvent& a, const TzEventLoggerEvent& b) {
        return a.category == b.category && a.date == b.date && a.fields == b.fields;
    }
};

class TzEventLoggerEventConvertible {
public:
    virtual ~TzEventLoggerEventConvertible() = default;
    virtual TzEventLoggerEvent eventLoggerEvent() const = 0;
};

class TzEventLogger;

class TzEventLoggerDelegate {
public:
    virtual ~TzEventLoggerDelegate() = default;
    virtual void eventLogger(TzEventLogger& logger, const TzEventLoggerEvent& event) = 0;
};

class TzEventLogger final : public std::enable_shared_from_this<TzEventLogger> {
public:
    class Lrror final : public Error {
    public:
        enum class Case { cannotCreateFile = 0, cannotOpenHandle = 1 };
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

    // <name>.log in the folder "logs" of the private documents folder, which is made.
    static std::shared_ptr<TzEventLogger> make(const std::string& name);
    // <name>.log in baseUrl, which is made when missing.
    static std::shared_ptr<TzEventLogger> make(const std::string& name, const plat::URL& baseUrl);
    // Opens or creates that file; makes no folder; name is not used. All three throw Lrror.
    static std::shared_ptr<TzEventLogger> makeWithLogFileUrl(const std::string& name,
                                                             const plat::URL& logFileUrl);
    ~TzEventLogger();
    TzEventLogger(const TzEventLogger&) = delete;
    TzEventLogger& operator=(const TzEventLogger&) = delete;

    void log(std::string_view category, std::string_view text,
             std::optional<plat::Date> date = std::nullopt);
    // Writes the event's category and fields with the time of this call, tells the delegates and
    // returns the event.
    TzEventLoggerEvent log(const TzEventLoggerEventConvertible& convertible);
    std::vector<TzEventLoggerEvent> events(const std::string& category) const;

    const std::shared_ptr<MulticastDelegate3<TzEventLoggerDelegate>>& delegates() const {
        return delegates_;
    }
    const plat::URL& logFileUrl() const { return logFileUrl_; }

    struct PassKey {};
    explicit TzEventLogger(PassKey, const plat::URL& logFileUrl);

private:
    bool write(std::string_view category, std::string_view text, plat::Date date);

    plat::URL logFileUrl_;
    std::shared_ptr<plat::FileHandle> logFileHandle_;
    std::shared_ptr<plat::DispatchQueue> writeQueue_;
    // Whether the file may end inside a line (see eventlog::appendLine); on writeQueue_ only.
    bool tailUnchecked_ = true;
    const std::shared_ptr<plat::DateFormatter> dateFormatter_;
    const std::shared_ptr<MulticastDelegate3<TzEventLoggerDelegate>> delegates_;
};

} // namespace tz
