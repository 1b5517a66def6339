#pragma once
// Input events: keys, mouse buttons, pointer moves and the scroll wheel, as a window hands them
// to its views. The display backends make them from their own input events.
//
// - Mouse events carry their location in the window's coordinates (y up from the bottom of the
//   content), the click count (2 for the second press of the same button within half a second
//   and four points, and so on) and the modifier flags at that moment.
// - Scroll-wheel events carry line deltas: one notch of a wheel is scrollingDeltaY 1 (up, toward
//   the top of a document) or -1, and hasPreciseScrollingDeltas is false.
// - currentModifierFlags() (the platform's class-wide NSEvent.modifierFlags) answers the flags of
//   the latest input event the application received, whatever its window.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/Geometry.hpp"

namespace plat {

class NSWindow;

// An option set with the platform's bit values.
struct NSEventModifierFlags {
    std::uint64_t rawValue = 0;

    static constexpr std::uint64_t capsLock = 1u << 16;
    static constexpr std::uint64_t shift = 1u << 17;
    static constexpr std::uint64_t control = 1u << 18;
    static constexpr std::uint64_t option = 1u << 19;
    static constexpr std::uint64_t command = 1u << 20;
    static constexpr std::uint64_t numericPad = 1u << 21;
    static constexpr std::uint64_t help = 1u << 22;
    static constexpr std::uint64_t function = 1u << 23;
    static constexpr std::uint64_t deviceIndependentFlagsMask = 0xffff0000u;

    bool contains(std::uint64_t flags) const { return (rawValue & flags) == flags; }
    NSEventModifierFlags intersection(std::uint64_t mask) const { return {rawValue & mask}; }
    friend bool operator==(const NSEventModifierFlags&, const NSEventModifierFlags&) = default;
};

class NSEvent final {
public:
    enum class EventType : std::uint32_t {
        leftMouseDown = 1,
        leftMouseUp = 2,
        rightMouseDown = 3,
        rightMouseUp = 4,
        mouseMoved = 5,
        leftMouseDragged = 6,
        rightMouseDragged = 7,
        mouseEntered = 8,
        mouseExited = 9,
        keyDown = 10,
        keyUp = 11,
        flagsChanged = 12,
        scrollWheel = 22,
        otherMouseDown = 25,
        otherMouseUp = 26,
        otherMouseDragged = 27,
    };

    using ModifierFlags = NSEventModifierFlags;

    // keyEvent(with:location:modifierFlags:timestamp:windowNumber:context:characters:
    // charactersIgnoringModifiers:isARepeat:keyCode:), reduced to what keys carry. A type that is
    // not a key type gives nullptr.
    static std::shared_ptr<NSEvent> keyEvent(EventType type, ModifierFlags modifierFlags,
                                             std::optional<std::string> characters,
                                             std::optional<std::string> charactersIgnoringModifiers,
                                             bool isARepeat, std::uint16_t keyCode,
                                             double timestamp = 0);
    // mouseEvent(with:location:modifierFlags:timestamp:windowNumber:context:eventNumber:
    // clickCount:pressure:), for the button, move, drag, entered and exited types; any other type
    // gives nullptr.
    static std::shared_ptr<NSEvent> mouseEvent(EventType type, CGPoint locationInWindow,
                                               ModifierFlags modifierFlags = {},
                                               double timestamp = 0, std::int64_t clickCount = 1);
    // A wheel event of the given line deltas.
    static std::shared_ptr<NSEvent> scrollEvent(CGPoint locationInWindow, CGFloat deltaX,
                                                CGFloat deltaY, ModifierFlags modifierFlags = {},
                                                double timestamp = 0);

    // The flags of the latest input event; set by windows as they receive events and by the
    // display backend.
    static ModifierFlags currentModifierFlags();
    static void setCurrentModifierFlags(ModifierFlags flags);

    EventType type() const { return type_; }
    bool isKeyEvent() const;
    bool isMouseDown() const;
    bool isMouseUp() const;
    bool isMouseDragged() const;
    ModifierFlags modifierFlags() const { return modifierFlags_; }
    // Absent for other than key-down and key-up events.
    const std::optional<std::string>& characters() const { return characters_; }
    const std::optional<std::string>& charactersIgnoringModifiers() const {
        return charactersIgnoringModifiers_;
    }
    bool isARepeat() const { return isARepeat_; }
    // The platform's virtual key code (layout independent: "a" is 0, F12 is 111).
    std::uint16_t keyCode() const { return keyCode_; }
    double timestamp() const { return timestamp_; }
    std::shared_ptr<NSWindow> window() const { return window_.lock(); }
    void setWindow(const std::shared_ptr<NSWindow>& window) { window_ = window; }

    // Mouse events.
    CGPoint locationInWindow() const { return location_; }
    std::int64_t clickCount() const { return clickCount_; }
    // 0 left, 1 right, 2 the middle button.
    std::int64_t buttonNumber() const;
    CGFloat deltaX() const { return deltaX_; }
    CGFloat deltaY() const { return deltaY_; }
    CGFloat scrollingDeltaX() const { return deltaX_; }
    CGFloat scrollingDeltaY() const { return deltaY_; }
    bool hasPreciseScrollingDeltas() const { return false; }

    std::string description() const;

    NSEvent(EventType type, ModifierFlags modifierFlags, std::optional<std::string> characters,
            std::optional<std::string> charactersIgnoringModifiers, bool isARepeat,
            std::uint16_t keyCode, double timestamp)
        : type_(type)
        , modifierFlags_(modifierFlags)
        , characters_(std::move(characters))
        , charactersIgnoringModifiers_(std::move(charactersIgnoringModifiers))
        , isARepeat_(isARepeat)
        , keyCode_(keyCode)
        , timestamp_(timestamp) {}

    // A mouse or wheel event without key fields.
    NSEvent(EventType type, ModifierFlags modifierFlags, double timestamp)
        : type_(type)
        , modifierFlags_(modifierFlags)
        , timestamp_(timestamp) {}

private:
    EventType type_;
    ModifierFlags modifierFlags_;
    std::optional<std::string> characters_;
    std::optional<std::string> charactersIgnoringModifiers_;
    bool isARepeat_ = false;
    std::uint16_t keyCode_ = 0;
    double timestamp_ = 0;
    std::weak_ptr<NSWindow> window_;
    CGPoint location_;
    std::int64_t clickCount_ = 0;
    CGFloat deltaX_ = 0;
    CGFloat deltaY_ = 0;
};

using NSEventRef = std::shared_ptr<NSEvent>;

} // namespace plat
