#pragma once
// CoreText framesetters over pango: an attributed text laid out in a rectangle, wrapping at its
// width. A frame keeps the lines whose bottom fits the rectangle's height, from the first on; a
// first line that does not fit leaves the frame without lines. Frames draw into y-up contexts
// (bitmaps and PDF pages), their text starting at the rectangle's top.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/graphics/CGContext.hpp"
#include "platform/graphics/NSText.hpp"
#include "platform/runtime/Geometry.hpp"

namespace plat {

class CTFrame final {
public:
    std::size_t lineCount() const { return origins_.size(); }
    // The baseline origin of every kept line, relative to the rectangle's lower-left corner:
    // x where the line starts (its alignment included), y the baseline's height above the
    // rectangle's bottom.
    const std::vector<CGPoint>& lineOrigins() const { return origins_; }
    const CGRect& rect() const { return rect_; }
    // The kept lines into the context, in its current transformation.
    void draw(CGContext& context) const;

    CTFrame(NSAttributedString text, const CGRect& rect);

private:
    NSAttributedString text_;
    CGRect rect_;
    std::vector<CGPoint> origins_;
};

class CTFramesetter final {
public:
    static std::shared_ptr<CTFramesetter> create(NSAttributedString text);
    std::shared_ptr<CTFrame> createFrame(const CGRect& rect) const;

    explicit CTFramesetter(NSAttributedString text)
        : text_(std::move(text)) {}

private:
    NSAttributedString text_;
};

} // namespace plat
