/*
 * Runs a screen saver's views outside a desktop's own saver host: in X windows, in a window that
 * already exists, or offscreen. One of the setUp calls fills displays_ through addDisplay(), which
 * ties together a view, its window and a presenter. run() then starts the views and drives frame()
 * from a repeating timer on the main run loop until a frame limit, a stop request, a signal, a
 * vanished display or a failed write ends it. Stop requests only set flags that the timer's tick
 * reads; stop() does the teardown, at the latest from the destructor.
 */
#include "host/Host.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstring>
#include <system_error>

#include "platform/appkit/X11Presenter.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/dispatch/Timer.hpp"
#include "platform/foundation/ProcessInfo.hpp"
#include "platform/gpu/Metal.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/TextForms.hpp"
#include "platform/screensaver/PrincipalClassRegistry.hpp"

namespace fs = std::filesystem;

namespace floxwyn::host {

namespace {

const plat::Logger& log() {
    static const plat::Logger logger("floxwyn", "host");
    return logger;
}

// The pace of the host's frames when no view asks for one.
constexpr double defaultTick = 1.0 / 30.0;

// How long a signalled stop may take before the program ends at once.
constexpr unsigned signalledStopSeconds = 10;
// How long an end for a display that went away may take: nothing waits on a dead connection,
// so it is quick unless something does after all.
constexpr unsigned goneDisplayStopSeconds = 3;

// Number of the last termination signal, 0 while there has been none. It is written inside a
// signal handler, where a lock-free atomic is required: a lock held by the interrupted thread
// could block the handler for good.
std::atomic<int> terminationSignalled{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The first signal only records itself and arms an alarm, whose default action ends the process if
// the orderly stop takes too long. A second one finds a non-zero number, restores the default
// action and raises itself again, so pressing Ctrl-C twice ends the program without waiting. Only
// async-signal-safe work belongs here.
void onTerminationSignal(int number) {
    if (terminationSignalled.exchange(number) != 0) {
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    // A texture build under way gives up, so that a stop during start-up is quick too.
    plat::ProcessInfo::setTerminationRequested();
    ::alarm(signalledStopSeconds);
}

// A window of that size in the middle of the monitor, cut down to the monitor's size: a larger one
// would leave its top, a sheet hung from it or its right edge off the screen.
plat::CGRect windowFrameOn(const plat::NSScreenRef& screen, const plat::CGSize& size) {
    // Without a monitor there is nothing to centre on or fit to, so the size is taken as asked.
    if (!screen) {
        return plat::CGRect(plat::CGPoint::zero, size);
    }
    const plat::CGRect area = screen->frame();
    const plat::CGSize fitted(std::min(size.width, area.size.width),
                              std::min(size.height, area.size.height));
    if (fitted != size) {
        log().notice("The window of %{public}s points is larger than the monitor \"%{public}s\" "
                     "(%{public}s): it opens at %{public}s",
                     plat::format("%gx%g", size.width, size.height), screen->localizedName(),
                     plat::format("%gx%g", area.size.width, area.size.height),
                     plat::format("%gx%g", fitted.width, fitted.height));
    }
    // Half of the leftover space goes on each side: 800x600 on a 1920x1080 monitor at the origin
    // opens at (560, 240). The monitor's own origin is added so that this also holds for one
    // placed elsewhere.
    return plat::CGRect(area.origin.x + (area.size.width - fitted.width) / 2,
                        area.origin.y + (area.size.height - fitted.height) / 2, fitted.width,
                        fitted.height);
}

} // namespace

Host::Host(std::string principalClass, std::shared_ptr<plat::MTLDevice> device)
    : principalClass_(std::move(principalClass))
    , device_(std::move(device)) {}

Host::~Host() {
    stop();
}

// Makes one view with its window and presenter, and appends them to displays_ only when all of
// that worked. A failure therefore adds no half-made entry, while displays added earlier stay.
// connection_, existingWindow_ and fullscreen_ must be set before the call, since makePresenter()
// chooses by them.
bool Host::addDisplay(std::string name, const plat::CGRect& frame, plat::NSScreenRef screen,
                      bool isPreview, std::string* error) {
    // A stop during start-up: the displays set up so far are stopped as they are.
    if (terminationRequested()) {
        if (error) {
            *error = "stopped by a signal during start-up";
        }
        return false;
    }
    // The view fills its window, so it gets the size at a zero origin; the position belongs to the
    // window's frame.
    auto made = plat::PrincipalClassRegistry::make(
        principalClass_, plat::CGRect(plat::CGPoint::zero, frame.size), isPreview);
    // Two different failures: an empty result means the class name is not registered, a null view
    // inside it means the class was found but made nothing. The message below tells them apart.
    if (!made || !*made) {
        if (error) {
            *error = made ? "the principal class \"" + principalClass_ + "\" made no view"
                          : "no principal class \"" + principalClass_ + "\" is registered";
        }
        return false;
    }
    Display display;
    display.name = std::move(name);
    display.screen = std::move(screen);
    display.isPreview = isPreview;
    display.window =
        std::make_shared<plat::NSWindow>(frame, plat::NSWindowStyle::borderless, display.screen);
    display.view = *made;
    // The handler holds a bare pointer to this host, so stop() has to clear it before the host
    // goes away.
    display.view->setStopRequestHandler([this] { requestStop(); });
    display.window->setContentView(display.view);
    display.window->makeFirstResponder(display.view);
    display.window->orderFront();
    display.presenter = makePresenter(display.window);
    // A missing presenter is an error only with an X connection. A headless host without a GPU
    // device goes on with views that are animated but not drawn.
    if (connection_ && !display.presenter) {
        if (error) {
            *error = "cannot make an X window (is the GPU device on this display?)";
        }
        return false;
    }
    if (display.presenter) {
        display.window->setPresenter(display.presenter);
    }
    displays_.push_back(std::move(display));
    return true;
}

// The order of the tests matters: an existing window wins over making a new one, and offscreen
// drawing is what remains when there is no connection. No device means no presenter in any mode.
std::shared_ptr<plat::WindowPresenter> Host::makePresenter(const plat::NSWindowRef& window) {
    if (!device_) {
        return nullptr;
    }
    if (connection_ && existingWindow_) {
        return plat::X11WindowPresenter::makeForWindow(window, device_, connection_,
                                                       existingWindow_);
    }
    if (connection_) {
        return plat::X11WindowPresenter::make(window, device_, connection_,
                                              fullscreen_ ? plat::X11WindowKind::fullscreen
                                                          : plat::X11WindowKind::ordinary);
    }
    return plat::WindowPresenter::makeOffscreen(window, device_);
}

bool Host::setUpWindow(std::shared_ptr<plat::X11Connection> connection, const plat::CGSize& size,
                       bool preview, std::string* error) {
    // Stored first because addDisplay() makes an X window only when connection_ is set.
    connection_ = std::move(connection);
    auto screens = connection_->screens(backingScaleFactor_);
    plat::NSScreen::setScreens(screens);
    auto screen = screens.empty() ? nullptr : screens.front();
    // The window in the middle of the first monitor, the preview in its upper right corner.
    const plat::CGRect area = screen ? screen->frame() : plat::CGRect(plat::CGPoint::zero, size);
    if (!addDisplay("window", windowFrameOn(screen, size), screen, false, error)) {
        return false;
    }
    // A window manager may let the user resize it; the saver follows its size.
    auto& window = displays_.back().window;
    window->setStyleMask(window->styleMask() | plat::NSWindowStyle::resizable);
    // The y axis points up, so adding the height difference moves the preview to the top. The max
    // keeps the offsets from going negative on a monitor smaller than the preview, which then
    // starts at the monitor's origin.
    const plat::CGRect previewFrame(
        area.origin.x + std::max(0.0, area.size.width - previewSize.width),
        area.origin.y + std::max(0.0, area.size.height - previewSize.height), previewSize.width,
        previewSize.height);
    if (preview && !addDisplay("preview", previewFrame, screen, true, error)) {
        return false;
    }
    for (auto& display : displays_) {
        display.window->setBackingScaleFactor(screen ? screen->backingScaleFactor() : 1.0);
    }
    // Event delivery starts last, when the windows and their scale factors are in place.
    connection_->dispatchEventsOn(plat::RunLoop::main());
    return true;
}

// Shows the saver in one window, made as a preview, and hangs its configure sheet from it. If the
// saver has no sheet the call fails with the window already in displays_; stop() takes it down.
bool Host::setUpConfigure(std::shared_ptr<plat::X11Connection> connection, const plat::CGSize& size,
                          std::string* error) {
    connection_ = std::move(connection);
    auto screens = connection_->screens(backingScaleFactor_);
    plat::NSScreen::setScreens(screens);
    auto screen = screens.empty() ? nullptr : screens.front();
    if (!addDisplay("window", windowFrameOn(screen, size), screen, true, error)) {
        return false;
    }
    auto& display = displays_.front();
    display.window->setBackingScaleFactor(screen ? screen->backingScaleFactor() : 1.0);
    // The sheet and the windows it opens get X windows of their own.
    plat::WindowServer::install(std::make_shared<plat::X11WindowServer>(device_, connection_));
    connection_->dispatchEventsOn(plat::RunLoop::main());
    if (!display.view->hasConfigureSheet()) {
        if (error) {
            *error = "the saver has no configure sheet";
        }
        return false;
    }
    auto sheet = display.view->configureSheet();
    if (!sheet) {
        if (error) {
            *error = "the saver gave no configure sheet";
        }
        return false;
    }
    // The completion handler just logs the code; closing the sheet does not by itself end the run.
    display.window->beginSheet(sheet, [](plat::NSModalResponse code) {
        log().notice("The configure sheet ended with return code %{public}lld",
                     static_cast<long long>(code));
    });
    return true;
}

bool Host::setUpExistingWindow(std::shared_ptr<plat::X11Connection> connection,
                               std::uint64_t xWindow, std::string* error) {
    return setUpForeignWindow("window", std::move(connection), xWindow, error);
}

bool Host::setUpRoot(std::shared_ptr<plat::X11Connection> connection, std::string* error) {
    // Read before the next line moves the connection away.
    const auto root = connection->rootWindow();
    return setUpForeignWindow("root", std::move(connection), root, error);
}

// Makes one window per monitor, the first being the main display, and an optional preview over it.
// With no monitors it adds nothing, not even the preview, and still succeeds.
bool Host::setUpFullscreen(std::shared_ptr<plat::X11Connection> connection, bool preview,
                           std::string* error) {
    connection_ = std::move(connection);
    // Must be set before the loop: makePresenter() reads it to choose the kind of X window.
    fullscreen_ = true;
    auto screens = connection_->screens(backingScaleFactor_);
    plat::NSScreen::setScreens(screens);
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (!addDisplay(plat::format("display-%zu", i + 1), screens[i]->frame(), screens[i], false,
                        error)) {
            return false;
        }
    }
    if (preview && !screens.empty()) {
        // Made last, so it stays above the main monitor's window.
        const plat::CGRect area = screens.front()->frame();
        const plat::CGRect frame(area.origin.x + std::max(0.0, area.size.width - previewSize.width),
                                 area.origin.y +
                                     std::max(0.0, area.size.height - previewSize.height),
                                 previewSize.width, previewSize.height);
        if (!addDisplay("preview", frame, screens.front(), true, error)) {
            return false;
        }
    }
    // Where monitors overlap, the main display's window stays above the other displays' (and
    // the preview above it).
    std::vector<std::uint64_t> stack;
    // Builds the order from top to bottom. Previews go to the front and the others to the back, so
    // display-1, display-2, preview becomes preview, display-1, display-2.
    for (const auto& display : displays_) {
        if (auto x11 = std::dynamic_pointer_cast<plat::X11WindowPresenter>(display.presenter)) {
            stack.insert(display.isPreview ? stack.begin() : stack.end(), x11->xWindow());
        }
    }
    connection_->keepStacked(std::move(stack));
    // Nobody gives an override-redirect window the focus: the main display takes it.
    if (!displays_.empty()) {
        if (auto x11 =
                std::dynamic_pointer_cast<plat::X11WindowPresenter>(displays_.front().presenter)) {
            connection_->focus(x11->xWindow());
        }
    }
    connection_->dispatchEventsOn(plat::RunLoop::main());
    return true;
}

// Zero, negative, infinite and NaN factors are ignored and the previous one stays, because window
// sizes are divided by it. Call it before a setUp method, which reads the factor for the screens.
void Host::setBackingScaleFactor(double factor) {
    if (factor > 0 && std::isfinite(factor)) {
        backingScaleFactor_ = factor;
    }
}

// Shared by the existing-window and root modes. The size is asked for first, so a window id that
// does not exist fails before any view is made.
bool Host::setUpForeignWindow(std::string name, std::shared_ptr<plat::X11Connection> connection,
                              std::uint64_t xWindow, std::string* error) {
    connection_ = std::move(connection);
    const auto size = connection_->windowPixelSize(xWindow);
    if (!size) {
        if (error) {
            *error = plat::format("there is no X window 0x%llx",
                                  static_cast<unsigned long long>(xWindow));
        }
        return false;
    }
    // From here on makePresenter() attaches to this window instead of creating one, so it must be
    // set before addDisplay().
    existingWindow_ = xWindow;
    auto screens = connection_->screens(backingScaleFactor_);
    plat::NSScreen::setScreens(screens);
    auto screen = screens.empty() ? nullptr : screens.front();
    // X reports pixels while views are laid out in points: 3840x2160 pixels at a factor of 2 give
    // a view of 1920x1080 points.
    const plat::CGSize points(size->width / backingScaleFactor_,
                              size->height / backingScaleFactor_);
    if (!addDisplay(std::move(name), plat::CGRect(plat::CGPoint::zero, points), screen, false,
                    error)) {
        return false;
    }
    displays_.front().window->setBackingScaleFactor(backingScaleFactor_);
    connection_->dispatchEventsOn(plat::RunLoop::main());
    return true;
}

// Needs no X connection: connection_ is left alone, so presenters draw offscreen. One virtual
// monitor is made per size, all at scale 1.
bool Host::setUpHeadless(const std::vector<plat::CGSize>& sizes, bool preview, std::string* error) {
    std::vector<plat::NSScreenRef> screens;
    double x = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        screens.push_back(std::make_shared<plat::NSScreen>(
            plat::CGRect(x, 0, sizes[i].width, sizes[i].height), 1.0,
            static_cast<std::uint32_t>(i + 1), plat::format("Virtual %zu", i + 1)));
        // Places the monitors side by side: widths 1920 and 1280 start at x = 0 and x = 1920, so
        // they do not overlap.
        x += sizes[i].width;
    }
    plat::NSScreen::setScreens(screens);
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (!addDisplay(plat::format("display-%zu", i + 1), screens[i]->frame(), screens[i], false,
                        error)) {
            return false;
        }
    }
    if (preview && !addDisplay("preview", plat::CGRect(plat::CGPoint::zero, previewSize),
                               screens.empty() ? nullptr : screens.front(), true, error)) {
        return false;
    }
    return true;
}

