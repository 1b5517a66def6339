/*
 * Implements hot keys as X key grabs on the root window and passes their events to installed
 * handlers. Registering a hot key grabs its key combination and attaches keyOnRoot to the
 * connection; a grabbed key then comes back through keyOnRoot, which makes one event per matching
 * registration and hands it to deliver. One registry owns the handlers and hot keys and counts
 * registrations per grab, so the references callers hold are plain pointers into it. The registry
 * has no lock, so these calls belong on the main thread, where the key events arrive.
 */
#include "platform/carbon/CarbonEvents.hpp"

// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "platform/carbon/CarbonDisplay.hpp"
#include "platform/log/Logger.hpp"

namespace plat {

// Made on the stack for one delivery; a handler must not keep the EventRef after it returns.
struct OpaqueEventRef {
    OSType eventClass;
    std::uint32_t kind;
    EventHotKeyID hotKeyID;
};

// The types are a copy of the caller's list. A handler with an empty list is never called, and the
// user data is not owned.
struct OpaqueEventHandlerRef {
    EventHandlerUPP handler;
    std::vector<EventTypeSpec> types;
    void* userData;
};

struct OpaqueEventHotKeyRef {
    void* display; // the connection it was grabbed on
    // The X keycode found at registration, not the virtual key code the caller gave.
    unsigned keycode;
    unsigned modifiers; // X modifier mask without the locks
    EventHotKeyID hotKeyID;
};

namespace {

const Logger& log() {
    static const Logger l("plat.carbon", "hotkeys");
    return l;
}

// The map key for one grabbed combination. Hot keys with equal fields share a single grab,
// whatever their ids.
struct Grab {
    void* display;
    unsigned keycode;
    unsigned modifiers;
    auto operator<=>(const Grab&) const = default;
};

struct Registry {
    // Most recently installed last; delivery walks it backwards.
    std::vector<std::unique_ptr<OpaqueEventHandlerRef>> handlers;
    std::vector<std::unique_ptr<OpaqueEventHotKeyRef>> hotKeys;
    std::map<Grab, int> grabs; // registrations per grabbed combination
    // Whether the current connection has keyOnRoot as its key handler; cleared when the display is
    // changed.
    bool keyHandlerInstalled = false;
};

// Lives to the end of the process: handlers' user data stay reachable.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

// The application's target: one per process, never dereferenced.
EventTargetRef applicationTarget() {
    static char target;
    return reinterpret_cast<EventTargetRef>(&target);
}

// Xlib's error handler takes no user data, so the grab's error code is passed back through this
// variable.
int lastGrabError = 0;
int recordGrabError(Display*, XErrorEvent* error) {
    lastGrabError = error->error_code;
    return 0;
}

// A grab matches the modifier state exactly, so each hot key is grabbed with and without Caps Lock
// and Num Lock. With Control (4), Lock (2) and Num Lock on Mod2 (16), the four grabs are 4, 6, 20
// and 22.
std::array<unsigned, 4> lockVariants(const carbon::CarbonDisplay& display) {
    return {0u, static_cast<unsigned>(LockMask), display.numLockMask(),
            LockMask | display.numLockMask()};
}

// Offers the event to the newest handler first and stops at the first that returns anything but
// eventNotHandledErr.
void deliver(OpaqueEventRef& event) {
    // A handler may install or remove handlers: walk a snapshot of those still installed.
    std::vector<OpaqueEventHandlerRef*> snapshot;
    for (const auto& h : registry().handlers)
        snapshot.push_back(h.get());
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        auto& handlers = registry().handlers;
        // Compares addresses only, since an entry removed by an earlier handler is already freed
        // and must not be read.
        const bool alive = std::any_of(handlers.begin(), handlers.end(),
                                       [&](const auto& h) { return h.get() == *it; });
        if (!alive)
            continue;
        OpaqueEventHandlerRef& h = **it;
        const bool wanted =
            std::any_of(h.types.begin(), h.types.end(), [&](const EventTypeSpec& t) {
                return t.eventClass == event.eventClass && t.eventKind == event.kind;
            });
        if (!wanted)
            continue;
        // The handler may remove itself during this call, so h is not used after it.
        if (h.handler(nullptr, &event, h.userData) != eventNotHandledErr)
            return;
    }
}

void keyOnRoot(const carbon::CarbonDisplay& display, bool press, unsigned keycode, unsigned state) {
    const unsigned relevant = ShiftMask | ControlMask | display.altMask() | display.superMask();
    // Drops the lock and button bits to match the stored mask: Control with Num Lock arrives as 4
    // + 16 = 20 and becomes 4.
    const unsigned modifiers = state & relevant;
    // The ids are copied before any delivery, because a handler may register or unregister hot
    // keys and so change the list being walked.
    std::vector<EventHotKeyID> ids;
    for (const auto& hotKey : registry().hotKeys)
        if (hotKey->display == display.display() && hotKey->keycode == keycode &&
            hotKey->modifiers == modifiers)
            ids.push_back(hotKey->hotKeyID);
    for (const EventHotKeyID& id : ids) {
        OpaqueEventRef event{kEventClassKeyboard,
                             press ? kEventHotKeyPressed : kEventHotKeyReleased, id};
        deliver(event);
    }
}

} // namespace

