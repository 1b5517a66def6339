/*
 * Composes a keycap from three filled paths and one text, all given in coordinates of a fixed
 * design square. apply() works out where that square lands in the caller's frame, drawKeycap()
 * turns the result into a translation and a scale, and the fill helpers then paint back to front
 * without knowing the frame. The helpers change the colour and clip of the current context, so
 * they rely on drawKeycap() having saved the graphics state before them. imageOfKeycap() defers
 * the same drawing to an image handler.
 */
#include "emojis/feskcode/KeycapStyleKit.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "platform/graphics/NSBezierPath.hpp"
#include "platform/graphics/NSFont.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"
#include "platform/graphics/NSText.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace emojis {

namespace {

using plat::CGFloat;
using plat::CGPoint;
using plat::CGRect;

const plat::Logger& logger() {
    static const plat::Logger log = emojisLogger("KeycapStyleKit");
    return log;
}

// The path points below are literal numbers made for this side, so it cannot change without them:
// the body runs from 5 to 155, which leaves a margin of 5 units all round.
constexpr CGFloat designSide = 160;

// Each corner has a radius of 30 units. The control points lie 16.5 units from the ends of the
// curve, about 0.55 of the radius, which is the usual cubic approximation of a quarter circle.
void fillBody(const plat::NSColorRef& color) {
    plat::NSBezierPath body;
    body.move(CGPoint(155, 35));
    body.curve(CGPoint(125, 5), CGPoint(155, 18.5), CGPoint(141.5, 5));
    body.line(CGPoint(35, 5));
    body.curve(CGPoint(5, 35), CGPoint(18.5, 5), CGPoint(5, 18.5));
    body.line(CGPoint(5, 125));
    body.curve(CGPoint(35, 155), CGPoint(5, 141.5), CGPoint(18.5, 155));
    body.line(CGPoint(125, 155));
    body.curve(CGPoint(155, 125), CGPoint(141.5, 155), CGPoint(155, 141.5));
    body.close();
    color->setFill();
    body.fill();
}

// The outer edge repeats the body's bottom, lower right corner and right side, and the inner edge
// runs 7.5 units inside it (147.5 against 155, 12.5 against 5). A change to the outline in
// fillBody() has to be made here too, or the rim no longer follows the key.
void fillRim(const plat::NSColorRef& color) {
    plat::NSBezierPath rim;
    rim.move(CGPoint(142.09, 149.59));
    rim.curve(CGPoint(147.5, 132.5), CGPoint(145.61, 144.59), CGPoint(147.5, 138.62));
    rim.line(CGPoint(147.5, 40));
    rim.curve(CGPoint(120, 12.5), CGPoint(147.5, 23.5), CGPoint(136.5, 12.5));
    rim.line(CGPoint(27.5, 12.5));
    rim.curve(CGPoint(10.41, 17.91), CGPoint(21.16, 12.5), CGPoint(15.26, 14.51));
    rim.curve(CGPoint(35, 5), CGPoint(15.84, 10.13), CGPoint(24.84, 5));
    rim.line(CGPoint(125, 5));
    rim.curve(CGPoint(155, 35), CGPoint(141.5, 5), CGPoint(155, 18.5));
    rim.line(CGPoint(155, 125));
    rim.curve(CGPoint(142.09, 149.59), CGPoint(155, 135.16), CGPoint(149.88, 144.16));
    rim.close();
    color->setFill();
    rim.fill();
}

// Two curves between the same two points enclose the shape; the path starts and ends at (12.44,
// 128.54).
void fillHighlight(const plat::NSColorRef& color) {
    plat::NSBezierPath flare;
    flare.move(CGPoint(12.44, 128.54));
    flare.curve(CGPoint(35.7, 146.38), CGPoint(13.28, 121.78), CGPoint(24.42, 135.01));
    flare.curve(CGPoint(12.44, 128.54), CGPoint(42.97, 153.69), CGPoint(9.89, 148.88));
    flare.close();
    flare.setWindingRule(plat::NSWindingRule::evenOdd);
    color->setFill();
    flare.fill();
}

// Centres the text vertically by measuring it first, then lifts it by 1 unit. With a measured
// height of 121 and no offset the text starts at 14 + (141 - 121) / 2 + 1 = 25; a yOffset of 18
// lowers that to 7. The clip rectangle moves with the offset as well.
void drawText(const std::string& text, const plat::NSColorRef& color, CGFloat yOffset) {
    plat::NSParagraphStyle style;
    style.alignment = plat::NSTextAlignment::center;
    plat::NSTextAttributes attributes;
    attributes.font = plat::NSFont::named("HelveticaNeue-Bold", 113);
    attributes.foregroundColor = color;
    attributes.paragraphStyle = style;

    // The face without the rim, so the text is centred on the face rather than the whole key.
    const CGRect textRect(5, 14 - yOffset, 145, 141);
    // The width is fixed and the height unbounded, so the measurement gives the full height of the
    // wrapped text. If that exceeds 141, the inset below turns negative and the clip cuts what
    // overhangs.
    const CGFloat textHeight =
        plat::boundingRectWithSize(
            text, plat::CGSize(textRect.size.width, std::numeric_limits<CGFloat>::infinity()),
            plat::NSStringDrawingUsesLineFragmentOrigin, attributes)
            .size.height;
    // A clip can only be narrowed by addClip(), so the saved state is what brings the earlier clip
    // back.
    plat::NSGraphicsContext::saveGraphicsState();
    plat::NSBezierPath::withRect(textRect)->addClip();
    plat::drawInRect(text,
                     CGRect(textRect.minX(),
                            textRect.minY() + (textRect.size.height - textHeight) / 2,
                            textRect.size.width, textHeight)
                         .offsetBy(0, 1),
                     attributes);
    plat::NSGraphicsContext::restoreGraphicsState();
}

} // namespace

