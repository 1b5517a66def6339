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
//
// Mouse events (windows the presenter makes, not foreign ones): buttons 1, 3 and 2 give the
// left, right and other mouse-down and mouse-up events, with click counts (a press of the same
// button within half a second and four points of the last one counts on); motion gives drags
// while a button is held and moves otherwise; buttons 4 and 5 (6 and 7) give wheel events of one
// line up and down (left and right); entering and leaving the window give entered and exited
// events. Locations are in the window's points, y up.
//
// Loss. A presenter's X window that another client destroys (a DestroyNotify, or a BadWindow or
// BadDrawable error naming it) is gone: it is drawn no more and windowIsGone() says so, with one
// log line. A connection whose X server ends (an I/O error of Xlib) is lost: Xlib's default of
// ending the process is replaced, every presenter of the connection stops drawing, and isLost()
// says so, with one log line. Other X errors are logged and the program goes on.
//
// Window management: the NSWindow's title is the X window's name (a sheet is named after its
// parent); closable windows take WM_DELETE_WINDOW, which asks the NSWindow to performClose; a
// window that is not resizable gets equal minimum and maximum size hints; a sheet's X window is
// transient for its parent's. A key window takes the input focus itself (there may be no window
// manager to give it), once its window is viewable; focus changes from elsewhere make the
// NSWindow key or resign it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/appkit/WindowPresenter.hpp"
#include "platform/appkit/WindowServer.hpp"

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
    // that backing scale factor (pixels / scale). A monitor whose rectangle lies within
    // another's mirrors it and is left out, with a log line: of two alike, the primary or else
    // the first listed stays; a primary within another makes that one the first.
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

    // Keeps these X windows stacked in this order, the first on top, now and after every map or
    // restack of one of them: where the windows of overlapping monitors meet, the main display's
    // stays in sight.
    void keepStacked(std::vector<std::uint64_t> topFirst);

    // The pixel size of an existing X window; std::nullopt when there is no such window.
    std::optional<CGSize> windowPixelSize(std::uint64_t xWindow) const;

    // Any thread. The X server's end, seen by Xlib or in the socket; from then on no X request
    // is sent.
    bool isLost() const;
    // Any thread. A presenter's X window destroyed by another client.
    bool windowIsGone(std::uint64_t xWindow) const;
    // From the X error handlers and events: true when the window is a presenter's.
    void connectionLost() const;
    bool windowGone(std::uint64_t xWindow, const char* how);

    // For presenters: key events of the X window go to the window.
    void addWindow(std::uint64_t xWindow, const std::shared_ptr<NSWindow>& window);
    void removeWindow(std::uint64_t xWindow);
    // The presenter of an X window made here, for its window-management events.
    void addPresenter(std::uint64_t xWindow, const std::weak_ptr<class X11WindowPresenter>& p);

    // The whole of a screen (XGetImage of the root window over its monitor); nullptr when it
    // cannot be read.
    std::shared_ptr<CGImage> captureScreen(const NSScreen& screen) const;
    // The process id the window manager names for the active window (_NET_ACTIVE_WINDOW, then
    // _NET_WM_PID); nothing without a window manager that sets them.
    std::optional<std::int64_t> activeWindowProcess() const;

    explicit X11Connection(void* display);

private:
    struct Keyboard;
    struct Pointer {
        unsigned button = 0;
        unsigned long time = 0;
        int x = 0, y = 0;
        std::int64_t count = 0;
    };
    void deliverPointerEvent(NSWindow& window, const void* xEvent);
    void restackIfNeeded();
    void* display_;
    std::unique_ptr<Keyboard> keyboard_;
    Pointer lastPress_;
    std::map<std::uint64_t, std::weak_ptr<NSWindow>> windows_;
    std::map<std::uint64_t, std::weak_ptr<class X11WindowPresenter>> presenters_;
    std::vector<std::uint64_t> stacked_; // top first
    std::uint64_t sourceID_ = 0;
    std::shared_ptr<Timer> timer_;
    std::weak_ptr<RunLoop> loop_;
    // An observation of the server's end, made by any thread.
    mutable std::atomic<bool> lost_{false};
    mutable std::mutex goneMutex_;
    std::set<std::uint64_t> gone_;
};

enum class X11WindowKind {
    ordinary,
    // Borderless, above the other windows, the pointer hidden over it: a screen saver's window
    // on one monitor.
    fullscreen,
    // Borderless and above the others, holding the pointer while it is shown: every press and
    // release, outside it too, comes to it (a pop-up menu's list).
    popUpMenu,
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
    const std::shared_ptr<X11Connection>& connection() const { return connection_; }
    // The X window was destroyed by another client, or the connection is lost: nothing more is
    // drawn; the owner of the window should end it.
    bool windowIsGone() const {
        return connection_->isLost() || connection_->windowIsGone(xWindow_);
    }

    void windowTitleChanged() override;
    void windowFrameChanged() override;
    void windowVisibilityChanged() override;
    void windowStyleChanged() override;
    void windowWantsFocus() override;
    // From the connection.
    void mapped();
    void closeRequested();

    X11WindowPresenter(const std::shared_ptr<NSWindow>& window, std::shared_ptr<MTLDevice> device,
                       std::unique_ptr<presenter::Compositor> compositor,
                       std::shared_ptr<X11Connection> connection, std::uint64_t xWindow,
                       bool ownsWindow = true);

private:
    void applyHints();
    std::shared_ptr<X11Connection> connection_;
    std::uint64_t xWindow_;
    bool ownsWindow_;
    bool wantsFocus_ = false;
    bool grabsPointer_ = false;
};

// Presenters for the windows the application shows: X windows on the connection, drawn by the
// device (which must have been started on that connection); windows of the pop-up menu level
// and above get popUpMenu windows.
class X11WindowServer final : public WindowServer {
public:
    X11WindowServer(std::shared_ptr<MTLDevice> device, std::shared_ptr<X11Connection> connection)
        : device_(std::move(device))
        , connection_(std::move(connection)) {}
    std::shared_ptr<WindowPresenter>
    makePresenter(const std::shared_ptr<NSWindow>& window) override;
    const std::shared_ptr<X11Connection>& connection() const { return connection_; }

private:
    std::shared_ptr<MTLDevice> device_;
    std::shared_ptr<X11Connection> connection_;
};

} // namespace plat
