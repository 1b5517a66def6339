/*
 * Runs a window: its frame, content view, focus, event delivery, key status, sheets, saved frame
 * and requests to draw. Events enter through sendEvent, pass the local monitors and the sheet and
 * modal check, and then go to the first responder or to a view found by hit test. Changes of state
 * are written first and then told to the presenter, the delegate and the notification centre, so
 * listeners meet the new state. Drawing is only requested here: setNeedsPresent queues one run
 * loop block, and the presenter does the rest. Many methods take a shared pointer to the window
 * itself, so it must be held by one before they are called.
 */
#include "platform/appkit/NSWindow.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <sstream>

#include "platform/appkit/NSAppearance.hpp"
#include "platform/appkit/NSApplication.hpp"
#include "platform/appkit/NSBeep.hpp"
#include "platform/appkit/NSEventMonitor.hpp"
#include "platform/appkit/NSLayoutConstraint.hpp"
#include "platform/appkit/NSLayoutGuide.hpp"
#include "platform/appkit/NSScreen.hpp"
#include "platform/appkit/NSTrackingArea.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/appkit/NSViewController.hpp"
#include "platform/appkit/NSWindowController.hpp"
#include "platform/appkit/WindowPresenter.hpp"
#include "platform/appkit/WindowServer.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/foundation/UserDefaults.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat {

namespace {

const Logger& log() {
    static const Logger l("plat.appkit", "NSWindow");
    return l;
}

// Numbers start at 1 and go up by one for each window made; the counter is atomic, so windows made
// on two threads cannot get the same number.
std::atomic<std::int64_t> nextWindowNumber{1};

// A window saved as "Main" is stored in the user defaults under "NSWindow Frame Main".
std::string autosaveKey(const std::string& name) {
    return "NSWindow Frame " + name;
}

// Every view of a tree, parents first.
std::vector<std::shared_ptr<NSView>> treeOf(const std::shared_ptr<NSView>& root) {
    std::vector<std::shared_ptr<NSView>> tree;
    if (!root) {
        return tree;
    }
    std::vector<std::shared_ptr<NSView>> pending{root};
    while (!pending.empty()) {
        auto v = pending.back();
        pending.pop_back();
        tree.push_back(v);
        const auto& children = v->subviews();
        // The last entry of pending is taken first, so the subviews go in backwards to come out in
        // their own order. A root with A (holding A1) and B gives root, A, A1, B.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            pending.push_back(*it);
        }
    }
    return tree;
}

} // namespace

const std::string NSWindow::didBecomeKeyNotification = "NSWindowDidBecomeKeyNotification";
const std::string NSWindow::didResignKeyNotification = "NSWindowDidResignKeyNotification";
const std::string NSWindow::didBecomeMainNotification = "NSWindowDidBecomeMainNotification";
const std::string NSWindow::didResignMainNotification = "NSWindowDidResignMainNotification";
const std::string NSWindow::willCloseNotification = "NSWindowWillCloseNotification";
const std::string NSWindow::didResizeNotification = "NSWindowDidResizeNotification";

// Asked by performClose only; close() goes ahead without asking.
bool NSWindowDelegate::windowShouldClose(NSWindow&) {
    return true;
}
// The defaults do nothing, so a delegate overrides just the calls it wants. The notification each
// one gets is the same one that is posted to the default centre right after.
void NSWindowDelegate::windowWillClose(const Notification&) {}
void NSWindowDelegate::windowDidBecomeKey(const Notification&) {}
void NSWindowDelegate::windowDidResignKey(const Notification&) {}
void NSWindowDelegate::windowDidResize(const Notification&) {}

NSWindow::NSWindow(const CGRect& contentRect, NSWindowStyleMask styleMask,
                   std::shared_ptr<NSScreen> screen)
    : frame_(contentRect)
    , styleMask_(styleMask)
    , backgroundColor_((styleMask & NSWindowStyle::titled) ? NSColor::windowBackgroundColor()
                                                           : NSColor::black())
    , screen_(std::move(screen))
    , windowNumber_(nextWindowNumber++) {}

NSWindow::NSWindow(const CGRect& contentRect, NSWindowStyleMask styleMask, NSBackingStoreType, bool,
                   std::shared_ptr<NSScreen> screen)
    : NSWindow(contentRect, styleMask, std::move(screen)) {}

NSWindow::~NSWindow() {
    // Another owner may keep the content view alive longer than the window, so its links back are
    // cleared here.
    if (contentView_) {
        contentView_->contentOf_.reset();
        contentView_->superview_.reset();
        contentView_->parent_ = nullptr;
    }
}

std::shared_ptr<NSWindow>
NSWindow::withContentViewController(const std::shared_ptr<NSViewController>& controller) {
    precondition(controller != nullptr, "NSWindow(contentViewController:): no controller");
    auto view = controller->view();
    const CGSize fitting = view->fittingSize();
    const CGSize own = view->frame().size;
    // Each axis is chosen by itself: a fitting size of 300 by 0 with a view of 200 by 120 gives a
    // window of 300 by 120.
    const CGSize size(fitting.width > 0 ? fitting.width : own.width,
                      fitting.height > 0 ? fitting.height : own.height);
    auto window = std::make_shared<NSWindow>(
        CGRect(CGPoint::zero, size), NSWindowStyle::titled | NSWindowStyle::closable |
                                         NSWindowStyle::miniaturizable | NSWindowStyle::resizable);
    window->setContentViewController(controller);
    window->setTitle(controller->title().value_or(""));
    // From here on layoutIfNeeded resizes the window whenever the fitting size of its content has
    // gone stale.
    window->followsFittingSize_ = true;
    return window;
}

