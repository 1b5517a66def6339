/*
 * Translates option bits into a date pattern and leaves formatting and parsing to one
 * DateFormatter. The constructor and setFormatOptions both go through pattern(), so options_ and
 * the formatter's pattern must change together. The time zone is held only by the formatter.
 */
#include "platform/foundation/ISO8601DateFormatter.hpp"

#include <vector>

namespace plat {

std::shared_ptr<ISO8601DateFormatter> ISO8601DateFormatter::make() {
    return make(withInternetDateTime);
}

std::shared_ptr<ISO8601DateFormatter> ISO8601DateFormatter::make(std::uint32_t formatOptions) {
    return std::shared_ptr<ISO8601DateFormatter>(new ISO8601DateFormatter(formatOptions));
}

ISO8601DateFormatter::ISO8601DateFormatter(std::uint32_t options)
    : options_(options)
    , formatter_(DateFormatter::make()) {
    formatter_->setLocale(Locale::posix());
    formatter_->setTimeZone(TimeZone::gmt());
    formatter_->setDateFormat(pattern(options));
}

std::string ISO8601DateFormatter::pattern(std::uint32_t options) {
    auto has = [options](std::uint32_t bit) { return (options & bit) != 0; };
    const bool week = has(withWeekOfYear);
    std::vector<std::string> dateParts;
    // YYYY is the week-based year: in ISO weeks, 1 January 2021 belongs to week 53 of 2020, so
    // yyyy would name the wrong year.
    if (has(withYear))
        dateParts.emplace_back(week ? "YYYY" : "yyyy");
    if (has(withMonth))
        dateParts.emplace_back("MM");
    if (week)
        dateParts.emplace_back("'W'ww");
    // The day counts within the next larger field: weekday in a week, else day of the month, else
    // day of the year, so 1 February without a month is 032.
    if (has(withDay))
        dateParts.emplace_back(week ? "ee" : has(withMonth) ? "dd" : "DDD");
    std::string out;
    for (std::size_t i = 0; i < dateParts.size(); ++i) {
        if (i > 0 && has(withDashSeparatorInDate))
            out += '-';
        out += dateParts[i];
    }
    if (has(withTime)) {
        // T is quoted because bare letters are pattern fields; a time alone gets no separator.
        if (!dateParts.empty())
            out += has(withSpaceBetweenDateAndTime) ? " " : "'T'";
        const char* colon = has(withColonSeparatorInTime) ? ":" : "";
        out += std::string("HH") + colon + "mm" + colon + "ss";
        if (has(withFractionalSeconds))
            out += ".SSS";
    }
    // XXX writes +05:45 and XX writes +0545.
    if (has(withTimeZone))
        out += has(withColonSeparatorInTimeZone) ? "XXX" : "XX";
    return out;
}

void ISO8601DateFormatter::setFormatOptions(std::uint32_t options) {
    options_ = options;
    formatter_->setDateFormat(pattern(options));
}

TimeZone ISO8601DateFormatter::timeZone() const {
    return formatter_->timeZone();
}

void ISO8601DateFormatter::setTimeZone(TimeZone zone) {
    formatter_->setTimeZone(std::move(zone));
}

std::string ISO8601DateFormatter::string(Date date) const {
    return formatter_->string(date);
}

std::optional<Date> ISO8601DateFormatter::date(std::string_view text) const {
    return formatter_->date(text);
}

} // namespace plat
