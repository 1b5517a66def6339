#pragma once
// The X11 target of the window presenter: an X window with an EGL window surface in the GPU
// device's own context, swapped after every composite. The connection must be opened before
// the device starts (the device's EGL display is made on the X11 platform of this connection).
//
// Key events. The connection hands the key presses and releases of its presenters' X windows
// to those windows (NSWindow::sendEvent, so to the first responder) as NSEvents: the platform's
// virtual key code of the key's position (X11Keys.hpp), characters with every modifier applied
// (control gives control characters), characters ignoring modifiers but shift and caps lock,
// private-use characters for arrows and function keys, modifier flags (Shift, Lock, Control,
// the modifier holding Alt as option, the one holding Super as command, plus the function and
// numeric-pad flags of such keys), repeats of a key held down, and the server time in seconds.
// Modifier keys give flagsChanged events.
//
// Size changes. A ConfigureNotify of a presenter's X window that changes its pixel size gives
// the NSWindow the new size (in points, at its backing scale factor), which resizes the content
// view; the next present draws at the new size.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/WindowPresenter.hpp"

namespace plat {

class NSEvent;
class NSScreen;
class RunLoop;
class Timer;

class X11Connection final : public std::enable_shared_from_this<X11Connection> {
public:
    // nullptr (with a log line) when the display cannot be opened; "" means $DISPLAY.
    static std::shared_ptr<X11Connection> open(const std::string& displayName = "");
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    void* display() const { return display_; }
    // One screen per XRandR monitor (the whole root window when XRandR reports none), the
    // primary first, frames y up from the lower-left corner of the root window, in points of
    // that backing scale factor (pixels / scale).
    std::vector<std::shared_ptr<NSScreen>> screens(CGFloat backingScaleFactor = 1.0) const;
    // The root window of the default screen.
    std::uint64_t rootWindow() const;
    // Gives the X window the keyboard focus; false (with a log line) when it cannot take it.
    bool focus(std::uint64_t xWindow);

    // Main thread: reads every event the connection has, delivers key events and size changes;
    // returns how many key events reached a window.
    std::size_t dispatchPendingEvents();
    // From now on, dispatchPendingEvents() runs on the loop whenever the connection is readable,
    // and every 1/120 s for events another thread's requests have already read.
    void dispatchEventsOn(const std::shared_ptr<RunLoop>& loop);
    // The NSEvent of an XKeyEvent (KeyPress or KeyRelease); nullptr for other events.
    std::shared_ptr<NSEvent> keyEvent(const void* xKeyEvent);

    // The pixel size of an existing X window; std::nullopt when there is no such window.
    std::optional<CGSize> windowPixelSize(std::uint64_t xWindow) const;

    // For presenters: key events of the X window go to the window.
    void addWindow(std::uint64_t xWindow, const std::shared_ptr<NSWindow>& window);
    void removeWindow(std::uint64_t xWindow);

    explicit X11Connection(void* display);

private:
    struct Keyboard;
    void* display_;
    std::unique_ptr<Keyboard> keyboard_;
    std::map<std::uint64_t, std::weak_ptr<NSWindow>> windows_;
    std::uint64_t sourceID_ = 0;
    std::shared_ptr<Timer> timer_;
    std::weak_ptr<RunLoop> loop_;
};

enum class X11WindowKind {
    ordinary,
    // Borderless, above the other windows, the pointer hidden over it: a screen saver's window
    // on one monitor.
    fullscreen,
};

class X11WindowPresenter final : public WindowPresenter {
public:
    // A new mapped X window of the window's pixel size at the window's frame; nullptr when the
    // device is not on this connection or the window cannot be made.
    static std::shared_ptr<X11WindowPresenter> make(const std::shared_ptr<NSWindow>& window,
                                                    std::shared_ptr<MTLDevice> device,
                                                    std::shared_ptr<X11Connection> connection,
                                                    X11WindowKind kind = X11WindowKind::ordinary);
    // Draws into an existing X window that another program made and keeps (a screen-saver
    // daemon's, or the root window); the window should have the NSWindow's pixel size.
    static std::shared_ptr<X11WindowPresenter>
    makeForWindow(const std::shared_ptr<NSWindow>& window, std::shared_ptr<MTLDevice> device,
                  std::shared_ptr<X11Connection> connection, std::uint64_t xWindow);
    ~X11WindowPresenter() override;

    std::uint64_t xWindow() const { return xWindow_; }

    X11WindowPresenter(const std::shared_ptr<NSWindow>& window, std::shared_ptr<MTLDevice> device,
                       std::unique_ptr<presenter::Compositor> compositor,
                       std::shared_ptr<X11Connection> connection, std::uint64_t xWindow,
                       bool ownsWindow = true);

private:
    std::shared_ptr<X11Connection> connection_;
    std::uint64_t xWindow_;
    bool ownsWindow_;
};

} // namespace plat
