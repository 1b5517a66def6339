/*
 * Shows and edits an attributed string kept in a storage object, wrapped to the view's width.
 * Changes come back through the observer registered in the constructor, which fits the frame to
 * the text and asks for a redraw. Keys go from keyDown() to replaceSelection(), which edits the
 * storage, places the caret, scrolls to it and reports the change. Measuring, hit-testing,
 * scrolling and drawing each build a fresh layout from displayed() and layoutWidth(), so they
 * agree on where lines break. anchor_ and caret_ are byte offsets into the storage's string.
 */
#include "platform/appkit/NSTextView.hpp"

#include <algorithm>
#include <cmath>

#include "platform/appkit/ControlDrawing.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/NSWorkspace.hpp"
#include "platform/appkit/TextEditing.hpp"
#include "platform/foundation/RegularExpression.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"

namespace plat {

namespace {
constexpr CGFloat padding = 5;
}

const std::string NSTextView::didBeginEditingNotification = "NSTextDidBeginEditingNotification";
const std::string NSTextView::didChangeNotification = "NSTextDidChangeNotification";
const std::string NSTextView::didEndEditingNotification = "NSTextDidEndEditingNotification";

NSTextView::NSTextView(const CGRect& frame)
    : NSView(frame)
    , storage_(std::make_shared<NSTextStorage>())
    , font_(NSFont::systemFont(NSFont::systemFontSize()))
    , textColor_(NSColor::textColor())
    , backgroundColor_(NSColor::textBackgroundColor())
    , minSize_(frame.size) {
    // The observer holds a bare this, so the destructor must remove it: the storage is shared and
    // may outlive the view.
    observer_ = storage_->addObserver([this] { storageChanged(); });
}

NSTextView::~NSTextView() {
    storage_->removeObserver(observer_);
}

void NSTextView::setString(const std::string& text) {
    storage_->setString(text);
}

// replaceSelection() sets userEditing_ around its own edit, because it places the caret itself
// afterwards.
void NSTextView::storageChanged() {
    // A change made in code puts the caret at the end of the new text.
    if (!userEditing_) {
        anchor_ = caret_ = storage_->string().size();
    }
    resizeToText();
    setNeedsDisplay(true);
}

void NSTextView::setEditable(bool on) {
    editable_ = on;
    if (on) {
        selectable_ = true;
    }
    setNeedsDisplay(true);
}

void NSTextView::setSelectable(bool on) {
    selectable_ = on;
    if (!on) {
        editable_ = false;
    }
}

void NSTextView::setFont(NSFontRef font) {
    font_ = font ? std::move(font) : NSFont::systemFont(NSFont::systemFontSize());
    resizeToText();
    setNeedsDisplay(true);
}

void NSTextView::setTextColor(NSColorRef color) {
    textColor_ = color ? std::move(color) : NSColor::textColor();
    setNeedsDisplay(true);
}

void NSTextView::setDrawsBackground(bool on) {
    drawsBackground_ = on;
    setNeedsDisplay(true);
}

void NSTextView::setBackgroundColor(NSColorRef color) {
    backgroundColor_ = color ? std::move(color) : NSColor::textBackgroundColor();
    setNeedsDisplay(true);
}

void NSTextView::setTextContainerInset(CGSize inset) {
    inset_ = inset;
    resizeToText();
    setNeedsDisplay(true);
}

void NSTextView::setVerticallyResizable(bool on) {
    verticallyResizable_ = on;
    resizeToText();
}

void NSTextView::setMinSize(CGSize size) {
    minSize_ = size;
    resizeToText();
}

NSAttributedString NSTextView::displayed() const {
    NSTextAttributes defaults;
    defaults.font = font_;
    defaults.foregroundColor = textColor_;
    NSMutableAttributedString text(storage_->withDefaultAttributes(defaults));
    // Links look like links.
    const auto linkColour = NSColor::linkColor();
    // This changes a copy, so the storage keeps its own attributes. The link colour wins over a
    // colour the text already carries.
    text.applyToBytes(0, text.string().size(), [&](NSTextAttributes& a) {
        if (a.link) {
            a.foregroundColor = linkColour;
            a.underline = true;
        }
    });
    return text;
}

// A view 200 wide with an inset of 3 leaves 200 - 2 * (5 + 3) = 184. The lower bound of 1 gives a
// view narrower than its margins a positive width to wrap in.
CGFloat NSTextView::layoutWidth() const {
    return std::max<CGFloat>(1, bounds().size.width - 2 * (padding + inset_.width));
}

CGPoint NSTextView::textOrigin() const {
    return CGPoint{padding + inset_.width, inset_.height};
}

CGFloat NSTextView::textHeight() const {
    NSTextLayout layout(displayed(), layoutWidth());
    const CGFloat line = font_->lineHeight();
    return std::ceil(std::max(layout.size().height, line) + 2 * inset_.height);
}

// NSView::setFrameSize() is called directly, because the override below would come back here;
// resizing_ also ends a nested call. The height becomes the greater of the text's and the minimum,
// so the view shrinks as well as grows.
void NSTextView::resizeToText() {
    if (!verticallyResizable_ || resizing_) {
        return;
    }
    resizing_ = true;
    const CGFloat height = std::max(textHeight(), minSize_.height);
    if (height != frame().size.height) {
        NSView::setFrameSize(CGSize{frame().size.width, height});
    }
    resizing_ = false;
}

// A new width wraps the text anew, so the height has to follow. With a text height of 80 and a
// minimum of 40, asking for 300 by 500 ends as 300 by 80 when the view is vertically resizable.
void NSTextView::setFrameSize(const CGSize& size) {
    NSView::setFrameSize(size);
    resizeToText();
}

bool NSTextView::canBecomeKeyView() const {
    return editable_ && NSView::canBecomeKeyView();
}

NSRange NSTextView::selectedRange() const {
    const std::size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    return nsRange(StringRange{from, to}, storage_->string());
}

void NSTextView::setSelectedRange(NSRange range) {
    if (auto bytes = stringRange(range, storage_->string())) {
        anchor_ = bytes->lowerBound;
        caret_ = bytes->upperBound;
        setNeedsDisplay(true);
    }
}

// The earlier selection is kept here, and resigning leaves it too; draw() hides it while editing_
// is false.
bool NSTextView::becomeFirstResponder() {
    if (!acceptsFirstResponder()) {
        return false;
    }
    editing_ = true;
    setNeedsDisplay(true);
    if (editable_) {
        Notification n{didBeginEditingNotification, shared_from_this(), {}};
        if (auto d = delegate()) {
            d->textDidBeginEditing(n);
        }
    }
    return true;
}

bool NSTextView::resignFirstResponder() {
    if (editing_) {
        editing_ = false;
        setNeedsDisplay(true);
        if (editable_) {
            Notification n{didEndEditingNotification, shared_from_this(), {}};
            if (auto d = delegate()) {
                d->textDidEndEditing(n);
            }
        }
    }
    return true;
}

void NSTextView::userChangedText() {
    Notification n{didChangeNotification, shared_from_this(), {}};
    if (auto d = delegate()) {
        d->textDidChange(n);
    }
    NotificationCenter::defaultCenter().post(n);
}

// The order matters. Outside a batch the edit runs storageChanged() at once, which without
// userEditing_ would send the caret to the end, and which fits the frame to the new text before
// the scroll needs it. The caret must be set before scrolling, and the delegate hears last, when
// all is in place.
void NSTextView::replaceSelection(const std::string& text) {
    const std::size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    userEditing_ = true;
    storage_->replaceBytes(from, to, text);
    userEditing_ = false;
    anchor_ = caret_ = from + text.size();
    scrollCaretToVisible();
    userChangedText();
}

void NSTextView::insertText(const std::string& text) {
    if (editable_) {
        replaceSelection(text);
    }
}

// The caret's rectangle is in layout coordinates, so the text origin is added. It is made one
// point wide and at least a line high, to bring a whole line into view.
void NSTextView::scrollCaretToVisible() {
    NSTextLayout layout(displayed(), layoutWidth());
    const CGPoint o = textOrigin();
    const CGRect caret = layout.caretRect(caret_);
    scrollRectToVisible(CGRect(o.x + caret.origin.x, o.y + caret.origin.y, 1,
                               std::max<CGFloat>(caret.size.height, font_->lineHeight())));
}

void NSTextView::keyDown(const NSEvent& event) {
    if (!editing_) {
        NSView::keyDown(event);
        return;
    }
    using textediting::Command;
    const auto key = textediting::interpretKey(event);
    const std::string& s = storage_->string();
    const std::size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    auto move = [&](std::size_t where) {
        caret_ = where;
        if (!key.extend) {
            anchor_ = where;
        }
        scrollCaretToVisible();
        setNeedsDisplay(true);
    };
    // Probes one point above or below the caret, at the caret's x. A caret from y 16 to 32 probes
    // 15 or 33; a probe above 0 goes to the start of the text, and one at or past the layout's
    // height goes to its end. The x is taken from the current caret each time, so the column is
    // not remembered across a short line.
    auto verticalMove = [&](int direction) {
        NSTextLayout layout(displayed(), layoutWidth());
        const CGRect caret = layout.caretRect(caret_);
        const CGFloat y = direction < 0 ? caret.origin.y - 1 : caret.maxY() + 1;
        if (y < 0) {
            move(0);
        } else if (y >= layout.size().height) {
            move(s.size());
        } else {
            move(layout.offsetAtPoint(CGPoint{caret.origin.x, y}));
        }
    };
    switch (key.command) {
    case Command::insert:
        if (editable_) {
            replaceSelection(key.text);
            return;
        }
        break;
    case Command::newline:
        if (editable_) {
            replaceSelection("\n");
            return;
        }
        break;
    case Command::deleteBackward:
        if (!editable_) {
            break;
        }
        // Without a selection the character before the caret is selected first and then removed.
        // If the offsets are still equal, the caret is at the start, and the key is used up with
        // no change notice.
        if (from == to && caret_ > 0) {
            anchor_ = textediting::previousBoundary(s, caret_);
        }
        if (std::min(anchor_, caret_) != std::max(anchor_, caret_)) {
            replaceSelection("");
        }
        return;
    case Command::deleteForward:
        if (!editable_) {
            break;
        }
        if (from == to && caret_ < s.size()) {
            anchor_ = textediting::nextBoundary(s, caret_);
        }
        if (std::min(anchor_, caret_) != std::max(anchor_, caret_)) {
            replaceSelection("");
        }
        return;
    case Command::left:
        move(from != to && !key.extend ? from : textediting::previousBoundary(s, caret_));
        return;
    case Command::right:
        move(from != to && !key.extend ? to : textediting::nextBoundary(s, caret_));
        return;
    case Command::up:
        verticalMove(-1);
        return;
    case Command::down:
        verticalMove(1);
        return;
    case Command::lineStart:
        // This and lineEnd get the string but no layout, so breaks made by wrapping play no part.
        move(textediting::lineStart(s, caret_));
        return;
    case Command::lineEnd:
        move(textediting::lineEnd(s, caret_));
        return;
    case Command::selectAll:
        anchor_ = 0;
        caret_ = s.size();
        setNeedsDisplay(true);
        return;
    case Command::tab:
    case Command::passOn:
        break;
    }
    NSView::keyDown(event);
}

std::size_t NSTextView::offsetAt(const NSEvent& event) const {
    const CGPoint p = convertPointFrom(event.locationInWindow(), nullptr);
    const CGPoint o = textOrigin();
    NSTextLayout layout(displayed(), layoutWidth());
    return layout.offsetAtPoint(CGPoint{p.x - o.x, p.y - o.y});
}

void NSTextView::mouseDown(const NSEvent& event) {
    if (!selectable_) {
        NSView::mouseDown(event);
        return;
    }
    const std::size_t at = offsetAt(event);
    // In text that cannot be edited, a press on a link follows it instead of selecting. The size
    // test keeps the lookup inside the text. Attributes are found by UTF-16 index, which is the
    // length of the range from 0 to the byte offset: in "añb", byte 3 becomes index 2.
    if (!editable_ && at < storage_->string().size()) {
        const std::size_t utf16 = nsRange(StringRange{0, at}, storage_->string()).length;
        if (auto link = storage_->attributesAt(utf16).link) {
            auto d = delegate();
            // The delegate is asked first; if it returns true the link is dealt with, otherwise
            // the workspace opens it.
            if (!d || !d->textViewClickedOnLink(*this, *link, utf16)) {
                NSWorkspace::shared()->open(*link);
            }
            return;
        }
    }
    if (!editing_) {
        if (auto w = window()) {
            w->makeFirstResponder(std::static_pointer_cast<NSResponder>(shared_from_this()));
        }
    }
    if (event.clickCount() >= 3) {
        anchor_ = textediting::lineStart(storage_->string(), at);
        caret_ = textediting::lineEnd(storage_->string(), at);
    } else if (event.clickCount() == 2) {
        textediting::wordAround(storage_->string(), at, &anchor_, &caret_);
    } else {
        caret_ = at;
        if (!event.modifierFlags().contains(NSEventModifierFlags::shift)) {
            anchor_ = at;
        }
    }
    selecting_ = true;
    setNeedsDisplay(true);
}

void NSTextView::mouseDragged(const NSEvent& event) {
    // A press on a followed link returns before selecting_ is set, so dragging from it selects
    // nothing.
    if (selecting_) {
        caret_ = offsetAt(event);
        scrollCaretToVisible();
        setNeedsDisplay(true);
    }
}

void NSTextView::mouseUp(const NSEvent&) {
    selecting_ = false;
}

void NSTextView::draw(const CGRect&) {
    auto context = NSGraphicsContext::current();
    if (!context) {
        return;
    }
    CGContext& c = *context->cgContext();
    const CGRect b = bounds();
    if (drawsBackground_) {
        c.setFillColor(backgroundColor_->cgColor());
        c.fill(b);
    }
    const CGPoint o = textOrigin();
    NSTextLayout layout(displayed(), layoutWidth());
    const bool focused = editing_ && showsFocus();
    // The selection is filled before the text is drawn, so it lies behind the glyphs. It takes the
    // unemphasized colour when the view is being edited without showing focus.
    if (editing_ && anchor_ != caret_) {
        const auto colour = focused ? NSColor::selectedTextBackgroundColor()
                                    : NSColor::unemphasizedSelectedTextBackgroundColor();
        c.setFillColor(colour->cgColor());
        for (const auto& r :
             layout.selectionRects(std::min(anchor_, caret_), std::max(anchor_, caret_))) {
            c.fill(CGRect(o.x + r.origin.x, o.y + r.origin.y, r.size.width, r.size.height));
        }
    }
    layout.draw(o);
    if (focused && editable_ && anchor_ == caret_) {
        // An empty text has its caret at the text origin, one font line high. Rounding x below
        // makes the one-point bar start on a whole point.
        const CGRect caret = storage_->string().empty() ? CGRect(0, 0, 0, font_->lineHeight())
                                                        : layout.caretRect(caret_);
        c.setFillColor(textColor_->cgColor());
        c.fill(CGRect(std::round(o.x + caret.origin.x), o.y + caret.origin.y, 1,
                      std::max<CGFloat>(caret.size.height, font_->lineHeight())));
    }
}

} // namespace plat