// An index past the last display is ignored, so this has to come after the displays are set up.
void Host::setFocusedDisplay(std::size_t index) {
    if (index < displays_.size()) {
        focused_ = index;
    }
}

// Takes effect once, and not at all after stop(), when the views are gone.
void Host::start() {
    if (started_ || stopped_) {
        return;
    }
    started_ = true;
    for (auto& display : displays_) {
        display.view->startAnimation();
    }
}

// The fastest view sets the pace: intervals of 1/60 and 1/30 give 1/60. If no view asks for frames
// the default applies, and the floor of 1/240 keeps a tiny or zero interval from making the timer
// spin.
double Host::tickInterval() const {
    double tick = plat::ScreenSaverView::never;
    for (const auto& display : displays_) {
        tick = std::min(tick, display.view->animationTimeInterval());
    }
    return tick == plat::ScreenSaverView::never ? defaultTick : std::max(tick, 1.0 / 240.0);
}

// Animates the views that are due, then presents all displays, then writes pictures if asked. The
// result is false only when a picture could not be written.
bool Host::frame() {
    const double tick = tickInterval();
    ++frameCount_;
    for (auto& display : displays_) {
        const double interval = display.view->animationTimeInterval();
        if (!display.view->isAnimating() || interval == plat::ScreenSaverView::never) {
            continue;
        }
        // A view slower than the host's pace is animated on every n-th frame.
        const auto every =
            std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(interval / tick)));
        // Subtracting one makes every animating view due on frame 1. With a tick of 1/60 and an
        // interval of 1/30, every is 2 and the view moves on frames 1, 3, 5. Ratios are rounded,
        // so an interval of 1/25 (2.4 ticks) also moves on every second frame.
        if ((frameCount_ - 1) % every == 0) {
            display.view->animateOneFrame();
            ++display.animatedFrames;
        }
        // A view may ask for a stop while it animates. The remaining views are skipped, but what
        // has been drawn is still presented and written.
        if (stopRequested_) {
            break;
        }
    }
    // A still picture is not composited and sent to the X server again.
    for (auto& display : displays_) {
        if (display.presenter) {
            display.presenter->presentIfNeeded();
        }
    }
    return writeFrames();
}

