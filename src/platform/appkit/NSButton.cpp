/*
 * Keeps the button's look and state in its cell and turns events into clicks. Setters forward to
 * the cell, then ask for a redraw and, where the natural size may change, a new layout. Mouse
 * release, the space key and key equivalents all end in performClick, which advances the state and
 * sends the action. Enabled and highlighted are held by both the control and the cell, so they are
 * set in pairs.
 */
#include "platform/appkit/NSButton.hpp"

#include "platform/appkit/NSWindow.hpp"

namespace plat {

NSButton::NSButton(const CGRect& frame)
    : NSControl(frame)
    , cell_(std::make_shared<NSButtonCell>("Button")) {}

std::shared_ptr<NSButton> NSButton::withTitle(const std::string& title, const NSObjectRef& target,
                                              Selector action) {
    auto button = std::make_shared<NSButton>();
    button->setTitle(title);
    button->setTarget(target);
    button->setAction(std::move(action));
    // Sizing comes last because the size is computed from the title just set.
    button->sizeToFit();
    return button;
}

std::shared_ptr<NSButton> NSButton::checkbox(const std::string& title, const NSObjectRef& target,
                                             Selector action) {
    auto button = std::make_shared<NSButton>();
    // The type changes how the cell measures itself, so it has to be set before sizeToFit.
    button->setButtonType(NSButtonType::switch_);
    button->setTitle(title);
    button->setTarget(target);
    button->setAction(std::move(action));
    button->sizeToFit();
    return button;
}

std::shared_ptr<NSButton> NSButton::radioButton(const std::string& title, const NSObjectRef& target,
                                                Selector action) {
    auto button = std::make_shared<NSButton>();
    button->setButtonType(NSButtonType::radio);
    button->setTitle(title);
    button->setTarget(target);
    button->setAction(std::move(action));
    button->sizeToFit();
    return button;
}

// For changes that can alter the cell's size. Setters that affect only its look, such as setState,
// just request a redraw.
void NSButton::changed() {
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

void NSButton::setTitle(std::string title) {
    cell_->setTitle(std::move(title));
    changed();
}

void NSButton::setAttributedTitle(const NSAttributedString& title) {
    cell_->setAttributedTitle(title);
    changed();
}

void NSButton::setImage(NSImageRef image) {
    cell_->setImage(std::move(image));
    // With the position noImage the image would stay invisible, so one is chosen from the current
    // title: "Button" gives imageLeft, an empty title imageOnly. Clearing the image leaves the
    // position alone.
    if (cell_->image() && cell_->imagePosition() == NSCellImagePosition::noImage) {
        cell_->setImagePosition(title().empty() ? NSCellImagePosition::imageOnly
                                                : NSCellImagePosition::imageLeft);
    }
    changed();
}

void NSButton::setImagePosition(NSCellImagePosition position) {
    cell_->setImagePosition(position);
    changed();
}

void NSButton::setButtonType(NSButtonType type) {
    cell_->setButtonType(type);
    changed();
}

void NSButton::setBezelStyle(NSBezelStyle style) {
    cell_->setBezelStyle(style);
    changed();
}

void NSButton::setBordered(bool on) {
    cell_->setBordered(on);
    changed();
}

void NSButton::setBackgroundColor(NSColorRef color) {
    cell_->setBackgroundColor(std::move(color));
    setNeedsDisplay(true);
}

void NSButton::setState(NSControlStateValue state) {
    cell_->setState(state);
    setNeedsDisplay(true);
}

void NSButton::setKeyEquivalent(std::string key) {
    cell_->setKeyEquivalent(std::move(key));
    setNeedsDisplay(true);
}

void NSButton::setEnabled(bool enabled) {
    NSControl::setEnabled(enabled);
    cell_->setEnabled(enabled);
}

void NSButton::setFont(NSFontRef font) {
    NSControl::setFont(font);
    // The font is read back from the control, so the cell uses the one the control reports.
    cell_->setFont(this->font());
    changed();
}

void NSButton::setAlignment(NSTextAlignment alignment) {
    NSControl::setAlignment(alignment);
    cell_->setAlignment(alignment);
}

void NSButton::performClick(const NSObjectRef&) {
    if (!isEnabled()) {
        return;
    }
    // The state moves before the action is sent, so a handler that reads state() sees the new
    // value.
    cell_->setNextState();
    setNeedsDisplay(true);
    sendAction();
}

CGSize NSButton::intrinsicContentSize() const {
    return cell_->cellSize();
}

CGFloat NSButton::firstBaselineOffsetFromTop() const {
    const CGFloat height = cell_->cellSize().height;
    // The cell measures from its own top, but the alignment rectangle starts lower by the top
    // inset. For a bordered button a baseline 16 points down is therefore reported as 14.
    return cell_->firstBaselineOffset(height) - cell_->faceInsets().top;
}

bool NSButton::inside(const NSEvent& event) const {
    const CGPoint p = convertPointFrom(event.locationInWindow(), nullptr);
    return mouseInRect(p, bounds());
}

void NSButton::mouseDown(const NSEvent&) {
    if (!isEnabled()) {
        return;
    }
    // Set only by a press on an enabled button; without it, drags and releases are ignored.
    tracking_ = true;
    cell_->setHighlighted(true);
    setHighlighted(true);
}

void NSButton::mouseDragged(const NSEvent& event) {
    if (!tracking_) {
        return;
    }
    const bool in = inside(event);
    cell_->setHighlighted(in);
    setHighlighted(in);
}

void NSButton::mouseUp(const NSEvent& event) {
    if (!tracking_) {
        return;
    }
    // Tracking and highlight are cleared before the click, because the action may run for long,
    // for example in a modal loop, and the button must not look pressed meanwhile. performClick
    // checks isEnabled() again, so a button disabled during the press is not clicked.
    tracking_ = false;
    cell_->setHighlighted(false);
    setHighlighted(false);
    if (inside(event)) {
        performClick();
    }
}

void NSButton::keyDown(const NSEvent& event) {
    const std::string chars = event.charactersIgnoringModifiers().value_or("");
    // Shift is left out of the mask, so Shift+Space still clicks, while Command, Control or Option
    // with space goes on to NSControl.
    const auto flags = event.modifierFlags().rawValue &
                       (NSEventModifierFlags::command | NSEventModifierFlags::control |
                        NSEventModifierFlags::option);
    if (chars == " " && flags == 0 && isEnabled()) {
        performClick();
        return;
    }
    NSControl::keyDown(event);
}

bool NSButton::performKeyEquivalent(const NSEvent& event) {
    if (isEnabled() && !isHiddenOrHasHiddenAncestor() && cell_->matchesKeyEquivalent(event)) {
        performClick();
        return true;
    }
    return NSControl::performKeyEquivalent(event);
}

void NSButton::draw(const CGRect&) {
    auto w = window();
    // The cell cannot see the window, so these flags are refreshed for each drawing. A button with
    // the return key looks like the default one only while its window is key and accepts input.
    cell_->setShowsFocus(showsFocus());
    cell_->setEnabled(isEnabled());
    cell_->setDefaultAppearance(cell_->keyEquivalent() == "\r" && w && w->isKeyWindow() &&
                                w->acceptsInput());
    cell_->drawWithFrame(bounds(), this);
}

} // namespace plat
