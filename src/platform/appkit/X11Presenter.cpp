/*
 * Shows the application's windows on an X server and feeds the server's input back to them. A
 * connection object reads events, decodes the keyboard and maps X window ids to windows and
 * presenters; a presenter pairs one NSWindow with one X window and an EGL surface. Events are
 * drained on the run loop, looked up by window id and turned into NSEvents or presenter calls,
 * while changes to an NSWindow go out as X requests. Surfaces are made and released on the GPU
 * worker's thread, so the lost flag and the set of gone windows are kept readable from there. A
 * presenter must give up its surface before its X window is destroyed, and the display itself is
 * left open to the end of the process.
 */
#include "platform/appkit/X11Presenter.hpp"

// clang-format off
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <X11/extensions/Xrandr.h>
// clang-format on

#include <poll.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/appkit/Compositor.hpp"
#include "platform/appkit/NSApplication.hpp"
#include "platform/appkit/NSEvent.hpp"
#include "platform/appkit/NSScreen.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/NSWorkspace.hpp"
#include "platform/appkit/X11Keys.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/dispatch/Timer.hpp"
#include "platform/gpu/GpuWorker.hpp"
#include "platform/gpu/MTLDevice.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat {

namespace {

const Logger& log() {
    static const Logger l("plat.appkit", "X11");
    return l;
}

// A window id from outside may name no window: record the error instead of Xlib's default of
// ending the process.
int lastForeignWindowError = 0;
// Put in place around requests that may fail on an id this process does not control. The pattern
// is XSync, clear the variable, swap the handler, send the request, XSync, swap back. The first
// sync delivers older errors to the normal handler, and the second makes sure that this request's
// error has arrived before the handler is restored.
int recordForeignWindowError(Display*, XErrorEvent* event) {
    lastForeignWindowError = event->error_code;
    return 0;
}

// The connections by display, for Xlib's handlers, which name only the display.
std::mutex connectionsMutex;
// Callers hold connectionsMutex. The map is allocated once and not freed, so an error handler that
// runs during static destruction still finds it. Its pointers are weak, so being listed does not
// keep a connection alive.
std::map<Display*, std::weak_ptr<X11Connection>>& connections() {
    static auto* byDisplay = new std::map<Display*, std::weak_ptr<X11Connection>>();
    return *byDisplay;
}

// Connections whose object has gone stay open for the rest of the process (the GPU device may
// use one); they are held here, not lost.
std::vector<Display*>& displaysLeftOpen() {
    // Filled by the connection's destructor under connectionsMutex. Like the map above, it is not
    // destroyed at exit.
    static auto* displays = new std::vector<Display*>();
    return *displays;
}

// Mesa's EGL asks the X server for a window surface's geometry when it is made current or
// swapped, and drops the error packet it gets once another client has destroyed the window
// (36 bytes, for each frame until the DestroyNotify is read). Only the driver allocates while
// one of these is alive on a thread.
class DriverLeaksIgnored {
public:
    // The sanitizer counts disables per thread, so these objects may nest, but one must be
    // destroyed on the thread that made it. In builds without the address sanitizer both ends do
    // nothing.
    DriverLeaksIgnored() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~DriverLeaksIgnored() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    // A copy would enable leak checking twice for a single disable.
    DriverLeaksIgnored(const DriverLeaksIgnored&) = delete;
    DriverLeaksIgnored& operator=(const DriverLeaksIgnored&) = delete;
};

// Returns an owning pointer, so the connection cannot be destroyed while a handler uses it. It is
// null for an unknown display and also once the last owner has let go, even if the destructor has
// not yet removed the entry.
std::shared_ptr<X11Connection> connectionOf(Display* display) {
    std::lock_guard lock(connectionsMutex);
    const auto found = connections().find(display);
    return found == connections().end() ? nullptr : found->second.lock();
}

// Instead of Xlib's default of ending the process at any error. Called inside Xlib: no request.
int onXError(Display* display, XErrorEvent* event) {
    // Another client may destroy a window at any time, so requests already on their way can fail
    // with these codes. windowGone returns true for an id that is registered here, which ends the
    // matter quietly; an error on any other id goes on to the log.
    if (event->error_code == BadWindow || event->error_code == BadDrawable) {
        if (auto connection = connectionOf(display);
            connection &&
            connection->windowGone(event->resourceid,
                                   event->error_code == BadWindow ? "BadWindow" : "BadDrawable")) {
            return 0;
        }
    }
    // A fault repeated every frame must not fill the log.
    static std::atomic<int> logged{0};
    constexpr int loggedAtMost = 20;
    // n is the count before this error, so 0 to 19 are logged. The twentieth has n + 1 equal to 20
    // and carries the closing remark; from the twenty-first on nothing is written.
    if (const int n = logged++; n < loggedAtMost) {
        char text[160] = {};
        XGetErrorText(display, event->error_code, text, sizeof text);
        log().error("X error %{public}s (request %d.%d) on 0x%lx%{public}s", text,
                    static_cast<int>(event->request_code), static_cast<int>(event->minor_code),
                    static_cast<unsigned long>(event->resourceid),
                    n + 1 == loggedAtMost ? "; later X errors are not logged" : "");
    }
    return 0;
}

// The X server has gone: Xlib's default ends the process from inside whatever call saw it,
// while the GPU thread may be presenting on the dead connection. The connection is marked
// lost instead and Xlib goes on, every later call returning at once.
int onXIOError(Display* display) {
    // The lost flag set here is what the compositor and the event loop test before they use the
    // display again.
    if (auto connection = connectionOf(display)) {
        connection->connectionLost();
    }
    return 0;
}

// Xlib calls this after the I/O error handler has returned, and its default version exits the
// process. Doing nothing lets the failed call return to its caller.
void onXIOErrorExit(Display*, void*) {}

// Draws into one window's surface with the GPU worker's own context. begin() makes the surface
// current and end() swaps it and puts back what was current before, so the worker's other drawing
// finds its context as it left it. It shares ownership of the connection, which it asks about the
// window's fate before drawing and again before swapping.
class X11Compositor final : public presenter::Compositor {
public:
    X11Compositor(EGLDisplay display, EGLContext context, EGLSurface surface,
                  std::shared_ptr<const X11Connection> connection, std::uint64_t xWindow)
        : display_(display)
        , context_(context)
        , surface_(surface)
        , connection_(std::move(connection))
        , xWindow_(xWindow) {}

    // May be called more than once: the surface is reset after it is destroyed, so a second call
    // skips it and a later begin() refuses to draw. The presenter's destructor depends on this,
    // because it releases early and the compositor object itself goes later.
    void release() override {
        Compositor::release();
        if (surface_ != EGL_NO_SURFACE) {
            eglDestroySurface(display_, surface_);
            surface_ = EGL_NO_SURFACE;
        }
    }

protected:
    bool begin(std::size_t, std::size_t, bool* topDown) override {
        if (surface_ == EGL_NO_SURFACE || gone()) {
            return false;
        }
        // end() restores these two, so they have to be read before the window surface becomes
        // current.
        previousDraw_ = eglGetCurrentSurface(EGL_DRAW);
        previousRead_ = eglGetCurrentSurface(EGL_READ);
        bool current = false;
        {
            DriverLeaksIgnored ignored;
            current = eglMakeCurrent(display_, surface_, surface_, context_);
        }
        if (!current) {
            log().error("eglMakeCurrent on the window surface failed: 0x%x", eglGetError());
            return false;
        }
        // Framebuffer 0 stands for the current surface. Without this bind, drawing would go to
        // whichever framebuffer object the worker had bound last.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The default framebuffer's row 0 is the bottom of the window.
        *topDown = false;
        return true;
    }

    void end() override {
        // Asked again just before: a swap on a dead connection never returns.
        if (!gone()) {
            DriverLeaksIgnored ignored;
            eglSwapBuffers(display_, surface_);
        }
        // Runs even when the swap was skipped, so the context does not stay on the surface of a
        // dead window.
        eglMakeCurrent(display_, previousDraw_, previousRead_, context_);
    }

private:
    // Covers both ways a surface becomes useless: the whole server has gone, or only this window.
    // Both questions can be asked from the GPU thread, since one reads an atomic flag and polls
    // the socket and the other takes a mutex.
    bool gone() const { return connection_->isLost() || connection_->windowIsGone(xWindow_); }

