#pragma once
// From X11 keys to what key events carry on the platform: its virtual key codes (positions on
// an ANSI keyboard, whatever the layout) and the private-use characters it gives keys that
// type no text (arrows, function keys, navigation keys).
//
// A key's position comes from its XKB name ("AC01" is the key left of "AC02", which types "a"
// and "s" on a US layout); a server without XKB names falls back to the key's unshifted
// keysym read as a US layout.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat::x11 {

// What a key without any known position reports.
inline constexpr std::uint16_t unknownKeyCode = 0xFFFF;

// The virtual key code of an XKB key name (at most four characters, "AE01", "RTRN", "UP").
std::optional<std::uint16_t> virtualKeyCodeForKeyName(std::string_view name);
// The virtual key code of the key that types the keysym at its first level on a US layout.
std::optional<std::uint16_t> virtualKeyCodeForKeysym(unsigned long keysym);

// The characters of a key that types no text: "\r" for Return, U+F700 for the up arrow, and
// so on; nothing for keys that type text (their keysym gives it) and for modifier keys.
std::optional<std::string> specialKeyCharacters(unsigned long keysym);
// The text a keysym types as UTF-8; nothing for keysyms that type no character.
std::optional<std::string> keysymText(unsigned long keysym);

// Keys the platform marks with the function flag (arrows, F-keys, navigation keys) and with
// the numeric-pad flag (arrows and the keypad).
bool isFunctionKey(unsigned long keysym);
bool isNumericPadKey(unsigned long keysym);

} // namespace plat::x11
