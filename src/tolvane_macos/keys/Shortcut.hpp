#pragma once
// Keyboard shortcuts: a virtual key code and modifier flags, their text and stored forms, the
// key symbols and names of the key-code table, and the key glyph vocabulary.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tolvane_macos/keys/ModifierFlags.hpp"

namespace plat {
class NSEvent;
}

namespace tzmac {

struct Shortcut {
    std::int64_t keyCode = 0;
    ModifierFlags modifierFlags;

    Shortcut(std::int64_t keyCode, ModifierFlags modifierFlags)
        : keyCode(keyCode)
        , modifierFlags(modifierFlags) {}
    // init(event:): the standard four modifiers only.
    explicit Shortcut(const plat::NSEvent& event);
    // init(rawString:): "ctrl-shft-cmd,49"; nothing for a malformed text.
    static std::optional<Shortcut> fromRawString(std::string_view rawString);

    std::string rawString() const;
    std::optional<std::string> keyCodeString() const;
    std::string asStringSymbols() const;
    std::string asStringMedium() const;
    std::string asStringLong() const;
    // "Shortcut(⌘A, keyCode=0)"
    std::string description() const;

    friend bool operator==(const Shortcut& a, const Shortcut& b) {
        return a.keyCode == b.keyCode && a.modifierFlags.rawValue == b.modifierFlags.rawValue;
    }
};

enum class SpecialGlyphs {
    eject,
    clear,
    deleteLeft,
    deleteRight,
    leftArrow,
    rightArrow,
    upArrow,
    downArrow,
    escape,
    help,
    pageDown,
    pageUp,
    tabRight,
    return_,
    returnR2L,
    padClear,
    northwestArrow,
    southeastArrow,
};

std::string rawValue(SpecialGlyphs glyph);
std::optional<SpecialGlyphs> specialGlyphFromRawValue(std::string_view character);

namespace ShortcutHelper {

std::optional<std::string> symbolsStringForKeyCode(std::int64_t keyCode);
std::optional<std::string> stringForKeyCode(std::int64_t keyCode);
std::optional<std::int64_t> keyCodeForString(std::string_view text);
void debug_printConstants();

} // namespace ShortcutHelper

} // namespace tzmac

template <>
struct std::hash<tzmac::Shortcut> {
    std::size_t operator()(const tzmac::Shortcut& s) const {
        const std::size_t a = std::hash<std::int64_t>{}(s.keyCode);
        const std::size_t b = std::hash<std::uint32_t>{}(tzmac::carbonInt(s.modifierFlags));
        return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
    }
};
