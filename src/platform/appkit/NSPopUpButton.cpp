/*
 * Draws the closed pop-up button and runs its open list as a separate borderless window.
 * performClick measures the titles, places the list so the selected row covers the button, and
 * stores the window in listWindow_, whose presence means "open". From then on
 * PopUpListWindow::sendEvent turns pointer and key events into a highlight change or a closeList
 * call, with PopUpListView mapping points to rows. closeList tears the window down first, and only
 * then selects the row and sends the action. The button owns the list window, while the window and
 * its view hold the button weakly and read its items live.
 */
#include "platform/appkit/NSPopUpButton.hpp"

#include <algorithm>
#include <cmath>

#include "platform/appkit/ControlDrawing.hpp"
#include "platform/appkit/NSApplication.hpp"
#include "platform/appkit/NSScreen.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/graphics/CGPath.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"

namespace plat {

namespace {

constexpr CGFloat kHeight = 21;
constexpr CGFloat kTextLeft = 9;
constexpr CGFloat kArrows = 22; // the arrows' part at the right
// The row height and the padding are used in rowAt, in the list's draw and in performClick; a
// change made in only one of these would put clicks on a different row than the one drawn.
constexpr CGFloat kRow = 20;
constexpr CGFloat kListPadding = 4;
constexpr CGFloat kListTextLeft = 22; // room for the selection mark
constexpr CGFloat kListTextRight = 14;

const std::string upArrow = "\xEF\x9C\x80";
const std::string downArrow = "\xEF\x9C\x81";

// Where the list's own drawing and event handling live.
class PopUpListView final : public NSView {
public:
    PopUpListView(const CGRect& frame, std::weak_ptr<NSPopUpButton> button, std::int64_t selected)
        : NSView(frame)
        , button_(std::move(button))
        , selected_(selected)
        , highlighted_(selected) {}

    bool isFlipped() const override { return true; }

    // Gives -1 for the top padding, for anything past the last row and for points beside the list.
    // With a padding of 4 and rows of 20, a y of 47 gives floor(43 / 20) = row 2. The check on p.y
    // keeps the quotient from going negative, so only the upper end is tested against the item
    // count.
    std::int64_t rowAt(const CGPoint& windowPoint) const {
        const CGPoint p = convertPointFrom(windowPoint, nullptr);
        if (p.x < 0 || p.x >= bounds().size.width || p.y < kListPadding) {
            return -1;
        }
        const auto row = static_cast<std::int64_t>(std::floor((p.y - kListPadding) / kRow));
        auto button = button_.lock();
        return button && row < button->numberOfItems() ? row : -1;
    }
    bool contains(const CGPoint& windowPoint) const {
        const CGPoint p = convertPointFrom(windowPoint, nullptr);
        return p.x >= 0 && p.y >= 0 && p.x < bounds().size.width && p.y < bounds().size.height;
    }
    bool enabled(std::int64_t row) const {
        auto button = button_.lock();
        return button && row >= 0 && button->isItemEnabled(row);
    }
    std::int64_t highlighted() const { return highlighted_; }
    // A disabled or missing row clears the highlight instead of keeping the old one, so
    // highlighted() gives -1 or a row that was enabled when it was set. The comparison avoids a
    // redraw for each pointer move within one row.
    void highlight(std::int64_t row) {
        const std::int64_t next = enabled(row) ? row : -1;
        if (next != highlighted_) {
            highlighted_ = next;
            setNeedsDisplay(true);
        }
    }
    // The next enabled row in the direction, from the highlighted one.
    void step(int direction) {
        auto button = button_.lock();
        if (!button) {
            return;
        }
        const std::int64_t count = button->numberOfItems();
        // With no highlight the walk starts just outside the list: going down from -1 reaches row
        // 0 first, going up from count reaches the last row. Disabled rows are skipped. There is
        // no wrapping, and when no enabled row lies ahead the highlight stays where it is.
        std::int64_t row = highlighted_ < 0 ? (direction > 0 ? -1 : count) : highlighted_;
        for (row += direction; row >= 0 && row < count; row += direction) {
            if (enabled(row)) {
                highlight(row);
                return;
            }
        }
    }

