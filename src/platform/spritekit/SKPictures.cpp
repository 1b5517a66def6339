// Labels and shapes are drawn into bitmaps by the graphics layer whenever they change, and then
// shown like sprites.
#include <algorithm>
#include <cmath>

#include "platform/graphics/CGContext.hpp"
#include "platform/graphics/NSFont.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"
#include "platform/graphics/NSText.hpp"
#include "platform/spritekit/SKNode.hpp"

namespace plat {

namespace {

// Zero bytes per row leaves the row stride to the graphics layer. The result may be null, so both
// callers check it before drawing.
std::shared_ptr<CGContext> bitmap(std::size_t width, std::size_t height) {
    return CGContext::bitmap(width, height, 8, 0, CGColorSpace::deviceRGB(),
                             kCGImageAlphaPremultipliedLast);
}

} // namespace

// White stands in wherever no colour is given, here and in setFontColor, so render can use
// fontColor_ without a null check.
SKLabelNode::SKLabelNode(std::string fontNamed)
    : fontName_(std::move(fontNamed))
    , fontColor_(NSColor::white()) {}

// Setting an equal text keeps the cached picture, so a caller may set it every frame without a
// redraw.
void SKLabelNode::setText(std::optional<std::string> text) {
    if (text != text_) {
        text_ = std::move(text);
        picture_.reset();
    }
}

void SKLabelNode::setFontSize(CGFloat size) {
    if (size != fontSize_) {
        fontSize_ = size;
        picture_.reset();
    }
}

// Colours are not compared, so even setting the same one drops the picture.
void SKLabelNode::setFontColor(NSColorRef color) {
    fontColor_ = color ? std::move(color) : NSColor::white();
    picture_.reset();
}

// Fills picture_ if it is empty and there is something to draw. The setters empty it, so a missing
// picture means "changed" or "nothing to show", and a failed bitmap is tried again at the next
// call.
void SKLabelNode::render() const {
    if (picture_ || !text_ || text_->empty() || fontSize_ <= 0) {
        return;
    }
    NSTextAttributes attributes;
    attributes.font = NSFont::named(fontName_, fontSize_);
    attributes.foregroundColor = fontColor_;
    const NSAttributedString text(*text_, attributes);
    const NSTextLineMetrics metrics = text.lineMetrics();
    // Rounding up keeps the last partial column and row: 40.2 by 14.5 points needs 41 by 15
    // pixels.
    const auto width = static_cast<std::size_t>(std::ceil(metrics.size.width));
    const auto height = static_cast<std::size_t>(std::ceil(metrics.size.height));
    auto context = bitmap(std::max<std::size_t>(width, 1), std::max<std::size_t>(height, 1));
    if (!context) {
        return;
    }
    // Text is drawn into the current graphics context, which is shared state, so the caller's
    // context is saved first and put back afterwards.
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrent(NSGraphicsContext::fromCGContext(context, false));
    text.drawAtPoint({0, 0});
    NSGraphicsContext::restoreGraphicsState();
    // firstBaseline counts from the top of the text.
    const CGFloat w = static_cast<CGFloat>(width);
    const CGFloat h = static_cast<CGFloat>(height);
    // Centres the text on x = 0 and puts its baseline on y = 0. With a height of 15 and a baseline
    // 11 below the top, the rectangle runs from y = -4 to 11.
    picture_ = Picture{SKTexture::make(context->makeImage()),
                       CGRect(-w / 2, metrics.firstBaseline - h, w, h)};
}

std::optional<SKNode::Picture> SKLabelNode::picture() {
    render();
    return picture_;
}

// The size is known only from the laid-out text, so asking for it may draw the picture.
CGRect SKLabelNode::contentRect() const {
    render();
    return picture_ ? picture_->rect : CGRect::null;
}

SKShapeNode::SKShapeNode(CGPath path)
    : path_(std::move(path))
    , strokeColor_(NSColor::white()) {}

void SKShapeNode::setStrokeColor(NSColorRef color) {
    strokeColor_ = color ? std::move(color) : NSColor::white();
    picture_.reset();
}
void SKShapeNode::setLineWidth(CGFloat width) {
    lineWidth_ = std::max<CGFloat>(0, width);
    picture_.reset();
}
void SKShapeNode::setGlowWidth(CGFloat width) {
    glowWidth_ = std::max<CGFloat>(0, width);
    picture_.reset();
}
void SKShapeNode::setLineCap(CGLineCap cap) {
    lineCap_ = cap;
    picture_.reset();
}
void SKShapeNode::setLineJoin(CGLineJoin join) {
    lineJoin_ = join;
    picture_.reset();
}

// The exact extent of the strokes, found without drawing: a line of 4 with a glow of 3 adds 5 on
// each side. The picture's rectangle is larger because it is padded and rounded.
CGRect SKShapeNode::contentRect() const {
    const CGRect box = path_.boundingBox();
    if (box.isNull()) {
        return box;
    }
    const CGFloat pad = lineWidth_ / 2 + glowWidth_;
    return box.insetBy(-pad, -pad);
}

std::optional<SKNode::Picture> SKShapeNode::picture() {
    if (picture_) {
        return picture_;
    }
    const CGRect box = path_.boundingBox();
    if (box.isNull() || (lineWidth_ <= 0 && glowWidth_ <= 0)) {
        return std::nullopt;
    }
    // A pixel of room around the strokes for the antialiased edge.
    const CGFloat pad = std::ceil(lineWidth_ / 2 + glowWidth_) + 1;
    // Whole-number edges make one pixel cover one point. A box from 0 to 10 with a pad of 6 gives
    // -6 to 16, which is 22 pixels.
    const CGFloat x0 = std::floor(box.minX() - pad);
    const CGFloat y0 = std::floor(box.minY() - pad);
    const CGFloat x1 = std::ceil(box.maxX() + pad);
    const CGFloat y1 = std::ceil(box.maxY() + pad);
    auto context = bitmap(static_cast<std::size_t>(x1 - x0), static_cast<std::size_t>(y1 - y0));
    if (!context) {
        return std::nullopt;
    }
    // Moves the corner (x0, y0) to the bitmap's origin, so the path can be added in its own
    // coordinates.
    context->translateBy(-x0, -y0);
    context->setLineCap(lineCap_);
    context->setLineJoin(lineJoin_);
    const CGColor& colour = strokeColor_->cgColor();
    // The glow goes first so that the line covers its middle. It is a wider stroke with the
    // colour's alpha, the last component, reduced to 0.35 of its value.
    if (glowWidth_ > 0) {
        CGColor glow = colour;
        glow.components.back() *= 0.35;
        context->setStrokeColor(glow);
        context->setLineWidth(lineWidth_ + 2 * glowWidth_);
        context->addPath(path_);
        context->strokePath();
    }
    if (lineWidth_ > 0) {
        context->setStrokeColor(colour);
        context->setLineWidth(lineWidth_);
        // Stroking uses up the context's current path, so it is added again after the glow.
        context->addPath(path_);
        context->strokePath();
    }
    picture_ = Picture{SKTexture::make(context->makeImage()), CGRect(x0, y0, x1 - x0, y1 - y0)};
    return picture_;
}

} // namespace plat
