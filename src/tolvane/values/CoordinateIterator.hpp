#pragma once
// An iterator of grid cells: each next() gives the next cell of its order, or nothing once the
// order is finished (and nothing on every later call). It owns its state; a copy continues
// independently from the same place.

#include "tolvane/values/MatrixCoordinate.hpp"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tz {

class CoordinateIterator {
public:
    using Step = std::function<std::optional<MatrixCoordinate>()>;

    CoordinateIterator() = default;
    explicit CoordinateIterator(Step step)
        : step_(std::move(step)) {}

    std::optional<MatrixCoordinate> next() {
        if (!step_)
            return std::nullopt;
        auto cell = step_();
        if (!cell)
            step_ = nullptr;
        return cell;
    }

    // The remaining cells; the iterator is finished afterwards.
    std::vector<MatrixCoordinate> collect() {
        std::vector<MatrixCoordinate> cells;
        while (auto cell = next())
            cells.push_back(*cell);
        return cells;
    }

private:
    Step step_;
};

} // namespace tz