    void draw(const CGRect&) override {
        auto context = NSGraphicsContext::current();
        auto button = button_.lock();
        if (!context || !button) {
            return;
        }
        CGContext& c = *context->cgContext();
        const bool flipped = context->isFlipped();
        const CGFloat W = bounds().size.width, H = bounds().size.height;
        // Takes a distance from the top edge and gives a rectangle for either context orientation.
        // In a y-up context with H = 48, a row at top 4 and height 20 starts at y = 48 - 4 - 20 =
        // 24.
        auto place = [&](CGFloat x, CGFloat top, CGFloat w, CGFloat h) {
            return flipped ? CGRect(x, top, w, h) : CGRect(x, H - top - h, w, h);
        };
        const auto& p = controls::palette();
        controls::fillRoundedRect(c, bounds(), 5, p.fieldBackground);
        controls::strokeRoundedRect(c, bounds(), 5, p.bezelBorder);
        NSTextAttributes attributes;
        attributes.font = button->font();
        for (std::int64_t i = 0; i < button->numberOfItems(); ++i) {
            const CGFloat top = kListPadding + kRow * static_cast<CGFloat>(i);
            const bool on = i == highlighted_;
            if (on) {
                controls::fillRoundedRect(c, place(4, top, W - 8, kRow), 4, p.accent);
            }
            attributes.foregroundColor =
                NSColor::fromCGColor(on ? p.onAccent : (enabled(i) ? p.text : p.disabledText));
            const NSAttributedString title(button->item(i)->title(), attributes);
            const NSTextLineMetrics m = title.lineMetrics();
            const CGFloat textTop = top + std::floor((kRow - m.size.height) / 2);
            title.draw(place(kListTextLeft, textTop, std::max<CGFloat>(1, W - kListTextLeft - 4),
                             m.size.height + 1),
                       NSStringDrawingUsesLineFragmentOrigin);
            if (i == selected_) {
                CGRect mark = place(6, top + 4, 12, 12);
                c.saveGState();
                if (flipped) {
                    // The mark is drawn y up.
                    c.translateBy(0, mark.origin.y * 2 + mark.size.height);
                    c.scaleBy(1, -1);
                }
                controls::checkMark(c, mark, on ? p.onAccent : p.text);
                c.restoreGState();
            }
        }
    }

private:
    std::weak_ptr<NSPopUpButton> button_;
    // The selection at the time of opening. It decides which row carries the check mark and does
    // not follow the highlight.
    std::int64_t selected_;
    std::int64_t highlighted_;
};

// The window of an open list. It handles the events itself in sendEvent and does not forward them
// to its view.
class PopUpListWindow final : public NSWindow {
public:
    PopUpListWindow(const CGRect& frame, std::weak_ptr<NSPopUpButton> button)
        : NSWindow(frame, NSWindowStyle::borderless)
        , button_(std::move(button)) {
        setLevel(NSWindowLevels::popUpMenu);
    }

    // The list has to become key for the arrows, Return and Escape to reach sendEvent; closeList
    // gives the key state back to the button's window.
    bool canBecomeKeyWindow() const override { return true; }
    bool canBecomeMainWindow() const override { return false; }

    // The cast is unchecked, so the content view must be a PopUpListView and must be set before
    // the first event or call to this method; performClick does so right after making the window.
    PopUpListView& list() { return *std::static_pointer_cast<PopUpListView>(contentView()); }

    // A press on the button opens the list; its own release must not choose the row it lands on
    // unless the pointer went over another row first.
    bool openedByPress = false;
    // The row selected at opening, -1 when there was none, or -2 once the pointer has been over a
    // different row. rowAt never gives -2, so the marker cannot be mistaken for a row.
    std::int64_t openingRow = -1;

