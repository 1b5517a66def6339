#pragma once
// The addressing shared by the grids Matrix and Datrix: the storage size fixed at creation, the
// transform from storage to visible coordinates with its inverse, and the visible size.
// Storage is row by row in the storage size; a visible coordinate reaches its cell through the
// inverse transform. The transform is expected to be a turn or mirror of the storage grid (as
// TransformationMatrix::makeDirection builds them); one that maps a visible cell outside the
// storage stops the program instead of reaching past the cells.

#include "tolvane/values/MatrixCoordinate.hpp"
#include "tolvane/values/MatrixRect.hpp"
#include "tolvane/values/MatrixSize.hpp"
#include "tolvane/values/TransformationMatrix.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace tz {

class MatrixAddressing {
public:
    // Columns and rows must not be negative and their product must fit in an Int.
    MatrixAddressing(std::int64_t columns, std::int64_t rows);

    const MatrixSize& originalSize() const { return originalSize_; }
    const TransformationMatrix& transform() const { return transform_; }
    const TransformationMatrix& inverseTransform() const { return inverseTransform_; }
    const MatrixSize& size() const { return size_; }
    std::int64_t cellCount() const { return cellCount_; }

    // Keeps the cells where they are; the transform must have an inverse.
    void setTransform(const TransformationMatrix& transform);

    MatrixRect originalRect() const;
    bool containsCoordinate(const MatrixCoordinate& coordinate) const {
        return size_.contains(coordinate);
    }
    // The storage index of a visible coordinate; outside the visible grid it stops with
    // "Coordinate out of bounds: <coordinate> (<visible size>)".
    std::int64_t storageIndex(const MatrixCoordinate& visible) const;
    // The visible coordinate of a storage index, through the transform.
    MatrixCoordinate visibleCoordinate(std::int64_t storageIndex) const;
    // x drawn first, then y; width and height must be at least 1.
    MatrixCoordinate randomCoordinate() const;

    // "Matrix(3,2)".
    std::string description() const;
    // The first two lines of the debug picture: the title and the column digits.
    std::string debugHeader() const;

    // The start of the scan of randomCoordinateWithCondition after a failed first probe: a
    // start index and a direction, drawn in that order.
    struct ScanStart {
        std::int64_t start;
        bool downward;
    };
    ScanStart drawScanStart() const;

    // The index at position k (0 ... n - 1) of the scan from start in its direction.
    static std::int64_t scanIndex(const ScanStart& scan, std::int64_t n, std::int64_t k);

private:
    MatrixSize originalSize_;
    std::int64_t cellCount_;
    TransformationMatrix transform_ = TransformationMatrix::identity;
    TransformationMatrix inverseTransform_ = TransformationMatrix::identity;
    MatrixSize size_;
};

} // namespace tz
