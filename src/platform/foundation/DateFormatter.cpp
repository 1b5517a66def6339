/*
 * Formats and parses dates through an ICU formatter that is built on first use and kept. Each
 * setter takes the mutex, stores its value and drops the engine; the next string() or date() takes
 * the same mutex, rebuilds the engine if needed and uses it with the lock still held. A non-empty
 * pattern takes precedence over the date and time styles.
 */
#include "platform/foundation/DateFormatter.hpp"

#include "platform/runtime/Fatal.hpp"

#include <cmath>

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace plat {

// A missing Engine means "build it at the next call"; an Engine with a null format means "built,
// but nothing to print". The second case also holds for a pattern ICU refused, which is therefore
// not tried again on each call.
struct DateFormatter::Engine {
    std::unique_ptr<icu::DateFormat> format; // nullptr: both styles noStyle
};

namespace {

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style) {
    switch (style) {
    case DateFormatter::Style::noStyle:
        return icu::DateFormat::kNone;
    case DateFormatter::Style::shortStyle:
        return icu::DateFormat::kShort;
    case DateFormatter::Style::mediumStyle:
        return icu::DateFormat::kMedium;
    case DateFormatter::Style::longStyle:
        return icu::DateFormat::kLong;
    case DateFormatter::Style::fullStyle:
        return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

// ICU keywords follow "@" and are separated by ";", as in "en_US@calendar=gregorian;numbers=latn".
// Patterns ask for Latin digits; styles keep the digits of the locale.
icu::Locale icuLocale(const Locale& locale, bool latinDigits) {
    std::string name = locale.identifier() + "@calendar=gregorian";
    if (latinDigits)
        name += ";numbers=latn";
    return icu::Locale::createCanonical(name.c_str());
}

// UDate is milliseconds since 1970. A time held as 0.12299999 s rounds to 123000 microseconds and
// gives 123 ms, where plain truncation would show 122.
UDate icuDate(Date date) {
    // Microsecond rounding first: see the header.
    return std::round(date.timeIntervalSince1970() * 1e6) / 1e3;
}

} // namespace

std::shared_ptr<DateFormatter> DateFormatter::make() {
    return std::shared_ptr<DateFormatter>(new DateFormatter());
}

DateFormatter::DateFormatter()
    : currentLocale_(Locale::current())
    , timeZone_(TimeZone::current()) {}

DateFormatter::~DateFormatter() = default;

void DateFormatter::setDateFormat(std::string pattern) {
    std::lock_guard lock(mutex_);
    // An empty pattern brings the styles back into use.
    dateFormat_ = std::move(pattern);
    engine_.reset();
}

Locale DateFormatter::locale() const {
    // A locale set by the caller wins. Without one, a pattern gets the POSIX locale, so its month
    // and day names do not vary with the user; styles get the locale that was current at
    // construction.
    if (locale_)
        return *locale_;
    return dateFormat_.empty() ? currentLocale_ : Locale::posix();
}

void DateFormatter::setLocale(std::optional<Locale> locale) {
    std::lock_guard lock(mutex_);
    locale_ = std::move(locale);
    engine_.reset();
}

TimeZone DateFormatter::timeZone() const {
    return timeZone_;
}

void DateFormatter::setTimeZone(TimeZone zone) {
    std::lock_guard lock(mutex_);
    timeZone_ = std::move(zone);
    engine_.reset();
}

void DateFormatter::setDateStyle(Style style) {
    std::lock_guard lock(mutex_);
    dateStyle_ = style;
    engine_.reset();
}

void DateFormatter::setTimeStyle(Style style) {
    std::lock_guard lock(mutex_);
    timeStyle_ = style;
    engine_.reset();
}

void DateFormatter::setDoesRelativeDateFormatting(bool relative) {
    std::lock_guard lock(mutex_);
    doesRelativeDateFormatting_ = relative;
    engine_.reset();
}

// Call with mutex_ held: this const method may replace engine_. The reference is good only until a
// setter resets the engine, so it must not be used after the lock is released.
DateFormatter::Engine& DateFormatter::engine() const {
    if (engine_)
        return *engine_;
    auto made = std::make_unique<Engine>();
    UErrorCode status = U_ZERO_ERROR;
    if (!dateFormat_.empty()) {
        const icu::Locale where = icuLocale(locale(), true);
        made->format = std::make_unique<icu::SimpleDateFormat>(
            icu::UnicodeString::fromUTF8(dateFormat_), where, status);
        if (U_FAILURE(status)) // a pattern ICU refuses prints an empty text
            made->format.reset();
    } else if (dateStyle_ != Style::noStyle || timeStyle_ != Style::noStyle) {
        const icu::Locale where = icuLocale(locale(), false);
        auto date = icuStyle(dateStyle_);
        // kRelative is a flag added to the date style, so it needs a date style to act on.
        if (doesRelativeDateFormatting_ && dateStyle_ != Style::noStyle)
            date = static_cast<icu::DateFormat::EStyle>(date | icu::DateFormat::kRelative);
        made->format.reset(
            icu::DateFormat::createDateTimeInstance(date, icuStyle(timeStyle_), where));
        // A relative word stands alone in a label: "Today", not "today".
        if (made->format && doesRelativeDateFormatting_)
            made->format->setContext(UDISPCTX_CAPITALIZATION_FOR_STANDALONE, status);
    }
    if (made->format) {
        // Ownership passes from zone to calendar to format, and each release() matches an ICU call
        // that adopts its argument. If the calendar cannot be made, the format keeps the one it
        // came with.
        auto zone = std::unique_ptr<icu::TimeZone>(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone_.identifier())));
        auto calendar = std::make_unique<icu::GregorianCalendar>(zone.release(), status);
        if (U_SUCCESS(status))
            made->format->adoptCalendar(calendar.release());
        // Has to follow adoptCalendar, because leniency is held in the calendar and a new one
        // starts out lenient. Strict parsing refuses dates such as February 30.
        made->format->setLenient(false);
    }
    engine_ = std::move(made);
    return *engine_;
}

std::string DateFormatter::string(Date date) const {
    std::lock_guard lock(mutex_);
    Engine& e = engine();
    if (!e.format)
        return {};
    icu::UnicodeString text;
    e.format->format(icuDate(date), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<Date> DateFormatter::date(std::string_view text) const {
    std::lock_guard lock(mutex_);
    Engine& e = engine();
    if (!e.format)
        return std::nullopt;
    const auto input = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    icu::ParsePosition position(0);
    const UDate parsed = e.format->parse(input, position);
    // The whole text must be used up: with "yyyy-MM-dd", "2024-01-02x" parses up to index 10 of 11
    // and gives no date.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    return Date::fromTimeIntervalSince1970(parsed / 1000.0);
}

} // namespace plat