EventTargetRef GetApplicationEventTarget() {
    return applicationTarget();
}

// The reference given out stays valid until RemoveEventHandler. A null list is accepted only with
// a count of 0.
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, std::uint32_t numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
    if (target != applicationTarget() || !handler || (numTypes > 0 && !list))
        return paramErr;
    auto ref = std::make_unique<OpaqueEventHandlerRef>(OpaqueEventHandlerRef{
        handler, std::vector<EventTypeSpec>(list, list + numTypes), userData});
    if (outRef)
        *outRef = ref.get();
    registry().handlers.push_back(std::move(ref));
    return noErr;
}

// The argument is only compared with known addresses, so an unknown or already removed reference
// gives paramErr without being read.
OSStatus RemoveEventHandler(EventHandlerRef handler) {
    auto& handlers = registry().handlers;
    auto found = std::find_if(handlers.begin(), handlers.end(),
                              [&](const auto& h) { return h.get() == handler; });
    if (found == handlers.end())
        return paramErr;
    handlers.erase(found);
    return noErr;
}

// Turns the virtual key code and modifiers into an X combination, grabs it if no registration has
// it yet, and records the hot key. A failure leaves no hot key or grab count behind and does not
// touch outRef, which is required because it is the handle for unregistering.
OSStatus RegisterEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID hotKeyID,
                             EventTargetRef target, std::uint32_t /*options*/,
                             EventHotKeyRef* outRef) {
    if (target != applicationTarget() || !outRef)
        return paramErr;
    auto* display = carbon::CarbonDisplay::get();
    if (!display) {
        log().error("hot key %u not registered: no X display", keyCode);
        return eventInternalErr;
    }
    auto keycode = display->keycodeOfVirtualKeyCode(keyCode);
    if (!keycode) {
        log().error("hot key not registered: no key of the keymap has the key code %u", keyCode);
        return eventHotKeyInvalidErr;
    }
    Registry& r = registry();
    if (!r.keyHandlerInstalled) {
        // The captured pointer stays good after a change of display, since replaced connections
        // are kept open.
        display->setKeyHandler([display](bool press, unsigned k, unsigned state) {
            keyOnRoot(*display, press, k, state);
        });
        r.keyHandlerInstalled = true;
    }
    // Option and command follow the server's modifier mapping. Command with shift, and Super on
    // Mod4, gives 64 + 1 = 65. Bits other than these four are ignored.
    unsigned xModifiers = 0;
    if (modifiers & shiftKey)
        xModifiers |= ShiftMask;
    if (modifiers & controlKey)
        xModifiers |= ControlMask;
    if (modifiers & optionKey)
        xModifiers |= display->altMask();
    if (modifiers & cmdKey)
        xModifiers |= display->superMask();

    const Grab grab{display->display(), *keycode, xModifiers};
    // The lookup creates an entry of 0 for a new combination, which the failure path erases. A
    // second hot key on the same combination skips the grab and only raises the count.
    if (r.grabs[grab] == 0) {
        auto* d = static_cast<Display*>(display->display());
        // Flushes out errors of earlier requests to the previous handler, so they are not taken
        // for a failed grab.
        XSync(d, False);
        lastGrabError = 0;
        auto* previous = XSetErrorHandler(recordGrabError);
        for (unsigned lock : lockVariants(*display))
            XGrabKey(d, static_cast<int>(*keycode), xModifiers | lock,
                     static_cast<::Window>(display->root()), True, GrabModeAsync, GrabModeAsync);
        // XGrabKey returns before the server has answered; this round trip brings in the errors of
        // all four grabs before lastGrabError is read.
        XSync(d, False);
        const int error = lastGrabError;
        if (error != 0) {
            // One refused variant fails the whole hot key, so those that were granted are given
            // back. Releasing one that was not granted has no effect.
            for (unsigned lock : lockVariants(*display))
                XUngrabKey(d, static_cast<int>(*keycode), xModifiers | lock,
                           static_cast<::Window>(display->root()));
            XSync(d, False);
        }
        // Restored only after the last sync, so replies to the grabs and releases meet the
        // temporary handler.
        XSetErrorHandler(previous);
        if (error != 0) {
            r.grabs.erase(grab);
            log().error("hot key (key code %u, modifiers %u) not registered: another program "
                        "holds it (X error %d)",
                        keyCode, modifiers, error);
            return eventHotKeyExistsErr;
        }
    }
    ++r.grabs[grab];
    auto ref = std::make_unique<OpaqueEventHotKeyRef>(
        OpaqueEventHotKeyRef{display->display(), *keycode, xModifiers, hotKeyID});
    *outRef = ref.get();
    r.hotKeys.push_back(std::move(ref));
    return noErr;
}