    void sendEvent(const std::shared_ptr<NSEvent>& event) override {
        if (!event) {
            return;
        }
        // closeList drops the button's reference to this window while this method is still
        // running. This reference keeps the window alive until the method returns.
        auto keep = std::static_pointer_cast<NSWindow>(shared_from_this());
        auto button = button_.lock();
        if (!button) {
            return;
        }
        using T = NSEvent::EventType;
        const CGPoint at = event->locationInWindow();
        switch (event->type()) {
        case T::mouseMoved:
        case T::leftMouseDragged: {
            const std::int64_t row = list().rowAt(at);
            if (row != openingRow) {
                openingRow = -2; // moved: a release now chooses
            }
            list().highlight(row);
            return;
        }
        case T::leftMouseDown:
        case T::rightMouseDown:
        case T::otherMouseDown:
            // A fresh press ends the special treatment of the opening click, so its release can
            // choose a row. A press inside the list does nothing more; the choice waits for the
            // release.
            openedByPress = false;
            if (!list().contains(at)) {
                button->closeList(-1);
            }
            return;
        case T::leftMouseUp: {
            const std::int64_t row = list().rowAt(at);
            // This is the release of the press that opened the list, with the pointer still on the
            // opening row. It is swallowed once and the list stays open for a second click.
            if (openedByPress && openingRow != -2) {
                openedByPress = false;
                return;
            }
            openedByPress = false;
            if (list().enabled(row)) {
                button->closeList(row);
            } else if (!list().contains(at)) {
                button->closeList(-1);
            }
            return;
        }
        case T::keyDown: {
            const std::string chars = event->charactersIgnoringModifiers().value_or("");
            if (chars == "\x1b") {
                button->closeList(-1);
            } else if (chars == upArrow) {
                list().step(-1);
            } else if (chars == downArrow) {
                list().step(1);
            } else if (chars == "\r" || chars == "\x03" || chars == " ") {
                // Without a highlighted row the key is ignored and the list stays open.
                if (list().highlighted() >= 0) {
                    button->closeList(list().highlighted());
                }
            }
            return;
        }
        default:
            return;
        }
    }

private:
    std::weak_ptr<NSPopUpButton> button_;
};

} // namespace

NSPopUpButton::NSPopUpButton(const CGRect& frame, bool pullsDown)
    : NSControl(frame)
    , menu_(std::make_shared<NSMenu>())
    , pullsDown_(pullsDown) {
    font_ = NSFont::menuFont(13);
}

// For changes that can alter the widest title. A change of selection needs only a redraw, because
// the intrinsic size covers all the titles whichever one is shown.
void NSPopUpButton::changed() {
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

void NSPopUpButton::setFont(NSFontRef font) {
    NSControl::setFont(std::move(font));
    changed();
}

void NSPopUpButton::setAutoenablesItems(bool on) {
    menu_->setAutoenablesItems(on);
    setNeedsDisplay(true);
}

void NSPopUpButton::addItem(const std::string& title) {
    insertItem(title, numberOfItems());
}

void NSPopUpButton::addItems(const std::vector<std::string>& titles) {
    for (const auto& title : titles) {
        addItem(title);
    }
}

// An index out of range is clamped: with three items, -5 inserts at 0 and 99 at 3. The selection
// keeps to its item, not to its index: with item 1 selected, inserting at 1 moves the selection to
// 2, while inserting at 2 leaves it. If nothing is selected, only the first item of an empty
// button becomes selected; a selection cleared on purpose stays cleared.
void NSPopUpButton::insertItem(const std::string& title, std::int64_t at) {
    at = std::clamp<std::int64_t>(at, 0, numberOfItems());
    menu_->insertItem(std::make_shared<NSMenuItem>(title, Selector(), ""), at);
    if (selected_ < 0) {
        selected_ = numberOfItems() == 1 ? 0 : selected_;
    } else if (at <= selected_) {
        ++selected_;
    }
    changed();
}

// Removing the selected item selects item 0, or nothing when no items are left; no action is sent.
// Removing an earlier item shifts the index: with item 2 selected, removing item 0 leaves 1. An
// index outside the items is ignored.
void NSPopUpButton::removeItem(std::int64_t at) {
    if (at < 0 || at >= numberOfItems()) {
        return;
    }
    menu_->removeItem(at);
    if (at == selected_) {
        selected_ = numberOfItems() > 0 ? 0 : -1;
    } else if (at < selected_) {
        --selected_;
    }
    changed();
}

void NSPopUpButton::removeAllItems() {
    // The list is closed while its rows still exist, so it does not stay open over an empty menu.
    closeList(-1);
    menu_->removeAllItems();
    selected_ = -1;
    changed();
}

std::vector<std::string> NSPopUpButton::itemTitles() const {
    std::vector<std::string> titles;
    for (const auto& item : menu_->items()) {
        titles.push_back(item->title());
    }
    return titles;
}

// With duplicate titles the first one is found, so selecting by title cannot reach the later ones.
std::int64_t NSPopUpButton::indexOfItem(const std::string& title) const {
    const auto& items = menu_->items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i]->title() == title) {
            return static_cast<std::int64_t>(i);
        }
    }
    return -1;
}

