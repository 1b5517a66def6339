#include "platform/graphics/ImageIO.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/graphics/ImageCodecs.hpp"

namespace plat {

namespace {
bool supportedType(std::string_view type) {
    return type == kUTTypePNG || type == kUTTypeJPEG;
}
} // namespace

CGImageDestination::CGImageDestination(std::string type, std::shared_ptr<Data> data,
                                       std::optional<std::string> path)
    : type_(std::move(type))
    , data_(std::move(data))
    , path_(std::move(path)) {}

std::shared_ptr<CGImageDestination> CGImageDestination::createWithData(std::shared_ptr<Data> data,
                                                                       std::string_view type,
                                                                       std::size_t count) {
    if (!data || !supportedType(type) || count != 1)
        return nullptr;
    return std::make_shared<CGImageDestination>(std::string(type), std::move(data), std::nullopt);
}

std::shared_ptr<CGImageDestination>
CGImageDestination::createWithURL(const URL& url, std::string_view type, std::size_t count) {
    if (!url.isFileURL() || !supportedType(type) || count != 1)
        return nullptr;
    const std::filesystem::path path(url.path());
    std::error_code error;
    const auto folder =
        path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    if (!std::filesystem::is_directory(folder, error) || std::filesystem::is_directory(path, error))
        return nullptr;
    return std::make_shared<CGImageDestination>(std::string(type), nullptr, path.string());
}

void CGImageDestination::addImage(std::shared_ptr<CGImage> image,
                                  const CGImageProperties& properties) {
    // One image only; later ones are ignored.
    if (image_ || !image)
        return;
    image_ = std::move(image);
    properties_ = properties;
}

bool CGImageDestination::finalize() {
    if (finalized_ || !image_)
        return false;
    finalized_ = true;
    std::optional<std::vector<std::uint8_t>> bytes;
    if (type_ == kUTTypePNG) {
        bytes = detail::encodePNG(*image_,
                                  properties_.png.value_or(std::map<std::string, std::string>{}));
    } else {
        std::optional<std::string> comment;
        if (properties_.exif) {
            const auto it = properties_.exif->find(std::string(kCGImagePropertyExifUserComment));
            if (it != properties_.exif->end())
                comment = it->second;
        }
        bytes = detail::encodeJPEG(
            *image_, properties_.lossyCompressionQuality.value_or(kDefaultJPEGQuality), comment);
    }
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

std::shared_ptr<CGImageSource> CGImageSource::createWithData(Data data) {
    if (!detail::sniffFormat(data.span()))
        return nullptr;
    return std::make_shared<CGImageSource>(std::move(data));
}

std::shared_ptr<CGImageSource> CGImageSource::createWithURL(const URL& url) {
    if (!url.isFileURL())
        return nullptr;
    std::ifstream in(url.path(), std::ios::binary);
    if (!in)
        return nullptr;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad())
        return nullptr;
    return createWithData(Data(std::move(bytes)));
}

std::string_view CGImageSource::type() const {
    return detail::sniffFormat(data_.span()) == detail::ImageFormat::png ? kUTTypePNG : kUTTypeJPEG;
}

std::optional<CGImageProperties> CGImageSource::propertiesAtIndex(std::size_t index) const {
    if (index != 0)
        return std::nullopt;
    const auto decoded = detail::decode(data_.span(), false);
    if (!decoded)
        return std::nullopt;
    CGImageProperties properties;
    properties.pixelWidth = decoded->width;
    properties.pixelHeight = decoded->height;
    properties.hasAlpha = decoded->hasAlpha;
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
