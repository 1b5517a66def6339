#pragma once
// Matrix<T>: a grid of optional cells with a count of the filled ones, addressed through an
// integer transform (see MatrixAddressing). A value: copies are independent.
//
// Cells are read and written by visible coordinate (through the inverse transform, stopping
// with "Coordinate out of bounds: ..." outside the visible size) or by storage index (an index
// at or past the cell count reads empty and ignores writes). The searches and the set-cell
// iterator report storage positions as visible coordinates through the transform. Iterating a
// Matrix walks the cells in storage order, whatever the transform.
//
// Equality compares the visible sizes and then the cells in storage order; transforms and
// storage sizes are not compared. So under a transform, two grids that show the same picture
// can differ (their storage differs), while a grid equals a copy of itself turned by a mirror
// or half turn (same storage, same visible size) but not one turned by a quarter turn unless
// the grid is square. The bulk fills write their diagnostic lines to standard output.

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/values/CoordinateIterator.hpp"
#include "tolvane/values/GridMoves.hpp"
#include "tolvane/values/MatrixAddressing.hpp"

#include <concepts>
#include <cstdint>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tz {

template <class T>
class Matrix {
public:
    using Cell = std::optional<T>;

    Matrix(std::int64_t columns, std::int64_t rows, const Cell& repeatedValue)
        : addressing_(columns, rows)
        , array_(static_cast<std::size_t>(addressing_.cellCount()), repeatedValue)
        , fillCount_(repeatedValue ? addressing_.cellCount() : 0) {}
    Matrix(const MatrixSize& matrixSize, const Cell& repeatedValue)
        : Matrix(matrixSize.width, matrixSize.height, repeatedValue) {}

    const std::vector<Cell>& array() const { return array_; }
    std::int64_t fillCount() const { return fillCount_; }
    const MatrixSize& originalSize() const { return addressing_.originalSize(); }
    const TransformationMatrix& transform() const { return addressing_.transform(); }
    const TransformationMatrix& inverseTransform() const { return addressing_.inverseTransform(); }
    // The visible size.
    const MatrixSize& size() const { return addressing_.size(); }
    void setTransform(const TransformationMatrix& transform) {
        addressing_.setTransform(transform);
    }

    std::int64_t freeCount() const { return addressing_.cellCount() - fillCount_; }
    // NaN for a grid without cells.
    double fillPercentage() const {
        return static_cast<double>(fillCount_) / static_cast<double>(addressing_.cellCount()) * 100;
    }
    bool isEmpty() const { return fillCount_ == 0; }
    bool isFull() const { return addressing_.cellCount() - fillCount_ == 0; }
    MatrixRect originalRect() const { return addressing_.originalRect(); }

    // Access by visible coordinate.
    const Cell& get(const MatrixCoordinate& coordinate) const {
        return array_[static_cast<std::size_t>(addressing_.storageIndex(coordinate))];
    }
    void set(const MatrixCoordinate& coordinate, Cell value) {
        store(addressing_.storageIndex(coordinate), std::move(value));
    }
    template <class F>
    requires std::invocable<F&, Cell&>
    void modify(const MatrixCoordinate& coordinate, F&& change) {
        const std::int64_t index = addressing_.storageIndex(coordinate);
        Cell cell = array_[static_cast<std::size_t>(index)];
        change(cell);
        store(index, std::move(cell));
    }

    // Access by storage index.
    Cell getRawIndex(std::int64_t rawIndex) const {
        precondition(rawIndex >= 0, "a storage index must not be negative");
        if (rawIndex >= addressing_.cellCount())
            return std::nullopt;
        return array_[static_cast<std::size_t>(rawIndex)];
    }
    void setRawIndex(std::int64_t rawIndex, Cell value) {
        precondition(rawIndex >= 0, "a storage index must not be negative");
        if (rawIndex >= addressing_.cellCount())
            return;
        store(rawIndex, std::move(value));
    }
    template <class F>
    requires std::invocable<F&, Cell&>
    void modifyRawIndex(std::int64_t rawIndex, F&& change) {
        Cell cell = getRawIndex(rawIndex);
        change(cell);
        setRawIndex(rawIndex, std::move(cell));
    }

