#include "platform/appkit/NSView.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/appkit/NSWindow.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat {

std::string objectClassName(const void*, const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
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
    for (auto& child : subviews_) {
        child->superview_.reset();
    }
}

void NSView::noteChanged() const {
    if (auto w = window()) {
        w->setNeedsPresent();
    }
}

void NSView::setFrame(const CGRect& frame) {
    setFrameOrigin(frame.origin);
    setFrameSize(frame.size);
}

void NSView::setFrameOrigin(const CGPoint& origin) {
    if (frame_.origin == origin) {
        return;
    }
    frame_.origin = origin;
    noteChanged();
}

void NSView::setFrameSize(const CGSize& size) {
    if (frame_.size == size) {
        return;
    }
    const CGSize old = frame_.size;
    frame_.size = size;
    needsDisplay_ = true;
    if (autoresizesSubviews_) {
        resizeSubviews(old);
    }
    noteChanged();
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
    if (!parent || autoresizingMask_ == NSAutoresizingMask::none) {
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

void NSView::addSubview(const std::shared_ptr<NSView>& view) {
    precondition(view != nullptr, "NSView.addSubview: no view");
    precondition(view.get() != this && !isDescendant(*view),
                 "NSView.addSubview: a view cannot be added to itself or its own subview");
    auto self = sharedView();
    auto newWindow = window();
    if (auto previous = view->contentOf_.lock()) {
        previous->setContentView(nullptr);
    }
    view->viewWillMoveToSuperview(self);
    if (auto old = view->superview()) {
        if (old.get() == this) {
            // Already here: move to the front.
            auto keep = view;
            removeSubview(view.get());
            subviews_.push_back(keep);
            view->viewDidMoveToSuperview();
            noteChanged();
            return;
        }
        if (auto w = old->window(); w && w != newWindow) {
            w->viewWillLeave(*view);
        }
        old->removeSubview(view.get());
    }
    subviews_.push_back(view);
    view->superview_ = self;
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
    auto keep = sharedView();
    viewWillMoveToSuperview(nullptr);
    if (window()) {
        setWindowOfTree(nullptr);
    }
    parent->removeSubview(this);
    superview_.reset();
    viewDidMoveToSuperview();
    parent->noteChanged();
}

void NSView::setWindowOfTree(const std::shared_ptr<NSWindow>& newWindow) {
    auto keep = sharedView();
    if (auto old = window(); old && old != newWindow) {
        old->viewWillLeave(*this);
    }
    // Hooks before and after, for every view of the subtree, parents first.
    std::vector<std::shared_ptr<NSView>> tree;
    std::vector<std::shared_ptr<NSView>> pending{keep};
    while (!pending.empty()) {
        auto v = pending.back();
        pending.pop_back();
        tree.push_back(v);
        for (auto it = v->subviews_.rbegin(); it != v->subviews_.rend(); ++it) {
            pending.push_back(*it);
        }
    }
    for (auto& v : tree) {
        v->viewWillMoveToWindow(newWindow);
    }
    for (auto& v : tree) {
        v->window_ = newWindow;
        v->needsDisplay_ = true;
    }
    for (auto& v : tree) {
        v->viewDidMoveToWindow();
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
    if (auto parent = superview_.lock()) {
        return parent;
    }
    return contentOf_.lock();
}

std::string NSView::description() const {
    return format("<%s: %p>", objectClassName(this, typeid(*this)).c_str(),
                  static_cast<const void*>(this));
}

} // namespace plat
