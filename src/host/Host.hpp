#pragma once
// The screen-saver host: one principal-class view per display (the first the main display) and
// an optional preview, each the content view of its own window, started before the first frame,
// animated at their animationTimeInterval from the main run loop and stopped and destroyed in
// order on exit. A key goes to the view of the display that has focus; a key the view hands to
// its default handling ends the run.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/NSEvent.hpp"
#include "platform/appkit/NSScreen.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/WindowPresenter.hpp"
#include "platform/screensaver/ScreenSaverView.hpp"

namespace plat {
class MTLDevice;
class Timer;
class X11Connection;
} // namespace plat

namespace floxwyn::host {

// The preview is narrower than 350 points, as a settings pane's preview would be.
inline const plat::CGSize previewSize{320, 200};

struct Display {
    std::string name; // "display-1", "display-2", ..., "preview"
    plat::NSScreenRef screen;
    plat::NSWindowRef window;
    plat::ScreenSaverViewRef view;
    std::shared_ptr<plat::WindowPresenter> presenter;
    bool isPreview = false;
    std::size_t animatedFrames = 0;
};

struct RunOptions {
    std::optional<std::size_t> frames;
    std::optional<std::filesystem::path> outDir;
    std::size_t every = 1;
};

class Host final {
public:
    Host(std::string principalClass, std::shared_ptr<plat::MTLDevice> device);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Virtual screens of these sizes side by side (the first the main screen), a window and a
    // view on each, and the preview when asked; false with the reason when a view cannot be
    // made.
    bool setUpHeadless(const std::vector<plat::CGSize>& sizes, bool preview, std::string* error);
    // One ordinary X window of that size in the middle of the connection's first monitor, cut
    // down to the monitor's size (a log line says so), and a preview window when asked; keys of
    // the windows reach their views through the main run loop.
    bool setUpWindow(std::shared_ptr<plat::X11Connection> connection, const plat::CGSize& size,
                     bool preview, std::string* error);
    // The one view draws into an existing X window (--window-id, XSCREENSAVER_WINDOW), of the
    // window's size.
    bool setUpExistingWindow(std::shared_ptr<plat::X11Connection> connection, std::uint64_t xWindow,
                             std::string* error);
    // One borderless window above the others on each of the connection's screens (a mirror
    // gets none; the main display's window is kept above the others'), the pointer hidden, a view
    // of the monitor's size in each (the primary, or else the first listed, is the main display
    // and gets the keyboard focus), and the preview in the main monitor's upper right corner
    // when asked.
    bool setUpFullscreen(std::shared_ptr<plat::X11Connection> connection, bool preview,
                         std::string* error);
    // The one view draws into the root window of the default screen (--root).
    bool setUpRoot(std::shared_ptr<plat::X11Connection> connection, std::string* error);

    // --configure: one ordinary X window placed as setUpWindow places it, whose view is a
    // preview view, with the view's configure sheet begun on it (the sheet's return code is
    // logged); after the sheet ends, the window runs on as with setUpWindow. False with the
    // reason when the view has no sheet.
    bool setUpConfigure(std::shared_ptr<plat::X11Connection> connection, const plat::CGSize& size,
                        std::string* error);

    // The backing scale factor of X displays (1 unless told); set before a setUp call.
    void setBackingScaleFactor(double factor);

    const std::vector<Display>& displays() const { return displays_; }
    std::size_t focusedDisplay() const { return focused_; }
    void setFocusedDisplay(std::size_t index);

    // startAnimation() on every view, in order.
    void start();
    // One host frame: animates the views that are due, presents every window and writes the
    // PNG frames; returns false when a frame could not be written.
    bool frame();
    std::size_t frameCount() const { return frameCount_; }

    // Runs the main run loop until the frame limit, a stop request or stop of the loop, or until
    // a display's X window is destroyed by another client or the X connection is lost; false
    // when something failed on the way (a frame that could not be written, the lost connection).
    // Once a display has gone, the end may take a few seconds before the program ends at once.
    bool run(const RunOptions& options);
    void requestStop();
    bool stopRequested() const { return stopRequested_; }
    // The X server went away under the run (its connection is lost): the run ended for it.
    bool displayLost() const;

    // From the start of the program: SIGTERM, SIGINT and SIGHUP end a running host after the
    // current frame, as a stop request does, so the views stop and the program exits normally.
    // During start-up a texture build under way gives up (keeping nothing of it), a cache read
    // runs to its end, and no further display is set up. A second signal, or a stop that takes
    // more than a few seconds, ends the program at once. SIGPIPE is ignored: a closed standard
    // error must not end the saver; so is SIGXFSZ: a write past the file-size limit fails with
    // EFBIG instead.
    static void stopOnTerminationSignals();
    // Whether such a signal came; the first answer that says so logs which one.
    static bool terminationRequested();

    // To the focused display's window, which hands it to its first responder (the view).
    void deliverKey(const plat::NSEventRef& event);

    // stopAnimation() on every started view, then the views leave their windows and are
    // released, in display order. Runs once; the destructor calls it too.
    void stop();

private:
    bool addDisplay(std::string name, const plat::CGRect& frame, plat::NSScreenRef screen,
                    bool isPreview, std::string* error);
    std::shared_ptr<plat::WindowPresenter> makePresenter(const plat::NSWindowRef& window);
    bool setUpForeignWindow(std::string name, std::shared_ptr<plat::X11Connection> connection,
                            std::uint64_t xWindow, std::string* error);
    double tickInterval() const;
    // A display's X window destroyed by another client, or the connection lost: nothing is left
    // to draw on.
    bool displayGone() const;
    bool writeFrames();

    std::string principalClass_;
    std::shared_ptr<plat::MTLDevice> device_;
    std::shared_ptr<plat::X11Connection> connection_;
    std::uint64_t existingWindow_ = 0;
    bool fullscreen_ = false;
    double backingScaleFactor_ = 1.0;
    std::vector<Display> displays_;
    std::size_t focused_ = 0;
    std::size_t frameCount_ = 0;
    bool started_ = false;
    bool stopped_ = false;
    bool stopRequested_ = false;
    RunOptions runOptions_;
    std::shared_ptr<plat::Timer> timer_;
};

} // namespace floxwyn::host
