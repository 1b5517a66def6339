/*
 * Holds the view tree together: geometry and coordinate conversion, moves between superviews and
 * windows, the responder and key-view chains, appearance, drawing into a bitmap, and the link to
 * the layout engine. A child is owned by its superview's list and points back through both a weak
 * pointer and a raw one, which have to be set and cleared together. Changes to what is shown end
 * in noteChanged, which asks the window to present again. Layout state is kept on the root of the
 * tree: changes mark the root, and a later pass there builds or reuses one engine for all the
 * views below. Moves in the tree follow a strict order, because hooks and constraint clean-up read
 * the old links before these are cut.
 */
#include "platform/appkit/NSView.hpp"
#include "platform/appkit/NSScrollView.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/appkit/LayoutEngine.hpp"
#include "platform/appkit/NSAppearance.hpp"
#include "platform/appkit/NSApplication.hpp"
#include "platform/appkit/NSLayoutGuide.hpp"
#include "platform/appkit/NSViewController.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/graphics/NSBitmapImageRep.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat {

std::string objectClassName(const void*, const std::type_info& type) {
    int status = 0;
    // The demangler allocates the buffer with malloc, so it is released with free below, which
    // also accepts the null of a failed call. On failure the raw type name is used.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Keeps what follows the last scope mark: "plat::NSView" becomes "NSView".
    if (auto colon = name.rfind("::"); colon != std::string::npos) {
        name = name.substr(colon + 2);
    }
    return name;
}

NSView::NSView(const CGRect& frame)
    : frame_(frame) {}

NSView::~NSView() {
    if (layer_) {
        // Whoever still holds the layer must not reach this view.
        layer_->setChangeHandler(nullptr);
    }
    if (layoutEngine_) {
        layoutEngine_->detach();
        layoutEngine_.reset();
    }
    // The whole subtree goes: what is installed here names nothing that stays.
    auto installed = std::move(constraints_);
    constraints_.clear();
    for (auto& c : installed) {
        c->uninstall();
    }
    // Guides and subviews may be held elsewhere and outlive this view. Their raw pointers back to
    // it would dangle, so they are cleared along with the weak ones.
    for (auto& guide : layoutGuides_) {
        guide->owner_ = nullptr;
        guide->owningView_.reset();
    }
    for (auto& child : subviews_) {
        child->superview_.reset();
        child->parent_ = nullptr;
    }
}

// Asks for a new present but leaves needsDisplay_ alone; callers whose content must be drawn again
// set that flag themselves. Without a window it does nothing.
void NSView::noteChanged() const {
    if (auto w = window()) {
        w->setNeedsPresent();
    }
}

// Each half returns early when its value is unchanged, so a pure move neither resizes subviews nor
// marks the view for drawing.
void NSView::setFrame(const CGRect& frame) {
    setFrameOrigin(frame.origin);
    setFrameSize(frame.size);
}

void NSView::setFrameOrigin(const CGPoint& origin) {
    if (frame_.origin == origin) {
        return;
    }
    frame_.origin = origin;
    noteLayoutMoved();
    noteChanged();
}

void NSView::setFrameSize(const CGSize& size) {
    if (frame_.size == size) {
        return;
    }
    const CGSize old = frame_.size;
    // The new size has to be stored before the subviews are resized: they get the old size as an
    // argument but read the new one from this frame.
    frame_.size = size;
    needsDisplay_ = true;
    noteLayoutMoved();
    if (autoresizesSubviews_) {
        resizeSubviews(old);
    }
    // The superview hears of the change after this view's own subviews have settled, and with the
    // new frame in place.
    if (parent_) {
        parent_->subviewFrameSizeDidChange(*this);
    }
    if (window()) {
        updateTrackingAreas();
    }
    noteChanged();
}

void NSView::subviewFrameSizeDidChange(NSView&) {}

std::shared_ptr<NSScrollView> NSView::enclosingScrollView() const {
    for (auto v = superview(); v; v = v->superview()) {
        if (auto scroll = std::dynamic_pointer_cast<NSScrollView>(v)) {
            return scroll;
        }
    }
    return nullptr;
}

// Only clip views cut the rectangle; other ancestors do not, even where this view reaches beyond
// them. The result is in this view's own coordinates.
CGRect NSView::visibleRect() const {
    CGRect visible = bounds();
    for (auto v = superview(); v; v = v->superview()) {
        if (dynamic_cast<const NSClipView*>(v.get())) {
            visible = visible.intersection(v->convertRect(v->bounds(), this));
        }
    }
    return visible;
}

