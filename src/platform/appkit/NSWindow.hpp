#pragma once
// Windows: a frame on a screen, a content view filling it, a backing scale factor and a first
// responder. Windows have no decorations of their own: the content rectangle is the frame (a
// window manager may add its own around an X window). A window presenter (WindowPresenter.hpp)
// turns the window into pixels; the window records that something changed.
//
// - Showing: a window ordered front without a presenter gets one from the installed window
//   server (WindowServer.hpp), if any, and is then presented from the main run loop whenever
//   something in it changed. The host's display windows keep the presenters it gives them.
// - Events (sendEvent): a key-down with Command goes first to performKeyEquivalent (the content
//   view tree), then to the first responder; other keys go to the first responder. A key-down
//   nobody takes reaches the window: Tab and Shift-Tab move along the key-view loop (the
//   enclosing clip views scroll the new key view into sight), any other key is offered to the
//   views as a key equivalent (so Return and Escape press the buttons whose key equivalents
//   they are), and only a key nobody takes beeps. A mouse-down goes to the
//   view hitTest finds (which becomes first responder when it accepts), the drags and the
//   mouse-up of that press to the same view; moves and the wheel go to the view under the
//   pointer. Events reach no window but the modal window (NSApplication::runModal) and its
//   sheets while one runs, and no window that has a sheet attached.
// - Key window: one at a time (NSApplication); a window can become key when it is titled. It
//   takes the X input focus, as there may be no window manager to give it. Becoming and
//   resigning key posts didBecomeKeyNotification and didResignKeyNotification (object: the
//   window) and tells the delegate. A key window can become main unless it is a sheet.
// - Sheets: beginSheet attaches a sheet when none is attached and queues it otherwise;
//   beginCriticalSheet attaches it at once. An attached sheet lies centred over the top edge of
//   its parent, is key, and its parent takes no input. endSheet(_:returnCode:) detaches it,
//   orders it out, runs its completion handler with the code and attaches the next queued one.
//   Closing a sheet from the window manager ends it with NSModalResponse::cancel.
// - Frames under an autosave name are kept in the standard user defaults under "NSWindow Frame
//   <name>" as "x y width height" (points, y up); every later frame change is stored again.
//   Windows that share a name share the stored frame.
// - center() puts the window in the middle of its screen's visible frame horizontally, and
//   vertically so that the space above it is half the space below (a little above the middle).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/appkit/NSResponder.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/runtime/Geometry.hpp"

namespace plat {

class NSAppearance;
class NSLayoutGuide;
class NSScreen;
class NSView;
class NSViewController;
class NSWindow;
class NSWindowController;
class WindowPresenter;

using NSWindowStyleMask = std::uint64_t;
namespace NSWindowStyle {
inline constexpr NSWindowStyleMask borderless = 0;
inline constexpr NSWindowStyleMask titled = 1;
inline constexpr NSWindowStyleMask closable = 2;
inline constexpr NSWindowStyleMask miniaturizable = 4;
inline constexpr NSWindowStyleMask resizable = 8;
} // namespace NSWindowStyle

// Modal and sheet results.
using NSModalResponse = std::int64_t;
namespace NSModalResponses {
inline constexpr NSModalResponse cancel = 0;
inline constexpr NSModalResponse OK = 1;
inline constexpr NSModalResponse stop = -1000;
inline constexpr NSModalResponse abort = -1001;
inline constexpr NSModalResponse continue_ = -1002;
} // namespace NSModalResponses

// Window levels: a window of a higher level lies above those of lower ones. A pop-up menu's
// window (popUpMenu and above) is shown by the X11 server without decorations and holds the
// pointer while it is open.
using NSWindowLevel = std::int64_t;
namespace NSWindowLevels {
inline constexpr NSWindowLevel normal = 0;
inline constexpr NSWindowLevel floating = 3;
inline constexpr NSWindowLevel modalPanel = 8;
inline constexpr NSWindowLevel popUpMenu = 101;
} // namespace NSWindowLevels

enum class NSBackingStoreType { retained = 0, nonretained = 1, buffered = 2 };

// What a window tells its delegate; every method has a default that does nothing (or allows).
class NSWindowDelegate {
public:
    virtual ~NSWindowDelegate() = default;
    virtual bool windowShouldClose(NSWindow& sender);
    virtual void windowWillClose(const Notification& notification);
    virtual void windowDidBecomeKey(const Notification& notification);
    virtual void windowDidResignKey(const Notification& notification);
    virtual void windowDidResize(const Notification& notification);
};

class NSWindow : public NSResponder {
public:
    static const std::string didBecomeKeyNotification;
    static const std::string didResignKeyNotification;
    static const std::string didBecomeMainNotification;
    static const std::string didResignMainNotification;
    static const std::string willCloseNotification;
    static const std::string didResizeNotification;

