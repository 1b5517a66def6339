#pragma once
// A key equivalent of a menu: the key as the item holds it (case matters), its modifier keys
// and the title of the item it came from (which takes no part in equality or hashing).

#include <optional>
#include <string>
#include <unordered_set>

#include "tolvane_macos/keys/ModifierFlags.hpp"

namespace tzmac {

struct MenuShortcut {
    std::string key;
    TolvaneModifierKeys modifiers;
    std::optional<std::string> menuTitle;

    // The modifiers as "⌘⇧⌥⌃F", in the order of the keys' raw values.
    std::string modifiersSymbolsString() const;
    std::string description() const;

    friend bool operator==(const MenuShortcut& a, const MenuShortcut& b) {
        return a.key == b.key && a.modifiers == b.modifiers;
    }
    // Orders by modifiersSymbolsString, then by the lower-cased keys: q and Q are neither
    // smaller than the other, though unequal. Fit for sorting, not for keying an ordered
    // container.
    friend bool operator<(const MenuShortcut& a, const MenuShortcut& b);
    friend bool operator>(const MenuShortcut& a, const MenuShortcut& b) { return b < a; }
    friend bool operator<=(const MenuShortcut& a, const MenuShortcut& b) { return !(b < a); }
    friend bool operator>=(const MenuShortcut& a, const MenuShortcut& b) { return !(a < b); }
};

struct MenuShortcutHash {
    std::size_t operator()(const MenuShortcut& s) const {
        const std::size_t a = std::hash<std::string>{}(s.key);
        return a ^ (s.modifiers.size() + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
    }
};

using MenuShortcuts = std::unordered_set<MenuShortcut, MenuShortcutHash>;

} // namespace tzmac
