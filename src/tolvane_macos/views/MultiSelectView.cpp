/*
 * Shows a list of entries as a one-column table of checkboxes, with entries_ as the model the rows
 * are built from. A click travels from the checkbox to its cell, from there to the view as the
 * cell's delegate, which updates the model, reloads the table and then informs its own delegate.
 * Changes made through selectEntry and deselectEntry take the same model path but do not call the
 * delegate. Cells and views must come from their make functions, which do the wiring that needs a
 * shared pointer.
 */
#include "tolvane_macos/views/MultiSelectView.hpp"

#include <string>

#include "platform/appkit/NSScrollView.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/Fatal.hpp"
#include "tolvane/layout/TolvaneAutolayout.hpp"
#include "tolvane/layout/ViewTolvane.hpp"

namespace tzmac {

using namespace plat;

namespace {
// The logger is created on first use and shared by later calls.
const Logger& log() {
    static const Logger l("tzmac", "MultiSelectView");
    return l;
}
} // namespace

// MultiSelectCell
// ----------------------------------------------------------------------------------

MultiSelectCell::MultiSelectCell()
    : NSTableCellView(CGRect(10, 0, 300, 100))
    , checkbox_(std::make_shared<NSButton>()) {
    checkbox_->setTranslatesAutoresizingMaskIntoConstraints(false);
    checkbox_->setButtonType(NSButtonType::switch_);
    checkbox_->setAttributedTitle(NSAttributedString("Entry"));
    // The checkbox stays disabled until tableView fills in the row and applies the entry's own
    // setting.
    checkbox_->setEnabled(false);
    setTranslatesAutoresizingMaskIntoConstraints(false);
}

// The cell becomes the target of its own checkbox, which takes a shared pointer to the cell; none
// exists yet while the constructor runs, so the wiring is done here.
std::shared_ptr<MultiSelectCell> MultiSelectCell::make() {
    auto cell = std::make_shared<MultiSelectCell>();
    cell->addSubview(cell->checkbox_);
    tz::tzbPlace(*cell, cell->checkbox_, tz::PlaceInsets{.left = 3});
    tz::tzbPlaceInCenterY(*cell, cell->checkbox_, 0, 1);
    cell->checkbox_->setTarget(cell);
    cell->checkbox_->setAction(Selector("checkboxAction:", &MultiSelectCell::checkboxAction));
    return cell;
}

MultiSelectCell::MultiSelectCell(Decoder&)
    : MultiSelectCell() {
    fatalError("init(coder:) has not been implemented");
}

// The checkbox already holds its new state when the action arrives, so that state is passed on as
// the wanted value. The modifier keys are read here because the view treats an Option click
// differently.
void MultiSelectCell::checkboxAction(const std::shared_ptr<NSButton>& sender) {
    auto d = delegate();
    if (!d || !sender) {
        return;
    }
    d->multiSelectCell(*this, sender->state() == NSControlStateValueOn,
                       NSEvent::currentModifierFlags());
}

// MultiSelectView
// ----------------------------------------------------------------------------------

MultiSelectView::MultiSelectView()
    : NSView(CGRect(0, 0, 100, 100)) {}

MultiSelectView::MultiSelectView(Decoder&)
    : MultiSelectView() {
    fatalError("init(coder:) has not been implemented");
}

// The entries are stored before the data source is set, so the table finds its rows whenever it
// first asks.
std::shared_ptr<MultiSelectView> MultiSelectView::make(std::vector<MultiSelectViewEntry> entries) {
    auto view = std::make_shared<MultiSelectView>();
    view->entries_ = std::move(entries);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);

    auto scroll = tz::disableAutoresizingMasks(std::make_shared<NSScrollView>(view->frame()));
    scroll->setHasVerticalScroller(true);
    scroll->setAutohidesScrollers(false);
    scroll->setBorderType(NSBorderType::bezelBorder);

    auto table = std::make_shared<NSTableView>(view->frame());
    table->setHeaderView(nullptr);
    table->setGridStyleMask(NSTableView::GridLineStyle::solidHorizontalGridLineMask);
    table->setRowHeight(20);
    table->setColumnAutoresizingStyle(NSTableView::ColumnAutoresizingStyle::uniform);

    // tableView stops the program for a column whose identifier does not begin with "cell", so the
    // two must stay in step.
    auto column = std::make_shared<NSTableColumn>("cell");
    column->setTitle("Cell");
    column->setResizingMask(NSTableColumn::ResizingOptions::autoresizingMask);
    column->setMinWidth(50);
    table->addTableColumn(column);

    view->tableView_ = table;
    scroll->setDocumentView(table);
    view->addSubview(scroll);
    tz::tzbPlace(*view, scroll, tz::PlaceInsets{0, 0, 0, 0});

