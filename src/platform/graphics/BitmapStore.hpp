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

    // nullptr when cairo cannot hold the size (cairoHolds); a want of memory throws
    // std::bad_alloc.
    static std::shared_ptr<BitmapStore> make(std::size_t width, std::size_t height);
    static std::shared_ptr<BitmapStore> fromImage(const CGImage& image);
    ~BitmapStore();

    std::size_t width() const;
    std::size_t height() const;
    // A copy as premultiplied RGBA rows of bytesPerRow bytes (0: width × 4).
    std::shared_ptr<CGImage> snapshot(std::size_t bytesPerRow = 0) const;
};

// Whether cairo can hold pixels of the size: sides of 1 to 32,767, and at most 2 GiB, which
// pixman counts in an int (past that cairo tells of a want of memory, wrongly).
bool cairoHolds(std::size_t width, std::size_t height);

// A cairo surface holding the image's pixels, for painting it; nullptr when cairo cannot hold
// the image's size. A want of memory throws std::bad_alloc.
cairo_surface_t* surfaceFromImage(const CGImage& image);

// Cairo keeps a want of memory in the context and draws nothing more on it; the layer tells it
// as an allocation does, by std::bad_alloc.
void throwIfOutOfMemory(cairo_t* cr);

} // namespace plat::detail
