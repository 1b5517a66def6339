#pragma once
// Synthesised input for view-layer tests: mouse presses, drags and keys sent through a
// window's sendEvent, as the display backend would send them.

#include <memory>
#include <string>

#include "platform/appkit/NSEvent.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/appkit/NSWindow.hpp"

namespace floxwyn::testsupport {

using plat::CGPoint;
using plat::NSEvent;
using plat::NSEventModifierFlags;

// A point of a view (its own coordinates) in its window's coordinates.
inline CGPoint inWindow(const plat::NSView& view, CGPoint point) {
    return view.convertPoint(point, nullptr);
}

// The middle of a view, in window coordinates.
inline CGPoint centreOf(const plat::NSView& view) {
    const auto b = view.bounds();
    return inWindow(view, CGPoint{b.size.width / 2, b.size.height / 2});
}

inline void mouse(plat::NSWindow& window, NSEvent::EventType type, CGPoint at,
                  NSEventModifierFlags flags = {}, std::int64_t clicks = 1) {
    window.sendEvent(NSEvent::mouseEvent(type, at, flags, 0, clicks));
}

inline void click(plat::NSWindow& window, CGPoint at, NSEventModifierFlags flags = {}) {
    mouse(window, NSEvent::EventType::leftMouseDown, at, flags);
    mouse(window, NSEvent::EventType::leftMouseUp, at, flags);
}

inline void clickView(const plat::NSView& view, NSEventModifierFlags flags = {}) {
    click(*view.window(), centreOf(view), flags);
}

inline void keyDown(plat::NSWindow& window, const std::string& chars,
                    NSEventModifierFlags flags = {}, std::uint16_t keyCode = 0) {
    window.sendEvent(
        NSEvent::keyEvent(NSEvent::EventType::keyDown, flags, chars, chars, false, keyCode));
}

// Each character (UTF-8 sequence of one code point) as its own key press.
inline void typeText(plat::NSWindow& window, const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xF0) {
            n = 4;
        } else if (c >= 0xE0) {
            n = 3;
        } else if (c >= 0xC0) {
            n = 2;
        }
        keyDown(window, text.substr(i, n));
        i += n;
    }
}

// The platform's characters of some keys.
inline const std::string backspaceKey = "\x7f";
inline const std::string deleteKey = "\xEF\x9C\xA8";     // U+F728
inline const std::string leftArrowKey = "\xEF\x9C\x82";  // U+F702
inline const std::string rightArrowKey = "\xEF\x9C\x83"; // U+F703
inline const std::string upArrowKey = "\xEF\x9C\x80";    // U+F700
inline const std::string downArrowKey = "\xEF\x9C\x81";  // U+F701
inline const std::string homeKey = "\xEF\x9C\xA9";       // U+F729
inline const std::string endKey = "\xEF\x9C\xAB";        // U+F72B

inline NSEventModifierFlags flags(std::uint64_t raw) {
    return NSEventModifierFlags{raw};
}

} // namespace floxwyn::testsupport
