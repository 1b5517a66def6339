/*
 * Measures and draws a separator from its own proportions; the other box types report no natural
 * size and paint nothing.
 */
#include "platform/appkit/NSBox.hpp"

#include <cmath>

#include "platform/graphics/NSBezierPath.hpp"
#include "platform/graphics/NSColor.hpp"

namespace plat {

void NSBox::setBoxType(NSBoxType type) {
    boxType_ = type;
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

CGSize NSBox::intrinsicContentSize() const {
    if (boxType_ != NSBoxType::separator) {
        return {noIntrinsicMetric, noIntrinsicMetric};
    }
    const CGSize size = frame().size;
    // A square or empty frame counts as horizontal.
    if (size.width >= size.height) {
        return {noIntrinsicMetric, 1};
    }
    return {1, noIntrinsicMetric};
}

void NSBox::draw(const CGRect&) {
    if (boxType_ != NSBoxType::separator) {
        return;
    }
    const CGRect b = bounds();
    NSColor::separatorColor()->setFill();
    if (b.size.width >= b.size.height) {
        // Flooring keeps the line on whole points: a height of 4 gives floor(1.5) = 1, a height of
        // 5 gives 2.
        NSBezierPath::fillRect(CGRect(0, std::floor((b.size.height - 1) / 2), b.size.width, 1));
    } else {
        NSBezierPath::fillRect(CGRect(std::floor((b.size.width - 1) / 2), 0, 1, b.size.height));
    }
}

} // namespace plat
