#pragma once
// The application: its windows, the key and main window, its appearance, actions sent along
// the responder chain and modal sessions. Main thread only.
//
// - appearance: none by default, so the effective appearance is the system's
//   (NSAppearance::system()). Setting one tells every view of every window whose effective
//   appearance it changes (viewDidChangeEffectiveAppearance) and draws them again.
// - sendAction(to:from:): with a target, the action is performed on it when the target responds
//   to it; without one, the first responder that does along the key window's responder chain,
//   then the main window's, then the application, gets it.
// - runModal(for:) shows the window as key, runs the main run loop inside the call until
//   stopModal(withCode:) (or abortModal) and returns the code; meanwhile no other window takes
//   input. A modal hook, when set, is called on the first pass of every modal loop with the
//   modal window: tests answer alerts through it (pressing a button ends the session).

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/appkit/NSEvent.hpp"
#include "platform/appkit/NSResponder.hpp"
#include "platform/appkit/NSWindow.hpp"

namespace plat {

class NSAppearance;

class NSApplication final : public NSResponder {
public:
    static std::shared_ptr<NSApplication> shared();

    // The windows ordered front at least once and still alive, in that order.
    std::vector<std::shared_ptr<NSWindow>> windows() const;
    std::shared_ptr<NSWindow> keyWindow() const { return keyWindow_.lock(); }
    std::shared_ptr<NSWindow> mainWindow() const;

    const std::shared_ptr<NSAppearance>& appearance() const { return appearance_; }
    void setAppearance(std::shared_ptr<NSAppearance> appearance);
    std::shared_ptr<NSAppearance> effectiveAppearance() const;

    bool sendAction(const Selector& action, const NSObjectRef& target, const NSObjectRef& sender);
    // Where an action without target would go, or nullptr.
    NSObjectRef targetForAction(const Selector& action) const;

    NSModalResponse runModal(const std::shared_ptr<NSWindow>& window);
    void stopModal();
    void stopModal(NSModalResponse code);
    void abortModal();
    std::shared_ptr<NSWindow> modalWindow() const;
    using ModalHook = std::function<void(const std::shared_ptr<NSWindow>&)>;
    // Returns the previous hook.
    static ModalHook setModalHook(ModalHook hook);

    // The event being dispatched, if any.
    const std::shared_ptr<NSEvent>& currentEvent() const { return currentEvent_; }
    void setCurrentEvent(std::shared_ptr<NSEvent> event) { currentEvent_ = std::move(event); }

    // For windows.
    void windowOrderedFront(const std::shared_ptr<NSWindow>& window);
    void windowBecameKey(const std::shared_ptr<NSWindow>& window);
    void windowResignedKey(const NSWindow& window);
    void windowClosed(const NSWindow& window);

private:
    struct ModalSession {
        std::weak_ptr<NSWindow> window;
        std::optional<NSModalResponse> result;
    };

    std::vector<std::weak_ptr<NSWindow>> windows_;
    std::weak_ptr<NSWindow> keyWindow_;
    std::weak_ptr<NSWindow> mainWindow_;
    std::shared_ptr<NSAppearance> appearance_;
    std::vector<std::shared_ptr<ModalSession>> modalSessions_;
    std::shared_ptr<NSEvent> currentEvent_;
};

using NSApplicationRef = std::shared_ptr<NSApplication>;

} // namespace plat
