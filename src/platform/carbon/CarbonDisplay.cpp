/*
 * Keeps one X connection, opened on the first get(), and answers keymap, modifier and layout
 * questions from it. Its events reach dispatchPending() through the main run loop: key presses and
 * releases go to the key handler, mapping and XKB events refresh what is cached here. Modifier
 * masks and the current group are re-read at once, while the keymap is only marked stale and
 * fetched again by the next lookup that needs it. A change of group or keymap is then announced
 * through the notification center.
 */
#include "platform/carbon/CarbonDisplay.hpp"

// clang-format off
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
// clang-format on

#include <cstring>
#include <memory>

#include "platform/appkit/NSTextInputContext.hpp"
#include "platform/appkit/X11Keys.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/log/Logger.hpp"

namespace plat::carbon {

namespace {

const Logger& log() {
    static const Logger l("plat.carbon", "display");
    return l;
}

struct State {
    std::string displayName;
    std::unique_ptr<CarbonDisplay> open;
    // Connections replaced by useDisplay stay open: grabs made on them are released when
    // their registrations go.
    std::vector<std::unique_ptr<CarbonDisplay>> retired;
    // Set by a failed open, so later calls of get() try again without another log line; useDisplay
    // clears it for the new name.
    bool tried = false;
};

// Lives to the end of the process, with its connections.
State& state() {
    static State* s = new State;
    return *s;
}

} // namespace

CarbonDisplay::CarbonDisplay(void* display)
    : display_(display) {
    auto* d = static_cast<Display*>(display_);
    root_ = DefaultRootWindow(d);
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(d, &opcode, &xkbEventBase_, &error, &major, &minor)) {
        // Only group changes are asked for; without the detail mask each press of a modifier key
        // would send a state event too.
        XkbSelectEventDetails(d, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask,
                              XkbGroupStateMask);
        XkbSelectEvents(d, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                        XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
    } else {
        // The mark for a server without XKB: readGroup, readKeymap and dispatchPending all test
        // for it before using XKB.
        xkbEventBase_ = -1;
    }
    // Read after the events are selected, so a change between the two still arrives as an event.
    readModifierMapping();
    readGroup();
}

CarbonDisplay* CarbonDisplay::get() {
    State& s = state();
    if (s.open)
        return s.open.get();
    Display* d = XOpenDisplay(s.displayName.empty() ? nullptr : s.displayName.c_str());
    if (!d) {
        if (!s.tried)
            log().error("no X display for hot keys and keyboard layouts (%{public}s)",
                        s.displayName.empty() ? std::string("$DISPLAY") : s.displayName);
        s.tried = true;
        return nullptr;
    }
    s.open.reset(new CarbonDisplay(d));
    RunLoop::main()->addFileDescriptorSource(ConnectionNumber(d), [] {
        if (auto* open = state().open.get())
            open->dispatchPending();
    });
    return s.open.get();
}

// Opens nothing itself: the next get() connects to the new name. An empty name means $DISPLAY.
void CarbonDisplay::useDisplay(const std::string& name) {
    State& s = state();
    if (s.open)
        s.retired.push_back(std::move(s.open));
    s.displayName = name;
    s.tried = false;
}

// Finds which of Mod1 to Mod5 carry Alt, Super and Num Lock. The usual places are set first and
// stay for a key that is not found, or when the mapping cannot be read. If several modifiers hold
// the same key, the highest one wins.
void CarbonDisplay::readModifierMapping() {
    auto* d = static_cast<Display*>(display_);
    altMask_ = Mod1Mask;
    superMask_ = Mod4Mask;
    numLockMask_ = Mod2Mask;
    XModifierKeymap* map = XGetModifierMapping(d);
    if (!map)
        return;
    for (int modifier = Mod1MapIndex; modifier <= Mod5MapIndex; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            // The map is one row of max_keypermod codes per modifier. With 4 per row, Mod4 (index
            // 6) has entries 24 to 27, and its mask is 1 << 6 = 64. A code of 0 is an empty slot.
            const KeyCode code = map->modifiermap[modifier * map->max_keypermod + k];
            if (!code)
                continue;
            const KeySym keysym = XkbKeycodeToKeysym(d, code, 0, 0);
            const unsigned mask = 1u << modifier;
            if (keysym == XK_Alt_L || keysym == XK_Alt_R)
                altMask_ = mask;
            else if (keysym == XK_Super_L || keysym == XK_Super_R)
                superMask_ = mask;
            else if (keysym == XK_Num_Lock)
                numLockMask_ = mask;
        }
    }
    XFreeModifiermap(map);
}

// Leaves group_ as it was when there is no XKB or the query fails, so it starts as the first
// group, 0.
void CarbonDisplay::readGroup() {
    XkbStateRec xkbState{};
    if (xkbEventBase_ >= 0 &&
        XkbGetState(static_cast<Display*>(display_), XkbUseCoreKbd, &xkbState) == Success)
        group_ = xkbState.group;
}

