#pragma once
// The responder chain: a view's next responder is its superview, the content view's is its
// window, and the window ends the chain. A key event nobody handles sounds NSBeep(), as on the
// platform.

#include <memory>
#include <string>

#include "platform/appkit/NSEvent.hpp"

namespace plat {

class NSResponder : public std::enable_shared_from_this<NSResponder> {
public:
    NSResponder() = default;
    virtual ~NSResponder() = default;
    NSResponder(const NSResponder&) = delete;
    NSResponder& operator=(const NSResponder&) = delete;

    virtual std::shared_ptr<NSResponder> nextResponder() const { return nullptr; }

    virtual bool acceptsFirstResponder() const { return false; }
    // Asked by the window before the change; answering false keeps the current responder.
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

    // Default: pass the event on to the next responder; at the end of the chain, beep.
    virtual void keyDown(const NSEvent& event);
    virtual void keyUp(const NSEvent& event);
    virtual void flagsChanged(const NSEvent& event);

    virtual std::string description() const;
};

using NSResponderRef = std::shared_ptr<NSResponder>;

} // namespace plat
