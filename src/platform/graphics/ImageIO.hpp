#pragma once
// Image files: destinations that encode images as PNG, JPEG or GIF into data or a file, and
// sources that read PNG and JPEG with their metadata (a CMYK or YCCK JPEG as RGB, its inks
// taken as inverted, as Photoshop writes them and other readers take them). A failed finalize
// writes no file.
//
// A PNG destination for more than one image, or whose image carries APNG properties, writes an
// animated PNG: every frame the full size of the first, drawn over nothing (blend "source"), its
// delay the fraction with a 16-bit denominator nearest to the delay time, the loop count of
// the first frame (0: endless, the default). The first frame is also the default image, so
// readers without animation show it. A GIF destination writes GIF89a: each frame quantised to
// at most 256 colours, alpha below one half transparent, disposed to the background, its delay
// in hundredths of a second (rounded, at least 1), and a NETSCAPE2.0 loop block when the first
// frame has a loop count.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/URL.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/runtime/Data.hpp"

namespace plat {

inline constexpr std::string_view kUTTypePNG = "public.png";
inline constexpr std::string_view kUTTypeJPEG = "public.jpeg";
inline constexpr std::string_view kUTTypeGIF = "com.compuserve.gif";

inline constexpr std::string_view kCGImagePropertyPNGAuthor = "Author";
inline constexpr std::string_view kCGImagePropertyPNGTitle = "Title";
inline constexpr std::string_view kCGImagePropertyPNGDescription = "Description";
inline constexpr std::string_view kCGImagePropertyPNGSoftware = "Software";
inline constexpr std::string_view kCGImagePropertyExifUserComment = "UserComment";

// Decoding refuses an image whose header claims more pixels on a side or in all than these,
// before anything is allocated for its pixels: it decodes to nothing, like a damaged file
// (images, bitmap representations and sources alike). Reading only the properties is not
// limited.
inline constexpr std::size_t kImageDecodingMaximumSide = 16384;
inline constexpr std::size_t kImageDecodingMaximumPixels = 64'000'000;
// The most a PNG chunk other than the image data may hold once decompressed (text entries,
// profiles); a longer one is skipped, the rest of the file still read. A chunk that claims more
// bytes than the file has makes the file damaged.
inline constexpr std::size_t kPngChunkMaximumBytes = 8u << 20;

// The largest image file a source reads from a URL; a larger one, or anything but a regular
// file (a FIFO, a device, a folder), gives no source, like a damaged file.
inline constexpr std::uint64_t kImageFileMaximumBytes = std::uint64_t{256} << 20;

// The most memory that reading an image file into an image (CGImageSource::createWithURL,
// createImageAtIndex) and drawing that image once into a context hold at a time, told from the
// file's size and header without decoding it: the file's bytes, the pixels of the image and of
// the drawing's copy, and what the decoder keeps beside them (a progressive JPEG's
// coefficients). A header past the decoding limits costs only the file's bytes; a file that is
// not read at all (missing, unreadable, not a regular file, above kImageFileMaximumBytes) 0.
std::uint64_t imageDecodingBytes(const URL& url);

// The JPEG quality when none is given.
inline constexpr double kDefaultJPEGQuality = 0.9;

// The timing entries of an animation frame: kCGImagePropertyAPNGDelayTime and
// kCGImagePropertyAPNGLoopCount in the PNG dictionary, kCGImagePropertyGIFDelayTime and
// kCGImagePropertyGIFLoopCount in the GIF dictionary.
struct CGImageAnimationProperties {
    std::optional<double> delayTime; // seconds
    std::optional<double> loopCount; // 0: endless
};

// The property dictionary of one image, with its sub-dictionaries as typed fields.
struct CGImageProperties {
    // kCGImagePropertyPNGDictionary: text entries. Written as iTXt (UTF-8); read from every
    // tEXt, zTXt and iTXt chunk, before the image data or after it, in UTF-8 (tEXt and zTXt
    // hold Latin-1). Of two entries with one keyword the later in the file wins.
    std::optional<std::map<std::string, std::string>> png;
    // kCGImagePropertyPNGDictionary: the APNG entries (writing).
    std::optional<CGImageAnimationProperties> apng;
    // kCGImagePropertyGIFDictionary (writing).
    std::optional<CGImageAnimationProperties> gif;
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
    // nullptr for another type than PNG, JPEG or GIF, a count of 0, or a JPEG count other
    // than 1.
    static std::shared_ptr<CGImageDestination>
    createWithData(std::shared_ptr<Data> data, std::string_view type, std::size_t count);
    // nullptr also when the URL is not a file URL or its folder does not exist.
    static std::shared_ptr<CGImageDestination> createWithURL(const URL& url, std::string_view type,
                                                             std::size_t count);

    // Images beyond the count are ignored.
    void addImage(std::shared_ptr<CGImage> image, const CGImageProperties& properties = {});
    // Encodes and writes; false when fewer images than the count were added, a frame differs
    // in size from the first, a delay or loop count cannot be stored, encoding failed or the
    // file could not be written. The data target is left untouched on failure.
    bool finalize();

    CGImageDestination(std::string type, std::shared_ptr<Data> data,
                       std::optional<std::string> path, std::size_t count = 1);

private:
    std::string type_;
    std::shared_ptr<Data> data_;
    std::optional<std::string> path_;
    std::size_t count_ = 1;
    std::vector<std::pair<std::shared_ptr<CGImage>, CGImageProperties>> images_;
    bool finalized_ = false;

    std::optional<std::vector<std::uint8_t>> encoded() const;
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
    // nullptr for a bad index or damaged pixel data; a want of memory while decoding (the
    // decoder's own too) throws std::bad_alloc, so it is never taken for a damaged file.
    std::shared_ptr<CGImage> createImageAtIndex(std::size_t index) const;

    explicit CGImageSource(Data data)
        : data_(std::move(data)) {}

private:
    Data data_;
};

} // namespace plat
