// Scroll views, view-based tables and text views.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSScrollView.hpp"
#include "platform/appkit/NSTableView.hpp"
#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSTextView.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/NSWorkspace.hpp"
#include "support/AppKitEvents.hpp"

namespace plat {
namespace {

using namespace floxwyn::testsupport;

// Puts scroll views, tables and text views into windows, sends them wheel, mouse and key events,
// and compares the resulting frames, offsets, cells and text. The table fixture is scrolledTable;
// Rows is its data source and delegate, giving the row count and noting in made each row the table
// asks a cell for. scrolledForm nests such a table in a taller form inside a second scroll view,
// so that one event or call can move either clip view. A changed row count reaches the table
// through reloadData. Two of the text tests use editedTextView, which leaves its view ready for
// keys.
struct Rows final : NSTableViewDataSource, NSTableViewDelegate {
    std::int64_t count = 0;
    std::vector<std::int64_t> made;
    std::int64_t numberOfRows(NSTableView&) override { return count; }
    std::shared_ptr<NSView> tableView(NSTableView&, NSTableColumn*, std::int64_t row) override {
        made.push_back(row);
        return std::make_shared<NSTableCellView>();
    }
};

// Holds shared pointers to the whole fixture, so the views live as long as the test's copy, and a
// test can still change count or read made after the table has been given the rows.
struct Scrolled {
    std::shared_ptr<NSWindow> window;
    std::shared_ptr<NSScrollView> scroll;
    std::shared_ptr<NSTableView> table;
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
};

// A table of 20-point rows in a 100-point-high scroll view with a border and a scroller.
Scrolled scrolledTable(std::int64_t count) {
    Scrolled s;
    // The height of 102 is 100 for the clip view plus one point of border above and below, so
    // exactly five 20-point rows fit.
    s.window = std::make_shared<NSWindow>(CGRect(0, 0, 200, 102), NSWindowStyle::titled);
    s.scroll = std::make_shared<NSScrollView>(CGRect(0, 0, 200, 102));
    s.window->contentView()->addSubview(s.scroll);
    s.scroll->setBorderType(NSBorderType::bezelBorder);
    s.scroll->setHasVerticalScroller(true);
    s.table = std::make_shared<NSTableView>();
    s.table->setRowHeight(20);
    s.table->addTableColumn(std::make_shared<NSTableColumn>("c"));
    s.rows->count = count;
    s.scroll->setDocumentView(s.table);
    s.table->setDataSource(s.rows);
    s.table->setDelegate(s.rows);
    return s;
}

// Lists the rows below count that have a cell now. Passing false to view asks for an existing cell
// without making one, so looking does not add to Rows::made.
std::vector<std::int64_t> shownRows(const NSTableView& table, std::int64_t count) {
    std::vector<std::int64_t> rows;
    for (std::int64_t r = 0; r < count; ++r) {
        if (const_cast<NSTableView&>(table).view(0, r, false)) {
            rows.push_back(r);
        }
    }
    return rows;
}

TEST(ScrollView, TheBorderAndTheScrollerFrameTheClipView) {
    auto s = scrolledTable(30);
    // Inside the border 198 by 100 points remain. The scroller takes 15 on the right, which leaves
    // 183 for the clip view and puts the scroller at 1 + 183 = 184. The table gets the clip view's
    // width and 30 * 20 = 600 points of height.
    EXPECT_EQ(s.scroll->contentView()->frame(), CGRect(1, 1, 183, 100));
    EXPECT_EQ(s.scroll->verticalScroller()->frame(), CGRect(184, 1, 15, 100));
    EXPECT_EQ(s.table->frame().size, (CGSize{183, 600}));
    s.scroll->setAutohidesScrollers(true);
    // Three rows need only 60 of the 100 points. After the reload the scroller leaves the view
    // tree and its 15 points go back to the clip view.
    s.rows->count = 3;
    s.table->reloadData();
    EXPECT_EQ(s.scroll->verticalScroller()->superview(), nullptr) << "hidden: all rows fit";
    EXPECT_EQ(s.scroll->contentView()->frame().size.width, 198);
}

TEST(ScrollView, TheWheelScrollsThreeLinesANotchWithinTheDocument) {
    auto s = scrolledTable(30);
    auto clip = s.scroll->contentView();
    // A negative delta scrolls down. One notch is 30 points: three lines of 10, not three 20-point
    // rows.
    s.window->sendEvent(NSEvent::scrollEvent(centreOf(*s.scroll), 0, -1));
    EXPECT_EQ(clip->scrollOffset().y, 30);
    EXPECT_EQ(clip->documentVisibleRect(), CGRect(0, 30, 183, 100));
    // With the first notch these would reach 1530, but the offset stops at 600 - 100 = 500. Two
    // notches back are then taken from 500, not from the overshoot: 500 - 60 = 440.
    for (int i = 0; i < 50; ++i) {
        s.window->sendEvent(NSEvent::scrollEvent(centreOf(*s.scroll), 0, -1));
    }
    EXPECT_EQ(clip->scrollOffset().y, 500) << "kept inside the document";
    EXPECT_DOUBLE_EQ(s.scroll->verticalScroller()->doubleValue(), 1.0);
    s.window->sendEvent(NSEvent::scrollEvent(centreOf(*s.scroll), 0, 2));
    EXPECT_EQ(clip->scrollOffset().y, 440);
}

TEST(ScrollView, ScrollRectToVisibleMovesJustEnough) {
    auto s = scrolledTable(30);
    auto cell = s.table->view(0, 0, false);
    ASSERT_TRUE(cell);
    // Row 10 spans 200 to 220, so its bottom edge gives the offset 220 - 100 = 120. Row 8, at 160
    // to 180, then lies within 120 to 220: nothing moves and the result is false. Row 2 lies
    // above, so its top edge at 40 becomes the offset.
    EXPECT_TRUE(s.table->scrollRectToVisible(s.table->rectOfRow(10)));
    EXPECT_EQ(s.scroll->contentView()->scrollOffset().y, 120) << "row 10's bottom at the bottom";
    EXPECT_FALSE(s.table->scrollRectToVisible(s.table->rectOfRow(8)));
    EXPECT_TRUE(s.table->scrollRectToVisible(s.table->rectOfRow(2)));
    EXPECT_EQ(s.scroll->contentView()->scrollOffset().y, 40);
}

// A form taller than its scroll view: fields at its top and bottom, and a table in a scroll
// view of its own near the bottom, out of sight at first.
struct ScrolledForm {
    std::shared_ptr<NSWindow> window;
    std::shared_ptr<NSScrollView> outer;
    std::shared_ptr<NSView> form;
    std::shared_ptr<NSTextField> top;
    std::shared_ptr<NSTextField> bottom;
    // Its scroll view is moved into the form, so events for the list go to the window above and
    // not to list.window.
    Scrolled list;
};

ScrolledForm scrolledForm() {
    ScrolledForm f;
    f.window = std::make_shared<NSWindow>(CGRect(0, 0, 300, 200), NSWindowStyle::titled);
    f.outer = std::make_shared<NSScrollView>(CGRect(0, 0, 300, 200));
    f.window->contentView()->addSubview(f.outer);
    f.outer->setHasVerticalScroller(true);
    f.form = std::make_shared<NSView>(CGRect(0, 0, 120, 600));
    // The width flag makes the form follow the clip view, so the 120 above is only a starting
    // value. The height of 600 stays. Coordinates run upward in a plain NSView: y 560 is near the
    // top, y 20 near the bottom.
    f.form->setAutoresizingMask(NSAutoresizingMask::width);
    f.top = std::make_shared<NSTextField>(CGRect(10, 560, 100, 22));
    f.bottom = std::make_shared<NSTextField>(CGRect(10, 140, 100, 22));
    f.list = scrolledTable(30);
    // With a height of 102 the list spans 20 to 122, inside the lowest 200 points of the form.
    // Adding it to the form takes it out of the content view it was built in.
    f.list.scroll->setFrameOrigin(CGPoint{10, 20});
    for (const auto& view : std::vector<std::shared_ptr<NSView>>{f.top, f.bottom, f.list.scroll})
        f.form->addSubview(view);
    f.outer->setDocumentView(f.form);
    return f;
}

TEST(ScrollView, AFormKeepsTheClipViewsWidthItsListFillsRowsScrolledIntoSightAndPassesTheWheel) {
    auto f = scrolledForm();
    // The outer scroll view is 300 wide and loses 15 to the scroller: 285. After the resize the
    // same sum gives 400 - 15 = 385.
    EXPECT_EQ(f.form->frame().size, (CGSize{285, 600})) << "the width follows, the height stays";
    f.outer->setFrameSize(CGSize{400, 200});
    EXPECT_EQ(f.form->frame().size.width, 385);
    EXPECT_EQ(shownRows(*f.list.table, 30), std::vector<std::int64_t>{})
        << "the list lies below the visible part of the form";
    // Twenty notches ask for 600 points and stop at 600 - 200 = 400. The whole list is then in
    // sight, and its first five rows get cells.
    f.window->sendEvent(NSEvent::scrollEvent(centreOf(*f.outer), 0, -20));
    EXPECT_EQ(f.outer->contentView()->scrollOffset().y, 400);
    EXPECT_EQ(shownRows(*f.list.table, 30), (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
    // Over the list at its top, the wheel upward moves the form; downward, the list.
    f.window->sendEvent(NSEvent::scrollEvent(centreOf(*f.list.scroll), 0, 1));
    // At offset 0 the list cannot go up, so the form takes the notch: 400 - 30 = 370. The form now
    // shows y 30 to 230, and the list's centre at y 71 is still in it, so the next event lands on
    // the list as well.
    EXPECT_EQ(f.list.scroll->contentView()->scrollOffset().y, 0);
    EXPECT_EQ(f.outer->contentView()->scrollOffset().y, 370);
    f.window->sendEvent(NSEvent::scrollEvent(centreOf(*f.list.scroll), 0, -1));
    EXPECT_EQ(f.list.scroll->contentView()->scrollOffset().y, 30);
    EXPECT_EQ(f.outer->contentView()->scrollOffset().y, 370);
    // A document without the width in its mask keeps its own width.
    auto fixed = std::make_shared<NSView>(CGRect(0, 0, 120, 600));
    f.outer->setDocumentView(fixed);
    EXPECT_EQ(fixed->frame().size.width, 120);
}

TEST(ScrollView, TabAndScrollRectToVisibleBringAViewIntoSightThroughEveryClipView) {
    auto f = scrolledForm();
    f.window->makeKeyAndOrderFront();
    ASSERT_TRUE(f.window->makeFirstResponder(f.top));
    // Tells whether a rectangle of a view lies within the outer clip view from top to bottom. Both
    // are converted to window coordinates, which nullptr stands for, so views at different depths
    // can be compared. The horizontal extent is not looked at.
    auto seen = [&](const NSView& view, const CGRect& rect) {
        const CGRect r = view.convertRect(rect, nullptr);
        const CGRect clip =
            f.outer->contentView()->convertRect(f.outer->contentView()->bounds(), nullptr);
        return r.minY() >= clip.minY() && r.maxY() <= clip.maxY();
    };
    // This has to be false first, or the check after Tab would pass without any scrolling.
    ASSERT_FALSE(seen(*f.bottom, f.bottom->bounds()));
    keyDown(*f.window, "\t");
    ASSERT_EQ(f.window->firstResponder(), f.bottom);
    EXPECT_TRUE(seen(*f.bottom, f.bottom->bounds()));
    // The back-tab character, which AppKit delivers for Shift-Tab.
    keyDown(*f.window, "\x19");
    ASSERT_EQ(f.window->firstResponder(), f.top);
    EXPECT_TRUE(seen(*f.top, f.top->bounds())) << "Shift-Tab scrolls back up";

    // Row 20 of the inner list: the list scrolls to it, and the form to the list.
    const CGRect row = f.list.table->rectOfRow(20);
    // Row 20 spans 400 to 420, far below the list's first 100 points, and the list itself is out
    // of sight because the form is back at its top. One call has to move both clip views.
    EXPECT_TRUE(f.list.table->scrollRectToVisible(row));
    EXPECT_GT(f.list.scroll->contentView()->scrollOffset().y, 0);
    EXPECT_GT(f.outer->contentView()->scrollOffset().y, 0);
    EXPECT_TRUE(seen(*f.list.table, row));
    ASSERT_TRUE(f.list.table->view(0, 20, false)) << "the row that came into sight has a cell";
    EXPECT_FALSE(f.list.table->scrollRectToVisible(row)) << "already in sight";
}

// A constrained scroll view gets its size in a pass; the rows that size shows come in as
// cells with constraints of their own, which the same layoutIfNeeded lays out.
TEST(TableView, CellsThatComeInDuringAPassAreLaidOutByTheSameLayoutIfNeeded) {
    struct Labelled final : NSTableViewDataSource, NSTableViewDelegate {
        std::int64_t numberOfRows(NSTableView&) override { return 10; }
        std::shared_ptr<NSView> tableView(NSTableView&, NSTableColumn*, std::int64_t) override {
            auto cell = std::make_shared<NSTableCellView>();
            auto label = NSTextField::labelWithString("Row");
            // Otherwise the label's own frame would be turned into constraints too, and these
            // would compete with the three below.
            label->setTranslatesAutoresizingMaskIntoConstraints(false);
            cell->addSubview(label);
            cell->setTextField(label);
            using A = NSLayoutConstraint::Attribute;
            using R = NSLayoutConstraint::Relation;
            // No constraint names a width: it follows from the cell's, with 5 points left free on
            // each side.
            NSLayoutConstraint::activate({
                NSLayoutConstraint::make(label, A::left, R::equal, cell, A::left, 1, 5),
                NSLayoutConstraint::make(label, A::right, R::equal, cell, A::right, 1, -5),
                NSLayoutConstraint::make(label, A::centerY, R::equal, cell, A::centerY, 1, 0),
            });
            return cell;
        }
    };
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 200, 102), NSWindowStyle::titled);
    // Starts without a frame. Its size comes from the four edge constraints below, once
    // layoutIfNeeded has solved them.
    auto scroll = std::make_shared<NSScrollView>();
    scroll->setTranslatesAutoresizingMaskIntoConstraints(false);
    window->contentView()->addSubview(scroll);
    using A = NSLayoutConstraint::Attribute;
    for (A edge : {A::left, A::top, A::right, A::bottom})
        NSLayoutConstraint::make(scroll, edge, NSLayoutConstraint::Relation::equal,
                                 window->contentView(), edge, 1, 0)
            ->setActive(true);
    auto table = std::make_shared<NSTableView>();
    table->setRowHeight(20);
    table->addTableColumn(std::make_shared<NSTableColumn>("c"));
    auto rows = std::make_shared<Labelled>();
    scroll->setDocumentView(table);
    table->setDataSource(rows);
    table->setDelegate(rows);
    EXPECT_EQ(shownRows(*table, 10), std::vector<std::int64_t>{}) << "no size, no rows yet";
    window->layoutIfNeeded();
    // Row 4 spans 80 to 100, within the 102 points in sight. Because of the false, the cell must
    // have been made during the pass and not by this call.
    auto cell = std::dynamic_pointer_cast<NSTableCellView>(table->view(0, 4, false));
    ASSERT_TRUE(cell);
    // The scroll view fills the content view and was given neither border nor scroller, so the
    // cell is 200 wide and the label 200 - 5 - 5 = 190.
    EXPECT_EQ(cell->textField()->frame().size.width, 190);
    EXPECT_FALSE(window->needsLayout());
}

TEST(TableView, OnlyVisibleRowsHaveCellsAndReloadingSomeRowsRemakesThoseOnly) {
    auto s = scrolledTable(30);
    // The visible part is 0 to 100. Row 5 begins exactly at 100, and touching the edge does not
    // count as visible.
    EXPECT_EQ(shownRows(*s.table, 30), (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
    // Now 250 to 350 is visible. It cuts through row 12 (240 to 260) and row 17 (340 to 360); both
    // count, so six rows have cells.
    s.scroll->contentView()->setScrollOffset(CGPoint{0, 250});
    EXPECT_EQ(shownRows(*s.table, 30), (std::vector<std::int64_t>{12, 13, 14, 15, 16, 17}));
    // Holding the old cells keeps their addresses in use, so the comparison for row 14 below can
    // only differ if a new cell was made.
    auto before13 = s.table->view(0, 13, false);
    auto before14 = s.table->view(0, 14, false);
    // Drops the rows noted while building and scrolling, so that made shows this reload alone.
    s.rows->made.clear();
    s.table->reloadData(IndexSet{14, 25}, IndexSet{0});
    EXPECT_EQ(s.rows->made, (std::vector<std::int64_t>{14})) << "row 25 is not shown";
    EXPECT_EQ(s.table->view(0, 13, false), before13);
    EXPECT_NE(s.table->view(0, 14, false), before14);
    EXPECT_EQ(s.table->row(*before13), 13);
    // A view nested in a cell is traced to that cell's row. The old cell of row 14 is still alive
    // through before14 but no longer in the table, hence -1.
    auto inner = std::make_shared<NSView>();
    before13->addSubview(inner);
    EXPECT_EQ(s.table->row(*inner), 13);
    EXPECT_EQ(s.table->row(*before14), -1) << "a dropped cell belongs to no row";
}

TEST(TableView, APressSelectsARowUnlessTheDelegateRefuses) {
    struct Refusing final : NSTableViewDataSource, NSTableViewDelegate {
        std::int64_t numberOfRows(NSTableView&) override { return 3; }
        std::shared_ptr<NSView> tableView(NSTableView&, NSTableColumn*, std::int64_t) override {
            return std::make_shared<NSTableCellView>();
        }
        bool tableViewShouldSelectRow(NSTableView&, std::int64_t row) override { return row != 1; }
    };
    // Starts with no rows; Refusing then takes over both roles and brings three.
    auto s = scrolledTable(0);
    auto refusing = std::make_shared<Refusing>();
    s.table->setDataSource(refusing);
    s.table->setDelegate(refusing);
    // Counted from the table's top, y 50 falls in row 2 (40 to 60) and y 30 in row 1 (20 to 40).
    // The refused press keeps the earlier selection instead of clearing it.
    click(*s.window, inWindow(*s.table, CGPoint{20, 50}));
    EXPECT_EQ(s.table->selectedRow(), 2);
    click(*s.window, inWindow(*s.table, CGPoint{20, 30}));
    EXPECT_EQ(s.table->selectedRow(), 2);
}

struct TextSpy final : NSTextViewDelegate {
    int changes = 0;
    void textDidChange(const Notification&) override { ++changes; }
};

// Hands the window back through the reference, since the tests send their keys to it. The view is
// added before makeFirstResponder, which expects a view of that window.
std::shared_ptr<NSTextView> editedTextView(std::shared_ptr<NSWindow>& window,
                                           std::shared_ptr<TextSpy> spy) {
    window = std::make_shared<NSWindow>(CGRect(0, 0, 300, 200), NSWindowStyle::titled);
    auto text = std::make_shared<NSTextView>(CGRect(0, 0, 120, 40));
    window->contentView()->addSubview(text);
    text->setDelegate(spy);
    window->makeKeyAndOrderFront();
    window->makeFirstResponder(text);
    return text;
}

TEST(TextView, ReturnTypesALineAndEditingStepsOverEmoji) {
    std::shared_ptr<NSWindow> window;
    auto spy = std::make_shared<TextSpy>();
    auto text = editedTextView(window, spy);
    typeText(*window, "ab");
    keyDown(*window, "\r");
    typeText(*window, "👍🏽x");
    EXPECT_EQ(text->string(), "ab\n👍🏽x");
    // The caret steps back over x, so Backspace meets the thumb and its skin tone, two code points
    // that must go together.
    keyDown(*window, leftArrowKey);
    keyDown(*window, backspaceKey);
    EXPECT_EQ(text->string(), "ab\nx") << "the skin-toned thumb is one character";
    // Home goes to the start of the caret's line. If it went to the start of the text, Delete
    // would take the a instead of the x.
    keyDown(*window, homeKey);
    keyDown(*window, "\xEF\x9C\xA8"); // Delete
    EXPECT_EQ(text->string(), "ab\n");
    typeText(*window, "cd");
    // The text is now "ab\ncd" with the caret at 5, two characters into the second line. The same
    // column in the first line is location 2, and Shift-Home selects from there back to 0.
    keyDown(*window, upArrowKey);
    EXPECT_EQ(text->selectedRange().location, 2u) << "up to the end of the first line";
    keyDown(*window, homeKey, flags(NSEventModifierFlags::shift));
    EXPECT_EQ(text->selectedRange().location, 0u);
    EXPECT_EQ(text->selectedRange().length, 2u);
    // Ten is a, b and Return (3), the thumb, its skin tone and x (3), Backspace and Delete (2), c
    // and d (2). Moving the caret and selecting add nothing.
    EXPECT_EQ(spy->changes, 10) << "every edit, Return included";
}

TEST(TextView, LongTextWrapsAndTheViewGrowsToIt) {
    auto text = std::make_shared<NSTextView>(CGRect(0, 0, 120, 20));
    const CGFloat oneLine = text->frame().size.height;
    text->setString("a rather long text that cannot fit on one line of this view");
    EXPECT_GT(text->frame().size.height, 2 * oneLine);
    EXPECT_EQ(text->frame().size.width, 120);
    text->setString("");
    // An emptied view shrinks again, but not below the 20 points it was created with.
    EXPECT_EQ(text->frame().size.height, std::max<CGFloat>(oneLine, 20));
}

TEST(TextView, ChangesFromCodeTellNobodyAndBatchesRedrawOnce) {
    std::shared_ptr<NSWindow> window;
    auto spy = std::make_shared<TextSpy>();
    auto text = editedTextView(window, spy);
    int heard = 0;
    // The observer refers to the local heard, so it is removed at the end, before heard goes out
    // of scope.
    const auto id = text->textStorage()->addObserver([&] { ++heard; });
    // Changes up to the matching endEditing are held back and reported to observers once. The
    // delegate's count stays at 0, as textDidChange is for the user's edits.
    text->textStorage()->beginEditing();
    text->textStorage()->setString("one");
    text->textStorage()->append(NSAttributedString(" two"));
    EXPECT_EQ(heard, 0);
    text->textStorage()->endEditing();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(spy->changes, 0);
    text->textStorage()->removeObserver(id);
}

TEST(TextView, AClickOnALinkAsksTheDelegateThenOpensIt) {
    // An answer of false leaves the link to the view, which opens it through NSWorkspace; true
    // means the delegate has dealt with it. Both count in asked.
    struct Taker final : NSTextViewDelegate {
        bool take = false;
        int asked = 0;
        bool textViewClickedOnLink(NSTextView&, const URL&, std::size_t) override {
            ++asked;
            return take;
        }
    };
    std::vector<std::string> opened;
    // The opener is set through a static call and so reaches beyond this test. This one notes the
    // URL and opens nothing; the earlier one is kept to be put back.
    auto previous = NSWorkspace::setOpener([&](const URL& url) {
        opened.push_back(url.absoluteString());
        return true;
    });
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 300, 100), NSWindowStyle::titled);
    auto text = std::make_shared<NSTextView>(CGRect(0, 0, 300, 100));
    text->setEditable(false);
    window->contentView()->addSubview(text);
    NSTextAttributes link;
    link.link = *URL::fromString("https://example.org/");
    text->textStorage()->append(NSAttributedString("LINK", link));
    text->textStorage()->append(NSAttributedString(" and plain text"));
    auto taker = std::make_shared<Taker>();
    text->setDelegate(taker);
    // Near the top-left corner: on the link; far right: past the text.
    const CGPoint onLink = inWindow(*text, CGPoint{10, 8});
    click(*window, onLink);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/"}));
    taker->take = true;
    click(*window, onLink);
    EXPECT_EQ(opened.size(), 1u) << "the delegate took the click";
    click(*window, inWindow(*text, CGPoint{290, 8}));
    EXPECT_EQ(taker->asked, 2);
    // The lambda refers to the local opened and must not stay installed after the test. The checks
    // above use EXPECT, which carries on after a failure, so this line is still reached.
    NSWorkspace::setOpener(previous);
}

} // namespace
} // namespace plat
