#pragma once
// Lengths of time as text in a locale's unit words (ICU's measure formats): "1 hour, 30
// minutes" (full), "1 hr, 30 min" (short), "1h 30m" (abbreviated and brief), "one hour, thirty
// minutes" (spelled out), "1:30:00" (positional).
//
// - The span between two dates is split with the calendar (Gregorian, current zone) into the
//   allowed units, largest first; a time interval is the span from the reference date.
// - Without fractional units the smallest unit is truncated; with them its fraction is kept.
// - The default zero behaviour leaves out units of value zero (positional: leading ones); a
//   span of zero prints the smallest allowed unit as 0.
// - A maximum unit count keeps that many units from the first non-zero one and drops the rest.
// - An approximation phrase prefixes "About ", a time-remaining phrase appends " remaining"
//   (English words; ICU has no such phrases).
// - A span that runs backwards prints as the forward one with a leading "-".
// - Nothing for no printable allowed unit, or for a span too long to count (over 2e9 seconds).
// Safe from several threads once set up.

#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/Locale.hpp"
#include "platform/runtime/Date.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace plat {

class DateComponentsFormatter final {
public:
    enum class UnitsStyle { positional, abbreviated, short_, full, spellOut, brief };
    enum ZeroFormattingBehavior : std::uint32_t {
        none = 0,
        default_ = 1,
        dropLeading = 2,
        dropMiddle = 4,
        dropTrailing = 8,
        dropAll = dropLeading | dropMiddle | dropTrailing,
        pad = 0x10000,
    };

    static std::shared_ptr<DateComponentsFormatter> make();

    std::set<Calendar::Component> allowedUnits;
    UnitsStyle unitsStyle = UnitsStyle::positional;
    int maximumUnitCount = 0; // 0: no limit
    std::uint32_t zeroFormattingBehavior = default_;
    bool allowsFractionalUnits = false;
    bool includesApproximationPhrase = false;
    bool includesTimeRemainingPhrase = false;
    Calendar calendar = Calendar::current();
    // Absent: the user's current locale at each call.
    std::optional<Locale> locale;

    std::optional<std::string> string(Date from, Date to) const;
    std::optional<std::string> string(TimeInterval interval) const;

private:
    DateComponentsFormatter() = default;
};

} // namespace plat
