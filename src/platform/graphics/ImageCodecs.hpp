#pragma once
// Internal to the graphics layer: PNG, JPEG and GIF encoding, PNG and JPEG decoding.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/ImageIO.hpp"

namespace plat::detail {

enum class ImageFormat { png, jpeg };

struct DecodedImage {
    ImageFormat format;
    std::shared_ptr<CGImage> image;
    std::size_t width = 0;
    std::size_t height = 0;
    bool hasAlpha = false;
    std::map<std::string, std::string> pngText;
    std::optional<std::map<std::string, std::string>> exif;
};

std::optional<ImageFormat> sniffFormat(std::span<const std::uint8_t> bytes);

// Text entries are written as uncompressed iTXt chunks, in key order.
std::optional<std::vector<std::uint8_t>> encodePNG(const CGImage& image,
                                                   const std::map<std::string, std::string>& text);
// quality on 0..1; the user comment goes into an EXIF APP1 segment.
std::optional<std::vector<std::uint8_t>> encodeJPEG(const CGImage& image, double quality,
                                                    const std::optional<std::string>& userComment);
// One frame of an animation: its pixels and its delay in seconds (finite, not negative).
struct AnimationFrame {
    const CGImage* image;
    double delay;
};

// Frames of one size as an animated PNG (acTL, fcTL, fdAT chunks written beside libpng's own
// IHDR and IDAT); plays 0 is endless. The text entries go with the default image.
std::optional<std::vector<std::uint8_t>> encodeAPNG(std::span<const AnimationFrame> frames,
                                                    std::uint32_t plays,
                                                    const std::map<std::string, std::string>& text);
// Frames of one size as a GIF89a; a loop count writes the NETSCAPE2.0 block.
std::optional<std::vector<std::uint8_t>> encodeGIF(std::span<const AnimationFrame> frames,
                                                   std::optional<std::uint16_t> loopCount);

// The fraction num / den, both 16 bits and den at least 1, nearest to the delay; among equally
// near ones the smallest denominator.
std::pair<std::uint16_t, std::uint16_t> apngDelayFraction(double seconds);
// The delay in hundredths of a second, rounded, from 1 to 65535.
std::uint16_t gifDelayCentiseconds(double seconds);

// A palette of at most maxColors entries for the pixels (RGB triples), exact when they have no
// more distinct colours, else by median cut weighted by pixel counts; and each pixel's index.
struct QuantizedPixels {
    std::vector<std::array<std::uint8_t, 3>> palette;
    std::vector<std::uint8_t> indexes;
};
QuantizedPixels quantize(std::span<const std::array<std::uint8_t, 3>> pixels,
                         std::size_t maxColors);

// With pixels = false only the header and metadata are read. Pixels are decoded only within
// the limits of kImageDecodingMaximumSide and kImageDecodingMaximumPixels (ImageIO.hpp).
std::optional<DecodedImage> decode(std::span<const std::uint8_t> bytes, bool pixels = true);

// imageDecodingBytes (ImageIO.hpp) of the file at the path.
std::uint64_t decodingBytes(const std::string& path);

} // namespace plat::detail