void NSWindow::setFrame(const CGRect& frame, bool) {
    // Compared before frame_ is overwritten. A plain move still saves the frame and tells the
    // presenter, but sends no resize notification.
    const bool sizeChanged = frame.size != frame_.size;
    if (frame == frame_) {
        return;
    }
    frame_ = frame;
    if (contentView_) {
        contentView_->setFrame(contentRect());
    }
    setNeedsPresent();
    frameDidChange(sizeChanged);
}

// Called after frame_ and the content view have the new frame, so the saved text, the presenter
// and the listeners all work from it. The delegate hears of a resize before the observers do.
void NSWindow::frameDidChange(bool sizeChanged) {
    if (!frameAutosaveName_.empty()) {
        saveFrameUsingName(frameAutosaveName_);
    }
    if (auto p = presenter()) {
        p->windowFrameChanged();
    }
    if (sizeChanged) {
        Notification n{didResizeNotification, self(), {}};
        if (auto d = delegate()) {
            d->windowDidResize(n);
        }
        NotificationCenter::defaultCenter().post(n);
    }
}

void NSWindow::setFrameOrigin(const CGPoint& origin) {
    setFrame(CGRect(origin, frame_.size));
}

// The origin is the bottom left corner with y going up, so the height is taken off: a top left
// point of (100, 700) and a height of 200 put the origin at y 500.
void NSWindow::setFrameTopLeftPoint(const CGPoint& point) {
    setFrame(CGRect(point.x, point.y - frame_.size.height, frame_.size.width, frame_.size.height));
}

void NSWindow::setContentSize(const CGSize& size) {
    // The top edge stays.
    setFrame(CGRect(frame_.origin.x, frame_.origin.y + frame_.size.height - size.height, size.width,
                    size.height));
}

void NSWindow::center() {
    auto s = screen();
    if (!s) {
        return;
    }
    const CGRect area = s->visibleFrame();
    const CGFloat x = area.origin.x + std::floor((area.size.width - frame_.size.width) / 2);
    // A third of the free height above, two thirds below.
    const CGFloat free = area.size.height - frame_.size.height;
    // In an area 800 high a window of 500 leaves 300 free, so its origin sits 200 above the bottom
    // of the area and 100 stays free above it.
    const CGFloat y = area.origin.y + std::floor(free * 2 / 3);
    setFrameOrigin(CGPoint{x, y});
}

void NSWindow::setStyleMask(NSWindowStyleMask mask) {
    styleMask_ = mask;
    if (auto p = presenter()) {
        p->windowStyleChanged();
    }
}

void NSWindow::setTitle(std::string title) {
    if (title == title_) {
        return;
    }
    title_ = std::move(title);
    if (auto p = presenter()) {
        p->windowTitleChanged();
    }
    for (const auto& sheet : sheets_) {
        // Sheets are named after their parent.
        if (auto p = sheet.window->presenter()) {
            p->windowTitleChanged();
        }
    }
}

void NSWindow::setBackgroundColor(NSColorRef color) {
    backgroundColor_ = color ? std::move(color) : NSColor::black();
    setNeedsPresent();
}

// Makes a plain view when none is set, so callers such as sendEvent need no null check. Code that
// must not create a view as a side effect, such as needsLayout and becomeKey, tests contentView_
// instead.
std::shared_ptr<NSView> NSWindow::contentView() {
    if (!contentView_) {
        setContentView(std::make_shared<NSView>(contentRect()));
    }
    return contentView_;
}

void NSWindow::setContentView(const std::shared_ptr<NSView>& view) {
    if (view == contentView_) {
        return;
    }
    auto me = self();
    // The old tree is told it has no window and loses its link before the new view comes in, so
    // the two are not in the window together.
    if (contentView_) {
        auto old = contentView_;
        old->setWindowOfTree(nullptr);
        old->contentOf_.reset();
        contentView_.reset();
    }
    if (view) {
        // A view has one place at a time: it leaves its superview and then any other window that
        // shows it. That inner call passes null, so it goes no deeper than one level.
        view->removeFromSuperview();
        if (auto previous = view->contentOf_.lock()) {
            previous->setContentView(nullptr);
        }
        // The frame is set and both links are in place before the tree learns of its window, so
        // code that reacts to the new window finds the view already sized and reachable as its
        // content view.
        view->setFrame(contentRect());
        view->contentOf_ = me;
        contentView_ = view;
        view->setWindowOfTree(me);
    }
    setNeedsPresent();
}

void NSWindow::setContentViewController(const std::shared_ptr<NSViewController>& controller) {
    if (controller == contentViewController_) {
        return;
    }
    contentViewController_ = controller;
    // Asking for view() loads it when needed, so viewDidLoad may run in here. A null controller
    // also takes the content view away.
    setContentView(controller ? controller->view() : nullptr);
}

std::shared_ptr<NSLayoutGuide> NSWindow::contentLayoutGuide() {
    auto view = contentView();
    // The guide is good only while it belongs to the current content view. After that view is
    // replaced, the next call makes a new guide and ties its four edges to the new view.
    if (contentLayoutGuide_ && contentLayoutGuide_->owningView() == view) {
        return contentLayoutGuide_;
    }
    auto guide = std::make_shared<NSLayoutGuide>();
    guide->setIdentifier("NSWindow-contentLayoutGuide");
    view->addLayoutGuide(guide);
    using A = NSLayoutConstraint::Attribute;
    for (A edge : {A::left, A::top, A::right, A::bottom}) {
        NSLayoutConstraint::make(guide, edge, NSLayoutConstraint::Relation::equal, view, edge, 1, 0)
            ->setActive(true);
    }
    contentLayoutGuide_ = guide;
    return guide;
}

