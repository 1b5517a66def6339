/*
 * Holds pixels in a BitmapStore and converts between that store, CGImage objects and encoded
 * files. The factories obtain a store first and wrap it only if that succeeded, so a
 * representation they return has one. Reading goes the other way through cgImage(), a snapshot of
 * the store, which representation encodes and colorAt samples.
 */
#include "platform/graphics/NSBitmapImageRep.hpp"

#include "platform/graphics/BitmapStore.hpp"
#include "platform/graphics/ImageCodecs.hpp"
#include "platform/graphics/ImageIO.hpp"

namespace plat {

// The store must not be null. The base class reads its size from the parameter before the
// parameter is moved into store_, and from then on only store_ may be used. A bytesPerRow of 0
// becomes four bytes a pixel, so a width of 100 gives 400.
NSBitmapImageRep::NSBitmapImageRep(std::shared_ptr<detail::BitmapStore> store,
                                   std::size_t bytesPerRow)
    : NSImageRep(
          CGSize{static_cast<CGFloat>(store->width()), static_cast<CGFloat>(store->height())})
    , store_(std::move(store))
    , bytesPerRow_(bytesPerRow ? bytesPerRow : store_->width() * 4) {}

std::shared_ptr<NSBitmapImageRep>
NSBitmapImageRep::create(std::int64_t pixelsWide, std::int64_t pixelsHigh,
                         std::int64_t bitsPerSample, std::int64_t samplesPerPixel, bool hasAlpha,
                         bool isPlanar, NSColorSpaceName colorSpaceName, std::int64_t bytesPerRow,
                         std::int64_t bitsPerPixel) {
    const bool rgb = colorSpaceName == NSColorSpaceName::calibratedRGB ||
                     colorSpaceName == NSColorSpaceName::deviceRGB ||
                     colorSpaceName == NSColorSpaceName::sRGB;
    // Both sides must be positive before the casts to std::size_t below, where a negative number
    // would turn into a huge one. The colour space name serves only for this check and is not
    // passed on.
    if (pixelsWide <= 0 || pixelsHigh <= 0 || bitsPerSample != 8 || samplesPerPixel != 4 ||
        !hasAlpha || isPlanar || !rgb || (bitsPerPixel != 0 && bitsPerPixel != 32))
        return nullptr;
    // A row needs four bytes a pixel: for a width of 10, 39 is refused and 40 or more accepted.
    // The value is kept for bytesPerRow() and not handed to the store.
    if (bytesPerRow != 0 && bytesPerRow < pixelsWide * 4)
        return nullptr;
    auto store = detail::BitmapStore::make(static_cast<std::size_t>(pixelsWide),
                                           static_cast<std::size_t>(pixelsHigh));
    if (!store)
        return nullptr;
    return std::make_shared<NSBitmapImageRep>(std::move(store),
                                              static_cast<std::size_t>(bytesPerRow));
}

std::shared_ptr<NSBitmapImageRep> NSBitmapImageRep::fromCGImage(const CGImage& image) {
    auto store = detail::BitmapStore::fromImage(image);
    if (!store)
        return nullptr;
    return std::make_shared<NSBitmapImageRep>(std::move(store), image.width() * 4);
}

std::shared_ptr<NSBitmapImageRep> NSBitmapImageRep::fromData(const Data& data) {
    auto decoded = detail::decode(data.span());
    if (!decoded || !decoded->image)
        return nullptr;
    return fromCGImage(*decoded->image);
}

std::int64_t NSBitmapImageRep::pixelsWide() const {
    return static_cast<std::int64_t>(store_->width());
}

std::int64_t NSBitmapImageRep::pixelsHigh() const {
    return static_cast<std::int64_t>(store_->height());
}

std::size_t NSBitmapImageRep::bytesPerRow() const {
    return bytesPerRow_;
}

std::shared_ptr<CGImage> NSBitmapImageRep::cgImage() const {
    return store_->snapshot();
}

std::optional<Data>
NSBitmapImageRep::representation(NSBitmapImageFileType type,
                                 const NSBitmapImageRepProperties& properties) const {
    const auto image = cgImage();
    if (!image)
        return std::nullopt;
    // Stays empty for TIFF, BMP and GIF, so the one check after the branches covers unsupported
    // types as well as a failed encoding.
    std::optional<std::vector<std::uint8_t>> bytes;
    if (type == NSBitmapImageFileType::png) {
        bytes = detail::encodePNG(*image, {});
    } else if (type == NSBitmapImageFileType::jpeg) {
        std::optional<std::string> comment;
        if (properties.exifData) {
            // The map is keyed by std::string, and a string_view does not convert to that
            // implicitly.
            const auto it = properties.exifData->find(std::string(kCGImagePropertyExifUserComment));
            if (it != properties.exifData->end())
                comment = it->second;
        }
        bytes = detail::encodeJPEG(
            *image, properties.compressionFactor.value_or(kDefaultJPEGQuality), comment);
    }
    if (!bytes)
        return std::nullopt;
    return Data(std::move(*bytes));
}

NSColorRef NSBitmapImageRep::colorAt(std::int64_t x, std::int64_t y) const {
    // Checked while the coordinates are still signed, since a negative one would wrap in the casts
    // below.
    if (x < 0 || y < 0 || x >= pixelsWide() || y >= pixelsHigh())
        return nullptr;
    const auto p = cgImage()->pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
    // With alpha 0 the colour cannot be recovered and the division below would be by zero.
    if (p[3] == 0)
        return NSColor::colorWithRed(0, 0, 0, 0);
    // Undoes the premultiplication: a stored red of 64 with alpha 128 gives 64/255 divided by
    // 128/255, which is 0.5.
    const CGFloat a = p[3] / 255.0;
    return NSColor::colorWithRed(p[0] / 255.0 / a, p[1] / 255.0 / a, p[2] / 255.0 / a, a);
}

} // namespace plat
