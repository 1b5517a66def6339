/*
 * Makes a controller's view on first use and keeps the links between view, controller and
 * controller tree in step. view() runs loadView, which stores its result through setView, and then
 * viewDidLoad. Parents own their children and children point back weakly, so inserting and
 * removing update both sides. The back links come from shared_from_this, so a shared pointer must
 * already hold the controller.
 */
#include "platform/appkit/NSViewController.hpp"

#include <algorithm>

#include "platform/appkit/NSView.hpp"
#include "platform/runtime/Fatal.hpp"

namespace plat {

NSViewController::~NSViewController() = default;

std::shared_ptr<NSView> NSViewController::view() {
    if (!view_) {
        // The flag is up only while loadView runs, so a loadView that calls view() stops here
        // instead of recursing without end.
        precondition(!loading_, "NSViewController: loadView asked for the view it is making");
        loading_ = true;
        loadView();
        loading_ = false;
        if (!view_) {
            setView(std::make_shared<NSView>());
        }
        viewDidLoad();
    }
    return view_;
}

void NSViewController::setView(const std::shared_ptr<NSView>& view) {
    if (view_ == view) {
        return;
    }
    // The link is cleared only while it still names this controller, since another one may have
    // taken the view over.
    if (view_ && view_->viewController_.lock().get() == this) {
        view_->viewController_.reset();
    }
    view_ = view;
    if (view_) {
        view_->viewController_ = std::static_pointer_cast<NSViewController>(shared_from_this());
    }
}

void NSViewController::loadView() {
    setView(std::make_shared<NSView>());
}

void NSViewController::addChild(const std::shared_ptr<NSViewController>& child) {
    insertChild(child, children_.size());
}

void NSViewController::insertChild(const std::shared_ptr<NSViewController>& child,
                                   std::size_t index) {
    precondition(child != nullptr && child.get() != this,
                 "NSViewController: a controller cannot be its own child");
    if (auto old = child->parent()) {
        auto keep = child;
        old->children_.erase(std::remove(old->children_.begin(), old->children_.end(), child),
                             old->children_.end());
    }
    // Clamped after the child has left its old parent, so a move within one parent counts places
    // without the child.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
    child->parent_ = std::static_pointer_cast<NSViewController>(shared_from_this());
}

void NSViewController::removeChild(std::size_t index) {
    precondition(index < children_.size(), "NSViewController.removeChild: index out of range");
    children_[index]->parent_.reset();
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
}

void NSViewController::removeFromParent() {
    auto parent = parent_.lock();
    if (!parent) {
        return;
    }
    // The parent's list may hold the last reference, so one is kept until parent_ is cleared.
    auto keep = std::static_pointer_cast<NSViewController>(shared_from_this());
    auto& list = parent->children_;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    parent_.reset();
}

std::shared_ptr<NSResponder> NSViewController::nextResponder() const {
    return view_ ? view_->nextResponderAfterController() : nullptr;
}

} // namespace plat
