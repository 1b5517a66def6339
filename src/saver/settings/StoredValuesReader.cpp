/*
 * Turns a page's stored values into ones its lines allow. Each reader finds its line by bare code
 * and kind, looks the full key up in the dictionary for that kind of value, and uses the line's
 * default when nothing is stored. Numbers are also held to the line's bounds or elements. Faults
 * in the data are logged and mended, while faults in the declarations, such as an unknown line or
 * absent bounds, go to plat::fatalError or plat::precondition. storedIntegerWithin needs no line:
 * it takes its bounds and fallback as arguments.
 */
#include "saver/settings/StoredValuesReader.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"
#include "saver/SaverLog.hpp"

namespace floxwyn {

namespace {

const plat::Logger& log() {
    static const plat::Logger logger = saverLogger("StoredValuesReader");
    return logger;
}

// Returns an optional copy, so an absent key stays distinct from a stored zero or false.
template <class Map>
std::optional<typename Map::mapped_type> find(const Map& map, const std::string& key) {
    if (const auto found = map.find(key); found != map.end())
        return found->second;
    return std::nullopt;
}

template <class T>
std::string shown(T value) {
    return plat::describe(value);
}

void logMissing(const std::string& key, const std::string& used) {
    log().error("No stored value for %{public}s; the default %{public}s is used", key, used);
}

void logCorrected(const std::string& key, const std::string& stored, const std::string& used) {
    // The arguments follow the placeholders: the stored value comes before the key, unlike in the
    // parameter list.
    log().error("Stored value %{public}s of %{public}s is out of its line's range; %{public}s is "
                "used",
                stored, key, used);
}

template <class T>
T clampLogged(const std::string& key, T value, T lo, T hi) {
    // Doubles must be finite here: std::clamp would hand a NaN back unchanged, so the readers of
    // doubles test for that first.
    const T used = std::clamp(value, lo, hi);
    if (used != value)
        logCorrected(key, shown(value), shown(used));
    return used;
}

// The bounds of a slider line; a line missing one is a programming error.
template <class T>
std::pair<T, T> bounds(const SettingsLine& line, const std::optional<T>& lo,
                       const std::optional<T>& hi) {
    // The order of the bounds matters as much as their presence, because std::clamp has undefined
    // behaviour when the lower exceeds the upper.
    plat::precondition(lo && hi && *lo <= *hi,
                       "the settings line " + line.lineKey() + " has no bounds");
    return {*lo, *hi};
}

// Needs a non-empty list, which the callers check, since the end iterators of an empty one must
// not be read. The list may be in any order, and on a tie the element listed first wins: with 10,
// 20, 50 a value of 27 gives 20, 15 gives 10 and 90 gives 50.
template <class T>
T nearestElement(const std::vector<SliderElement<T>>& elements, double value) {
    // Beyond the listed values the nearest is the end: far out, doubles cannot tell them apart.
    const auto [lo, hi] = std::minmax_element(
        elements.begin(), elements.end(),
        [](const SliderElement<T>& a, const SliderElement<T>& b) { return a.value < b.value; });
    if (value <= static_cast<double>(lo->value))
        return lo->value;
    if (value >= static_cast<double>(hi->value))
        return hi->value;
    T best = elements.front().value;
    double distance = std::abs(static_cast<double>(best) - value);
    for (const auto& element : elements) {
        const double d = std::abs(static_cast<double>(element.value) - value);
        if (d < distance) {
            best = element.value;
            distance = d;
        }
    }
    return best;
}

} // namespace

StoredValuesReader::StoredValuesReader(const SaverSettingsLinesData& data,
                                       std::vector<SettingsLine> lines)
    : data_(data)
    , lines_(std::move(lines)) {}

const SettingsLine& StoredValuesReader::line(const std::string& code, SettingsLineType type) const {
    // Code and kind must both match, and the first match wins. The returned reference points into
    // lines_, so it must not outlive the reader.
    for (const auto& candidate : lines_)
        if (candidate.code() == code && candidate.type() == type)
            return candidate;
    plat::fatalError("No settings line " + code + " of kind " + settingsLineTypeName(type));
}

std::int64_t StoredValuesReader::integer(const std::string& code) const {
    const auto& l = line(code, SettingsLineType::slider_Int);
    const auto [lo, hi] = bounds(l, l.slider_Int_minValue, l.slider_Int_maxValue);
    const auto key = l.lineKey();
    const auto stored = find(data_.int_values, key);
    if (!stored) {
        // The default, or the lower bound when there is none, is clamped too: with bounds 1 to 10
        // a default of 20 gives 10. The result is held by value because std::clamp returns a
        // reference, possibly to the value_or temporary.
        const auto used = std::clamp(l.slider_Int_defaultValue.value_or(lo), lo, hi);
        logMissing(key, shown(used));
        return used;
    }
    return clampLogged(key, *stored, lo, hi);
}

double StoredValuesReader::real(const std::string& code) const {
    const auto& l = line(code, SettingsLineType::slider_Double);
    const auto [lo, hi] = bounds(l, l.slider_Double_minValue, l.slider_Double_maxValue);
    const auto key = l.lineKey();
    // Worked out up front, since a missing and a non-finite value both need it.
    const auto fallback = std::clamp(l.slider_Double_defaultValue.value_or(lo), lo, hi);
    const auto stored = find(data_.double_values, key);
    if (!stored) {
        logMissing(key, shown(fallback));
        return fallback;
    }
    if (!std::isfinite(*stored)) {
        logCorrected(key, shown(*stored), shown(fallback));
        return fallback;
    }
    return clampLogged(key, *stored, lo, hi);
}

StoredValuesReader::Range<std::int64_t>
StoredValuesReader::integerRange(const std::string& code) const {
    const auto& l = line(code, SettingsLineType::rangeSlider_Int);
    const auto [lo, hi] = bounds(l, l.slider_Int_minValue, l.slider_Int_maxValue);
    const auto key = l.lineKey();
    // Each end has its own key, the line key plus 1 or 2, and is defaulted and clamped
    // independently of the other.
    const auto end = [&, lo = lo, hi = hi](const char* suffix, std::optional<std::int64_t> dflt) {
        const auto endKey = key + suffix;
        const auto stored = find(data_.int_values, endKey);
        if (!stored) {
            const auto used = std::clamp(dflt.value_or(lo), lo, hi);
            logMissing(endKey, shown(used));
            return used;
        }
        return clampLogged(endKey, *stored, lo, hi);
    };
    auto a = end("1", l.slider_Int_defaultValue);
    auto b = end("2", l.slider_Int_defaultValue2);
    // Clamping does not order the ends, so a reversed pair is swapped to keep the first no greater
    // than the second. With bounds 0 to 100, stored 120 and 40 become 100 and 40, then 40 and 100.
    if (b < a) {
        log().error("Stored range %{public}s is reversed (%{public}s … %{public}s); %{public}s … "
                    "%{public}s is used",
                    key, shown(a), shown(b), shown(b), shown(a));
        std::swap(a, b);
    }
    return {a, b};
}

StoredValuesReader::Range<double> StoredValuesReader::realRange(const std::string& code) const {
    const auto& l = line(code, SettingsLineType::rangeSlider_Double);
    const auto [lo, hi] = bounds(l, l.slider_Double_minValue, l.slider_Double_maxValue);
    const auto key = l.lineKey();
    // Works as in integerRange, except that a non-finite value takes the end's default rather than
    // a bound.
    const auto end = [&, lo = lo, hi = hi](const char* suffix, std::optional<double> dflt) {
        const auto endKey = key + suffix;
        const auto fallback = std::clamp(dflt.value_or(lo), lo, hi);
        const auto stored = find(data_.double_values, endKey);
        if (!stored) {
            logMissing(endKey, shown(fallback));
            return fallback;
        }
        if (!std::isfinite(*stored)) {
            logCorrected(endKey, shown(*stored), shown(fallback));
            return fallback;
        }
        return clampLogged(endKey, *stored, lo, hi);
    };
    auto a = end("1", l.slider_Double_defaultValue);
    auto b = end("2", l.slider_Double_defaultValue2);
    if (b < a) {
        log().error("Stored range %{public}s is reversed (%{public}s … %{public}s); %{public}s … "
                    "%{public}s is used",
                    key, shown(a), shown(b), shown(b), shown(a));
        std::swap(a, b);
    }
    return {a, b};
}

bool StoredValuesReader::boolean(const std::string& code) const {
    const auto& l = line(code, SettingsLineType::checkboxBool);
    const auto key = l.lineKey();
    if (const auto stored = find(data_.bool_values, key))
        return *stored;
    // A line without checkbox defaults counts as off; the emptiness test guards front().
    const bool used = !l.checkbox_defaultValues.empty() && l.checkbox_defaultValues.front();
    logMissing(key, shown(used));
    return used;
}

std::array<bool, 2> StoredValuesReader::booleanPair(const std::string& code) const {
    const auto& l = line(code, SettingsLineType::checkboxBoolPair);
    const auto key = l.lineKey();
    // A missing array is treated as an empty one, so each slot is defaulted and logged by itself.
    // Stored entries beyond the second are ignored.
    const auto stored = find(data_.boolArray_values, key).value_or(std::vector<bool>{});
    std::array<bool, 2> values{};
    for (std::size_t i = 0; i < 2; ++i) {
        if (i < stored.size()) {
            values[i] = stored[i];
            continue;
        }
        values[i] = i < l.checkbox_defaultValues.size() && l.checkbox_defaultValues[i];
        // The index is added only for the log; both values live under one key.
        logMissing(key + std::to_string(i), shown(values[i]));
    }
    return values;
}

std::int64_t StoredValuesReader::integerElement(const std::string& code) const {
    const auto& l = line(code, SettingsLineType::slider_ArrayIntBacked);
    plat::precondition(!l.intArrayBacked_values.empty(),
                       "the settings line " + l.lineKey() + " lists no values");
    const auto key = l.lineKey();
    const auto stored = find(data_.int_values, key);
    if (!stored) {
        // The default, or the first listed value, also goes through nearestElement, so the result
        // is one of the line's elements.
        const auto used = nearestElement(l.intArrayBacked_values,
                                         static_cast<double>(l.intArrayBacked_defaultValue.value_or(
                                             l.intArrayBacked_values.front().value)));
        logMissing(key, shown(used));
        return used;
    }
    const auto used = nearestElement(l.intArrayBacked_values, static_cast<double>(*stored));
    if (used != *stored)
        logCorrected(key, shown(*stored), shown(used));
    return used;
}

float StoredValuesReader::realElement(const std::string& code) const {
    const auto& l = line(code, SettingsLineType::slider_ArrayFloatBacked);
    plat::precondition(!l.floatArrayBacked_values.empty(),
                       "the settings line " + l.lineKey() + " lists no values");
    const auto key = l.lineKey();
    const float fallback = nearestElement(
        l.floatArrayBacked_values, static_cast<double>(l.floatArrayBacked_defaultValue.value_or(
                                       l.floatArrayBacked_values.front().value)));
    const auto stored = find(data_.double_values, key);
    if (!stored) {
        logMissing(key, shown(fallback));
        return fallback;
    }
    if (!std::isfinite(*stored)) {
        logCorrected(key, shown(*stored), shown(fallback));
        return fallback;
    }
    const float used = nearestElement(l.floatArrayBacked_values, *stored);
    // Compared as floats: a stored double 0.1 and the element 0.1f differ as doubles, and would be
    // logged as a correction though they are the same stop.
    if (used != static_cast<float>(*stored))
        logCorrected(key, shown(*stored), shown(used));
    return used;
}

std::string StoredValuesReader::text(const std::string& code) const {
    const auto& l = line(code, SettingsLineType::popUpButton_StringBacked);
    const auto key = l.lineKey();
    // A stored text is returned as it is, not compared with the choices the line lists.
    if (const auto stored = find(data_.string_values, key))
        return *stored;
    const auto used = l.popUpButton_StringBacked_defaultValue.value_or("");
    logMissing(key, used);
    return used;
}

std::int64_t storedIntegerWithin(std::optional<std::int64_t> stored, const std::string& key,
                                 std::int64_t lower, std::int64_t upper, std::int64_t fallback) {
    if (!stored) {
        logMissing(key, shown(fallback));
        return fallback;
    }
    // An out-of-range value becomes the fallback, not the nearer end as in clampLogged: within 1
    // to 10 and with fallback 5, a stored 12 gives 5. Both bounds are themselves accepted.
    if (*stored < lower || *stored > upper) {
        logCorrected(key, shown(*stored), shown(fallback));
        return fallback;
    }
    return *stored;
}

} // namespace floxwyn
