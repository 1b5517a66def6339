/*
 * Appends events to a text file as comma-separated lines and reads them back by category. The
 * factories open the file before they hand out a logger, so write() can rely on having a handle.
 * Both log() forms go through write(), which refuses what could not be parsed again and appends on
 * writeQueue_ while the caller waits. Only the form taking a convertible then tells the delegates,
 * outside that queue. events() opens the file anew for each call and does not use the queue.
 */
#include "tolvane/system/TzEventLogger.hpp"

#include "tolvane/system/EventLogLines.hpp"
#include "tolvane/system/FileManagerTolvane.hpp"
#include "tolvane/system/Pascription.hpp"
#include "tolvane/system/TolvaneLog.hpp"

#include "platform/runtime/Unicode.hpp"

namespace tz {

namespace {

const plat::Logger& lok() {
    static const plat::Logger logger = tolvaneLogger("TzEventLogger");
    return logger;
}

// Adds no quoting, so the field boundaries are not always recoverable: {"a,b", "c"} becomes
// "a,b,c" and reads back as three fields, and no fields at all reads back as one empty field.
std::string joined(const std::vector<std::string>& fields) {
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += ',';
        text += fields[i];
    }
    return text;
}

} // namespace

std::string TzEventLoggerEvent::description() const {
    std::string text = "<TzEventLoggerEvent: category=" + category + ", fields=[";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += "\"" + fields[i] + "\"";
    }
    return text + "]";
}

std::string TzEventLogger::Lrror::textualForm() const {
    return case_ == Case::cannotCreateFile ? "cannotCreateFile" : "cannotOpenHandle";
}

TzEventLogger::TzEventLogger(PassKey, const plat::URL& logFileUrl)
    : logFileUrl_(logFileUrl)
    , writeQueue_(plat::DispatchQueue::make("com.floxwyn.tolvane.TzEventLogger"))
    , dateFormatter_(eventlog::makeLineDateFormatter())
    , delegates_(MulticastDelegate3<TzEventLoggerDelegate>::make()) {}

TzEventLogger::~TzEventLogger() {
    // A logger whose file could not be opened is destroyed without a handle when
    // makeWithLogFileUrl() throws.
    if (!logFileHandle_)
        return;
    // An exception leaving a destructor would end the program, so failures stop here.
    try {
        logFileHandle_->synchronize();
        logFileHandle_->close();
    } catch (const std::exception&) {
        // Every line was written when its call returned; a failed sync or close loses none.
    }
}

std::shared_ptr<TzEventLogger> TzEventLogger::make(const std::string& name) {
    const plat::URL folder = Pascription(Pascription::Base::Kind::privateDocuments, "logs")
                                 .vendUrl(nullptr, true, false);
    return makeWithLogFileUrl(
        name, folder.appendingPathComponent(name, false).appendingPathExtension("log"));
}

std::shared_ptr<TzEventLogger> TzEventLogger::make(const std::string& name,
                                                   const plat::URL& baseUrl) {
    ensureDirExists(*Fm(), baseUrl);
    return makeWithLogFileUrl(name, baseUrl.appendingPathComponent(name + ".log", false));
}

std::shared_ptr<TzEventLogger> TzEventLogger::makeWithLogFileUrl(const std::string&,
                                                                 const plat::URL& logFileUrl) {
    auto logger = std::make_shared<TzEventLogger>(PassKey{}, logFileUrl);
    auto opened = eventlog::openForAppending(logFileUrl.path());
    // Tested first so that a file that could not be created is reported as that, and not as a
    // missing handle.
    if (opened.failedToCreate)
        throw Lrror::cannotCreateFile();
    if (!opened.handle)
        throw Lrror::cannotOpenHandle();
    logger->logFileHandle_ = std::move(opened.handle);
    return logger;
}

// The result tells whether the event was accepted. A failed append is only logged and still gives
// true.
bool TzEventLogger::write(std::string_view category, std::string_view text, plat::Date date) {
    if (category.find(',') != std::string_view::npos || eventlog::holdsNewline(category) ||
        eventlog::holdsNewline(text)) {
        lok().error("Refused event of category %s: a comma or line break in the "
                    "category, or a line break in its text, would not read back",
                    category);
        return false;
    }
    // Waiting for the block lets it capture the views by reference and puts the line in the file
    // before the call returns. Code already running on writeQueue_ must not call this, or it would
    // wait for itself.
    writeQueue_->sync([&] {
        std::string line;
        line.reserve(32 + category.size() + text.size());
        eventlog::appendLineDate(line, *dateFormatter_, date);
        line += ',';
        line += category;
        line += ',';
        line += text;
        line += '\n';
        try {
            eventlog::appendLine(*logFileHandle_, logFileUrl_.path(), line, tailUnchecked_);
        } catch (const std::exception& error) {
            lok().error("Could not write to %{public}s: %s", logFileUrl_.path(),
                        properDescription(error));
        }
    });
    return true;
}

void TzEventLogger::log(std::string_view category, std::string_view text,
                        std::optional<plat::Date> date) {
    write(category, text, date.value_or(plat::Date::now()));
}

TzEventLoggerEvent TzEventLogger::log(const TzEventLoggerEventConvertible& convertible) {
    // The event's own date goes to the delegates and the caller; the line gets the time of
    // writing, which is what events() returns.
    TzEventLoggerEvent event = convertible.eventLoggerEvent();
    if (write(event.category, joined(event.fields), plat::Date::now())) {
        delegates_->invokeDelegates(
            [&](TzEventLoggerDelegate& delegate) { delegate.eventLogger(*this, event); });
    }
    return event;
}

std::vector<TzEventLoggerEvent> TzEventLogger::events(const std::string& category) const {
    plat::Data data;
    try {
        data = plat::FileHandle::forReadingFrom(logFileUrl_)->readToEnd();
    } catch (const std::exception& error) {
        lok().error("Can't open log file: %s", properDescription(error));
        return {};
    }
    std::vector<TzEventLoggerEvent> result;
    std::size_t notText = 0;
    for (const std::string_view piece :
         eventlog::splitAtNewlines(eventlog::completeLines(data.asStringView()))) {
        // A line a failed write cut inside a character costs only itself.
        if (!plat::unicode::isValidUtf8(piece)) {
            ++notText;
            continue;
        }
        std::vector<std::string_view> parts;
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = piece.find(',', start);
            // After the last comma, npos minus start is still larger than the rest, and substr()
            // cuts it to the end. "d,c,x" gives "d", "c" and "x".
            parts.push_back(piece.substr(start, comma - start));
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
        // Date and category are both needed below; a line with just these two gives an event
        // without fields.
        if (parts.size() < 2)
            continue;
        const auto date = dateFormatter_->date(parts[0]);
        if (!date || parts[1] != category)
            continue;
        std::vector<std::string> fields(parts.begin() + 2, parts.end());
        result.push_back(TzEventLoggerEvent{*date, category, std::move(fields)});
    }
    if (notText > 0)
        lok().error("Skipped lines of %{public}s that are not UTF-8 text: %zu", logFileUrl_.path(),
                    notText);
    return result;
}

} // namespace tz