    bool containsCoordinate(const MatrixCoordinate& coordinate) const {
        return addressing_.containsCoordinate(coordinate);
    }
    MatrixCoordinate randomCoordinate() const { return addressing_.randomCoordinate(); }

    // Tests the storage indices p, p + step, p + 2 step, ... for each pass p below step; the
    // first passing cell's visible coordinate, or nothing. A step of 0 tests nothing.
    template <class Test>
    std::optional<MatrixCoordinate> firstCoordinateWithCondition(std::int64_t checkeredStep,
                                                                 Test&& testCondition) const {
        precondition(checkeredStep >= 0, "the checkered step must not be negative");
        const std::int64_t n = addressing_.cellCount();
        for (std::int64_t pass = 0; pass < checkeredStep && pass < n; ++pass)
            for (std::int64_t index = pass; index < n; index += checkeredStep) {
                if (testCondition(array_[static_cast<std::size_t>(index)]))
                    return addressing_.visibleCoordinate(index);
                if (n - index <= checkeredStep)
                    break;
            }
        return std::nullopt;
    }

    // One random probe, then a scan of every storage index from a random start in a random
    // direction. A grid without cells gives nothing.
    template <class Test>
    std::optional<MatrixCoordinate> randomCoordinateWithCondition(Test&& test) const {
        const std::int64_t n = addressing_.cellCount();
        if (n == 0)
            return std::nullopt;
        const MatrixCoordinate probe = randomCoordinate();
        if (test(get(probe)))
            return probe;
        const auto scan = addressing_.drawScanStart();
        for (std::int64_t k = 0; k < n; ++k) {
            const std::int64_t index = MatrixAddressing::scanIndex(scan, n, k);
            if (test(array_[static_cast<std::size_t>(index)]))
                return addressing_.visibleCoordinate(index);
        }
        return std::nullopt;
    }
    std::optional<MatrixCoordinate> randomEmptyCoordinate() const {
        return randomCoordinateWithCondition([](const Cell& cell) { return !cell.has_value(); });
    }
    std::optional<MatrixCoordinate> randomNonEmptyCoordinate() const {
        return randomCoordinateWithCondition([](const Cell& cell) { return cell.has_value(); });
    }

