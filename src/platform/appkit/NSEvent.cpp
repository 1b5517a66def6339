/*
 * Builds key, mouse and wheel events through three factories and answers questions about them from
 * the type fixed at construction. The key and mouse factories filter on that type first, returning
 * null for a foreign one and clearing fields the type cannot carry. The only state shared between
 * events is one process-wide modifier word, kept apart from the flags inside each event. Creating
 * an event does not touch that word; it changes only when setCurrentModifierFlags is called.
 */
#include "platform/appkit/NSEvent.hpp"

#include <atomic>

#include "platform/runtime/TextForms.hpp"

namespace plat {

namespace {

// Atomic, so a thread reading the flags while another stores them gets either the old or the new
// word, never a mix. It starts at 0, meaning no modifiers until the first store.
std::atomic<std::uint64_t> latestModifierFlags{0};

const char* typeName(NSEvent::EventType type) {
    using T = NSEvent::EventType;
    switch (type) {
    case T::leftMouseDown:
        return "LMouseDown";
    case T::leftMouseUp:
        return "LMouseUp";
    case T::rightMouseDown:
        return "RMouseDown";
    case T::rightMouseUp:
        return "RMouseUp";
    case T::mouseMoved:
        return "MouseMoved";
    case T::leftMouseDragged:
        return "LMouseDragged";
    case T::rightMouseDragged:
        return "RMouseDragged";
    case T::mouseEntered:
        return "MouseEntered";
    case T::mouseExited:
        return "MouseExited";
    case T::keyDown:
        return "KeyDown";
    case T::keyUp:
        return "KeyUp";
    case T::flagsChanged:
        return "FlagsChanged";
    case T::scrollWheel:
        return "ScrollWheel";
    case T::otherMouseDown:
        return "OtherMouseDown";
    case T::otherMouseUp:
        return "OtherMouseUp";
    case T::otherMouseDragged:
        return "OtherMouseDragged";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast. With no default
    // label in the switch, a compiler can warn when a new event type lacks a name here.
    return "Unknown";
}

} // namespace

std::shared_ptr<NSEvent> NSEvent::keyEvent(EventType type, ModifierFlags modifierFlags,
                                           std::optional<std::string> characters,
                                           std::optional<std::string> charactersIgnoringModifiers,
                                           bool isARepeat, std::uint16_t keyCode,
                                           double timestamp) {
    switch (type) {
    case EventType::keyDown:
    case EventType::keyUp:
        break;
    case EventType::flagsChanged:
        // A modifier change carries no characters.
        characters.reset();
        charactersIgnoringModifiers.reset();
        break;
    default:
        return nullptr;
    }
    return std::make_shared<NSEvent>(type, modifierFlags, std::move(characters),
                                     std::move(charactersIgnoringModifiers), isARepeat, keyCode,
                                     timestamp);
}

std::shared_ptr<NSEvent> NSEvent::mouseEvent(EventType type, CGPoint locationInWindow,
                                             ModifierFlags modifierFlags, double timestamp,
                                             std::int64_t clickCount) {
    switch (type) {
    case EventType::leftMouseDown:
    case EventType::leftMouseUp:
    case EventType::rightMouseDown:
    case EventType::rightMouseUp:
    case EventType::otherMouseDown:
    case EventType::otherMouseUp:
        break;
    case EventType::mouseMoved:
    case EventType::leftMouseDragged:
    case EventType::rightMouseDragged:
    case EventType::otherMouseDragged:
    case EventType::mouseEntered:
    case EventType::mouseExited:
        // These types are not presses, but the parameter defaults to 1, so without this a plain
        // move would report one click.
        clickCount = 0;
        break;
    default:
        return nullptr;
    }
    // The short constructor leaves the key fields at their defaults: no characters, no repeat, key
    // code 0. It takes no location or click count, so those are filled in afterwards.
    auto event = std::make_shared<NSEvent>(type, modifierFlags, timestamp);
    event->location_ = locationInWindow;
    event->clickCount_ = clickCount;
    return event;
}

std::shared_ptr<NSEvent> NSEvent::scrollEvent(CGPoint locationInWindow, CGFloat deltaX,
                                              CGFloat deltaY, ModifierFlags modifierFlags,
                                              double timestamp) {
    auto event = std::make_shared<NSEvent>(EventType::scrollWheel, modifierFlags, timestamp);
    event->location_ = locationInWindow;
    event->deltaX_ = deltaX;
    event->deltaY_ = deltaY;
    return event;
}

NSEvent::ModifierFlags NSEvent::currentModifierFlags() {
    return {latestModifierFlags.load()};
}

void NSEvent::setCurrentModifierFlags(ModifierFlags flags) {
    latestModifierFlags.store(flags.rawValue);
}

bool NSEvent::isKeyEvent() const {
    return type_ == EventType::keyDown || type_ == EventType::keyUp ||
           type_ == EventType::flagsChanged;
}

bool NSEvent::isMouseDown() const {
    return type_ == EventType::leftMouseDown || type_ == EventType::rightMouseDown ||
           type_ == EventType::otherMouseDown;
}

bool NSEvent::isMouseUp() const {
    return type_ == EventType::leftMouseUp || type_ == EventType::rightMouseUp ||
           type_ == EventType::otherMouseUp;
}

bool NSEvent::isMouseDragged() const {
    return type_ == EventType::leftMouseDragged || type_ == EventType::rightMouseDragged ||
           type_ == EventType::otherMouseDragged;
}

// The number follows from the type alone. The default of 0 covers moves, keys and the wheel as
// well as the left button, so 0 by itself does not prove a left-button event; check the type too.
std::int64_t NSEvent::buttonNumber() const {
    switch (type_) {
    case EventType::rightMouseDown:
    case EventType::rightMouseUp:
    case EventType::rightMouseDragged:
        return 1;
    case EventType::otherMouseDown:
    case EventType::otherMouseUp:
    case EventType::otherMouseDragged:
        return 2;
    default:
        return 0;
    }
}

std::string NSEvent::description() const {
    if (isKeyEvent()) {
        // value_or makes temporaries that live until the end of the whole call, so the c_str
        // pointers stay valid while format reads them. Absent and empty characters print alike, as
        // chars="". With only shift held (1 << 17) the line ends in modifierFlags=0x20000.
        return format("NSEvent: type=%s chars=\"%s\" unmodchars=\"%s\" repeat=%d keyCode=%u "
                      "modifierFlags=0x%llx",
                      typeName(type_), characters_.value_or("").c_str(),
                      charactersIgnoringModifiers_.value_or("").c_str(), isARepeat_ ? 1 : 0,
                      static_cast<unsigned>(keyCode_),
                      static_cast<unsigned long long>(modifierFlags_.rawValue));
    }
    if (type_ == EventType::scrollWheel) {
        return format("NSEvent: type=%s loc=(%g,%g) deltaX=%g deltaY=%g modifierFlags=0x%llx",
                      typeName(type_), location_.x, location_.y, deltaX_, deltaY_,
                      static_cast<unsigned long long>(modifierFlags_.rawValue));
    }
    return format("NSEvent: type=%s loc=(%g,%g) clickCount=%lld modifierFlags=0x%llx",
                  typeName(type_), location_.x, location_.y, static_cast<long long>(clickCount_),
                  static_cast<unsigned long long>(modifierFlags_.rawValue));
}

} // namespace plat
