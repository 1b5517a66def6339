/*
 * Splits a number of seconds into hours, minutes and seconds and prints them, either as digits
 * with colons or with the unit words of a locale. Both functions round first, take a value that is
 * not finite as zero and limit the size to 9.0e15, so the conversion to a 64-bit integer cannot
 * overflow. The worded form hands its units to ICU and falls back to English words when ICU
 * reports an error.
 */
#include "platform/foundation/DurationFormat.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>

namespace plat {

std::string formatDurationHourMinuteSecond(double seconds) {
    const double rounded = std::isfinite(seconds) ? std::nearbyint(seconds) : 0.0;
    // Minus zero does not count as negative: -0.4 rounds to it and prints "0:00:00" without a
    // sign.
    const bool negative = rounded < 0;
    const auto whole = static_cast<std::int64_t>(std::fmin(std::fabs(rounded), 9.0e15));
    char minutesAndSeconds[8];
    std::snprintf(minutesAndSeconds, sizeof minutesAndSeconds, ":%02d:%02d",
                  static_cast<int>((whole / 60) % 60), static_cast<int>(whole % 60));
    return (negative ? "-" : "") + std::to_string(whole / 3600) + minutesAndSeconds;
}

std::string formatAbbreviatedHoursMinutesSeconds(double seconds, const Locale& locale) {
    const double rounded = std::isfinite(seconds) ? std::round(seconds) : 0.0;
    const auto whole = static_cast<std::int64_t>(
        std::fmax(std::fmin(rounded, 9.0e15), -9.0e15)); // stays exact in a double
    const std::int64_t parts[3] = {whole / 3600, (whole / 60) % 60, whole % 60};

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(locale.identifier().c_str());
    icu::MeasureFormat format(where, UMEASFMT_WIDTH_SHORT, status);
    std::vector<icu::Measure> measures;
    measures.reserve(3);
    for (int i = 0; i < 3; ++i) {
        // 3600 gives the hour alone; zero seconds stay in when nothing stands before them, so a
        // zero length still prints a unit.
        if (parts[i] == 0 && !(i == 2 && measures.empty()))
            continue;
        icu::MeasureUnit* unit = i == 0   ? icu::MeasureUnit::createHour(status)
                                 : i == 1 ? icu::MeasureUnit::createMinute(status)
                                          : icu::MeasureUnit::createSecond(status);
        // The measure takes ownership of the unit, so nothing here deletes it.
        measures.emplace_back(icu::Formattable(static_cast<double>(parts[i])), unit, status);
    }
    icu::UnicodeString text;
    icu::FieldPosition position;
    format.formatMeasures(measures.data(), static_cast<std::int32_t>(measures.size()), text,
                          position, status);
    // ICU calls do nothing once the status holds a failure, so one check here covers the steps
    // above.
    if (U_FAILURE(status)) {
        std::string fallback;
        const char* names[3] = {" hr", " min", " sec"};
        for (int i = 0; i < 3; ++i) {
            if (parts[i] == 0 && !(i == 2 && fallback.empty()))
                continue;
            if (!fallback.empty())
                fallback += ", ";
            fallback += std::to_string(parts[i]) + names[i];
        }
        return fallback;
    }
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace plat
