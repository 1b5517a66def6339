/*
 * Moves, turns and mirrors grid cells in exact integer arithmetic. A cell counts as the row vector
 * (x, y, 1) placed left of the matrix, so in a chain of multipliedBy the leftmost matrix acts
 * first. makeDirection chains the basic factories this way, and coordinates and sizes are then
 * passed through the result. Unsupported angles and factors stop the program.
 */
#include "tolvane/values/TransformationMatrix.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/system/Fatal.hpp"

namespace tz {

using plat::checkedAdd;
using plat::checkedDivide;
using plat::checkedMultiply;
using plat::checkedNegate;
using plat::checkedRemainder;
using plat::checkedSubtract;

namespace {

// Angles from -360 up land in 0 to 359: -90 gives 270 and 450 gives 90.
std::int64_t normalizedDegrees(std::int64_t degrees) {
    // The remainder keeps the dividend's sign, so -450 stays -90 and is rejected.
    return checkedRemainder<std::int64_t>(checkedAdd<std::int64_t>(degrees, 360), 360);
}

std::int64_t intSin(std::int64_t degrees) {
    switch (normalizedDegrees(degrees)) {
    case 0:
    case 180:
        return 0;
    case 90:
        return 1;
    case 270:
        return -1;
    default:
        fatal("sin(" + plat::describe(degrees) + ") not possible");
    }
}

std::int64_t intCos(std::int64_t degrees) {
    switch (normalizedDegrees(degrees)) {
    case 0:
        return 1;
    case 90:
    case 270:
        return 0;
    case 180:
        return -1;
    default:
        fatal("cos(" + plat::describe(degrees) + ") not possible");
    }
}

std::int64_t dot(std::int64_t p, std::int64_t q, std::int64_t r, std::int64_t s) {
    return checkedAdd(checkedMultiply(p, q), checkedMultiply(r, s));
}

} // namespace

TransformationMatrix TransformationMatrix::makeTranslation(std::int64_t tx, std::int64_t ty) {
    return {1, 0, 0, 1, tx, ty};
}

TransformationMatrix TransformationMatrix::makeRotation(std::int64_t degrees) {
    if (degrees % 90 != 0)
        fatal("rotation only in 90 degree steps possible");
    const std::int64_t cosine = intCos(degrees);
    const std::int64_t sine = intSin(degrees);
    // Maps (x, y) to (x cos - y sin, x sin + y cos), so 90 degrees takes (2, 1) to (-1, 2).
    return {cosine, sine, checkedNegate(sine), cosine, 0, 0};
}

TransformationMatrix TransformationMatrix::makeScale(std::int64_t sx, std::int64_t sy) {
    // Factors of 1 or -1 keep the determinant at 1 or -1, so the inverse stays in whole numbers.
    if (!((sx == 1 || sx == -1) && (sy == 1 || sy == -1)))
        fatal("scaling is only allowed by an factor of 1 or -1");
    return {sx, 0, 0, sy, 0, 0};
}

TransformationMatrix TransformationMatrix::makeDirection(Direction direction,
                                                         const MatrixSize& originalMatrixSize) {
    const std::int64_t lastColumn = checkedSubtract<std::int64_t>(originalMatrixSize.width, 1);
    const std::int64_t lastRow = checkedSubtract<std::int64_t>(originalMatrixSize.height, 1);
    // Turning or mirroring about (0, 0) can make indexes negative; the closing translation makes
    // them start at 0 again. For 4 by 3 cells, left maps (x, y) to (2 - y, x): (0, 0) goes to (2,
    // 0) and (3, 2) to (0, 3).
    switch (direction) {
    case Direction::none:
        return identity;
    case Direction::left:
        return makeRotation(90).multipliedBy(makeTranslation(lastRow, 0));
    case Direction::leftLeft:
        return makeRotation(180).multipliedBy(makeTranslation(lastColumn, lastRow));
    case Direction::right:
        return makeRotation(270).multipliedBy(makeTranslation(0, lastColumn));
    case Direction::flipHorizontal:
        return makeScale(-1, 1).multipliedBy(makeTranslation(lastColumn, 0));
    case Direction::flipVertical:
        return makeScale(1, -1).multipliedBy(makeTranslation(0, lastRow));
    // The two steps together just swap x and y, so nothing turns negative and no translation is
    // needed.
    case Direction::left_FlippedHorizontal:
        return makeScale(-1, 1).multipliedBy(makeRotation(270));
    case Direction::right_FlippedHorizontal:
        return makeRotation(270)
            .multipliedBy(makeScale(-1, 1))
            .multipliedBy(makeTranslation(lastRow, lastColumn));
    }
    fatal("unknown direction");
}

// Applies this matrix first, then m. The order matters: makeScale(-1, 1) followed by
// makeTranslation(3, 0) takes x = 1 to 2, the reverse order to -4.
TransformationMatrix TransformationMatrix::multipliedBy(const TransformationMatrix& m) const {
    return {dot(a, m.a, b, m.c),
            dot(a, m.b, b, m.d),
            dot(c, m.a, d, m.c),
            dot(c, m.b, d, m.d),
            checkedAdd(dot(tx, m.a, ty, m.c), m.tx),
            checkedAdd(dot(tx, m.b, ty, m.d), m.ty)};
}

std::optional<TransformationMatrix> TransformationMatrix::inversedTransformationMatrix() const {
    const std::int64_t det = checkedSubtract(checkedMultiply(a, d), checkedMultiply(b, c));
    if (det == 0)
        return std::nullopt;
    // The last two entries undo the shift along the turned axes: left for 4 by 3 cells inverts to
    // (y, 2 - x), which takes (2, 0) back to (0, 0).
    return TransformationMatrix{
        checkedDivide(d, det),
        checkedDivide(checkedNegate(b), det),
        checkedDivide(checkedNegate(c), det),
        checkedDivide(a, det),
        checkedDivide(checkedSubtract(checkedMultiply(c, ty), checkedMultiply(d, tx)), det),
        checkedDivide(checkedSubtract(checkedMultiply(b, tx), checkedMultiply(a, ty)), det)};
}

std::string TransformationMatrix::description() const {
    using plat::describe;
    return "TransformationMatrix(\n" + describe(a) + "," + describe(b) + ",0\n" + describe(c) +
           "," + describe(d) + ",0\n" + describe(tx) + "," + describe(ty) + ",1)";
}

MatrixCoordinate MatrixCoordinate::transformed(const TransformationMatrix& t) const {
    return {checkedAdd(dot(t.a, x, t.c, y), t.tx), checkedAdd(dot(t.b, x, t.d, y), t.ty)};
}

MatrixSize MatrixSize::transformed(const TransformationMatrix& t) const {
    // The sums are formed as the turned corner is computed, so their overflow stops.
    const std::int64_t bw = checkedMultiply(t.b, width);
    const std::int64_t dhty = checkedAdd(checkedMultiply(t.d, height), t.ty);
    (void)checkedAdd(bw, dhty);
    // In a quarter turn, mirrored or not, b is nonzero because x feeds the new y, so the sides
    // swap: 4 by 3 becomes 3 by 4. Half turns and plain mirrors have b = 0.
    if (bw != 0)
        return {height, width};
    return {width, height};
}

} // namespace tz

std::size_t
std::hash<tz::TransformationMatrix>::operator()(const tz::TransformationMatrix& t) const noexcept {
    std::size_t seed = 0;
    // Mixing in the shifted seed makes a field's position count, so shifts of (2, 0) and (0, 2)
    // generally hash differently.
    for (const std::int64_t field : {t.a, t.b, t.c, t.d, t.tx, t.ty})
        seed ^=
            std::hash<std::int64_t>{}(field) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}
