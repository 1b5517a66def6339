#pragma once
// Operations on the platform's modifier-flag set that shortcuts, the recorder and hot keys share:
// the four standard modifiers, three text forms and their parsing, the Carbon modifier mask of
// hot keys, and TolvaneModifierKey, the modifier keys of menu shortcuts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/appkit/NSEvent.hpp"

namespace tzmac {

using ModifierFlags = plat::NSEventModifierFlags;

// Control, option, shift and command.
inline constexpr ModifierFlags controlOptionShiftCommandFlags{0x1E0000};

ModifierFlags reduceToStandardFour(ModifierFlags flags);
// The Carbon mask of the standard four (command 256, shift 512, option 2048, control 4096).
std::uint32_t carbonInt(ModifierFlags flags);
ModifierFlags fromCarbonInt(std::uint32_t carbon);

// The standard four in the order control, option, shift, command: "⌃⌥⇧⌘", "ctrl-alt-shft-cmd",
// "Control-Option-Shift-Command".
std::string asSymbolsString(ModifierFlags flags);
std::string asMediumString(ModifierFlags flags);
std::string asLongString(ModifierFlags flags);
// init(string:): any of the three forms (words in any case); unknown words add nothing.
ModifierFlags modifierFlagsFromString(std::string_view text);

// "[.ShiftKeyMask, .CommandKeyMask]"
std::string tzDescription(ModifierFlags flags);
void debug_PrintValues();

enum class TolvaneModifierKey : std::int64_t {
    command = 0,
    shift = 1,
    alternate = 2,
    control = 3,
    function = 4,
};

struct TolvaneModifierKeyHash {
    std::size_t operator()(TolvaneModifierKey key) const { return static_cast<std::size_t>(key); }
};
using TolvaneModifierKeys = std::unordered_set<TolvaneModifierKey, TolvaneModifierKeyHash>;

std::optional<TolvaneModifierKey> tolvaneModifierKeyFromRawValue(std::int64_t rawValue);
// TolvaneModifierKey.string(from:): five fixed-width columns joined with "-".
std::string tolvaneModifierKeyString(const std::vector<TolvaneModifierKey>& keys);
std::string tolvaneModifierKeyString(const TolvaneModifierKeys& keys);
TolvaneModifierKeys tolvaneModifierKeysFromNSEventModifierFlags(ModifierFlags flags);

} // namespace tzmac
