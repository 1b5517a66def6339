#pragma once
// An append-only event log in one file, "PimlarkServer.plevents" in a folder the client names:
// one line per event, "<date>,<category>,<payload>" and a line feed, the date in UTC with
// milliseconds.
//
// - Every line is one write to a file opened for appending, done on the serial write queue before
//   log returns: lines keep call order, several centers on one file never overwrite each other,
//   and a line whose call returned survives a crash of the process. The file is synced when the
//   center goes away.
// - A line must read back as it was written: a category holding a comma or a line break, or a
//   payload holding a line break, is refused with an error on the unified log (nothing written,
//   no delegate told). Commas in a payload are fine. A payload that is not UTF-8 is the caller's
//   fault and stops the program.
// - Delegates hear of an event later, on the main thread.
// - The reader leaves alone a last piece no line feed ends (a write in progress) and reports a
//   line without two commas or with a date it cannot read on standard output as invalid.

#include "tolvane/observable/MulticastDelegate3.hpp"
#include "tolvane/system/Error.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/DateFormatter.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/runtime/Coding.hpp"
#include "platform/runtime/Data.hpp"
#include "platform/runtime/Date.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tz {

class EventCenter;

class EventCenterDelegate {
public:
    virtual ~EventCenterDelegate() = default;
    virtual void eventCenter(EventCenter& center, const struct EventCenterEvent& event) = 0;
};

struct EventCenterEvent {
    plat::Date date;
    std::string category;
    plat::Data payload; // UTF-8 text of one JSON value, by convention one line

    // The payload as text; a payload that is not UTF-8 stops the program.
    std::string payloadAsJsonString() const;
    // The payload is exactly one line and the category only letters, marks and digits.
    bool validate() const;
    std::string debugDescription() const;

    void encode(plat::Encoder& encoder) const;
    static EventCenterEvent decode(plat::Decoder& decoder);

    friend bool operator==(const EventCenterEvent&, const EventCenterEvent&) = default;
};

class EventCenter final : public std::enable_shared_from_this<EventCenter> {
public:
    using Event = EventCenterEvent;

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

    // Makes the folder when missing and opens or creates the file in it. Throws Lrror.
    static std::shared_ptr<EventCenter> make(const plat::URL& baseUrl);
    ~EventCenter();
    EventCenter(const EventCenter&) = delete;
    EventCenter& operator=(const EventCenter&) = delete;

    // Writes the event's line before it returns, then tells the delegates on the main queue.
    void log(const Event& event);
    // The events of the file in file order; of one category when one is given.
    std::vector<Event> events(const std::optional<std::string>& category = std::nullopt) const;

    const std::shared_ptr<MulticastDelegate3<EventCenterDelegate>>& delegates() const {
        return delegates_;
    }
    const plat::URL& logFileUrl() const { return logFileUrl_; }

    struct PassKey {};
    explicit EventCenter(PassKey, const plat::URL& logFileUrl);

private:
    void announce();

    plat::URL logFileUrl_;
    std::shared_ptr<plat::FileHandle> logFileHandle_;
    std::shared_ptr<plat::DispatchQueue> writeQueue_;
    // Whether the file may end inside a line (see eventlog::appendLine); on writeQueue_ only.
    bool tailUnchecked_ = true;
    const std::shared_ptr<plat::DateFormatter> dateFormatter_;
    const std::shared_ptr<MulticastDelegate3<EventCenterDelegate>> delegates_;
    std::mutex announceMutex_;
    std::vector<Event> toAnnounce_;
};

} // namespace tz