bool NSView::scrollRectToVisible(const CGRect& rect) {
    // Each enclosing clip view in turn, innermost first: a field in a list in a scrolling form
    // comes into sight through both.
    bool scrolled = false;
    for (auto v = superview(); v; v = v->superview()) {
        auto clip = std::dynamic_pointer_cast<NSClipView>(v);
        if (!clip || !clip->documentView()) {
            continue;
        }
        // In the clip view's coordinates, then as a move of the scroll offset (y down).
        const CGRect r = convertRect(rect, clip.get());
        const CGRect b = clip->bounds();
        // The distance from the clip view's top edge, measured downwards whichever way its y axis
        // runs, because the scroll offset grows downwards.
        const CGFloat top = clip->isFlipped() ? r.origin.y : b.size.height - r.maxY();
        const CGFloat bottom = top + r.size.height;
        CGPoint offset = clip->scrollOffset();
        if (top < 0) {
            offset.y += top;
        } else if (bottom > b.size.height) {
            // With a visible height of 100, a rectangle from 130 to 170 scrolls by min(70, 130) =
            // 70 and ends at the bottom edge. One from 20 to 170 does not fit: min(70, 20) = 20
            // brings its top to the top edge instead of pushing it out of sight.
            offset.y += std::min(bottom - b.size.height, top);
        }
        if (r.origin.x < 0) {
            offset.x += r.origin.x;
        } else if (r.maxX() > b.size.width) {
            offset.x += std::min(r.maxX() - b.size.width, r.origin.x);
        }
        const CGPoint before = clip->scrollOffset();
        clip->setScrollOffset(offset);
        // Compares the offset after the call with the one before, since the clip view decides what
        // offset it takes. The next clip view further out converts the rectangle afresh and so
        // sees this move.
        scrolled = scrolled || clip->scrollOffset() != before;
    }
    return scrolled;
}

void NSView::resizeSubviews(const CGSize& oldSize) {
    // Copy: a subview's resize may change the list.
    auto children = subviews_;
    for (auto& child : children) {
        child->resize(oldSize);
    }
}

namespace {

// One axis: the margin before, the length and the margin after share the change among the
// flexible ones.
void resizeAxis(CGFloat& origin, CGFloat& length, CGFloat oldSuper, CGFloat newSuper,
                bool flexibleMin, bool flexibleLength, bool flexibleMax) {
    const CGFloat delta = newSuper - oldSuper;
    if (delta == 0 || !(flexibleMin || flexibleLength || flexibleMax)) {
        return;
    }
    const CGFloat minMargin = origin;
    const CGFloat maxMargin = oldSuper - origin - length;
    CGFloat total = 0;
    int count = 0;
    if (flexibleMin) {
        total += std::max<CGFloat>(minMargin, 0);
        ++count;
    }
    if (flexibleLength) {
        total += std::max<CGFloat>(length, 0);
        ++count;
    }
    if (flexibleMax) {
        total += std::max<CGFloat>(maxMargin, 0);
        ++count;
    }
    // Negative margins, of a view reaching outside its superview, count as zero and take no share
    // unless the total is zero. The count is at least 1 here, because the early return dealt with
    // the case of nothing flexible.
    auto share = [&](CGFloat part) {
        return total > 0 ? delta * std::max<CGFloat>(part, 0) / total : delta / count;
    };
    if (flexibleMin) {
        origin += share(minMargin);
    }
    if (flexibleLength) {
        length = std::max<CGFloat>(0, length + share(length));
    }
}

} // namespace

void NSView::resize(const CGSize& oldSuperviewSize) {
    auto parent = superview();
    // A view that does not translate its mask is left alone, so the mask does not work against
    // frames set by constraints.
    if (!parent || !translatesMask_ || autoresizingMask_ == NSAutoresizingMask::none) {
        return;
    }
    const CGSize newSuper = parent->frame_.size;
    CGRect f = frame_;
    using namespace NSAutoresizingMask;
    resizeAxis(f.origin.x, f.size.width, oldSuperviewSize.width, newSuper.width,
               (autoresizingMask_ & minXMargin) != 0, (autoresizingMask_ & width) != 0,
               (autoresizingMask_ & maxXMargin) != 0);
    resizeAxis(f.origin.y, f.size.height, oldSuperviewSize.height, newSuper.height,
               (autoresizingMask_ & minYMargin) != 0, (autoresizingMask_ & height) != 0,
               (autoresizingMask_ & maxYMargin) != 0);
    setFrame(f);
}

// Walks up through the superviews, turning y into a height above the view's bottom edge and then
// into the superview's direction. Example: an unflipped view at (10, 20), 100 by 50, in a flipped
// root at the origin, 200 high. Its point (5, 5) becomes (15, 20 + 50 - 5) = (15, 65) in the root
// and (15, 135) in the window. A null target means window coordinates.
CGPoint NSView::convertPoint(const CGPoint& point, const NSView* to) const {
    // Up to the window, then down to the target.
    CGPoint p = point;
    for (const NSView* v = this; v; v = v->superview_.lock().get()) {
        const CGFloat upY = v->isFlipped() ? v->frame_.size.height - p.y : p.y;
        auto parent = v->superview_.lock();
        const bool parentFlipped = parent && parent->isFlipped();
        p.x = v->frame_.origin.x + p.x;
        p.y = parentFlipped ? v->frame_.origin.y + (v->frame_.size.height - upY)
                            : v->frame_.origin.y + upY;
    }
    return to ? to->convertPointFrom(p, nullptr) : p;
}

