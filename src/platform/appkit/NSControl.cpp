/*
 * Keeps a control's value as one string: the numeric getters parse it on each call and the setters
 * write text back through setStringValue, so a subclass overriding the string accessors also
 * governs the numbers. Changes that affect drawing ask for a redisplay, and actions are handed to
 * the shared application.
 */
#include "platform/appkit/NSControl.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/appkit/NSApplication.hpp"
#include "platform/graphics/FontMachinery.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat {

NSControl::NSControl(const CGRect& frame)
    : NSView(frame)
    , font_(NSFont::systemFont(NSFont::systemFontSize())) {}

bool NSControl::sendAction() {
    return sendAction(action_, target());
}

// An empty action or a disabled control answers false before the application is asked. The
// one-argument-free form passes the locked weak target, which is null once the target has died.
bool NSControl::sendAction(const Selector& action, const NSObjectRef& target) {
    if (!action || !enabled_) {
        return false;
    }
    return NSApplication::shared()->sendAction(action, target, shared_from_this());
}

void NSControl::setEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    if (!enabled) {
        // A disabled control must not go on receiving keys, so it gives up first responder.
        // enabled_ is already false here, so code run by the change sees the new state.
        if (auto w = window(); w && w->firstResponder().get() == this) {
            w->makeFirstResponder(nullptr);
        }
    }
    setNeedsDisplay(true);
}

void NSControl::setHighlighted(bool on) {
    if (highlighted_ != on) {
        highlighted_ = on;
        setNeedsDisplay(true);
    }
}

void NSControl::setFont(NSFontRef font) {
    font_ = font ? std::move(font) : NSFont::systemFont(NSFont::systemFontSize());
    // Matched now, while the program may still have room: laying the text out later would
    // otherwise have pango make threads and fontconfig allocate then.
    prepareFont(*font_);
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

void NSControl::setAlignment(NSTextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay(true);
}

void NSControl::setStringValue(std::string value) {
    stringValue_ = std::move(value);
    setNeedsDisplay(true);
}

NSAttributedString NSControl::attributedStringValue() const {
    NSTextAttributes a;
    a.font = font_;
    return NSAttributedString(stringValue(), a);
}

void NSControl::setAttributedStringValue(const NSAttributedString& value) {
    setStringValue(value.string());
}

namespace {

// from_chars does not skip leading blanks, hence the loop, which stops at the string's terminating
// null at the latest. Text after the number is ignored, so "12 pt" gives 12; "abc", "inf" and the
// overflowing "1e999" give 0.
double parseNumber(const std::string& text) {
    const char* begin = text.data();
    while (*begin == ' ' || *begin == '\t') {
        ++begin;
    }
    double value = 0;
    const auto result = std::from_chars(begin, text.data() + text.size(), value);
    return result.ec == std::errc() && std::isfinite(value) ? value : 0;
}

} // namespace

std::int32_t NSControl::intValue() const {
    const double v = parseNumber(stringValue());
    // Clamped before the cast, since converting an out-of-range double is undefined: "3e9" gives
    // 2147483647. Within the range the fraction is dropped towards zero, so "-2.7" gives -2.
    return v >= 2147483647.0    ? 2147483647
           : v <= -2147483648.0 ? -2147483647 - 1
                                : static_cast<std::int32_t>(v);
}

std::int64_t NSControl::integerValue() const {
    const double v = parseNumber(stringValue());
    return v >= 9.2e18 ? INT64_MAX : v <= -9.2e18 ? INT64_MIN : static_cast<std::int64_t>(v);
}

double NSControl::doubleValue() const {
    return parseNumber(stringValue());
}

float NSControl::floatValue() const {
    return static_cast<float>(doubleValue());
}

void NSControl::setIntegerValue(std::int64_t value) {
    setStringValue(std::to_string(value));
}

void NSControl::setDoubleValue(double value) {
    setStringValue(describe(value));
}

void NSControl::sizeToFit() {
    const CGSize intrinsic = intrinsicContentSize();
    CGSize size = frame().size;
    // A negative intrinsic dimension means there is none on that axis, and the frame's is kept:
    // (-1, 22) on a 100 by 30 frame gives 100 by 22.
    if (intrinsic.width >= 0) {
        size.width = intrinsic.width;
    }
    if (intrinsic.height >= 0) {
        size.height = intrinsic.height;
    }
    setFrameSize(size);
}

} // namespace plat
