#include "platform/carbon/KeyboardLayouts.hpp"

// clang-format off
#include <xkbcommon/xkbcommon.h>
// clang-format on

#include "platform/carbon/CarbonDisplay.hpp"
#include "platform/log/Logger.hpp"

namespace plat {

namespace {

const Logger& log() {
    static const Logger l("plat.carbon", "layouts");
    return l;
}

struct Keymaps {
    xkb_keymap* named = nullptr;       // set by name
    xkb_keymap* environment = nullptr; // from XKB_DEFAULT_*, when there is no display
    bool environmentTried = false;
};

Keymaps& keymaps() {
    static Keymaps k;
    return k;
}

xkb_keymap* keymapOfNames(const xkb_rule_names* names) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context)
        return nullptr;
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_context_unref(context);
    return keymap;
}

// The keymap keys are read from, and the layout index within it.
std::pair<xkb_keymap*, xkb_layout_index_t> current() {
    Keymaps& k = keymaps();
    if (k.named)
        return {k.named, 0};
    if (auto* display = carbon::CarbonDisplay::get())
        if (xkb_keymap* keymap = display->keymap())
            return {keymap, display->group()};
    if (!k.environmentTried) {
        k.environmentTried = true;
        k.environment = keymapOfNames(nullptr);
        if (!k.environment)
            log().error("no keyboard layout: xkbcommon builds no keymap from the environment");
    }
    return {k.environment, 0};
}

} // namespace

std::optional<std::string> keyboardLayoutText(std::int64_t virtualKeyCode) {
    auto [keymap, layout] = current();
    auto keycode = carbon::keycodeOfVirtualKeyCode(keymap, virtualKeyCode);
    if (!keycode)
        return std::nullopt;
    if (layout >= xkb_keymap_num_layouts_for_key(keymap, *keycode))
        layout = 0;
    const xkb_keysym_t* syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, *keycode, layout, 0, &syms) < 1)
        return std::nullopt;
    char text[64];
    const int length = xkb_keysym_to_utf8(syms[0], text, sizeof text);
    // The length counts the terminating zero.
    if (length <= 1)
        return std::nullopt;
    return std::string(text, static_cast<std::size_t>(length - 1));
}

std::vector<std::string> keyboardInputSourceNames() {
    auto [keymap, layout] = current();
    std::vector<std::string> names;
    if (!keymap)
        return names;
    const xkb_layout_index_t count = xkb_keymap_num_layouts(keymap);
    for (xkb_layout_index_t i = 0; i < count; ++i) {
        const char* name = xkb_keymap_layout_get_name(keymap, i);
        std::string text = name ? name : "layout " + std::to_string(i);
        if (i == layout)
            names.insert(names.begin(), std::move(text));
        else
            names.push_back(std::move(text));
    }
    return names;
}

bool setKeyboardLayoutByName(const std::string& layout, const std::string& variant) {
    Keymaps& k = keymaps();
    if (layout.empty()) {
        if (k.named)
            xkb_keymap_unref(k.named);
        k.named = nullptr;
        carbon::postKeyboardSelectionChanged();
        return true;
    }
    const xkb_rule_names names{"evdev", "pc105", layout.c_str(), variant.c_str(), ""};
    xkb_keymap* keymap = keymapOfNames(&names);
    if (!keymap) {
        log().error("no keymap for the layout %{public}s", layout);
        return false;
    }
    if (k.named)
        xkb_keymap_unref(k.named);
    k.named = keymap;
    carbon::postKeyboardSelectionChanged();
    return true;
}

} // namespace plat
