/*
 * Draws a horizontal progress bar and holds its state. Each setter stores its value as given and
 * asks for a redraw; the values are only brought together when draw() calls filledFraction(), so
 * minimum, maximum and value can be set in any order.
 */
#include "platform/appkit/NSProgressIndicator.hpp"

#include <algorithm>
#include <cmath>

#include "platform/graphics/NSBezierPath.hpp"
#include "platform/graphics/NSColor.hpp"

namespace plat {

void NSProgressIndicator::setIndeterminate(bool on) {
    indeterminate_ = on;
    setNeedsDisplay(true);
}

void NSProgressIndicator::setBezeled(bool on) {
    bezeled_ = on;
    setNeedsDisplay(true);
}

void NSProgressIndicator::setDoubleValue(double value) {
    value_ = value;
    setNeedsDisplay(true);
}

void NSProgressIndicator::setMinValue(double value) {
    minValue_ = value;
    setNeedsDisplay(true);
}

void NSProgressIndicator::setMaxValue(double value) {
    maxValue_ = value;
    setNeedsDisplay(true);
}

double NSProgressIndicator::filledFraction() const {
    // The negated comparison rejects a NaN bound as well as an empty or reversed range, so the
    // division below cannot divide by zero.
    if (indeterminate_ || !(maxValue_ > minValue_) || !std::isfinite(value_)) {
        return 0;
    }
    // With a range of 20 to 60, a value of 30 gives 10 / 40 = 0.25, and 80 gives 1.5, clamped to
    // 1.
    return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0, 1.0);
}

CGSize NSProgressIndicator::intrinsicContentSize() const {
    return {noIntrinsicMetric, 20};
}

void NSProgressIndicator::draw(const CGRect&) {
    const CGRect b = bounds();
    const CGFloat barHeight = std::min<CGFloat>(6, b.size.height);
    // Rounding down puts the bar on a whole point: a height of 15 gives 4.5, which becomes 4.
    const CGRect track(0, std::floor((b.size.height - barHeight) / 2), b.size.width, barHeight);
    const CGFloat radius = barHeight / 2;
    NSColor::tertiaryLabelColor()->setFill();
    NSBezierPath::withRoundedRect(track, radius, radius)->fill();
    if (bezeled_) {
        NSColor::separatorColor()->setStroke();
        NSBezierPath::withRoundedRect(track.insetBy(0.5, 0.5), radius, radius)->stroke();
    }
    const double fraction = filledFraction();
    if (fraction > 0) {
        CGRect filled = track;
        filled.size.width = track.size.width * fraction;
        NSColor::controlAccentColor()->setFill();
        NSBezierPath::withRoundedRect(filled, radius, radius)->fill();
    }
}

} // namespace plat
