#pragma once
// Dates as text and back, over ICU, always on the Gregorian calendar.
//
// - With a fixed pattern (dateFormat, ICU/Unicode date symbols: "yyyy-MM-dd_HH-mm-ss") the
//   text does not follow the user's language: the POSIX locale (English names, ASCII digits)
//   applies unless a locale was set explicitly, and then still with ASCII digits. File names,
//   cache versions and log stamps must read the same for every user.
// - Without a pattern, the date and time styles print in the formatter's locale, the user's
//   current one unless set; both styles noStyle, or a pattern ICU refuses, print an empty
//   text.
// - With relative date formatting the date style prints "Today", "Yesterday", "Tomorrow" (in
//   the locale's words) for those days and the style's form for any other; it needs a date style.
// - Locale and time zone are those current when the formatter is made, until set.
// - Times are taken to the nearest microsecond before fields are cut, so a stored 0.007 that
//   is a hair below in binary still prints ".007"; fractions are then truncated, not rounded.
// - A formatter may format from several threads at once; each call takes its lock. Set it up
//   before sharing it: the getters read without the lock.

#include "platform/foundation/Locale.hpp"
#include "platform/foundation/TimeZone.hpp"
#include "platform/runtime/Date.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

class DateFormatter final {
public:
    enum class Style { noStyle, shortStyle, mediumStyle, longStyle, fullStyle };

    static std::shared_ptr<DateFormatter> make();
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    const std::string& dateFormat() const { return dateFormat_; }
    void setDateFormat(std::string pattern);
    // The locale in use: the one set, else the POSIX locale for a pattern and the creation
    // time's current locale for styles.
    Locale locale() const;
    void setLocale(std::optional<Locale> locale);
    TimeZone timeZone() const;
    void setTimeZone(TimeZone zone);
    Style dateStyle() const { return dateStyle_; }
    void setDateStyle(Style style);
    Style timeStyle() const { return timeStyle_; }
    void setTimeStyle(Style style);
    bool doesRelativeDateFormatting() const { return doesRelativeDateFormatting_; }
    void setDoesRelativeDateFormatting(bool relative);

    std::string string(Date date) const;
    // Strict: the whole text must match; nothing otherwise.
    std::optional<Date> date(std::string_view text) const;

private:
    struct Engine;
    DateFormatter();
    Engine& engine() const; // with mutex_ held

    std::string dateFormat_;
    std::optional<Locale> locale_;
    Locale currentLocale_;
    TimeZone timeZone_;
    Style dateStyle_ = Style::noStyle;
    Style timeStyle_ = Style::noStyle;
    bool doesRelativeDateFormatting_ = false;
    mutable std::mutex mutex_;
    mutable std::unique_ptr<Engine> engine_;
};

} // namespace plat
