#pragma once
// Sizes, coordinates and rectangles in 64-bit integers, fixed at creation (the sprite-map
// writer lays its sheets with them). Every operation stops on overflow.

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

namespace tz {

class IntCoordinate {
public:
    constexpr IntCoordinate(std::int64_t x, std::int64_t y)
        : x_(x)
        , y_(y) {}

    constexpr std::int64_t x() const { return x_; }
    constexpr std::int64_t y() const { return y_; }

    IntCoordinate withOffset(std::int64_t dx, std::int64_t dy) const;
    // One step in reading order: leaving the row on the left goes to the end of the row above
    // (y - 1), leaving it on the right to the start of the row below (y + 1). The wrap happens
    // once, whatever the size of dx.
    IntCoordinate withOffset(std::int64_t dx, std::int64_t dy,
                             std::int64_t wrapAroundWithColumnCount) const;

    friend constexpr bool operator==(const IntCoordinate&, const IntCoordinate&) = default;

private:
    std::int64_t x_;
    std::int64_t y_;
};

class IntSize {
public:
    constexpr IntSize(std::int64_t width, std::int64_t height)
        : width_(width)
        , height_(height) {}
    constexpr explicit IntSize(std::pair<std::int64_t, std::int64_t> tuple)
        : width_(tuple.first)
        , height_(tuple.second) {}
    // The given width and as many rows as elementCount elements need; width must not be 0.
    static IntSize fromWidthElementCount(std::int64_t width, std::int64_t elementCount);

    constexpr std::int64_t width() const { return width_; }
    constexpr std::int64_t height() const { return height_; }

    std::int64_t count() const;
    IntCoordinate coordinateForIndex(std::int64_t index) const;
    std::int64_t indexForCoordinate(const IntCoordinate& coordinate) const;

    friend constexpr bool operator==(const IntSize&, const IntSize&) = default;

private:
    std::int64_t width_;
    std::int64_t height_;
};

// A rectangle of integer cells with both ends included. Iterating it yields its cells row by
// row, each row from startColumn to endColumn. Only the row is tested against its end, so a
// rectangle whose endColumn lies before its startColumn yields one cell per row, and one whose
// endRow lies before its startRow yields nothing.
class IntRect {
public:
    constexpr IntRect(std::int64_t startColumn, std::int64_t endColumn, std::int64_t startRow,
                      std::int64_t endRow)
        : startColumn_(startColumn)
        , endColumn_(endColumn)
        , startRow_(startRow)
        , endRow_(endRow) {}

    constexpr std::int64_t startColumn() const { return startColumn_; }
    constexpr std::int64_t endColumn() const { return endColumn_; }
    constexpr std::int64_t startRow() const { return startRow_; }
    constexpr std::int64_t endRow() const { return endRow_; }

    std::int64_t width() const;
    std::int64_t height() const;
    std::string description() const;

    class Iterator {
    public:
        using value_type = IntCoordinate;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        IntCoordinate operator*() const { return {x_, y_}; }
        Iterator& operator++();
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(std::default_sentinel_t) const { return y_ > endRow_; }

    private:
        friend class IntRect;
        Iterator(std::int64_t startColumn, std::int64_t endColumn, std::int64_t startRow,
                 std::int64_t endRow)
            : startColumn_(startColumn)
            , endColumn_(endColumn)
            , endRow_(endRow)
            , x_(startColumn)
            , y_(startRow) {}
        std::int64_t startColumn_ = 0;
        std::int64_t endColumn_ = -1;
        std::int64_t endRow_ = -1;
        std::int64_t x_ = 0;
        std::int64_t y_ = 0;
    };

    Iterator begin() const { return Iterator(startColumn_, endColumn_, startRow_, endRow_); }
    std::default_sentinel_t end() const { return {}; }

private:
    std::int64_t startColumn_;
    std::int64_t endColumn_;
    std::int64_t startRow_;
    std::int64_t endRow_;
};

} // namespace tz
