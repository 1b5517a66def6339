#pragma once
// The Gregorian calendar over ICU: dates split into components and built back, calendar
// arithmetic and the difference of two dates in chosen units.
//
// - A calendar keeps the time zone current when it was made, until set.
// - Months count from 1, weekdays from 1 (Sunday); the nanosecond is kept to the millisecond.
// - Building a date from components: missing fields take ICU's defaults (1970, January, day 1,
//   00:00:00). A local time the clock skips (a midnight that a clock change jumps over) is read
//   with the offset before the change, so it lands on the first instant after the gap: the day
//   starts when its first minute exists.
// - Adding keeps the wall-clock time where it exists ("one day back" from a midnight is the
//   midnight before) and adds the larger units first; wrapping adds a unit without carrying into
//   the larger ones.

#include "platform/foundation/TimeZone.hpp"
#include "platform/runtime/Date.hpp"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plat {

struct DateComponents;

class Calendar {
public:
    enum class Identifier { gregorian };
    enum class Component {
        era,
        year,
        month,
        day,
        hour,
        minute,
        second,
        weekday,
        weekdayOrdinal,
        quarter,
        weekOfMonth,
        weekOfYear,
        yearForWeekOfYear,
        nanosecond,
        calendar,
        timeZone,
    };

    explicit Calendar(Identifier identifier);
    // The user's calendar: Gregorian, in the current time zone.
    static Calendar current();

    Identifier identifier() const { return identifier_; }
    const TimeZone& timeZone() const { return timeZone_; }
    void setTimeZone(TimeZone zone) { timeZone_ = std::move(zone); }

    // The unit's value of the date; calendar and timeZone give 0.
    int component(Component unit, Date date) const;
    // The asked units of the date, plus the calendar and zone when asked for.
    DateComponents dateComponents(const std::set<Component>& units, Date date) const;
    // The difference from one date to the other in the asked units, largest first; negative
    // when `to` lies before `from`.
    DateComponents dateComponents(const std::set<Component>& units, Date from, Date to) const;
    // The date the components name, in their time zone when they carry one.
    std::optional<Date> date(const DateComponents& components) const;
    std::optional<Date> date(const DateComponents& adding, Date to,
                             bool wrappingComponents = false) const;
    // The first instant of the date's day.
    Date startOfDay(Date date) const;

    friend bool operator==(const Calendar&, const Calendar&) = default;

private:
    Identifier identifier_;
    TimeZone timeZone_;
};

// Every field is absent until set.
struct DateComponents {
    std::optional<Calendar> calendar;
    std::optional<TimeZone> timeZone;
    std::optional<int> era;
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;
    std::optional<int> hour;
    std::optional<int> minute;
    std::optional<int> second;
    std::optional<int> nanosecond;
    std::optional<int> weekday;
    std::optional<int> weekdayOrdinal;
    std::optional<int> quarter;
    std::optional<int> weekOfMonth;
    std::optional<int> weekOfYear;
    std::optional<int> yearForWeekOfYear;

    // The integer unit's field; calendar and timeZone are no integers: nothing, and setting
    // them changes nothing.
    std::optional<int> value(Calendar::Component unit) const;
    void setValue(std::optional<int> value, Calendar::Component unit);

    friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

} // namespace plat
