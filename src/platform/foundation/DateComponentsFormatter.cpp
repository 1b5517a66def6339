/*
 * Turns the span between two dates into text. The interval overload builds two dates and calls the
 * date overload, which puts them in order, splits the span with the calendar and collects the
 * units as parts, largest first. Zero and surplus parts are then dropped, and the rest goes either
 * to the colon form or to ICU's measure formatter. Sign and phrases are added last. The public
 * settings are read without a lock, so they must not change during a call.
 */
#include "platform/foundation/DateComponentsFormatter.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/rbnf.h>

namespace plat {
namespace {

using Unit = Calendar::Component;

struct Part {
    Unit unit;
    double value;
};

// The units this formatter prints, largest first.
constexpr Unit printable[] = {Unit::year, Unit::month,  Unit::weekOfMonth, Unit::day,
                              Unit::hour, Unit::minute, Unit::second};

// Fixed lengths that turn a remainder into a fraction of the smallest unit. A year counts 365 days
// and a month 30, so 15 days left over are half a month whatever the actual month.
double approximateSeconds(Unit unit) {
    switch (unit) {
    case Unit::year:
        return 365.0 * 86400.0;
    case Unit::month:
        return 30.0 * 86400.0;
    case Unit::weekOfMonth:
        return 7.0 * 86400.0;
    case Unit::day:
        return 86400.0;
    case Unit::hour:
        return 3600.0;
    case Unit::minute:
        return 60.0;
    default:
        return 1.0;
    }
}

// The returned object belongs to the caller; here it goes straight to icu::Measure, which adopts
// and deletes it.
icu::MeasureUnit* measureUnit(Unit unit, UErrorCode& status) {
    switch (unit) {
    case Unit::year:
        return icu::MeasureUnit::createYear(status);
    case Unit::month:
        return icu::MeasureUnit::createMonth(status);
    case Unit::weekOfMonth:
        return icu::MeasureUnit::createWeek(status);
    case Unit::day:
        return icu::MeasureUnit::createDay(status);
    case Unit::hour:
        return icu::MeasureUnit::createHour(status);
    case Unit::minute:
        return icu::MeasureUnit::createMinute(status);
    default:
        return icu::MeasureUnit::createSecond(status);
    }
}

std::string twoDigits(double value, bool pad) {
    char text[64];
    // printf rounds to nearest, so without floor 59.7 seconds would print as "60". Padding sets a
    // minimum of two digits: 5 gives "05", 123 stays "123".
    std::snprintf(text, sizeof text, pad ? "%02.0f" : "%.0f", std::floor(value));
    return text;
}

std::optional<std::string> positional(const std::vector<Part>& parts, bool pad) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += ':';
        // Parts after the first are padded in any case, so 1, 5 and 0 give "1:05:00"; the pad
        // option only adds the zero in front: "01:05:00".
        out += twoDigits(parts[i].value, i > 0 || pad);
    }
    return out;
}

std::optional<std::string> withUnitWords(const std::vector<Part>& parts,
                                         DateComponentsFormatter::UnitsStyle style,
                                         const Locale& locale) {
    using Style = DateComponentsFormatter::UnitsStyle;
    const UMeasureFormatWidth width = style == Style::full || style == Style::spellOut
                                          ? UMEASFMT_WIDTH_WIDE
                                      : style == Style::abbreviated ? UMEASFMT_WIDTH_NARROW
                                                                    : UMEASFMT_WIDTH_SHORT;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(locale.identifier().c_str());
    icu::MeasureFormat format(where, width, status);
    if (U_FAILURE(status))
        return std::nullopt;
    icu::UnicodeString text;
    icu::FieldPosition position;
    if (style == Style::spellOut) {
        // ICU spells out only the last number of a list: each unit is formatted on its own.
        icu::RuleBasedNumberFormat words(icu::URBNF_SPELLOUT, where, status);
        if (U_FAILURE(status))
            return std::nullopt;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            icu::UnicodeString number;
            words.format(parts[i].value, number);
            icu::Measure measure(icu::Formattable(parts[i].value),
                                 measureUnit(parts[i].unit, status), status);
            icu::UnicodeString counted;
            format.formatMeasures(&measure, 1, counted, position, status);
            // The unit words of the count, with the number's words in place of its digits.
            const icu::UnicodeString plain = icu::UnicodeString::fromUTF8(
                std::to_string(static_cast<long long>(parts[i].value)));
            const auto at = counted.indexOf(plain);
            // "2 hours" becomes "two hours". If the plain digits do not occur, as in a locale that
            // writes its own digits, the counted text stays as ICU made it.
            if (at >= 0)
                counted.replace(at, plain.length(), number);
            if (i > 0)
                text += ", ";
            text += counted;
        }
    } else {
        std::vector<icu::Measure> measures;
        measures.reserve(parts.size());
        for (const auto& part : parts)
            measures.emplace_back(icu::Formattable(part.value), measureUnit(part.unit, status),
                                  status);
        format.formatMeasures(measures.data(), static_cast<std::int32_t>(measures.size()), text,
                              position, status);
    }
    // ICU calls do nothing once status holds a failure, so this one check covers the steps since
    // the last one.
    if (U_FAILURE(status))
        return std::nullopt;
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

