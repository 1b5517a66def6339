/*
 * Supplies the default event handling: a handler fetches nextResponder() and calls the same
 * handler on it, so an event climbs the chain by nested calls until an override stops it.
 * performKeyEquivalent() is the exception, as it answers at once without asking the next
 * responder.
 */
#include "platform/appkit/NSResponder.hpp"

#include "platform/appkit/NSBeep.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat {

void NSResponder::keyDown(const NSEvent& event) {
    if (auto next = nextResponder()) {
        next->keyDown(event);
    } else {
        // noResponder(for: keyDown)
        NSBeep();
    }
}

// The one name serves as both the definition and the forwarded call, so an event keeps its kind on
// the way up.
#define PASS_ON(method)                                                                            \
    void NSResponder::method(const NSEvent& event) {                                               \
        if (auto next = nextResponder()) {                                                         \
            next->method(event);                                                                   \
        }                                                                                          \
    }

PASS_ON(keyUp)
PASS_ON(flagsChanged)
PASS_ON(mouseDown)
PASS_ON(mouseDragged)
PASS_ON(mouseUp)
PASS_ON(rightMouseDown)
PASS_ON(rightMouseDragged)
PASS_ON(rightMouseUp)
PASS_ON(otherMouseDown)
PASS_ON(otherMouseDragged)
PASS_ON(otherMouseUp)
PASS_ON(mouseMoved)
PASS_ON(mouseEntered)
PASS_ON(mouseExited)
PASS_ON(scrollWheel)

#undef PASS_ON

bool NSResponder::performKeyEquivalent(const NSEvent&) {
    return false;
}

std::string NSResponder::description() const {
    return NSObject::description();
}

} // namespace plat