// An index outside the items gives no entry and so false, which lets callers pass -1. A separator
// cannot be chosen even when autoenabling makes the other items count as enabled.
bool NSPopUpButton::isItemEnabled(std::int64_t at) const {
    auto entry = item(at);
    return entry && !entry->isSeparatorItem() && (menu_->autoenablesItems() || entry->isEnabled());
}

// Sends no action; only closeList does that, after calling this method.
void NSPopUpButton::selectItem(std::int64_t at) {
    selected_ = at >= 0 && at < numberOfItems() ? at : -1;
    setNeedsDisplay(true);
}

// A title that no item has gives -1 and so clears the selection. setStringValue behaves the same
// way.
void NSPopUpButton::selectItemWithTitle(const std::string& title) {
    selectItem(indexOfItem(title));
}

std::int64_t NSPopUpButton::indexOfSelectedItem() const {
    // menu() hands out the menu itself, so items can be removed without going through removeItem.
    // An index left past the end then counts as no selection.
    return selected_ < numberOfItems() ? selected_ : -1;
}

NSMenuItemRef NSPopUpButton::selectedItem() const {
    return item(indexOfSelectedItem());
}

std::string NSPopUpButton::titleOfSelectedItem() const {
    auto entry = selectedItem();
    return entry ? entry->title() : std::string();
}

NSTextAttributes NSPopUpButton::titleAttributes() const {
    NSTextAttributes attributes;
    attributes.font = font();
    attributes.foregroundColor = NSColor::controlTextColor();
    return attributes;
}

// A widest title of 50.3 gives 9 + 50.3 + 6 + 22 = 87.3, rounded up to 88. With no items the width
// is 37.
CGSize NSPopUpButton::intrinsicContentSize() const {
    CGFloat widest = 0;
    for (const auto& entry : menu_->items()) {
        widest =
            std::max(widest, NSAttributedString(entry->title(), titleAttributes()).size().width);
    }
    return CGSize(std::ceil(kTextLeft + widest + 6 + kArrows), kHeight);
}

CGFloat NSPopUpButton::firstBaselineOffsetFromTop() const {
    const NSTextLineMetrics m = NSAttributedString("Xg", titleAttributes()).lineMetrics();
    const CGFloat height = frame().size.height > 0 ? frame().size.height : kHeight;
    return std::floor((height - m.size.height) / 2) + m.firstBaseline;
}

std::int64_t NSPopUpButton::highlightedRow() const {
    if (!listWindow_) {
        return -1;
    }
    // The cast holds because performClick is the only place that fills listWindow_, and it stores
    // a PopUpListWindow.
    return static_cast<PopUpListWindow&>(*listWindow_).list().highlighted();
}

