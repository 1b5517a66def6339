#pragma once
// Internal to the graphics layer: the pixels behind contexts and bitmap representations, a cairo
// image surface (native-endian premultiplied ARGB32). Not for the system's code.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/graphics/CGImage.hpp"

namespace plat::detail {

struct BitmapStore {
    cairo_surface_t* surface = nullptr;

    // nullptr when cairo refuses the size.
    static std::shared_ptr<BitmapStore> make(std::size_t width, std::size_t height);
    static std::shared_ptr<BitmapStore> fromImage(const CGImage& image);
    ~BitmapStore();

    std::size_t width() const;
    std::size_t height() const;
    // A copy as premultiplied RGBA rows of bytesPerRow bytes (0: width × 4).
    std::shared_ptr<CGImage> snapshot(std::size_t bytesPerRow = 0) const;
};

// A cairo surface holding the image's pixels, for painting it.
cairo_surface_t* surfaceFromImage(const CGImage& image);

} // namespace plat::detail
