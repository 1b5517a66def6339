/*
 * Shows, measures and edits one string together with a selection, kept as the byte offsets anchor_
 * and caret_, and a horizontal scroll. Changes that affect the size end in textChanged(), which
 * drops the cached measurement so that the next size query rebuilds it. Keys that alter the text
 * go from keyDown() through replaceSelection() to userChangedText(), which redraws, scrolls and
 * then tells the delegate and the notification center. Until becomeFirstResponder() has set
 * editing_, keyDown() passes keys on and keepCaretVisible() does nothing. draw() and offsetAt()
 * compute the text's position separately and must agree.
 */
#include "platform/appkit/NSTextField.hpp"

#include <algorithm>
#include <cmath>

#include "platform/appkit/ControlDrawing.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/TextEditing.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"

namespace plat {

const std::string NSTextField::textDidBeginEditingNotification =
    "NSControlTextDidBeginEditingNotification";
const std::string NSTextField::textDidChangeNotification = "NSControlTextDidChangeNotification";
const std::string NSTextField::textDidEndEditingNotification =
    "NSControlTextDidEndEditingNotification";

NSTextField::NSTextField(const CGRect& frame)
    : NSControl(frame)
    , textColor_(NSColor::controlTextColor())
    , backgroundColor_(NSColor::textBackgroundColor()) {}

// The fields are written directly, not through the setters, because nothing has been measured yet
// and there is no cache to drop. sizeToFit() comes last, since bezeled_ decides the insets that go
// into the size.
std::shared_ptr<NSTextField> NSTextField::labelWithString(const std::string& text) {
    auto label = std::make_shared<NSTextField>();
    label->stringValue_ = text;
    label->editable_ = false;
    label->selectable_ = false;
    label->bezeled_ = false;
    label->bordered_ = false;
    label->drawsBackground_ = false;
    label->textColor_ = NSColor::labelColor();
    label->sizeToFit();
    return label;
}

std::shared_ptr<NSTextField> NSTextField::withString(const std::string& text) {
    auto field = std::make_shared<NSTextField>();
    field->stringValue_ = text;
    field->sizeToFit();
    return field;
}

// The cache is emptied before the layout is told, as a size query made during that call would
// otherwise get the old value.
void NSTextField::textChanged() {
    measured_.reset();
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

void NSTextField::setStringValue(std::string text) {
    attributedValue_.reset();
    if (text != stringValue_) {
        stringValue_ = std::move(text);
        anchor_ = caret_ = stringValue_.size();
        scrollX_ = 0;
        textChanged();
    }
}

NSAttributedString NSTextField::attributedStringValue() const {
    if (attributedValue_) {
        return *attributedValue_;
    }
    return NSAttributedString(stringValue_, attributes());
}

// stringValue_ takes the plain characters of the same value, because the selection and editing
// work on it alone. If the two differed, the byte offsets would not fit the layout built from
// displayed().
void NSTextField::setAttributedStringValue(const NSAttributedString& value) {
    stringValue_ = value.string();
    attributedValue_ = value;
    anchor_ = caret_ = stringValue_.size();
    textChanged();
}

void NSTextField::setFont(NSFontRef font) {
    NSControl::setFont(std::move(font));
    textChanged();
}

void NSTextField::setTextColor(NSColorRef color) {
    textColor_ = color ? std::move(color) : NSColor::controlTextColor();
    setNeedsDisplay(true);
}

void NSTextField::setAlignment(NSTextAlignment alignment) {
    NSControl::setAlignment(alignment);
    textChanged();
}

void NSTextField::setDrawsBackground(bool on) {
    drawsBackground_ = on;
    setNeedsDisplay(true);
}

void NSTextField::setBackgroundColor(NSColorRef color) {
    backgroundColor_ = color ? std::move(color) : NSColor::textBackgroundColor();
    setNeedsDisplay(true);
}

// The bezel changes both insets, so turning it off takes 4 points from the width and 6 from the
// height before rounding. The border has no part in the insets, which is why setBordered() just
// redraws.
void NSTextField::setBezeled(bool on) {
    if (bezeled_ != on) {
        bezeled_ = on;
        textChanged();
    }
}

void NSTextField::setBordered(bool on) {
    bordered_ = on;
    setNeedsDisplay(true);
}

// Together with setSelectable() this keeps the rule that an editable field is also selectable.
// Turning editing off leaves selection as it was.
void NSTextField::setEditable(bool on) {
    editable_ = on;
    if (on) {
        selectable_ = true;
    }
    setNeedsDisplay(true);
}

void NSTextField::setSelectable(bool on) {
    selectable_ = on;
    if (!on) {
        editable_ = false;
    }
    setNeedsDisplay(true);
}

void NSTextField::setPlaceholderString(std::optional<std::string> text) {
    placeholder_ = std::move(text);
    setNeedsDisplay(true);
}

void NSTextField::setLineBreakMode(NSLineBreakMode mode) {
    lineBreakMode_ = mode;
    textChanged();
}

NSTextAttributes NSTextField::attributes() const {
    NSTextAttributes a;
    a.font = font_;
    a.foregroundColor = isEnabled() ? textColor_ : NSColor::disabledControlTextColor();
    NSParagraphStyle style;
    style.alignment = alignment_;
    style.lineBreakMode = NSLineBreakMode::byClipping;
    a.paragraphStyle = style;
    return a;
}

NSAttributedString NSTextField::displayed() const {
    if (attributedValue_) {
        return attributedValue_->withDefaultAttributes(attributes());
    }
    return NSAttributedString(stringValue_, attributes());
}

// With a bezel, text 40.3 wide and 15.2 high in a font of line height 15 gives ceil(48.3) = 49 by
// ceil(21.2) = 22. Its top is then floor((22 - 15.2) / 2) = 3, which is added to the layout's own
// baseline. The returned reference points into the cache, so it must not be kept across
// textChanged().
const NSTextField::Measured& NSTextField::measured() const {
    if (!measured_) {
        const NSTextLineMetrics m = displayed().lineMetrics();
        Measured result;
        result.text = m.size;
        const CGFloat vertical = 2 * verticalInset();
        result.intrinsic =
            CGSize{std::ceil(m.size.width + 2 * horizontalInset()),
                   std::ceil(std::max(m.size.height, font_->lineHeight()) + vertical)};
        // draw() centres the text: its top lies this far below the field's top.
        const CGFloat height = result.intrinsic.height;
        const CGFloat top = std::floor((height - m.size.height) / 2);
        result.firstBaseline = top + m.firstBaseline;
        measured_ = result;
    }
    return *measured_;
}

CGSize NSTextField::intrinsicContentSize() const {
    return measured().intrinsic;
}

CGFloat NSTextField::firstBaselineOffsetFromTop() const {
    return measured().firstBaseline;
}

void NSTextField::sizeToFit() {
    setFrameSize(intrinsicContentSize());
}

bool NSTextField::canBecomeKeyView() const {
    return editable_ && NSControl::canBecomeKeyView();
}

// Editing ---------------------------------------------------------------------------------------

NSRange NSTextField::selectedRange() const {
    // The anchor lies after the caret when the selection grew to the left, hence the ordering.
    // Offsets are bytes but the result counts UTF-16 units: in "añb", anchor 3 and caret 1 give
    // location 1 and length 1, as ñ is two bytes and one unit.
    const std::size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    return nsRange(StringRange{from, to}, stringValue_);
}

void NSTextField::setSelectedRange(NSRange range) {
    if (auto bytes = stringRange(range, stringValue_)) {
        anchor_ = bytes->lowerBound;
        caret_ = bytes->upperBound;
        keepCaretVisible();
        setNeedsDisplay(true);
    }
}

// Becoming first responder selects all by itself; the selection is set again here for a field that
// already has the focus or has no window.
void NSTextField::selectText(const NSObjectRef&) {
    if (auto w = window(); w && w->firstResponder().get() != this) {
        w->makeFirstResponder(std::static_pointer_cast<NSResponder>(shared_from_this()));
    }
    anchor_ = 0;
    caret_ = stringValue_.size();
    setNeedsDisplay(true);
}

bool NSTextField::becomeFirstResponder() {
    if (!acceptsFirstResponder()) {
        return false;
    }
    // This must be set before keepCaretVisible(), which returns at once without it.
    editing_ = true;
    // Tabbing into a field selects its text, as on the platform.
    anchor_ = 0;
    caret_ = stringValue_.size();
    keepCaretVisible();
    setNeedsDisplay(true);
    if (editable_) {
        Notification n{textDidBeginEditingNotification, shared_from_this(), {}};
        if (auto d = delegate()) {
            d->controlTextDidBeginEditing(n);
        }
    }
    return true;
}

bool NSTextField::resignFirstResponder() {
    // The guard keeps a second call from sending another end notice. The state is cleared before
    // the delegate is called, so isEditing() already answers false there.
    if (editing_) {
        editing_ = false;
        anchor_ = caret_;
        scrollX_ = 0;
        setNeedsDisplay(true);
        if (editable_) {
            Notification n{textDidEndEditingNotification, shared_from_this(), {}};
            if (auto d = delegate()) {
                d->controlTextDidEndEditing(n);
            }
        }
    }
    return true;
}

// Expects stringValue_ and both offsets to be up to date. The styled value must go first, or
// displayed() would still measure and show the old text. The delegate and then the center are told
// last, when the field is consistent again.
void NSTextField::userChangedText() {
    attributedValue_.reset();
    textChanged();
    keepCaretVisible();
    Notification n{textDidChangeNotification, shared_from_this(), {}};
    if (auto d = delegate()) {
        d->controlTextDidChange(n);
    }
    NotificationCenter::defaultCenter().post(n);
}

// Serves typing and, with an empty text, deletion. Replacing bytes 1 to 3 of "hello" by "X" gives
// "hXlo" with the caret at 2. Both offsets must lie on character boundaries, or a UTF-8 sequence
// would be cut in two.
void NSTextField::replaceSelection(const std::string& text) {
    const std::size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    stringValue_.replace(from, to - from, text);
    anchor_ = caret_ = from + text.size();
    userChangedText();
}

void NSTextField::keyDown(const NSEvent& event) {
    if (!editing_ || !isEnabled()) {
        NSControl::keyDown(event);
        return;
    }
    using textediting::Command;
    const auto key = textediting::interpretKey(event);
    const std::string& s = stringValue_;
    const std::size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    auto move = [&](std::size_t where) {
        caret_ = where;
        if (!key.extend) {
            anchor_ = where;
        }
        keepCaretVisible();
        setNeedsDisplay(true);
    };
    switch (key.command) {
    case Command::insert:
        if (!editable_) {
            NSControl::keyDown(event);
            return;
        }
        // One line: line feeds typed or pasted become spaces.
        {
            std::string text = key.text;
            std::replace(text.begin(), text.end(), '\n', ' ');
            replaceSelection(text);
        }
        return;
    case Command::deleteBackward:
        if (!editable_) {
            break;
        }
        if (from != to) {
            replaceSelection("");
        } else if (caret_ > 0) {
            // Putting the anchor one character back makes that character the selection, which
            // replaceSelection() then removes. At offset 0 nothing changes, yet the key counts as
            // handled.
            anchor_ = textediting::previousBoundary(s, caret_);
            replaceSelection("");
        }
        return;
    case Command::deleteForward:
        if (!editable_) {
            break;
        }
        if (from != to) {
            replaceSelection("");
        } else if (caret_ < s.size()) {
            anchor_ = textediting::nextBoundary(s, caret_);
            replaceSelection("");
        }
        return;
    case Command::left:
        // A plain arrow collapses a selection to its edge without a further step: with bytes 2 to
        // 5 selected, left goes to 2 and right to 5.
        if (from != to && !key.extend) {
            move(from);
        } else {
            move(textediting::previousBoundary(s, caret_));
        }
        return;
    case Command::right:
        if (from != to && !key.extend) {
            move(to);
        } else {
            move(textediting::nextBoundary(s, caret_));
        }
        return;
    case Command::up:
    case Command::lineStart:
        move(0);
        return;
    case Command::down:
    case Command::lineEnd:
        move(s.size());
        return;
    case Command::selectAll:
        anchor_ = 0;
        caret_ = s.size();
        setNeedsDisplay(true);
        return;
    case Command::newline:
        // The field's action first, then the window's default button.
        sendAction();
        NSControl::keyDown(event);
        return;
    case Command::tab:
    case Command::passOn:
        break;
    }
    NSControl::keyDown(event);
}

// Undoes the placement made in draw() to turn a press into a byte offset. x0 and y0 must follow
// the same arithmetic there, or clicks would land beside the glyphs.
std::size_t NSTextField::offsetAt(const NSEvent& event) const {
    const CGPoint p = convertPointFrom(event.locationInWindow(), nullptr);
    const NSAttributedString text = displayed();
    NSTextLayout layout(text, -1);
    const CGSize size = layout.size();
    const CGRect b = bounds();
    const CGFloat inset = horizontalInset();
    const CGFloat available = std::max<CGFloat>(0, b.size.width - 2 * inset);
    CGFloat x0 = inset - scrollX_;
    // Alignment counts for text that fits or is not being edited. With 100 points available, an
    // inset of 4 and text 30 wide, right alignment gives x0 = 74 and centring gives 4 + 35 = 39.
    if (!editing_ || size.width <= available) {
        if (alignment_ == NSTextAlignment::right) {
            x0 = inset + available - size.width;
        } else if (alignment_ == NSTextAlignment::center) {
            x0 = inset + std::floor((available - size.width) / 2);
        }
    }
    const CGFloat y0 = std::floor((b.size.height - size.height) / 2);
    return layout.offsetAtPoint(CGPoint{p.x - x0, p.y - y0});
}

// Scrolls by the least that brings the one-point caret into view. With 100 points available and
// text 250 wide, a caret at 180 and scrollX_ at 0 give 180 - 100 + 1 = 81, so the caret shows at
// 99, the last visible point. A caret hidden on the left becomes the new left edge.
void NSTextField::keepCaretVisible() {
    if (!editing_) {
        return;
    }
    const CGFloat available = std::max<CGFloat>(0, bounds().size.width - 2 * horizontalInset());
    NSTextLayout layout(displayed(), -1);
    const CGFloat width = layout.size().width;
    if (width <= available) {
        scrollX_ = 0;
        return;
    }
    const CGFloat x = layout.caretRect(caret_).origin.x;
    if (x - scrollX_ > available - 1) {
        scrollX_ = x - available + 1;
    } else if (x - scrollX_ < 0) {
        scrollX_ = x;
    }
    // After a deletion the old scroll may be too far right for the shorter text. In the example
    // the limit is 151, whose extra point leaves room for a caret after the last character.
    scrollX_ = std::clamp<CGFloat>(scrollX_, 0, std::max<CGFloat>(0, width - available + 1));
}

void NSTextField::mouseDown(const NSEvent& event) {
    if (!isEnabled() || !(editable_ || selectable_)) {
        NSControl::mouseDown(event);
        return;
    }
    // Focus comes before the offset and the selection, because becomeFirstResponder() selects
    // everything and may change scrollX_, which offsetAt() reads.
    if (!editing_) {
        if (auto w = window()) {
            w->makeFirstResponder(std::static_pointer_cast<NSResponder>(shared_from_this()));
        }
    }
    const std::size_t at = offsetAt(event);
    if (event.clickCount() >= 3) {
        anchor_ = 0;
        caret_ = stringValue_.size();
    } else if (event.clickCount() == 2) {
        textediting::wordAround(stringValue_, at, &anchor_, &caret_);
    } else {
        caret_ = at;
        if (!event.modifierFlags().contains(NSEventModifierFlags::shift)) {
            anchor_ = at;
        }
    }
    selecting_ = true;
    setNeedsDisplay(true);
}

void NSTextField::mouseDragged(const NSEvent& event) {
    if (!selecting_) {
        return;
    }
    caret_ = offsetAt(event);
    keepCaretVisible();
    setNeedsDisplay(true);
}

void NSTextField::mouseUp(const NSEvent&) {
    selecting_ = false;
}

// Paints from back to front: background, border, focus ring, selection, text, caret. No return may
// stand between saveGState() and restoreGState(), or the clip would stay in force for later
// drawing.
void NSTextField::draw(const CGRect&) {
    auto context = NSGraphicsContext::current();
    if (!context) {
        return;
    }
    CGContext& c = *context->cgContext();
    const auto& p = controls::palette();
    const CGRect b = bounds();
    if (drawsBackground_) {
        c.setFillColor(backgroundColor_->cgColor());
        c.fill(b);
    }
    if (bezeled_ || bordered_) {
        controls::strokeRoundedRect(c, b, 0, p.fieldBorder);
    }
    const bool focused = editing_ && showsFocus();
    if (focused && bezeled_) {
        controls::focusRing(c, b, 0);
    }
    const CGFloat inset = horizontalInset();
    const CGRect clip(inset, 0, std::max<CGFloat>(0, b.size.width - 2 * inset), b.size.height);
    c.saveGState();
    c.clip(clip);
    const bool empty = stringValue_.empty();
    NSAttributedString text = displayed();
    // From here on the layout may hold the placeholder instead of stringValue_, to which the
    // offsets belong. The selection and caret steps below test empty for that reason.
    if (empty && placeholder_ && !placeholder_->empty()) {
        NSTextAttributes a = attributes();
        a.foregroundColor = NSColor::placeholderTextColor();
        text = NSAttributedString(*placeholder_, a);
    }
    NSTextLayout layout(text, -1);
    const CGSize size = layout.size();
    const CGFloat available = clip.size.width;
    CGFloat x0 = inset - scrollX_;
    if (!editing_ || size.width <= available) {
        x0 = inset;
        if (alignment_ == NSTextAlignment::right) {
            x0 = inset + available - size.width;
        } else if (alignment_ == NSTextAlignment::center) {
            x0 = inset + std::floor((available - size.width) / 2);
        }
    }
    const CGFloat y0 = std::floor((b.size.height - size.height) / 2);
    if (editing_ && !empty && anchor_ != caret_) {
        const auto rects =
            layout.selectionRects(std::min(anchor_, caret_), std::max(anchor_, caret_));
        const auto colour = focused ? NSColor::selectedTextBackgroundColor()
                                    : NSColor::unemphasizedSelectedTextBackgroundColor();
        c.setFillColor(colour->cgColor());
        for (const auto& r : rects) {
            c.fill(CGRect(x0 + r.origin.x, y0 + r.origin.y, r.size.width, r.size.height));
        }
    }
    layout.draw(CGPoint{x0, y0});
    if (focused && editable_ && anchor_ == caret_) {
        // An empty text has its caret at the layout's origin, whatever the placeholder's width.
        // Rounding x makes the one-point bar start on a whole point.
        const CGRect caret = empty ? CGRect(0, 0, 0, size.height) : layout.caretRect(caret_);
        c.setFillColor(textColor_->cgColor());
        c.fill(CGRect(std::round(x0 + caret.origin.x), y0 + caret.origin.y, 1,
                      std::max<CGFloat>(caret.size.height, font_->lineHeight())));
    }
    c.restoreGState();
}

} // namespace plat