// The exact inverse of convertPoint, run from the root down to this view. With the same numbers,
// (15, 135) in the window gives (15, 65) in the root and (5, 5) here.
CGPoint NSView::convertPointFrom(const CGPoint& point, const NSView* from) const {
    CGPoint p = from ? from->convertPoint(point, nullptr) : point;
    // Window coordinates down to this view: undo the chain from the top.
    std::vector<const NSView*> chain;
    for (const NSView* v = this; v; v = v->superview_.lock().get()) {
        chain.push_back(v);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const NSView* v = *it;
        auto parent = v->superview_.lock();
        const bool parentFlipped = parent && parent->isFlipped();
        const CGFloat upY = parentFlipped ? v->frame_.size.height - (p.y - v->frame_.origin.y)
                                          : p.y - v->frame_.origin.y;
        p.x = p.x - v->frame_.origin.x;
        p.y = v->isFlipped() ? v->frame_.size.height - upY : upY;
    }
    return p;
}

CGRect NSView::convertRect(const CGRect& rect, const NSView* to) const {
    // Converts two opposite corners and sorts them again, because a flip on the way swaps which
    // one has the smaller y.
    const CGPoint a = convertPoint(rect.origin, to);
    const CGPoint b = convertPoint(
        CGPoint{rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}, to);
    return CGRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

bool NSView::isDescendant(const NSView& of) const {
    for (auto v = superview(); v; v = v->superview()) {
        if (v.get() == &of) {
            return true;
        }
    }
    return false;
}

// Takes the view from wherever it is and puts it in front of the other subviews. Links to the old
// place are undone while they can still be followed. The window is changed after the new superview
// is set, so the window hooks already see the view in its new place.
void NSView::addSubview(const std::shared_ptr<NSView>& view) {
    precondition(view != nullptr, "NSView.addSubview: no view");
    precondition(view.get() != this && !isDescendant(*view),
                 "NSView.addSubview: a view cannot be added to itself or its own subview");
    auto self = sharedView();
    auto newWindow = window();
    // A view that serves as somebody's content view gives up that role first; otherwise it would
    // have two places at once.
    if (auto previous = view->contentOf_.lock()) {
        previous->setContentView(nullptr);
    }
    view->viewWillMoveToSuperview(self);
    if (auto old = view->superview()) {
        if (old.get() == this) {
            // Already here: move to the front.
            auto keep = view;
            // The list may hold the only lasting reference, so the copy keeps the view alive
            // between removal and reinsertion. Window, constraints and engine stay as they are,
            // since the tree does not change.
            removeSubview(view.get());
            subviews_.push_back(keep);
            view->viewDidMoveToSuperview();
            noteChanged();
            return;
        }
        // Has to run while the view still hangs on its old superview: it finds the old root and
        // the constraints reaching outside by following these links.
        view->prepareToLeaveTree();
        if (auto w = old->window(); w && w != newWindow) {
            w->viewWillLeave(*view);
        }
        old->removeSubview(view.get());
    }
    // A root joins another tree: its engine goes, its constraints join the new tree's.
    if (view->layoutEngine_) {
        view->layoutEngine_->detach();
        view->layoutEngine_.reset();
    }
    // These flags count only on a root, which the view no longer is. If its subtree brings
    // constraints, the new root is marked below instead.
    view->layoutPending_ = view->layoutStale_ = false;
    subviews_.push_back(view);
    view->superview_ = self;
    view->parent_ = this;
    if (view->subtreeHasConstraints()) {
        invalidateLayout();
    }
    if (view->window() != newWindow) {
        view->setWindowOfTree(newWindow);
    }
    view->viewDidMoveToSuperview();
    noteChanged();
}

void NSView::removeSubview(const NSView* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [&](const auto& v) { return v.get() == view; });
    if (it != subviews_.end()) {
        subviews_.erase(it);
    }
}

void NSView::removeFromSuperview() {
    auto parent = superview();
    if (!parent) {
        return;
    }
    // The superview's list may hold the last strong reference; without this one the view could be
    // destroyed in the middle of its own removal.
    auto keep = sharedView();
    viewWillMoveToSuperview(nullptr);
    // Constraints and window are dealt with before the link to the superview is cut, so the layout
    // clean-up can reach the old root and the window hooks still see the old superview.
    prepareToLeaveTree();
    if (window()) {
        setWindowOfTree(nullptr);
    }
    parent->removeSubview(this);
    superview_.reset();
    parent_ = nullptr;
    // The view is now the root of its own tree. Its flags are set directly, so its next layout
    // pass builds an engine for the constraints that stayed within the subtree.
    if (subtreeHasConstraints()) {
        layoutStale_ = layoutPending_ = fittingStale_ = true;
    }
    viewDidMoveToSuperview();
    parent->noteChanged();
}

