#pragma once
// A saver's settings are declared as lines: each says which control the settings sheet shows,
// under which key its value lives, and the control's choices, bounds, defaults and layout hints.
// A line carries every field; it uses those of its kind and ignores the others.

#include "saver/settings/GlueSide.hpp"

#include "tolvane_macos/views/MultiSelectViewEntry.hpp"

#include "platform/runtime/TextForms.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace floxwyn {

enum class SettingsLineType : std::uint8_t {
    popUpButton_IntBacked = 0,
    popUpButton_StringBacked = 1,
    multiSelect = 2,
    checkboxBool = 3,
    checkboxBoolPair = 4,
    slider_ArrayIntBackedPair = 5,
    slider_ArrayIntBacked = 6,
    slider_ArrayFloatBacked = 7,
    slider_Int = 8,
    slider_IntPair = 9,
    slider_IntTriple = 10,
    slider_Double = 11,
    slider_DoublePair = 12,
    rangeSlider_Int = 13,
    rangeSlider_Double = 14,
    textView = 15,
    textField = 16,
};

// The case's name, for logs.
std::string settingsLineTypeName(SettingsLineType type);

// One stop of an element slider: the value stored at the stop and the text shown for it.
template <class T>
struct SliderElement {
    T value;
    std::string title;

    friend bool operator==(const SliderElement&, const SliderElement&) = default;

    std::string description() const {
        return "SliderElement(" + plat::describe(value) + ", " + title + ")";
    }
};

// One item of a pop-up button; a disabled item is shown but cannot be chosen.
template <class T>
struct PopUpButtonElement {
    T value;
    std::string title;
    bool disabled = false;

    friend bool operator==(const PopUpButtonElement&, const PopUpButtonElement&) = default;

    std::string description() const {
        static_assert(std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::string>);
        const char* typeName = std::is_same_v<T, std::string> ? "String" : "Int";
        return std::string("PopUpButtonElement<") + typeName + ">(" + plat::describe(value) + "," +
               title + "," + (disabled ? "true" : "false") + ")";
    }
};

class SettingsLine {
public:
    using Builder = std::function<void(SettingsLine&)>;

    // The builder, when given, runs once on the new line; it is the way to fill the kind's
    // fields and does not outlive the call.
    SettingsLine(std::string codePrefix, std::string code, SettingsLineType type,
                 const Builder& builder = {});

    const std::string& codePrefix() const { return codePrefix_; }
    const std::string& code() const { return code_; }
    SettingsLineType type() const { return type_; }

    // The owner prefix, "_" and the code: the key of the value in the lines data and the root
    // of its stored keys.
    std::string lineKey() const { return codePrefix_ + "_" + code_; }

    bool hiddenTitle = false;
    std::optional<std::string> suffix;
    std::vector<std::string> titles;
    std::optional<double> height;
    std::optional<double> width;
    std::optional<GlueSide> glueSide; // absent counts as both
    std::vector<SliderElement<std::int64_t>> intArrayBacked_values;
    std::optional<std::int64_t> intArrayBacked_defaultValue;
    std::vector<SliderElement<float>> floatArrayBacked_values;
    std::optional<float> floatArrayBacked_defaultValue;
    std::vector<PopUpButtonElement<std::string>> popUpButton_StringBacked_values;
    std::optional<std::string> popUpButton_StringBacked_defaultValue;
    std::vector<PopUpButtonElement<std::int64_t>> popUpButton_IntBacked_values;
    std::optional<std::int64_t> popUpButton_IntBacked_defaultValue;
    std::vector<tzmac::MultiSelectViewEntry> multiSelect_entries;
    std::vector<std::string> multiSelect_defaultValues;
    std::vector<bool> checkbox_defaultValues;
    std::optional<double> slider_Double_minValue;
    std::optional<double> slider_Double_maxValue;
    std::optional<double> slider_Double_defaultValue;
    std::optional<double> slider_Double_defaultValue2;
    std::optional<std::int64_t> slider_Int_minValue;
    std::optional<std::int64_t> slider_Int_maxValue;
    std::optional<std::int64_t> slider_Int_defaultValue;
    std::optional<std::int64_t> slider_Int_defaultValue2;
    std::optional<std::string> textView_DefaultValue;
    std::optional<std::string> textField_DefaultValue;

    // The present and non-empty choice and default fields; owner, code, kind and layout are
    // left out.
    std::string description() const;

private:
    std::string codePrefix_;
    std::string code_;
    SettingsLineType type_;
};

} // namespace floxwyn
