#pragma once
// An integer affine transform of grid cells: (x, y) becomes (a*x + c*y + tx, b*x + d*y + ty).
// In practice quarter turns, half turns and mirror images with a shift that keeps the cells of a
// grid at 0 or above; makeDirection builds one for each of the eight orientations of a grid.
// Every product and sum stops on overflow.

#include "tolvane/values/MatrixCoordinate.hpp"
#include "tolvane/values/MatrixSize.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tz {

struct TransformationMatrix {
    enum class Direction {
        none,
        left,
        leftLeft,
        right,
        flipHorizontal,
        flipVertical,
        left_FlippedHorizontal,
        right_FlippedHorizontal,
    };
    // Not the declaration order: the sixth and seventh entries are exchanged.
    static constexpr std::array<Direction, 8> allDirections{
        Direction::none,           Direction::left,
        Direction::leftLeft,       Direction::right,
        Direction::flipHorizontal, Direction::left_FlippedHorizontal,
        Direction::flipVertical,   Direction::right_FlippedHorizontal};

    std::int64_t a = 0;
    std::int64_t b = 0;
    std::int64_t c = 0;
    std::int64_t d = 0;
    std::int64_t tx = 0;
    std::int64_t ty = 0;

    // All six entries 0, which is not the identity.
    constexpr TransformationMatrix() = default;
    constexpr TransformationMatrix(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d,
                                   std::int64_t tx, std::int64_t ty)
        : a(a)
        , b(b)
        , c(c)
        , d(d)
        , tx(tx)
        , ty(ty) {}

    static const TransformationMatrix identity;

    static TransformationMatrix makeTranslation(std::int64_t tx, std::int64_t ty);
    // Degrees in steps of 90; any other angle stops the program.
    static TransformationMatrix makeRotation(std::int64_t degrees);
    // Each factor 1 or -1; anything else stops the program.
    static TransformationMatrix makeScale(std::int64_t sx, std::int64_t sy);
    // Maps the cells of a grid of originalMatrixSize one to one onto the grid of the same
    // size, or of width and height exchanged for the four turning directions.
    static TransformationMatrix makeDirection(Direction direction,
                                              const MatrixSize& originalMatrixSize);

    // Applying the result is applying this transform first and other second.
    TransformationMatrix multipliedBy(const TransformationMatrix& other) const;
    // Nothing when the determinant is 0; integer division truncates.
    std::optional<TransformationMatrix> inversedTransformationMatrix() const;

    // Four lines: "TransformationMatrix(", "a,b,0", "c,d,0", "tx,ty,1)".
    std::string description() const;

    friend constexpr bool operator==(const TransformationMatrix&,
                                     const TransformationMatrix&) = default;
};

inline constexpr TransformationMatrix TransformationMatrix::identity{1, 0, 0, 1, 0, 0};

} // namespace tz

template <>
struct std::hash<tz::TransformationMatrix> {
    std::size_t operator()(const tz::TransformationMatrix& transform) const noexcept;
};
