#pragma once
// Text views: a text storage (NSTextStorage.hpp) shown and edited over several lines that wrap
// at the view's width.
//
// - The text is laid out 5 points from the left and right edges plus the text container inset;
//   runs without a font or colour take the view's. Links are drawn in the link colour and
//   underlined.
// - With isVerticallyResizable (the default) the view grows and shrinks to the text's height,
//   never below its minimum size: inside a scroll view it becomes as tall as its text.
// - Editing as in text fields (NSTextField.hpp): caret and selection by characters, Shift with
//   the arrows, Home and End (to the ends of the line), Backspace, Delete, a press places the
//   caret, a drag selects, a double click selects a word, Command-A selects all. Up and Down
//   move between lines. Return and Enter type a line feed. Tab and Shift-Tab are not typed:
//   they walk the key-view loop. Escape goes on up the responder chain.
// - Every change of the text by the user tells the delegate (textDidChange) and posts
//   NSText.didChangeNotification; becoming and leaving first responder begin and end editing.
//   Changes made through the storage in code tell nobody.
// - A click on a link of a text view that is not editable asks the delegate
//   (textView(_:clickedOnLink:at:)); when it does not take the click the link is opened by the
//   workspace.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/NSTextStorage.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/graphics/NSFont.hpp"

namespace plat {

class NSTextView;

class NSTextViewDelegate {
public:
    virtual ~NSTextViewDelegate() = default;
    virtual void textDidBeginEditing(const Notification&) {}
    virtual void textDidChange(const Notification&) {}
    virtual void textDidEndEditing(const Notification&) {}
    // True when the delegate handled the click.
    virtual bool textViewClickedOnLink(NSTextView&, const URL&, std::size_t) { return false; }
};

class NSTextView : public NSView {
public:
    static const std::string didBeginEditingNotification;
    static const std::string didChangeNotification;
    static const std::string didEndEditingNotification;

    explicit NSTextView(const CGRect& frame = CGRect::zero);
    ~NSTextView() override;

    const NSTextStorageRef& textStorage() const { return storage_; }
    const std::string& string() const { return storage_->string(); }
    void setString(const std::string& text);

    bool isEditable() const { return editable_; }
    void setEditable(bool on);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool on);
    const NSFontRef& font() const { return font_; }
    void setFont(NSFontRef font);
    const NSColorRef& textColor() const { return textColor_; }
    void setTextColor(NSColorRef color);
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool on);
    const NSColorRef& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(NSColorRef color);
    CGSize textContainerInset() const { return inset_; }
    void setTextContainerInset(CGSize inset);
    bool isVerticallyResizable() const { return verticallyResizable_; }
    void setVerticallyResizable(bool on);
    CGSize minSize() const { return minSize_; }
    void setMinSize(CGSize size);

    std::shared_ptr<NSTextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<NSTextViewDelegate>& delegate) { delegate_ = delegate; }

    // In UTF-16 units.
    NSRange selectedRange() const;
    void setSelectedRange(NSRange range);
    // Types the text over the selection as the user would (the delegate hears of it).
    void insertText(const std::string& text);

    // The height the text needs at the current width, with the insets.
    CGFloat textHeight() const;

    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override { return editable_ || selectable_; }
    bool canBecomeKeyView() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void keyDown(const NSEvent& event) override;
    void mouseDown(const NSEvent& event) override;
    void mouseDragged(const NSEvent& event) override;
    void mouseUp(const NSEvent& event) override;
    void setFrameSize(const CGSize& size) override;
    void draw(const CGRect& dirtyRect) override;

private:
    NSAttributedString displayed() const;
    CGFloat layoutWidth() const;
    CGPoint textOrigin() const;
    std::size_t offsetAt(const NSEvent& event) const;
    void storageChanged();
    void userChangedText();
    void replaceSelection(const std::string& text);
    void resizeToText();
    void scrollCaretToVisible();

    NSTextStorageRef storage_;
    std::size_t observer_ = 0;
    NSFontRef font_;
    NSColorRef textColor_;
    NSColorRef backgroundColor_;
    std::weak_ptr<NSTextViewDelegate> delegate_;
    CGSize inset_;
    CGSize minSize_;
    bool editable_ = true;
    bool selectable_ = true;
    bool drawsBackground_ = true;
    bool verticallyResizable_ = true;
    bool editing_ = false;
    bool selecting_ = false;
    bool resizing_ = false;
    bool userEditing_ = false;
    std::size_t anchor_ = 0; // bytes
    std::size_t caret_ = 0;
};

using NSTextViewRef = std::shared_ptr<NSTextView>;

} // namespace plat
