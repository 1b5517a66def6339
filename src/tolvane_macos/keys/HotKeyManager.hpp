#pragma once
// Global hot keys: a shortcut registered with a closure runs that closure on the main queue
// whenever the combination is pressed, whichever program has the focus. One shared manager per
// process; main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/carbon/CarbonEvents.hpp"
#include "tolvane_macos/keys/Shortcut.hpp"

namespace tzmac {

struct ShortcutToken {
    std::string value;
    friend bool operator==(const ShortcutToken&, const ShortcutToken&) = default;
};

struct ShortcutTokenHash {
    std::size_t operator()(const ShortcutToken& t) const {
        return std::hash<std::string>{}(t.value);
    }
};

class HotKeyManager {
public:
    struct InstalledHotKey {
        std::function<void()> closure;
        plat::EventHotKeyRef eventHotKeyRef = nullptr;
        std::uint32_t eventHotKeyIntegerId = 0;
    };
    using Registrations = std::unordered_map<ShortcutToken, InstalledHotKey, ShortcutTokenHash>;

    // The shared manager; made (with its event handler) on first use.
    static HotKeyManager& si();
    // "fesk"
    static plat::OSType signature();

    virtual ~HotKeyManager();

    virtual const std::optional<plat::EventHandlerRef>& eventHandler() const {
        return eventHandler_;
    }
    virtual const Registrations& shortcutTokens2installedHotKeys() const { return installed_; }

    // Installs the hot-key handler; stops the program when that fails.
    virtual void setup();
    // Nothing (with a line saying why) for a duplicate custom token, a key code outside the
    // virtual key codes (0 to 127), exhausted ids, or a combination the system refuses.
    virtual std::optional<ShortcutToken>
    registerShortcut(const Shortcut& shortcut, std::optional<std::string> customTokenValue,
                     std::function<void()> closure);
    virtual void unregisterShortcutByToken(const ShortcutToken& token);
    virtual void unregisterShortcutByTokenValue(const std::string& value);
    virtual void unregisterAllShortcuts();
    // Unregisters everything and removes the handler; nothing installs it again.
    virtual void stop();

    // The handler function: schedules the closures of the registrations with this id.
    void hotKeyPressed(std::uint32_t id);

    HotKeyManager() = default;

private:
    std::optional<plat::EventHandlerRef> eventHandler_;
    Registrations installed_;
};

} // namespace tzmac