bool Host::writeFrames() {
    // With every at 10, frames 10, 20, 30 are written. run() raises a zero to 1, since the
    // remainder by zero is undefined.
    if (!runOptions_.outDir || frameCount_ % runOptions_.every != 0) {
        return true;
    }
    bool ok = true;
    for (auto& display : displays_) {
        if (!display.presenter) {
            continue;
        }
        const auto path = *runOptions_.outDir /
                          plat::format("%s-frame-%06zu.png", display.name.c_str(), frameCount_);
        // The presenter's line names the frame and the cause.
        if (!display.presenter->writePNG(path.string())) {
            ok = false;
        }
    }
    return ok;
}

// Blocks until the run ends. The result is false for an unusable output folder, a failed picture
// or a lost X connection; a stop by signal or request counts as success.
bool Host::run(const RunOptions& options) {
    runOptions_ = options;
    if (runOptions_.every == 0) {
        runOptions_.every = 1;
    }
    if (runOptions_.outDir) {
        // Checked before start(), so that a bad folder is reported before any view begins to
        // animate.
        std::error_code ec;
        fs::create_directories(*runOptions_.outDir, ec);
        if (ec || !fs::is_directory(*runOptions_.outDir)) {
            log().error("Cannot make the folder %{public}s", runOptions_.outDir->string().c_str());
            return false;
        }
    }
    // A signal that came during set-up ends the run here, without starting the views.
    if (terminationRequested()) {
        stopRequested_ = true;
    } else {
        start();
    }
    bool ok = true;
    auto loop = plat::RunLoop::main();
    // The checks go from outside causes to inside ones: signal, vanished display, pending stop,
    // and only then a new frame. The closure refers to the local ok, so the timer must not fire
    // after this method returns.
    auto tick = [this, &ok, loop](plat::Timer&) {
        if (terminationRequested()) {
            stopRequested_ = true;
        }
        if (!stopRequested_ && displayGone()) {
            // The X layer has said which window or connection; what is left is to end.
            stopRequested_ = true;
            ::alarm(goneDisplayStopSeconds);
        }
        if (stopRequested_) {
            loop->stop();
            return;
        }
        if (!frame()) {
            ok = false;
            loop->stop();
            return;
        }
        // Looks at the flag again because a view may have set it during the frame, which saves
        // waiting for another tick. run() does not reset frameCount_, so the limit counts all
        // frames this host has made.
        if (stopRequested_ || (runOptions_.frames && frameCount_ >= *runOptions_.frames)) {
            loop->stop();
        }
    };
    // Read after start(), so an interval that a view sets while starting is taken into account.
    timer_ = plat::Timer::make(tickInterval(), true, tick);
    loop->add(timer_);
    // With a stop already pending the loop is not entered, since it would have to wait for the
    // first tick to leave it.
    if (!stopRequested_) {
        loop->run();
    }
    // Ends the timer before ok and the closure's other captures go out of scope.
    timer_->invalidate();
    timer_.reset();
    // Only a lost connection turns the result to failure. A single window that was closed also
    // ends the run, but as an ordinary end.
    if (displayLost()) {
        ok = false;
    }
    // What reached each display: the frames its presenter composited.
    std::string counts;
    for (const auto& display : displays_) {
        const auto drawn = display.presenter ? display.presenter->compositedFrames() : 0;
        counts += plat::format("%s%s %llu", counts.empty() ? "" : ", ", display.name.c_str(),
                               static_cast<unsigned long long>(drawn));
    }
    log().notice("Ran %{public}zu frames; frames drawn: %{public}s", frameCount_, counts);
    return ok;
}

