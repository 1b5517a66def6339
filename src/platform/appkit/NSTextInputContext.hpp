#pragma once
// What the text input context offers here: the notice that the keyboard layout changed (posted
// by the keyboard-layout stand-in, object none).

#include <string>

namespace plat {

struct NSTextInputContext {
    static inline const std::string keyboardSelectionDidChangeNotification =
        "NSTextInputContextKeyboardSelectionDidChangeNotification";
};

} // namespace plat