    EGLDisplay display_;
    EGLContext context_;
    EGLSurface surface_;
    std::shared_ptr<const X11Connection> connection_;
    std::uint64_t xWindow_;
    EGLSurface previousDraw_ = EGL_NO_SURFACE;
    EGLSurface previousRead_ = EGL_NO_SURFACE;
};

} // namespace

// What the connection knows of the keyboard: key positions and modifier bits.
struct X11Connection::Keyboard {
    // Holds an entry for every code from 0 to the server's highest. Codes without a known position
    // hold unknownKeyCode.
    std::vector<std::uint16_t> codes; // by X key code
    // The starting values are the usual places of Alt and Super. They stand if the server's
    // modifier map names neither key.
    unsigned optionMask = Mod1Mask;
    unsigned commandMask = Mod4Mask;
    std::set<unsigned> down; // key codes held, to tell repeats
    // Whether Caps Lock was already on when its key last went down. The release reads it to tell
    // whether that press turned the lock on or is now turning it off.
    bool lockWasOnAtPress = false;
};

namespace {

// Keys listed here become flagsChanged events without characters; others become keyDown and keyUp.
// Num Lock is not listed, so it arrives as an ordinary key.
bool isModifierKeysym(KeySym keysym) {
    switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R:
    case XK_Control_L:
    case XK_Control_R:
    case XK_Caps_Lock:
    case XK_Shift_Lock:
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_Super_L:
    case XK_Super_R:
    case XK_Hyper_L:
    case XK_Hyper_R:
    case XK_ISO_Level3_Shift:
    case XK_Mode_switch:
        return true;
    default:
        return false;
    }
}

// The characters of a key in a state: control characters where X makes them, the keysym's
// text otherwise.
std::optional<std::string> charactersOf(XKeyEvent event, unsigned state, KeySym* keysymOut) {
    // The event is a copy, so the caller's state is untouched and the same key can be looked up
    // under a second state.
    event.state = state;
    char bytes[16] = {};
    KeySym keysym = NoSymbol;
    const int count = XLookupString(&event, bytes, sizeof bytes, &keysym, nullptr);
    if (keysymOut) {
        *keysymOut = keysym;
    }
    // Asked first because Xlib's own bytes differ for some of these keys: Backspace yields 0x08
    // there and 0x7F from this table, and the arrows yield no bytes.
    if (auto special = x11::specialKeyCharacters(keysym)) {
        return special;
    }
    // With Control held, A yields the byte 0x01 while the keysym is still XK_a, so keysymText
    // alone would answer "a". The string is built by length because Control-Space yields a single
    // zero byte, which a C string would lose.
    if (count == 1 && (static_cast<unsigned char>(bytes[0]) < 0x20 || bytes[0] == 0x7F)) {
        return std::string(1, bytes[0]);
    }
    return x11::keysymText(keysym);
}

} // namespace

// Builds the key table and finds the Alt and Super bits once, so that keyEvent can look a position
// up by index. The connection takes over a display that is already open.
X11Connection::X11Connection(void* display)
    : display_(display)
    , keyboard_(std::make_unique<Keyboard>()) {
    auto* d = static_cast<Display*>(display_);
    // Held keys repeat as presses only, so that a repeat can be told from a new press.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(d, True, &supported);

    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(d, &minCode, &maxCode);
    // Indexed by the key code itself, hence the extra entry: a highest code of 255 needs 256.
    keyboard_->codes.assign(static_cast<std::size_t>(maxCode) + 1, x11::unknownKeyCode);
    XkbDescPtr xkb = XkbAllocKeyboard();
    // A server may have no XKB names, and the allocation may fail. In either case each key goes
    // through the keysym fallback below.
    const bool named =
        xkb && XkbGetNames(d, XkbKeyNamesMask, xkb) == Success && xkb->names && xkb->names->keys;
    for (int code = minCode; code <= maxCode; ++code) {
        std::optional<std::uint16_t> vk;
        if (named) {
            // An XKB name is a field of four bytes, filled up with zeros and without a terminator
            // when it is full. "AC01" uses all four and "UP" only two, so the length is measured
            // with a limit.
            const char* raw = xkb->names->keys[code].name;
            vk = x11::virtualKeyCodeForKeyName(
                std::string_view(raw, strnlen(raw, XkbKeyNameLength)));
        }
        // Reached for single keys as well: a name that is missing from the table still gets a code
        // if the key's unshifted keysym is known.
        if (!vk) {
            vk = x11::virtualKeyCodeForKeysym(
                XkbKeycodeToKeysym(d, static_cast<KeyCode>(code), 0, 0));
        }
        keyboard_->codes[static_cast<std::size_t>(code)] = vk.value_or(x11::unknownKeyCode);
    }
    if (xkb) {
        XkbFreeKeyboard(xkb, 0, True);
    }
    // Which ModN bits Alt and Super sit on.
    if (XModifierKeymap* map = XGetModifierMapping(d)) {
        // Shift, Lock and Control have fixed bits. What the five ModN bits mean is up to the
        // server's configuration, so only those rows are searched.
        for (int modifier = Mod1MapIndex; modifier <= Mod5MapIndex; ++modifier) {
            for (int k = 0; k < map->max_keypermod; ++k) {
                // The map has eight rows of max_keypermod codes, with 0 for an empty slot. With
                // four codes to a row, Mod4 has index 6 and takes slots 24 to 27, and its mask is
                // 1 << 6.
                const KeyCode code = map->modifiermap[modifier * map->max_keypermod + k];
                if (code == 0) {
                    continue;
                }
                const KeySym keysym = XkbKeycodeToKeysym(d, code, 0, 0);
                if (keysym == XK_Alt_L || keysym == XK_Alt_R) {
                    // If keys of the same kind sit on several bits, the last one found wins.
                    keyboard_->optionMask = 1u << modifier;
                } else if (keysym == XK_Super_L || keysym == XK_Super_R) {
                    keyboard_->commandMask = 1u << modifier;
                }
            }
        }
        XFreeModifiermap(map);
    }
}