// Moves the whole subtree to a window, or out of one when null, in fixed phases: controllers hear
// that they will disappear or appear, views that they will move, then the window pointers change,
// then the matching did calls follow. Controllers are told only when the window in question is
// visible and really changes.
void NSView::setWindowOfTree(const std::shared_ptr<NSWindow>& newWindow) {
    auto keep = sharedView();
    if (auto old = window(); old && old != newWindow) {
        old->viewWillLeave(*this);
    }
    // Hooks before and after, for every view of the subtree, parents first.
    const auto collect = [&keep] {
        std::vector<std::shared_ptr<NSView>> tree;
        std::vector<std::shared_ptr<NSView>> pending{keep};
        while (!pending.empty()) {
            auto v = pending.back();
            pending.pop_back();
            tree.push_back(v);
            // Pushed in reverse, so that popping from the end yields the first subview first, each
            // parent ahead of its subviews.
            for (auto it = v->subviews_.rbegin(); it != v->subviews_.rend(); ++it) {
                pending.push_back(*it);
            }
        }
        return tree;
    };
    std::vector<std::shared_ptr<NSView>> tree = collect();
    // Collected before the hooks run, so the did calls below go to the same controllers as the
    // will calls.
    std::vector<std::shared_ptr<NSViewController>> controllers;
    for (auto& v : tree) {
        if (auto c = v->viewController()) {
            controllers.push_back(std::move(c));
        }
    }
    auto oldWindow = window();
    const bool disappearing = oldWindow && oldWindow != newWindow && oldWindow->isVisible();
    const bool appearing = newWindow && newWindow != oldWindow && newWindow->isVisible();
    if (disappearing) {
        for (auto& c : controllers) {
            c->viewWillDisappear();
        }
    }
    if (appearing) {
        for (auto& c : controllers) {
            c->viewWillAppear();
        }
    }
    for (auto& v : tree) {
        v->viewWillMoveToWindow(newWindow);
    }
    // Views added by a will-move hook (a screen-saver view installs its content there) move
    // with the tree; a view already told is not told again.
    {
        auto grown = collect();
        for (auto& v : grown) {
            if (std::find(tree.begin(), tree.end(), v) == tree.end()) {
                v->viewWillMoveToWindow(newWindow);
            }
        }
        tree = std::move(grown);
    }
    // Every view gets its new window before the first did hook runs; a hook may thus look at any
    // other view of the collected subtree and find the same window there.
    for (auto& v : tree) {
        v->window_ = newWindow;
        v->needsDisplay_ = true;
    }
    for (auto& v : tree) {
        v->viewDidMoveToWindow();
    }
    if (newWindow) {
        for (auto& v : tree) {
            v->updateTrackingAreas();
        }
    }
    if (disappearing) {
        for (auto& c : controllers) {
            c->viewDidDisappear();
        }
    }
    if (appearing) {
        for (auto& c : controllers) {
            c->viewDidAppear();
        }
    }
    if (newWindow) {
        newWindow->setNeedsPresent();
    }
}

void NSView::viewWillMoveToWindow(const std::shared_ptr<NSWindow>&) {}
void NSView::viewDidMoveToWindow() {}
void NSView::viewWillMoveToSuperview(const std::shared_ptr<NSView>&) {}
void NSView::viewDidMoveToSuperview() {}

void NSView::setHidden(bool hidden) {
    if (hidden_ == hidden) {
        return;
    }
    hidden_ = hidden;
    if (hidden) {
        // Told only on hiding, while the view is still linked into the tree. Showing it again
        // needs no more than a new present.
        if (auto w = window()) {
            w->viewWillLeave(*this);
        }
    }
    noteChanged();
}

bool NSView::isHiddenOrHasHiddenAncestor() const {
    if (hidden_) {
        return true;
    }
    for (auto v = superview(); v; v = v->superview()) {
        if (v->hidden_) {
            return true;
        }
    }
    return false;
}

void NSView::setWantsLayer(bool wants) {
    if (wants && !layer_) {
        layer_ = std::make_shared<CALayer>();
        // The handler captures a bare pointer to this view, while the layer is shared and may live
        // longer. That is why it is taken off both when the layer is dropped and in the
        // destructor.
        layer_->setChangeHandler([this] { noteChanged(); });
    } else if (!wants && layer_) {
        layer_->setChangeHandler(nullptr);
        layer_.reset();
    }
    noteChanged();
}

void NSView::layerDidChange() {
    noteChanged();
}

void NSView::setNeedsDisplay(bool needs) {
    needsDisplay_ = needs;
    if (needs) {
        noteChanged();
    }
}

void NSView::draw(const CGRect&) {}

std::shared_ptr<NSResponder> NSView::nextResponder() const {
    // A view controller stands in the chain between its view and what follows the view: the
    // superview or, for a view without one, the holder of the content view.
    if (auto controller = viewController_.lock()) {
        return controller;
    }
    return nextResponderAfterController();
}

std::shared_ptr<NSResponder> NSView::nextResponderAfterController() const {
    if (auto parent = superview_.lock()) {
        return parent;
    }
    return contentOf_.lock();
}

// Events ----------------------------------------------------------------------------------------

