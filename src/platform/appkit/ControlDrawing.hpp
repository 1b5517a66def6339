#pragma once
// Internal to the view layer: the shapes and colours controls are drawn with, light and dark
// (the colours follow the drawing appearance of the calling thread).

#include "platform/graphics/CGColor.hpp"
#include "platform/graphics/CGContext.hpp"
#include "platform/runtime/Geometry.hpp"

namespace plat::controls {

struct Palette {
    CGColor bezelFill;    // a push button's face
    CGColor bezelPressed; // while pressed
    CGColor bezelBorder;
    CGColor boxFill; // a checkbox's or radio button's face
    CGColor boxBorder;
    CGColor accent; // on checkboxes, default buttons, selections
    CGColor accentPressed;
    CGColor onAccent; // marks and text on the accent
    CGColor text;
    CGColor disabledText;
    CGColor focus;           // the focus ring
    CGColor fieldBackground; // text fields and text views
    CGColor fieldBorder;
    CGColor knob; // the scroller's knob
    CGColor track;
};

// The palette of the current drawing appearance.
const Palette& palette();

void fillRoundedRect(CGContext& c, const CGRect& r, CGFloat radius, const CGColor& color);
void strokeRoundedRect(CGContext& c, const CGRect& r, CGFloat radius, const CGColor& color,
                       CGFloat width = 1);
// A ring of three points just inside the rectangle.
void focusRing(CGContext& c, const CGRect& r, CGFloat radius);
// A check mark, a dash (mixed state) or a dot inside a box.
void checkMark(CGContext& c, const CGRect& box, const CGColor& color);
void dash(CGContext& c, const CGRect& box, const CGColor& color);
void dot(CGContext& c, const CGRect& box, const CGColor& color);

} // namespace plat::controls
