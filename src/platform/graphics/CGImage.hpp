#pragma once
// Immutable bitmap images: RGBA, 8 bits per sample, alpha premultiplied, row 0 at the top.
// Crops share the pixels of the image they were cut from.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/CGColor.hpp"
#include "platform/runtime/Data.hpp"
#include "platform/runtime/Geometry.hpp"

namespace plat {

// The layout of caller-supplied pixel bytes; values as on the platform.
using CGBitmapInfo = std::uint32_t;
inline constexpr CGBitmapInfo kCGImageAlphaNone = 0;
inline constexpr CGBitmapInfo kCGImageAlphaPremultipliedLast = 1;
inline constexpr CGBitmapInfo kCGImageAlphaPremultipliedFirst = 2;
inline constexpr CGBitmapInfo kCGImageAlphaLast = 3;
inline constexpr CGBitmapInfo kCGImageAlphaFirst = 4;
inline constexpr CGBitmapInfo kCGImageAlphaNoneSkipLast = 5;
inline constexpr CGBitmapInfo kCGImageAlphaNoneSkipFirst = 6;
inline constexpr CGBitmapInfo kCGBitmapAlphaInfoMask = 0x1F;
inline constexpr CGBitmapInfo kCGBitmapByteOrderDefault = 0;
inline constexpr CGBitmapInfo kCGBitmapByteOrder32Big = 4u << 12;
inline constexpr CGBitmapInfo kCGBitmapByteOrder32Little = 2u << 12;
inline constexpr CGBitmapInfo kCGBitmapByteOrderMask = 7u << 12;

// Shared pixel storage: tightly laid rows of `bytesPerRow` bytes, RGBA premultiplied.
struct CGImagePixels {
    std::vector<std::uint8_t> bytes;
};

class CGImage final {
public:
    // An image over a copy of the bytes: 8 bits per component, 32 bits per pixel, RGB space.
    // Layouts: RGBA (alpha last, premultiplied or not, or skipped) and, with the 32-bit
    // little-endian byte order, BGRA/BGRX (alpha first or skipped first). nullptr for any other
    // layout, a zero size, short data or a row shorter than width × 4.
    static std::shared_ptr<CGImage> create(std::size_t width, std::size_t height,
                                           std::size_t bitsPerComponent, std::size_t bitsPerPixel,
                                           std::size_t bytesPerRow,
                                           const std::shared_ptr<const CGColorSpace>& space,
                                           CGBitmapInfo bitmapInfo, const std::uint8_t* bytes,
                                           std::size_t byteCount);
    // Premultiplied RGBA rows, top first; bytesPerRow 0 means width × 4.
    static std::shared_ptr<CGImage> fromPremultipliedRGBA(std::size_t width, std::size_t height,
                                                          std::vector<std::uint8_t> bytes,
                                                          std::size_t bytesPerRow = 0);

    std::size_t width() const { return width_; }
    std::size_t height() const { return height_; }
    std::size_t bytesPerRow() const { return bytesPerRow_; }
    std::size_t bitsPerComponent() const { return 8; }
    std::size_t bitsPerPixel() const { return 32; }
    CGBitmapInfo bitmapInfo() const { return kCGImageAlphaPremultipliedLast; }
    std::shared_ptr<const CGColorSpace> colorSpace() const { return CGColorSpace::deviceRGB(); }

    // The premultiplied RGBA bytes of pixel (x, y), y counted from the top row.
    std::array<std::uint8_t, 4> pixel(std::size_t x, std::size_t y) const;
    // Start of row y (from the top) in the shared storage.
    const std::uint8_t* row(std::size_t y) const;
    // All pixels, tightly packed rows from the top, premultiplied RGBA.
    std::vector<std::uint8_t> premultipliedRGBA() const;

    // The part inside rect (top-left pixel space, made integral and clipped to the image);
    // nullptr when nothing is left. Shares the pixels.
    std::shared_ptr<CGImage> cropping(const CGRect& rect) const;

    CGImage(std::shared_ptr<const CGImagePixels> pixels, std::size_t offset, std::size_t width,
            std::size_t height, std::size_t bytesPerRow);

private:
    std::shared_ptr<const CGImagePixels> pixels_;
    std::size_t offset_;
    std::size_t width_;
    std::size_t height_;
    std::size_t bytesPerRow_;
};

using CGImageRef = std::shared_ptr<CGImage>;

} // namespace plat