std::shared_ptr<NSView> NSView::hitTest(const CGPoint& point) {
    if (hidden_) {
        return nullptr;
    }
    const NSView* parent = parent_;
    const bool parentFlipped = parent && parent->isFlipped();
    const CGFloat upY = parentFlipped ? frame_.size.height - (point.y - frame_.origin.y)
                                      : point.y - frame_.origin.y;
    // The point comes in the superview's coordinates and is turned into this view's own, by the
    // same flip arithmetic as convertPointFrom but for one step.
    const CGPoint local{point.x - frame_.origin.x, isFlipped() ? frame_.size.height - upY : upY};
    // Tested before the subviews, so a part of a subview that lies outside this view cannot be
    // hit. The right and far edges are excluded: a width of 100 takes x from 0 to just under 100.
    if (local.x < 0 || local.y < 0 || local.x >= frame_.size.width ||
        local.y >= frame_.size.height) {
        return nullptr;
    }
    // Copy: a hit test may change the tree.
    auto children = subviews_;
    // Later subviews lie in front, so they are asked first. When none takes the point, the view
    // itself is the hit.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (auto hit = (*it)->hitTest(local)) {
            return hit;
        }
    }
    return sharedView();
}

bool NSView::performKeyEquivalent(const NSEvent& event) {
    // A copy, because a handler may change the tree. Subviews are asked in list order and the
    // first one to take the event ends the search.
    auto children = subviews_;
    for (const auto& child : children) {
        if (!child->isHidden() && child->performKeyEquivalent(event)) {
            return true;
        }
    }
    return false;
}

void NSView::setSubtreeNeedsDisplay() {
    needsDisplay_ = true;
    for (const auto& child : subviews_) {
        child->setSubtreeNeedsDisplay();
    }
    noteChanged();
}

// The lower edges belong to the rectangle and the upper ones do not, so a point on the border
// shared by two adjoining rectangles is in exactly one of them.
bool NSView::mouseInRect(const CGPoint& point, const CGRect& rect) const {
    return point.x >= rect.origin.x && point.x < rect.origin.x + rect.size.width &&
           point.y >= rect.origin.y && point.y < rect.origin.y + rect.size.height;
}

void NSView::setNextKeyView(const std::shared_ptr<NSView>& view) {
    // The old target's back link is cleared only if it still names this view. When A and later B
    // point to C, C's previous view is B, and A letting go must not disturb that.
    if (auto old = nextKeyView_.lock(); old && old->previousKeyView_.lock().get() == this) {
        old->previousKeyView_.reset();
    }
    nextKeyView_ = view;
    if (view) {
        view->previousKeyView_ = sharedView();
    }
}

std::shared_ptr<NSView> NSView::nextValidKeyView() const {
    // Guards against loops, including those that do not lead back here: with A to B to C to B, the
    // walk from A ends at the second B. Since this view is listed from the start, it is never its
    // own answer.
    std::vector<const NSView*> seen{this};
    for (auto v = nextKeyView(); v; v = v->nextKeyView()) {
        if (std::find(seen.begin(), seen.end(), v.get()) != seen.end()) {
            return nullptr;
        }
        if (v->canBecomeKeyView()) {
            return v;
        }
        seen.push_back(v.get());
    }
    return nullptr;
}

std::shared_ptr<NSView> NSView::previousValidKeyView() const {
    std::vector<const NSView*> seen{this};
    for (auto v = previousKeyView(); v; v = v->previousKeyView()) {
        if (std::find(seen.begin(), seen.end(), v.get()) != seen.end()) {
            return nullptr;
        }
        if (v->canBecomeKeyView()) {
            return v;
        }
        seen.push_back(v.get());
    }
    return nullptr;
}

bool NSView::canBecomeKeyView() const {
    return acceptsFirstResponder() && window() && !isHiddenOrHasHiddenAncestor();
}

bool NSView::showsFocus() const {
    auto w = window();
    return w && w->isKeyWindow() && w->firstResponder().get() == this;
}

std::shared_ptr<NSView> NSView::viewWithTag(std::int64_t wanted) {
    if (tag() == wanted) {
        return sharedView();
    }
    for (const auto& child : subviews_) {
        if (auto found = child->viewWithTag(wanted)) {
            return found;
        }
    }
    return nullptr;
}

// Appearance ------------------------------------------------------------------------------------

void NSView::setAppearance(std::shared_ptr<NSAppearance> appearance) {
    appearance_ = std::move(appearance);
    effectiveAppearanceChanged();
}

std::shared_ptr<NSAppearance> NSView::effectiveAppearance() const {
    // The nearest appearance on the way up wins, the view's own first. Only the root then asks its
    // window, and the application's appearance is the last resort.
    for (const NSView* v = this; v; v = v->parent_) {
        if (v->appearance_) {
            return v->appearance_;
        }
        if (!v->parent_) {
            if (auto w = v->window(); w && w->appearance()) {
                return w->appearance();
            }
        }
    }
    return NSApplication::shared()->effectiveAppearance();
}

void NSView::viewDidChangeEffectiveAppearance() {}

