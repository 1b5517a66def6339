// The check list: clicks, Option-clicks, the model before the delegate, rows scrolled out.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSScrollView.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "support/AppKitEvents.hpp"
#include "tolvane/layout/TolvaneAutolayout.hpp"
#include "tolvane_macos/views/MultiSelectView.hpp"

namespace tzmac {
namespace {

using namespace plat;
using namespace floxwyn::testsupport;

// Records the delegate calls together with the model as it stood during each one. Both lists grow
// by one entry per call, so an index in calls fits the same index in seen.
struct Spy final : MultiSelectViewDelegate {
    std::vector<std::string> calls;
    // The selected codes as the delegate sees them inside each call.
    std::vector<std::string> seen;

    // Reads the entries while the view is still inside the call, which is how the tests prove that
    // the model changes before the delegate hears of it.
    void note(MultiSelectView& msv, const std::string& call) {
        calls.push_back(call);
        std::string codes;
        for (const auto& e : msv.entries()) {
            // An unselected entry becomes a dash, so the position in the string is the entry's
            // index. Six entries with just the second selected read "-b----".
            codes += e.selected ? e.code : std::string("-");
        }
        seen.push_back(codes);
    }
    void multiSelectViewDidSelectIndex(MultiSelectView& msv, std::int64_t i) override {
        note(msv, "select " + std::to_string(i));
    }
    void multiSelectViewDidDeselectIndex(MultiSelectView& msv, std::int64_t i) override {
        note(msv, "deselect " + std::to_string(i));
    }
    void multiSelectViewDidSelectAll(MultiSelectView& msv) override { note(msv, "all"); }
    void multiSelectViewDidSelectNone(MultiSelectView& msv) override { note(msv, "none"); }
};

// Both lists hold entry indexes and may overlap, which gives entries that are disabled and
// selected at once.
std::vector<MultiSelectViewEntry> entries(std::size_t count, std::vector<std::size_t> selected,
                                          std::vector<std::size_t> disabled) {
    std::vector<MultiSelectViewEntry> list;
    for (std::size_t i = 0; i < count; ++i) {
        // The letters start again after z, so entry 26 has the code "a" like entry 0. In longer
        // lists the index identifies an entry, not the code.
        const std::string code(1, static_cast<char>('a' + i % 26));
        list.emplace_back(code, std::find(selected.begin(), selected.end(), i) != selected.end(),
                          NSAttributedString("Entry " + std::to_string(i)),
                          std::find(disabled.begin(), disabled.end(), i) != disabled.end());
    }
    return list;
}

// Owns the window, the view and the spy together, so that they last as long as the test's local
// variable.
struct Shown {
    std::shared_ptr<NSWindow> window;
    std::shared_ptr<MultiSelectView> view;
    std::shared_ptr<Spy> spy = std::make_shared<Spy>();
};

// A list 200 points high (ten rows) in a window.
Shown show(std::vector<MultiSelectViewEntry> list) {
    Shown s;
    // The height of 220 less the insets of 10 at the top and bottom leaves 200 for the list, and
    // rows of 20 make ten of them.
    s.window = std::make_shared<NSWindow>(CGRect(0, 0, 300, 220), NSWindowStyle::titled);
    s.view = MultiSelectView::make({});
    s.view->setEntries(std::move(list));
    auto content = s.window->contentView();
    // The view has to be in the content view before the constraints between the two are made.
    content->addSubview(s.view);
    tz::tzbPlace(*content, s.view, tz::PlaceInsets{10, 10, 10, 10});
    // The spy is attached after the entries are set, so it records only what happens from here on.
    s.view->setDelegate(s.spy);
    s.window->layoutIfNeeded();
    s.window->layoutIfNeeded();
    return s;
}

// The last argument asks the table not to build a missing cell. A null result therefore means that
// the row isn't shown at present.
std::shared_ptr<MultiSelectCell> cellAt(const Shown& s, std::int64_t row) {
    return std::dynamic_pointer_cast<MultiSelectCell>(s.view->tableView()->view(0, row, false));
}

void clickRow(const Shown& s, std::int64_t row, NSEventModifierFlags flags = {}) {
    // Brings the cells up to date first, since scrolling or new entries may have changed which
    // rows have one.
    s.window->layoutIfNeeded();
    auto cell = cellAt(s, row);
    // The assertion leaves this helper but not the calling test, which goes on to its own checks
    // after a failure.
    ASSERT_TRUE(cell) << "row " << row << " is not shown";
    clickView(*cell->checkbox(), flags);
}

TEST(MultiSelectView, BuildsTheListAsItsParts) {
    auto view = MultiSelectView::make(entries(3, {1}, {}));
    EXPECT_EQ(view->frame(), CGRect(0, 0, 100, 100));
    // Off, so that the constraints added by an owner decide the frame. The 100 by 100 above is
    // just the size it starts with.
    EXPECT_FALSE(view->translatesAutoresizingMaskIntoConstraints());
    auto table = view->tableView();
    EXPECT_EQ(table->rowHeight(), 20);
    EXPECT_EQ(table->headerView(), nullptr);
    EXPECT_EQ(table->gridStyleMask(), NSTableView::GridLineStyle::solidHorizontalGridLineMask);
    ASSERT_EQ(table->tableColumns().size(), 1u);
    EXPECT_EQ(table->tableColumns()[0]->identifier(), "cell");
    EXPECT_EQ(table->tableColumns()[0]->minWidth(), 50);
    auto scroll = table->enclosingScrollView();
    ASSERT_TRUE(scroll);
    // The table is reached through the scroll view, which is the direct child of the list.
    EXPECT_EQ(scroll->superview(), view);
    EXPECT_TRUE(scroll->hasVerticalScroller());
    EXPECT_FALSE(scroll->autohidesScrollers());
    EXPECT_EQ(scroll->borderType(), NSBorderType::bezelBorder);
    EXPECT_EQ(table->numberOfRows(), 3);
}

TEST(MultiSelectView, EntriesDescribeThemselvesByCodeAndState) {
    // The text holds the code and the selected state. The title and the disabled flag stay out of
    // it, as the second entry shows.
    EXPECT_EQ(MultiSelectViewEntry("abc", true, NSAttributedString("A"), false).description(),
              "MultiSelectViewEntry(abc, true)");
    EXPECT_EQ(MultiSelectViewEntry("abc", false, NSAttributedString("A"), true).description(),
              "MultiSelectViewEntry(abc, false)");
}

TEST(MultiSelectView, PlainClickChangesOneEntryAndTellsItsIndex) {
    // Entry 3 starts selected, so the first click has to turn it off and report a deselection.
    auto s = show(entries(6, {3}, {}));
    clickRow(s, 3);
    EXPECT_EQ(s.spy->calls, (std::vector<std::string>{"deselect 3"}));
    EXPECT_EQ(s.spy->seen, (std::vector<std::string>{"------"})) << "model before delegate";
    // Reads the model again after the call, to show that the change seen by the delegate has
    // lasted.
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_FALSE(s.view->entries()[i].selected) << i;
    }
    clickRow(s, 1);
    EXPECT_EQ(s.spy->calls.back(), "select 1");
    // Entry 3 stays off from the first click, so b is the one code left.
    EXPECT_EQ(s.spy->seen.back(), "-b----");
    EXPECT_EQ(cellAt(s, 1)->checkbox()->state(), NSControlStateValueOn);
}

TEST(MultiSelectView, OptionClickSetsEveryEnabledEntryAndSendsOneCall) {
    const auto alt = flags(NSEventModifierFlags::option);
    // Entry 2 is disabled and selected, entry 4 disabled and not.
    auto s = show(entries(6, {2}, {2, 4}));
    // Row 0 was off, so the clicked checkbox turns on and that state goes to the enabled entries.
    // Entry 2 shows its c because it was selected before, and entry 4 keeps its dash.
    clickRow(s, 0, alt);
    EXPECT_EQ(s.spy->calls, (std::vector<std::string>{"all"}));
    EXPECT_EQ(s.spy->seen.back(), "abcd-f") << "disabled entries keep their state";
    // Row 5 is on by now, so the same kind of click turns the enabled entries off. The clicked row
    // decides the direction, not how many entries are selected.
    clickRow(s, 5, alt);
    EXPECT_EQ(s.spy->calls, (std::vector<std::string>{"all", "none"}));
    EXPECT_EQ(s.spy->seen.back(), "--c---") << "even with a disabled entry still selected";
}

TEST(MultiSelectView, DisabledEntriesShowADisabledCheckboxWithTheirState) {
    auto s = show(entries(3, {1}, {1}));
    auto cell = cellAt(s, 1);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->checkbox()->isEnabled());
    EXPECT_EQ(cell->checkbox()->state(), NSControlStateValueOn);
    EXPECT_EQ(cell->checkbox()->title(), "Entry 1");
    // The row has a cell, so the click does reach the checkbox. Being disabled, it must change
    // neither the model nor the list of calls.
    clickRow(s, 1);
    EXPECT_TRUE(s.spy->calls.empty());
    EXPECT_TRUE(s.view->entries()[1].selected);
}

