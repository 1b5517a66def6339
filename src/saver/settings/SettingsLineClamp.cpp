/*
 * Mends slider and checkbox values against their settings line. The numeric overloads derive a
 * Range from the line and pass the values through inRange, which raises a flag on a change; one
 * report follows if the flag is up. Numeric lists share clampedList, which also brings the count
 * right, while booleans have their own loop. Values of element sliders are held between the
 * smallest and largest stop but not moved onto a stop.
 */
#include "saver/settings/SettingsLineClamp.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/runtime/TextForms.hpp"
#include "saver/SaverLog.hpp"

namespace floxwyn {

namespace {

const plat::Logger& log() {
    static const plat::Logger logger = saverLogger("SettingsLineClamp");
    return logger;
}

// An absent end leaves that side open. The fallback replaces non-finite values and fills short
// lists.
template <class T>
struct Range {
    std::optional<T> min;
    std::optional<T> max;
    T fallback{};
};

Range<double> doubleRange(const SettingsLine& line) {
    if (line.type() == SettingsLineType::slider_ArrayFloatBacked &&
        !line.floatArrayBacked_values.empty()) {
        // The stops may be listed in any order, hence the search for both ends. With stops 2, 0.5
        // and 1 the range is 0.5 to 2: a stored 1.7 stays and a 3 becomes 2.
        const auto [lo, hi] = std::minmax_element(
            line.floatArrayBacked_values.begin(), line.floatArrayBacked_values.end(),
            [](const auto& a, const auto& b) { return a.value < b.value; });
        return {lo->value, hi->value, line.floatArrayBacked_defaultValue.value_or(lo->value)};
    }
    return {line.slider_Double_minValue, line.slider_Double_maxValue,
            line.slider_Double_defaultValue.value_or(line.slider_Double_minValue.value_or(0))};
}

Range<std::int64_t> intRange(const SettingsLine& line) {
    // An element line without elements falls through to the slider bounds; if those and the
    // default are absent too, the range is open and the fallback is 0.
    if ((line.type() == SettingsLineType::slider_ArrayIntBacked ||
         line.type() == SettingsLineType::slider_ArrayIntBackedPair) &&
        !line.intArrayBacked_values.empty()) {
        const auto [lo, hi] = std::minmax_element(
            line.intArrayBacked_values.begin(), line.intArrayBacked_values.end(),
            [](const auto& a, const auto& b) { return a.value < b.value; });
        return {lo->value, hi->value, line.intArrayBacked_defaultValue.value_or(lo->value)};
    }
    return {line.slider_Int_minValue, line.slider_Int_maxValue,
            line.slider_Int_defaultValue.value_or(line.slider_Int_minValue.value_or(0))};
}

// The value in range; `mended` is set when it had to change.
double inRange(const Range<double>& range, double value, bool& mended) {
    // Tested first: NaN compares false with both ends and would slip through, and an infinity
    // would become an end instead of the default.
    if (!std::isfinite(value)) {
        mended = true;
        return range.fallback;
    }
    if (range.min && value < *range.min) {
        mended = true;
        return *range.min;
    }
    if (range.max && value > *range.max) {
        mended = true;
        return *range.max;
    }
    return value;
}

std::int64_t inRange(const Range<std::int64_t>& range, std::int64_t value, bool& mended) {
    if (range.min && value < *range.min) {
        mended = true;
        return *range.min;
    }
    if (range.max && value > *range.max) {
        mended = true;
        return *range.max;
    }
    return value;
}

template <class T>
std::string listed(const std::vector<T>& values) {
    std::string text = "[";
    // At most eight values are written, so that a long list cannot flood the log; further ones
    // show as an ellipsis.
    for (std::size_t i = 0; i < values.size() && i < 8; ++i) {
        if (i)
            text += ", ";
        text += plat::describe(values[i]);
    }
    if (values.size() > 8)
        text += ", …";
    return text + "]";
}

void report(const SettingsLine& line, const std::string& stored, const std::string& used) {
    log().error("The stored value of %{public}s is out of its range: %{public}s, using "
                "%{public}s",
                line.lineKey(), loggableValue(stored), used);
}

template <class T, class R>
std::vector<T> clampedList(const SettingsLine& line, const std::vector<T>& values,
                           std::size_t count, const R& range) {
    // A wrong count alone already calls for a report. With range 0 to 10, fallback 2 and count 3,
    // the list 5, 99 becomes 5, 10, 2 and is reported once.
    bool mended = values.size() != count;
    std::vector<T> result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        result.push_back(i < values.size() ? inRange(range, values[i], mended) : range.fallback);
    if (mended)
        report(line, listed(values), listed(result));
    return result;
}

} // namespace

double clampedToLine(const SettingsLine& line, double value) {
    bool mended = false;
    const double result = inRange(doubleRange(line), value, mended);
    if (mended)
        report(line, plat::describe(value), plat::describe(result));
    return result;
}

std::int64_t clampedToLine(const SettingsLine& line, std::int64_t value) {
    bool mended = false;
    const std::int64_t result = inRange(intRange(line), value, mended);
    if (mended)
        report(line, plat::describe(value), plat::describe(result));
    return result;
}

std::vector<double> clampedToLine(const SettingsLine& line, const std::vector<double>& values,
                                  std::size_t count) {
    return clampedList(line, values, count, doubleRange(line));
}

std::vector<std::int64_t> clampedToLine(const SettingsLine& line,
                                        const std::vector<std::int64_t>& values,
                                        std::size_t count) {
    return clampedList(line, values, count, intRange(line));
}

// A missing entry takes the default of its own position, and false beyond those: with count 3,
// stored true and defaults false, true, the result is true, true, false.
std::vector<bool> clampedToLine(const SettingsLine& line, const std::vector<bool>& values,
                                std::size_t count) {
    std::vector<bool> result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        result.push_back(i < values.size()                        ? values[i]
                         : i < line.checkbox_defaultValues.size() ? line.checkbox_defaultValues[i]
                                                                  : false);
    if (values.size() != count)
        report(line, listed(values), listed(result));
    return result;
}

} // namespace floxwyn