// Call it early: until then these signals keep their previous action, and terminationRequested()
// has nothing to report.
void Host::stopOnTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Reads and writes under way go on: a cut read of the texture cache would count as damage.
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(number, &action, nullptr);
    }
    // With SIGPIPE ignored, writing to a closed pipe or socket fails with EPIPE instead of ending
    // the program.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
    // A file-size limit then fails the write with EFBIG, which the writers report, instead of
    // ending the program.
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

// Logs the signal here because the handler itself must not: logging is not async-signal-safe. The
// exchange lets one caller write the line, however often this is polled.
bool Host::terminationRequested() {
    const int number = terminationSignalled.load();
    if (number == 0) {
        return false;
    }
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true)) {
        // Returns null for a number it does not know, hence the "?" below.
        const char* name = sigabbrev_np(number);
        log().notice("Ending on SIG%{public}s", name ? name : "?");
    }
    return true;
}

bool Host::displayLost() const {
    return connection_ && connection_->isLost();
}

// One vanished window is enough, even if other displays remain. Offscreen presenters and displays
// without one fail the cast and do not count.
bool Host::displayGone() const {
    if (displayLost()) {
        return true;
    }
    return std::any_of(displays_.begin(), displays_.end(), [](const Display& display) {
        const auto x11 = std::dynamic_pointer_cast<plat::X11WindowPresenter>(display.presenter);
        return x11 && x11->windowIsGone();
    });
}

