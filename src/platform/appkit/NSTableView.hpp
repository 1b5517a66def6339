#pragma once
// View-based tables: one cell view per visible row and column, made by the delegate.
//
// - The table is flipped; row r lies rowHeight points below row r - 1 (no spacing between
//   rows), starting at the top. Its frame is as wide as the clip view that shows it (at least
//   the columns' minimum widths) and as tall as its rows, at least as tall as the clip view.
// - Columns share the width: with the uniform or any other autoresizing style but none, the
//   width is divided equally among the columns that resize, each kept at or above its minimum.
// - Cells exist only for the rows the enclosing clip view shows (all rows outside a scroll
//   view). A row that scrolls out loses its cells; one that scrolls in asks the delegate for new
//   ones. The table places its cells by their frames, switching their autoresizing translation
//   on; what is inside a cell may use constraints against it.
// - Solid horizontal grid lines are drawn at the bottom of every row, also through the empty
//   area below the last row. There is no header view unless one is given; none is drawn here.
// - A press outside every control of a row selects the row when the delegate lets it
//   (tableView(_:shouldSelectRow:)); selected rows are drawn with the selection colour.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/appkit/NSView.hpp"
#include "platform/foundation/IndexPath.hpp"

namespace plat {

class NSImageView;
class NSTableView;
class NSTextField;

class NSTableColumn final : public NSObject {
public:
    struct ResizingOptions {
        static constexpr std::uint64_t none = 0;
        static constexpr std::uint64_t autoresizingMask = 1;
        static constexpr std::uint64_t userResizingMask = 2;
    };
    explicit NSTableColumn(std::string identifier)
        : identifier_(std::move(identifier)) {}

    const std::string& identifier() const { return identifier_; }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    CGFloat width() const { return width_; }
    void setWidth(CGFloat width);
    CGFloat minWidth() const { return minWidth_; }
    void setMinWidth(CGFloat width);
    CGFloat maxWidth() const { return maxWidth_; }
    void setMaxWidth(CGFloat width) { maxWidth_ = width; }
    std::uint64_t resizingMask() const { return resizingMask_; }
    void setResizingMask(std::uint64_t mask) { resizingMask_ = mask; }
    std::shared_ptr<NSTableView> tableView() const { return tableView_.lock(); }

private:
    friend class NSTableView;
    std::string identifier_;
    std::string title_;
    CGFloat width_ = 100;
    CGFloat minWidth_ = 10;
    CGFloat maxWidth_ = 1e6;
    std::uint64_t resizingMask_ = ResizingOptions::autoresizingMask;
    std::weak_ptr<NSTableView> tableView_;
};

using NSTableColumnRef = std::shared_ptr<NSTableColumn>;

// A cell: a plain view with an optional text field and image view for subclasses to use.
class NSTableCellView : public NSView {
public:
    explicit NSTableCellView(const CGRect& frame = CGRect::zero)
        : NSView(frame) {}
    std::shared_ptr<NSTextField> textField() const { return textField_; }
    void setTextField(std::shared_ptr<NSTextField> field) { textField_ = std::move(field); }
    std::shared_ptr<NSImageView> imageView() const { return imageView_; }
    void setImageView(std::shared_ptr<NSImageView> view) { imageView_ = std::move(view); }

private:
    std::shared_ptr<NSTextField> textField_;
    std::shared_ptr<NSImageView> imageView_;
};

class NSTableViewDataSource {
public:
    virtual ~NSTableViewDataSource() = default;
    virtual std::int64_t numberOfRows(NSTableView& tableView) = 0;
};

class NSTableViewDelegate {
public:
    virtual ~NSTableViewDelegate() = default;
    // The cell of a row in a column; nullptr leaves the place empty.
    virtual std::shared_ptr<NSView> tableView(NSTableView& tableView, NSTableColumn* column,
                                              std::int64_t row) = 0;
    virtual bool tableViewShouldSelectRow(NSTableView&, std::int64_t) { return true; }
};

class NSTableView : public NSView {
public:
    struct GridLineStyle {
        static constexpr std::uint64_t none = 0;
        static constexpr std::uint64_t solidVerticalGridLineMask = 1;
        static constexpr std::uint64_t solidHorizontalGridLineMask = 2;
    };
    enum class ColumnAutoresizingStyle {
        none = 0,
        uniform = 1,
        sequential = 2,
        reverseSequential = 3,
        lastColumnOnly = 4,
        firstColumnOnly = 5,
    };