// Takes a pointer to an X event of any type, because the type comes first in all of them, and
// returns null unless it is a key press or release. dispatchPendingEvents relies on that in its
// default case. The call also updates the record of held keys, so each event must pass through
// exactly once and in order.
std::shared_ptr<NSEvent> X11Connection::keyEvent(const void* xKeyEvent) {
    const auto& event = *static_cast<const XKeyEvent*>(xKeyEvent);
    if (event.type != KeyPress && event.type != KeyRelease) {
        return nullptr;
    }
    auto* d = static_cast<Display*>(display_);
    const bool press = event.type == KeyPress;
    const std::uint16_t code = event.keycode < keyboard_->codes.size()
                                   ? keyboard_->codes[event.keycode]
                                   : x11::unknownKeyCode;
    // Group 0 and level 0 identify the key itself. With the event's own state, a held Shift could
    // change the keysym and so the answer to whether this is a modifier key.
    const KeySym base = XkbKeycodeToKeysym(d, static_cast<KeyCode>(event.keycode), 0, 0);
    unsigned state = event.state;
    // The state is the one before the event: a modifier key's own bit changes with it.
    if (isModifierKeysym(base)) {
        unsigned bit = 0;
        if (XModifierKeymap* map = XGetModifierMapping(d)) {
            // Finds the row of the map that holds this key code; its index is the bit. A key in no
            // row leaves the bit at 0, and the state below is then unchanged.
            for (int modifier = 0; modifier < 8 && bit == 0; ++modifier) {
                for (int k = 0; k < map->max_keypermod; ++k) {
                    if (map->modifiermap[modifier * map->max_keypermod + k] == event.keycode) {
                        bit = 1u << modifier;
                        break;
                    }
                }
            }
            XFreeModifiermap(map);
        }
        if (bit == LockMask) {
            // Caps lock goes on at the press that turns it on and off at the release that
            // turns it off.
            if (press) {
                // Two strokes show the rule. The first press finds the lock off and stores false,
                // and its release keeps the flag on. The second press finds it on and stores true,
                // and its release clears the flag.
                keyboard_->lockWasOnAtPress = (state & LockMask) != 0;
                state |= LockMask;
            } else if (keyboard_->lockWasOnAtPress) {
                state &= ~static_cast<unsigned>(LockMask);
            } else {
                state |= LockMask;
            }
        } else {
            // Pressing Shift alone arrives with state 0 and is reported with the shift flag. Its
            // release arrives with the bit set and is reported without it.
            state = press ? (state | bit) : (state & ~bit);
        }
    }
    NSEvent::ModifierFlags flags;
    // Ors a platform flag in when any bit of the X mask is set. It reads the corrected state, so a
    // modifier's own event already shows the change.
    const auto set = [&](unsigned mask, std::uint64_t flag) {
        if (state & mask) {
            flags.rawValue |= flag;
        }
    };
    set(ShiftMask, NSEvent::ModifierFlags::shift);
    set(LockMask, NSEvent::ModifierFlags::capsLock);
    set(ControlMask, NSEvent::ModifierFlags::control);
    set(keyboard_->optionMask, NSEvent::ModifierFlags::option);
    set(keyboard_->commandMask, NSEvent::ModifierFlags::command);
    // X counts milliseconds; event timestamps are in seconds.
    const double timestamp = static_cast<double>(event.time) / 1000.0;
    if (isModifierKeysym(base)) {
        if (press) {
            keyboard_->down.insert(event.keycode);
        } else {
            keyboard_->down.erase(event.keycode);
        }
        return NSEvent::keyEvent(NSEvent::EventType::flagsChanged, flags, std::nullopt,
                                 std::nullopt, false, code, timestamp);
    }
    KeySym keysym = NoSymbol;
    auto characters = charactersOf(event, event.state, &keysym);
    // Drops Control and the ModN bits but keeps Shift and Caps Lock. Control-Shift-A gives the
    // byte 0x01 as its characters and "A" here, which lets a shortcut be matched by its letter.
    auto ignoring = charactersOf(event, event.state & (ShiftMask | LockMask), nullptr);
    if (x11::isFunctionKey(keysym)) {
        flags.rawValue |= NSEvent::ModifierFlags::function;
    }
    if (x11::isNumericPadKey(keysym)) {
        flags.rawValue |= NSEvent::ModifierFlags::numericPad;
    }
    bool repeat = false;
    if (press) {
        // insert() reports false in second when the code was already held, and that is a repeat.
        // Pressing, holding and releasing gives false, then true for each further press, until the
        // release erases the code. This needs the detectable auto-repeat that the constructor asks
        // for, since a release before every repeat would empty the set.
        repeat = !keyboard_->down.insert(event.keycode).second;
    } else {
        keyboard_->down.erase(event.keycode);
    }
    return NSEvent::keyEvent(press ? NSEvent::EventType::keyDown : NSEvent::EventType::keyUp, flags,
                             characters.value_or(""), ignoring.value_or(""), repeat, code,
                             timestamp);
}

namespace {

// The NSWindow follows its X window's size; the origin stays, as the host placed it.
void resizeWindow(NSWindow& window, int width, int height) {
    // A frame without area would leave nothing to draw into, so such sizes are ignored.
    if (width <= 0 || height <= 0) {
        return;
    }
    const CGSize pixels = window.pixelSize();
    // Compared in whole pixels, so a ConfigureNotify that only moved the window, or that echoes a
    // size set from this side, changes nothing. Without this test the frame would be set again for
    // every echo.
    if (std::lround(pixels.width) == width && std::lround(pixels.height) == height) {
        return;
    }
    const CGFloat scale = window.backingScaleFactor();
    // X sizes are pixels and frames are points: 800 by 600 at scale 2 becomes 400 by 300.
    window.setFrame(CGRect(window.frame().origin, CGSize(width / scale, height / scale)));
}

} // namespace

// Empties the queue without blocking and returns how many key events were delivered; pointer and
// window events are handled but not counted. The run loop's descriptor source and the timer both
// call it, so it must cope with finding nothing.
std::size_t X11Connection::dispatchPendingEvents() {
    auto* d = static_cast<Display*>(display_);
    std::size_t delivered = 0;
    // Asked before each event, because the server can go away while a handler runs, and a lost
    // display must not be read again.
    while (!isLost() && XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        auto found = windows_.find(static_cast<std::uint64_t>(event.xany.window));
        // Events can still be queued for a window that removeWindow has already forgotten. They
        // are read and dropped.
        if (found == windows_.end()) {
            continue;
        }
        // Holding the window here keeps it alive through its own handlers, which may close it.
        auto window = found->second.lock();
        if (!window) {
            continue;
        }
        // Stays null for a window adopted through makeForWindow, which registers no presenter. The
        // cases below test for that before they use it.
        std::shared_ptr<X11WindowPresenter> presenter;
        if (auto p = presenters_.find(static_cast<std::uint64_t>(event.xany.window));
            p != presenters_.end()) {
            presenter = p->second.lock();
        }
        switch (event.type) {
        case Expose:
            // The server does not keep what it had shown, so the window is marked to be presented
            // again.
            window->setNeedsPresent();
            break;
        case DestroyNotify:
            // The event also comes for a child when a parent's substructure is watched; then the
            // two ids differ and the window itself still exists.
            if (event.xdestroywindow.window == event.xany.window) {
                windowGone(static_cast<std::uint64_t>(event.xdestroywindow.window), "destroyed");
            }
            break;
        case ConfigureNotify:
            resizeWindow(*window, event.xconfigure.width, event.xconfigure.height);
            // Another client may have raised or lowered something, so the wanted order is checked
            // after each change.
            restackIfNeeded();
            break;
        case MapNotify:
            if (presenter) {
                presenter->mapped();
            }
            restackIfNeeded();
            break;
        case FocusIn:
        case FocusOut:
            // Grabs and the pointer's own focus say nothing of the keyboard's window.
            if ((event.xfocus.mode == NotifyNormal || event.xfocus.mode == NotifyWhileGrabbed) &&
                event.xfocus.detail != NotifyInferior && event.xfocus.detail != NotifyPointer &&
                event.xfocus.detail != NotifyPointerRoot &&
                event.xfocus.detail != NotifyDetailNone) {
                window->systemFocusChanged(event.type == FocusIn);
            }
            break;
        case ClientMessage: {
            static const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
            static const Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
            // The window manager's close button arrives as this message and not as a destroyed
            // window. It is passed on as a request that the application may still act on in its
            // own way.
            if (event.xclient.message_type == protocols && event.xclient.format == 32 &&
                static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow && presenter) {
                presenter->closeRequested();
            }
            break;
        }
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify:
        case EnterNotify:
        case LeaveNotify:
            deliverPointerEvent(*window, &event);
            break;
        default:
            // Any remaining event type ends up here; keyEvent looks at the type and returns null
            // for those that are not keys.
            if (auto key = keyEvent(&event.xkey)) {
                window->sendEvent(key);
                ++delivered;
            }
            break;
        }
    }
    return delivered;
}