void NSView::effectiveAppearanceChanged() {
    auto keep = sharedView();
    // The starting view is taken whether or not it has its own appearance, which lets
    // setAppearance use this right after storing one. Further down, a subview with its own
    // appearance shields its whole subtree.
    std::vector<std::shared_ptr<NSView>> pending{keep};
    while (!pending.empty()) {
        auto v = pending.back();
        pending.pop_back();
        v->needsDisplay_ = true;
        v->viewDidChangeEffectiveAppearance();
        for (const auto& child : v->subviews_) {
            // A subview of its own appearance keeps it.
            if (!child->appearance_) {
                pending.push_back(child);
            }
        }
    }
    noteChanged();
}

void NSView::registerForDraggedTypes(const std::vector<std::string>& types) {
    // Adds to the types registered earlier, keeping their order and dropping duplicates.
    for (const auto& t : types) {
        if (std::find(draggedTypes_.begin(), draggedTypes_.end(), t) == draggedTypes_.end()) {
            draggedTypes_.push_back(t);
        }
    }
}

// Caching the display ---------------------------------------------------------------------------

std::shared_ptr<NSBitmapImageRep>
NSView::bitmapImageRepForCachingDisplay(const CGRect& rect) const {
    auto w = window();
    const CGFloat scale = w ? w->backingScaleFactor() : 1.0;
    // Sizes are in pixels, rounded to the nearest: 10.3 points at a scale of 2 give 20.6, hence 21
    // pixels. The representation still reports the size in points, and a side that rounds to zero
    // gives no bitmap.
    const auto width = static_cast<std::int64_t>(std::lround(rect.size.width * scale));
    const auto height = static_cast<std::int64_t>(std::lround(rect.size.height * scale));
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    auto rep =
        NSBitmapImageRep::create(width, height, 8, 4, true, false, NSColorSpaceName::deviceRGB);
    if (rep) {
        rep->setSize(rect.size);
    }
    return rep;
}

namespace {

// Draws a view and its subviews into a y-up context whose user space is window coordinates.
void renderTree(NSView& view, CGContext& cg, const std::shared_ptr<CGContext>& shared,
                const CGRect& clip) {
    if (view.isHidden()) {
        return;
    }
    const CGRect area = view.convertRect(view.bounds(), nullptr);
    // Narrowed at each level: a subview gets its parent's visible part as the clip, and an empty
    // one ends the descent.
    const CGRect visible = area.intersection(clip);
    if (visible.isEmpty()) {
        return;
    }
    cg.saveGState();
    cg.clip(visible);
    cg.translateBy(area.origin.x, area.origin.y);
    if (view.isFlipped()) {
        // Moves the origin to the top edge and turns y downwards. In an area 50 high, local y 10
        // then lands 40 above the bottom.
        cg.translateBy(0, area.size.height);
        cg.scaleBy(1, -1);
    }
    // Painted before draw, so the view's own content lies over the layer's background.
    if (const auto& layer = view.layer(); layer && layer->backgroundColor()) {
        cg.setFillColor(*layer->backgroundColor());
        cg.fill(view.bounds());
    }
    auto previousAppearance = NSAppearance::currentDrawing();
    // Set for the length of the draw call and put back afterwards, so each view draws in its own
    // effective appearance and the caller's is restored.
    NSAppearance::setCurrentDrawing(view.effectiveAppearance());
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrent(NSGraphicsContext::fromCGContext(shared, view.isFlipped()));
    view.draw(view.bounds());
    NSGraphicsContext::restoreGraphicsState();
    NSAppearance::setCurrentDrawing(std::move(previousAppearance));
    // Restored before the subviews are drawn: each works out its place from window coordinates and
    // would otherwise be shifted twice.
    cg.restoreGState();
    auto children = view.subviews();
    for (const auto& child : children) {
        renderTree(*child, cg, shared, visible);
    }
}

} // namespace

void NSView::cacheDisplay(const CGRect& rect, const std::shared_ptr<NSBitmapImageRep>& rep) {
    if (!rep) {
        return;
    }
    // Pending layout is settled first, since the area and every frame below are read from the tree
    // right after.
    layoutSubtreeIfNeeded();
    auto context = NSGraphicsContext::fromBitmapImageRep(rep);
    if (!context) {
        return;
    }
    const auto& cg = context->cgContext();
    const CGRect target = convertRect(rect, nullptr);
    cg->saveGState();
    cg->clear(CGRect(0, 0, static_cast<CGFloat>(rep->pixelsWide()),
                     static_cast<CGFloat>(rep->pixelsHigh())));
    // Points to pixels: 200 pixels for a width of 100 give a factor of 2. An empty side takes 1 to
    // avoid dividing by zero.
    cg->scaleBy(rect.size.width > 0 ? rep->pixelsWide() / rect.size.width : 1,
                rect.size.height > 0 ? rep->pixelsHigh() / rect.size.height : 1);
    // Comes after the scaling, so the shift is in points. It brings the lower left corner of the
    // rectangle, in window coordinates, to the bitmap's origin.
    cg->translateBy(-target.origin.x, -target.origin.y);
    renderTree(*this, *cg, cg, target);
    cg->restoreGState();
}

