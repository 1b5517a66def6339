/*
 * Keeps a map of cell views in step with the rows on show. Changes to the data source, delegate,
 * columns or row height go through reloadData, which drops the cells, counts the rows again and
 * calls tile. Scrolling and a new superview call tile directly. tile sizes the table, divides the
 * width among the columns, discards cells outside the visible rows and asks the delegate for those
 * that are lacking. Drawing covers only the background, selection and grid lines, using the same
 * row height and column widths.
 */
#include "platform/appkit/NSTableView.hpp"

#include <algorithm>
#include <cmath>

#include "platform/appkit/ControlDrawing.hpp"
#include "platform/appkit/NSScrollView.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"

namespace plat {

void NSTableColumn::setWidth(CGFloat width) {
    // The upper bound is raised to the minimum because std::clamp needs ordered bounds: a minimum
    // of 50 with a maximum of 30 gives 50.
    width_ = std::clamp(width, minWidth_, std::max(minWidth_, maxWidth_));
}

void NSTableColumn::setMinWidth(CGFloat width) {
    minWidth_ = std::max<CGFloat>(0, width);
    width_ = std::max(width_, minWidth_);
}

NSTableView::NSTableView(const CGRect& frame)
    : NSView(frame) {
    // tile sets the cell frames itself, so automatic resizing of subviews must not move them as
    // well.
    setAutoresizesSubviews(false);
}

void NSTableView::setDataSource(const std::shared_ptr<NSTableViewDataSource>& source) {
    // Held weakly, so the caller has to keep the source alive; once it is gone, the next reload
    // counts zero rows.
    dataSource_ = source;
    reloadData();
}

void NSTableView::setDelegate(const std::shared_ptr<NSTableViewDelegate>& delegate) {
    delegate_ = delegate;
    reloadData();
}

void NSTableView::addTableColumn(const NSTableColumnRef& column) {
    if (!column || std::find(columns_.begin(), columns_.end(), column) != columns_.end()) {
        return;
    }
    // A weak link back, since the table already owns its columns and a strong one would form a
    // cycle.
    column->tableView_ = std::static_pointer_cast<NSTableView>(sharedView());
    columns_.push_back(column);
    reloadData();
}

void NSTableView::removeTableColumn(const NSTableColumnRef& column) {
    auto it = std::find(columns_.begin(), columns_.end(), column);
    if (it == columns_.end()) {
        return;
    }
    (*it)->tableView_.reset();
    columns_.erase(it);
    // Cells are keyed by column index, and the columns after the removed one have just moved down
    // by one, so the old keys no longer fit.
    reloadData();
}

void NSTableView::setGridStyleMask(std::uint64_t mask) {
    gridStyleMask_ = mask;
    setNeedsDisplay(true);
}

void NSTableView::setRowHeight(CGFloat height) {
    // At least 1, because the row lookups divide by the height and the grid loop in draw advances
    // by it; zero would keep that loop from ending.
    rowHeight_ = std::max<CGFloat>(1, height);
    reloadData();
}

void NSTableView::setColumnAutoresizingStyle(ColumnAutoresizingStyle style) {
    autoresizingStyle_ = style;
    tile();
}

void NSTableView::reloadData() {
    auto source = dataSource();
    rows_ = source ? std::max<std::int64_t>(0, source->numberOfRows(*this)) : 0;
    // Opens the gate in tile, which does nothing before the first reload.
    loaded_ = true;
    for (auto& [place, cell] : cells_) {
        cell->removeFromSuperview();
    }
    cells_.clear();
    // Selected rows survive by index, not by content: with 2 and 7 selected and five rows left,
    // only 2 stays.
    IndexSet kept;
    for (auto row : selected_) {
        if (row < rows_) {
            kept.insert(row);
        }
    }
    selected_ = kept;
    tile();
    setNeedsDisplay(true);
}

void NSTableView::reloadData(const IndexSet& rowIndexes, const IndexSet& columnIndexes) {
    for (auto row : rowIndexes) {
        for (auto column : columnIndexes) {
            // Only places that hold a cell now are remade. The old view leaves the table before
            // the delegate is asked, and a nullptr answer leaves the place empty.
            auto it = cells_.find({column, row});
            if (it == cells_.end()) {
                continue;
            }
            it->second->removeFromSuperview();
            cells_.erase(it);
            if (auto cell = makeCell(column, row)) {
                cells_[{column, row}] = cell;
            }
        }
    }
}

CGRect NSTableView::rectOfRow(std::int64_t row) const {
    if (row < 0 || row >= rows_) {
        return CGRect::zero;
    }
    return CGRect(0, static_cast<CGFloat>(row) * rowHeight_, frame().size.width, rowHeight_);
}

CGRect NSTableView::rectOfColumn(std::int64_t column) const {
    if (column < 0 || column >= static_cast<std::int64_t>(columns_.size())) {
        return CGRect::zero;
    }
    CGFloat x = 0;
    for (std::int64_t i = 0; i < column; ++i) {
        x += columns_[i]->width();
    }
    return CGRect(x, 0, columns_[column]->width(), frame().size.height);
}

std::int64_t NSTableView::rowAtPoint(CGPoint point) const {
    if (point.y < 0 || point.x < 0 || point.x >= frame().size.width) {
        return -1;
    }
    // With rows 17 points high, y = 40 gives row 2. The table can be taller than its rows, so a
    // point below the last one gives -1.
    const auto row = static_cast<std::int64_t>(std::floor(point.y / rowHeight_));
    return row < rows_ ? row : -1;
}

std::pair<std::int64_t, std::int64_t> NSTableView::rowsInVisibleRect() const {
    const CGRect visible = visibleRect();
    if (visible.isNull() || visible.size.height <= 0 || rows_ == 0) {
        return {0, 0};
    }
    // Rounds outwards so that partly shown rows count: y from 20 to 70 at a height of 17 gives 1
    // to 5, with 5 excluded. Clamping the end to at least the start keeps the range from
    // reversing.
    const auto from = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(std::floor(visible.origin.y / rowHeight_)), 0, rows_);
    const auto to = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(std::ceil(visible.maxY() / rowHeight_)), from, rows_);
    return {from, to};
}

