#pragma once
// A point in time: seconds since the reference date 2001-01-01 00:00:00 UTC, as a double.
// A Duration is a length of time in seconds.

#include <compare>
#include <cstdint>
#include <functional>
#include <string>

namespace plat {

// Seconds between the Unix epoch and the reference date.
inline constexpr double timeIntervalBetween1970AndReferenceDate = 978307200.0;

using TimeInterval = double;

struct Date {
    TimeInterval timeIntervalSinceReferenceDate = 0;

    static Date now();
    static constexpr Date fromTimeIntervalSince1970(TimeInterval seconds) {
        return Date{seconds - timeIntervalBetween1970AndReferenceDate};
    }
    static constexpr Date distantPast() { return Date{-63114076800.0}; }
    static constexpr Date distantFuture() { return Date{63113904000.0}; }

    constexpr TimeInterval timeIntervalSince1970() const {
        return timeIntervalSinceReferenceDate + timeIntervalBetween1970AndReferenceDate;
    }
    constexpr TimeInterval timeIntervalSince(Date other) const {
        return timeIntervalSinceReferenceDate - other.timeIntervalSinceReferenceDate;
    }
    TimeInterval timeIntervalSinceNow() const { return timeIntervalSince(now()); }
    constexpr Date addingTimeInterval(TimeInterval seconds) const {
        return Date{timeIntervalSinceReferenceDate + seconds};
    }

    friend constexpr bool operator==(Date, Date) = default;
    friend constexpr auto operator<=>(Date, Date) = default;
};

// The date in UTC to the whole second, as the platform describes dates:
// "2001-01-01 00:00:00 +0000", on the proleptic Gregorian calendar; years past 9999 keep all
// their digits.
std::string describe(Date date);

// The proleptic Gregorian calendar: the days of a month (1 to 12) of a year, and the days from
// 1970-01-01 to a day.
unsigned daysInMonth(std::int64_t year, unsigned month);
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day);

// A length of time in seconds.
struct Duration {
    double seconds = 0;
    static constexpr Duration fromSeconds(double s) { return Duration{s}; }
    static constexpr Duration milliseconds(double ms) { return Duration{ms / 1000.0}; }
    friend constexpr bool operator==(Duration, Duration) = default;
    friend constexpr auto operator<=>(Duration, Duration) = default;
};

} // namespace plat

template <>
struct std::hash<plat::Date> {
    std::size_t operator()(plat::Date d) const noexcept {
        return std::hash<double>{}(d.timeIntervalSinceReferenceDate);
    }
};