// Layout ----------------------------------------------------------------------------------------

NSView* NSView::layoutRoot() {
    NSView* v = this;
    while (v->parent_) {
        v = v->parent_;
    }
    return v;
}

const NSView* NSView::layoutRoot() const {
    return const_cast<NSView*>(this)->layoutRoot();
}

LayoutEngine* NSView::liveLayoutEngine() {
    // A view taking part in layout knows its engine; any other falls back on the root's, unless
    // that one is detached.
    if (engine_) {
        return engine_;
    }
    NSView* root = layoutRoot();
    return root->layoutEngine_ && !root->layoutEngine_->isDetached() ? root->layoutEngine_.get()
                                                                     : nullptr;
}

void NSView::noteLayoutNeeded() {
    NSView* root = layoutRoot();
    // Many changes before one pass ask for a single present: once the flag is set, further calls
    // do nothing until a pass clears it.
    if (!root->layoutPending_) {
        root->layoutPending_ = true;
        root->noteChanged();
    }
}

// A translated view or the root has a new frame: an input of the layout moved. The engine's own
// pass takes the moves it causes in the same pass.
void NSView::noteLayoutMoved() {
    // The order of the tests matters: the engine is told of every move, also during its own pass,
    // but only moves from outside ask for another pass.
    if (engine_ && engine_->itemMoved(*this) && !engine_->isLayingOut()) {
        noteLayoutNeeded();
    }
}

// Throws the engine away so that the next pass builds a new one from the tree as it then is.
// Detaching comes before the reset because a running pass may still hold the engine.
void NSView::invalidateLayout() {
    NSView* root = layoutRoot();
    if (root->layoutEngine_) {
        root->layoutEngine_->detach();
        root->layoutEngine_.reset();
    }
    root->layoutStale_ = true;
    root->fittingStale_ = true;
    root->noteLayoutNeeded();
}

bool NSView::subtreeHasConstraints() const {
    if (!constraints_.empty()) {
        return true;
    }
    return std::any_of(subviews_.begin(), subviews_.end(),
                       [](const auto& v) { return v->subtreeHasConstraints(); });
}

// Wider than subtreeHasConstraints: it also finds views and guides that belong to an engine
// although the constraints naming them are installed higher up.
bool NSView::subtreeTakesPartInLayout() const {
    if (engine_ || !constraints_.empty()) {
        return true;
    }
    if (std::any_of(layoutGuides_.begin(), layoutGuides_.end(),
                    [](const auto& g) { return g->engine_ != nullptr; })) {
        return true;
    }
    return std::any_of(subviews_.begin(), subviews_.end(),
                       [](const auto& v) { return v->subtreeTakesPartInLayout(); });
}

// Before the view leaves its superview: constraints that tie its subtree to the rest of the
// tree are deactivated, and the tree's engine is built again without the subtree.
void NSView::prepareToLeaveTree() {
    std::vector<NSLayoutConstraintRef> crossing;
    auto collect = [&](const LayoutItem& item) {
        for (NSLayoutConstraint* c : item.naming_) {
            NSView* ancestor = c->installedOn();
            // A constraint installed on this view or below it travels with the subtree. One
            // installed anywhere else ties it to the tree it leaves.
            if (ancestor && ancestor != this && !ancestor->isDescendant(*this)) {
                crossing.push_back(c->shared_from_this());
            }
        }
    };
    std::vector<const NSView*> pending{this};
    while (!pending.empty()) {
        const NSView* v = pending.back();
        pending.pop_back();
        collect(*v);
        for (const auto& g : v->layoutGuides_) {
            collect(*g);
        }
        for (const auto& child : v->subviews_) {
            pending.push_back(child.get());
        }
    }
    // Done after the walk, so the naming_ lists are not changed while being read. The strong
    // references keep the constraints alive meanwhile.
    for (auto& c : crossing) {
        c->setActive(false);
    }
    if (subtreeTakesPartInLayout()) {
        invalidateLayout();
    }
}

void NSView::setTranslatesAutoresizingMaskIntoConstraints(bool on) {
    if (translatesMask_ == on) {
        return;
    }
    translatesMask_ = on;
    if (engine_) {
        invalidateLayout();
    }
}

CGSize NSView::intrinsicContentSize() const {
    return CGSize{noIntrinsicMetric, noIntrinsicMetric};
}

void NSView::invalidateIntrinsicContentSize() {
    // The engine is kept and only told of the new size, unlike invalidateLayout, which has it
    // rebuilt. Outside an engine the size has no bearing on layout and nothing happens.
    if (engine_) {
        engine_->intrinsicContentSizeInvalidated(*this);
        noteLayoutNeeded();
    }
}

NSView::Priority NSView::contentHuggingPriority(Orientation orientation) const {
    // Slot 0 is horizontal and slot 1 vertical, here and for compression resistance. A changed
    // priority goes the same way as a changed content size.
    return hugging_[orientation == Orientation::horizontal ? 0 : 1];
}