bool NSWindow::needsLayout() const {
    return contentView_ && contentView_->needsLayout();
}

// Lays out the content tree, in up to four rounds, between one viewWillLayout and one
// viewDidLayout for each controller. The controllers are collected and held once at the start, so
// the ones that got the first call get the second too, even if the rounds change the tree.
void NSWindow::layoutIfNeeded() {
    if (!contentView_ || !contentView_->needsLayout()) {
        return;
    }
    std::vector<std::shared_ptr<NSViewController>> controllers;
    for (const auto& v : treeOf(contentView_)) {
        if (auto c = v->viewController()) {
            controllers.push_back(std::move(c));
        }
    }
    for (const auto& c : controllers) {
        c->viewWillLayout();
    }
    // A pass may ask for another (a table fills the rows a resize showed it): a few rounds,
    // so that the window leaves with its layout done.
    for (int round = 0; round < 4 && contentView_->needsLayout(); ++round) {
        if (followsFittingSize_ && contentView_->fittingStale_) {
            // Cleared before the size is worked out, so a mark made by the resize or the layout
            // below stays for a later round.
            contentView_->fittingStale_ = false;
            const CGSize fitting = contentView_->fittingSize();
            if (fitting.width > 0 && fitting.height > 0 && fitting != frame_.size) {
                // The top edge is kept: with y 100 and height 200 the top is 300, and a fitting
                // height of 260 moves the origin to y 40.
                const CGFloat top = frame_.origin.y + frame_.size.height;
                setFrame(
                    CGRect(frame_.origin.x, top - fitting.height, fitting.width, fitting.height));
                // The resize kept the left edge, so a sheet that changed its width has to be
                // centred on its parent again.
                if (auto parent = sheetParent()) {
                    parent->positionSheet(*this);
                }
            }
        }
        contentView_->layoutSubtreeIfNeeded();
    }
    for (const auto& c : controllers) {
        c->viewDidLayout();
    }
}

std::shared_ptr<NSScreen> NSWindow::screen() const {
    // A screen set by hand wins over the position of the window.
    if (screen_) {
        return screen_;
    }
    const CGPoint centre{frame_.origin.x + frame_.size.width / 2,
                         frame_.origin.y + frame_.size.height / 2};
    for (const auto& s : NSScreen::screens()) {
        const CGRect& f = s->frame();
        // The far edges do not count, so a centre on a shared edge belongs to one screen: with
        // screens at x 0 to 1440 and 1440 to 2880, a centre at x 1440 is on the second. A centre
        // on no screen gives the main one.
        if (centre.x >= f.origin.x && centre.x < f.origin.x + f.size.width &&
            centre.y >= f.origin.y && centre.y < f.origin.y + f.size.height) {
            return s;
        }
    }
    return NSScreen::main();
}

void NSWindow::setScreen(std::shared_ptr<NSScreen> screen) {
    screen_ = std::move(screen);
    setNeedsPresent();
}

CGFloat NSWindow::backingScaleFactor() const {
    // The window's own factor comes first, then that of its screen, and 1.0 when there is no
    // screen at all.
    if (backingScaleFactor_) {
        return *backingScaleFactor_;
    }
    auto s = screen();
    return s ? s->backingScaleFactor() : 1.0;
}

void NSWindow::setBackingScaleFactor(std::optional<CGFloat> factor) {
    // No value takes the window's own factor away, so that the screen's counts again; zero and
    // negative factors stop here.
    precondition(!factor || *factor > 0, "NSWindow: the backing scale factor must be positive");
    backingScaleFactor_ = factor;
    setNeedsPresent();
}

CGSize NSWindow::pixelSize() const {
    const CGFloat scale = backingScaleFactor();
    return CGSize{frame_.size.width * scale, frame_.size.height * scale};
}

void NSWindow::setAppearance(std::shared_ptr<NSAppearance> appearance) {
    appearance_ = std::move(appearance);
    // A null appearance makes the window follow the application again, so the views are told in
    // that case too.
    contentView()->effectiveAppearanceChanged();
    setNeedsPresent();
}

std::shared_ptr<NSAppearance> NSWindow::effectiveAppearance() const {
    return appearance_ ? appearance_ : NSApplication::shared()->effectiveAppearance();
}

// Responders ------------------------------------------------------------------------------------

std::shared_ptr<NSResponder> NSWindow::firstResponder() const {
    // The link is weak, so when the focused responder is destroyed the window itself is the first
    // responder again, and callers get no null.
    if (auto r = firstResponder_.lock()) {
        return r;
    }
    return std::const_pointer_cast<NSWindow>(
        std::static_pointer_cast<const NSWindow>(shared_from_this()));
}

// Moves the focus, with null standing for the window itself. The new responder is checked before
// the current one is asked to resign, so a refusal up to that point leaves the focus where it was.
// If the new one then refuses in becomeFirstResponder, the old one has already resigned, so the
// window takes the focus and the result is false.
bool NSWindow::makeFirstResponder(const std::shared_ptr<NSResponder>& responder) {
    auto current = firstResponder();
    if (responder == current || (!responder && current.get() == this)) {
        return true;
    }
    if (auto view = std::dynamic_pointer_cast<NSView>(responder)) {
        // A view of another window, or of none, cannot take the focus here.
        if (view->window().get() != this) {
            return false;
        }
    }
    if (responder && responder.get() != this && !responder->acceptsFirstResponder()) {
        return false;
    }
    if (current.get() != this && !current->resignFirstResponder()) {
        return false;
    }
    // Focus rings come and go.
    if (auto old = std::dynamic_pointer_cast<NSView>(current)) {
        old->setNeedsDisplay(true);
    }
    if (responder && responder.get() != this) {
        // Stored before the call, so code run by becomeFirstResponder already finds itself as the
        // first responder.
        firstResponder_ = responder;
        if (!responder->becomeFirstResponder()) {
            firstResponder_.reset();
            return false;
        }
        if (auto view = std::dynamic_pointer_cast<NSView>(responder)) {
            view->setNeedsDisplay(true);
        }
    } else {
        firstResponder_.reset();
    }
    return true;
}