void Host::requestStop() {
    // The next tick ends the run: the loop may not be running now.
    stopRequested_ = true;
}

// Keys go to the focused display alone. After stop() the list is empty, so late events are dropped
// here.
void Host::deliverKey(const plat::NSEventRef& event) {
    if (!event || focused_ >= displays_.size()) {
        return;
    }
    auto& window = displays_[focused_].window;
    event->setWindow(window);
    window->sendEvent(event);
}

void Host::stop() {
    if (stopped_) {
        return;
    }
    // Set before the teardown, so a call to stop() from within it returns at once.
    stopped_ = true;
    if (started_) {
        // All views stop animating before the first one is taken apart; views that were not
        // started are not told to stop.
        for (auto& display : displays_) {
            display.view->stopAnimation();
        }
    }
    // Undoes addDisplay(): the handler pointing at this host goes first, then view and window let
    // go of each other and of the presenter, and last this host drops its own references. Clearing
    // the links first keeps a window that something else still holds from keeping its view or
    // presenter with it.
    for (auto& display : displays_) {
        display.view->setStopRequestHandler(nullptr);
        display.view->removeFromSuperview();
        display.window->setContentView(nullptr);
        display.window->setPresenter(nullptr);
        display.presenter.reset();
        display.view.reset();
        display.window.reset();
    }
    displays_.clear();
}

} // namespace floxwyn::host
