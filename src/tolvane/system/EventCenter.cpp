/*
 * Appends events as lines to a file, announces them to delegates and parses the file back into
 * events. make opens the handle that log relies on. log checks the event, writes on writeQueue_,
 * then adds the event to toAnnounce_, which announce empties on the main queue. The write queue
 * guards the handle and the tail flag, announceMutex_ guards the pending list. events uses neither
 * and reads through a handle of its own.
 */
#include "tolvane/system/EventCenter.hpp"

#include "tolvane/console/ConsolePrint.hpp"
#include "tolvane/system/EventLogLines.hpp"
#include "tolvane/system/FileManagerTolvane.hpp"
#include "tolvane/system/OptionalTolvane.hpp"
#include "tolvane/system/TolvaneLog.hpp"

#include "platform/foundation/CharacterSet.hpp"
#include "platform/runtime/Unicode.hpp"

namespace tz {

namespace {

const plat::Logger& lok() {
    // Built once on first use; the language makes this initialisation thread-safe, so log may be
    // called from several threads.
    static const plat::Logger logger = tolvaneLogger("EventCenter");
    return logger;
}

std::optional<std::string> utf8Text(const plat::Data& data) {
    return plat::unicode::decodeUtf8(
        std::span<const std::uint8_t>(data.bytes().data(), data.size()));
}

std::string payloadText(const plat::Data& payload) {
    return forced(utf8Text(payload), [&] {
        return "PayloadData invalid " + std::to_string(payload.size()) + " bytes";
    });
}

} // namespace

std::string EventCenterEvent::payloadAsJsonString() const {
    return payloadText(payload);
}

bool EventCenterEvent::validate() const {
    const std::string text = payloadAsJsonString();
    // Counts non-empty pieces only: "{}" followed by a line feed counts 1 and passes, "a" and "b"
    // on two lines count 2, an empty payload counts 0. log is stricter and refuses any line break
    // in the payload.
    std::size_t pieces = 0;
    for (const std::string_view piece : eventlog::splitAtNewlines(text))
        pieces += piece.empty() ? 0 : 1;
    if (pieces != 1)
        return false;
    // An empty category passes, as there is no character to reject.
    const auto& alphanumerics = plat::CharacterSet::alphanumerics();
    for (const char32_t scalar : plat::unicode::scalars(category)) {
        if (!alphanumerics.contains(scalar))
            return false;
    }
    return true;
}

std::string EventCenterEvent::debugDescription() const {
    return "Event(date: " + plat::describe(date) + ", category: " + category +
           ", payload:" + payloadAsJsonString();
}

void EventCenterEvent::encode(plat::Encoder& encoder) const {
    auto container = encoder.container();
    // The three keys are the stored form and must stay equal to those in decode.
    container.encode(date, "date");
    container.encode(category, "category");
    container.encode(payload, "payload");
}

EventCenterEvent EventCenterEvent::decode(plat::Decoder& decoder) {
    const auto container = decoder.container();
    // Aggregate initialisation: the values must follow the order of the struct's members.
    return EventCenterEvent{container.decode<plat::Date>("date"),
                            container.decode<std::string>("category"),
                            container.decode<plat::Data>("payload")};
}

std::string EventCenter::Lrror::textualForm() const {
    return case_ == Case::cannotCreateFile ? "cannotCreateFile" : "cannotOpenHandle";
}

EventCenter::EventCenter(PassKey, const plat::URL& logFileUrl)
    : logFileUrl_(logFileUrl)
    , writeQueue_(plat::DispatchQueue::make("com.floxwyn.tolvane.EventCenter"))
    , dateFormatter_(eventlog::makeLineDateFormatter())
    , delegates_(MulticastDelegate3<EventCenterDelegate>::make(plat::DispatchQueue::main())) {}

EventCenter::~EventCenter() {
    // The handle is null when make threw before storing one.
    if (!logFileHandle_)
        return;
    // An exception leaving a destructor would end the program.
    try {
        logFileHandle_->synchronize();
        logFileHandle_->close();
    } catch (const std::exception&) {
        // Every line was written when its call returned; a failed sync or close loses none.
    }
}

std::shared_ptr<EventCenter> EventCenter::make(const plat::URL& baseUrl) {
    // Comes first because opening the file below can create the file but not a missing folder.
    ensureDirExists(*Fm(), baseUrl);
    auto center = std::make_shared<EventCenter>(
        PassKey{}, baseUrl.appendingPathComponent("PimlarkServer.plevents", false));
    auto opened = eventlog::openForAppending(center->logFileUrl_.path());
    // Tested before the handle, which is null after a failed creation too; the other order would
    // report both failures as cannotOpenHandle.
    if (opened.failedToCreate)
        throw Lrror::cannotCreateFile();
    if (!opened.handle)
        throw Lrror::cannotOpenHandle();
    // Stored before anyone else gets the center, so log can dereference it without a test.
    center->logFileHandle_ = std::move(opened.handle);
    return center;
}

void EventCenter::log(const Event& event) {
    // Checked in place: the line is built from the bytes themselves.
    const std::string_view payload(reinterpret_cast<const char*>(event.payload.bytes().data()),
                                   event.payload.size());
    if (!plat::unicode::isValidUtf8(payload))
        (void)payloadText(event.payload); // stops with the payload's size
    // The reader splits at the first two commas, so category "a,b" with payload "c" would come
    // back as category "a" with payload "b,c".
    if (event.category.find(',') != std::string::npos || eventlog::holdsNewline(event.category) ||
        eventlog::holdsNewline(payload)) {
        lok().error("Refused event of category %s: a comma or line break in the "
                    "category, or a line break in the payload, would not read back",
                    event.category);
        return;
    }
    // sync waits for the block, which makes capturing locals by reference valid. It also means log
    // must not be called from a block already running on writeQueue_, as that would deadlock.
    writeQueue_->sync([&] {
        std::string line;
        // 32 covers the usual 24-byte date, two commas and the line feed, 27 bytes in all.
        line.reserve(32 + event.category.size() + payload.size());
        eventlog::appendLineDate(line, *dateFormatter_, event.date);
        line += ',';
        line += event.category;
        line += ',';
        line += payload;
        line += '\n';
        try {
            // A failed write is logged and goes no further, so the event is still announced below.
            eventlog::appendLine(*logFileHandle_, logFileUrl_.path(), line, tailUnchecked_);
        } catch (const std::exception& error) {
            lok().error("Could not write to %{public}s: %s", logFileUrl_.path(),
                        properDescription(error));
        }
    });
    // Events logged before the main queue comes round share one main-queue block: waking the
    // main thread for each would cost more than the write.
    bool post = false;
    {
        std::lock_guard lock(announceMutex_);
        // An empty list means no block is waiting to collect it, so this call must post one; three
        // quick events give one block and three entries. Test and append share one lock, otherwise
        // two threads could both find the list empty.
        post = toAnnounce_.empty();
        toAnnounce_.push_back(event);
    }
    if (post)
        plat::DispatchQueue::main()->async([self = shared_from_this()] { self->announce(); });
}

void EventCenter::announce() {
    std::vector<Event> events;
    {
        std::lock_guard lock(announceMutex_);
        // Swapping leaves the shared list empty and lets the delegates run without the lock. An
        // event logged from a delegate therefore gets a new block.
        events.swap(toAnnounce_);
    }
    const auto self = shared_from_this();
    for (auto& event : events) {
        // The closure owns the event and a share of the center, so both stay valid even if a
        // delegate is called after this loop.
        delegates_->invokeDelegates(
            [self, event = std::move(event)](EventCenterDelegate& delegate) {
                delegate.eventCenter(*self, event);
            });
    }
}

std::vector<EventCenter::Event>
EventCenter::events(const std::optional<std::string>& category) const {
    plat::Data data;
    try {
        // Not synchronised with writeQueue_, so a line may be half written at this moment;
        // completeLines cuts off such a tail.
        data = plat::FileHandle::forReadingFrom(logFileUrl_)->readToEnd();
    } catch (const std::exception& error) {
        lok().error("Can't open log file: %s", properDescription(error));
        return {};
    }
    std::vector<Event> result;
    // The lines are views into data, which must outlive the loop.
    for (const std::string_view line :
         eventlog::splitAtNewlines(eventlog::completeLines(data.asStringView()))) {
        // Skips blank lines and the empty piece after the last line feed without reporting them.
        if (line.empty())
            continue;
        // A line a failed write cut inside a character costs only itself.
        if (!plat::unicode::isValidUtf8(line)) {
            printLine("Invalid log line: \"" + plat::unicode::repairUtf8(line) + "\"", "\n");
            continue;
        }
        // Only the first two commas separate fields, so a payload such as {"a":1,"b":2} keeps its
        // own.
        const std::size_t first = line.find(',');
        const std::size_t second =
            first == std::string_view::npos ? first : line.find(',', first + 1);
        std::optional<plat::Date> date;
        if (second != std::string_view::npos)
            date = dateFormatter_->date(line.substr(0, first));
        if (!date) {
            printLine("Invalid log line: \"" + std::string(line) + "\"", "\n");
            continue;
        }
        // With commas at 24 and 28 the category starts at 25 and is 28 - 24 - 1 = 3 bytes long.
        const std::string_view found = line.substr(first + 1, second - first - 1);
        // Filtered after the date check, so invalid lines are reported whichever category was
        // asked for.
        if (category && found != *category)
            continue;
        result.push_back(
            Event{*date, std::string(found), plat::Data::fromString(line.substr(second + 1))});
    }
    return result;
}

} // namespace tz
