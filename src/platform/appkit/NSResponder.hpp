#pragma once
// The responder chain: a view's next responder is its view controller when it has one, else its
// superview; a view controller's next responder is its view's superview; the content view's is
// its window, and the window ends the chain. Key and mouse events a responder does not handle
// go on to the next one; a key-down nobody handles sounds NSBeep(), as on the platform.

#include <memory>
#include <string>

#include "platform/appkit/NSEvent.hpp"
#include "platform/foundation/NSObject.hpp"

namespace plat {

class NSResponder : public NSObject {
public:
    NSResponder() = default;

    virtual std::shared_ptr<NSResponder> nextResponder() const { return nullptr; }

    virtual bool acceptsFirstResponder() const { return false; }
    // Asked by the window before the change; answering false keeps the current responder.
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

    // Default: pass the event on to the next responder; at the end of the chain, a key-down
    // beeps and anything else is dropped.
    virtual void keyDown(const NSEvent& event);
    virtual void keyUp(const NSEvent& event);
    virtual void flagsChanged(const NSEvent& event);
    virtual void mouseDown(const NSEvent& event);
    virtual void mouseDragged(const NSEvent& event);
    virtual void mouseUp(const NSEvent& event);
    virtual void rightMouseDown(const NSEvent& event);
    virtual void rightMouseDragged(const NSEvent& event);
    virtual void rightMouseUp(const NSEvent& event);
    virtual void otherMouseDown(const NSEvent& event);
    virtual void otherMouseDragged(const NSEvent& event);
    virtual void otherMouseUp(const NSEvent& event);
    virtual void mouseMoved(const NSEvent& event);
    virtual void mouseEntered(const NSEvent& event);
    virtual void mouseExited(const NSEvent& event);
    virtual void scrollWheel(const NSEvent& event);

    // A key with a key equivalent meaning (Command keys first, and keys nobody took); true when
    // it was handled. The base handles nothing.
    virtual bool performKeyEquivalent(const NSEvent& event);

    std::string description() const override;
};

using NSResponderRef = std::shared_ptr<NSResponder>;

} // namespace plat
