/*
 * Each call is passed on to the held window and does nothing (or returns null) without one;
 * setWindow keeps the window's weak link back to its controller in step.
 */
#include "platform/appkit/NSWindowController.hpp"

#include "platform/appkit/NSWindow.hpp"

namespace plat {

void NSWindowController::setWindow(const std::shared_ptr<NSWindow>& window) {
    if (window_ == window) {
        return;
    }
    // The old window may have been given to another controller since, and that link must stay.
    if (window_ && window_->windowController().get() == this) {
        window_->setWindowController(nullptr);
    }
    window_ = window;
    if (window_) {
        window_->setWindowController(
            std::static_pointer_cast<NSWindowController>(shared_from_this()));
        // Applies a name set before the window came. An empty one is skipped, so the window keeps
        // any name of its own.
        if (!autosaveName_.empty()) {
            window_->setFrameAutosaveName(autosaveName_);
        }
    }
}

void NSWindowController::showWindow(const NSObjectRef&) {
    if (!window_) {
        return;
    }
    if (window_->canBecomeKeyWindow()) {
        window_->makeKeyAndOrderFront();
    } else {
        window_->orderFront();
    }
}

void NSWindowController::close() {
    if (window_) {
        window_->close();
    }
}

void NSWindowController::setWindowFrameAutosaveName(const std::string& name) {
    // Kept even without a window, for setWindow to apply later.
    autosaveName_ = name;
    if (window_) {
        window_->setFrameAutosaveName(name);
    }
}

std::shared_ptr<NSViewController> NSWindowController::contentViewController() const {
    return window_ ? window_->contentViewController() : nullptr;
}

void NSWindowController::setContentViewController(
    const std::shared_ptr<NSViewController>& controller) {
    if (window_) {
        window_->setContentViewController(controller);
    }
}

} // namespace plat