std::optional<KeycapStyleKit::ResizingBehavior>
KeycapStyleKit::resizingBehavior(std::int64_t rawValue) {
    // The range is tested before the cast because the enum is based on int: 4294967296 would
    // otherwise be narrowed to 0 and pass for fit.
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return static_cast<ResizingBehavior>(rawValue);
}

// Scales rect by one factor per axis and centres it. A square of 160 in a target of 320 × 200 at
// the origin has the factors 2 and 1.25: fit gives 200 × 200 at x 60, fill gives 320 × 320 at y
// -60, stretch gives 320 × 200, and center keeps 160 × 160 at (80, 20). The width and height of
// rect are divisors, so they must not be zero.
CGRect KeycapStyleKit::apply(ResizingBehavior behavior, const CGRect& rect, const CGRect& target) {
    // Because of the zero case, drawKeycap() with a zero frame paints at design size at the
    // origin.
    if (rect == target || target == CGRect::zero)
        return rect;
    CGFloat sx = std::abs(target.size.width / rect.size.width);
    CGFloat sy = std::abs(target.size.height / rect.size.height);
    switch (behavior) {
    case ResizingBehavior::fit:
        sx = sy = std::min(sx, sy);
        break;
    case ResizingBehavior::fill:
        sx = sy = std::max(sx, sy);
        break;
    case ResizingBehavior::stretch:
        break;
    case ResizingBehavior::center:
        sx = sy = 1;
        break;
    }
    // The factors are absolute values, so with a standardised rect the resulting width and height
    // cannot be negative.
    const CGRect standard = rect.standardized();
    const CGFloat width = standard.size.width * sx;
    const CGFloat height = standard.size.height * sy;
    return CGRect(target.minX() + (target.size.width - width) / 2,
                  target.minY() + (target.size.height - height) / 2, width, height);
}

void KeycapStyleKit::drawKeycap(const CGRect& frame, ResizingBehavior resizing,
                                const plat::NSColorRef& keycapMainColor,
                                const plat::NSColorRef& keycapShadowColor,
                                const plat::NSColorRef& keycapFlareColor,
                                const plat::NSColorRef& keycapTextColor,
                                const std::string& keycapText, CGFloat yOffset) {
    const auto context = plat::NSGraphicsContext::current();
    if (!context) {
        // exchange() returns the previous value, so even with several threads arriving together
        // just one of them logs.
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            logger().error("☢️ A keycap was to be drawn without a current graphics context; "
                           "nothing is drawn");
        return;
    }
    // Saved only after the early return above, so that each save is matched by the restore at the
    // end.
    plat::NSGraphicsContext::saveGraphicsState();
    auto& cg = *context->cgContext();
    const CGRect r = apply(resizing, CGRect(0, 0, designSide, designSide), frame);
    // The translation comes first because it is in the frame's units; after the scale it would be
    // scaled too. With a fitted rectangle 200 wide at x 60, design x 80 lands at 60 + 80 * 1.25 =
    // 160.
    cg.translateBy(r.minX(), r.minY());
    cg.scaleBy(r.size.width / designSide, r.size.height / designSide);

    // The order matters: the rim and the highlight lie on top of the body, and the text on top of
    // all three.
    fillBody(keycapMainColor);
    fillRim(keycapShadowColor);
    fillHighlight(keycapFlareColor);
    drawText(keycapText, keycapTextColor, yOffset);

    plat::NSGraphicsContext::restoreGraphicsState();
}

plat::NSImageRef KeycapStyleKit::imageOfKeycap(const plat::NSColorRef& keycapMainColor,
                                               const plat::NSColorRef& keycapShadowColor,
                                               const plat::NSColorRef& keycapFlareColor,
                                               const plat::NSColorRef& keycapTextColor,
                                               const std::string& keycapText) {
    // The handler may run after this function has returned, so it captures the colours and the
    // text by copy; capturing the parameters by reference would leave them dangling.
    return plat::NSImage::withDrawingHandler(
        plat::CGSize(designSide, designSide), false, [=](const CGRect&) {
            drawKeycap(CGRect(0, 0, designSide, designSide), ResizingBehavior::fit, keycapMainColor,
                       keycapShadowColor, keycapFlareColor, keycapTextColor, keycapText, 0);
            return true;
        });
}

} // namespace emojis
