/*
 * Splits dates into calendar fields, rebuilds dates from fields and does date arithmetic, leaving
 * the calendar rules to ICU. The operations make their own ICU calendar through makeCalendar(), so
 * calls share nothing but the identifier and time zone. Dates enter through icuDate() and leave
 * through fromIcu(); between them icuField() names the ICU field of a unit, and its callers
 * correct months, quarters and nanoseconds, which ICU counts differently. Differences, building
 * and adding walk orderedUnits, because the order of the units affects the result.
 */
#include "platform/foundation/Calendar.hpp"

#include <cmath>
#include <memory>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace plat {
namespace {

using Unit = Calendar::Component;

// The units in the order arithmetic and differences walk them: largest first.
constexpr Unit orderedUnits[] = {
    Unit::era,         Unit::year,           Unit::yearForWeekOfYear,
    Unit::quarter,     Unit::month,          Unit::weekOfYear,
    Unit::weekOfMonth, Unit::weekdayOrdinal, Unit::day,
    Unit::weekday,     Unit::hour,           Unit::minute,
    Unit::second,      Unit::nanosecond,
};

// Quarter, calendar and time zone have no ICU field, so callers must deal with them apart. Two
// mapped fields differ in scale: UCAL_MONTH starts at 0, and one UCAL_MILLISECOND stands for
// 1,000,000 nanoseconds.
std::optional<UCalendarDateFields> icuField(Unit unit) {
    switch (unit) {
    case Unit::era:
        return UCAL_ERA;
    case Unit::year:
        return UCAL_YEAR;
    case Unit::month:
        return UCAL_MONTH;
    case Unit::day:
        return UCAL_DATE;
    case Unit::hour:
        return UCAL_HOUR_OF_DAY;
    case Unit::minute:
        return UCAL_MINUTE;
    case Unit::second:
        return UCAL_SECOND;
    case Unit::weekday:
        return UCAL_DAY_OF_WEEK;
    case Unit::weekdayOrdinal:
        return UCAL_DAY_OF_WEEK_IN_MONTH;
    case Unit::weekOfMonth:
        return UCAL_WEEK_OF_MONTH;
    case Unit::weekOfYear:
        return UCAL_WEEK_OF_YEAR;
    case Unit::yearForWeekOfYear:
        return UCAL_YEAR_WOY;
    case Unit::nanosecond:
        return UCAL_MILLISECOND;
    case Unit::quarter:
    case Unit::calendar:
    case Unit::timeZone:
        return std::nullopt;
    }
    return std::nullopt;
}

// Rounding to whole microseconds first removes the noise of binary fractions; a time a hair below
// a full millisecond would otherwise be read as the millisecond before.
UDate icuDate(Date date) {
    return std::round(date.timeIntervalSince1970() * 1e6) / 1e3;
}

Date fromIcu(UDate milliseconds) {
    return Date::fromTimeIntervalSince1970(milliseconds / 1000.0);
}

// Returns nullptr when ICU cannot build the calendar; callers then give 0, empty components or no
// date. The calendar takes ownership of the ICU time zone. ICU's default change from the Julian to
// the Gregorian calendar in October 1582 stays in force.
std::unique_ptr<icu::GregorianCalendar> makeCalendar(const TimeZone& zone) {
    UErrorCode status = U_ZERO_ERROR;
    auto icuZone = icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.identifier()));
    auto calendar = std::make_unique<icu::GregorianCalendar>(icuZone, status);
    if (U_FAILURE(status))
        return nullptr;
    // Weeks as the ISO rules count them do not depend on the user's language.
    calendar->setFirstDayOfWeek(UCAL_MONDAY);
    calendar->setMinimalDaysInFirstWeek(4);
    // A local time that occurs twice when clocks go back means its first occurrence. For a skipped
    // time, UCAL_WALLTIME_LAST applies the offset before the change: with 02:00 to 03:00 skipped,
    // 02:30 becomes 03:30.
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
    return calendar;
}

