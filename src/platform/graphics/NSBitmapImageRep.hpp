#pragma once
// Bitmap representations: RGBA, 8 bits per sample, alpha, interleaved; pixels owned here and
// drawn into through NSGraphicsContext::fromBitmapImageRep. Other formats are refused (nullptr).

#include <map>
#include <optional>
#include <string>

#include "platform/graphics/NSColor.hpp"
#include "platform/graphics/NSImageRep.hpp"
#include "platform/runtime/Data.hpp"

namespace plat {

namespace detail {
struct BitmapStore;
}

enum class NSColorSpaceName { calibratedRGB, deviceRGB, sRGB, calibratedWhite, deviceWhite };
enum class NSBitmapImageFileType { tiff = 0, bmp = 1, gif = 2, jpeg = 3, png = 4 };

struct NSBitmapImageRepProperties {
    // JPEG quality 0..1; the encoder's default when absent.
    std::optional<CGFloat> compressionFactor;
    // EXIF entries; only kCGImagePropertyExifUserComment is written.
    std::optional<std::map<std::string, std::string>> exifData;
};

class NSBitmapImageRep final : public NSImageRep {
public:
    // bytesPerRow and bitsPerPixel 0 let the layer choose (width × 4, 32).
    static std::shared_ptr<NSBitmapImageRep>
    create(std::int64_t pixelsWide, std::int64_t pixelsHigh, std::int64_t bitsPerSample,
           std::int64_t samplesPerPixel, bool hasAlpha, bool isPlanar,
           NSColorSpaceName colorSpaceName, std::int64_t bytesPerRow = 0,
           std::int64_t bitsPerPixel = 0);
    static std::shared_ptr<NSBitmapImageRep> fromCGImage(const CGImage& image);
    // A PNG or JPEG; nullptr for anything else.
    static std::shared_ptr<NSBitmapImageRep> fromData(const Data& data);

    std::int64_t pixelsWide() const override;
    std::int64_t pixelsHigh() const override;
    std::size_t bytesPerRow() const;
    std::int64_t bitsPerPixel() const { return 32; }
    std::int64_t samplesPerPixel() const { return 4; }
    std::int64_t bitsPerSample() const { return 8; }
    bool hasAlpha() const { return true; }

    std::shared_ptr<CGImage> cgImage() const override;
    // PNG or JPEG bytes; none for other types or when encoding fails.
    std::optional<Data> representation(NSBitmapImageFileType type,
                                       const NSBitmapImageRepProperties& properties = {}) const;
    // The colour of pixel (x, y), y from the top, unpremultiplied.
    NSColorRef colorAt(std::int64_t x, std::int64_t y) const;

    const std::shared_ptr<detail::BitmapStore>& store() const { return store_; }
    NSBitmapImageRep(std::shared_ptr<detail::BitmapStore> store, std::size_t bytesPerRow);

private:
    std::shared_ptr<detail::BitmapStore> store_;
    std::size_t bytesPerRow_;
};

} // namespace plat