std::vector<std::shared_ptr<NSView>> NSWindow::keyViewsInReadingOrder() {
    struct Place {
        std::shared_ptr<NSView> view;
        CGFloat top;
        CGFloat left;
        std::size_t order;
    };
    std::vector<Place> places;
    for (const auto& v : treeOf(contentView())) {
        if (v->canBecomeKeyView()) {
            const CGRect r = v->convertRect(v->bounds(), nullptr);
            // Edges are rounded to whole points so that tiny differences do not split a row: tops
            // of 300.2 and 299.8 both become 300, and the two views are then ordered from left to
            // right.
            places.push_back(
                {v, std::round(r.origin.y + r.size.height), std::round(r.origin.x), places.size()});
        }
    }
    // The sort is stable, so views with the same top and left keep their order in the tree.
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        if (a.top != b.top) {
            return a.top > b.top; // y up: higher tops first
        }
        return a.left < b.left;
    });
    std::vector<std::shared_ptr<NSView>> views;
    for (auto& p : places) {
        views.push_back(std::move(p.view));
    }
    return views;
}

void NSWindow::recalculateKeyViewLoop() {
    auto views = keyViewsInReadingOrder();
    for (std::size_t i = 0; i < views.size(); ++i) {
        // The remainder closes the ring: of three views the last points to the first, and a single
        // view points to itself.
        views[i]->setNextKeyView(views[(i + 1) % views.size()]);
    }
}

// Picks the view to focus next. Without a start it tries the initial first responder; with one,
// and with automatic recalculation off, it follows the links set between the views. When that
// finds nothing it falls back to the reading order, which wraps round at both ends.
void NSWindow::selectKeyView(const std::shared_ptr<NSView>& from, bool forward) {
    std::shared_ptr<NSView> target;
    if (!from) {
        auto initial = initialFirstResponder();
        if (initial && initial->canBecomeKeyView()) {
            target = initial;
        }
    } else if (!autorecalculatesKeyViewLoop_) {
        target = forward ? from->nextValidKeyView() : from->previousValidKeyView();
    }
    if (!target) {
        auto loop = keyViewsInReadingOrder();
        if (loop.empty()) {
            return;
        }
        auto it = from ? std::find(loop.begin(), loop.end(), from) : loop.end();
        // A start that is missing or not in the list enters at the first view going forward and at
        // the last one going back.
        if (it == loop.end()) {
            target = forward ? loop.front() : loop.back();
        } else if (forward) {
            target = std::next(it) == loop.end() ? loop.front() : *std::next(it);
        } else {
            target = it == loop.begin() ? loop.back() : *std::prev(it);
        }
    }
    // With a single key view the target is the start itself, and nothing happens.
    if (target && target != from && makeFirstResponder(target)) {
        // The new key view comes into sight when it lies in a scrolled part.
        target->scrollRectToVisible(target->bounds());
    }
}

void NSWindow::selectNextKeyView() {
    // When the window holds the focus the cast gives null, which selectKeyView takes as having no
    // start.
    selectKeyView(std::dynamic_pointer_cast<NSView>(firstResponder()), true);
}

void NSWindow::selectPreviousKeyView() {
    selectKeyView(std::dynamic_pointer_cast<NSView>(firstResponder()), false);
}

void NSWindow::selectKeyViewFollowingView(const std::shared_ptr<NSView>& view) {
    selectKeyView(view, true);
}

void NSWindow::selectKeyViewPrecedingView(const std::shared_ptr<NSView>& view) {
    selectKeyView(view, false);
}

// Events ----------------------------------------------------------------------------------------

std::shared_ptr<NSResponder> NSWindow::nextResponder() const {
    // The chain goes on to the window controller, held weakly, and ends here when there is none.
    return windowController_.lock();
}

// A window with a sheet takes no input. While a modal window runs, only that window and sheets
// above it do, which the loop finds by climbing from sheet to parent: a sheet on a sheet of the
// modal window gets there in two steps.
bool NSWindow::acceptsInput() const {
    if (!sheets_.empty()) {
        return false;
    }
    auto modal = NSApplication::shared()->modalWindow();
    if (!modal) {
        return true;
    }
    for (auto w = std::const_pointer_cast<NSWindow>(
             std::static_pointer_cast<const NSWindow>(shared_from_this()));
         w; w = w->sheetParent()) {
        if (w == modal) {
            return true;
        }
    }
    return false;
}

