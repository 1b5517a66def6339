#pragma once
// Keyboard layouts, the stand-in of the text input sources and the layout translation: the X
// server's keymap and its current XKB group when a display is reachable ($DISPLAY; read with
// Xlib's XKB), else the keymap xkbcommon builds from the environment's XKB_DEFAULT_* names.
// Tests may set a layout by its XKB names instead (built by xkbcommon from the installed
// xkb-data).
//
// - keyboardLayoutText gives what a key types at its first level without modifiers (letters in
//   lower case; "\r" for Return); nothing for keys that type no text (function keys, modifiers)
//   and for codes that no key of the keymap has.
// - Input sources are the keymap's layouts, by name.
// - When the server's XKB group changes, or a test sets a layout, the keyboard-selection notice
//   (NSTextInputContext::keyboardSelectionDidChangeNotification) is posted on the main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

std::optional<std::string> keyboardLayoutText(std::int64_t virtualKeyCode);

// The names of the layouts of the keymap ("English (US)", "German"), the current one first.
std::vector<std::string> keyboardInputSourceNames();

// A keymap of these XKB names ("us", "de"; variant "" the layout's basic one); an empty
// layout goes back to the server's or the environment's keymap. False when xkbcommon cannot
// build the keymap (the previous one stays).
bool setKeyboardLayoutByName(const std::string& layout, const std::string& variant = "");

} // namespace plat
