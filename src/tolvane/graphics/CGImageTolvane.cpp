/*
 * Converts between images, encoded data, files and raw pixels, and cuts tiles out of images.
 * Encoding to memory and writing to a file follow the same sequence: create a destination for one
 * image, add the image with its properties, then finalize. Failures there are printed or logged
 * and come back as an empty result or false, though a memory destination that cannot be created
 * gives an empty result silently. Failures while cropping, drawing or building from pixels stop
 * the program instead, so those functions return without an error value.
 */
#include "tolvane/graphics/CGImageTolvane.hpp"

#include <cmath>
#include <iostream>

#include "platform/graphics/ImageIO.hpp"
#include "platform/runtime/Fatal.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/system/TolvaneLog.hpp"

namespace tz {

namespace {

// fromRGBA32Bitmap reads the vector as bytes and counts four for each pixel; padding in Pixel
// would shift every colour after the first pixel.
static_assert(sizeof(Pixel) == 4, "pixels are read as packed RGBA bytes");

// Created on first use and then shared, so no logger is built until something fails.
const plat::Logger& logger() {
    static const plat::Logger log = tolvaneLogger("CGImage");
    return log;
}

constexpr std::string_view contextStop =
    "Cannot create context! Try setting environment variable: CGBITMAP_CONTEXT_LOG_ERRORS=YES";

// Only the given texts get a key. An empty string still counts as given, and the PNG dictionary is
// set even when it has no entries.
plat::CGImageProperties pngProperties(const std::optional<std::string>& author,
                                      const std::optional<std::string>& title,
                                      const std::optional<std::string>& description) {
    std::map<std::string, std::string> png;
    if (author)
        png[std::string(plat::kCGImagePropertyPNGAuthor)] = *author;
    if (title)
        png[std::string(plat::kCGImagePropertyPNGTitle)] = *title;
    if (description)
        png[std::string(plat::kCGImagePropertyPNGDescription)] = *description;
    plat::CGImageProperties properties;
    properties.png = std::move(png);
    return properties;
}

std::optional<plat::Data> encoded(const plat::CGImageRef& image, std::string_view type,
                                  const plat::CGImageProperties& properties) {
    // Shared with the destination, which fills it; the contents are returned only after finalize
    // succeeds. The count 1 below matches the single addImage.
    auto data = std::make_shared<plat::Data>();
    auto destination = plat::CGImageDestination::createWithData(data, type, 1);
    if (!destination)
        return std::nullopt;
    destination->addImage(image, properties);
    if (!destination->finalize()) {
        std::cout << "Warning! Could not CGImageDestinationFinalize()" << std::endl;
        logger().error("could not encode an image as %{public}s", std::string(type));
        return std::nullopt;
    }
    return *data;
}

// A whole pixel count from a size side: truncated, finite and in range, or the stop.
std::size_t pixelCount(plat::CGFloat side) {
    const plat::CGFloat truncated = std::trunc(side);
    // Checked before the cast, because converting a NaN or an out-of-range value to an integer is
    // undefined. A side of 10.7 gives 10, while 0.9 truncates to 0 and stops.
    if (!std::isfinite(truncated) || truncated < 1 || truncated >= 9.2233720368547758e18)
        fatal(contextStop);
    return static_cast<std::size_t>(truncated);
}

} // namespace

IntSize size(const plat::CGImage& image) {
    return IntSize(static_cast<std::int64_t>(image.width()),
                   static_cast<std::int64_t>(image.height()));
}

plat::CGImageRef extract(const plat::CGImage& image, const MatrixCoordinate& at,
                         const plat::CGSize& size) {
    precondition(size.width > 0 && size.height > 0, "extract: the tile size must be positive");
    // The coordinate counts tiles, not pixels: at (2, 1) with tiles of 100 by 50 the rectangle
    // starts at (200, 50).
    const plat::CGRect tile(static_cast<plat::CGFloat>(at.x) * size.width,
                            static_cast<plat::CGFloat>(at.y) * size.height, size.width,
                            size.height);
    auto cropped = image.cropping(tile);
    if (!cropped)
        fatal("extract: the tile " + plat::describe(tile) + " misses the image");
    return cropped;
}

std::optional<plat::Data> tzPngImageData(const plat::CGImageRef& image,
                                         const std::optional<std::string>& author,
                                         const std::optional<std::string>& title,
                                         const std::optional<std::string>& description) {
    return encoded(image, plat::kUTTypePNG, pngProperties(author, title, description));
}

std::optional<plat::Data> tzJpegImageData(const plat::CGImageRef& image, bool retina) {
    plat::CGImageProperties properties;
    // The EXIF dictionary is present in both cases and stays empty unless retina is set.
    properties.exif = std::map<std::string, std::string>{};
    if (retina)
        (*properties.exif)[std::string(plat::kCGImagePropertyExifUserComment)] = "hithere";
    return encoded(image, plat::kUTTypeJPEG, properties);
}

bool writeAsPng(const plat::CGImageRef& image, const plat::URL& to,
                const std::optional<std::string>& author, const std::optional<std::string>& title,
                const std::optional<std::string>& description) {
    auto destination = plat::CGImageDestination::createWithURL(to, plat::kUTTypePNG, 1);
    if (!destination) {
        std::cout << "Warning! Could not create destination at \"" << to.path() << "\""
                  << std::endl;
        logger().error("could not create an image destination at %{public}s", to.path());
        return false;
    }
    destination->addImage(image, pngProperties(author, title, description));
    // Adding the image only queues it; the outcome of the write is known here, so true is returned
    // only after this step.
    if (!destination->finalize()) {
        std::cout << "Warning! Could not write image to \"" << to.path() << "\"" << std::endl;
        logger().error("could not write an image to %{public}s", to.path());
        return false;
    }
    return true;
}

namespace cgImage {

plat::CGImageRef createImage(const plat::CGSize& size, const DrawingClosure& byDrawing) {
    const std::size_t width = pixelCount(size.width);
    const std::size_t height = pixelCount(size.height);
    // Taken from the untruncated width, so a row can be longer than its whole pixels need: 10.75
    // gives 10 pixels but 43 bytes.
    const plat::CGFloat rowBytes = std::trunc(size.width * 4);
    // A width that passed pixelCount can still exceed the limit once multiplied by four, so the
    // bound is tested again before the cast.
    if (!(rowBytes < 9.2233720368547758e18))
        fatal(contextStop);
    auto context = plat::CGContext::bitmap(width, height, 8, static_cast<std::size_t>(rowBytes),
                                           plat::CGColorSpace::deviceRGB(),
                                           plat::kCGImageAlphaPremultipliedLast);
    if (!context)
        fatal(contextStop);
    // The closure draws in the size as given, fractions included. It must finish before makeImage,
    // which captures what the context holds at that moment.
    byDrawing(*context, plat::CGRect(0, 0, size.width, size.height));
    return context->makeImage();
}

plat::CGImageRef fromRGBA32Bitmap(const std::vector<Pixel>& pixels, const IntSize& size) {
    // The signs are tested first, since -2 by -3 would otherwise accept six pixels. A zero side is
    // valid here only with an empty vector.
    precondition(
        size.width() >= 0 && size.height() >= 0 &&
            static_cast<std::uint64_t>(pixels.size()) ==
                static_cast<std::uint64_t>(plat::checkedMultiply(size.width(), size.height())),
        "fromRGBA32Bitmap: the pixel count must be width × height");
    const std::size_t byteCount = plat::checkedMultiply(pixels.size(), std::size_t{4});
    // Rows follow each other without padding: 3 by 2 pixels give rows of 12 bytes and 24 bytes in
    // all.
    const std::size_t bytesPerRow =
        static_cast<std::size_t>(plat::checkedMultiply(size.width(), std::int64_t{4}));
    auto image = plat::CGImage::create(
        static_cast<std::size_t>(size.width()), static_cast<std::size_t>(size.height()), 8, 32,
        bytesPerRow, plat::CGColorSpace::deviceRGB(), plat::kCGImageAlphaPremultipliedLast,
        reinterpret_cast<const std::uint8_t*>(pixels.data()), byteCount);
    if (!image)
        fatal("Could not create CGImage");
    return image;
}

} // namespace cgImage

} // namespace tz