// Turns a button, wheel, motion or crossing event into one NSEvent at most. The pointer is untyped
// and must address a whole XEvent. Press history is kept on the connection, so click counts carry
// on from call to call.
void X11Connection::deliverPointerEvent(NSWindow& window, const void* xEvent) {
    const auto& event = *static_cast<const XEvent*>(xEvent);
    const CGFloat scale = window.backingScaleFactor();
    const CGFloat height = window.frame().size.height;
    // X measures pixels down from the top left, the platform points up from the bottom left. At
    // scale 2 in a window 300 points high, y = 100 becomes 300 - 50 = 250.
    auto location = [&](int x, int y) { return CGPoint{x / scale, height - y / scale}; };
    auto flagsOf = [&](unsigned state) {
        NSEvent::ModifierFlags flags;
        if (state & ShiftMask) {
            flags.rawValue |= NSEvent::ModifierFlags::shift;
        }
        if (state & LockMask) {
            flags.rawValue |= NSEvent::ModifierFlags::capsLock;
        }
        if (state & ControlMask) {
            flags.rawValue |= NSEvent::ModifierFlags::control;
        }
        if (state & keyboard_->optionMask) {
            flags.rawValue |= NSEvent::ModifierFlags::option;
        }
        if (state & keyboard_->commandMask) {
            flags.rawValue |= NSEvent::ModifierFlags::command;
        }
        return flags;
    };
    using T = NSEvent::EventType;
    // Keeps the window until this function returns, even if a handler drops its last other owner.
    // The window must already be owned by a shared pointer.
    auto keep = std::static_pointer_cast<NSWindow>(window.shared_from_this());
    switch (event.type) {
    case ButtonPress:
    case ButtonRelease: {
        const XButtonEvent& b = event.xbutton;
        const CGPoint at = location(b.x, b.y);
        const double time = static_cast<double>(b.time) / 1000.0;
        // X reports a wheel notch as a press and a release of button 4 to 7, for up, down, left
        // and right. Only the press sends a scroll, so a notch counts once; button 5 gives dy =
        // -1.
        if (b.button >= 4 && b.button <= 7) {
            if (event.type == ButtonPress) {
                const CGFloat dy = b.button == 4 ? 1 : b.button == 5 ? -1 : 0;
                const CGFloat dx = b.button == 6 ? 1 : b.button == 7 ? -1 : 0;
                window.sendEvent(NSEvent::scrollEvent(at, dx, dy, flagsOf(b.state), time));
            }
            return;
        }
        const bool press = event.type == ButtonPress;
        // Button 2 and the buttons above 7 share the "other" types.
        const T type = b.button == 1   ? (press ? T::leftMouseDown : T::leftMouseUp)
                       : b.button == 3 ? (press ? T::rightMouseDown : T::rightMouseUp)
                                       : (press ? T::otherMouseDown : T::otherMouseUp);
        if (press) {
            // A press continues a series if it is the same button, within 500 ms and within 4
            // points on both axes, which is 8 pixels at scale 2. It is measured from the last
            // press and not the first, so presses at 0, 300 and 700 ms count 1, 2 and 3.
            const bool again = lastPress_.button == b.button && b.time - lastPress_.time <= 500 &&
                               std::abs(b.x - lastPress_.x) <= 4 * scale &&
                               std::abs(b.y - lastPress_.y) <= 4 * scale;
            lastPress_ = {b.button, b.time, b.x, b.y, again ? lastPress_.count + 1 : 1};
        }
        // A release takes the count of its own press. If another button went down in between, that
        // record has been replaced and the release reports 1.
        window.sendEvent(NSEvent::mouseEvent(type, at, flagsOf(b.state), time,
                                             lastPress_.button == b.button ? lastPress_.count : 1));
        return;
    }
    case MotionNotify: {
        const XMotionEvent& m = event.xmotion;
        // Motion with several buttons held is reported as a drag of one of them: left before
        // right, right before middle.
        const T type = (m.state & Button1Mask)   ? T::leftMouseDragged
                       : (m.state & Button3Mask) ? T::rightMouseDragged
                       : (m.state & Button2Mask) ? T::otherMouseDragged
                                                 : T::mouseMoved;
        window.sendEvent(NSEvent::mouseEvent(type, location(m.x, m.y), flagsOf(m.state),
                                             static_cast<double>(m.time) / 1000.0));
        return;
    }
    case EnterNotify:
    case LeaveNotify: {
        const XCrossingEvent& e = event.xcrossing;
        // A pointer grab that starts or ends also produces crossing events, though the pointer has
        // not moved; those are dropped.
        if (e.mode != NotifyNormal) {
            return;
        }
        window.sendEvent(NSEvent::mouseEvent(
            event.type == EnterNotify ? T::mouseEntered : T::mouseExited, location(e.x, e.y),
            flagsOf(e.state), static_cast<double>(e.time) / 1000.0));
        return;
    }
    default:
        return;
    }
}

// Can be called again to move to another loop: the old source and timer are taken down first, so
// events are not handled from two loops. The connection must be owned by a shared pointer, since
// weak_from_this() is used.
void X11Connection::dispatchEventsOn(const std::shared_ptr<RunLoop>& loop) {
    if (auto previous = loop_.lock()) {
        previous->removeFileDescriptorSource(sourceID_);
    }
    if (timer_) {
        timer_->invalidate();
    }
    loop_ = loop;
    // The callbacks hold the connection weakly, otherwise the loop would keep it alive and its
    // destructor, which removes them, would not run.
    std::weak_ptr<X11Connection> weak = weak_from_this();
    sourceID_ =
        loop->addFileDescriptorSource(ConnectionNumber(static_cast<Display*>(display_)), [weak] {
            if (auto self = weak.lock()) {
                self->dispatchPendingEvents();
            }
        });
    // The descriptor alone is not enough. Any call that waits for a reply, such as XSync, may read
    // events off the socket into Xlib's own queue, and then the descriptor shows nothing. The
    // timer picks those up within 1/120 of a second.
    timer_ = Timer::make(1.0 / 120, true, [weak](Timer&) {
        if (auto self = weak.lock()) {
            self->dispatchPendingEvents();
        }
    });
    loop->add(timer_);
}

// Replaces the wanted order, topmost window first. The list is kept, and the order is checked
// again whenever a registered window is mapped or reconfigured.
void X11Connection::keepStacked(std::vector<std::uint64_t> topFirst) {
    stacked_ = std::move(topFirst);
    restackIfNeeded();
}

void X11Connection::restackIfNeeded() {
    std::vector<Window> wanted;
    for (const auto w : stacked_) {
        // Restacking with a destroyed id would fail, so windows known to be gone are passed over
        // but stay in the list until removeWindow erases them.
        if (!windowIsGone(w)) {
            wanted.push_back(static_cast<Window>(w));
        }
    }
    // A single window has no order to keep.
    if (wanted.size() < 2 || isLost()) {
        return;
    }
    auto* d = static_cast<Display*>(display_);
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &rootReturn, &parent, &children, &count)) {
        return;
    }
    // The tree lists them bottom to top. Restacking only when the order is wrong ends the
    // ConfigureNotify events that the restack itself causes.
    std::vector<Window> seen;
    // Walks from the last child to the first, which turns the server's order into top first, as in
    // the wanted list. The test comes before the decrement, so a count of 3 visits 2, 1 and 0, and
    // a count of 0 nothing.
    for (unsigned i = count; i-- > 0;) {
        if (std::find(wanted.begin(), wanted.end(), children[i]) != wanted.end()) {
            seen.push_back(children[i]);
        }
    }
    if (children) {
        XFree(children);
    }
    if (seen != wanted) {
        XRestackWindows(d, wanted.data(), static_cast<int>(wanted.size()));
        XFlush(d);
    }
}

void X11Connection::addWindow(std::uint64_t xWindow, const std::shared_ptr<NSWindow>& window) {
    // The X error handler can run on whichever thread is inside Xlib, and it reads this map
    // through windowGone. The lock is not recursive, so no X call may be made while it is held.
    std::lock_guard lock(goneMutex_);
    windows_[xWindow] = window;
}

// Forgets the id in every table. An entry left in gone_ would make a new window with the same id
// look destroyed from the start.
void X11Connection::removeWindow(std::uint64_t xWindow) {
    std::lock_guard lock(goneMutex_);
    windows_.erase(xWindow);
    presenters_.erase(xWindow);
    std::erase(stacked_, xWindow);
    // An id another client makes later may be the same.
    gone_.erase(xWindow);
}

// The pointer is weak because the presenter owns a reference to the connection; a strong one would
// keep both alive for good.
void X11Connection::addPresenter(std::uint64_t xWindow,
                                 const std::weak_ptr<X11WindowPresenter>& presenter) {
    presenters_[xWindow] = presenter;
}

