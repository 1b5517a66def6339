#pragma once
// Datrix<T>: the twin of Matrix for grids in which every cell holds a value. Same storage,
// transform, coordinate mapping and searches as Matrix (see Matrix.hpp, MatrixAddressing.hpp),
// without a count of filled cells: every cell counts as set. Reading a storage index at or past
// the cell count stops with "Datrix Index Out of Bounds: <index> of <count>"; writing one is
// ignored. Equality compares the visible sizes and the cells in storage order, as for Matrix.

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
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tz {

template <class T>
class Datrix {
public:
    Datrix(std::int64_t columns, std::int64_t rows, const T& initialElement)
        : addressing_(columns, rows)
        , array_(static_cast<std::size_t>(addressing_.cellCount()), initialElement) {}
    Datrix(const MatrixSize& matrixSize, const T& initialElement)
        : Datrix(matrixSize.width, matrixSize.height, initialElement) {}

    const std::vector<T>& array() const { return array_; }
    const MatrixSize& originalSize() const { return addressing_.originalSize(); }
    const TransformationMatrix& transform() const { return addressing_.transform(); }
    const TransformationMatrix& inverseTransform() const { return addressing_.inverseTransform(); }
    // The visible size.
    const MatrixSize& size() const { return addressing_.size(); }
    void setTransform(const TransformationMatrix& transform) {
        addressing_.setTransform(transform);
    }
    MatrixRect originalRect() const { return addressing_.originalRect(); }

    // Access by visible coordinate.
    T get(const MatrixCoordinate& coordinate) const {
        return array_[static_cast<std::size_t>(addressing_.storageIndex(coordinate))];
    }
    void set(const MatrixCoordinate& coordinate, T value) {
        array_[static_cast<std::size_t>(addressing_.storageIndex(coordinate))] = std::move(value);
    }
    template <class F>
    requires std::invocable<F&, T&>
    void modify(const MatrixCoordinate& coordinate, F&& change) {
        const auto index = static_cast<std::size_t>(addressing_.storageIndex(coordinate));
        T cell = array_[index];
        change(cell);
        array_[index] = std::move(cell);
    }

    // Access by storage index.
    T getRawIndex(std::int64_t rawIndex) const {
        precondition(rawIndex >= 0, "a storage index must not be negative");
        if (rawIndex >= addressing_.cellCount())
            fatal("Datrix Index Out of Bounds: " + plat::describe(rawIndex) + " of " +
                  plat::describe(addressing_.cellCount()));
        return array_[static_cast<std::size_t>(rawIndex)];
    }
    void setRawIndex(std::int64_t rawIndex, T value) {
        precondition(rawIndex >= 0, "a storage index must not be negative");
        if (rawIndex >= addressing_.cellCount())
            return;
        array_[static_cast<std::size_t>(rawIndex)] = std::move(value);
    }
    template <class F>
    requires std::invocable<F&, T&>
    void modifyRawIndex(std::int64_t rawIndex, F&& change) {
        T cell = getRawIndex(rawIndex);
        change(cell);
        setRawIndex(rawIndex, std::move(cell));
    }

    bool containsCoordinate(const MatrixCoordinate& coordinate) const {
        return addressing_.containsCoordinate(coordinate);
    }
    MatrixCoordinate randomCoordinate() const { return addressing_.randomCoordinate(); }

    // As Matrix's: the test gets each cell as a present optional.
    template <class Test>
    std::optional<MatrixCoordinate> firstCoordinateWithCondition(std::int64_t checkeredStep,
                                                                 Test&& testCondition) const {
        precondition(checkeredStep >= 0, "the checkered step must not be negative");
        const std::int64_t n = addressing_.cellCount();
        for (std::int64_t pass = 0; pass < checkeredStep && pass < n; ++pass)
            for (std::int64_t index = pass; index < n; index += checkeredStep) {
                if (testCondition(cellAt(index)))
                    return addressing_.visibleCoordinate(index);
                if (n - index <= checkeredStep)
                    break;
            }
        return std::nullopt;
    }
    template <class Test>
    std::optional<MatrixCoordinate> randomCoordinateWithCondition(Test&& test) const {
        const std::int64_t n = addressing_.cellCount();
        if (n == 0)
            return std::nullopt;
        const MatrixCoordinate probe = randomCoordinate();
        if (test(std::optional<T>(get(probe))))
            return probe;
        const auto scan = addressing_.drawScanStart();
        for (std::int64_t k = 0; k < n; ++k) {
            const std::int64_t index = MatrixAddressing::scanIndex(scan, n, k);
            if (test(cellAt(index)))
                return addressing_.visibleCoordinate(index);
        }
        return std::nullopt;
    }
    // Never finds one: every cell is set.
    std::optional<MatrixCoordinate> randomEmptyCoordinate() const {
        return randomCoordinateWithCondition(
            [](const std::optional<T>& cell) { return !cell.has_value(); });
    }
    // The first random probe.
    std::optional<MatrixCoordinate> randomNonEmptyCoordinate() const {
        return randomCoordinateWithCondition(
            [](const std::optional<T>& cell) { return cell.has_value(); });
    }

    void shift(std::int64_t dx, std::int64_t dy, const T& fillElement) {
        shiftCells(*this, dx, dy, fillElement);
    }
    Datrix shifted(std::int64_t dx, std::int64_t dy, const T& fillElement) const {
        Datrix copy = *this;
        copy.shift(dx, dy, fillElement);
        return copy;
    }
    void rot(std::int64_t dx, std::int64_t dy) { rotateCells(*this, dx, dy); }
    Datrix roted(std::int64_t dx, std::int64_t dy) const {
        Datrix copy = *this;
        copy.rot(dx, dy);
        return copy;
    }

    // Every cell holds the element.
    void fill(const T& with) {
        array_.assign(static_cast<std::size_t>(addressing_.cellCount()), with);
    }
    // Visible cell i gets pattern element i mod the pattern's length.
    void fill(const std::vector<T>& with) {
        const std::int64_t n = addressing_.cellCount();
        if (n == 0)
            return;
        precondition(!with.empty(), "fill(with:) needs a pattern");
        const std::int64_t w = size().width;
        const auto length = static_cast<std::int64_t>(with.size());
        for (std::int64_t i = 0; i < n; ++i)
            set({i % w, i / w}, with[static_cast<std::size_t>(i % length)]);
    }
    // Copies the other grid's cells where its visible size reaches; the rest gets
    // elementForRest when given, else is left.
    void fillWithMatrix(const Datrix& other, const std::optional<T>& elementForRest) {
        std::cout << description() << " fillWithDatrix " << other.description() << "\n";
        const MatrixSize visible = size();
        for (std::int64_t y = 0; y < visible.height; ++y)
            for (std::int64_t x = 0; x < visible.width; ++x) {
                const MatrixCoordinate cell{x, y};
                if (other.size().contains(cell))
                    set(cell, other.get(cell));
                else if (elementForRest)
                    set(cell, *elementForRest);
            }
    }
    // Each cell gets an element with the probability percentage / 100, else elementForRest
    // when given. The percentage must be at least 5.
    template <class Provider>
    void fillWithPercent(double percentage, Provider&& elementProvider,
                         const std::optional<T>& elementForRest) {
        std::cout << "filling matrix(" << size().description() << ") with "
                  << plat::describe(percentage) << " \n";
        precondition(percentage >= 5, "fillWithPercent needs a percentage of at least 5");
        const MatrixSize visible = size();
        for (std::int64_t y = 0; y < visible.height; ++y)
            for (std::int64_t x = 0; x < visible.width; ++x) {
                if (unitDraw() <= percentage / 100)
                    set({x, y}, T(elementProvider()));
                else if (elementForRest)
                    set({x, y}, *elementForRest);
            }
    }

    // "Matrix(3,2)".
    std::string description() const { return addressing_.description(); }
    // The title, the column digits and ")"; the cells are not shown.
    std::string debugDescription() const { return addressing_.debugHeader() + ")\n"; }

    // Every cell in storage order, whatever the transform.
    auto begin() const { return array_.begin(); }
    auto end() const { return array_.end(); }

    // The visible coordinate of every storage index, ascending.
    CoordinateIterator makeSetCoordinateIterator() const {
        auto copy = std::make_shared<const Datrix>(*this);
        return CoordinateIterator(
            [copy, index = std::int64_t{0}]() mutable -> std::optional<MatrixCoordinate> {
                if (index >= copy->addressing_.cellCount())
                    return std::nullopt;
                return copy->addressing_.visibleCoordinate(index++);
            });
    }

    void testTranformationCalculation() const requires std::equality_comparable<T> {
        const std::int64_t n = addressing_.cellCount();
        const std::int64_t w = originalSize().width;
        for (std::int64_t i = 0; i < n; ++i) {
            const MatrixCoordinate stored{i % w, i / w};
            const MatrixCoordinate visible = stored.transformed(transform());
            precondition(visible.transformed(inverseTransform()) == stored);
            if (!(get(visible) == array_[static_cast<std::size_t>(i)])) {
                std::cout << "self.debugDescription = " << debugDescription() << "\n";
                plat::preconditionFailure("");
            }
        }
    }

    friend bool operator==(const Datrix& a, const Datrix& b) requires std::equality_comparable<T> {
        if (!(a.size() == b.size()))
            return false;
        const std::int64_t n = a.addressing_.cellCount();
        for (std::int64_t i = 0; i < n; ++i)
            if (!(a.array_[static_cast<std::size_t>(i)] == b.array_[static_cast<std::size_t>(i)]))
                return false;
        return true;
    }

private:
    std::optional<T> cellAt(std::int64_t index) const {
        return std::optional<T>(array_[static_cast<std::size_t>(index)]);
    }

    // Uniform in [0, 1]: an integer in 0 ... 2^53 scaled by 2^-53, as Matrix draws it.
    static double unitDraw() {
        constexpr std::uint64_t top = std::uint64_t{1} << 53;
        const std::uint64_t k =
            plat::randomInClosedRange<std::uint64_t>(0, top, plat::systemRandom());
        return static_cast<double>(k) * 0x1p-53;
    }

    MatrixAddressing addressing_;
    std::vector<T> array_;
};

} // namespace tz
