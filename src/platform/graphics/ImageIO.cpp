/*
 * Encodes images through a destination and reads them through a source, leaving the pixel formats
 * to the codecs in detail. A destination is created for a fixed type and count, takes its images
 * through addImage, and encodes them together in finalize, which appends to the given Data or
 * replaces the file at the path. A source keeps the encoded bytes and parses them again on each
 * request, so no decoded state is shared between calls. Failures come back as null, nullopt or
 * false.
 */
#include "platform/graphics/ImageIO.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/foundation/FileHandle.hpp"
#include "platform/graphics/ImageCodecs.hpp"

namespace plat {

namespace {
bool supportedType(std::string_view type, std::size_t count) {
    // With zero refused here and finalize demanding exactly count_ images, encoded() can take
    // images_.front() unchecked.
    if (count == 0)
        return false;
    if (type == kUTTypeJPEG)
        return count == 1;
    return type == kUTTypePNG || type == kUTTypeGIF;
}

// Gives nullopt both for an absent count and for an unusable one, so callers run validLoopCount
// first to tell them apart. A fraction is cut off: 2.9 becomes 2.
std::optional<std::uint32_t> loopCountOf(const std::optional<CGImageAnimationProperties>& timing,
                                         double limit) {
    if (!timing || !timing->loopCount)
        return std::nullopt;
    const double loops = *timing->loopCount;
    // The range test must come before the cast, since converting a double that the integer type
    // cannot hold is undefined.
    if (!std::isfinite(loops) || loops < 0 || loops > limit)
        return std::nullopt;
    return static_cast<std::uint32_t>(loops);
}

// An absent count passes, while -1 or NaN fails. Zero passes too, because the optional is tested
// for presence, not for its value.
bool validLoopCount(const std::optional<CGImageAnimationProperties>& timing, double limit) {
    return !timing || !timing->loopCount || loopCountOf(timing, limit);
}

// A missing delay counts as 0 seconds; nullopt means a negative or non-finite one, which
// AnimationFrame does not allow.
std::optional<double> delayOf(const std::optional<CGImageAnimationProperties>& timing) {
    const double delay = timing && timing->delayTime ? *timing->delayTime : 0.0;
    if (!std::isfinite(delay) || delay < 0)
        return std::nullopt;
    return delay;
}
} // namespace

CGImageDestination::CGImageDestination(std::string type, std::shared_ptr<Data> data,
                                       std::optional<std::string> path, std::size_t count)
    : type_(std::move(type))
    , data_(std::move(data))
    , path_(std::move(path))
    , count_(count) {}

std::shared_ptr<CGImageDestination> CGImageDestination::createWithData(std::shared_ptr<Data> data,
                                                                       std::string_view type,
                                                                       std::size_t count) {
    if (!data || !supportedType(type, count))
        return nullptr;
    return std::make_shared<CGImageDestination>(std::string(type), std::move(data), std::nullopt,
                                                count);
}

std::shared_ptr<CGImageDestination>
CGImageDestination::createWithURL(const URL& url, std::string_view type, std::size_t count) {
    if (!url.isFileURL() || !supportedType(type, count))
        return nullptr;
    const std::filesystem::path path(url.path());
    std::error_code error;
    // A bare name such as "a.png" has an empty parent path, so the current directory is checked
    // instead.
    const auto folder =
        path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    if (!std::filesystem::is_directory(folder, error) || std::filesystem::is_directory(path, error))
        return nullptr;
    return std::make_shared<CGImageDestination>(std::string(type), nullptr, path.string(), count);
}

void CGImageDestination::addImage(std::shared_ptr<CGImage> image,
                                  const CGImageProperties& properties) {
    // Refused images are dropped silently; a null one does not count, so finalize still sees the
    // total as short.
    if (finalized_ || !image || images_.size() >= count_)
        return;
    images_.emplace_back(std::move(image), properties);
}

// Needs at least one image. Text, loop count, EXIF comment and quality come from the first image's
// properties, while delays are read from each image.
std::optional<std::vector<std::uint8_t>> CGImageDestination::encoded() const {
    const auto& [first, firstProperties] = images_.front();
    for (const auto& [image, properties] : images_)
        if (image->width() != first->width() || image->height() != first->height())
            return std::nullopt;
    const auto text = firstProperties.png.value_or(std::map<std::string, std::string>{});
    if (type_ == kUTTypePNG) {
        // A single image with APNG properties still goes out as an animation; several images do so
        // even without them.
        if (images_.size() == 1 && !firstProperties.apng)
            return detail::encodePNG(*first, text);
        // acTL counts plays in 31 bits.
        if (!validLoopCount(firstProperties.apng, 2147483647.0))
            return std::nullopt;
        std::vector<detail::AnimationFrame> frames;
        for (const auto& [image, properties] : images_) {
            const auto delay = delayOf(properties.apng);
            if (!delay)
                return std::nullopt;
            // The frame only borrows the pointer; images_ keeps the image alive during encoding.
            frames.push_back({image.get(), *delay});
        }
        // An absent loop count becomes 0, which plays endlessly. A bad count was rejected above,
        // or it would turn endless here as well.
        return detail::encodeAPNG(
            frames, loopCountOf(firstProperties.apng, 2147483647.0).value_or(0), text);
    }
    if (type_ == kUTTypeGIF) {
        if (!validLoopCount(firstProperties.gif, 65535.0))
            return std::nullopt;
        std::vector<detail::AnimationFrame> frames;
        for (const auto& [image, properties] : images_) {
            const auto delay = delayOf(properties.gif);
            if (!delay)
                return std::nullopt;
            frames.push_back({image.get(), *delay});
        }
        // Unlike PNG, an absent count stays absent, so no loop block is requested. The 65535 limit
        // makes the narrowing to 16 bits lossless.
        const auto loops = loopCountOf(firstProperties.gif, 65535.0);
        return detail::encodeGIF(
            frames, loops ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(*loops))
                          : std::nullopt);
    }
    std::optional<std::string> comment;
    if (firstProperties.exif) {
        const auto it = firstProperties.exif->find(std::string(kCGImagePropertyExifUserComment));
        if (it != firstProperties.exif->end())
            comment = it->second;
    }
    return detail::encodeJPEG(
        *first, firstProperties.lossyCompressionQuality.value_or(kDefaultJPEGQuality), comment);
}