void NSView::setContentHuggingPriority(Priority priority, Orientation orientation) {
    Priority& slot = hugging_[orientation == Orientation::horizontal ? 0 : 1];
    if (slot != priority) {
        slot = priority;
        invalidateIntrinsicContentSize();
    }
}

NSView::Priority NSView::contentCompressionResistancePriority(Orientation orientation) const {
    return compression_[orientation == Orientation::horizontal ? 0 : 1];
}

void NSView::setContentCompressionResistancePriority(Priority priority, Orientation orientation) {
    Priority& slot = compression_[orientation == Orientation::horizontal ? 0 : 1];
    if (slot != priority) {
        slot = priority;
        invalidateIntrinsicContentSize();
    }
}

void NSView::addConstraint(const NSLayoutConstraintRef& constraint) {
    // This view plays no part in the call: the constraint is made active and is not stored in
    // constraints_ here. Null is ignored.
    if (constraint) {
        constraint->setActive(true);
    }
}

void NSView::addConstraints(const std::vector<NSLayoutConstraintRef>& constraints) {
    NSLayoutConstraint::activate(constraints);
}

void NSView::removeConstraint(const NSLayoutConstraintRef& constraint) {
    if (constraint) {
        constraint->setActive(false);
    }
}

void NSView::removeConstraints(const std::vector<NSLayoutConstraintRef>& constraints) {
    NSLayoutConstraint::deactivate(constraints);
}

void NSView::addLayoutGuide(const std::shared_ptr<NSLayoutGuide>& guide) {
    precondition(guide != nullptr, "NSView.addLayoutGuide: no guide");
    if (guide->owner_ == this) {
        return;
    }
    // A guide has one owner. Leaving the previous one deactivates the constraints that name the
    // guide, so they have to be activated again after the move.
    if (auto previous = guide->owningView()) {
        previous->removeLayoutGuide(guide);
    }
    guide->owner_ = this;
    guide->owningView_ = sharedView();
    layoutGuides_.push_back(guide);
}

void NSView::removeLayoutGuide(const std::shared_ptr<NSLayoutGuide>& guide) {
    if (!guide || guide->owner_ != this) {
        return;
    }
    // Copied with strong references before deactivating, so the loop does not run over a list that
    // the deactivation may change.
    std::vector<NSLayoutConstraintRef> naming;
    for (NSLayoutConstraint* c : guide->naming_) {
        naming.push_back(c->shared_from_this());
    }
    NSLayoutConstraint::deactivate(naming);
    if (guide->engine_) {
        invalidateLayout();
    }
    std::erase(layoutGuides_, guide);
    guide->owner_ = nullptr;
    guide->owningView_.reset();
}

bool NSView::needsLayout() const {
    // The answer is for the whole tree, not for this view alone.
    return layoutRoot()->layoutPending_;
}

void NSView::setNeedsLayout(bool needs) {
    // False is ignored: a pending pass is cleared by running it.
    if (needs) {
        noteLayoutNeeded();
    }
}

void NSView::layoutSubtreeIfNeeded() {
    // Lays out the whole tree even when called deep inside it, as constraints may tie this view to
    // others anywhere below the root.
    layoutRoot()->runLayoutPass();
}

void NSView::runLayoutPass() {
    if (!layoutPending_) {
        return;
    }
    // Cleared before the work, so that a change made by a callback during the pass marks a new
    // pass instead of being lost at the end.
    layoutPending_ = false;
    // An engine that is not stale is reused, with the moves and content sizes reported to it
    // since. It is rebuilt after invalidateLayout, and a tree without constraints gets none.
    if (layoutStale_ || !layoutEngine_) {
        layoutStale_ = false;
        if (layoutEngine_) {
            layoutEngine_->detach();
            layoutEngine_.reset();
        }
        if (!subtreeHasConstraints()) {
            return;
        }
        layoutEngine_ = std::make_shared<LayoutEngine>(*this, LayoutEngine::Mode::live);
        layoutEngine_->build();
    }
    // Kept alive through the frames' callbacks, which may change the tree.
    auto engine = layoutEngine_;
    engine->layout();
}

bool NSView::hasAmbiguousLayout() {
    // The engine is looked up after the pass, which may have replaced it. Without an engine
    // nothing counts as ambiguous.
    layoutSubtreeIfNeeded();
    LayoutEngine* engine = liveLayoutEngine();
    return engine && engine->isAmbiguous(*this);
}

CGSize NSView::fittingSize() {
    // A separate engine rooted at this view and living for this call only; the root's engine_
    // member is not replaced.
    LayoutEngine engine(*this, LayoutEngine::Mode::fitting);
    engine.build();
    return engine.fittingSize();
}

std::string NSView::description() const {
    // The type is taken from the object itself, so a subclass appears under its own name.
    return format("<%s: %p>", objectClassName(this, typeid(*this)).c_str(),
                  static_cast<const void*>(this));
}

} // namespace plat