// Once true, it stays true. It may be called on any thread and costs one system call that does not
// wait, which is why the event loop and the compositor can ask it for every event and frame.
bool X11Connection::isLost() const {
    if (lost_.load()) {
        return true;
    }
    // The server's end shows in the socket before an X call of ours has seen it.
    pollfd socket{ConnectionNumber(static_cast<Display*>(display_)), POLLRDHUP, 0};
    // A timeout of 0 returns at once. The kernel reports POLLHUP and POLLERR without being asked,
    // while POLLRDHUP has to be requested.
    if (::poll(&socket, 1, 0) == 1 && (socket.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
        connectionLost();
        return true;
    }
    return false;
}

bool X11Connection::windowIsGone(std::uint64_t xWindow) const {
    std::lock_guard lock(goneMutex_);
    return gone_.contains(xWindow);
}

void X11Connection::connectionLost() const {
    // The exchange lets a single caller log the loss, even if the GPU thread and the event loop
    // notice it together.
    if (!lost_.exchange(true)) {
        log().error("The connection to the X display %{public}s is lost",
                    std::string(DisplayString(static_cast<Display*>(display_))));
    }
}

// Returns true if the id belongs to a window registered here, whether this call marks it or an
// earlier one did, and false for a stranger. The first report alone is logged, so a DestroyNotify
// followed by late BadWindow errors gives one line. It runs inside Xlib's error handler too, so it
// must not send any request.
bool X11Connection::windowGone(std::uint64_t xWindow, const char* how) {
    {
        std::lock_guard lock(goneMutex_);
        if (gone_.contains(xWindow)) {
            return true;
        }
        if (!windows_.contains(xWindow)) {
            return false;
        }
        gone_.insert(xWindow);
    }
    log().notice("The X window 0x%llx is gone (%{public}s)",
                 static_cast<unsigned long long>(xWindow), how);
    return true;
}

// Reads the screen's rectangle from the root window and repacks it as RGBA. Returns null for an
// empty rectangle or when the server refuses the read.
std::shared_ptr<CGImage> X11Connection::captureScreen(const NSScreen& screen) const {
    auto* d = static_cast<Display*>(display_);
    const CGFloat s = screen.backingScaleFactor();
    const int rootHeight = DisplayHeight(d, DefaultScreen(d));
    const CGRect f = screen.frame();
    const int x = static_cast<int>(std::lround(f.origin.x * s));
    const int w = static_cast<int>(std::lround(f.size.width * s));
    const int h = static_cast<int>(std::lround(f.size.height * s));
    // Turns the bottom-left origin into X's top-left one: with a root 1440 high and a screen 1080
    // high whose origin is at 360, y is 1440 - 360 - 1080 = 0.
    const int y = rootHeight - static_cast<int>(std::lround(f.origin.y * s)) - h;
    if (w <= 0 || h <= 0) {
        return nullptr;
    }
    XSync(d, False);
    lastForeignWindowError = 0;
    // The server rejects a rectangle that reaches outside the root. The temporary handler swallows
    // that error, and the null image tells the caller.
    auto* previous = XSetErrorHandler(recordForeignWindowError);
    XImage* shot = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w),
                             static_cast<unsigned>(h), AllPlanes, ZPixmap);
    XSync(d, False);
    XSetErrorHandler(previous);
    if (!shot) {
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const unsigned long p = XGetPixel(shot, col, row);
            std::uint8_t* out =
                &bytes[(static_cast<std::size_t>(row) * static_cast<std::size_t>(w) +
                        static_cast<std::size_t>(col)) *
                       4];
            // The masks say where each channel sits in the pixel, and counting the mask's trailing
            // zeros gives the shift. With a red mask of 0xFF0000 the shift is 16, and the pixel
            // 0x336699 gives 0x33.
            out[0] =
                static_cast<std::uint8_t>((p & shot->red_mask) >> __builtin_ctzl(shot->red_mask));
            out[1] = static_cast<std::uint8_t>((p & shot->green_mask) >>
                                               __builtin_ctzl(shot->green_mask));
            out[2] =
                static_cast<std::uint8_t>((p & shot->blue_mask) >> __builtin_ctzl(shot->blue_mask));
            // The picture is opaque, and with full alpha the premultiplied colours equal the plain
            // ones.
            out[3] = 255;
        }
    }
    XDestroyImage(shot);
    return CGImage::fromPremultipliedRGBA(static_cast<std::size_t>(w), static_cast<std::size_t>(h),
                                          std::move(bytes));
}

// Asks in two steps, first the root window for the active window and then that window for its
// process id. Either property may be missing, for example without a window manager, and then there
// is no answer.
std::optional<std::int64_t> X11Connection::activeWindowProcess() const {
    auto* d = static_cast<Display*>(display_);
    auto property = [&](Window w, const char* name) -> std::optional<unsigned long> {
        // True asks only for an atom that exists already. If nobody has created the name, no
        // window can have the property.
        const Atom atom = XInternAtom(d, name, True);
        if (atom == None) {
            return std::nullopt;
        }
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XSync(d, False);
        lastForeignWindowError = 0;
        auto* previous = XSetErrorHandler(recordForeignWindowError);
        const int status = XGetWindowProperty(d, w, atom, 0, 1, False, AnyPropertyType, &type,
                                              &format, &count, &after, &data);
        XSync(d, False);
        XSetErrorHandler(previous);
        std::optional<unsigned long> value;
        // The active window may disappear between the two questions, so the recorded error is
        // checked along with the status. An absent property succeeds with no items, which the
        // count catches.
        if (status == Success && lastForeignWindowError == 0 && data && count == 1 &&
            format == 32) {
            // Xlib hands out items of format 32 as longs, 8 bytes each on 64-bit systems, so the
            // value is read through that type and not as a 32-bit integer.
            value = *reinterpret_cast<unsigned long*>(data);
        }
        if (data) {
            XFree(data);
        }
        return value;
    };
    auto active = property(DefaultRootWindow(d), "_NET_ACTIVE_WINDOW");
    // The window manager sets 0 when no window is active.
    if (!active || *active == 0) {
        return std::nullopt;
    }
    auto pid = property(static_cast<Window>(*active), "_NET_WM_PID");
    if (!pid) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(*pid);
}

// Returns null, with the reason logged, if the display cannot be opened. An empty name means the
// one in DISPLAY. The display is registered in the map before the error handlers are set, so that
// they can find its connection from the first error on.
std::shared_ptr<X11Connection> X11Connection::open(const std::string& displayName) {
    // Must come before any other Xlib call, because the main thread and the GPU thread share the
    // display. The static makes it run once.
    static const bool threads = XInitThreads() != 0;
    (void)threads;
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display) {
        const char* fromEnvironment = std::getenv("DISPLAY");
        const std::string name = !displayName.empty()         ? displayName
                                 : fromEnvironment != nullptr ? fromEnvironment
                                                              : "";
        if (name.empty()) {
            log().error("Cannot open the X display: DISPLAY is not set");
        } else {
            log().error("Cannot open the X display \"%s\"", loggableValue(name));
        }
        return nullptr;
    }
    gpu::useX11DisplayForGpu(display);
    auto connection = std::make_shared<X11Connection>(display);
    {
        std::lock_guard lock(connectionsMutex);
        connections()[display] = connection;
    }
    // These two handlers serve the whole process, so setting them once is enough. The exit handler
    // after them belongs to one display and is set at every open.
    static const bool handlers = [] {
        XSetErrorHandler(onXError);
        XSetIOErrorHandler(onXIOError);
        return true;
    }();
    (void)handlers;
    XSetIOErrorExitHandler(display, onXIOErrorExit, nullptr);
    std::weak_ptr<X11Connection> weak = connection;
    // Both providers hold the connection weakly and answer with nothing once it has gone.
    NSScreen::setDisplayImageProvider([weak](const NSScreen& screen) -> std::shared_ptr<CGImage> {
        auto c = weak.lock();
        return c ? c->captureScreen(screen) : nullptr;
    });
    NSWorkspace::setFrontmostProcessProvider([weak]() -> std::optional<std::int64_t> {
        auto c = weak.lock();
        return c ? c->activeWindowProcess() : std::nullopt;
    });
    return connection;
}