std::shared_ptr<DateComponentsFormatter> DateComponentsFormatter::make() {
    return std::shared_ptr<DateComponentsFormatter>(new DateComponentsFormatter());
}

std::optional<std::string> DateComponentsFormatter::string(TimeInterval interval) const {
    // Months and years get the lengths they have from the reference date on. A negative interval
    // puts the end before the start and is handled as a backward span.
    const Date start{0};
    return string(start, start.addingTimeInterval(interval));
}

std::optional<std::string> DateComponentsFormatter::string(Date from, Date to) const {
    // This has to come first: NaN compares false with everything and would slip past the length
    // limit below.
    if (!std::isfinite(from.timeIntervalSinceReferenceDate) ||
        !std::isfinite(to.timeIntervalSinceReferenceDate))
        return std::nullopt;
    const bool negative = to < from;
    if (negative)
        std::swap(from, to);
    // ICU counts in 32-bit fields: beyond about 68 years of seconds there is nothing to say.
    if (to.timeIntervalSince(from) > 2.0e9)
        return std::nullopt;
    // An empty allowedUnits means all printable units. Allowed units that are not printable are
    // ignored, and a set of nothing else gives no text.
    std::set<Unit> units;
    for (Unit unit : printable)
        if (allowedUnits.empty() || allowedUnits.contains(unit))
            units.insert(unit);
    if (units.empty())
        return std::nullopt;
    const DateComponents split = calendar.dateComponents(units, from, to);
    std::vector<Part> parts;
    // Walking printable rather than the set puts the largest unit first, however the enum is
    // ordered; later steps rely on parts.back() being the smallest.
    for (Unit unit : printable)
        if (units.contains(unit))
            parts.push_back({unit, static_cast<double>(split.value(unit).value_or(0))});
    // Adds the whole units back to the start and turns what is left into a fraction of the
    // smallest unit: 90 minutes in hours is 1 whole, 1800 s left, 1800 / 3600 = 0.5, so 1.5. This
    // runs before zeros are dropped, since 30 minutes is 0 whole hours but 0.5 here.
    if (allowsFractionalUnits) {
        DateComponents whole;
        for (const auto& part : parts)
            whole.setValue(static_cast<int>(part.value), part.unit);
        if (const auto reached = calendar.date(whole, from))
            parts.back().value +=
                to.timeIntervalSince(*reached) / approximateSeconds(parts.back().unit);
    }

    const bool isPositional = unitsStyle == UnitsStyle::positional;
    std::uint32_t zeros = zeroFormattingBehavior;
    // Replaces the other bits in this copy only; pad is read later from the setting itself and so
    // still works with the default.
    if (zeros & default_)
        zeros = isPositional ? dropLeading : dropAll;
    // first and last enclose the non-zero parts. For 0, 1, 0, 5, 0 they are 1 and 4: index 0 is
    // leading, 2 is middle and 4 is trailing. When all are zero both equal the size, and every
    // part counts as leading.
    std::size_t first = 0;
    while (first < parts.size() && parts[first].value == 0)
        ++first;
    std::size_t last = parts.size();
    while (last > first && parts[last - 1].value == 0)
        --last;
    std::vector<Part> kept;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool zero = parts[i].value == 0;
        if (zero && i < first && (zeros & dropLeading))
            continue;
        if (zero && i >= last && first < parts.size() && (zeros & dropTrailing))
            continue;
        if (zero && i >= first && i < last && (zeros & dropMiddle))
            continue;
        kept.push_back(parts[i]);
    }
    if (maximumUnitCount > 0) {
        // Count from the first unit that says something.
        std::size_t start = 0;
        while (start < kept.size() && kept[start].value == 0)
            ++start;
        // With a maximum of 2, the parts 0, 1, 30, 15 give start 1 and end 3, which keeps 1 and
        // 30. If all are zero the range is empty and the fallback below applies.
        const std::size_t end =
            std::min(kept.size(), start + static_cast<std::size_t>(maximumUnitCount));
        kept = std::vector<Part>(kept.begin() + static_cast<std::ptrdiff_t>(start),
                                 kept.begin() + static_cast<std::ptrdiff_t>(end));
    }
    if (kept.empty())
        kept.push_back({parts.back().unit, 0});

    auto text = isPositional ? positional(kept, (zeroFormattingBehavior & pad) != 0)
                             : withUnitWords(kept, unitsStyle, locale.value_or(Locale::current()));
    if (!text)
        return std::nullopt;
    // The sign goes on before the phrases so that it stays next to the number: "About -1:30
    // remaining".
    if (negative)
        *text = "-" + *text;
    if (includesApproximationPhrase)
        *text = "About " + *text;
    if (includesTimeRemainingPhrase)
        *text += " remaining";
    return text;
}

} // namespace plat