TEST(MultiSelectView, OnlyVisibleRowsHaveCellsAndScrolledRowsShowTheModel) {
    // Thirty entries need 600 points, three times the visible height, so rows 10 and up start
    // without cells.
    auto s = show(entries(30, {}, {}));
    auto table = s.view->tableView();
    EXPECT_TRUE(cellAt(s, 0));
    EXPECT_FALSE(cellAt(s, 25)) << "row 25 lies below the visible rows";
    // Changes an entry whose row has no cell. The model has to remember it until the row is
    // scrolled into view.
    s.view->selectEntry(25);
    EXPECT_TRUE(s.view->entries()[25].selected);
    EXPECT_TRUE(s.spy->calls.empty()) << "no delegate call from code";
    EXPECT_FALSE(cellAt(s, 25));
    // Scroll to the end with the wheel, over the list.
    for (int i = 0; i < 20; ++i) {
        // Goes through the window as a wheel event would, aimed at the middle of the list. The
        // negative delta moves towards the later rows.
        s.window->sendEvent(NSEvent::scrollEvent(centreOf(*s.view), 0, -1));
    }
    s.window->layoutIfNeeded();
    EXPECT_FALSE(cellAt(s, 0)) << "scrolled out";
    auto cell = cellAt(s, 25);
    ASSERT_TRUE(cell);
    // This cell didn't exist when entry 25 was selected, so its state must come from the model.
    EXPECT_EQ(cell->checkbox()->state(), NSControlStateValueOn);
    // A click on a row reached by scrolling reports that row.
    clickRow(s, 28);
    EXPECT_EQ(s.spy->calls, (std::vector<std::string>{"select 28"}));
    // A change from code updates a visible checkbox at once, and the count of calls below shows
    // that the delegate isn't told.
    s.view->deselectEntry(28);
    EXPECT_EQ(cellAt(s, 28)->checkbox()->state(), NSControlStateValueOff);
    EXPECT_EQ(s.spy->calls.size(), 1u);
}