// Leaves the map first, so the error handlers stop finding this object. That lock is confined to
// its own block because the same mutex, which is not recursive, is taken again at the end.
X11Connection::~X11Connection() {
    {
        std::lock_guard lock(connectionsMutex);
        connections().erase(static_cast<Display*>(display_));
    }
    if (timer_) {
        timer_->invalidate();
    }
    if (auto loop = loop_.lock()) {
        loop->removeFileDescriptorSource(sourceID_);
    }
    // The GPU device may still use the connection for the rest of the process; it is left
    // open, as the process's display connection is on the platform.
    std::lock_guard lock(connectionsMutex);
    displaysLeftOpen().push_back(static_cast<Display*>(display_));
}

std::uint64_t X11Connection::rootWindow() const {
    return static_cast<std::uint64_t>(DefaultRootWindow(static_cast<Display*>(display_)));
}

namespace {

// A rectangle in root-window pixels, with y counted downwards as X does.
struct Monitor {
    std::string name;
    int x, y, width, height;
    bool primary;
    std::size_t listed; // its place in the server's list

    // Shared edges count as inside, so two equal rectangles lie within each other. 1280x720 at the
    // origin lies within 1920x1080 at the origin.
    bool liesWithin(const Monitor& other) const {
        return x >= other.x && y >= other.y && x + width <= other.x + other.width &&
               y + height <= other.y + other.height;
    }
    std::string text() const {
        return format("\"%s\" %dx%d%+d%+d", name.c_str(), width, height, x, y);
    }
};

// The monitors that show a picture of their own, the main one first: a monitor whose rectangle
// lies within another's only mirrors part of that one's picture. Of monitors alike, the primary
// stays, else the first listed; a primary that lies within another makes that one main.
std::vector<Monitor> distinctMonitors(const std::vector<Monitor>& monitors) {
    // Tells whether a makes b superfluous. A strictly larger rectangle covers a smaller one. Of
    // two equal ones exactly one covers the other, by the primary flag and then by place in the
    // list, so they cannot remove each other. The address test needs both arguments to be elements
    // of the same vector.
    const auto covers = [](const Monitor& a, const Monitor& b) {
        if (&a == &b || !b.liesWithin(a)) {
            return false;
        }
        if (!a.liesWithin(b)) {
            return true;
        }
        return a.primary != b.primary ? a.primary : a.listed < b.listed;
    };
    std::vector<Monitor> kept;
    std::vector<const Monitor*> left;
    for (const auto& m : monitors) {
        const bool covered = std::any_of(monitors.begin(), monitors.end(),
                                         [&](const Monitor& other) { return covers(other, m); });
        if (covered) {
            left.push_back(&m);
        } else {
            kept.push_back(m);
        }
    }
    // Covering is transitive, so a kept monitor holds each one left out.
    const auto holder = [&](const Monitor& m) {
        return std::find_if(kept.begin(), kept.end(),
                            [&](const Monitor& k) { return m.liesWithin(k); });
    };
    for (const Monitor* m : left) {
        const auto h = holder(*m);
        log().notice("The XRandR monitor %{public}s lies within %{public}s: left out as its mirror",
                     m->text(), h->text());
    }
    // The primary monitor leads if it was kept. If it was left out as a mirror, the kept monitor
    // around it leads, and without any primary the first one kept does.
    auto main = std::find_if(kept.begin(), kept.end(), [](const Monitor& m) { return m.primary; });
    if (main == kept.end()) {
        const auto primary = std::find_if(monitors.begin(), monitors.end(),
                                          [](const Monitor& m) { return m.primary; });
        main = primary == monitors.end() ? kept.begin() : holder(*primary);
    }
    // Brings the main monitor to the front and keeps the others in order: A, B, C with B as main
    // becomes B, A, C. With nothing kept the range is empty, and the iterator is not advanced past
    // the end.
    std::rotate(kept.begin(), main, main == kept.end() ? main : std::next(main));
    return kept;
}

} // namespace

// Lists the monitors as screens in points, the main one first. There is at least one entry: if no
// monitor is reported, the whole root window stands in as screen 1.
std::vector<std::shared_ptr<NSScreen>> X11Connection::screens(CGFloat backingScaleFactor) const {
    const CGFloat s = backingScaleFactor > 0 ? backingScaleFactor : 1.0;
    auto* display = static_cast<Display*>(display_);
    const Window root = DefaultRootWindow(display);
    const int rootHeight = DisplayHeight(display, DefaultScreen(display));
    std::vector<Monitor> monitors;
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(display, root, True, &count);
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = info[i];
        char* name = XGetAtomName(display, m.name);
        monitors.push_back({name ? name : "", m.x, m.y, m.width, m.height, m.primary != 0,
                            static_cast<std::size_t>(i)});
        if (name) {
            XFree(name);
        }
    }
    if (info) {
        XRRFreeMonitors(info);
    }
    std::vector<std::shared_ptr<NSScreen>> list;
    for (const auto& m : distinctMonitors(monitors)) {
        // The y axis is turned over here: with a root 1440 high and scale 1, a monitor 1080 high
        // at y = 0 gets the origin 360. The number comes from the place in the server's list plus
        // one, so leaving out a mirror does not renumber the others.
        list.push_back(std::make_shared<NSScreen>(
            CGRect(m.x / s, (rootHeight - m.y - m.height) / s, m.width / s, m.height / s), s,
            static_cast<std::uint32_t>(m.listed + 1), m.name));
    }
    if (list.empty()) {
        list.push_back(std::make_shared<NSScreen>(
            CGRect(0, 0, DisplayWidth(display, DefaultScreen(display)) / s, rootHeight / s), s, 1));
    }
    return list;
}

// ownsWindow tells whether the X window was made here. If it is false, title, frame and visibility
// are not sent to it and the destructor leaves it in place.
X11WindowPresenter::X11WindowPresenter(const std::shared_ptr<NSWindow>& window,
                                       std::shared_ptr<MTLDevice> device,
                                       std::unique_ptr<presenter::Compositor> compositor,
                                       std::shared_ptr<X11Connection> connection,
                                       std::uint64_t xWindow, bool ownsWindow)
    : WindowPresenter(window, std::move(device), std::move(compositor))
    , connection_(std::move(connection))
    , xWindow_(xWindow)
    , ownsWindow_(ownsWindow) {}

// Also serves as the test that an id from outside names a window: an unknown id, or a server error
// on the way, gives nullopt.
std::optional<CGSize> X11Connection::windowPixelSize(std::uint64_t xWindow) const {
    auto* display = static_cast<Display*>(display_);
    XSync(display, False);
    lastForeignWindowError = 0;
    auto* previous = XSetErrorHandler(recordForeignWindowError);
    XWindowAttributes attributes{};
    const Status ok = XGetWindowAttributes(display, static_cast<Window>(xWindow), &attributes);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!ok || lastForeignWindowError != 0 || attributes.width <= 0 || attributes.height <= 0) {
        return std::nullopt;
    }
    return CGSize(attributes.width, attributes.height);
}

// XSetInputFocus has no result of its own, so the second XSync is what brings an error back in
// time to be seen. X refuses the focus to a window that is not viewable, which windowWantsFocus
// checks beforehand.
bool X11Connection::focus(std::uint64_t xWindow) {
    auto* display = static_cast<Display*>(display_);
    XSync(display, False);
    lastForeignWindowError = 0;
    auto* previous = XSetErrorHandler(recordForeignWindowError);
    XSetInputFocus(display, static_cast<Window>(xWindow), RevertToParent, CurrentTime);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (lastForeignWindowError != 0) {
        log().error("Cannot give the keyboard focus to the X window 0x%llx (error %d)",
                    static_cast<unsigned long long>(xWindow), lastForeignWindowError);
        return false;
    }
    return true;
}

