#pragma once
// A small RGBA pixel buffer: rows one after another from row 0, four bytes a pixel (red,
// green, blue, alpha). The array must hold at least width x 4 x height bytes (creation stops
// otherwise, as on an overflow of that product). Reading or writing outside the size prints
// "Coordinate ... out of bounds." and changes nothing; such a read gives (0, 0, 0, 0).

#include "tolvane/values/MatrixCoordinate.hpp"
#include "tolvane/values/MatrixSize.hpp"

#include <cstdint>
#include <vector>

namespace emojis {

class ByteArrayImage final {
public:
    struct Color {
        std::uint8_t red;
        std::uint8_t green;
        std::uint8_t blue;
        std::uint8_t alpha;
        Color(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
            : red(red)
            , green(green)
            , blue(blue)
            , alpha(alpha) {}
        friend bool operator==(const Color&, const Color&) = default;
    };

    ByteArrayImage(std::vector<std::uint8_t> array, tz::MatrixSize size);

    std::vector<std::uint8_t> array;
    const tz::MatrixSize size;
    const std::int64_t bytesPerPixel = 4;
    const std::int64_t bytesPerRow;
    const std::int64_t bytesTotal;

    std::int64_t pixelOffset(const tz::MatrixCoordinate& coordinate) const;
    void setPixel(const tz::MatrixCoordinate& coordinate, const Color& to);
    Color getPixel(const tz::MatrixCoordinate& coordinate) const;
    // Every pixel with alpha above 0 becomes opaque red.
    void makeRedWhereAlphaNotZero();

private:
    bool inside(const tz::MatrixCoordinate& coordinate) const;
};

} // namespace emojis