// Takes one event through fixed stages: the event is made current, the local monitors may consume
// it, a blocked window drops it, tracking areas hear of movement, and then the type decides who
// gets it. Keys go to the first responder, presses to the view under the pointer, and drags and
// releases to the view that got the press.
void NSWindow::sendEvent(const std::shared_ptr<NSEvent>& event) {
    if (!event) {
        return;
    }
    auto me = self();
    event->setWindow(me);
    if (event->type() != NSEvent::EventType::mouseEntered &&
        event->type() != NSEvent::EventType::mouseExited) {
        NSEvent::setCurrentModifierFlags(event->modifierFlags());
    }
    auto app = NSApplication::shared();
    auto previousEvent = app->currentEvent();
    app->setCurrentEvent(event);
    // Puts the earlier event back on every way out of this method, so an event sent from inside a
    // handler does not leave the outer one without its current event.
    struct Restore {
        NSApplication& app;
        std::shared_ptr<NSEvent> event;
        ~Restore() { app.setCurrentEvent(std::move(event)); }
    } restore{*app, std::move(previousEvent)};

    // The application's local monitors see the event first and may consume it.
    if (!runLocalMonitors(event)) {
        return;
    }
    if (!acceptsInput()) {
        // Only a press brings the sheet forward and beeps; moves, scrolls, releases and keys are
        // dropped in silence.
        if (event->isMouseDown()) {
            // The sheet on top (or the modal window) keeps the input.
            if (auto sheet = attachedSheet()) {
                sheet->makeKeyWindow();
            }
            NSBeep();
        }
        return;
    }
    using T = NSEvent::EventType;
    const CGPoint location = event->locationInWindow();
    auto hit = [&]() -> std::shared_ptr<NSView> { return contentView()->hitTest(location); };
    if (event->type() == T::mouseMoved || event->isMouseDragged()) {
        // Done before the switch, so tracking areas are dealt with before the view under the
        // pointer gets its move or drag.
        deliverTrackingAreaEvents(*contentView(), *event);
    }
    switch (event->type()) {
    case T::keyDown:
        // With the command key down the view tree gets the first chance, before the focused view
        // can take the key as typing.
        if (event->modifierFlags().contains(NSEvent::ModifierFlags::command) &&
            performKeyEquivalent(*event)) {
            return;
        }
        firstResponder()->keyDown(*event);
        return;
    case T::keyUp:
        firstResponder()->keyUp(*event);
        return;
    case T::flagsChanged:
        firstResponder()->flagsChanged(*event);
        return;
    case T::leftMouseDown:
    case T::rightMouseDown:
    case T::otherMouseDown: {
        auto target = hit();
        // Kept weakly for the drags and the release that follow, which go to this view even when
        // the pointer has left it.
        mouseDownView_ = target;
        if (event->type() == T::leftMouseDown) {
            // The window becomes key before the focus moves and before the view handles the press,
            // so both run in the key window.
            if (!isKeyWindow() && canBecomeKeyWindow()) {
                makeKeyWindow();
            }
            // The clicked view, or the nearest ancestor that takes the focus.
            for (auto v = target; v; v = v->superview()) {
                if (v->acceptsFirstResponder()) {
                    if (v != firstResponder()) {
                        makeFirstResponder(v);
                    }
                    // The search ends at the first view that accepts the focus, even if the change
                    // is then refused. If no view accepts it, the focus stays where it was.
                    break;
                }
            }
        }
        NSResponder& receiver = target ? static_cast<NSResponder&>(*target) : *this;
        if (event->type() == T::leftMouseDown) {
            receiver.mouseDown(*event);
        } else if (event->type() == T::rightMouseDown) {
            receiver.rightMouseDown(*event);
        } else {
            receiver.otherMouseDown(*event);
        }
        return;
    }
    case T::leftMouseDragged:
    case T::rightMouseDragged:
    case T::otherMouseDragged:
    case T::leftMouseUp:
    case T::rightMouseUp:
    case T::otherMouseUp: {
        auto target = mouseDownView_.lock();
        // The pressed view may have been destroyed or moved to another window since; the window
        // itself then gets the event.
        if (!target || target->window().get() != this) {
            target = nullptr;
        }
        NSResponder& receiver = target ? static_cast<NSResponder&>(*target) : *this;
        switch (event->type()) {
        case T::leftMouseDragged:
            receiver.mouseDragged(*event);
            break;
        case T::rightMouseDragged:
            receiver.rightMouseDragged(*event);
            break;
        case T::otherMouseDragged:
            receiver.otherMouseDragged(*event);
            break;
        case T::leftMouseUp:
            // Forgotten before the handler runs, so a new press sent from inside it is not wiped
            // out afterwards. The local target keeps the view alive meanwhile.
            mouseDownView_.reset();
            receiver.mouseUp(*event);
            break;
        case T::rightMouseUp:
            mouseDownView_.reset();
            receiver.rightMouseUp(*event);
            break;
        default:
            mouseDownView_.reset();
            receiver.otherMouseUp(*event);
            break;
        }
        return;
    }
    case T::mouseMoved:
        // With no view under the pointer a move is dropped, as is a scroll below; presses, drags
        // and releases go to the window instead.
        if (auto target = hit()) {
            target->mouseMoved(*event);
        }
        return;
    case T::mouseEntered:
    case T::mouseExited: {
        auto target = hit();
        NSResponder& receiver = target ? static_cast<NSResponder&>(*target) : *this;
        if (event->type() == T::mouseEntered) {
            receiver.mouseEntered(*event);
        } else {
            receiver.mouseExited(*event);
        }
        return;
    }
    case T::scrollWheel:
        if (auto target = hit()) {
            target->scrollWheel(*event);
        }
        return;
    }
}