// Presents into an X window that already exists and stays its creator's property. Returns null if
// an argument is missing, the id names no window or no surface can be made.
std::shared_ptr<X11WindowPresenter> X11WindowPresenter::makeForWindow(
    const std::shared_ptr<NSWindow>& window, std::shared_ptr<MTLDevice> device,
    std::shared_ptr<X11Connection> connection, std::uint64_t xWindow) {
    if (!window || !device || !connection || !connection->windowPixelSize(xWindow)) {
        return nullptr;
    }
    auto& worker = device->worker();
    auto eglDisplay = static_cast<EGLDisplay>(worker.eglDisplay());
    auto eglConfig = static_cast<EGLConfig>(worker.eglConfig());
    // The worker has a configuration for window surfaces only if it was started on an X display,
    // so the connection has to be opened before the device.
    if (!eglConfig) {
        log().error("The GPU device was not started on an X11 display");
        return nullptr;
    }
    auto* display = static_cast<Display*>(connection->display());
    // Keys of the window reach us too; other clients' selections stay.
    XSelectInput(display, static_cast<Window>(xWindow),
                 KeyPressMask | KeyReleaseMask | StructureNotifyMask | ExposureMask);
    XSync(display, False);
    EGLSurface surface = EGL_NO_SURFACE;
    // The surface is created on the thread where the worker's context is current. runSync waits,
    // so the lambda can write to the local variable by reference.
    worker.runSync([&] {
        surface = eglCreateWindowSurface(eglDisplay, eglConfig,
                                         static_cast<EGLNativeWindowType>(xWindow), nullptr);
        if (surface != EGL_NO_SURFACE) {
            EGLSurface draw = eglGetCurrentSurface(EGL_DRAW);
            EGLSurface read = eglGetCurrentSurface(EGL_READ);
            auto context = static_cast<EGLContext>(worker.eglContext());
            eglMakeCurrent(eglDisplay, surface, surface, context);
            // The interval applies to the surface that is current, so the new one is made current
            // for a moment and the earlier pair put back. With 0 a swap does not wait for the
            // vertical blank.
            eglSwapInterval(eglDisplay, 0);
            eglMakeCurrent(eglDisplay, draw, read, context);
        }
    });
    if (surface == EGL_NO_SURFACE) {
        log().error("eglCreateWindowSurface failed for an existing window");
        return nullptr;
    }
    auto compositor = std::make_unique<X11Compositor>(
        eglDisplay, static_cast<EGLContext>(worker.eglContext()), surface, connection, xWindow);
    auto p = std::make_shared<X11WindowPresenter>(window, std::move(device), std::move(compositor),
                                                  std::move(connection), xWindow, false);
    // The connection was moved into the presenter, so it is reached through p. No presenter is
    // registered, so close requests and MapNotify for this window are not forwarded to it.
    p->connection_->addWindow(xWindow, window);
    window->setPresenter(p);
    window->orderFront();
    return p;
}

// Creates the X window for an NSWindow in a fixed order: visual, window, surface, presenter,
// registration, hints, and only then mapping. A failure on the way returns null and leaves the
// NSWindow without a presenter from here.
std::shared_ptr<X11WindowPresenter>
X11WindowPresenter::make(const std::shared_ptr<NSWindow>& window, std::shared_ptr<MTLDevice> device,
                         std::shared_ptr<X11Connection> connection, X11WindowKind kind) {
    if (!window || !device || !connection) {
        return nullptr;
    }
    auto& worker = device->worker();
    auto eglDisplay = static_cast<EGLDisplay>(worker.eglDisplay());
    auto eglConfig = static_cast<EGLConfig>(worker.eglConfig());
    if (!eglConfig) {
        log().error("The GPU device was not started on an X11 display");
        return nullptr;
    }
    // The window must have the visual the EGL configuration was made for, or no surface can be
    // created on it.
    EGLint visualId = 0;
    eglGetConfigAttrib(eglDisplay, eglConfig, EGL_NATIVE_VISUAL_ID, &visualId);
    auto* display = static_cast<Display*>(connection->display());
    XVisualInfo templ{};
    templ.visualid = static_cast<VisualID>(visualId);
    int found = 0;
    XVisualInfo* visual = XGetVisualInfo(display, VisualIDMask, &templ, &found);
    if (!visual || found == 0) {
        log().error("No X visual for the EGL configuration");
        return nullptr;
    }
    const Window root = DefaultRootWindow(display);
    XSetWindowAttributes attributes{};
    // The visual may differ from the root's. X then requires a colormap of that visual and an
    // explicit border pixel, since the inherited ones would make the creation fail.
    attributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask |
                            ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            EnterWindowMask | LeaveWindowMask | FocusChangeMask;
    // The server reads only the attributes whose bit is set here, so each attribute added below
    // adds its bit as well.
    unsigned long mask = CWColormap | CWBackPixel | CWBorderPixel | CWEventMask;
    Cursor invisible = None;
    if (kind == X11WindowKind::popUpMenu) {
        // Keeps the window manager from placing, framing or delaying the list.
        attributes.override_redirect = True;
        mask |= CWOverrideRedirect;
    }
    if (kind == X11WindowKind::fullscreen) {
        // Override-redirect rather than asking a window manager for full-screen state: the
        // hints do nothing without a manager (a bare X server, a locked session), while an
        // override-redirect window gets exactly the monitor's rectangle and stays above the
        // managed windows either way.
        attributes.override_redirect = True;
        mask |= CWOverrideRedirect;
        // The pointer is hidden by a cursor with no set pixels.
        static const char empty[1] = {0};
        // The same blank bitmap serves as the cursor's shape and its mask, and an empty mask draws
        // nothing.
        const Pixmap bits = XCreateBitmapFromData(display, root, empty, 1, 1);
        XColor black{};
        invisible = XCreatePixmapCursor(display, bits, bits, &black, &black, 0, 0);
        XFreePixmap(display, bits);
        attributes.cursor = invisible;
        mask |= CWCursor;
    }
    const CGSize pixels = window->pixelSize();
    const CGFloat scale = window->backingScaleFactor();
    const int rootHeight = DisplayHeight(display, DefaultScreen(display));
    // X rejects a window with a side of 0, so an empty frame still gets one pixel.
    const auto width = static_cast<unsigned>(std::max(1L, std::lround(pixels.width)));
    const auto height = static_cast<unsigned>(std::max(1L, std::lround(pixels.height)));
    const auto x = static_cast<int>(std::lround(window->frame().origin.x * scale));
    // The frame's origin is its lower edge, and X wants the upper one: with a root 1080 high, an
    // origin at 100 and a height of 600, y is 380.
    const auto y = rootHeight - static_cast<int>(std::lround(window->frame().origin.y * scale)) -
                   static_cast<int>(height);
    const Window xWindow = XCreateWindow(display, root, x, y, width, height, 0, visual->depth,
                                         InputOutput, visual->visual, mask, &attributes);
    XFree(visual);
    if (invisible != None) {
        // The window keeps its own reference.
        XFreeCursor(display, invisible);
    }
    // Tells the window manager to keep a sheet with its parent. This is possible only if the
    // parent is itself shown by an X presenter.
    if (auto parent = window->sheetParent()) {
        if (auto p = std::dynamic_pointer_cast<X11WindowPresenter>(parent->presenter())) {
            XSetTransientForHint(display, xWindow, static_cast<Window>(p->xWindow()));
        }
    }
    // The server must have created the window before the GPU thread asks for a surface on it.
    XSync(display, False);

    EGLSurface surface = EGL_NO_SURFACE;
    worker.runSync([&] {
        surface = eglCreateWindowSurface(eglDisplay, eglConfig,
                                         static_cast<EGLNativeWindowType>(xWindow), nullptr);
        if (surface != EGL_NO_SURFACE) {
            // Never block the GPU thread on a vertical blank.
            EGLSurface draw = eglGetCurrentSurface(EGL_DRAW);
            EGLSurface read = eglGetCurrentSurface(EGL_READ);
            auto context = static_cast<EGLContext>(worker.eglContext());
            eglMakeCurrent(eglDisplay, surface, surface, context);
            eglSwapInterval(eglDisplay, 0);
            eglMakeCurrent(eglDisplay, draw, read, context);
        }
    });
    if (surface == EGL_NO_SURFACE) {
        log().error("eglCreateWindowSurface failed");
        // No presenter exists yet that would destroy the window later, so it is done here.
        XDestroyWindow(display, xWindow);
        return nullptr;
    }
    auto compositor =
        std::make_unique<X11Compositor>(eglDisplay, static_cast<EGLContext>(worker.eglContext()),
                                        surface, connection, static_cast<std::uint64_t>(xWindow));
    auto p = std::make_shared<X11WindowPresenter>(window, std::move(device), std::move(compositor),
                                                  std::move(connection), xWindow);
    // Registered before the window is mapped, so that the first Expose, MapNotify and FocusIn find
    // their window. The hints and the title also come first, because a window manager reads them
    // when the window is mapped.
    p->connection_->addWindow(xWindow, window);
    p->connection_->addPresenter(xWindow, p);
    p->applyHints();
    p->windowTitleChanged();
    XMapWindow(display, xWindow);
    if (kind == X11WindowKind::fullscreen || kind == X11WindowKind::popUpMenu) {
        // The window manager does not handle these kinds, so nobody else would put them on top.
        XRaiseWindow(display, xWindow);
    }
    // The pointer can be grabbed only for a viewable window, so the mapping has to be done by the
    // server before the grab below.
    XSync(display, False);
    if (kind == X11WindowKind::popUpMenu) {
        // Not owner events: a press on any other window, ours included, is reported to the list
        // (outside its bounds), which closes it.
        p->grabsPointer_ =
            XGrabPointer(display, xWindow, False,
                         ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
        // The list is still shown without the grab; it just does not hear of presses on other
        // windows.
        if (!p->grabsPointer_) {
            log().error("The pop-up list cannot hold the pointer");
        }
        XSync(display, False);
    }
    window->setPresenter(p);
    window->orderFront();
    return p;
}

// Sends the close protocol and size limits that follow from the window's style. It is called again
// after a change of style or frame, because the limits hold the current size in pixels.
void X11WindowPresenter::applyHints() {
    auto window = this->window();
    if (!window) {
        return;
    }
    auto* display = static_cast<Display*>(connection_->display());
    const auto w = static_cast<Window>(xWindow_);
    if (window->styleMask() & NSWindowStyle::closable) {
        Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        // With this protocol the manager sends a message, which ends up in closeRequested, in
        // place of closing the window by force. The other branch clears the list for windows that
        // cannot be closed.
        XSetWMProtocols(display, w, &deleteWindow, 1);
    } else {
        XSetWMProtocols(display, w, nullptr, 0);
    }
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
        const CGSize pixels = window->pixelSize();
        hints->flags = PPosition | USPosition;
        if (!(window->styleMask() & NSWindowStyle::resizable)) {
            hints->flags |= PMinSize | PMaxSize;
            // Equal minimum and maximum sizes are how a window manager is told that a window
            // cannot be resized.
            hints->min_width = hints->max_width = static_cast<int>(std::lround(pixels.width));
            hints->min_height = hints->max_height = static_cast<int>(std::lround(pixels.height));
        }
        XSetWMNormalHints(display, w, hints);
        XFree(hints);
    }
}

