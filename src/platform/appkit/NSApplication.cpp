/*
 * Tracks windows through weak references, so the application keeps none of them alive; the
 * windowOrderedFront, windowBecameKey, windowResignedKey and windowClosed calls keep that record
 * current. Action routing reads it to choose which responder chains to walk. Modal sessions form a
 * stack: runModal pushes one and spins the main loop, stopModal writes a code into the top one,
 * and that code ends the loop.
 */
#include "platform/appkit/NSApplication.hpp"

#include <algorithm>
#include <limits>

#include "platform/appkit/NSAppearance.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/dispatch/RunLoop.hpp"

namespace plat {

namespace {

NSApplication::ModalHook& modalHook() {
    static NSApplication::ModalHook hook;
    return hook;
}

} // namespace

std::shared_ptr<NSApplication> NSApplication::shared() {
    static const std::shared_ptr<NSApplication> application = std::make_shared<NSApplication>();
    return application;
}

std::vector<std::shared_ptr<NSWindow>> NSApplication::windows() const {
    std::vector<std::shared_ptr<NSWindow>> list;
    for (const auto& w : windows_) {
        if (auto window = w.lock()) {
            list.push_back(std::move(window));
        }
    }
    return list;
}

std::shared_ptr<NSWindow> NSApplication::mainWindow() const {
    auto main = mainWindow_.lock();
    return main && main->isVisible() ? main : nullptr;
}

// The new value is stored first, so a view that asks for the effective appearance during the
// callback gets it. A window with its own appearance is skipped because nothing changes for it.
void NSApplication::setAppearance(std::shared_ptr<NSAppearance> appearance) {
    appearance_ = std::move(appearance);
    for (const auto& window : windows()) {
        if (!window->appearance()) {
            window->contentView()->effectiveAppearanceChanged();
            window->setNeedsPresent();
        }
    }
}

std::shared_ptr<NSAppearance> NSApplication::effectiveAppearance() const {
    return appearance_ ? appearance_ : NSAppearance::system();
}

NSObjectRef NSApplication::targetForAction(const Selector& action) const {
    if (!action) {
        return nullptr;
    }
    auto walk = [&](const std::shared_ptr<NSWindow>& window) -> NSObjectRef {
        if (!window) {
            return nullptr;
        }
        for (NSResponderRef r = window->firstResponder(); r; r = r->nextResponder()) {
            if (action.isRespondedBy(*r)) {
                return r;
            }
        }
        return nullptr;
    };
    if (auto found = walk(keyWindow())) {
        return found;
    }
    // The main window is walked only when it differs from the key window, so one chain is not
    // searched twice.
    if (auto main = mainWindow(); main && main != keyWindow()) {
        if (auto found = walk(main)) {
            return found;
        }
    }
    if (action.isRespondedBy(*this)) {
        return std::const_pointer_cast<NSApplication>(
            std::static_pointer_cast<const NSApplication>(shared_from_this()));
    }
    return nullptr;
}

bool NSApplication::sendAction(const Selector& action, const NSObjectRef& target,
                               const NSObjectRef& sender) {
    if (!action) {
        return false;
    }
    // A given target is final: if it does not perform the action, the chain is not tried.
    NSObjectRef receiver = target ? target : targetForAction(action);
    return receiver && action.perform(*receiver, sender);
}

NSModalResponse NSApplication::runModal(const std::shared_ptr<NSWindow>& window) {
    if (!window) {
        return NSModalResponses::abort;
    }
    auto session = std::make_shared<ModalSession>();
    session->window = window;
    // Pushed before the window is shown, so modalWindow() already names it, and a stopModal made
    // while it becomes key reaches this session.
    modalSessions_.push_back(session);
    window->makeKeyAndOrderFront();
    auto loop = RunLoop::main();
    if (auto hook = modalHook()) {
        // Queued before the loop starts, so the hook runs inside it. The lambda holds its own
        // copies of hook and window.
        loop->perform([hook, window] { hook(window); });
    }
    // Each nested call waits for its own session's result, with practically no time limit.
    loop->runUntil([&] { return session->result.has_value(); }, std::numeric_limits<double>::max());
    std::erase(modalSessions_, session);
    return session->result.value_or(NSModalResponses::abort);
}

void NSApplication::stopModal() {
    stopModal(NSModalResponses::stop);
}

void NSApplication::stopModal(NSModalResponse code) {
    // The first code wins: a stop followed by an abort before the loop returns still yields the
    // stop code. Without a session the call does nothing.
    if (!modalSessions_.empty() && !modalSessions_.back()->result) {
        modalSessions_.back()->result = code;
    }
}

void NSApplication::abortModal() {
    stopModal(NSModalResponses::abort);
}

std::shared_ptr<NSWindow> NSApplication::modalWindow() const {
    for (auto it = modalSessions_.rbegin(); it != modalSessions_.rend(); ++it) {
        // An answered session no longer counts, so an outer modal window is current again even
        // before the inner runModal returns.
        if (!(*it)->result) {
            if (auto w = (*it)->window.lock()) {
                return w;
            }
        }
    }
    return nullptr;
}

NSApplication::ModalHook NSApplication::setModalHook(ModalHook hook) {
    return std::exchange(modalHook(), std::move(hook));
}

void NSApplication::windowOrderedFront(const std::shared_ptr<NSWindow>& window) {
    std::erase_if(windows_, [](const auto& w) { return w.expired(); });
    // A window ordered front again keeps its place: A, B, A leaves A, B.
    for (const auto& w : windows_) {
        if (w.lock() == window) {
            return;
        }
    }
    windows_.push_back(window);
}

void NSApplication::windowBecameKey(const std::shared_ptr<NSWindow>& window) {
    keyWindow_ = window;
    // A window that cannot be main takes the key role and leaves the main window as it was.
    if (!window->canBecomeMainWindow()) {
        return;
    }
    auto old = mainWindow_.lock();
    if (old == window) {
        return;
    }
    // Updated before posting, so observers of either notification already see the new main window.
    mainWindow_ = window;
    auto& center = NotificationCenter::defaultCenter();
    if (old) {
        center.post(NSWindow::didResignMainNotification, old);
    }
    center.post(NSWindow::didBecomeMainNotification, window);
}

void NSApplication::windowResignedKey(const NSWindow& window) {
    // A late resign from A after B became key must not clear B.
    if (keyWindow_.lock().get() == &window) {
        keyWindow_.reset();
    }
}

void NSApplication::windowClosed(const NSWindow& window) {
    windowResignedKey(window);
    if (mainWindow_.lock().get() == &window) {
        mainWindow_.reset();
    }
}

} // namespace plat
