/*
 * Maps cells between a fixed row-by-row storage and the grid as seen through a transform, so
 * turning or mirroring a grid moves no cell. setTransform sets the matrix, its inverse and the
 * visible size together; storageIndex then goes from visible to stored through the inverse, and
 * visibleCoordinate goes back through the transform. The scan functions turn one random start and
 * direction into an order that reaches each index once.
 */
#include "tolvane/values/MatrixAddressing.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/system/Fatal.hpp"

namespace tz {

using plat::checkedAdd;
using plat::checkedMultiply;

MatrixAddressing::MatrixAddressing(std::int64_t columns, std::int64_t rows)
    : originalSize_(columns, rows)
    , cellCount_(0)
    , size_(columns, rows) {
    // Signs are tested before the product, because two negative sizes would multiply to a
    // plausible count: -2 * -3 = 6.
    precondition(columns >= 0 && rows >= 0, "a grid needs non-negative columns and rows");
    cellCount_ = checkedMultiply(columns, rows);
}

void MatrixAddressing::setTransform(const TransformationMatrix& transform) {
    const auto inverse = transform.inversedTransformationMatrix();
    precondition(inverse.has_value(), "a grid transform must have an inverse");
    transform_ = transform;
    inverseTransform_ = *inverse;
    // A non-zero b marks a transform that exchanges the axes, so a 3 x 2 storage is seen as 2 x 3;
    // a half turn has b = 0 and keeps 3 x 2. With no columns the product is 0 and the size is
    // kept.
    const bool exchangesAxes = checkedMultiply(transform.b, originalSize_.width) != 0;
    size_ = exchangesAxes ? originalSize_.sizeFlipped() : originalSize_;
}

MatrixRect MatrixAddressing::originalRect() const {
    return MatrixRect(0, originalSize_.width - 1, 0, originalSize_.height - 1);
}

std::int64_t MatrixAddressing::storageIndex(const MatrixCoordinate& visible) const {
    if (!size_.contains(visible))
        fatal("Coordinate out of bounds: " + visible.description() + " (" + size_.description() +
              ")");
    const MatrixCoordinate stored = visible.transformed(inverseTransform_);
    precondition(originalSize_.contains(stored),
                 "the grid transform maps a visible cell outside the storage");
    // The row stride is the storage width even when the visible size is flipped: stored (2, 1) in
    // 3 columns is 1 * 3 + 2 = 5.
    return checkedAdd(checkedMultiply(stored.y, originalSize_.width), stored.x);
}

MatrixCoordinate MatrixAddressing::visibleCoordinate(std::int64_t storageIndex) const {
    // Undoes the row-by-row index: 5 in 3 columns gives x = 2, y = 1. The storage width is the
    // divisor, so it must not be 0.
    const MatrixCoordinate stored{storageIndex % originalSize_.width,
                                  storageIndex / originalSize_.width};
    return stored.transformed(transform_);
}

MatrixCoordinate MatrixAddressing::randomCoordinate() const {
    precondition(size_.width >= 1 && size_.height >= 1,
                 "randomCoordinate needs at least one column and one row");
    auto& random = plat::systemRandom();
    const std::int64_t x = plat::randomInClosedRange<std::int64_t>(0, size_.width - 1, random);
    const std::int64_t y = plat::randomInClosedRange<std::int64_t>(0, size_.height - 1, random);
    return {x, y};
}

std::string MatrixAddressing::description() const {
    return "Matrix(" + plat::describe(size_.width) + "," + plat::describe(size_.height) + ")";
}

std::string MatrixAddressing::debugHeader() const {
    std::string text = description() + ": (\n   ";
    for (std::int64_t x = 0; x < size_.width; ++x)
        text += static_cast<char>('0' + x % 10);
    return text + "\n";
}

MatrixAddressing::ScanStart MatrixAddressing::drawScanStart() const {
    auto& random = plat::systemRandom();
    ScanStart scan{};
    // The range is closed at both ends, so the grid needs at least one cell.
    scan.start = plat::randomInClosedRange<std::int64_t>(0, cellCount_ - 1, random);
    scan.downward = plat::randomBool(random);
    return scan;
}

// With n = 5 and start 2, downward gives 1, 0, 4, 3, 2 and upward gives 2, 3, 4, 0, 1. One
// correction by n is enough because start and k both lie in 0 ... n - 1.
std::int64_t MatrixAddressing::scanIndex(const ScanStart& scan, std::int64_t n, std::int64_t k) {
    if (scan.downward) {
        // start - 1, ..., 0, then n - 1, ..., start.
        const std::int64_t index = scan.start - 1 - k;
        return index >= 0 ? index : index + n;
    }
    // start, ..., n - 1, then 0, ..., start - 1.
    const std::int64_t index = scan.start + k;
    return index < n ? index : index - n;
}

} // namespace tz
