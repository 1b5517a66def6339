#pragma once
// Text fields as labels: one line of text drawn with the graphics layer's text drawing, in the
// field's font, colour and alignment, vertically centred. Editing is not modelled; the editable,
// selectable and bezeled flags are kept for callers that set them.

#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/NSView.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/graphics/NSFont.hpp"
#include "platform/graphics/NSText.hpp"

namespace plat {

class NSTextField : public NSView {
public:
    explicit NSTextField(const CGRect& frame = CGRect::zero);

    // NSTextField(labelWithString:): not editable, not bezeled, no background, sized to fit.
    static std::shared_ptr<NSTextField> labelWithString(const std::string& text);

    const std::string& stringValue() const { return stringValue_; }
    void setStringValue(std::string text);
    // Never nullptr: the system font of the standard size by default.
    const NSFontRef& font() const { return font_; }
    void setFont(NSFontRef font);
    const NSColorRef& textColor() const { return textColor_; }
    void setTextColor(NSColorRef color);
    NSTextAlignment alignment() const { return alignment_; }
    void setAlignment(NSTextAlignment alignment);
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool on);
    const NSColorRef& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(NSColorRef color);
    bool isBezeled() const { return bezeled_; }
    void setBezeled(bool on) { bezeled_ = on; }
    bool isBordered() const { return bordered_; }
    void setBordered(bool on) { bordered_ = on; }
    bool isEditable() const { return editable_; }
    void setEditable(bool on) { editable_ = on; }
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool on) { selectable_ = on; }

    // The text's size plus the cell's inset of 2 points left and right, rounded up; the height
    // is at least the font's line height. Measured once per change of text or font.
    CGSize intrinsicContentSize() const override;
    // Where the first line's baseline lies below the top of a field of its intrinsic height,
    // as draw() places the text.
    CGFloat firstBaselineOffsetFromTop() const override;
    // Keeps the origin, takes the intrinsic size.
    void sizeToFit();

    void draw(const CGRect& dirtyRect) override;
    bool acceptsFirstResponder() const override { return editable_ || selectable_; }

private:
    NSTextAttributes attributes() const;
    // One measurement of the text: its size, the intrinsic size and the first baseline.
    struct Measured {
        CGSize text;
        CGSize intrinsic;
        CGFloat firstBaseline = 0;
    };
    const Measured& measured() const;
    void textChanged();

    std::string stringValue_;
    NSFontRef font_;
    NSColorRef textColor_;
    NSColorRef backgroundColor_;
    NSTextAlignment alignment_ = NSTextAlignment::natural;
    bool drawsBackground_ = false;
    bool bezeled_ = true;
    bool bordered_ = false;
    bool editable_ = true;
    bool selectable_ = true;
    mutable std::optional<Measured> measured_;
};

using NSTextFieldRef = std::shared_ptr<NSTextField>;

} // namespace plat
