/*
 * Measures and draws a button's content, and holds the rules for its state and key equivalent.
 * Title colours and fonts are resolved in styledTitle(), which sizing, baseline and drawing share,
 * so all three work from the same text. cellSize() and drawWithFrame() both branch into
 * switch-like cells, a box beside a title, and push buttons, a bezel around an image and title.
 * Their margins, gaps and roundings have to stay in step, or content drawn at the natural size no
 * longer fits.
 */
#include "platform/appkit/NSButtonCell.hpp"

#include <algorithm>
#include <cmath>

#include "platform/appkit/ControlDrawing.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"

namespace plat {

namespace {

constexpr CGFloat kMargin = 2; // around a face, for the focus ring
constexpr CGFloat kBox = 14;   // a checkbox's or radio button's box
constexpr CGFloat kBoxGap = 5; // between the box and the title
constexpr CGFloat kSwitchHeight = 16;
constexpr CGFloat kImageGap = 4; // between an image and the title
constexpr CGFloat kPushPadding = 14;

// A click leaves the state of these types alone, and drawing never shows them as on.
bool isMomentary(NSButtonType type) {
    switch (type) {
    case NSButtonType::momentaryLight:
    case NSButtonType::momentaryChange:
    case NSButtonType::momentaryPushIn:
    case NSButtonType::accelerator:
    case NSButtonType::multiLevelAccelerator:
        return true;
    default:
        return false;
    }
}

} // namespace

NSButtonCell::NSButtonCell()
    : NSButtonCell("") {}

NSButtonCell::NSButtonCell(std::string title)
    : title_(std::move(title))
    , font_(NSFont::systemFont(NSFont::systemFontSize())) {}

// Replaces the whole attributed title, so attributes from setAttributedTitle are dropped and the
// cell's font and colours apply again.
void NSButtonCell::setTitle(std::string title) {
    title_ = NSAttributedString(std::move(title));
}

void NSButtonCell::setAttributedTitle(const NSAttributedString& title) {
    title_ = title;
}

void NSButtonCell::setFont(NSFontRef font) {
    // A null font falls back to the system font, which lets cellSize() use font_ without a check.
    font_ = font ? std::move(font) : NSFont::systemFont(NSFont::systemFontSize());
}

void NSButtonCell::setButtonType(NSButtonType type) {
    buttonType_ = type;
    if (isSwitchLike()) {
        alignment_ = NSTextAlignment::left;
        // For a checkbox or radio button the image position tells the side of the box, so noImage
        // becomes imageLeft, while a position chosen earlier is kept.
        if (imagePosition_ == NSCellImagePosition::noImage) {
            imagePosition_ = NSCellImagePosition::imageLeft;
        }
    }
}

// Normalizes the value to off, on or mixed. Mixed becomes on when it is not allowed, and any other
// value that is not off counts as on.
void NSButtonCell::setState(NSControlStateValue state) {
    if (state == NSControlStateValueMixed) {
        state_ = allowsMixedState_ ? NSControlStateValueMixed : NSControlStateValueOn;
    } else {
        state_ = state == NSControlStateValueOff ? NSControlStateValueOff : NSControlStateValueOn;
    }
}

NSControlStateValue NSButtonCell::nextState() const {
    if (isMomentary(buttonType_)) {
        return state_;
    }
    // With mixed allowed the cycle is off, mixed, on, off; otherwise off and on alternate, and a
    // leftover mixed state goes to on.
    if (allowsMixedState_) {
        return state_ == NSControlStateValueMixed ? NSControlStateValueOn
               : state_ == NSControlStateValueOn  ? NSControlStateValueOff
                                                  : NSControlStateValueMixed;
    }
    return state_ == NSControlStateValueOn ? NSControlStateValueOff : NSControlStateValueOn;
}

bool NSButtonCell::matchesKeyEquivalent(const NSEvent& event) const {
    if (keyEquivalent_.empty() || event.type() != NSEvent::EventType::keyDown) {
        return false;
    }
    const std::string chars = event.charactersIgnoringModifiers().value_or("");
    // A return key equivalent also accepts "\x03", the character of the keypad's Enter key.
    const bool keyMatches = chars == keyEquivalent_ || (keyEquivalent_ == "\r" && chars == "\x03");
    if (!keyMatches) {
        return false;
    }
    // Other modifiers, such as caps lock, are masked out of both sides.
    constexpr std::uint64_t relevant = NSEventModifierFlags::shift | NSEventModifierFlags::control |
                                       NSEventModifierFlags::option | NSEventModifierFlags::command;
    std::uint64_t wanted = keyEquivalentModifierMask_.rawValue & relevant;
    std::uint64_t pressed = event.modifierFlags().rawValue & relevant;
    // An upper-case letter asks for shift itself.
    if (keyEquivalent_.size() == 1 && keyEquivalent_[0] >= 'A' && keyEquivalent_[0] <= 'Z') {
        wanted |= NSEventModifierFlags::shift;
    }
    // The match is exact: "s" with a Command mask fails for Command+Option+s, and "S" with that
    // mask needs Command and Shift.
    return wanted == pressed;
}

NSAttributedString NSButtonCell::styledTitle() const {
    const auto& p = controls::palette();
    NSTextAttributes defaults;
    defaults.font = font_;
    const bool onAccent = bordered_ && !isSwitchLike() && defaultAppearance_ && enabled_;
    // Disabled is tested first, so a disabled default button gets the disabled colour and not the
    // one meant for an accent face.
    defaults.foregroundColor = NSColor::fromCGColor(!enabled_  ? p.disabledText
                                                    : onAccent ? p.onAccent
                                                               : p.text);
    NSAttributedString styled = title_.withDefaultAttributes(defaults);
    if (!enabled_) {
        // Dimmed, whatever colour the title asked for.
        NSMutableAttributedString dimmed(styled);
        NSTextAttributes grey;
        grey.foregroundColor = defaults.foregroundColor;
        dimmed.addAttributes(grey, NSRange{0, dimmed.length()});
        return dimmed;
    }
    return styled;
}

// The least height of the bezel without its margins; cellSize() lets taller content stretch it.
CGFloat NSButtonCell::faceHeight() const {
    switch (bezelStyle_) {
    case NSBezelStyle::texturedRounded:
    case NSBezelStyle::roundRect:
    case NSBezelStyle::recessed:
    case NSBezelStyle::inline_:
        return 18;
    default:
        return 20;
    }
}

// Switch-like and borderless cells have no margin, since their content is measured right up to the
// frame. NSButton uses these insets for its alignment rectangle too.
NSEdgeInsets NSButtonCell::faceInsets() const {
    if (isSwitchLike() || !bordered_) {
        return NSEdgeInsets::zero;
    }
    return NSEdgeInsets{kMargin, kMargin, kMargin, kMargin};
}

CGSize NSButtonCell::cellSize() const {
    const NSAttributedString title = styledTitle();
    // An empty title has no width but still counts one line of height, so an untitled cell does
    // not collapse.
    const CGSize text = title.string().empty() ? CGSize{0, font_->lineHeight()} : title.size();
    CGSize image = image_ ? image_->size() : CGSize{0, 0};
    const bool hasTitle = !title.string().empty();
    if (isSwitchLike()) {
        // One point before the box, then the gap and title, or one closing point without a title:
        // a title 50 wide gives 1 + 14 + 5 + 50 = 70, no title gives 16.
        const CGFloat width = 1 + kBox + (hasTitle ? kBoxGap + text.width : 1);
        return {std::ceil(width), std::ceil(std::max(kSwitchHeight, text.height))};
    }
    CGFloat contentWidth = text.width;
    CGFloat contentHeight = text.height;
    if (image_ && imagePosition_ != NSCellImagePosition::noImage) {
        switch (imagePosition_) {
        case NSCellImagePosition::imageOnly:
            contentWidth = image.width;
            contentHeight = image.height;
            break;
        case NSCellImagePosition::imageAbove:
        case NSCellImagePosition::imageBelow:
            contentWidth = std::max(image.width, text.width);
            // The gap is added only when there is a title to separate from the image.
            contentHeight = image.height + (hasTitle ? kImageGap + text.height : 0);
            break;
        case NSCellImagePosition::imageOverlaps:
            contentWidth = std::max(image.width, text.width);
            contentHeight = std::max(image.height, text.height);
            break;
        default:
            // Image and title side by side: 16 and 40 wide give 16 + 4 + 40 = 60.
            contentWidth = image.width + (hasTitle ? kImageGap + text.width : 0);
            contentHeight = std::max(image.height, text.height);
            break;
        }
    }
    if (!bordered_) {
        return {std::ceil(contentWidth), std::ceil(contentHeight)};
    }
    const CGFloat padding = hasTitle ? kPushPadding : 6;
    // The face leaves two points above and below the content and is at least as wide as it is
    // high. A rounded button with a 40 by 16 title gets a face of 68 by 20, and with the margins a
    // cell of 72 by 24.
    const CGFloat face = std::max(faceHeight(), contentHeight + 4);
    return {std::ceil(std::max(contentWidth + 2 * padding, face) + 2 * kMargin),
            std::ceil(face + 2 * kMargin)};
}

CGFloat NSButtonCell::firstBaselineOffset(CGFloat height) const {
    const NSAttributedString title = styledTitle();
    // Without a title an "X" in the cell's font stands in, so the baseline still has a sensible
    // place.
    const NSAttributedString probe = title.string().empty()
                                         ? NSAttributedString("X",
                                                              [&] {
                                                                  NSTextAttributes a;
                                                                  a.font = font_;
                                                                  return a;
                                                              }())
                                         : title;
    const NSTextLineMetrics m = probe.lineMetrics();
    // This gives the same top as drawing a title that is centred vertically. For height 24 and
    // text height 16 it is floor(8 / 2) = 4; the drawing code gets 2 for the margin plus floor((20
    // - 16) / 2) = 2.
    const CGFloat top = std::floor((height - m.size.height) / 2);
    return top + m.firstBaseline;
}

void NSButtonCell::drawWithFrame(const CGRect& frame, NSView*) const {
    auto context = NSGraphicsContext::current();
    if (!context) {
        return;
    }
    CGContext& c = *context->cgContext();
    const bool flipped = context->isFlipped();
    const auto& p = controls::palette();
    // Rectangles are worked out top-down from the frame's top, then placed.
    auto place = [&](CGFloat x, CGFloat top, CGFloat w, CGFloat h) {
        // In an unflipped frame 20 high with origin 0, a box 14 high placed 3 from the top lands
        // at y = 20 - 3 - 14 = 3; placed 1 from the top, at y = 5.
        return flipped
                   ? CGRect(frame.origin.x + x, frame.origin.y + top, w, h)
                   : CGRect(frame.origin.x + x, frame.origin.y + frame.size.height - top - h, w, h);
    };
    // Painted first and over the whole frame, including the margin outside the face.
    if (backgroundColor_) {
        c.saveGState();
        c.setFillColor(backgroundColor_->cgColor());
        c.fill(frame);
        c.restoreGState();
    }
    const NSAttributedString title = styledTitle();
    const bool hasTitle = !title.string().empty();
    const NSTextLineMetrics metrics = hasTitle ? title.lineMetrics() : NSTextLineMetrics{};
    const CGFloat W = frame.size.width, H = frame.size.height;

    auto drawTitleAt = [&](CGFloat x, CGFloat top, CGFloat width) {
        if (hasTitle) {
            // The rectangle is a point taller than the measured text and at least one point wide,
            // even when the cell is too narrow for its title.
            title.draw(place(x, top, std::max<CGFloat>(width, 1), metrics.size.height + 1),
                       NSStringDrawingUsesLineFragmentOrigin);
        }
    };

    if (isSwitchLike()) {
        const bool boxRight = imagePosition_ == NSCellImagePosition::imageRight ||
                              imagePosition_ == NSCellImagePosition::imageTrailing;
        const CGFloat boxTop = std::floor((H - kBox) / 2);
        const CGFloat textWidth = metrics.size.width;
        // A box on the right follows the title but stays inside the frame. With a title 50 wide, a
        // width of 200 puts it at 55, while a width of 60 puts it at 60 - 14 - 1 = 45 and leaves
        // the title less room.
        const CGFloat boxX =
            boxRight ? std::min(W - kBox - 1, (hasTitle ? textWidth + kBoxGap : 0)) : 1;
        const CGRect box = place(boxX, boxTop, kBox, kBox);
        const bool radio = buttonType_ == NSButtonType::radio;
        // Mixed counts as on here, so it gets the accent face and no border.
        const bool on = state_ != NSControlStateValueOff;
        c.saveGState();
        if (!enabled_) {
            c.setAlpha(0.5);
        }
        const CGColor face = on ? (highlighted_ ? p.accentPressed : p.accent)
                                : (highlighted_ ? p.bezelPressed : p.boxFill);
        const CGFloat radius = radio ? kBox / 2 : 3;
        controls::fillRoundedRect(c, box, radius, face);
        if (!on) {
            controls::strokeRoundedRect(c, box, radius, p.boxBorder);
        }
        // Radio buttons are tested first, so a mixed one shows the dot, not the dash.
        if (radio && on) {
            controls::dot(c, box, p.onAccent);
        } else if (state_ == NSControlStateValueMixed) {
            controls::dash(c, box, p.onAccent);
        } else if (on) {
            CGRect mark = box;
            if (flipped) {
                // The mark is drawn y up: mirror it in a flipped context.
                c.saveGState();
                // Maps y to 2 * origin + height - y, which turns the mark over within its own box:
                // for a box at 3 with height 14, y = 3 becomes 17 and 17 becomes 3.
                c.translateBy(0, box.origin.y * 2 + box.size.height);
                c.scaleBy(1, -1);
                controls::checkMark(c, mark, p.onAccent);
                c.restoreGState();
            } else {
                controls::checkMark(c, mark, p.onAccent);
            }
        }
        // Ends the dimming before the ring and the title; a disabled title has already been greyed
        // by styledTitle().
        c.restoreGState();
        if (showsFocus_) {
            controls::focusRing(c, box.insetBy(-1, -1), radius);
        }
        const CGFloat textTop = std::floor((H - metrics.size.height) / 2);
        if (boxRight) {
            drawTitleAt(0, textTop, std::max<CGFloat>(0, boxX - kBoxGap) + 1);
        } else {
            drawTitleAt(1 + kBox + kBoxGap, textTop, W - (1 + kBox + kBoxGap));
        }
        return;
    }

    const NSEdgeInsets m = faceInsets();
    // Content is laid out from this top-down rectangle and goes through place() when drawn. The
    // placed copy below serves the bezel and ring only; sending it through place() again would
    // convert it twice.
    const CGRect faceTopDown(m.left, m.top, W - m.left - m.right, H - m.top - m.bottom);
    const CGRect face = place(faceTopDown.origin.x, faceTopDown.origin.y, faceTopDown.size.width,
                              faceTopDown.size.height);
    // A momentary button whose state was set to on still looks released, and mixed does not count
    // as on for push buttons.
    const bool on = state_ == NSControlStateValueOn && !isMomentary(buttonType_);
    if (bordered_) {
        CGFloat radius = 5;
        switch (bezelStyle_) {
        case NSBezelStyle::roundRect:
        case NSBezelStyle::inline_:
        case NSBezelStyle::circular:
            // Half the height rounds the ends fully.
            radius = face.size.height / 2;
            break;
        case NSBezelStyle::texturedRounded:
        case NSBezelStyle::recessed:
            radius = 4;
            break;
        case NSBezelStyle::regularSquare:
        case NSBezelStyle::smallSquare:
        case NSBezelStyle::shadowlessSquare:
        case NSBezelStyle::texturedSquare:
            radius = 0;
            break;
        default:
            break;
        }
        const bool accentFace =
            defaultAppearance_ && enabled_ && bezelStyle_ == NSBezelStyle::rounded;
        // The accent wins over the on state, so a default button that is on keeps the accent fill
        // and darkens only while highlighted.
        CGColor fill = accentFace             ? (highlighted_ ? p.accentPressed : p.accent)
                       : (highlighted_ || on) ? p.bezelPressed
                                              : p.bezelFill;
        // A recessed button shows its face only while pressed or on; its focus ring does not
        // depend on that.
        const bool faceless = bezelStyle_ == NSBezelStyle::recessed && !highlighted_ && !on;
        c.saveGState();
        if (!enabled_) {
            c.setAlpha(0.6);
        }
        if (!faceless) {
            controls::fillRoundedRect(c, face, radius, fill);
            if (!accentFace) {
                controls::strokeRoundedRect(c, face, radius, p.bezelBorder);
            }
        }
        c.restoreGState();
        if (showsFocus_) {
            controls::focusRing(c, face.insetBy(-1, -1), radius);
        }
    }
    // The content: the image and the title, centred in the face as a group.
    const CGSize image =
        image_ && imagePosition_ != NSCellImagePosition::noImage ? image_->size() : CGSize{0, 0};
    // An image with no area is treated as none, and the title is then centred by itself.
    const bool showsImage = image.width > 0 && image.height > 0;
    const bool showsTitle = hasTitle && imagePosition_ != NSCellImagePosition::imageOnly;
    const CGFloat tw = showsTitle ? metrics.size.width : 0;
    const CGFloat th = showsTitle ? metrics.size.height : 0;
    const CGFloat fx = faceTopDown.origin.x, fy = faceTopDown.origin.y;
    const CGFloat fw = faceTopDown.size.width, fh = faceTopDown.size.height;
    auto textX = [&](CGFloat left, CGFloat width) {
        if (alignment_ == NSTextAlignment::left || alignment_ == NSTextAlignment::natural) {
            return isSwitchLike() ? left : std::floor(left + (width - tw) / 2);
        }
        if (alignment_ == NSTextAlignment::right) {
            return left + width - tw;
        }
        return std::floor(left + (width - tw) / 2);
    };
    if (!showsImage) {
        drawTitleAt(textX(fx, fw), fy + std::floor((fh - th) / 2), tw + 1);
        return;
    }
    auto drawImage = [&](CGFloat x, CGFloat top) {
        c.saveGState();
        if (!enabled_) {
            c.setAlpha(0.5);
        }
        image_->draw(place(x, top, image.width, image.height));
        c.restoreGState();
    };
    // Without a title the gap must vanish, or the image would sit off centre.
    const CGFloat gap = showsTitle ? kImageGap : 0;
    switch (imagePosition_) {
    case NSCellImagePosition::imageOnly:
    case NSCellImagePosition::imageOverlaps:
        // The image is drawn first, so that an overlapping title ends up on top of it.
        drawImage(std::floor(fx + (fw - image.width) / 2),
                  std::floor(fy + (fh - image.height) / 2));
        if (showsTitle) {
            drawTitleAt(std::floor(fx + (fw - tw) / 2), fy + std::floor((fh - th) / 2), tw + 1);
        }
        break;
    case NSCellImagePosition::imageAbove:
    case NSCellImagePosition::imageBelow: {
        // The stack is centred as one block. An image and a title each 16 high make 36; in a face
        // 40 high starting at 2 the block starts at 4 and its second part at 4 + 16 + 4 = 24,
        // whichever comes first.
        const CGFloat total = image.height + gap + th;
        const CGFloat top = std::floor(fy + (fh - total) / 2);
        const bool above = imagePosition_ == NSCellImagePosition::imageAbove;
        drawImage(std::floor(fx + (fw - image.width) / 2), above ? top : top + th + gap);
        drawTitleAt(std::floor(fx + (fw - tw) / 2), above ? top + image.height + gap : top, tw + 1);
        break;
    }
    default: {
        const bool right = imagePosition_ == NSCellImagePosition::imageRight ||
                           imagePosition_ == NSCellImagePosition::imageTrailing;
        // The same in a row: an image 16 wide and a title 40 wide total 60. In a face 88 wide
        // starting at 2 the row starts at 16, with the title at 36, or, with the image on the
        // right, the title at 16 and the image at 60. A face narrower than the row lets it
        // overflow on both sides.
        const CGFloat total = image.width + gap + tw;
        const CGFloat left = std::floor(fx + (fw - total) / 2);
        drawImage(right ? left + tw + gap : left, std::floor(fy + (fh - image.height) / 2));
        drawTitleAt(right ? left : left + image.width + gap, fy + std::floor((fh - th) / 2),
                    tw + 1);
        break;
    }
    }
}

} // namespace plat
