/*
 * Turns caller-supplied pixel bytes into immutable premultiplied RGBA images and hands out rows,
 * pixels, packed copies and crops of them. The layout-aware factory checks the format, converts
 * into tightly packed rows and passes these to the premultiplied one, which moves them into shared
 * storage. Readers find a pixel through a start offset and a row length, so a crop is just another
 * offset and size over the same storage, and that storage lives until the last image using it is
 * gone.
 */
#include "platform/graphics/CGImage.hpp"

#include <cmath>
#include <cstring>

#include "platform/runtime/Fatal.hpp"

namespace plat {

namespace {
std::uint8_t premultiply(std::uint8_t value, std::uint8_t alpha) {
    // The operands are widened to int, so the product cannot overflow. Adding 127 rounds to
    // nearest: 201 at alpha 128 gives 25728, then 25855 / 255 = 101, where plain division would
    // give 100.
    return static_cast<std::uint8_t>((value * alpha + 127) / 255);
}
} // namespace

// Checks nothing: whoever calls it must see to it that offset + (height - 1) × bytesPerRow + width
// × 4 stays within the stored bytes, because row() relies on that.
CGImage::CGImage(std::shared_ptr<const CGImagePixels> pixels, std::size_t offset, std::size_t width,
                 std::size_t height, std::size_t bytesPerRow)
    : pixels_(std::move(pixels))
    , offset_(offset)
    , width_(width)
    , height_(height)
    , bytesPerRow_(bytesPerRow) {}

std::shared_ptr<CGImage> CGImage::fromPremultipliedRGBA(std::size_t width, std::size_t height,
                                                        std::vector<std::uint8_t> bytes,
                                                        std::size_t bytesPerRow) {
    if (bytesPerRow == 0)
        bytesPerRow = width * 4;
    // The last row may lack its padding: 2 × 3 pixels with rows of 12 bytes need 12 × 2 + 8 = 32
    // bytes, not 36.
    if (width == 0 || height == 0 || bytesPerRow < width * 4 ||
        bytes.size() < bytesPerRow * (height - 1) + width * 4)
        return nullptr;
    auto pixels = std::make_shared<CGImagePixels>();
    pixels->bytes = std::move(bytes);
    return std::make_shared<CGImage>(std::move(pixels), 0, width, height, bytesPerRow);
}

std::shared_ptr<CGImage> CGImage::create(std::size_t width, std::size_t height,
                                         std::size_t bitsPerComponent, std::size_t bitsPerPixel,
                                         std::size_t bytesPerRow,
                                         const std::shared_ptr<const CGColorSpace>& space,
                                         CGBitmapInfo bitmapInfo, const std::uint8_t* bytes,
                                         std::size_t byteCount) {
    if (width == 0 || height == 0 || bitsPerComponent != 8 || bitsPerPixel != 32 || !bytes)
        return nullptr;
    if (!space || space->model() != CGColorSpaceModel::rgb)
        return nullptr;
    std::size_t rowBytes = 0, needed = 0;
    // Every product and sum is checked for overflow before byteCount is compared, since a wrapped
    // total would let short data pass. height - 1 cannot wrap because zero was refused above. Two
    // pixels by three with rows of 16 bytes need 16 × 2 + 8 = 40.
    if (__builtin_mul_overflow(width, std::size_t{4}, &rowBytes) || bytesPerRow < rowBytes ||
        __builtin_mul_overflow(bytesPerRow, height - 1, &needed) ||
        __builtin_add_overflow(needed, rowBytes, &needed) || byteCount < needed)
        return nullptr;
    const CGBitmapInfo alpha = bitmapInfo & kCGBitmapAlphaInfoMask;
    const CGBitmapInfo order = bitmapInfo & kCGBitmapByteOrderMask;
    // Byte positions of r, g, b, a in memory; a = -1 when skipped.
    int ri, gi, bi, ai;
    bool premultiplied = true;
    // A little-endian 32-bit word with alpha in its top byte lies in memory as B, G, R, A, hence
    // red at 2 and alpha at 3. Only the alpha-first layouts are taken in this order.
    if (order == kCGBitmapByteOrder32Little) {
        switch (alpha) {
        case kCGImageAlphaPremultipliedFirst:
            ri = 2, gi = 1, bi = 0, ai = 3;
            break;
        case kCGImageAlphaFirst:
            ri = 2, gi = 1, bi = 0, ai = 3, premultiplied = false;
            break;
        case kCGImageAlphaNoneSkipFirst:
            ri = 2, gi = 1, bi = 0, ai = -1;
            break;
        default:
            return nullptr;
        }
    } else if (order == kCGBitmapByteOrderDefault || order == kCGBitmapByteOrder32Big) {
        // Here memory follows the name of the layout: alpha last is R, G, B, A and alpha first is
        // A, R, G, B.
        switch (alpha) {
        case kCGImageAlphaPremultipliedLast:
            ri = 0, gi = 1, bi = 2, ai = 3;
            break;
        case kCGImageAlphaLast:
            ri = 0, gi = 1, bi = 2, ai = 3, premultiplied = false;
            break;
        case kCGImageAlphaNoneSkipLast:
            ri = 0, gi = 1, bi = 2, ai = -1;
            break;
        case kCGImageAlphaPremultipliedFirst:
            ri = 1, gi = 2, bi = 3, ai = 0;
            break;
        case kCGImageAlphaFirst:
            ri = 1, gi = 2, bi = 3, ai = 0, premultiplied = false;
            break;
        case kCGImageAlphaNoneSkipFirst:
            ri = 1, gi = 2, bi = 3, ai = -1;
            break;
        default:
            return nullptr;
        }
    } else {
        return nullptr;
    }
    // This product needs no check of its own: bytesPerRow is at least rowBytes, so it cannot
    // exceed `needed`, which was computed without overflow.
    std::vector<std::uint8_t> out(rowBytes * height);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* src = bytes + y * bytesPerRow;
        std::uint8_t* dst = out.data() + y * rowBytes;
        for (std::size_t x = 0; x < width; ++x, src += 4, dst += 4) {
            // A skipped alpha byte is never read; the pixel becomes opaque, and multiplying by 255
            // would leave its colours as they are.
            const std::uint8_t a = ai < 0 ? 255 : src[ai];
            if (premultiplied) {
                dst[0] = src[ri], dst[1] = src[gi], dst[2] = src[bi];
            } else {
                dst[0] = premultiply(src[ri], a), dst[1] = premultiply(src[gi], a),
                dst[2] = premultiply(src[bi], a);
            }
            dst[3] = a;
        }
    }
    return fromPremultipliedRGBA(width, height, std::move(out), rowBytes);
}