// Handles keys that reach the window itself: tab moves the focus, other keys are tried as key
// equivalents, and what nobody takes ends in a beep.
void NSWindow::keyDown(const NSEvent& event) {
    const std::string chars = event.charactersIgnoringModifiers().value_or("");
    const bool shift = event.modifierFlags().contains(NSEvent::ModifierFlags::shift);
    // With command, control or option held, tab is no focus key and goes on to the key
    // equivalents.
    const bool plainTab = !event.modifierFlags().contains(NSEvent::ModifierFlags::command) &&
                          !event.modifierFlags().contains(NSEvent::ModifierFlags::control) &&
                          !event.modifierFlags().contains(NSEvent::ModifierFlags::option);
    if (plainTab && (chars == "\t" || chars == "\x19")) {
        // The second character goes back with or without shift, while a tab goes back only with
        // it.
        if (chars == "\x19" || shift) {
            selectPreviousKeyView();
        } else {
            selectNextKeyView();
        }
        return;
    }
    if (performKeyEquivalent(event)) {
        return;
    }
    NSBeep();
}

bool NSWindow::performKeyEquivalent(const NSEvent& event) {
    auto view = contentView();
    return view->performKeyEquivalent(event);
}

// Showing ---------------------------------------------------------------------------------------

void NSWindow::notifyControllers(bool appearing) {
    // Collected and held before any hook runs, so the same controllers get the will and the did
    // call even if a hook changes the views.
    std::vector<std::shared_ptr<NSViewController>> controllers;
    for (const auto& v : treeOf(contentView_)) {
        if (auto c = v->viewController()) {
            controllers.push_back(std::move(c));
        }
    }
    for (const auto& c : controllers) {
        appearing ? c->viewWillAppear() : c->viewWillDisappear();
    }
    // The flag turns between the two rounds: viewWillAppear still finds the window hidden and
    // viewDidAppear finds it shown, and the other way round when it leaves.
    visible_ = appearing;
    for (const auto& c : controllers) {
        appearing ? c->viewDidAppear() : c->viewDidDisappear();
    }
}

// Shows the window, or brings it forward again when it is already visible; the controllers' hooks
// run only in the first case. The presenter is made first, so that it is there to hear of the new
// visibility.
void NSWindow::orderFront() {
    auto me = self();
    NSApplication::shared()->windowOrderedFront(me);
    if (!presenter()) {
        if (auto server = WindowServer::shared()) {
            ownedPresenter_ = server->makePresenter(me);
            if (ownedPresenter_) {
                ownedPresenter_->setPresentsFromRunLoop(true);
                setPresenter(ownedPresenter_);
            }
        }
    }
    if (!visible_) {
        notifyControllers(true);
        // The initial first responder gets the focus on the first showing only, and only if
        // nothing took it before. A window hidden and shown again keeps its focus.
        if (!hasBeenShown_) {
            hasBeenShown_ = true;
            if (auto initial = initialFirstResponder(); initial && firstResponder().get() == this) {
                makeFirstResponder(initial);
            }
        }
        if (auto p = presenter()) {
            p->windowVisibilityChanged();
        }
    }
    // Needed even if a present was asked for earlier, as schedulePresent does nothing while the
    // window is hidden.
    setNeedsPresent();
}

void NSWindow::orderOut() {
    if (!visible_) {
        return;
    }
    // The hooks and listeners below may drop the last outside reference, so the window holds one
    // until the end.
    auto keep = self();
    notifyControllers(false);
    if (isKeyWindow()) {
        resignKey();
        // The parent of a sheet takes the keys back.
        if (auto parent = sheetParent(); parent && parent->isVisible()) {
            parent->makeKeyWindow();
        }
    }
    if (auto p = presenter()) {
        p->windowVisibilityChanged();
    }
}

void NSWindow::makeKeyAndOrderFront() {
    orderFront();
    makeKeyWindow();
}

bool NSWindow::canBecomeKeyWindow() const {
    return (styleMask_ & NSWindowStyle::titled) != 0;
}

bool NSWindow::canBecomeMainWindow() const {
    // A sheet may become key but not main, so the main window does not change when a sheet opens.
    return (styleMask_ & NSWindowStyle::titled) != 0 && !isSheet();
}

bool NSWindow::isKeyWindow() const {
    return NSApplication::shared()->keyWindow().get() == this;
}

bool NSWindow::isMainWindow() const {
    return NSApplication::shared()->mainWindow().get() == this;
}

void NSWindow::makeKeyWindow() {
    if (!canBecomeKeyWindow()) {
        return;
    }
    // A window with a sheet hands the keys to it.
    if (auto sheet = attachedSheet()) {
        // The call repeats in the sheet, so the keys end up with the topmost sheet that has none
        // of its own.
        sheet->makeKeyWindow();
        return;
    }
    becomeKey();
    if (auto p = presenter()) {
        p->windowWantsFocus();
    }
}

// Takes key status without asking canBecomeKeyWindow, which attachSheet relies on for sheets
// without a title bar. The old key window resigns first, so its listeners hear of the loss before
// the new window's hear of the gain.
void NSWindow::becomeKey() {
    auto app = NSApplication::shared();
    auto old = app->keyWindow();
    if (old.get() == this) {
        return;
    }
    if (old) {
        old->resignKey();
    }
    auto me = self();
    app->windowBecameKey(me);
    // Focus rings and default buttons follow key status.
    if (contentView_) {
        contentView_->setSubtreeNeedsDisplay();
    }
    Notification n{didBecomeKeyNotification, me, {}};
    if (auto d = delegate()) {
        d->windowDidBecomeKey(n);
    }
    NotificationCenter::defaultCenter().post(n);
}

void NSWindow::resignKey() {
    // Repeated calls are harmless: a window that is not key tells nobody.
    if (!isKeyWindow()) {
        return;
    }
    auto me = self();
    NSApplication::shared()->windowResignedKey(*this);
    if (contentView_) {
        contentView_->setSubtreeNeedsDisplay();
    }
    Notification n{didResignKeyNotification, me, {}};
    if (auto d = delegate()) {
        d->windowDidResignKey(n);
    }
    NotificationCenter::defaultCenter().post(n);
}