void NSPopUpButton::performClick(const NSObjectRef&) {
    auto window = this->window();
    if (!isEnabled() || listWindow_ || numberOfItems() == 0) {
        return;
    }
    const CGFloat rows = static_cast<CGFloat>(numberOfItems());
    CGFloat widest = 0;
    for (const auto& entry : menu_->items()) {
        widest =
            std::max(widest, NSAttributedString(entry->title(), titleAttributes()).size().width);
    }
    const CGSize size(
        std::max(bounds().size.width, std::ceil(kListTextLeft + widest + kListTextRight)),
        rows * kRow + 2 * kListPadding);
    // The selected row lies over the button, the list kept on the screen.
    const CGRect inWindow = convertRect(bounds(), nullptr);
    CGPoint origin = inWindow.origin;
    if (window) {
        origin.x += window->frame().origin.x;
        origin.y += window->frame().origin.y;
    }
    // With nothing selected, row 0 is placed over the button, but the view still gets -1 and marks
    // no row.
    const std::int64_t selected = std::max<std::int64_t>(0, indexOfSelectedItem());
    const CGFloat rowTopFromListTop = kListPadding + kRow * static_cast<CGFloat>(selected);
    // Screen y grows upwards, so the list's top is the top of the centred row plus that row's
    // distance down the list. For a button from y = 100 to 121 with row 2 selected: 121 - 0.5 + 44
    // = 164.5. Row 2 then covers 100.5 to 120.5, centred on the button.
    CGFloat top =
        origin.y + inWindow.size.height - (inWindow.size.height - kRow) / 2 + rowTopFromListTop;
    // Moves the list 13 points to the left, so that its titles, which start at 22, line up with
    // the button's title, which starts at 9.
    CGFloat x = origin.x - (kListTextLeft - kTextLeft);
    auto screen = window ? window->screen() : NSScreen::main();
    if (screen) {
        const CGRect area = screen->visibleFrame();
        top = std::clamp(top, area.origin.y + size.height, area.origin.y + area.size.height);
        // The max keeps the upper bound from falling below the lower one, as std::clamp requires;
        // a list wider than the screen area then starts at its left edge.
        x = std::clamp(x, area.origin.x,
                       std::max(area.origin.x, area.origin.x + area.size.width - size.width));
    }
    auto list =
        std::make_shared<PopUpListWindow>(CGRect(x, top - size.height, size.width, size.height),
                                          std::static_pointer_cast<NSPopUpButton>(sharedView()));
    if (window) {
        list->setBackingScaleFactor(window->backingScaleFactor());
        list->setAppearance(window->appearance());
    }
    list->setContentView(std::make_shared<PopUpListView>(
        CGRect(CGPoint::zero, size), std::static_pointer_cast<NSPopUpButton>(sharedView()),
        indexOfSelectedItem()));
    // The view starts with the selected row highlighted without checking it. Code may have
    // selected a disabled item, and its highlight is removed here.
    if (!isItemEnabled(selected)) {
        list->list().highlight(-1);
    }
    // False when the list was opened by a key or from code without a press; the first release over
    // the list may then choose a row.
    list->openedByPress = NSApplication::shared()->currentEvent() &&
                          NSApplication::shared()->currentEvent()->isMouseDown();
    list->openingRow = indexOfSelectedItem();
    listWindow_ = list;
    list->makeKeyAndOrderFront();
    setNeedsDisplay(true);
}