    // The screen is where the window is; without one, the screen under the frame's centre.
    // Titled windows draw the window background colour where no view draws; others black.
    explicit NSWindow(const CGRect& contentRect,
                      NSWindowStyleMask styleMask = NSWindowStyle::borderless,
                      std::shared_ptr<NSScreen> screen = nullptr);
    NSWindow(const CGRect& contentRect, NSWindowStyleMask styleMask, NSBackingStoreType backing,
             bool defer, std::shared_ptr<NSScreen> screen = nullptr);
    ~NSWindow() override;

    // init(contentViewController:): titled, closable, miniaturizable and resizable, the
    // controller's view as content view, sized to the view's fitting size (on an axis the
    // constraints leave free, the view's frame size), the controller's title as title. Such a
    // window follows the fitting size whenever its content view tree changes shape (views added
    // or removed) or constraints in it are activated or deactivated, keeping its top edge where
    // it is; a sheet stays centred on its parent.
    static std::shared_ptr<NSWindow>
    withContentViewController(const std::shared_ptr<NSViewController>& controller);

    const CGRect& frame() const { return frame_; }
    // Resizes the content view to the new size (its subviews follow their masks).
    void setFrame(const CGRect& frame, bool display = true);
    void setFrameOrigin(const CGPoint& origin);
    void setFrameTopLeftPoint(const CGPoint& point);
    void setContentSize(const CGSize& size);
    CGRect contentRect() const { return CGRect(CGPoint::zero, frame_.size); }
    void center();
    NSWindowStyleMask styleMask() const { return styleMask_; }
    void setStyleMask(NSWindowStyleMask mask);
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const NSColorRef& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(NSColorRef color);
    bool isMovableByWindowBackground() const { return movableByBackground_; }
    void setMovableByWindowBackground(bool on) { movableByBackground_ = on; }
    std::uint64_t collectionBehavior() const { return collectionBehavior_; }
    void setCollectionBehavior(std::uint64_t behavior) { collectionBehavior_ = behavior; }
    std::int64_t windowNumber() const { return windowNumber_; }
    NSWindowLevel level() const { return level_; }
    void setLevel(NSWindowLevel level) { level_ = level; }

    // Created on first use (a plain view) when none was set.
    std::shared_ptr<NSView> contentView();
    // The view is sized to the content rectangle and moves into this window; the previous
    // content view leaves it.
    void setContentView(const std::shared_ptr<NSView>& view);
    std::shared_ptr<NSViewController> contentViewController() const {
        return contentViewController_;
    }
    // Makes the controller's view the content view; the window keeps its size.
    void setContentViewController(const std::shared_ptr<NSViewController>& controller);

    // The content area (here the whole content view), for constraints; made on first use.
    std::shared_ptr<NSLayoutGuide> contentLayoutGuide();
    // The content view tree's layout pass: pending, and run now if pending (with the view
    // controllers' viewWillLayout and viewDidLayout around it).
    bool needsLayout() const;
    void layoutIfNeeded();

    std::shared_ptr<NSScreen> screen() const;
    void setScreen(std::shared_ptr<NSScreen> screen);
    // Set by the host for a window with a fixed pixel density; otherwise the screen's, or 1.
    CGFloat backingScaleFactor() const;
    void setBackingScaleFactor(std::optional<CGFloat> factor);
    CGSize pixelSize() const;

    // Appearance: none means the application's.
    const std::shared_ptr<NSAppearance>& appearance() const { return appearance_; }
    void setAppearance(std::shared_ptr<NSAppearance> appearance);
    std::shared_ptr<NSAppearance> effectiveAppearance() const;

    std::shared_ptr<NSWindowDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<NSWindowDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<NSWindowController> windowController() const {
        return windowController_.lock();
    }

    // The window itself when no view is first responder.
    std::shared_ptr<NSResponder> firstResponder() const;
    // nullptr means the window. Refused (false) when the responder does not accept, the current
    // one does not resign, or the view is in another window.
    bool makeFirstResponder(const std::shared_ptr<NSResponder>& responder);
    std::shared_ptr<NSView> initialFirstResponder() const { return initialFirstResponder_.lock(); }
    void setInitialFirstResponder(const std::shared_ptr<NSView>& view) {
        initialFirstResponder_ = view;
    }
    // The key-view loop.
    void selectNextKeyView();
    void selectPreviousKeyView();
    void selectKeyViewFollowingView(const std::shared_ptr<NSView>& view);
    void selectKeyViewPrecedingView(const std::shared_ptr<NSView>& view);
    // Links the views that can become key view in reading order, the last to the first.
    void recalculateKeyViewLoop();
    bool autorecalculatesKeyViewLoop() const { return autorecalculatesKeyViewLoop_; }
    void setAutorecalculatesKeyViewLoop(bool on) { autorecalculatesKeyViewLoop_ = on; }
    // The automatic loop: the views that can become key view, in reading order.
    std::vector<std::shared_ptr<NSView>> keyViewsInReadingOrder();

    // The window controller.
    std::shared_ptr<NSResponder> nextResponder() const override;

