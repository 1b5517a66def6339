#pragma once
// A cell of a grid: column x and row y, both from 0. Moving up adds to y and down subtracts
// from it; where a grid is shown on a view, row 0 is the top row (see TileMatrixDescription).
// Arithmetic stops on overflow.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tz {

struct MatrixSize;
struct TransformationMatrix;

struct MatrixCoordinate {
    enum class Direction { up, left, down, right };
    static constexpr std::array<Direction, 4> allDirections{Direction::up, Direction::left,
                                                            Direction::down, Direction::right};

    std::int64_t x = 0;
    std::int64_t y = 0;

    constexpr MatrixCoordinate() = default;
    constexpr MatrixCoordinate(std::int64_t x, std::int64_t y)
        : x(x)
        , y(y) {}

    static const MatrixCoordinate zero;

    // The cell index y * width + x in a grid of the given size.
    std::int64_t position(const MatrixSize& matrixSize) const;

    MatrixCoordinate coordinateMovedByTo(std::int64_t dx, std::int64_t dy) const;
    MatrixCoordinate coordinateMovedByToX(std::int64_t x, std::int64_t dy) const;
    MatrixCoordinate coordinateMovedByToY(std::int64_t dx, std::int64_t y) const;
    void moveByTo(std::int64_t dx, std::int64_t dy);
    void moveByToX(std::int64_t x, std::int64_t dy);
    void moveByToY(std::int64_t dx, std::int64_t y);

    // The neighbour delta cells away, or nothing when it has a negative coordinate or lies
    // outside the given size. No wrapping, no clamping.
    std::optional<MatrixCoordinate> coordinateTo(Direction direction, std::int64_t delta) const;
    std::optional<MatrixCoordinate> coordinateTo(Direction direction, std::int64_t delta,
                                                 const std::optional<MatrixSize>& matrixSize) const;
    std::optional<MatrixCoordinate> up(std::int64_t delta) const;
    std::optional<MatrixCoordinate> up(std::int64_t delta,
                                       const std::optional<MatrixSize>& matrixSize) const;
    std::optional<MatrixCoordinate> left(std::int64_t delta) const;
    std::optional<MatrixCoordinate> left(std::int64_t delta,
                                         const std::optional<MatrixSize>& matrixSize) const;
    std::optional<MatrixCoordinate> down(std::int64_t delta) const;
    std::optional<MatrixCoordinate> down(std::int64_t delta,
                                         const std::optional<MatrixSize>& matrixSize) const;
    std::optional<MatrixCoordinate> right(std::int64_t delta) const;
    std::optional<MatrixCoordinate> right(std::int64_t delta,
                                          const std::optional<MatrixSize>& matrixSize) const;

    // Moved by (dx, dy), or nothing when it leaves the size or, with a size, reaches an index
    // at or past totalCount. A total count without a size is ignored.
    std::optional<MatrixCoordinate> coordinateMovedBy(std::int64_t dx, std::int64_t dy) const;
    std::optional<MatrixCoordinate> coordinateMovedBy(std::int64_t dx, std::int64_t dy,
                                                      const std::optional<MatrixSize>& matrixSize,
                                                      std::optional<std::int64_t> totalCount) const;

    // The coordinate seen through an integer transform.
    MatrixCoordinate transformed(const TransformationMatrix& transform) const;

    // "MatrixCoordinate(3, 4)".
    std::string description() const;
    // "3_4".
    std::string desc() const;

    friend constexpr bool operator==(const MatrixCoordinate&, const MatrixCoordinate&) = default;
};

inline constexpr MatrixCoordinate MatrixCoordinate::zero{0, 0};

MatrixCoordinate operator+(const MatrixCoordinate& a, const MatrixCoordinate& b);

// A value with the cell it goes to.
template <class T>
struct MatrixPixel {
    MatrixCoordinate coordinate;
    T content;
};

} // namespace tz