    // Every cell of the rectangle, row by row.
    void fill(const MatrixRect& rect, const T& with) {
        precondition(rect.startRow <= rect.endRow && rect.startColumn <= rect.endColumn,
                     "fill(rect:with:) needs a rectangle with its ends in order");
        for (std::int64_t y = rect.startRow; y <= rect.endRow; ++y)
            for (std::int64_t x = rect.startColumn; x <= rect.endColumn; ++x)
                set({x, y}, with);
    }
    // The outline: top row, then each inner row's first and last cell, then the bottom row.
    void draw(const MatrixRect& rect, const T& with) {
        precondition(rect.startColumn <= rect.endColumn,
                     "draw(rect:with:) needs a rectangle with its columns in order");
        precondition(rect.endRow >= plat::checkedAdd<std::int64_t>(rect.startRow, 2),
                     "draw(rect:with:) needs a rectangle of at least three rows");
        for (std::int64_t x = rect.startColumn; x <= rect.endColumn; ++x)
            set({x, rect.startRow}, with);
        for (std::int64_t y = rect.startRow + 1; y < rect.endRow; ++y) {
            set({rect.startColumn, y}, with);
            set({rect.endColumn, y}, with);
        }
        for (std::int64_t x = rect.startColumn; x <= rect.endColumn; ++x)
            set({x, rect.endRow}, with);
    }
    void drawLineHorizontal(const MatrixCoordinate& origin, std::int64_t length, const T& with) {
        precondition(length >= 1, "a line needs a length of at least 1");
        for (std::int64_t i = 0; i < length; ++i)
            set({plat::checkedAdd(origin.x, i), origin.y}, with);
    }
    // Elements go to the origin and the cells right of it, until the sequence ends or the
    // next cell is outside the grid; no element is taken for a cell outside.
    template <class Sequence>
    void drawLineHorizontal2(const MatrixCoordinate& origin, Sequence&& with) {
        auto it = std::begin(with);
        const auto end = std::end(with);
        if (it == end)
            return;
        MatrixCoordinate cell = origin;
        set(cell, T(*it));
        for (;;) {
            const MatrixCoordinate next{plat::checkedAdd<std::int64_t>(cell.x, 1), cell.y};
            if (!containsCoordinate(next))
                return;
            ++it;
            if (it == end)
                return;
            set(next, T(*it));
            cell = next;
        }
    }
    std::vector<MatrixPixel<T>> matrixPixels_drawLineHorizontal(const MatrixCoordinate& origin,
                                                                std::int64_t length,
                                                                const T& with) const {
        precondition(length >= 1, "a line needs a length of at least 1");
        precondition(origin.x >= 0 && origin.y >= 0, "a line needs a non-negative origin");
        std::vector<MatrixPixel<T>> pixels;
        for (std::int64_t i = 0; i < length; ++i)
            pixels.push_back({{plat::checkedAdd(origin.x, i), origin.y}, with});
        return pixels;
    }

    // Moves the content by (dx, dy) in visible coordinates; cells left behind get fillElement
    // and content moved past an edge is lost. |dx| and |dy| must not exceed the visible size.
    void shift(std::int64_t dx, std::int64_t dy, const Cell& fillElement) {
        shiftCells(*this, dx, dy, fillElement);
    }
    Matrix shifted(std::int64_t dx, std::int64_t dy, const Cell& fillElement) const {
        Matrix copy = *this;
        copy.shift(dx, dy, fillElement);
        return copy;
    }
    // Moves the content by (dx, dy) with wrap-around; amounts of any size wrap.
    void rot(std::int64_t dx, std::int64_t dy) { rotateCells(*this, dx, dy); }
    Matrix roted(std::int64_t dx, std::int64_t dy) const {
        Matrix copy = *this;
        copy.rot(dx, dy);
        return copy;
    }

    // Copies the other grid's cells where its visible size reaches; the rest is emptied when
    // nilOutRest, else left.
    void fillWithMatrix(const Matrix& other, bool nilOutRest) {
        std::cout << description() << " fillWithMatrix " << other.description() << "\n";
        const MatrixSize visible = size();
        for (std::int64_t y = 0; y < visible.height; ++y)
            for (std::int64_t x = 0; x < visible.width; ++x) {
                const MatrixCoordinate cell{x, y};
                if (other.size().contains(cell))
                    set(cell, other.get(cell));
                else if (nilOutRest)
                    set(cell, std::nullopt);
            }
    }
    // Each cell gets an element with the probability percentage / 100, else is emptied. The
    // percentage must be at least 5.
    template <class Provider>
    void fillWithPercent(double percentage, Provider&& elementProvider) {
        std::cout << "filling matrix(" << size().description() << ") with "
                  << plat::describe(percentage) << " \n";
        precondition(percentage >= 5, "fillWithPercent needs a percentage of at least 5");
        const MatrixSize visible = size();
        for (std::int64_t y = 0; y < visible.height; ++y)
            for (std::int64_t x = 0; x < visible.width; ++x) {
                if (unitDraw() <= percentage / 100)
                    set({x, y}, T(elementProvider()));
                else
                    set({x, y}, std::nullopt);
            }
        std::cout << "fillcount = " << fillCount_ << " == "
                  << plat::describe(static_cast<double>(fillCount_) /
                                    static_cast<double>(addressing_.cellCount()))
                  << "\n";
    }
    void clear() {
        for (auto& cell : array_)
            cell.reset();
        fillCount_ = 0;
    }
    // Visible cell i gets pattern element i mod the pattern's length.
    void fillWithPattern(const std::vector<T>& pattern) {
        const std::int64_t n = addressing_.cellCount();
        if (n == 0)
            return;
        precondition(!pattern.empty(), "fillWithPattern needs a pattern");
        const std::int64_t w = size().width;
        const auto length = static_cast<std::int64_t>(pattern.size());
        for (std::int64_t i = 0; i < n; ++i)
            set({i % w, i / w}, pattern[static_cast<std::size_t>(i % length)]);
    }