// Returns the cached keymap, or fetches it when stale. This object owns the result, and a fetch
// frees the previous one, so callers must not keep the pointer or names inside it across calls.
void* CarbonDisplay::readKeymap() {
    if (!keymapStale_)
        return keymap_;
    // Cleared before the attempt: a failed read gives nullptr, logged once, until the next
    // keyboard change marks the keymap stale again.
    keymapStale_ = false;
    if (keymap_) {
        XkbFreeKeyboard(static_cast<XkbDescPtr>(keymap_), XkbAllComponentsMask, True);
        keymap_ = nullptr;
    }
    if (xkbEventBase_ < 0)
        return nullptr;
    auto* d = static_cast<Display*>(display_);
    XkbDescPtr keymap = XkbGetMap(d, XkbAllClientInfoMask, XkbUseCoreKbd);
    // XkbGetMap brings no names; key names are needed to find key positions and group names to
    // list the layouts, so a map without them counts as a failure.
    if (!keymap || XkbGetNames(d, XkbKeyNamesMask | XkbGroupNamesMask, keymap) != Success) {
        if (keymap)
            XkbFreeKeyboard(keymap, XkbAllComponentsMask, True);
        log().error("the X server's keymap cannot be read");
        return nullptr;
    }
    keymap_ = keymap;
    return keymap_;
}

std::optional<unsigned> CarbonDisplay::keycodeOfVirtualKeyCode(std::int64_t code) {
    auto* keymap = static_cast<XkbDescPtr>(readKeymap());
    if (!keymap || !keymap->names || !keymap->names->keys || code < 0 || code > 0xFFFF)
        return std::nullopt;
    // Searches upward, so the lowest matching keycode wins. The counter is wider than KeyCode, so
    // the loop also ends when the highest code is 255.
    for (unsigned k = keymap->min_key_code; k <= keymap->max_key_code; ++k) {
        const char* raw = keymap->names->keys[k].name;
        // A key name that fills all XkbKeyNameLength bytes has no terminating zero, hence the
        // bounded length.
        const std::string name(raw, strnlen(raw, XkbKeyNameLength));
        if (auto virtualCode = x11::virtualKeyCodeForKeyName(name);
            virtualCode && *virtualCode == code)
            return k;
    }
    return std::nullopt;
}

std::optional<unsigned long> CarbonDisplay::firstLevelKeysym(unsigned keycode) {
    auto* keymap = static_cast<XkbDescPtr>(readKeymap());
    if (!keymap || keycode < keymap->min_key_code || keycode > keymap->max_key_code)
        return std::nullopt;
    const unsigned groups = XkbKeyNumGroups(keymap, keycode);
    if (groups == 0)
        return std::nullopt;
    // A key may have fewer groups than the keyboard: with group_ 2 and a key of one group, group 0
    // is used.
    const unsigned group = group_ < groups ? group_ : 0;
    const KeySym keysym = XkbKeycodeToKeysym(
        static_cast<Display*>(display_), static_cast<KeyCode>(keycode), static_cast<int>(group), 0);
    if (keysym == NoSymbol)
        return std::nullopt;
    return keysym;
}

std::vector<std::string> CarbonDisplay::groupNames() {
    std::vector<std::string> names;
    auto* keymap = static_cast<XkbDescPtr>(readKeymap());
    if (!keymap || !keymap->names)
        return names;
    auto* d = static_cast<Display*>(display_);
    // Stops at the first unnamed slot, so a name's index is its group number. A name that cannot
    // be fetched becomes, for index 1, "group 2".
    for (int g = 0; g < XkbNumKbdGroups; ++g) {
        const Atom atom = keymap->names->groups[g];
        if (atom == None)
            break;
        char* name = XGetAtomName(d, atom);
        names.push_back(name ? name : "group " + std::to_string(g + 1));
        if (name)
            XFree(name);
    }
    return names;
}

void CarbonDisplay::dispatchPending() {
    auto* d = static_cast<Display*>(display_);
    // Drains the queue completely: events Xlib has already read no longer make the descriptor
    // readable, so any left here would wait for the next traffic.
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == KeyPress || event.type == KeyRelease) {
            if (keyHandler_)
                keyHandler_(event.type == KeyPress, event.xkey.keycode, event.xkey.state);
            continue;
        }
        if (event.type == MappingNotify) {
            // Must come first: it drops Xlib's own cached mapping, from which readModifierMapping
            // then looks up keysyms.
            XRefreshKeyboardMapping(&event.xmapping);
            readModifierMapping();
            keymapStale_ = true;
            continue;
        }
        // XKB events share one event type; xkb_type tells them apart.
        if (xkbEventBase_ >= 0 && event.type == xkbEventBase_) {
            const auto& any = reinterpret_cast<const XkbAnyEvent&>(event);
            if (any.xkb_type == XkbStateNotify) {
                const auto& s = reinterpret_cast<const XkbStateNotifyEvent&>(event);
                if (static_cast<std::uint32_t>(s.group) != group_) {
                    // Stored before the notice is posted, so an observer that asks for group()
                    // gets the new one.
                    group_ = static_cast<std::uint32_t>(s.group);
                    postKeyboardSelectionChanged();
                }
            } else if (any.xkb_type == XkbNewKeyboardNotify || any.xkb_type == XkbMapNotify) {
                // Marked before the notice, so an observer that looks up keys or names causes a
                // fresh read.
                keymapStale_ = true;
                readModifierMapping();
                postKeyboardSelectionChanged();
            }
        }
    }
}

void postKeyboardSelectionChanged() {
    NotificationCenter::defaultCenter().post(
        NSTextInputContext::keyboardSelectionDidChangeNotification);
}

} // namespace plat::carbon