// Follows focus changes that come from outside. The window becomes key without windowWantsFocus,
// which makeKeyWindow would call, as the focus is already here; a sheet still goes through
// makeKeyWindow.
void NSWindow::systemFocusChanged(bool focused) {
    if (focused) {
        if (!isKeyWindow() && canBecomeKeyWindow() && visible_) {
            if (auto sheet = attachedSheet()) {
                sheet->makeKeyWindow();
            } else {
                becomeKey();
            }
        }
    } else {
        resignKey();
    }
}

void NSWindow::close() {
    // Held to the end, since the listeners or the application may let go of the last other
    // reference.
    auto me = self();
    Notification n{willCloseNotification, me, {}};
    if (auto d = delegate()) {
        d->windowWillClose(n);
    }
    NotificationCenter::defaultCenter().post(n);
    // Hidden only after the delegate and the observers have heard, so they still find the window
    // as it was.
    orderOut();
    NSApplication::shared()->windowClosed(*this);
    // Only a presenter made by orderFront is dropped here, and one set from outside stays. With
    // none left, the next orderFront makes a new one.
    if (ownedPresenter_) {
        if (presenter() == ownedPresenter_) {
            presenter_.reset();
        }
        ownedPresenter_.reset();
    }
}

void NSWindow::performClose() {
    // A sheet is ended through its parent with the cancel answer, so its handler runs, and neither
    // windowShouldClose nor the close notification takes part.
    if (auto parent = sheetParent()) {
        parent->endSheet(self(), NSModalResponses::cancel);
        return;
    }
    if (auto d = delegate(); d && !d->windowShouldClose(*this)) {
        return;
    }
    close();
}

// Sheets ----------------------------------------------------------------------------------------

void NSWindow::positionSheet(NSWindow& sheet) const {
    const CGRect& s = sheet.frame_;
    // The sheet is centred with its top on the parent's top: a parent at x 100, 600 wide, with its
    // top at 500 puts a sheet of 400 by 200 at x 200, y 300.
    sheet.setFrame(CGRect(frame_.origin.x + std::floor((frame_.size.width - s.size.width) / 2),
                          frame_.origin.y + frame_.size.height - s.size.height, s.size.width,
                          s.size.height));
}

void NSWindow::attachSheet(Sheet sheet) {
    auto window = sheet.window;
    // The parent link and the list entry come before the sheet is shown, so the parent already
    // refuses input and hands the keys on while the sheet's hooks run.
    window->sheetParent_ = self();
    sheets_.push_back(std::move(sheet));
    positionSheet(*window);
    // The parent's own scale factor is passed on only when the sheet has none.
    if (window->backingScaleFactor_ == std::nullopt && backingScaleFactor_) {
        window->setBackingScaleFactor(backingScaleFactor_);
    }
    // Focus rings of the parent go.
    if (auto view = std::dynamic_pointer_cast<NSView>(firstResponder())) {
        view->setNeedsDisplay(true);
    }
    window->makeKeyAndOrderFront();
    // makeKeyWindow turns down a window without a title bar, so such a sheet is made key directly.
    if (!window->isKeyWindow()) {
        window->becomeKey();
    }
}

void NSWindow::beginSheet(const std::shared_ptr<NSWindow>& sheet, SheetHandler handler) {
    precondition(sheet != nullptr && sheet.get() != this, "NSWindow.beginSheet: no sheet");
    if (sheet->isSheet()) {
        log().error("NSWindow.beginSheet: the window is already a sheet");
        return;
    }
    // Ordinary sheets show one at a time. Later ones wait in pending_, without a parent link,
    // until endSheet finds no sheet left.
    if (sheets_.empty()) {
        attachSheet({sheet, std::move(handler)});
    } else {
        pending_.push_back({sheet, std::move(handler)});
    }
}

void NSWindow::beginCriticalSheet(const std::shared_ptr<NSWindow>& sheet, SheetHandler handler) {
    precondition(sheet != nullptr && sheet.get() != this, "NSWindow.beginCriticalSheet: no sheet");
    if (sheet->isSheet()) {
        log().error("NSWindow.beginCriticalSheet: the window is already a sheet");
        return;
    }
    // A critical sheet does not wait: it goes on top of the sheets already shown, and those stay
    // in place beneath it.
    attachSheet({sheet, std::move(handler)});
}

void NSWindow::endSheet(const std::shared_ptr<NSWindow>& sheet) {
    endSheet(sheet, NSModalResponses::stop);
}