OSStatus UnregisterEventHotKey(EventHotKeyRef hotKey) {
    Registry& r = registry();
    auto found = std::find_if(r.hotKeys.begin(), r.hotKeys.end(),
                              [&](const auto& h) { return h.get() == hotKey; });
    if (found == r.hotKeys.end())
        return paramErr;
    const Grab grab{hotKey->display, hotKey->keycode, hotKey->modifiers};
    // Two registrations of one combination count 2: the first removal leaves 1 and the grab stays,
    // the second reaches 0 and drops the entry.
    if (--r.grabs[grab] <= 0) {
        r.grabs.erase(grab);
        auto* display = carbon::CarbonDisplay::get();
        if (display && display->display() == grab.display) {
            auto* d = static_cast<Display*>(grab.display);
            for (unsigned lock : lockVariants(*display))
                XUngrabKey(d, static_cast<int>(grab.keycode), grab.modifiers | lock,
                           static_cast<::Window>(display->root()));
            XSync(d, False);
        }
    }
    // Frees the object hotKey points to, so its fields are copied into grab beforehand.
    r.hotKeys.erase(found);
    return noErr;
}

OSType GetEventClass(EventRef event) {
    return event ? event->eventClass : 0;
}

std::uint32_t GetEventKind(EventRef event) {
    return event ? event->kind : 0;
}

// The hot key id is the one parameter an event has. The output arguments are written only on
// success, so a buffer that is too small does not report the size needed.
OSStatus GetEventParameter(EventRef event, OSType name, OSType desiredType, OSType* outActualType,
                           std::size_t bufferSize, std::size_t* outActualSize, void* outData) {
    if (!event)
        return paramErr;
    if (name != kEventParamDirectObject || event->eventClass != kEventClassKeyboard)
        return eventParameterNotFoundErr;
    if (desiredType != typeEventHotKeyID || bufferSize < sizeof(EventHotKeyID) || !outData)
        return paramErr;
    *static_cast<EventHotKeyID*>(outData) = event->hotKeyID;
    if (outActualType)
        *outActualType = typeEventHotKeyID;
    if (outActualSize)
        *outActualSize = sizeof(EventHotKeyID);
    return noErr;
}

// Runs the handlers before returning, with no X connection or registered hot key needed. The
// result is noErr even when no handler takes the event.
OSStatus SendHotKeyEventToApplication(std::uint32_t kind, EventHotKeyID hotKeyID) {
    OpaqueEventRef event{kEventClassKeyboard, kind, hotKeyID};
    deliver(event);
    return noErr;
}

// Clearing the flag makes the next RegisterEventHotKey attach keyOnRoot to the new connection. Hot
// keys registered earlier keep their old connection and are not grabbed again on the new one.
void useHotKeyDisplay(const std::string& displayName) {
    registry().keyHandlerInstalled = false;
    carbon::CarbonDisplay::useDisplay(displayName);
}

namespace {

SymbolicHotKeysHook& symbolicHook() {
    static SymbolicHotKeysHook hook;
    return hook;
}

} // namespace

// A hook, when set, decides both the result and the array. Otherwise the caller gets an empty
// array, not an empty optional.
OSStatus CopySymbolicHotKeys(std::optional<PropertyListValue::Array>* outHotKeyArray) {
    if (!outHotKeyArray)
        return paramErr;
    if (const auto& hook = symbolicHook())
        return hook(outHotKeyArray);
    // A static's initializer runs once, so the line is logged on the first call only.
    static const bool said = [] {
        log().info("this system keeps no list of its own hot keys: none are reserved");
        return true;
    }();
    (void)said;
    *outHotKeyArray = PropertyListValue::Array{};
    return noErr;
}

// Returns the previous hook so the caller can put it back; an empty hook restores the built-in
// answer.
SymbolicHotKeysHook setSymbolicHotKeysHook(SymbolicHotKeysHook hook) {
    SymbolicHotKeysHook previous = std::move(symbolicHook());
    symbolicHook() = std::move(hook);
    return previous;
}

} // namespace plat
