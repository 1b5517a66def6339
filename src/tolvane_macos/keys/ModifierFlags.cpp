/*
 * Converts modifier flags between the event bit set, the Carbon mask, text and the key set of menu
 * shortcuts. One table of four rows drives the Carbon and text conversions, so their order and
 * symbols agree, while a wider table of named flags serves the descriptive output. Parsing accepts
 * more spellings than the text forms produce, and each of those forms can be read back. The
 * functions work on values and keep no state between calls.
 */
#include "tolvane_macos/keys/ModifierFlags.hpp"

#include <algorithm>
#include <array>
#include <iostream>

#include "platform/runtime/Unicode.hpp"

namespace tzmac {

namespace {

using F = ModifierFlags;

struct Standard {
    std::uint64_t flag;
    std::uint32_t carbon;
    const char* symbol;
    const char* medium;
    const char* longWord;
};

// In the order every text form lists them.
constexpr std::array<Standard, 4> standardFour{{
    {F::control, 0x1000, "\u2303", "ctrl", "Control"},
    {F::option, 0x800, "\u2325", "alt", "Option"},
    {F::shift, 0x200, "\u21E7", "shft", "Shift"},
    {F::command, 0x100, "\u2318", "cmd", "Command"},
}};

// The member pointer picks the text column to join, so control and command give "ctrl-cmd" with
// the medium column. The separator goes in only after some text exists, so none leads or trails;
// without a standard flag the result is empty.
std::string joined(ModifierFlags flags, const char* Standard::*field, std::string_view separator) {
    std::string text;
    for (const Standard& s : standardFour) {
        if (!flags.contains(s.flag))
            continue;
        if (!text.empty())
            text += separator;
        text += s.*field;
    }
    return text;
}

std::uint64_t flagOfWord(std::string_view word) {
    if (word == "control" || word == "ctrl")
        return F::control;
    if (word == "option" || word == "opt" || word == "alternate" || word == "alt")
        return F::option;
    if (word == "shift" || word == "shft")
        return F::shift;
    if (word == "command" || word == "cmd")
        return F::command;
    return 0;
}

} // namespace

ModifierFlags reduceToStandardFour(ModifierFlags flags) {
    return flags.intersection(controlOptionShiftCommandFlags.rawValue);
}

// Sets one bit per flag: shift and command give 0x200 | 0x100 = 0x300. Flags outside the four are
// dropped, so fromCarbonInt() can restore only the standard ones.
std::uint32_t carbonInt(ModifierFlags flags) {
    std::uint32_t mask = 0;
    for (const Standard& s : standardFour)
        if (flags.contains(s.flag))
            mask |= s.carbon;
    return mask;
}

ModifierFlags fromCarbonInt(std::uint32_t carbon) {
    ModifierFlags flags;
    for (const Standard& s : standardFour)
        if (carbon & s.carbon)
            flags.rawValue |= s.flag;
    return flags;
}

std::string asSymbolsString(ModifierFlags flags) {
    return joined(flags, &Standard::symbol, "");
}

std::string asMediumString(ModifierFlags flags) {
    return joined(flags, &Standard::medium, "-");
}

std::string asLongString(ModifierFlags flags) {
    return joined(flags, &Standard::longWord, "-");
}

ModifierFlags modifierFlagsFromString(std::string_view text) {
    // The components are views into this string, so it must live as long as they do.
    const std::string lower = plat::unicode::lowercased(text);
    std::vector<std::string_view> components;
    std::string_view rest = lower;
    while (true) {
        const auto dash = rest.find('-');
        // Without a further dash the count is npos and the rest is taken whole: "ctrl-cmd" gives
        // two components, and empty text gives one empty component.
        components.push_back(rest.substr(0, dash));
        if (dash == std::string_view::npos)
            break;
        rest.remove_prefix(dash + 1);
    }
    ModifierFlags flags;
    for (std::string_view c : components)
        flags.rawValue |= flagOfWord(c);
    // Symbols are tried only for text that has no dash and held no known word, such as "⌃⌘", which
    // is one component and yields both flags character by character.
    if (components.size() == 1 && flags.rawValue == 0) {
        for (const std::string& character : plat::unicode::characters(components.front()))
            for (const Standard& s : standardFour)
                if (character == s.symbol)
                    flags.rawValue |= s.flag;
    }
    return flags;
}

namespace {

struct Named {
    std::uint64_t flag;
    const char* name;
    const char* label;
};

constexpr std::array<Named, 9> namedFlags{{
    {F::capsLock, ".CapsLock", "CapsLock"},
    {F::shift, ".ShiftKeyMask", "ShiftKeyMask"},
    {F::control, ".ControlKeyMask", "ControlKeyMask"},
    {F::option, ".Option", "Option"},
    {F::command, ".CommandKeyMask", "CommandKeyMask"},
    {F::numericPad, ".NumericPadKeyMask", "NumericPadKeyMask"},
    {F::help, ".HelpKeyMask", "HelpKeyMask"},
    {F::function, ".FunctionKeyMask", "FunctionKeyMask"},
    {F::deviceIndependentFlagsMask, ".DeviceIndependentFlagsMask", "DeviceIndependentFlagsMask"},
}};

} // namespace

std::string tzDescription(ModifierFlags flags) {
    std::string text = "[";
    bool first = true;
    for (const Named& n : namedFlags) {
        if (!flags.contains(n.flag))
            continue;
        if (!first)
            text += ", ";
        text += n.name;
        first = false;
    }
    return text + "]";
}

void debug_PrintValues() {
    for (const Named& n : namedFlags)
        std::cout << "NSEvent.ModifierFlags." << n.label << " = " << n.flag << "\n";
    std::cout.flush();
}

std::optional<TolvaneModifierKey> tolvaneModifierKeyFromRawValue(std::int64_t rawValue) {
    // The bounds mirror the enumerators 0 to 4; a new key needs the upper one raised, or its raw
    // value is turned away.
    if (rawValue < 0 || rawValue > 4)
        return std::nullopt;
    return static_cast<TolvaneModifierKey>(rawValue);
}

// An absent key is filled with as many spaces as its word has letters, so the columns line up. The
// text is therefore non-empty after the first column, and any set gets four dashes; an empty set
// yields 35 spaces and those dashes.
std::string tolvaneModifierKeyString(const TolvaneModifierKeys& keys) {
    static constexpr std::array<std::pair<TolvaneModifierKey, std::string_view>, 5> columns{{
        {TolvaneModifierKey::command, "Command"},
        {TolvaneModifierKey::shift, "Shift"},
        {TolvaneModifierKey::alternate, "Altenate"},
        {TolvaneModifierKey::control, "Control"},
        {TolvaneModifierKey::function, "Function"},
    }};
    std::string text;
    for (const auto& [key, word] : columns) {
        if (!text.empty())
            text += "-";
        if (keys.contains(key))
            text += word;
        else
            text.append(word.size(), ' ');
    }
    return text;
}

// Going through the set drops duplicates and makes the order of the input irrelevant.
std::string tolvaneModifierKeyString(const std::vector<TolvaneModifierKey>& keys) {
    return tolvaneModifierKeyString(TolvaneModifierKeys(keys.begin(), keys.end()));
}

TolvaneModifierKeys tolvaneModifierKeysFromNSEventModifierFlags(ModifierFlags flags) {
    TolvaneModifierKeys keys;
    if (flags.contains(F::command))
        keys.insert(TolvaneModifierKey::command);
    if (flags.contains(F::shift))
        keys.insert(TolvaneModifierKey::shift);
    if (flags.contains(F::option))
        keys.insert(TolvaneModifierKey::alternate);
    if (flags.contains(F::control))
        keys.insert(TolvaneModifierKey::control);
    if (flags.contains(F::function))
        keys.insert(TolvaneModifierKey::function);
    return keys;
}

} // namespace tzmac
