/*
 * Builds settings lines and turns them into text for logs. The constructor stores the key parts
 * and the kind, then lets the builder fill the other fields. For the description, a Parts object
 * takes the fields in turn, skips the absent and empty ones and joins the rest as name=value, with
 * the join helpers writing the lists. Nothing here checks that the filled fields suit the line's
 * kind.
 */
#include "saver/settings/SettingsLine.hpp"

#include <utility>

namespace floxwyn {

std::string settingsLineTypeName(SettingsLineType type) {
    // There is no default label, so that a compiler can warn when a new enumerator has no name
    // here.
    switch (type) {
    case SettingsLineType::popUpButton_IntBacked:
        return "popUpButton_IntBacked";
    case SettingsLineType::popUpButton_StringBacked:
        return "popUpButton_StringBacked";
    case SettingsLineType::multiSelect:
        return "multiSelect";
    case SettingsLineType::checkboxBool:
        return "checkboxBool";
    case SettingsLineType::checkboxBoolPair:
        return "checkboxBoolPair";
    case SettingsLineType::slider_ArrayIntBackedPair:
        return "slider_ArrayIntBackedPair";
    case SettingsLineType::slider_ArrayIntBacked:
        return "slider_ArrayIntBacked";
    case SettingsLineType::slider_ArrayFloatBacked:
        return "slider_ArrayFloatBacked";
    case SettingsLineType::slider_Int:
        return "slider_Int";
    case SettingsLineType::slider_IntPair:
        return "slider_IntPair";
    case SettingsLineType::slider_IntTriple:
        return "slider_IntTriple";
    case SettingsLineType::slider_Double:
        return "slider_Double";
    case SettingsLineType::slider_DoublePair:
        return "slider_DoublePair";
    case SettingsLineType::rangeSlider_Int:
        return "rangeSlider_Int";
    case SettingsLineType::rangeSlider_Double:
        return "rangeSlider_Double";
    case SettingsLineType::textView:
        return "textView";
    case SettingsLineType::textField:
        return "textField";
    }
    // Reached only by a value outside the enumerators: 17 gives "SettingsLineType(17)".
    return "SettingsLineType(" + std::to_string(static_cast<int>(type)) + ")";
}

SettingsLine::SettingsLine(std::string codePrefix, std::string code, SettingsLineType type,
                           const Builder& builder)
    : codePrefix_(std::move(codePrefix))
    , code_(std::move(code))
    , type_(type) {
    // Runs after the key parts and the kind are set, so the builder can already call lineKey() and
    // type(). The test is needed because calling an empty std::function throws.
    if (builder)
        builder(*this);
}

namespace {

// Prefers an element's own description(), chosen at compile time, and leaves other elements, such
// as plain strings, to plat::describe.
template <class T>
std::string joinDescriptions(const std::vector<T>& values) {
    std::string out;
    for (const auto& value : values) {
        if (!out.empty())
            out += ", ";
        if constexpr (requires { value.description(); })
            out += value.description();
        else
            out += plat::describe(value);
    }
    return out;
}

// Kept apart from joinDescriptions because vector<bool> packs its elements and may hand out proxy
// objects; the cast gives plat::describe a real bool.
std::string joinBools(const std::vector<bool>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i ? ", " : "") + plat::describe(static_cast<bool>(values[i]));
    return out;
}

// Gathers the text field by field. Fields are separated by the same comma as the items within a
// list, so the result is for reading, not for parsing back.
class Parts {
public:
    template <class T>
    void optional(const char* name, const std::optional<T>& value) {
        if (value)
            add(name, plat::describe(*value));
    }
    template <class T>
    void list(const char* name, const std::vector<T>& values) {
        if (!values.empty())
            add(name, joinDescriptions(values));
    }
    void bools(const char* name, const std::vector<bool>& values) {
        if (!values.empty())
            add(name, joinBools(values));
    }
    std::string joined() const { return text_; }

private:
    void add(const char* name, const std::string& value) {
        if (!text_.empty())
            text_ += ", ";
        text_ += std::string(name) + "=" + value;
    }
    std::string text_;
};

} // namespace

std::string SettingsLine::description() const {
    // The names are plain literals, so renaming or adding a field needs a matching change here. A
    // line with only the bounds 0 and 10 gives SettingsLine(slider_Int_minValue=0,
    // slider_Int_maxValue=10); one with nothing filled gives SettingsLine().
    Parts parts;
    parts.optional("suffix", suffix);
    parts.list("titles", titles);
    parts.list("intArrayBacked_values", intArrayBacked_values);
    parts.optional("intArrayBacked_defaultValue", intArrayBacked_defaultValue);
    parts.list("floatArrayBacked_values", floatArrayBacked_values);
    parts.optional("floatArrayBacked_defaultValue", floatArrayBacked_defaultValue);
    parts.list("popUpButton_StringBacked_values", popUpButton_StringBacked_values);
    parts.optional("popUpButton_StringBacked_defaultValue", popUpButton_StringBacked_defaultValue);
    parts.list("popUpButton_IntBacked_values", popUpButton_IntBacked_values);
    parts.optional("popUpButton_IntBacked_defaultValue", popUpButton_IntBacked_defaultValue);
    parts.list("multiSelect_entries", multiSelect_entries);
    parts.list("multiSelect_defaultValues", multiSelect_defaultValues);
    parts.bools("checkbox_defaultValues", checkbox_defaultValues);
    parts.optional("slider_Double_minValue", slider_Double_minValue);
    parts.optional("slider_Double_maxValue", slider_Double_maxValue);
    parts.optional("slider_Double_defaultValue", slider_Double_defaultValue);
    parts.optional("slider_Double_defaultValue2", slider_Double_defaultValue2);
    parts.optional("slider_Int_minValue", slider_Int_minValue);
    parts.optional("slider_Int_maxValue", slider_Int_maxValue);
    parts.optional("slider_Int_defaultValue", slider_Int_defaultValue);
    parts.optional("slider_Int_defaultValue2", slider_Int_defaultValue2);
    parts.optional("textView_DefaultValue", textView_DefaultValue);
    parts.optional("textField_DefaultValue", textField_DefaultValue);
    return "SettingsLine(" + parts.joined() + ")";
}

} // namespace floxwyn