    // Input events, routed as the header says.
    virtual void sendEvent(const std::shared_ptr<NSEvent>& event);
    // The end of the key chain: Tab, key equivalents, then a beep.
    void keyDown(const NSEvent& event) override;
    // Offers the event to the content view tree.
    bool performKeyEquivalent(const NSEvent& event) override;
    // Whether the window takes input now (no sheet attached, no other modal window).
    bool acceptsInput() const;

    // Showing and key status.
    bool isVisible() const { return visible_; }
    void orderFront();
    void orderOut();
    void makeKeyAndOrderFront();
    void makeKeyWindow();
    bool isKeyWindow() const;
    bool isMainWindow() const;
    virtual bool canBecomeKeyWindow() const;
    virtual bool canBecomeMainWindow() const;
    // For the display backend: the system gave or took the keyboard focus.
    void systemFocusChanged(bool focused);
    // Orders the window out, resigns key and lets the presenter go; tells the delegate first.
    void close();
    // Asks the delegate (windowShouldClose) and closes; a sheet is ended with the cancel code.
    void performClose();

    // Sheets.
    using SheetHandler = std::function<void(NSModalResponse)>;
    void beginSheet(const std::shared_ptr<NSWindow>& sheet, SheetHandler handler = nullptr);
    void beginCriticalSheet(const std::shared_ptr<NSWindow>& sheet, SheetHandler handler = nullptr);
    void endSheet(const std::shared_ptr<NSWindow>& sheet);
    void endSheet(const std::shared_ptr<NSWindow>& sheet, NSModalResponse returnCode);
    // The sheet on top, or nullptr.
    std::shared_ptr<NSWindow> attachedSheet() const;
    std::vector<std::shared_ptr<NSWindow>> sheets() const;
    std::shared_ptr<NSWindow> sheetParent() const { return sheetParent_.lock(); }
    bool isSheet() const { return !sheetParent_.expired(); }

    // Frames kept in the user defaults.
    const std::string& frameAutosaveName() const { return frameAutosaveName_; }
    // Restores a stored frame of that name (or stores the current one); "" stops storing.
    bool setFrameAutosaveName(const std::string& name);
    void saveFrameUsingName(const std::string& name) const;
    bool setFrameUsingName(const std::string& name);

    // What changed since the presenter last showed the window; a pending layout pass counts.
    void setNeedsPresent();
    bool needsPresent() const { return needsPresent_ || needsLayout(); }
    bool takeNeedsPresent() { return std::exchange(needsPresent_, false); }
    std::shared_ptr<WindowPresenter> presenter() const { return presenter_.lock(); }
    void setPresenter(const std::shared_ptr<WindowPresenter>& presenter) { presenter_ = presenter; }

    std::string description() const override;

    // For views leaving the window.
    void viewWillLeave(const NSView& view);
    // For window controllers.
    void setWindowController(const std::shared_ptr<NSWindowController>& controller) {
        windowController_ = controller;
    }

private:
    struct Sheet {
        std::shared_ptr<NSWindow> window;
        SheetHandler handler;
    };

    std::shared_ptr<NSWindow> self() {
        return std::static_pointer_cast<NSWindow>(shared_from_this());
    }
    void attachSheet(Sheet sheet);
    void positionSheet(NSWindow& sheet) const;
    void becomeKey();
    void resignKey();
    void schedulePresent();
    void notifyControllers(bool appearing);
    void frameDidChange(bool sizeChanged);
    void selectKeyView(const std::shared_ptr<NSView>& from, bool forward);

    CGRect frame_;
    NSWindowStyleMask styleMask_;
    std::string title_;
    NSColorRef backgroundColor_;
    std::shared_ptr<NSView> contentView_;
    std::shared_ptr<NSViewController> contentViewController_;
    std::shared_ptr<NSLayoutGuide> contentLayoutGuide_;
    std::shared_ptr<NSScreen> screen_;
    std::optional<CGFloat> backingScaleFactor_;
    std::shared_ptr<NSAppearance> appearance_;
    std::weak_ptr<NSWindowDelegate> delegate_;
    std::weak_ptr<NSWindowController> windowController_;
    std::weak_ptr<NSResponder> firstResponder_;
    std::weak_ptr<NSView> initialFirstResponder_;
    std::weak_ptr<NSView> mouseDownView_;
    std::weak_ptr<WindowPresenter> presenter_;
    // A presenter from the window server, owned here.
    std::shared_ptr<WindowPresenter> ownedPresenter_;
    std::vector<Sheet> sheets_;  // attached, the top one last
    std::vector<Sheet> pending_; // queued by beginSheet
    std::weak_ptr<NSWindow> sheetParent_;
    std::string frameAutosaveName_;
    std::uint64_t collectionBehavior_ = 0;
    NSWindowLevel level_ = NSWindowLevels::normal;
    std::int64_t windowNumber_;
    bool visible_ = false;
    bool needsPresent_ = true;
    bool presentScheduled_ = false;
    bool movableByBackground_ = false;
    bool autorecalculatesKeyViewLoop_ = false;
    bool hasBeenShown_ = false;
    bool followsFittingSize_ = false;
};

using NSWindowRef = std::shared_ptr<NSWindow>;

} // namespace plat
