#pragma once
// Button cells: what a button is and how it draws, usable on their own (a view may draw a cell
// in its own draw()). Drawn with cairo and pango, in the colours of the drawing appearance.
//
// - Push buttons (rounded bezel) have a 20-point face inside a 2-point margin, which holds the
//   focus ring; the face is the alignment rectangle. Their natural width is the title's plus 14
//   points each side. A push button whose key equivalent is Return is the default button: its
//   face has the accent colour while its window is key.
// - Textured-rounded and round-rect bezels have an 18-point face; the square bezels a 20-point
//   one; a button that is not bordered draws no face.
// - Switches (checkboxes) and radio buttons draw a 14-point box (a circle for radio buttons)
//   before their title, 5 points apart, or after it with the image position imageRight; they
//   are 16 points high. The box is filled with the accent colour when on (a check mark, or a
//   dash for the mixed state).
// - The background colour, when set, fills the whole cell first.
// - A disabled cell draws its face and title dimmed. The title's own attributes (an attributed
//   title) are kept; runs without a font or colour take the cell's.
// - The next state after a click: off → on → off for the toggling types (pushOnPushOff,
//   toggle, switch, radio, onOff); with mixed states allowed, mixed → on → off → mixed. The
//   momentary types keep their state.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/NSEvent.hpp"
#include "platform/foundation/NSObject.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/graphics/NSEdgeInsets.hpp"
#include "platform/graphics/NSFont.hpp"
#include "platform/graphics/NSImage.hpp"
#include "platform/graphics/NSText.hpp"
#include "platform/runtime/Geometry.hpp"

namespace plat {

class NSView;

using NSControlStateValue = std::int64_t;
inline constexpr NSControlStateValue NSControlStateValueMixed = -1;
inline constexpr NSControlStateValue NSControlStateValueOff = 0;
inline constexpr NSControlStateValue NSControlStateValueOn = 1;

enum class NSButtonType {
    momentaryLight = 0,
    pushOnPushOff = 1,
    toggle = 2,
    switch_ = 3,
    radio = 4,
    momentaryChange = 5,
    onOff = 6,
    momentaryPushIn = 7,
    accelerator = 8,
    multiLevelAccelerator = 9,
};

enum class NSBezelStyle {
    rounded = 1,
    regularSquare = 2,
    disclosure = 5,
    shadowlessSquare = 6,
    circular = 7,
    texturedSquare = 8,
    helpButton = 9,
    smallSquare = 10,
    texturedRounded = 11,
    roundRect = 12,
    recessed = 13,
    roundedDisclosure = 14,
    inline_ = 15,
};

enum class NSCellImagePosition {
    noImage = 0,
    imageOnly = 1,
    imageLeft = 2,
    imageRight = 3,
    imageBelow = 4,
    imageAbove = 5,
    imageOverlaps = 6,
    imageLeading = 7,
    imageTrailing = 8,
};

class NSButtonCell : public NSObject {
public:
    NSButtonCell();
    explicit NSButtonCell(std::string title);

    const std::string& title() const { return title_.string(); }
    void setTitle(std::string title);
    const NSAttributedString& attributedTitle() const { return title_; }
    void setAttributedTitle(const NSAttributedString& title);
    const NSFontRef& font() const { return font_; }
    void setFont(NSFontRef font);
    NSTextAlignment alignment() const { return alignment_; }
    void setAlignment(NSTextAlignment alignment) { alignment_ = alignment; }
    const NSImageRef& image() const { return image_; }
    void setImage(NSImageRef image) { image_ = std::move(image); }
    NSCellImagePosition imagePosition() const { return imagePosition_; }
    void setImagePosition(NSCellImagePosition position) { imagePosition_ = position; }

    NSButtonType buttonType() const { return buttonType_; }
    // Switches and radio buttons lose their bezel; other types get a rounded one.
    void setButtonType(NSButtonType type);
    NSBezelStyle bezelStyle() const { return bezelStyle_; }
    void setBezelStyle(NSBezelStyle style) { bezelStyle_ = style; }
    bool isBordered() const { return bordered_; }
    void setBordered(bool on) { bordered_ = on; }
    const NSColorRef& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(NSColorRef color) { backgroundColor_ = std::move(color); }

    NSControlStateValue state() const { return state_; }
    // A mixed state without allowsMixedState becomes on; any other value than -1 and 0, on.
    void setState(NSControlStateValue state);
    bool allowsMixedState() const { return allowsMixedState_; }
    void setAllowsMixedState(bool on) { allowsMixedState_ = on; }
    NSControlStateValue nextState() const;
    void setNextState() { setState(nextState()); }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on) { highlighted_ = on; }
    // Drawn with a focus ring (the view sets it while it is the key window's first responder).
    bool showsFocus() const { return showsFocus_; }
    void setShowsFocus(bool on) { showsFocus_ = on; }
    // Drawn as the default button (accent face).
    bool isDefaultAppearance() const { return defaultAppearance_; }
    void setDefaultAppearance(bool on) { defaultAppearance_ = on; }

    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(std::string key) { keyEquivalent_ = std::move(key); }
    NSEventModifierFlags keyEquivalentModifierMask() const { return keyEquivalentModifierMask_; }
    void setKeyEquivalentModifierMask(NSEventModifierFlags mask) {
        keyEquivalentModifierMask_ = mask;
    }
    // Whether a key-down is this cell's key equivalent (Return also matches the keypad's Enter).
    bool matchesKeyEquivalent(const NSEvent& event) const;

    bool isSwitchLike() const {
        return buttonType_ == NSButtonType::switch_ || buttonType_ == NSButtonType::radio;
    }

    // The natural size of the cell.
    CGSize cellSize() const;
    // The margin around the face (the alignment insets of a button).
    NSEdgeInsets faceInsets() const;
    // Where the title's first baseline lies below the top of a cell of the given height.
    CGFloat firstBaselineOffset(CGFloat height) const;

    // Draws into the current graphics context (flipped or not) over the frame.
    void drawWithFrame(const CGRect& frame, NSView* controlView = nullptr) const;

private:
    NSAttributedString styledTitle() const;
    CGFloat faceHeight() const;

    NSAttributedString title_;
    NSFontRef font_;
    NSTextAlignment alignment_ = NSTextAlignment::center;
    NSImageRef image_;
    NSCellImagePosition imagePosition_ = NSCellImagePosition::noImage;
    NSButtonType buttonType_ = NSButtonType::momentaryPushIn;
    NSBezelStyle bezelStyle_ = NSBezelStyle::rounded;
    bool bordered_ = true;
    NSColorRef backgroundColor_;
    NSControlStateValue state_ = NSControlStateValueOff;
    bool allowsMixedState_ = false;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool showsFocus_ = false;
    bool defaultAppearance_ = false;
    std::string keyEquivalent_;
    NSEventModifierFlags keyEquivalentModifierMask_;
};

using NSButtonCellRef = std::shared_ptr<NSButtonCell>;

} // namespace plat