    table->setDataSource(view);
    table->setDelegate(view);
    return view;
}

void MultiSelectView::setEntries(std::vector<MultiSelectViewEntry> entries) {
    entries_ = std::move(entries);
    // A view constructed without make has no table yet; the entries are then only stored.
    if (tableView_) {
        tableView_->reloadData();
    }
}

void MultiSelectView::setEntrySelected(std::size_t index, bool selected) {
    if (index >= entries_.size()) {
        return;
    }
    entries_[index].selected = selected;
    if (tableView_) {
        tableView_->reloadData();
    }
}

bool MultiSelectView::validIndex(std::int64_t at, const char* operation) const {
    // The index is signed so that negative values are caught here, before callers convert it to an
    // unsigned one. With 3 entries, 0 to 2 pass, while -1 and 3 are logged and refused.
    if (at >= 0 && at < static_cast<std::int64_t>(entries_.size())) {
        return true;
    }
    log().error("%s: index %d is outside the %d entries; ignored", std::string(operation), at,
                static_cast<std::int64_t>(entries_.size()));
    return false;
}

void MultiSelectView::setSelected(std::int64_t at, bool value) {
    if (!validIndex(at, value ? "selectEntry" : "deselectEntry")) {
        return;
    }
    setEntrySelected(static_cast<std::size_t>(at), value);
    // A row not shown takes its state from the model when it is next made.
    auto cell = std::dynamic_pointer_cast<MultiSelectCell>(tableView_->view(0, at, false));
    if (cell) {
        cell->checkbox()->setState(value ? NSControlStateValueOn : NSControlStateValueOff);
    }
}

void MultiSelectView::selectEntry(std::int64_t at) {
    setSelected(at, true);
}

void MultiSelectView::deselectEntry(std::int64_t at) {
    setSelected(at, false);
}

std::int64_t MultiSelectView::numberOfRows(NSTableView&) {
    return static_cast<std::int64_t>(entries_.size());
}

std::shared_ptr<NSView> MultiSelectView::tableView(NSTableView&, NSTableColumn* viewFor,
                                                   std::int64_t row) {
    // Every call builds a new cell from the model, so whatever a row should show after a reload
    // has to be in its entry first.
    if (!viewFor || !viewFor->identifier().starts_with("cell")) {
        fatalError("Identifier not cell");
    }
    if (row < 0 || row >= static_cast<std::int64_t>(entries_.size())) {
        return nullptr;
    }
    auto cell = MultiSelectCell::make();
    const MultiSelectViewEntry& entry = entries_[static_cast<std::size_t>(row)];
    cell->multiSelectViewEntry = entry;
    cell->checkbox()->setAttributedTitle(entry.title);
    cell->checkbox()->setState(entry.selected ? NSControlStateValueOn : NSControlStateValueOff);
    cell->checkbox()->setEnabled(!entry.disabled);
    cell->setDelegate(std::dynamic_pointer_cast<MultiSelectView>(sharedView()));
    return cell;
}

// Rows cannot be highlighted; an entry's selection is shown by its checkbox alone.
bool MultiSelectView::tableViewShouldSelectRow(NSTableView&, std::int64_t) {
    return false;
}

void MultiSelectView::multiSelectCell(MultiSelectCell& cell, bool on,
                                      NSEventModifierFlags modifiers) {
    // Looked up before the reloads below drop the cell.
    const std::int64_t row = tableView_->row(cell);
    // Keeps this view alive through the delegate's calls.
    auto self = std::static_pointer_cast<MultiSelectView>(sharedView());
    // An Option click applies the new state to all entries that are not disabled and sends one
    // call for the whole list instead of one per row. With A on, B disabled and off, and C off, an
    // Option click that turns C on leaves A and C on and B off, followed by a single
    // multiSelectViewDidSelectAll.
    if (modifiers.contains(NSEventModifierFlags::option)) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (!entries_[i].disabled) {
                setEntrySelected(i, on);
            }
        }
        if (auto d = delegate()) {
            if (on) {
                d->multiSelectViewDidSelectAll(*this);
            } else {
                d->multiSelectViewDidSelectNone(*this);
            }
        }
        return;
    }
    // A table reports -1 for a view it does not hold; such a click is logged and dropped.
    if (!validIndex(row, "multiSelectCell")) {
        return;
    }
    // The model changes before the delegate is called, so a delegate that reads the entries sees
    // the new state.
    setEntrySelected(static_cast<std::size_t>(row), on);
    if (auto d = delegate()) {
        if (on) {
            d->multiSelectViewDidSelectIndex(*this, row);
        } else {
            d->multiSelectViewDidDeselectIndex(*this, row);
        }
    }
}

} // namespace tzmac