bool CGImageDestination::finalize() {
    // A wrong image count fails before finalized_ is set, so the caller can add the missing images
    // and call again.
    if (finalized_ || images_.size() != count_)
        return false;
    // Set before encoding, so a failed encode or write is final: later calls return false and
    // addImage ignores its input.
    finalized_ = true;
    const auto bytes = encoded();
    if (!bytes)
        return false;
    if (data_) {
        data_->append(bytes->data(), bytes->size());
        return true;
    }
    // Written beside the target and renamed, so a failed write leaves no partial file.
    const std::string temporary = *path_ + ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(reinterpret_cast<const char*>(bytes->data()),
                  static_cast<std::streamsize>(bytes->size()));
        // Closing flushes the buffer, so a late write error, such as a full disk, shows only in
        // the test after it.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, *path_, error);
    if (error) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::uint64_t imageDecodingBytes(const URL& url) {
    return url.isFileURL() ? detail::decodingBytes(url.path()) : 0;
}

// Only the format is sniffed here; a damaged body can still yield a source, whose later decoding
// then fails.
std::shared_ptr<CGImageSource> CGImageSource::createWithData(Data data) {
    if (!detail::sniffFormat(data.span()))
        return nullptr;
    return std::make_shared<CGImageSource>(std::move(data));
}

std::shared_ptr<CGImageSource> CGImageSource::createWithURL(const URL& url) {
    if (!url.isFileURL())
        return nullptr;
    try {
        return createWithData(readData(url, kImageFileMaximumBytes));
    } catch (const FileError&) {
        return nullptr;
    }
}

std::string_view CGImageSource::type() const {
    // Creation admits only bytes that sniff as PNG or JPEG, so whatever is not PNG is JPEG.
    return detail::sniffFormat(data_.span()) == detail::ImageFormat::png ? kUTTypePNG : kUTTypeJPEG;
}

std::optional<CGImageProperties> CGImageSource::propertiesAtIndex(std::size_t index) const {
    if (index != 0)
        return std::nullopt;
    // Passing false skips the pixels, so asking for the size costs no full decode.
    const auto decoded = detail::decode(data_.span(), false);
    if (!decoded)
        return std::nullopt;
    CGImageProperties properties;
    properties.pixelWidth = decoded->width;
    properties.pixelHeight = decoded->height;
    properties.hasAlpha = decoded->hasAlpha;
    // Set for a PNG even when it has no text entries, and left unset for a JPEG.
    if (decoded->format == detail::ImageFormat::png)
        properties.png = decoded->pngText;
    properties.exif = decoded->exif;
    return properties;
}

std::shared_ptr<CGImage> CGImageSource::createImageAtIndex(std::size_t index) const {
    if (index != 0)
        return nullptr;
    const auto decoded = detail::decode(data_.span(), true);
    return decoded ? decoded->image : nullptr;
}

} // namespace plat
