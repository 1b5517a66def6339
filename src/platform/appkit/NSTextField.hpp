#pragma once
// Text fields: one line of text (explicit line feeds break it) in the field's font, colour and
// alignment, vertically centred; labels when neither editable nor bezeled, editable fields
// otherwise.
//
// - New fields are editable, selectable and bezeled, and draw the text background; labels
//   (labelWithString) are none of these and use the label colour.
// - A bezeled field draws a one-point border and keeps its text 4 points from its left and
//   right edges and 3 from its top and bottom; a plain field 2 points left and right.
// - Editing: an editable field that becomes first responder edits its text in place: the caret
//   and the selection move by characters (grapheme clusters): left and right arrows (with Shift
//   the selection grows), Home and End (to the ends), Backspace and Delete, a press places the
//   caret, a drag selects, a double click selects a word, Command-A selects all; typed
//   characters replace the selection. The caret does not blink. Every change of the text by the
//   user calls the delegate's controlTextDidChange; becoming and leaving first responder begin
//   and end editing. A text too wide for the field scrolls to keep the caret in sight.
// - Return and Enter send the field's action and then go on up the responder chain, so that
//   the window's default button is pressed; Tab and Escape go on up unchanged.
// - The placeholder shows, in the placeholder colour, while the text is empty.
// - A selectable label can be focused by a click and its text selected, not changed; a label
//   is not in the key-view loop (only editable fields are).
// - intrinsicContentSize: the text's size plus the insets, rounded up; the height is at least
//   the font's line height plus the insets. Measured once per change of text or font.

#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/NSControl.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/graphics/NSFont.hpp"
#include "platform/graphics/NSText.hpp"

namespace plat {

// What a text field tells its delegate; the notification's object is the field.
class NSTextFieldDelegate {
public:
    virtual ~NSTextFieldDelegate() = default;
    virtual void controlTextDidBeginEditing(const Notification&) {}
    virtual void controlTextDidChange(const Notification&) {}
    virtual void controlTextDidEndEditing(const Notification&) {}
};

class NSTextField : public NSControl {
public:
    static const std::string textDidBeginEditingNotification;
    static const std::string textDidChangeNotification;
    static const std::string textDidEndEditingNotification;

    explicit NSTextField(const CGRect& frame = CGRect::zero);

    // NSTextField(labelWithString:): not editable, not selectable, not bezeled, no background,
    // sized to fit.
    static std::shared_ptr<NSTextField> labelWithString(const std::string& text);
    // NSTextField(string:): an editable field with the text, sized to fit.
    static std::shared_ptr<NSTextField> withString(const std::string& text);

    std::string stringValue() const override { return stringValue_; }
    void setStringValue(std::string text) override;
    NSAttributedString attributedStringValue() const override;
    void setAttributedStringValue(const NSAttributedString& value) override;
    void setFont(NSFontRef font) override;
    const NSColorRef& textColor() const { return textColor_; }
    void setTextColor(NSColorRef color);
    void setAlignment(NSTextAlignment alignment) override;
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool on);
    const NSColorRef& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(NSColorRef color);
    bool isBezeled() const { return bezeled_; }
    void setBezeled(bool on);
    bool isBordered() const { return bordered_; }
    void setBordered(bool on);
    bool isEditable() const { return editable_; }
    void setEditable(bool on);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool on);
    const std::optional<std::string>& placeholderString() const { return placeholder_; }
    void setPlaceholderString(std::optional<std::string> text);
    bool usesSingleLineMode() const { return singleLine_; }
    void setUsesSingleLineMode(bool on) { singleLine_ = on; }
    NSLineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(NSLineBreakMode mode);

    std::shared_ptr<NSTextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<NSTextFieldDelegate>& delegate) { delegate_ = delegate; }

    // The selection in UTF-16 units (the caret where its length is 0); while not editing, the
    // last one.
    NSRange selectedRange() const;
    void setSelectedRange(NSRange range);
    void selectText(const NSObjectRef& sender = nullptr);
    bool isEditing() const { return editing_; }

    CGSize intrinsicContentSize() const override;
    // Where the first line's baseline lies below the top of a field of its intrinsic height,
    // as draw() places the text.
    CGFloat firstBaselineOffsetFromTop() const override;
    void sizeToFit() override;

    void draw(const CGRect& dirtyRect) override;
    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override {
        return isEnabled() && (editable_ || selectable_);
    }
    bool canBecomeKeyView() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void keyDown(const NSEvent& event) override;
    void mouseDown(const NSEvent& event) override;
    void mouseDragged(const NSEvent& event) override;
    void mouseUp(const NSEvent& event) override;

private:
    NSTextAttributes attributes() const;
    NSAttributedString displayed() const;
    CGFloat horizontalInset() const { return bezeled_ ? 4 : 2; }
    CGFloat verticalInset() const { return bezeled_ ? 3 : 0; }
    // One measurement of the text: its size, the intrinsic size and the first baseline.
    struct Measured {
        CGSize text;
        CGSize intrinsic;
        CGFloat firstBaseline = 0;
    };
    const Measured& measured() const;
    void textChanged();
    void userChangedText();
    std::size_t offsetAt(const NSEvent& event) const;
    void keepCaretVisible();
    void replaceSelection(const std::string& text);

    std::string stringValue_;
    std::optional<NSAttributedString> attributedValue_;
    NSColorRef textColor_;
    NSColorRef backgroundColor_;
    std::optional<std::string> placeholder_;
    std::weak_ptr<NSTextFieldDelegate> delegate_;
    NSLineBreakMode lineBreakMode_ = NSLineBreakMode::byClipping;
    bool drawsBackground_ = true;
    bool bezeled_ = true;
    bool bordered_ = false;
    bool editable_ = true;
    bool selectable_ = true;
    bool singleLine_ = false;
    bool editing_ = false;
    bool selecting_ = false;
    std::size_t anchor_ = 0; // bytes
    std::size_t caret_ = 0;
    CGFloat scrollX_ = 0;
    mutable std::optional<Measured> measured_;
};

using NSTextFieldRef = std::shared_ptr<NSTextField>;

} // namespace plat
