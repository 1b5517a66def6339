#pragma once
// What the keyboard layout and the system say about keys: the text a key types in the current
// layout, the installed input sources, and whether the system itself uses a shortcut.

#include <cstdint>
#include <optional>
#include <string>

#include "tolvane_macos/keys/Shortcut.hpp"

namespace tzmac {

enum class HotKeyHelperError { alreadyUsed };

namespace HotKeyHelper {

// What the key types in the current layout without modifiers; nothing when it types nothing.
std::optional<std::string> lookupKeyCode(std::int64_t keyCode);
void debug_printAllKeyboardInputSources();

// alreadyUsed when an enabled system hot key has the same key and exactly the same modifiers.
std::optional<HotKeyHelperError> isShortcutAlreadyTakenBySystem(const Shortcut& shortcut);
void debug_printAllSystemHotKeys();

} // namespace HotKeyHelper

} // namespace tzmac