// Ends a shown sheet in a fixed order: it leaves the list, is hidden, loses its parent, and then
// its handler runs before a waiting sheet is shown. A sheet still waiting is just taken off the
// queue and its handler is called. A window that is neither is logged and left alone.
void NSWindow::endSheet(const std::shared_ptr<NSWindow>& sheet, NSModalResponse returnCode) {
    auto it = std::find_if(sheets_.begin(), sheets_.end(),
                           [&](const Sheet& s) { return s.window == sheet; });
    if (it == sheets_.end()) {
        // A queued sheet that never showed is dropped with its handler's answer.
        auto queued = std::find_if(pending_.begin(), pending_.end(),
                                   [&](const Sheet& s) { return s.window == sheet; });
        if (queued == pending_.end()) {
            log().error("NSWindow.endSheet: the window is no sheet of this window");
            return;
        }
        Sheet ended = std::move(*queued);
        // Taken off before the handler runs, as the handler may begin or end sheets and so change
        // this list.
        pending_.erase(queued);
        if (ended.handler) {
            ended.handler(returnCode);
        }
        return;
    }
    auto me = self();
    Sheet ended = std::move(*it);
    // It must leave the list before orderOut, which gives the keys to the parent; the parent would
    // otherwise hand them straight back to this sheet. The parent link must last until after
    // orderOut for the same reason.
    sheets_.erase(it);
    ended.window->orderOut();
    ended.window->sheetParent_.reset();
    if (ended.window->ownedPresenter_) {
        if (ended.window->presenter() == ended.window->ownedPresenter_) {
            ended.window->presenter_.reset();
        }
        // A sheet shown again gets a new transient window.
        ended.window->ownedPresenter_.reset();
    }
    if (auto view = std::dynamic_pointer_cast<NSView>(firstResponder())) {
        view->setNeedsDisplay(true);
    }
    if (sheets_.empty() && visible_) {
        // orderOut has already passed the keys on if the sheet was key; this covers the case where
        // no window is key now.
        if (NSApplication::shared()->keyWindow() == nullptr || ended.window->isKeyWindow()) {
            makeKeyWindow();
        }
    }
    if (ended.handler) {
        ended.handler(returnCode);
    }
    // Checked after the handler, which may have begun a sheet itself. That one was shown at once,
    // and the queue then waits for it to end.
    if (sheets_.empty() && !pending_.empty()) {
        Sheet next = std::move(pending_.front());
        pending_.erase(pending_.begin());
        attachSheet(std::move(next));
    }
    setNeedsPresent();
}

std::shared_ptr<NSWindow> NSWindow::attachedSheet() const {
    // The last one attached is on top and is the one that gets the keys.
    return sheets_.empty() ? nullptr : sheets_.back().window;
}

std::vector<std::shared_ptr<NSWindow>> NSWindow::sheets() const {
    std::vector<std::shared_ptr<NSWindow>> list;
    for (const auto& s : sheets_) {
        list.push_back(s.window);
    }
    return list;
}

// Autosave --------------------------------------------------------------------------------------

bool NSWindow::setFrameAutosaveName(const std::string& name) {
    frameAutosaveName_ = name;
    if (name.empty()) {
        return true;
    }
    // A frame stored earlier wins over the current one; only when there is none that can be used
    // is the current frame written.
    if (!setFrameUsingName(name)) {
        saveFrameUsingName(name);
    }
    return true;
}

void NSWindow::saveFrameUsingName(const std::string& name) const {
    if (name.empty()) {
        return;
    }
    // The order is x, y, width, height, as setFrameUsingName reads it: a window of 640 by 480 at
    // (100, 200) is stored as "100 200 640 480".
    UserDefaults::standard()->set(format("%g %g %g %g", frame_.origin.x, frame_.origin.y,
                                         frame_.size.width, frame_.size.height),
                                  autosaveKey(name));
}

bool NSWindow::setFrameUsingName(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    auto stored = UserDefaults::standard()->stringForKey(autosaveKey(name));
    if (!stored) {
        return false;
    }
    std::istringstream in(*stored);
    // The classic locale reads a point as the decimal sign whatever the user's settings are.
    in.imbue(std::locale::classic());
    double x = 0, y = 0, w = 0, h = 0;
    // All four numbers must be there and finite, with a size above zero. "10 20 0 300" is refused
    // for its width, and the window keeps its frame.
    if (!(in >> x >> y >> w >> h) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) ||
        !std::isfinite(h) || w <= 0 || h <= 0) {
        log().error("The stored frame of the window \"%s\" is damaged: %s", name, *stored);
        return false;
    }
    // Storing again while restoring would write what was read.
    const std::string keepName = std::exchange(frameAutosaveName_, "");
    setFrame(CGRect(x, y, w, h));
    frameAutosaveName_ = keepName;
    return true;
}

// Presenting ------------------------------------------------------------------------------------

void NSWindow::setNeedsPresent() {
    // Marked even when nothing can be scheduled, so a hidden window does not lose the need to
    // draw.
    needsPresent_ = true;
    schedulePresent();
}

void NSWindow::schedulePresent() {
    // One block at a time is enough: ten changes before the run loop gets to it lead to one
    // present.
    if (presentScheduled_ || !visible_) {
        return;
    }
    auto p = presenter();
    if (!p || !p->presentsFromRunLoop()) {
        return;
    }
    presentScheduled_ = true;
    // The block holds the window weakly, so a waiting present does not keep a dropped window
    // alive.
    std::weak_ptr<NSWindow> weak = self();
    RunLoop::main()->perform([weak] {
        auto window = weak.lock();
        if (!window) {
            return;
        }
        // Cleared before presenting, so a change made while presenting can schedule the next
        // block.
        window->presentScheduled_ = false;
        // Looked up again, as the window may have been hidden or lost its presenter since the
        // block was queued.
        if (auto presenter = window->presenter(); presenter && window->visible_) {
            presenter->presentIfNeeded();
        }
    });
}

std::string NSWindow::description() const {
    return format("<%s: %p; frame=%s>", objectClassName(this, typeid(*this)).c_str(),
                  static_cast<const void*>(this), describe(frame_).c_str());
}

void NSWindow::viewWillLeave(const NSView& view) {
    // Called for a view about to leave the window. If the focus is on it or anywhere inside it,
    // the link is cleared without asking resignFirstResponder, so the view has no way to refuse.
    auto current = firstResponder_.lock();
    if (auto v = std::dynamic_pointer_cast<NSView>(current)) {
        if (v.get() == &view || v->isDescendant(view)) {
            // The window takes over, as when a focused view goes away.
            firstResponder_.reset();
        }
    }
    setNeedsPresent();
}

} // namespace plat