    // "Matrix(3,2)".
    std::string description() const { return addressing_.description(); }
    // The title, the column digits, one row per line ("X" filled, "_" empty), ")".
    std::string debugDescription() const {
        std::string text = addressing_.debugHeader();
        const MatrixSize visible = size();
        for (std::int64_t y = 0; y < visible.height; ++y) {
            std::string number = plat::describe(y);
            if (number.size() < 2)
                number.insert(0, 2 - number.size(), ' ');
            text += number + ":";
            for (std::int64_t x = 0; x < visible.width; ++x)
                text += get({x, y}) ? 'X' : '_';
            text += "\n";
        }
        return text + ")\n";
    }

    // Every cell in storage order, empty ones included.
    auto begin() const { return array_.begin(); }
    auto end() const { return array_.end(); }

    // The visible coordinates of the filled cells, taken from a copy made now, in storage
    // order (row-major for an untransformed grid).
    CoordinateIterator makeSetCoordinateIterator() const {
        auto copy = std::make_shared<const Matrix>(*this);
        return CoordinateIterator(
            [copy, index = std::int64_t{0}]() mutable -> std::optional<MatrixCoordinate> {
                const std::int64_t n = copy->addressing_.cellCount();
                while (index < n && !copy->array_[static_cast<std::size_t>(index)])
                    ++index;
                if (index >= n)
                    return std::nullopt;
                return copy->addressing_.visibleCoordinate(index++);
            });
    }

    // Checks that the transform and its inverse agree on every cell.
    void testTranformationCalculation() const requires std::equality_comparable<T> {
        const std::int64_t n = addressing_.cellCount();
        const std::int64_t w = originalSize().width;
        for (std::int64_t i = 0; i < n; ++i) {
            const MatrixCoordinate stored{i % w, i / w};
            const MatrixCoordinate visible = stored.transformed(transform());
            precondition(visible.transformed(inverseTransform()) == stored);
            if (get(visible) != array_[static_cast<std::size_t>(i)]) {
                std::cout << "self.debugDescription = " << debugDescription() << "\n";
                plat::preconditionFailure("");
            }
        }
    }

    friend bool operator==(const Matrix& a, const Matrix& b) requires std::equality_comparable<T> {
        if (!(a.size() == b.size()))
            return false;
        const std::int64_t n = a.addressing_.cellCount();
        for (std::int64_t i = 0; i < n; ++i)
            if (a.getRawIndex(i) != b.getRawIndex(i))
                return false;
        return true;
    }

private:
    void store(std::int64_t index, Cell value) {
        Cell& cell = array_[static_cast<std::size_t>(index)];
        if (!cell && value)
            ++fillCount_;
        else if (cell && !value)
            --fillCount_;
        cell = std::move(value);
    }

    // Uniform in [0, 1]: an integer in 0 ... 2^53 scaled by 2^-53.
    static double unitDraw() {
        constexpr std::uint64_t top = std::uint64_t{1} << 53;
        const std::uint64_t k =
            plat::randomInClosedRange<std::uint64_t>(0, top, plat::systemRandom());
        return static_cast<double>(k) * 0x1p-53;
    }

    MatrixAddressing addressing_;
    std::vector<Cell> array_;
    std::int64_t fillCount_;
};

} // namespace tz