void NSTableView::sizeToFitClip() {
    CGSize size = frame().size;
    CGFloat minimum = 0;
    for (const auto& c : columns_) {
        minimum += c->minWidth();
    }
    CGFloat clipHeight = 0;
    // Outside a clip view the table keeps its width, unless the columns' minimums need more, and
    // takes its height from the rows alone.
    if (auto clip = std::dynamic_pointer_cast<NSClipView>(superview())) {
        size.width = clip->frame().size.width;
        clipHeight = clip->frame().size.height;
    }
    size.width = std::max(size.width, minimum);
    size.height = std::max(static_cast<CGFloat>(rows_) * rowHeight_, clipHeight);
    setFrameSize(size);
}

void NSTableView::layoutColumns() {
    if (columns_.empty() || autoresizingStyle_ == ColumnAutoresizingStyle::none) {
        return;
    }
    std::vector<NSTableColumn*> resizing;
    CGFloat fixed = 0;
    for (const auto& c : columns_) {
        if (c->resizingMask() & NSTableColumn::ResizingOptions::autoresizingMask) {
            resizing.push_back(c.get());
        } else {
            fixed += c->width();
        }
    }
    if (resizing.empty()) {
        return;
    }
    // A table 500 wide with one fixed column of 100 and two resizing ones gives each of these 200.
    // setWidth then applies each column's own limits, so the widths need not add up to the
    // table's.
    const CGFloat share =
        std::max<CGFloat>(0, frame().size.width - fixed) / static_cast<CGFloat>(resizing.size());
    for (auto* c : resizing) {
        c->setWidth(share);
    }
}

void NSTableView::placeCell(std::int64_t column, std::int64_t row,
                            const std::shared_ptr<NSView>& cell) {
    const CGRect c = rectOfColumn(column);
    cell->setTranslatesAutoresizingMaskIntoConstraints(true);
    cell->setFrame(
        CGRect(c.origin.x, static_cast<CGFloat>(row) * rowHeight_, c.size.width, rowHeight_));
}

// Asks the delegate, places the view and adds it to the table, but does not record it: callers
// must store the result in cells_, or tile will neither move nor remove it. The column is checked
// here, the row is left to the callers.
std::shared_ptr<NSView> NSTableView::makeCell(std::int64_t column, std::int64_t row) {
    auto d = delegate();
    if (!d || column < 0 || column >= static_cast<std::int64_t>(columns_.size())) {
        return nullptr;
    }
    auto cell = d->tableView(*this, columns_[column].get(), row);
    if (cell) {
        placeCell(column, row, cell);
        addSubview(cell);
    }
    return cell;
}