void NSPopUpButton::closeList(std::int64_t chosenRow) {
    if (!listWindow_) {
        return;
    }
    // The member is emptied before anything else runs, so a nested call to closeList returns at
    // once and isListOpen() is already false when the action runs.
    auto list = std::move(listWindow_);
    listWindow_.reset();
    list->orderOut();
    list->close();
    if (auto window = this->window(); window && window->isVisible()) {
        window->makeKeyWindow();
    }
    setNeedsDisplay(true);
    // The row is checked again here, so a disabled or missing row closes the list without a
    // choice. The selection changes before sendAction, so the action's receiver reads the new
    // item.
    if (chosenRow >= 0 && isItemEnabled(chosenRow)) {
        selectItem(chosenRow);
        sendAction();
    }
}

void NSPopUpButton::mouseDown(const NSEvent&) {
    if (isEnabled()) {
        performClick();
    }
}

void NSPopUpButton::keyDown(const NSEvent& event) {
    const std::string chars = event.charactersIgnoringModifiers().value_or("");
    // Only Command, Control and Option block opening; Shift does not. Any key not taken here goes
    // on to NSControl.
    const auto flags = event.modifierFlags().rawValue &
                       (NSEventModifierFlags::command | NSEventModifierFlags::control |
                        NSEventModifierFlags::option);
    if (isEnabled() && flags == 0 && (chars == " " || chars == upArrow || chars == downArrow)) {
        performClick();
        return;
    }
    NSControl::keyDown(event);
}

void NSPopUpButton::draw(const CGRect&) {
    auto context = NSGraphicsContext::current();
    if (!context) {
        return;
    }
    CGContext& c = *context->cgContext();
    const bool flipped = context->isFlipped();
    const auto& p = controls::palette();
    const CGFloat W = bounds().size.width, H = bounds().size.height;
    auto place = [&](CGFloat x, CGFloat top, CGFloat w, CGFloat h) {
        return flipped ? CGRect(x, top, w, h) : CGRect(x, H - top - h, w, h);
    };
    c.saveGState();
    if (!isEnabled()) {
        // Applies to everything drawn until restoreGState, so the face, arrows and title of a
        // disabled button all fade together.
        c.setAlpha(0.5);
    }
    const CGRect face = place(0.5, 0.5, W - 1, H - 1);
    controls::fillRoundedRect(c, face, 5, isListOpen() ? p.bezelPressed : p.bezelFill);
    controls::strokeRoundedRect(c, face, 5, p.bezelBorder);
    // The arrows' part, in the accent colour.
    const CGRect arrows = place(W - kArrows + 2, 2.5, kArrows - 4.5, H - 5);
    controls::fillRoundedRect(c, arrows, 4, p.accent);
    c.setStrokeColor(p.onAccent);
    c.setLineWidth(1.5);
    c.setLineCap(CGLineCap::round);
    c.setLineJoin(CGLineJoin::round);
    const CGFloat cx = arrows.origin.x + arrows.size.width / 2;
    const CGFloat mid = H / 2;
    // Does for a point what place does for a rectangle. For H = 21 the upper arrow rises from 8.5
    // to its tip at 5.5 and the lower one falls from 12.5 to 15.5, both measured from the top.
    auto pt = [&](CGFloat x, CGFloat top) { return CGPoint{x, flipped ? top : H - top}; };
    c.beginPath();
    c.move(pt(cx - 3, mid - 2));
    c.addLine(pt(cx, mid - 5));
    c.addLine(pt(cx + 3, mid - 2));
    c.move(pt(cx - 3, mid + 2));
    c.addLine(pt(cx, mid + 5));
    c.addLine(pt(cx + 3, mid + 2));
    c.strokePath();
    const NSAttributedString title(titleOfSelectedItem(), titleAttributes());
    const NSTextLineMetrics m = title.lineMetrics();
    title.draw(place(kTextLeft, std::floor((H - m.size.height) / 2),
                     std::max<CGFloat>(1, W - kTextLeft - kArrows - 2), m.size.height + 1),
               NSStringDrawingUsesLineFragmentOrigin);
    if (showsFocus()) {
        controls::focusRing(c, place(-1, -1, W + 2, H + 2), 6);
    }
    c.restoreGState();
}

} // namespace plat
