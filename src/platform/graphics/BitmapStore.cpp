/*
 * Allocates cairo image surfaces of a checked size and converts pixels between cairo's
 * native-endian ARGB32 words and RGBA byte rows. Sizes pass cairoHolds before newSurface
 * allocates, so an impossible size gives nullptr and a want of memory throws. copyInto fills a
 * surface from an image and snapshot goes the other way. A BitmapStore releases its surface in the
 * destructor, while surfaceFromImage hands a bare one to its caller.
 */
#include "platform/graphics/BitmapStore.hpp"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace plat::detail {

namespace {
// Cairo's own limit.
constexpr std::size_t maximumSide = 32767;
} // namespace

// The sides are bounded before the multiplication, so the product cannot wrap. 32,767 × 16,384
// makes 2,147,418,112 bytes and passes; one more row makes 2,147,549,180, past INT_MAX, and fails.
bool cairoHolds(std::size_t width, std::size_t height) {
    return width > 0 && height > 0 && width <= maximumSide && height <= maximumSide &&
           width * 4 * height <= std::size_t{INT_MAX};
}

namespace {

// A new surface of a size cairo holds: a failure is a want of memory.
cairo_surface_t* newSurface(std::size_t width, std::size_t height) {
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    const cairo_status_t status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS)
        return surface;
    // Cairo reports failure through a surface in an error state, not a null pointer, so the failed
    // surface is destroyed too.
    cairo_surface_destroy(surface);
    if (status == CAIRO_STATUS_NO_MEMORY)
        throw std::bad_alloc();
    return nullptr;
}

} // namespace

void throwIfOutOfMemory(cairo_t* cr) {
    if (cairo_status(cr) == CAIRO_STATUS_NO_MEMORY)
        throw std::bad_alloc();
}

std::shared_ptr<BitmapStore> BitmapStore::make(std::size_t width, std::size_t height) {
    if (!cairoHolds(width, height))
        return nullptr;
    cairo_surface_t* surface = newSurface(width, height);
    if (!surface)
        return nullptr;
    std::shared_ptr<BitmapStore> store;
    // Nothing owns the surface until the store takes it, so a throw from make_shared must release
    // it by hand.
    try {
        store = std::make_shared<BitmapStore>();
    } catch (...) {
        cairo_surface_destroy(surface);
        throw;
    }
    store->surface = surface;
    return store;
}

BitmapStore::~BitmapStore() {
    if (surface)
        cairo_surface_destroy(surface);
}

std::size_t BitmapStore::width() const {
    return static_cast<std::size_t>(cairo_image_surface_get_width(surface));
}

std::size_t BitmapStore::height() const {
    return static_cast<std::size_t>(cairo_image_surface_get_height(surface));
}

std::shared_ptr<CGImage> BitmapStore::snapshot(std::size_t bytesPerRow) const {
    cairo_surface_flush(surface);
    const std::size_t w = width(), h = height();
    if (bytesPerRow < w * 4)
        bytesPerRow = w * 4;
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Zero-filled, so the padding of a wide row stays zero: 3 pixels at 16 bytes a row give 12
    // pixel bytes and 4 zeros.
    std::vector<std::uint8_t> out(bytesPerRow * h);
    for (std::size_t y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        std::uint8_t* dst = out.data() + y * bytesPerRow;
        for (std::size_t x = 0; x < w; ++x) {
            // The shifts work on the word's value, whatever the machine's byte order: 0x80402010
            // becomes the bytes 40 20 10 80.
            const std::uint32_t v = src[x];
            dst[4 * x + 0] = static_cast<std::uint8_t>(v >> 16);
            dst[4 * x + 1] = static_cast<std::uint8_t>(v >> 8);
            dst[4 * x + 2] = static_cast<std::uint8_t>(v);
            dst[4 * x + 3] = static_cast<std::uint8_t>(v >> 24);
        }
    }
    return CGImage::fromPremultipliedRGBA(w, h, std::move(out), bytesPerRow);
}

// The surface must be at least as large as the image; both callers create it at the image's own
// size.
static void copyInto(cairo_surface_t* surface, const CGImage& image) {
    cairo_surface_flush(surface);
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (std::size_t y = 0; y < image.height(); ++y) {
        const std::uint8_t* src = image.row(y);
        auto* dst = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (std::size_t x = 0; x < image.width(); ++x, src += 4) {
            // Keep the premultiplied invariant even for odd input.
            const std::uint8_t a = src[3];
            const std::uint32_t r = std::min(src[0], a), g = std::min(src[1], a),
                                b = std::min(src[2], a);
            // The pixel (200, 50, 10, 128) is clamped to (128, 50, 10, 128) and packed as
            // 0x8080320A.
            dst[x] = (std::uint32_t{a} << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Cairo has to be told that its memory was written directly, or it may go on using what it
    // cached.
    cairo_surface_mark_dirty(surface);
}

std::shared_ptr<BitmapStore> BitmapStore::fromImage(const CGImage& image) {
    auto store = make(image.width(), image.height());
    if (store)
        copyInto(store->surface, image);
    return store;
}

// The caller owns the returned surface and must destroy it.
cairo_surface_t* surfaceFromImage(const CGImage& image) {
    if (!cairoHolds(image.width(), image.height()))
        return nullptr;
    cairo_surface_t* surface = newSurface(image.width(), image.height());
    if (surface)
        copyInto(surface, image);
    return surface;
}

} // namespace plat::detail
