/*
 * Checks a shortcut against the system's enabled hot keys, looks up the text of a key code, and
 * prints debug listings to standard output. The check and the hot key listing both start from
 * enabledSystemHotKeys, which asks the system afresh on each call, so changed settings are seen
 * without a cache to refresh. That function turns raw entries into Shortcut values, the form in
 * which the check compares them.
 */
#include "tolvane_macos/keys/HotKeyHelper.hpp"

#include <algorithm>
#include <iostream>
#include <vector>

#include "platform/carbon/CarbonEvents.hpp"
#include "platform/carbon/KeyboardLayouts.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/Unicode.hpp"

namespace tzmac {

namespace {

const plat::Logger& log() {
    static const plat::Logger l("tolvane.macos", "hotkeys");
    return l;
}

// The raw numbers stay beside the converted shortcut because the debug listing sorts by the raw
// key code and prints both as the system gave them.
struct SystemHotKey {
    Shortcut shortcut;
    std::int64_t rawKeyCode;
    std::int64_t rawModifiers;
};

// The enabled system hot keys. A failing list or an entry of another shape is system data we
// cannot change: it is logged and left out.
std::vector<SystemHotKey> enabledSystemHotKeys() {
    std::optional<plat::PropertyListValue::Array> list;
    const plat::OSStatus status = plat::CopySymbolicHotKeys(&list);
    if (status != plat::noErr) {
        log().error("the system's hot keys cannot be read (status %d): none are checked", status);
        return {};
    }
    std::vector<SystemHotKey> keys;
    // A successful status without a list counts as no hot keys and is not logged.
    if (!list)
        return keys;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto* entry = (*list)[i].dictionary();
        // Gives null both for an entry that is not a dictionary and for an absent key, so the one
        // test below covers both cases.
        auto field = [&](const char* key) -> const plat::PropertyListValue* {
            if (!entry)
                return nullptr;
            auto found = entry->find(key);
            return found == entry->end() ? nullptr : &found->second;
        };
        const auto* code = field(plat::kHISymbolicHotKeyCode);
        const auto* modifiers = field(plat::kHISymbolicHotKeyModifiers);
        const auto* enabled = field(plat::kHISymbolicHotKeyEnabled);
        if (!code || !code->isInteger() || !modifiers || !modifiers->isInteger() || !enabled ||
            !enabled->isBoolean()) {
            log().error("system hot key %zu left out: not a dictionary of a key code, "
                        "modifiers and an enabled flag",
                        i);
            continue;
        }
        // Comes after the shape test, so the flag is known to be a boolean, and a malformed entry
        // is logged whatever its flag says.
        if (!*enabled->booleanValue())
            continue;
        const std::int64_t rawCode = *code->int64Value();
        const std::int64_t rawModifiers = *modifiers->int64Value();
        keys.push_back({Shortcut(rawCode, fromCarbonInt(static_cast<std::uint32_t>(rawModifiers))),
                        rawCode, rawModifiers});
    }
    return keys;
}

} // namespace

namespace HotKeyHelper {

std::optional<std::string> lookupKeyCode(std::int64_t keyCode) {
    // Only values that fit in 16 unsigned bits reach the layout lookup.
    if (keyCode < 0 || keyCode > 65535)
        return std::nullopt;
    return plat::keyboardLayoutText(keyCode);
}

void debug_printAllKeyboardInputSources() {
    const auto sources = plat::keyboardInputSourceNames();
    for (std::size_t i = 0; i < sources.size(); ++i)
        std::cout << i << " val = " << sources[i] << "\n";
    std::cout.flush();
}

// No value means that no match was found, which is also the answer when the system's list could
// not be read.
std::optional<HotKeyHelperError> isShortcutAlreadyTakenBySystem(const Shortcut& shortcut) {
    // The key code and the whole modifier value must be equal; a system hot key with one extra
    // modifier is no match.
    for (const SystemHotKey& key : enabledSystemHotKeys())
        if (key.shortcut.keyCode == shortcut.keyCode &&
            key.shortcut.modifierFlags.rawValue == shortcut.modifierFlags.rawValue)
            return HotKeyHelperError::alreadyUsed;
    return std::nullopt;
}

void debug_printAllSystemHotKeys() {
    auto keys = enabledSystemHotKeys();
    // Stable, so hot keys that share a key code stay in the system's order.
    std::stable_sort(keys.begin(), keys.end(), [](const SystemHotKey& a, const SystemHotKey& b) {
        return a.rawKeyCode < b.rawKeyCode;
    });
    for (const SystemHotKey& key : keys) {
        // A key without a symbol prints as empty text; the raw key code on the same line still
        // identifies it.
        const auto symbol = ShortcutHelper::symbolsStringForKeyCode(key.shortcut.keyCode);
        std::cout << "sc = " << asMediumString(key.shortcut.modifierFlags) << "-"
                  << (symbol ? plat::unicode::uppercased(*symbol) : std::string())
                  << " -> rawModifiers: " << key.rawModifiers << ", rawKeyCode: " << key.rawKeyCode
                  << "\n";
    }
    std::cout.flush();
}

} // namespace HotKeyHelper

} // namespace tzmac