const std::uint8_t* CGImage::row(std::size_t y) const {
    precondition(y < height_, "CGImage row out of range");
    // offset_ leads to the first pixel of this image, which in a crop lies inside the larger one;
    // bytesPerRow_ remains that of the shared storage. The pointer is good only while some image
    // still holds the storage.
    return pixels_->bytes.data() + offset_ + y * bytesPerRow_;
}

std::array<std::uint8_t, 4> CGImage::pixel(std::size_t x, std::size_t y) const {
    // x must be checked against this image's own width: in a crop, a larger x would silently read
    // the neighbouring pixels of the image it was cut from.
    precondition(x < width_ && y < height_, "CGImage pixel out of range");
    const std::uint8_t* p = row(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

std::vector<std::uint8_t> CGImage::premultipliedRGBA() const {
    std::vector<std::uint8_t> out(width_ * height_ * 4);
    // Copied row by row because stored rows may be longer than width × 4, through padding or
    // because this is a crop.
    for (std::size_t y = 0; y < height_; ++y)
        std::memcpy(out.data() + y * width_ * 4, row(y), width_ * 4);
    return out;
}

std::shared_ptr<CGImage> CGImage::cropping(const CGRect& rect) const {
    const CGRect bounds(0, 0, static_cast<CGFloat>(width_), static_cast<CGFloat>(height_));
    // Clipping to the bounds keeps the values non-negative and within the image, as the casts to
    // unsigned below need, and whole numbers mean that those casts drop nothing.
    const CGRect part = rect.integral().intersection(bounds);
    if (part.isNull() || part.isEmpty())
        return nullptr;
    const auto x = static_cast<std::size_t>(part.minX());
    const auto y = static_cast<std::size_t>(part.minY());
    const auto w = static_cast<std::size_t>(part.width());
    const auto h = static_cast<std::size_t>(part.height());
    // Cutting at (2, 3) with rows of 40 bytes adds 3 × 40 + 2 × 4 = 128 to the offset. A crop of a
    // crop adds to the offset already there, so both still point into the one storage.
    return std::make_shared<CGImage>(pixels_, offset_ + y * bytesPerRow_ + x * 4, w, h,
                                     bytesPerRow_);
}

} // namespace plat
