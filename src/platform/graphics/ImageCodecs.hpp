#pragma once
// Internal to the graphics layer: PNG and JPEG encoding and decoding.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics/CGImage.hpp"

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
// With pixels = false only the header and metadata are read.
std::optional<DecodedImage> decode(std::span<const std::uint8_t> bytes, bool pixels = true);

} // namespace plat::detail
