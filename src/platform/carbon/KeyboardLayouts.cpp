/*
 * Answers what a key types and which layouts exist from the first keymap source that applies. Both
 * queries look for a keymap set by name, then ask CarbonDisplay, and reach the environment's
 * keymap through namedKeymap only when neither is there. A display that is present has the last
 * word: a key it does not know gives no text, with no second try elsewhere. Setting or clearing a
 * layout changes the shared Keymaps first and posts the selection change after.
 */
#include "platform/carbon/KeyboardLayouts.hpp"

// clang-format off
#include <xkbcommon/xkbcommon.h>
// clang-format on

#include <algorithm>

#include "platform/appkit/X11Keys.hpp"
#include "platform/carbon/CarbonDisplay.hpp"
#include "platform/log/Logger.hpp"

namespace plat {

namespace {

const Logger& log() {
    static const Logger l("plat.carbon", "layouts");
    return l;
}

// Both pointers own a reference. The one in named is dropped when another layout replaces it;
// environment, once built, is kept for the rest of the process.
struct Keymaps {
    xkb_keymap* named = nullptr;       // set by name
    xkb_keymap* environment = nullptr; // from XKB_DEFAULT_*, when there is no display
    bool environmentTried = false;
};

Keymaps& keymaps() {
    static Keymaps k;
    return k;
}

// Null names make xkbcommon take its defaults from the XKB_DEFAULT_* variables. The caller owns
// the returned reference; null means that no keymap could be built.
xkb_keymap* keymapOfNames(const xkb_rule_names* names) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context)
        return nullptr;
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_context_unref(context);
    return keymap;
}

// Walks the keycodes upwards and returns the first whose key name maps to the code. A null keymap
// gives nothing, so callers pass namedKeymap's result unchecked.
std::optional<std::uint32_t> keycodeOf(xkb_keymap* keymap, std::int64_t code) {
    if (!keymap || code < 0 || code > 0xFFFF)
        return std::nullopt;
    for (xkb_keycode_t k = xkb_keymap_min_keycode(keymap); k <= xkb_keymap_max_keycode(keymap);
         ++k) {
        const char* name = xkb_keymap_key_get_name(keymap, k);
        if (!name)
            continue;
        if (auto virtualCode = x11::virtualKeyCodeForKeyName(name);
            virtualCode && *virtualCode == code)
            return k;
    }
    return std::nullopt;
}

// A keymap of names: the one a test set, else the environment's when there is no display.
xkb_keymap* namedKeymap() {
    Keymaps& k = keymaps();
    if (k.named)
        return k.named;
    if (carbon::CarbonDisplay::get())
        return nullptr;
    if (!k.environmentTried) {
        // Set before the build, so a failure is logged once and not tried again at each query.
        k.environmentTried = true;
        k.environment = keymapOfNames(nullptr);
        if (!k.environment)
            log().error("no keyboard layout: xkbcommon builds no keymap from the environment");
    }
    return k.environment;
}

std::optional<std::string> textOf(xkb_keysym_t keysym) {
    char text[64];
    // A keysym without text gives 0 and a buffer too short gives -1, so the one test below covers
    // both. The letter a gives 2: itself and the zero.
    const int length = xkb_keysym_to_utf8(keysym, text, sizeof text);
    // The length counts the terminating zero.
    if (length <= 1)
        return std::nullopt;
    return std::string(text, static_cast<std::size_t>(length - 1));
}

} // namespace

std::optional<std::string> keyboardLayoutText(std::int64_t virtualKeyCode) {
    if (!keymaps().named) {
        if (auto* display = carbon::CarbonDisplay::get()) {
            auto keycode = display->keycodeOfVirtualKeyCode(virtualKeyCode);
            if (!keycode)
                return std::nullopt;
            auto keysym = display->firstLevelKeysym(*keycode);
            return keysym ? textOf(static_cast<xkb_keysym_t>(*keysym)) : std::nullopt;
        }
    }
    xkb_keymap* keymap = namedKeymap();
    auto keycode = keycodeOf(keymap, virtualKeyCode);
    if (!keycode)
        return std::nullopt;
    const xkb_keysym_t* syms = nullptr;
    // Layout 0, level 0; where the level holds several keysyms, only the first counts.
    if (xkb_keymap_key_get_syms_by_level(keymap, *keycode, 0, 0, &syms) < 1)
        return std::nullopt;
    return textOf(syms[0]);
}

std::vector<std::string> keyboardInputSourceNames() {
    std::vector<std::string> names;
    if (!keymaps().named) {
        if (auto* display = carbon::CarbonDisplay::get()) {
            names = display->groupNames();
            // Moves the current group to the front and keeps the order of the others: with group
            // 2, A B C D becomes C A B D. A group beyond the names leaves the list alone.
            if (display->group() < names.size())
                std::rotate(names.begin(), names.begin() + display->group(),
                            names.begin() + display->group() + 1);
            return names;
        }
    }
    xkb_keymap* keymap = namedKeymap();
    if (!keymap)
        return names;
    for (xkb_layout_index_t i = 0; i < xkb_keymap_num_layouts(keymap); ++i) {
        const char* name = xkb_keymap_layout_get_name(keymap, i);
        names.push_back(name ? name : "layout " + std::to_string(i + 1));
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
