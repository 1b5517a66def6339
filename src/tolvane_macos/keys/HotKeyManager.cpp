/*
 * Turns key presses reported by Carbon into closures on the main queue. Setup installs one event
 * handler, and each registration asks the system for a hot key under a numeric id and files the
 * closure under a string token. A press travels from the C callback through the handler box to the
 * manager, which looks up the id and schedules the closure. Callers remove by token, the system
 * reports by id, and the registration map ties the two together.
 */
#include "tolvane_macos/keys/HotKeyManager.hpp"

#include <iostream>
#include <limits>
#include <vector>

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/log/Logger.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/text/CodePointStrings.hpp"
#include "tolvane/text/RandomStrings.hpp"

namespace tzmac {

namespace {

const plat::Logger& log() {
    static const plat::Logger l("tolvane.macos", "hotkeys");
    return l;
}

// Heap box of the handler, handed to the Carbon call as user data and never released.
struct HandlerBox {
    std::function<void(std::uint32_t)> handler;
};

// The user data must be the HandlerBox given at installation, since the cast is unchecked. The
// signature test keeps a hot key registered under another signature from being matched by its id
// alone.
plat::OSStatus hotKeyEvent(plat::EventHandlerCallRef, plat::EventRef event, void* userData) {
    if (plat::GetEventClass(event) != plat::kEventClassKeyboard)
        return plat::noErr;
    plat::EventHotKeyID id{};
    const plat::OSStatus status =
        plat::GetEventParameter(event, plat::kEventParamDirectObject, plat::typeEventHotKeyID,
                                nullptr, sizeof id, nullptr, &id);
    if (status == plat::noErr && id.signature == HotKeyManager::signature())
        static_cast<HandlerBox*>(userData)->handler(id.id);
    return plat::noErr;
}

// Every box made, so that they stay reachable for the life of the process.
std::vector<HandlerBox*>& boxes() {
    static auto* list = new std::vector<HandlerBox*>;
    return *list;
}

} // namespace

// The lambda runs setup() before any caller can get the manager. The object is never deleted, so
// its destructor does not run at exit.
HotKeyManager& HotKeyManager::si() {
    static HotKeyManager* manager = [] {
        auto* m = new HotKeyManager();
        m->setup();
        return m;
    }();
    return *manager;
}

plat::OSType HotKeyManager::signature() {
    static const plat::OSType code = tz::fourCharCode("fesk");
    return code;
}

HotKeyManager::~HotKeyManager() {
    // A manager other than the shared one takes its handler with it.
    if (eventHandler_)
        HotKeyManager::stop();
}

// The box captures this, so the manager must stay at its address until stop() has removed the
// handler. Call it once: a second call would overwrite the stored reference, the only one stop()
// can remove.
void HotKeyManager::setup() {
    auto* box = new HandlerBox{[this](std::uint32_t id) { hotKeyPressed(id); }};
    boxes().push_back(box);
    const plat::EventTypeSpec type{plat::kEventClassKeyboard, plat::kEventHotKeyPressed};
    plat::EventHandlerRef ref = nullptr;
    if (plat::InstallEventHandler(plat::GetApplicationEventTarget(), hotKeyEvent, 1, &type, box,
                                  &ref) != plat::noErr)
        tz::fatal("Cannot setup event handler.");
    eventHandler_ = ref;
}

void HotKeyManager::hotKeyPressed(std::uint32_t id) {
    std::cout << "EventId " << id << std::endl;
    // Scheduling instead of calling lets a closure register or unregister shortcuts without
    // changing the map during this loop.
    for (const auto& [token, hotKey] : installed_)
        if (hotKey.eventHotKeyIntegerId == id)
            plat::DispatchQueue::main()->async(hotKey.closure);
}

std::optional<ShortcutToken>
HotKeyManager::registerShortcut(const Shortcut& shortcut,
                                std::optional<std::string> customTokenValue,
                                std::function<void()> closure) {
    ShortcutToken token;
    if (customTokenValue) {
        token.value = *customTokenValue;
    } else {
        // Custom tokens share the map with random ones, so the draw repeats until the token is
        // unused.
        do
            token.value = tz::tzRandomAlphanumericString(10);
        while (installed_.contains(token));
    }
    if (installed_.contains(token)) {
        std::cout << "already added = " << shortcut.description() << std::endl;
        return std::nullopt;
    }
    // Checked before the cast below, where -1 would become 4294967295.
    if (shortcut.keyCode < 0 || shortcut.keyCode > 127) {
        log().error("no hot key for %{public}s: the key code is no virtual key code",
                    shortcut.description());
        return std::nullopt;
    }
    // The new id is one above the highest in use: with 1, 2 and 5 installed it is 6, and an empty
    // map gives 1. The limit test keeps the sum from wrapping to 0.
    std::uint32_t highest = 0;
    for (const auto& [t, hotKey] : installed_)
        highest = std::max(highest, hotKey.eventHotKeyIntegerId);
    if (highest == std::numeric_limits<std::uint32_t>::max()) {
        log().error("no hot key for %{public}s: no hot-key ids are left", shortcut.description());
        return std::nullopt;
    }
    const std::uint32_t id = highest + 1;
    plat::EventHotKeyRef ref = nullptr;
    const plat::OSStatus status = plat::RegisterEventHotKey(
        static_cast<std::uint32_t>(shortcut.keyCode), carbonInt(shortcut.modifierFlags),
        plat::EventHotKeyID{signature(), id}, plat::GetApplicationEventTarget(), 0, &ref);
    if (status != plat::noErr) {
        std::cout << "Could not RegisterEventHotKey() for " << shortcut.description() << std::endl;
        return std::nullopt;
    }
    installed_[token] = InstalledHotKey{std::move(closure), ref, id};
    return token;
}

void HotKeyManager::unregisterShortcutByToken(const ShortcutToken& token) {
    auto found = installed_.find(token);
    if (found == installed_.end())
        return;
    const InstalledHotKey hotKey = std::move(found->second);
    installed_.erase(found);
    plat::UnregisterEventHotKey(hotKey.eventHotKeyRef);
}

void HotKeyManager::unregisterShortcutByTokenValue(const std::string& value) {
    unregisterShortcutByToken(ShortcutToken{value});
}

void HotKeyManager::unregisterAllShortcuts() {
    // Each removal erases from the map, which would invalidate the iterator of a loop running over
    // it, so the tokens are copied first.
    std::vector<ShortcutToken> snapshot;
    for (const auto& [token, hotKey] : installed_)
        snapshot.push_back(token);
    for (const ShortcutToken& token : snapshot)
        unregisterShortcutByToken(token);
}

void HotKeyManager::stop() {
    unregisterAllShortcuts();
    if (eventHandler_)
        plat::RemoveEventHandler(*eventHandler_);
    eventHandler_.reset();
}

} // namespace tzmac
