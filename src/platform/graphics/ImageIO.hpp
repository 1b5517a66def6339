#pragma once
// Image files: destinations that encode one image as PNG or JPEG into data or a file, and
// sources that read PNG and JPEG with their metadata. A failed finalize writes no file.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/URL.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/runtime/Data.hpp"

namespace plat {

inline constexpr std::string_view kUTTypePNG = "public.png";
inline constexpr std::string_view kUTTypeJPEG = "public.jpeg";

inline constexpr std::string_view kCGImagePropertyPNGAuthor = "Author";
inline constexpr std::string_view kCGImagePropertyPNGTitle = "Title";
inline constexpr std::string_view kCGImagePropertyPNGDescription = "Description";
inline constexpr std::string_view kCGImagePropertyPNGSoftware = "Software";
inline constexpr std::string_view kCGImagePropertyExifUserComment = "UserComment";

// The JPEG quality when none is given.
inline constexpr double kDefaultJPEGQuality = 0.9;

// The property dictionary of one image, with its sub-dictionaries as typed fields.
struct CGImageProperties {
    // kCGImagePropertyPNGDictionary: text entries (all text chunks when reading).
    std::optional<std::map<std::string, std::string>> png;
    // kCGImagePropertyExifDictionary.
    std::optional<std::map<std::string, std::string>> exif;
    // kCGImageDestinationLossyCompressionQuality, 0..1 (writing JPEG).
    std::optional<double> lossyCompressionQuality;
    // Read back from a source.
    std::size_t pixelWidth = 0;
    std::size_t pixelHeight = 0;
    bool hasAlpha = false;
};

class CGImageDestination final {
public:
    // nullptr for another type than PNG or JPEG or a count other than 1.
    static std::shared_ptr<CGImageDestination>
    createWithData(std::shared_ptr<Data> data, std::string_view type, std::size_t count);
    // nullptr also when the URL is not a file URL or its folder does not exist.
    static std::shared_ptr<CGImageDestination> createWithURL(const URL& url, std::string_view type,
                                                             std::size_t count);

    void addImage(std::shared_ptr<CGImage> image, const CGImageProperties& properties = {});
    // Encodes and writes; false when no image was added, encoding failed or the file could not
    // be written. The data target is left untouched on failure.
    bool finalize();

    CGImageDestination(std::string type, std::shared_ptr<Data> data,
                       std::optional<std::string> path);

private:
    std::string type_;
    std::shared_ptr<Data> data_;
    std::optional<std::string> path_;
    std::shared_ptr<CGImage> image_;
    CGImageProperties properties_;
    bool finalized_ = false;
};

class CGImageSource final {
public:
    // nullptr when the bytes are not PNG or JPEG.
    static std::shared_ptr<CGImageSource> createWithData(Data data);
    // nullptr when the file cannot be read or is not PNG or JPEG.
    static std::shared_ptr<CGImageSource> createWithURL(const URL& url);

    std::size_t count() const { return 1; }
    // kUTTypePNG or kUTTypeJPEG.
    std::string_view type() const;
    std::optional<CGImageProperties> propertiesAtIndex(std::size_t index) const;
    // nullptr for a bad index or damaged pixel data.
    std::shared_ptr<CGImage> createImageAtIndex(std::size_t index) const;

    explicit CGImageSource(Data data)
        : data_(std::move(data)) {}

private:
    Data data_;
};

} // namespace plat
