#pragma once
// Reads a saver's values from its settings lines data within what each line declares, so that a
// hand-edited preferences file cannot stop a saver: a value outside a slider's bounds is clamped,
// the ends of a range are clamped and put in order, an element slider takes the nearest listed
// value, and a missing or non-finite value takes the line's default. Every correction is logged
// with the key and the value used.
//
// Values are looked up by the line's key (owner, "_", code), whatever prefix the data has. A
// code that names no line of the expected kind is a programming error and stops the program.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "saver/settings/SaverSettingsLinesData.hpp"
#include "saver/settings/SettingsLine.hpp"

namespace floxwyn {

class StoredValuesReader {
public:
    template <class T>
    struct Range {
        T lower;
        T upper;
        friend bool operator==(const Range&, const Range&) = default;
    };

    StoredValuesReader(const SaverSettingsLinesData& data, std::vector<SettingsLine> lines);

    // slider_Int.
    std::int64_t integer(const std::string& code) const;
    // slider_Double.
    double real(const std::string& code) const;
    // rangeSlider_Int.
    Range<std::int64_t> integerRange(const std::string& code) const;
    // rangeSlider_Double.
    Range<double> realRange(const std::string& code) const;
    // checkboxBool.
    bool boolean(const std::string& code) const;
    // checkboxBoolPair.
    std::array<bool, 2> booleanPair(const std::string& code) const;
    // slider_ArrayIntBacked: the listed value nearest to the stored one (the lower on a tie).
    std::int64_t integerElement(const std::string& code) const;
    // slider_ArrayFloatBacked, likewise.
    float realElement(const std::string& code) const;
    // popUpButton_StringBacked: the stored text as it is; missing, the default.
    std::string text(const std::string& code) const;

private:
    const SettingsLine& line(const std::string& code, SettingsLineType type) const;

    const SaverSettingsLinesData& data_;
    std::vector<SettingsLine> lines_;
};

// A stored global value (one of the shared lines' keys) within lower ... upper; missing or
// outside, the fallback, with one error line naming the key.
std::int64_t storedIntegerWithin(std::optional<std::int64_t> stored, const std::string& key,
                                 std::int64_t lower, std::int64_t upper, std::int64_t fallback);

} // namespace floxwyn
