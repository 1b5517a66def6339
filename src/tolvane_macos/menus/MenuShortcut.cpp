/*
 * Turns a menu's key equivalent into text and orders such values by that text.
 */
#include "tolvane_macos/menus/MenuShortcut.hpp"

#include <array>

#include "platform/runtime/Unicode.hpp"

namespace tzmac {

std::string MenuShortcut::modifiersSymbolsString() const {
    static constexpr std::array<std::pair<TolvaneModifierKey, const char*>, 5> symbols{{
        {TolvaneModifierKey::command, "\u2318"},
        {TolvaneModifierKey::shift, "\u21E7"},
        {TolvaneModifierKey::alternate, "\u2325"},
        {TolvaneModifierKey::control, "\u2303"},
        {TolvaneModifierKey::function, "F"},
    }};
    std::string text;
    for (const auto& [key, symbol] : symbols)
        if (modifiers.contains(key))
            text += symbol;
    return text;
}

std::string MenuShortcut::description() const {
    std::string text = "\"" + key + "\"+" + tolvaneModifierKeyString(modifiers);
    if (menuTitle)
        text += " -> " + *menuTitle;
    return text;
}

// The symbols compare as UTF-8 bytes, not in the order they are written. No modifiers come first,
// then "F" (0x46), then the symbols starting with 0xE2, among which shift precedes control,
// command and alternate. The key decides only between equal symbol strings.
bool operator<(const MenuShortcut& a, const MenuShortcut& b) {
    const std::string sa = a.modifiersSymbolsString();
    const std::string sb = b.modifiersSymbolsString();
    if (sa != sb)
        return sa < sb;
    return plat::unicode::lowercased(a.key) < plat::unicode::lowercased(b.key);
}

} // namespace tzmac
