#pragma once
// CGImage additions: PNG and JPEG bytes with metadata, PNG files, tiles, pixel sizes, images
// drawn offscreen and images over raw RGBA pixels.
//
// Writers print one warning line on standard output when they fail and answer nothing or
// false; they never hand back partial bytes, and a file is written only when encoding worked.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.hpp"
#include "platform/graphics/CGContext.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/runtime/Data.hpp"
#include "tolvane/values/IntGeometry.hpp"
#include "tolvane/values/MatrixCoordinate.hpp"
#include "tolvane/values/Pixel.hpp"

namespace tz {

IntSize size(const plat::CGImage& image);

// The tile at the grid cell when the image is cut into tiles of the size (top-left pixel
// space). Stops when the size is not positive or the tile misses the image.
plat::CGImageRef extract(const plat::CGImage& image, const MatrixCoordinate& at,
                         const plat::CGSize& size);

// A PNG with the given texts (each only when given); nothing when encoding fails.
std::optional<plat::Data>
tzPngImageData(const plat::CGImageRef& image,
               const std::optional<std::string>& author = std::nullopt,
               const std::optional<std::string>& title = std::nullopt,
               const std::optional<std::string>& description = std::nullopt);
// A JPEG at the encoder's default quality; with retina the EXIF user comment "hithere".
std::optional<plat::Data> tzJpegImageData(const plat::CGImageRef& image, bool retina);
// The PNG straight into the file; true when written.
bool writeAsPng(const plat::CGImageRef& image, const plat::URL& to,
                const std::optional<std::string>& author = std::nullopt,
                const std::optional<std::string>& title = std::nullopt,
                const std::optional<std::string>& description = std::nullopt);

namespace cgImage {

using DrawingClosure = std::function<void(plat::CGContext& context, const plat::CGRect& rect)>;

// An image of the size truncated to whole pixels (bytes per row: the unrounded width times 4,
// truncated), drawn by the closure in the context's y-up space with the rectangle
// (0, 0, size). Stops with the context message when no context can be made.
plat::CGImageRef createImage(const plat::CGSize& size, const DrawingClosure& byDrawing);

// An image over a copy of the pixels (rows from the top, taken as premultiplied). Stops when
// the count is not width × height or the image cannot be made.
plat::CGImageRef fromRGBA32Bitmap(const std::vector<Pixel>& pixels, const IntSize& size);

} // namespace cgImage

} // namespace tz
