#pragma once
// Buttons: a control drawn by its NSButtonCell (NSButtonCell.hpp tells how each type and bezel
// looks).
//
// - A press highlights the button while the pointer stays inside; the release inside clicks it:
//   the state moves to the next state (a switch toggles), then the action is sent. Releasing
//   outside does nothing.
// - Space clicks the focused button; a key equivalent (performKeyEquivalent) clicks the button
//   from anywhere in its window while the button is enabled and shown.
// - Buttons take the focus (the key-view loop includes them) and show a focus ring then.
// - The intrinsic size is the cell's natural size; the first baseline is the title's; the
//   alignment rectangle is the face (without the focus-ring margin).
// - New buttons are momentary push buttons with a rounded bezel and the title "Button".

#include <memory>
#include <string>

#include "platform/appkit/NSButtonCell.hpp"
#include "platform/appkit/NSControl.hpp"

namespace plat {

class NSButton : public NSControl {
public:
    explicit NSButton(const CGRect& frame = CGRect::zero);

    // NSButton(title:target:action:), NSButton(checkboxWithTitle:target:action:),
    // NSButton(radioButtonWithTitle:target:action:): sized to fit.
    static std::shared_ptr<NSButton> withTitle(const std::string& title, const NSObjectRef& target,
                                               Selector action);
    static std::shared_ptr<NSButton> checkbox(const std::string& title, const NSObjectRef& target,
                                              Selector action);
    static std::shared_ptr<NSButton> radioButton(const std::string& title,
                                                 const NSObjectRef& target, Selector action);

    const std::shared_ptr<NSButtonCell>& cell() const { return cell_; }

    const std::string& title() const { return cell_->title(); }
    void setTitle(std::string title);
    const NSAttributedString& attributedTitle() const { return cell_->attributedTitle(); }
    void setAttributedTitle(const NSAttributedString& title);
    const NSImageRef& image() const { return cell_->image(); }
    void setImage(NSImageRef image);
    NSCellImagePosition imagePosition() const { return cell_->imagePosition(); }
    void setImagePosition(NSCellImagePosition position);
    NSButtonType buttonType() const { return cell_->buttonType(); }
    void setButtonType(NSButtonType type);
    NSBezelStyle bezelStyle() const { return cell_->bezelStyle(); }
    void setBezelStyle(NSBezelStyle style);
    bool isBordered() const { return cell_->isBordered(); }
    void setBordered(bool on);
    const NSColorRef& backgroundColor() const { return cell_->backgroundColor(); }
    void setBackgroundColor(NSColorRef color);
    NSControlStateValue state() const { return cell_->state(); }
    void setState(NSControlStateValue state);
    bool allowsMixedState() const { return cell_->allowsMixedState(); }
    void setAllowsMixedState(bool on) { cell_->setAllowsMixedState(on); }
    const std::string& keyEquivalent() const { return cell_->keyEquivalent(); }
    void setKeyEquivalent(std::string key);
    NSEventModifierFlags keyEquivalentModifierMask() const {
        return cell_->keyEquivalentModifierMask();
    }
    void setKeyEquivalentModifierMask(NSEventModifierFlags mask) {
        cell_->setKeyEquivalentModifierMask(mask);
    }

    // The title is the string value; the state, as a number, the integer value.
    std::string stringValue() const override { return title(); }
    void setStringValue(std::string value) override { setTitle(std::move(value)); }
    void setEnabled(bool enabled) override;
    void setFont(NSFontRef font) override;
    void setAlignment(NSTextAlignment alignment) override;

    // Clicks the button as a user would: next state, then the action.
    void performClick(const NSObjectRef& sender = nullptr);

    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override { return isEnabled(); }
    CGSize intrinsicContentSize() const override;
    NSEdgeInsets alignmentRectInsets() const override { return cell_->faceInsets(); }
    CGFloat firstBaselineOffsetFromTop() const override;

    void mouseDown(const NSEvent& event) override;
    void mouseDragged(const NSEvent& event) override;
    void mouseUp(const NSEvent& event) override;
    void keyDown(const NSEvent& event) override;
    bool performKeyEquivalent(const NSEvent& event) override;
    void draw(const CGRect& dirtyRect) override;

private:
    void changed();
    bool inside(const NSEvent& event) const;

    std::shared_ptr<NSButtonCell> cell_;
    bool tracking_ = false;
};

using NSButtonRef = std::shared_ptr<NSButton>;

} // namespace plat