    explicit NSTableView(const CGRect& frame = CGRect::zero);

    std::shared_ptr<NSTableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<NSTableViewDataSource>& source);
    std::shared_ptr<NSTableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<NSTableViewDelegate>& delegate);

    const std::vector<NSTableColumnRef>& tableColumns() const { return columns_; }
    void addTableColumn(const NSTableColumnRef& column);
    void removeTableColumn(const NSTableColumnRef& column);
    const std::shared_ptr<NSView>& headerView() const { return headerView_; }
    void setHeaderView(std::shared_ptr<NSView> view) { headerView_ = std::move(view); }
    std::uint64_t gridStyleMask() const { return gridStyleMask_; }
    void setGridStyleMask(std::uint64_t mask);
    CGFloat rowHeight() const { return rowHeight_; }
    void setRowHeight(CGFloat height);
    ColumnAutoresizingStyle columnAutoresizingStyle() const { return autoresizingStyle_; }
    void setColumnAutoresizingStyle(ColumnAutoresizingStyle style);

    std::int64_t numberOfRows() const { return rows_; }
    // Asks the data source again and makes every visible cell afresh.
    void reloadData();
    // Makes the cells of the given visible rows and columns afresh; other rows wait until they
    // are shown.
    void reloadData(const IndexSet& rowIndexes, const IndexSet& columnIndexes);

    // The cell shown at the place; with makeIfNecessary, one is made for a row that exists but
    // is not shown (it is placed, and dropped again when the visible rows are next laid out).
    std::shared_ptr<NSView> view(std::int64_t column, std::int64_t row, bool makeIfNecessary);
    // The row of the cell that holds the view, or -1.
    std::int64_t row(const NSView& view) const;
    // The row under a point in the table's coordinates, or -1.
    std::int64_t rowAtPoint(CGPoint point) const;
    CGRect rectOfRow(std::int64_t row) const;
    CGRect rectOfColumn(std::int64_t column) const;
    // The rows the clip view shows, as from..<to.
    std::pair<std::int64_t, std::int64_t> rowsInVisibleRect() const;

    const IndexSet& selectedRowIndexes() const { return selected_; }
    std::int64_t selectedRow() const;
    void selectRowIndexes(const IndexSet& rows, bool byExtendingSelection);
    void deselectAll();

    bool isFlipped() const override { return true; }
    void visibleRectDidChange() override;
    void viewDidMoveToSuperview() override;
    void mouseDown(const NSEvent& event) override;
    void draw(const CGRect& dirtyRect) override;

private:
    void tile();
    void sizeToFitClip();
    void layoutColumns();
    void placeCell(std::int64_t column, std::int64_t row, const std::shared_ptr<NSView>& cell);
    std::shared_ptr<NSView> makeCell(std::int64_t column, std::int64_t row);

    std::weak_ptr<NSTableViewDataSource> dataSource_;
    std::weak_ptr<NSTableViewDelegate> delegate_;
    std::vector<NSTableColumnRef> columns_;
    std::shared_ptr<NSView> headerView_;
    std::uint64_t gridStyleMask_ = GridLineStyle::none;
    CGFloat rowHeight_ = 17;
    ColumnAutoresizingStyle autoresizingStyle_ = ColumnAutoresizingStyle::uniform;
    std::int64_t rows_ = 0;
    bool loaded_ = false;
    bool tiling_ = false;
    // (column, row) -> cell
    std::map<std::pair<std::int64_t, std::int64_t>, std::shared_ptr<NSView>> cells_;
    IndexSet selected_;
};

using NSTableViewRef = std::shared_ptr<NSTableView>;

} // namespace plat
