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

void NSResponder::keyUp(const NSEvent& event) {
    if (auto next = nextResponder()) {
        next->keyUp(event);
    }
}

void NSResponder::flagsChanged(const NSEvent& event) {
    if (auto next = nextResponder()) {
        next->flagsChanged(event);
    }
}

std::string NSResponder::description() const {
    return format("<NSResponder: %p>", static_cast<const void*>(this));
}

} // namespace plat
