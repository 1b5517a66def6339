#pragma once
// A rectangle of grid cells with all four bounds included. width, height and size are stored:
// every initialiser and mutating operation sets them from the bounds, but assigning a bound
// directly leaves them as they were. Nothing rejects an end before its start.
//
// Iterating yields the cells row by row from (startColumn, startRow). Only the row is tested
// against its end, so a rectangle whose endColumn lies before its startColumn still yields one
// cell per row, and one whose endRow lies before its startRow yields nothing.

#include "tolvane/values/MatrixCoordinate.hpp"
#include "tolvane/values/MatrixSize.hpp"

#include <cstdint>
#include <iterator>
#include <string>

namespace tz {

struct MatrixRect {
    std::int64_t startColumn = 0;
    std::int64_t endColumn = -1;
    std::int64_t startRow = 0;
    std::int64_t endRow = -1;

    MatrixRect(std::int64_t startColumn, std::int64_t endColumn, std::int64_t startRow,
               std::int64_t endRow);
    // Columns x ... x + width - 1, rows y ... y + height - 1.
    static MatrixRect fromXYWidthHeight(std::int64_t x, std::int64_t y, std::int64_t width,
                                        std::int64_t height);
    MatrixRect(const MatrixCoordinate& origin, const MatrixSize& size);

    std::int64_t width() const { return width_; }
    std::int64_t height() const { return height_; }
    const MatrixSize& size() const { return size_; }

    MatrixCoordinate topLeft() const { return {startColumn, startRow}; }
    MatrixCoordinate bottomRight() const { return {endColumn, endRow}; }

    // Moves all bounds; the stored width, height and size stay as they are.
    void moveBy(std::int64_t dx, std::int64_t dy);
    MatrixRect rectMovedBy(std::int64_t dx, std::int64_t dy) const;
    void formUnion(const MatrixRect& other);
    // Moves the start bounds in by (dx, dy) and the end bounds by the same; (0, 0) changes
    // nothing. The result may be empty or inverted.
    void insetBy(std::int64_t dx, std::int64_t dy);
    MatrixRect rectInsetedBy(std::int64_t dx, std::int64_t dy) const;

    // "MatrixRect(2 x 2: startColumn: 1, endColumn: 2, startRow: 1, endRow: 2))".
    std::string description() const;

    class Iterator {
    public:
        using value_type = MatrixCoordinate;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        MatrixCoordinate operator*() const { return current_; }
        Iterator& operator++();
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(std::default_sentinel_t) const { return current_.y > endRow_; }

    private:
        friend struct MatrixRect;
        Iterator(const MatrixRect& rect)
            : startColumn_(rect.startColumn)
            , endColumn_(rect.endColumn)
            , endRow_(rect.endRow)
            , current_(rect.startColumn, rect.startRow) {}
        std::int64_t startColumn_ = 0;
        std::int64_t endColumn_ = -1;
        std::int64_t endRow_ = -1;
        MatrixCoordinate current_;
    };

    Iterator begin() const { return Iterator(*this); }
    std::default_sentinel_t end() const { return {}; }

private:
    void recomputeSize();

    std::int64_t width_ = 0;
    std::int64_t height_ = 0;
    MatrixSize size_;
};

// Lists of cells of rectangles; width and height must be at least 1.
class MatrixCoordinateFactory final {
public:
    // Every cell, row by row.
    std::vector<MatrixCoordinate> rectFilled(const MatrixCoordinate& origin,
                                             const IntSize& size) const;
    // The border: the first row, then per inner row its first and last cell, then the last
    // row. A 1-wide rectangle lists each inner cell twice.
    std::vector<MatrixCoordinate> rectStroked(const MatrixCoordinate& origin,
                                              const IntSize& size) const;
};

} // namespace tz
