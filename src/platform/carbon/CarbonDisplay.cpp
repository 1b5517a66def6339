#include "platform/carbon/CarbonDisplay.hpp"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>
#include <xkbcommon/xkbcommon-x11.h>
// clang-format on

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
    bool tried = false;
};

State& state() {
    static State s;
    return s;
}

} // namespace

CarbonDisplay::CarbonDisplay(void* display)
    : display_(display) {
    auto* d = static_cast<Display*>(display_);
    root_ = DefaultRootWindow(d);
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(d, &opcode, &xkbEventBase_, &error, &major, &minor)) {
        XkbSelectEventDetails(d, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask,
                              XkbGroupStateMask);
        XkbSelectEvents(d, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                        XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
    } else {
        xkbEventBase_ = -1;
    }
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

void CarbonDisplay::useDisplay(const std::string& name) {
    // The old connection stays open: grabs made on it are released when their
    // registrations go.
    State& s = state();
    if (s.open)
        (void)s.open.release();
    s.displayName = name;
    s.tried = false;
}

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

void CarbonDisplay::readGroup() {
    XkbStateRec xkbState{};
    if (xkbEventBase_ >= 0 &&
        XkbGetState(static_cast<Display*>(display_), XkbUseCoreKbd, &xkbState) == Success)
        group_ = xkbState.group;
}

xkb_keymap* CarbonDisplay::keymap() {
    if (!keymapStale_)
        return keymap_;
    keymapStale_ = false;
    if (keymap_) {
        xkb_keymap_unref(keymap_);
        keymap_ = nullptr;
    }
    xcb_connection_t* connection = XGetXCBConnection(static_cast<Display*>(display_));
    if (!connection || !xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                                    XKB_X11_MIN_MINOR_XKB_VERSION,
                                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr,
                                                    nullptr, nullptr, nullptr)) {
        log().error("the X server's keymap cannot be read (no XKB)");
        return nullptr;
    }
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context)
        return nullptr;
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device >= 0)
        keymap_ = xkb_x11_keymap_new_from_device(context, connection, device,
                                                 XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_context_unref(context);
    if (!keymap_)
        log().error("the X server's keymap cannot be read");
    return keymap_;
}

void CarbonDisplay::dispatchPending() {
    auto* d = static_cast<Display*>(display_);
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == KeyPress || event.type == KeyRelease) {
            if (keyHandler_)
                keyHandler_(event.type == KeyPress, event.xkey.keycode, event.xkey.state);
            continue;
        }
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            readModifierMapping();
            keymapStale_ = true;
            continue;
        }
        if (xkbEventBase_ >= 0 && event.type == xkbEventBase_) {
            const auto& any = reinterpret_cast<const XkbAnyEvent&>(event);
            if (any.xkb_type == XkbStateNotify) {
                const auto& s = reinterpret_cast<const XkbStateNotifyEvent&>(event);
                if (static_cast<std::uint32_t>(s.group) != group_) {
                    group_ = static_cast<std::uint32_t>(s.group);
                    postKeyboardSelectionChanged();
                }
            } else if (any.xkb_type == XkbNewKeyboardNotify || any.xkb_type == XkbMapNotify) {
                keymapStale_ = true;
                readModifierMapping();
                postKeyboardSelectionChanged();
            }
        }
    }
}

std::optional<std::uint32_t> keycodeOfVirtualKeyCode(xkb_keymap* keymap, std::int64_t code) {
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

void postKeyboardSelectionChanged() {
    NotificationCenter::defaultCenter().post(
        NSTextInputContext::keyboardSelectionDidChangeNotification);
}

} // namespace plat::carbon