void X11WindowPresenter::windowTitleChanged() {
    auto window = this->window();
    if (!window || !ownsWindow_) {
        return;
    }
    auto* display = static_cast<Display*>(connection_->display());
    // A sheet goes by its parent's name.
    auto parent = window->sheetParent();
    std::string title = parent ? parent->title() : window->title();
    if (title.empty()) {
        title = "Floxwyn";
    }
    // WM_NAME is for older window managers; the UTF-8 property after it carries titles beyond
    // Latin-1 exactly. Its length is in bytes, not characters.
    XStoreName(display, static_cast<Window>(xWindow_), title.c_str());
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, static_cast<Window>(xWindow_), name, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XFlush(display);
}

// Sends the NSWindow's frame to the X window. The server answers with a ConfigureNotify of the
// same size, which resizeWindow recognises and ignores.
void X11WindowPresenter::windowFrameChanged() {
    auto window = this->window();
    if (!window || !ownsWindow_) {
        return;
    }
    auto* display = static_cast<Display*>(connection_->display());
    const CGSize pixels = window->pixelSize();
    const CGFloat scale = window->backingScaleFactor();
    const int rootHeight = DisplayHeight(display, DefaultScreen(display));
    const auto width = static_cast<unsigned>(std::max(1L, std::lround(pixels.width)));
    const auto height = static_cast<unsigned>(std::max(1L, std::lround(pixels.height)));
    const auto x = static_cast<int>(std::lround(window->frame().origin.x * scale));
    const auto y = rootHeight - static_cast<int>(std::lround(window->frame().origin.y * scale)) -
                   static_cast<int>(height);
    // Comes before the resize: the old limits of a window with a fixed size would let the manager
    // refuse the new one.
    applyHints();
    XMoveResizeWindow(display, static_cast<Window>(xWindow_), x, y, width, height);
    XFlush(display);
}

void X11WindowPresenter::windowVisibilityChanged() {
    auto window = this->window();
    if (!window || !ownsWindow_) {
        return;
    }
    auto* display = static_cast<Display*>(connection_->display());
    if (window->isVisible()) {
        XMapRaised(display, static_cast<Window>(xWindow_));
    } else {
        // The grab is given up as the list is hidden, so that other windows get their clicks
        // again. Clearing the flag keeps the destructor from releasing it a second time; showing
        // the window again does not take a new grab.
        if (grabsPointer_) {
            XUngrabPointer(display, CurrentTime);
            grabsPointer_ = false;
        }
        XUnmapWindow(display, static_cast<Window>(xWindow_));
    }
    XFlush(display);
}

void X11WindowPresenter::windowStyleChanged() {
    applyHints();
    XFlush(static_cast<Display*>(connection_->display()));
}

// Gives the keyboard focus now if the window can be seen, and otherwise remembers the wish for
// mapped(). The map state is asked from the server, because a manager may map the window well
// after XMapWindow.
void X11WindowPresenter::windowWantsFocus() {
    auto* display = static_cast<Display*>(connection_->display());
    XWindowAttributes attributes{};
    XSync(display, False);
    if (!XGetWindowAttributes(display, static_cast<Window>(xWindow_), &attributes) ||
        attributes.map_state != IsViewable) {
        // A window manager maps it later: the focus follows at its MapNotify.
        wantsFocus_ = true;
        return;
    }
    // Cleared before the attempt, so one that fails is not repeated at the next MapNotify.
    wantsFocus_ = false;
    connection_->focus(xWindow_);
}

void X11WindowPresenter::mapped() {
    auto window = this->window();
    // Another window may have become key while this one waited to be mapped; then the focus is
    // left where it is.
    if (wantsFocus_ && window && window->isKeyWindow()) {
        windowWantsFocus();
    }
}

void X11WindowPresenter::closeRequested() {
    if (auto window = this->window()) {
        // Goes through the window's own closing path, so the X window stays until the application
        // really lets go of it.
        window->performClose();
    }
}

std::shared_ptr<WindowPresenter>
X11WindowServer::makePresenter(const std::shared_ptr<NSWindow>& window) {
    // The window's level alone decides: pop-up level and above gets the kind that grabs the
    // pointer. Fullscreen windows are not made on this path but by calling make directly.
    return X11WindowPresenter::make(window, device_, connection_,
                                    window->level() >= NSWindowLevels::popUpMenu
                                        ? X11WindowKind::popUpMenu
                                        : X11WindowKind::ordinary);
}

X11WindowPresenter::~X11WindowPresenter() {
    // The surface goes first (the base destroys the compositor on the GPU thread), then the
    // window, from the base's destructor order: destroy the window last.
    auto* display = static_cast<Display*>(connection_->display());
    const auto w = static_cast<Window>(xWindow_);
    // Ask the base to drop GL objects now, so the window outlives its surface.
    device()->worker().runSync([this] { compositor().release(); });
    // On a dead connection there is nothing left to clean up on the server, and XSync would wait
    // for an answer that cannot come.
    if (!connection_->isLost()) {
        if (grabsPointer_) {
            XUngrabPointer(display, CurrentTime);
        }
        // A window another client destroyed is not destroyed again.
        if (ownsWindow_ && !connection_->windowIsGone(xWindow_)) {
            XDestroyWindow(display, w);
        }
        // Errors of requests still on their way come while the window is known here, so that
        // one about a window gone is not logged.
        XSync(display, False);
    }
    // Last, because the errors fetched by the sync above are matched against this entry. Events
    // that are still queued for the id are dropped from now on.
    connection_->removeWindow(xWindow_);
}

} // namespace plat