// ICU months count from 0; quarters are not an ICU field.
int readUnit(icu::Calendar& calendar, Unit unit) {
    UErrorCode status = U_ZERO_ERROR;
    // May is ICU month 4, and 4 / 3 + 1 gives quarter 2.
    if (unit == Unit::quarter)
        return calendar.get(UCAL_MONTH, status) / 3 + 1;
    const auto field = icuField(unit);
    if (!field)
        return 0;
    const int value = calendar.get(*field, status);
    if (U_FAILURE(status))
        return 0;
    if (unit == Unit::month)
        return value + 1;
    if (unit == Unit::nanosecond)
        return value * 1000000;
    return value;
}

} // namespace

Calendar::Calendar(Identifier identifier)
    : identifier_(identifier)
    , timeZone_(TimeZone::current()) {}

Calendar Calendar::current() {
    return Calendar(Identifier::gregorian);
}

int Calendar::component(Component unit, Date date) const {
    auto calendar = makeCalendar(timeZone_);
    if (!calendar)
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(icuDate(date), status);
    return readUnit(*calendar, unit);
}

DateComponents Calendar::dateComponents(const std::set<Component>& units, Date date) const {
    DateComponents result;
    auto calendar = makeCalendar(timeZone_);
    if (!calendar)
        return result;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(icuDate(date), status);
    for (Unit unit : units) {
        if (unit == Unit::calendar)
            result.calendar = *this;
        else if (unit == Unit::timeZone)
            result.timeZone = timeZone_;
        else
            result.setValue(readUnit(*calendar, unit), unit);
    }
    return result;
}

// fieldDifference() moves the calendar towards the target by the whole units it counts, so each
// later unit measures just what is left. From 15 January to 20 March, month and day give 2 months,
// then 5 days counted from 15 March.
DateComponents Calendar::dateComponents(const std::set<Component>& units, Date from,
                                        Date to) const {
    DateComponents result;
    auto calendar = makeCalendar(timeZone_);
    if (!calendar)
        return result;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(icuDate(from), status);
    const UDate target = icuDate(to);
    for (Unit unit : orderedUnits) {
        if (!units.contains(unit))
            continue;
        int difference = 0;
        if (unit == Unit::quarter) {
            difference = calendar->fieldDifference(target, UCAL_MONTH, status);
            // fieldDifference moved by whole months; step back to whole quarters.
            const int rest = difference % 3;
            // Eight months make 2 quarters, with 2 months handed back for the month unit to count
            // if asked for. Remainder and division both truncate towards zero, so -8 gives -2
            // quarters and moves 2 months forward.
            if (rest != 0)
                calendar->add(UCAL_MONTH, -rest, status);
            difference /= 3;
        } else if (auto field = icuField(unit)) {
            // Week-based fields step in weeks whatever field names them.
            const auto stepField = (unit == Unit::weekOfMonth || unit == Unit::weekdayOrdinal)
                                       ? UCAL_WEEK_OF_YEAR
                                   : unit == Unit::weekday ? UCAL_DATE
                                                           : *field;
            // A unit that shares its step with an earlier one finds nothing left: weekday asked
            // for together with day gives 0.
            difference = calendar->fieldDifference(target, stepField, status);
            if (unit == Unit::nanosecond)
                difference *= 1000000;
        }
        // A failure also drops the units already counted, so no partial difference gets out.
        if (U_FAILURE(status))
            return DateComponents{};
        result.setValue(difference, unit);
    }
    if (units.contains(Unit::calendar))
        result.calendar = *this;
    if (units.contains(Unit::timeZone))
        result.timeZone = timeZone_;
    return result;
}

