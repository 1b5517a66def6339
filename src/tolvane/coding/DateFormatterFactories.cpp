/*
 * Builds formatters for fixed, caller-chosen and internet date texts, and for spoken durations.
 * Most functions return a new object the caller may change; the internet formatter and
 * dayHourMinuteSecond are shared instead, the first replaceable under a mutex, the second const.
 * The fixed patterns go through one helper that pins locale and zone, and the qIso functions print
 * with them. Reading RFC 822 text tries a table of patterns on one private formatter under its own
 * lock.
 */
#include "tolvane/coding/DateFormatterFactories.hpp"

#include "platform/runtime/Unicode.hpp"

#include <mutex>

namespace tz {
namespace {

// The pinned GMT zone is what makes the patterns below true: their quoted 'Z' and 'UTC' are plain
// letters that neither convert a time nor set a zone. The POSIX locale keeps user settings from
// altering the text.
std::shared_ptr<plat::DateFormatter> fixed(const char* pattern) {
    auto formatter = plat::DateFormatter::make();
    formatter->setDateFormat(pattern);
    formatter->setLocale(plat::Locale::posix());
    formatter->setTimeZone(plat::TimeZone::gmt());
    return formatter;
}

// Guards the pointer in the slot, not the formatter it points to. Hold it for every use of the
// slot.
std::mutex internetMutex;
std::shared_ptr<plat::ISO8601DateFormatter>& internetFormatterSlot() {
    static std::shared_ptr<plat::ISO8601DateFormatter> formatter =
        plat::ISO8601DateFormatter::make(internetDateTimeWithFractionalSeconds);
    return formatter;
}

// Tried from the top: zone and seconds, zone alone, seconds alone, neither. The weekday is what
// brings the comma.
constexpr const char* formatsWithComma[] = {
    "EEE, d MMM yyyy HH:mm:ss zzz",
    "EEE, d MMM yyyy HH:mm zzz",
    "EEE, d MMM yyyy HH:mm:ss",
    "EEE, d MMM yyyy HH:mm",
};
constexpr const char* formatsWithoutComma[] = {
    "d MMM yyyy HH:mm:ss zzz",
    "d MMM yyyy HH:mm zzz",
    "d MMM yyyy HH:mm:ss",
    "d MMM yyyy HH:mm",
};

} // namespace

std::shared_ptr<plat::DateFormatter> naiveISODateFormatter_withFractionalSeconds() {
    return fixed("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'");
}

std::shared_ptr<plat::DateFormatter> naiveISODateFormatter_withoutFractionalSeconds() {
    return fixed("yyyy-MM-dd'T'HH:mm:ss'Z'");
}

// The text carries no zone mark, so a reader has to know that it is GMT.
std::shared_ptr<plat::DateFormatter> sqliteDateFormatter() {
    return fixed("yyyy-MM-dd' 'HH:mm:ss.SSS");
}

std::shared_ptr<plat::DateFormatter> utcDateFormatter() {
    return fixed("yyyy-MM-dd HH:mm:ss 'UTC'");
}

// Hands out a copy of the pointer, so a caller's formatter stays alive after another is set. Until
// then all callers share one object, and a change made through it reaches them all.
std::shared_ptr<plat::ISO8601DateFormatter> internetDateFormatter() {
    std::lock_guard lock(internetMutex);
    return internetFormatterSlot();
}

// The pointer is stored as given, and later internetDateFormatter calls return it; formatters
// handed out earlier are unaffected.
void setInternetDateFormatter(std::shared_ptr<plat::ISO8601DateFormatter> formatter) {
    std::lock_guard lock(internetMutex);
    internetFormatterSlot() = std::move(formatter);
}

std::shared_ptr<plat::DateComponentsFormatter> qMinutesSecondsFormatter() {
    auto formatter = plat::DateComponentsFormatter::make();
    // With minutes as the largest unit, longer spans are not split into hours: 3,725 seconds come
    // out as 62 minutes and 5 seconds.
    formatter->allowedUnits = {plat::Calendar::Component::minute,
                               plat::Calendar::Component::second};
    formatter->unitsStyle = plat::DateComponentsFormatter::UnitsStyle::abbreviated;
    formatter->maximumUnitCount = 2;
    return formatter;
}

// Made once and const, because every caller gets the same object.
std::shared_ptr<const plat::DateComponentsFormatter> dayHourMinuteSecond() {
    static const std::shared_ptr<const plat::DateComponentsFormatter> formatter = [] {
        auto made = plat::DateComponentsFormatter::make();
        made->unitsStyle = plat::DateComponentsFormatter::UnitsStyle::full;
        made->includesApproximationPhrase = false;
        made->includesTimeRemainingPhrase = false;
        // Only the two largest units are said: a span of 1 day, 2 hours and 3 minutes gives days
        // and hours.
        made->maximumUnitCount = 2;
        made->zeroFormattingBehavior = plat::DateComponentsFormatter::default_;
        made->allowsFractionalUnits = false;
        made->allowedUnits = {plat::Calendar::Component::day, plat::Calendar::Component::hour,
                              plat::Calendar::Component::minute, plat::Calendar::Component::second};
        return std::shared_ptr<const plat::DateComponentsFormatter>(std::move(made));
    }();
    return formatter;
}

std::shared_ptr<plat::DateFormatter> dateFormatterWithFormatString(std::string_view format) {
    auto formatter = plat::DateFormatter::make();
    formatter->setDateFormat(std::string(format));
    return formatter;
}

// Changes the formatter passed in and returns the same pointer for chaining, so other holders see
// the new pattern too. The pointer must not be null.
std::shared_ptr<plat::DateFormatter>
tzSetFormatString(std::shared_ptr<plat::DateFormatter> formatter, std::string_view format) {
    formatter->setDateFormat(std::string(format));
    return formatter;
}

std::shared_ptr<plat::DateFormatter> dateFormatter(plat::DateFormatter::Style dateStyle,
                                                   plat::DateFormatter::Style timeStyle,
                                                   bool doesRelativeDateFormatting,
                                                   std::optional<plat::TimeZone> timeZone) {
    auto formatter = plat::DateFormatter::make();
    formatter->setTimeStyle(timeStyle);
    formatter->setDateStyle(dateStyle);
    formatter->setDoesRelativeDateFormatting(doesRelativeDateFormatting);
    // Without a zone given, the formatter keeps the one it was made with.
    if (timeZone)
        formatter->setTimeZone(*timeZone);
    return formatter;
}

std::shared_ptr<plat::ISO8601DateFormatter> iso8601DateFormatter(std::uint32_t formatOptions) {
    return plat::ISO8601DateFormatter::make(formatOptions);
}

std::string qIso_with(plat::Date date) {
    return naiveISODateFormatter_withFractionalSeconds()->string(date);
}

std::string qIso_without(plat::Date date) {
    return naiveISODateFormatter_withoutFractionalSeconds()->string(date);
}

std::string string_orderSafe(const plat::DateComponentsFormatter& formatter, plat::Date from,
                             plat::Date to) {
    // The dates are swapped so that the formatter never sees a negative span, and the sign is put
    // in front. From 10:00:05 to 10:00:00 is formatted as 5 seconds with "-" before it; equal
    // dates get no sign.
    const bool backwards = from > to;
    const auto text = backwards ? formatter.string(to, from) : formatter.string(from, to);
    const std::string said = text.value_or("cannot say");
    return backwards ? "-" + said : said;
}

plat::DateComponents dateComponents(int value, plat::Calendar::Component forUnit) {
    plat::DateComponents components;
    components.setValue(value, forUnit);
    return components;
}

plat::DateComponents dateComponents(const std::vector<int>& values,
                                    const std::vector<plat::Calendar::Component>& forUnits) {
    plat::DateComponents components;
    // Pairs by position and stops at the shorter list: values 1, 30 with units hour, minute,
    // second set the hour and the minute and leave the second unset.
    for (std::size_t i = 0; i < values.size() && i < forUnits.size(); ++i)
        components.setValue(values[i], forUnits[i]);
    return components;
}

std::optional<plat::Date> dateFromRFC822String(std::string_view RFC822String) {
    // One formatter for every attempt, as its making is what costs; its pattern changes per
    // attempt, so the attempts of one call run together under the lock.
    static std::mutex mutex;
    static const std::shared_ptr<plat::DateFormatter> formatter = [] {
        auto made = plat::DateFormatter::make();
        made->setLocale(plat::Locale::posix());
        made->setTimeZone(plat::TimeZone::gmt());
        return made;
    }();
    const std::string text = plat::unicode::uppercased(RFC822String);
    // The comma picks the table, so patterns with a weekday are tried only on text that can hold
    // one.
    const bool withComma = text.find(',') != std::string::npos;
    // Taken before the first pattern is set and held until return, so another call cannot swap the
    // pattern between setting it and parsing.
    std::lock_guard lock(mutex);
    for (const char* pattern : withComma ? formatsWithComma : formatsWithoutComma) {
        // Example: "3 Feb 2001 04:06" has no comma, fails the three patterns that want seconds or
        // a zone, and matches the fourth, read as GMT because that is the formatter's zone.
        formatter->setDateFormat(pattern);
        if (auto date = formatter->date(text))
            return date;
    }
    return std::nullopt;
}

} // namespace tz