TEST(MultiSelectView, NewEntriesChangeTheRowsAtOnceAndOutsideIndexesAreIgnored) {
    auto s = show(entries(3, {}, {}));
    EXPECT_EQ(s.view->tableView()->numberOfRows(), 3);
    s.view->setEntries(entries(12, {}, {}));
    // No layout pass runs between setting the entries and counting, so the view must reload the
    // table itself.
    EXPECT_EQ(s.view->tableView()->numberOfRows(), 12);
    s.view->setEntries({});
    EXPECT_EQ(s.view->tableView()->numberOfRows(), 0);
    // The list is empty here, so 5 lies past its end and -1 before its start. Both calls must
    // return without changing anything.
    s.view->selectEntry(5);
    s.view->deselectEntry(-1);
    EXPECT_TRUE(s.view->entries().empty());
    EXPECT_TRUE(s.spy->calls.empty());
}

TEST(MultiSelectView, RowsAreNeverSelected) {
    auto s = show(entries(3, {}, {}));
    auto cell = cellAt(s, 0);
    // Far right of the row, outside the checkbox.
    const CGRect b = cell->bounds();
    // Aims four points inside the right edge of the row at half its height, converted from the
    // cell's coordinates to the window's.
    click(*s.window, inWindow(*cell, CGPoint{b.size.width - 4, b.size.height / 2}));
    EXPECT_TRUE(s.view->tableView()->selectedRowIndexes().isEmpty());
    EXPECT_TRUE(s.spy->calls.empty());
}

using MultiSelectViewDeathTest = ::testing::Test;

TEST(MultiSelectViewDeathTest, ArchivesAndForeignColumnsStop) {
    // The block runs in a child process, so the stop ends that process while the test goes on.
    EXPECT_DEATH(
        {
            auto root = std::make_shared<const CodingValue>();
            Decoder decoder(root, root.get(), {}, std::make_shared<const DecodingOptions>());
            MultiSelectView view(decoder);
        },
        "init\\(coder:\\) has not been implemented");
    // This overload supplies the cell for a column and row. It accepts the column named "cell" and
    // stops on another identifier instead of returning an empty view.
    EXPECT_DEATH(
        {
            auto view = MultiSelectView::make(entries(1, {}, {}));
            NSTableColumn other("other");
            view->tableView(*view->tableView(), &other, 0);
        },
        "Identifier not cell");
}

} // namespace
} // namespace tzmac