std::optional<Date> Calendar::date(const DateComponents& components) const {
    auto calendar = makeCalendar(components.timeZone.value_or(timeZone_));
    if (!calendar)
        return std::nullopt;
    // A new ICU calendar holds the current time; without clear() the unset fields would keep
    // today's values instead of the defaults.
    calendar->clear();
    // ICU lets the most recently set field win where fields disagree, so this order matters. Being
    // lenient by default, it carries values out of range: month 14 sets ICU month 13, February of
    // the next year.
    for (Unit unit : orderedUnits) {
        const auto value = components.value(unit);
        if (!value)
            continue;
        if (unit == Unit::quarter) {
            // The quarter counts only without a month; quarter 3 sets ICU month 6, July.
            if (!components.month)
                calendar->set(UCAL_MONTH, (*value - 1) * 3);
        } else if (unit == Unit::month) {
            calendar->set(UCAL_MONTH, *value - 1);
        } else if (unit == Unit::nanosecond) {
            calendar->set(UCAL_MILLISECOND, *value / 1000000);
        } else if (auto field = icuField(unit)) {
            calendar->set(*field, *value);
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    const UDate when = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromIcu(when);
}

// Each addition starts from the result of the one before, with the day clamped to the month's
// length. In a common year, 30 January plus 1 month and 1 day becomes 28 February, then 1 March;
// adding the day first would end on 28 February.
std::optional<Date> Calendar::date(const DateComponents& adding, Date to,
                                   bool wrappingComponents) const {
    auto calendar = makeCalendar(timeZone_);
    if (!calendar)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(icuDate(to), status);
    for (Unit unit : orderedUnits) {
        auto value = adding.value(unit);
        if (!value || *value == 0)
            continue;
        UCalendarDateFields field = UCAL_MONTH;
        int amount = *value;
        if (unit == Unit::quarter) {
            amount *= 3;
        } else if (unit == Unit::nanosecond) {
            field = UCAL_MILLISECOND;
            // Truncation makes amounts under one million nanoseconds add nothing.
            amount /= 1000000;
        } else if (unit == Unit::weekday) {
            field = UCAL_DATE;
        } else if (auto f = icuField(unit)) {
            field = *f;
        } else {
            continue;
        }
        // roll() leaves the larger fields alone: December plus 1 month wraps to January of the
        // same year, while add() moves on to the next year.
        if (wrappingComponents)
            calendar->roll(field, amount, status);
        else
            calendar->add(field, amount, status);
    }
    const UDate when = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromIcu(when);
}

// Keeping the era stops a date before year 1 from being rebuilt in the common era. The hour and
// smaller fields are absent and so read as 00:00:00; if no date can be built, the input comes back
// unchanged.
Date Calendar::startOfDay(Date date) const {
    auto parts = dateComponents({Unit::era, Unit::year, Unit::month, Unit::day}, date);
    return this->date(parts).value_or(date);
}

// The calendar's loops reach the fields through this switch and the one in setValue(), so a new
// unit needs a case in both, and a place in orderedUnits to take part in arithmetic.
std::optional<int> DateComponents::value(Calendar::Component unit) const {
    switch (unit) {
    case Unit::era:
        return era;
    case Unit::year:
        return year;
    case Unit::month:
        return month;
    case Unit::day:
        return day;
    case Unit::hour:
        return hour;
    case Unit::minute:
        return minute;
    case Unit::second:
        return second;
    case Unit::weekday:
        return weekday;
    case Unit::weekdayOrdinal:
        return weekdayOrdinal;
    case Unit::quarter:
        return quarter;
    case Unit::weekOfMonth:
        return weekOfMonth;
    case Unit::weekOfYear:
        return weekOfYear;
    case Unit::yearForWeekOfYear:
        return yearForWeekOfYear;
    case Unit::nanosecond:
        return nanosecond;
    case Unit::calendar:
    case Unit::timeZone:
        return std::nullopt;
    }
    return std::nullopt;
}

void DateComponents::setValue(std::optional<int> value, Calendar::Component unit) {
    switch (unit) {
    case Unit::era:
        era = value;
        break;
    case Unit::year:
        year = value;
        break;
    case Unit::month:
        month = value;
        break;
    case Unit::day:
        day = value;
        break;
    case Unit::hour:
        hour = value;
        break;
    case Unit::minute:
        minute = value;
        break;
    case Unit::second:
        second = value;
        break;
    case Unit::weekday:
        weekday = value;
        break;
    case Unit::weekdayOrdinal:
        weekdayOrdinal = value;
        break;
    case Unit::quarter:
        quarter = value;
        break;
    case Unit::weekOfMonth:
        weekOfMonth = value;
        break;
    case Unit::weekOfYear:
        weekOfYear = value;
        break;
    case Unit::yearForWeekOfYear:
        yearForWeekOfYear = value;
        break;
    case Unit::nanosecond:
        nanosecond = value;
        break;
    case Unit::calendar:
    case Unit::timeZone:
        break;
    }
}

} // namespace plat