void NSTableView::tile() {
    // A call that arrives during a pass, for example when the delegate changes the autoresizing
    // style while making a cell, returns here so that passes do not nest.
    if (tiling_ || !loaded_) {
        return;
    }
    tiling_ = true;
    // The order matters: the column shares come from the new table width, and the cell frames
    // below come from the new column widths.
    sizeToFitClip();
    layoutColumns();
    const auto [from, to] = rowsInVisibleRect();
    for (auto it = cells_.begin(); it != cells_.end();) {
        const auto row = it->first.second;
        // Also drops cells that view() made for hidden rows. Cells still in range are kept and
        // only moved, so their state survives scrolling.
        if (row < from || row >= to) {
            it->second->removeFromSuperview();
            it = cells_.erase(it);
        } else {
            placeCell(it->first.first, row, it->second);
            ++it;
        }
    }
    for (std::int64_t row = from; row < to; ++row) {
        for (std::int64_t column = 0; column < static_cast<std::int64_t>(columns_.size());
             ++column) {
            if (cells_.contains({column, row})) {
                continue;
            }
            // A nullptr answer is not remembered, so the delegate is asked again for that place in
            // the next pass.
            if (auto cell = makeCell(column, row)) {
                cells_[{column, row}] = cell;
            }
        }
    }
    tiling_ = false;
}

void NSTableView::visibleRectDidChange() {
    tile();
}

void NSTableView::viewDidMoveToSuperview() {
    NSView::viewDidMoveToSuperview();
    tile();
}

std::shared_ptr<NSView> NSTableView::view(std::int64_t column, std::int64_t row,
                                          bool makeIfNecessary) {
    auto it = cells_.find({column, row});
    if (it != cells_.end()) {
        return it->second;
    }
    if (!makeIfNecessary || row < 0 || row >= rows_) {
        return nullptr;
    }
    auto cell = makeCell(column, row);
    if (cell) {
        // Recording the cell makes later calls return the same view until tile drops it.
        cells_[{column, row}] = cell;
    }
    return cell;
}

std::int64_t NSTableView::row(const NSView& view) const {
    // Climbs from the view through its superviews until one is a recorded cell, so a label nested
    // inside a cell of row 4 gives 4. The search ends at the table itself.
    for (const NSView* v = &view; v; v = v->superview().get()) {
        for (const auto& [place, cell] : cells_) {
            if (cell.get() == v) {
                return place.second;
            }
        }
        if (v == this) {
            break;
        }
    }
    return -1;
}

std::int64_t NSTableView::selectedRow() const {
    return selected_.isEmpty() ? -1 : *selected_.begin();
}

// Rows outside the table are ignored, and an empty set without extending clears the selection. The
// delegate is not consulted here, only in mouseDown.
void NSTableView::selectRowIndexes(const IndexSet& rows, bool byExtendingSelection) {
    if (!byExtendingSelection) {
        selected_ = IndexSet();
    }
    for (auto row : rows) {
        if (row >= 0 && row < rows_) {
            selected_.insert(row);
        }
    }
    setNeedsDisplay(true);
}

void NSTableView::deselectAll() {
    selected_ = IndexSet();
    setNeedsDisplay(true);
}

void NSTableView::mouseDown(const NSEvent& event) {
    const CGPoint p = convertPointFrom(event.locationInWindow(), nullptr);
    const auto row = rowAtPoint(p);
    // A press below the last row leaves the selection as it is.
    if (row < 0) {
        return;
    }
    auto d = delegate();
    if (d && !d->tableViewShouldSelectRow(*this, row)) {
        return;
    }
    selectRowIndexes(IndexSet{row}, false);
}

void NSTableView::draw(const CGRect&) {
    auto context = NSGraphicsContext::current();
    if (!context) {
        return;
    }
    CGContext& c = *context->cgContext();
    const CGRect b = bounds();
    c.setFillColor(NSColor::controlBackgroundColor()->cgColor());
    c.fill(b);
    if (!selected_.isEmpty()) {
        c.setFillColor(NSColor::selectedContentBackgroundColor()->cgColor());
        // Painted after the background and before the grid, so the lines stay visible across
        // selected rows.
        for (auto row : selected_) {
            c.fill(rectOfRow(row));
        }
    }
    if (gridStyleMask_ & GridLineStyle::solidHorizontalGridLineMask) {
        c.setFillColor(NSColor::gridColor()->cgColor());
        // Each line takes the last point of its row: at a height of 17 the first covers y 16 to
        // 17. The loop runs to the bottom of the bounds rather than to the last row.
        for (CGFloat y = rowHeight_; y <= b.size.height; y += rowHeight_) {
            c.fill(CGRect(0, y - 1, b.size.width, 1));
        }
    }
    if (gridStyleMask_ & GridLineStyle::solidVerticalGridLineMask) {
        c.setFillColor(NSColor::gridColor()->cgColor());
        CGFloat x = 0;
        // Draws between columns only, with none after the last. Writing i + 1 on the left avoids
        // the unsigned wrap that size() - 1 would give for a table without columns.
        for (std::size_t i = 0; i + 1 < columns_.size(); ++i) {
            x += columns_[i]->width();
            c.fill(CGRect(x - 1, 0, 1, b.size.height));
        }
    }
}

} // namespace plat
