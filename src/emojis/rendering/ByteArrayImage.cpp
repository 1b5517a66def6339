/*
 * Maps coordinates onto a flat RGBA byte vector and reads or writes pixels there. The constructor
 * checks once that the vector covers the whole size; setPixel and getPixel then turn away outside
 * coordinates before computing an offset, so their four byte accesses carry no check of their own.
 * The vector is public, and it must not be shrunk afterwards, or those accesses would run past its
 * end.
 */
#include "emojis/rendering/ByteArrayImage.hpp"

#include "platform/runtime/Fatal.hpp"
#include "tolvane/system/Fatal.hpp"

#include <iostream>

namespace emojis {

namespace {

std::int64_t rowBytes(const tz::MatrixSize& size) {
    return plat::checkedMultiply<std::int64_t>(4, size.width);
}

} // namespace

// bytesTotal reads the member bytesPerRow, which the header declares earlier and which is
// therefore already set. A 3 x 2 size gives 12 bytes a row and 24 in total.
ByteArrayImage::ByteArrayImage(std::vector<std::uint8_t> array, tz::MatrixSize size)
    : array(std::move(array))
    , size(size)
    , bytesPerRow(rowBytes(size))
    , bytesTotal(plat::checkedMultiply(bytesPerRow, size.height)) {
    // Two negative sides would give a positive product, so the length check alone would not catch
    // them.
    tz::precondition(size.width >= 0 && size.height >= 0,
                     "ByteArrayImage needs a size without negative sides");
    // Every pixel of the size is read and written in place.
    tz::precondition(static_cast<std::int64_t>(this->array.size()) >= bytesTotal,
                     "ByteArrayImage needs an array of at least bytesTotal bytes");
}

// Does no bounds check. With a width of 3, (2, 1) gives 2 x 4 + 1 x 12 = 20.
std::int64_t ByteArrayImage::pixelOffset(const tz::MatrixCoordinate& coordinate) const {
    return plat::checkedAdd(plat::checkedMultiply<std::int64_t>(coordinate.x, 4),
                            plat::checkedMultiply(coordinate.y, bytesPerRow));
}

bool ByteArrayImage::inside(const tz::MatrixCoordinate& coordinate) const {
    if (size.contains(coordinate))
        return true;
    std::cout << "Coordinate " << coordinate.description() << " out of bounds." << std::endl;
    return false;
}

void ByteArrayImage::setPixel(const tz::MatrixCoordinate& coordinate, const Color& to) {
    if (!inside(coordinate))
        return;
    const auto offset = static_cast<std::size_t>(pixelOffset(coordinate));
    array[offset] = to.red;
    array[offset + 1] = to.green;
    array[offset + 2] = to.blue;
    array[offset + 3] = to.alpha;
}

ByteArrayImage::Color ByteArrayImage::getPixel(const tz::MatrixCoordinate& coordinate) const {
    if (!inside(coordinate))
        return Color(0, 0, 0, 0);
    const auto offset = static_cast<std::size_t>(pixelOffset(coordinate));
    return Color(array[offset], array[offset + 1], array[offset + 2], array[offset + 3]);
}

void ByteArrayImage::makeRedWhereAlphaNotZero() {
    for (std::int64_t y = 0; y < size.height; ++y)
        for (std::int64_t x = 0; x < size.width; ++x) {
            const auto offset = static_cast<std::size_t>(pixelOffset({x, y}));
            // Pixels with alpha 0 keep their colour bytes.
            if (array[offset + 3] != 0) {
                array[offset] = 255;
                array[offset + 1] = 0;
                array[offset + 2] = 0;
                array[offset + 3] = 255;
            }
        }
}

} // namespace emojis
