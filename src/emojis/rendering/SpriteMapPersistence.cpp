/*
 * Loads a sprite-map set by walking from the file of plane 0 to its numbered siblings and turning
 * each into a texture. The file names are collected first, then the planes are decoded in order
 * against one shared byte budget. Within a plane the cheap checks come first: file size, header
 * properties, text entries, grid, pixel counts, and only then the decoding. The first failure ends
 * the load with an empty result, so a partial set is never returned.
 */
#include "emojis/rendering/SpriteMapPersistence.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "emojis/rendering/SpriteMapBasename.hpp"
#include "emojis/sources/UInt32sHelpers.hpp"
#include "platform/graphics/ImageIO.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/system/FileManagerTolvane.hpp"
#include "tolvane/text/StringSlicing.hpp"
#include "tolvane/text/StringSplitting.hpp"

#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

namespace emojis {

namespace {

// The logger is built on first use and kept, here for failures of a whole set; planeLogger() takes
// the reason for a single plane. A refused plane therefore leaves one message in each.
const plat::Logger& setLogger() {
    static const plat::Logger log = emojisLogger("SpriteMap");
    return log;
}

const plat::Logger& planeLogger() {
    static const plat::Logger log = emojisLogger("SpriteMapPersistence");
    return log;
}

// A decimal integer with an optional sign; nothing for anything else or a value past 64 bits.
std::optional<std::int64_t> decimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Tested after the sign is removed, so that a lone "+" or "-" is refused as well as empty
    // text.
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // The limit is tested before multiplying, because signed overflow is undefined. With
        // 922337203685477580 read so far, a next digit 7 still fits and 8 is refused. The sign is
        // applied at the end, so the lowest 64-bit value is refused too.
        if (value > (std::numeric_limits<std::int64_t>::max() - (c - '0')) / 10)
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// Columns and rows of an Author text such as 25x25.
std::optional<tz::MatrixSize> gridSize(const std::string& author) {
    // 25x25 splits into two pieces, while 25 or 25x25x1 gives another count and is refused. Zero
    // and negative sides pass here and are turned away by the caller, which also knows the image
    // size.
    const auto pieces = tz::components(author, "x");
    if (pieces.size() != 2)
        return std::nullopt;
    const auto columns = decimal(pieces[0]);
    const auto rows = decimal(pieces[1]);
    if (!columns || !rows)
        return std::nullopt;
    return tz::MatrixSize(*columns, *rows);
}

// Text that is not valid UTF-8 counts as missing. The pointer leads into the map, so it may be
// used only while the map lives.
const std::string* textEntry(const std::map<std::string, std::string>& png, std::string_view key) {
    const auto found = png.find(std::string(key));
    if (found == png.end() || !plat::unicode::isValidUtf8(found->second))
        return nullptr;
    return &found->second;
}

} // namespace

std::optional<SpriteMap> SpriteMapPersistence::loadSpriteMap(const plat::URL& fromIndexZeroPngUrl) {
    const plat::URL& url = fromIndexZeroPngUrl;
    const std::string name = url.lastPathComponent();
    if (!name.ends_with(SpriteMapBasename::SuffixFirstPlane)) {
        setLogger().error("Invalid filename suffix: %s", url.path());
        return std::nullopt;
    }
    const std::string basename = tz::stringUpTo(name, SpriteMapBasename::SuffixFirstPlane);
    const plat::URL folder = url.deletingLastPathComponent();

    std::vector<plat::URL> planes;
    // The first missing number ends the set: with planes 0, 1 and 3 on disk, just 0 and 1 are
    // loaded.
    for (std::int64_t n = 0; n < maximumPlaneCount; ++n) {
        plat::URL plane =
            folder.appendingPathComponent(basename + "." + std::to_string(n) + ".png", false);
        if (!tz::fileExists(*tz::Fm(), plane))
            break;
        planes.push_back(std::move(plane));
    }
    if (planes.empty()) {
        setLogger().error("texturesCount == 0");
        return std::nullopt;
    }

    // The budget is passed by reference and shrinks with each plane. A 4000 x 4000 plane costs
    // 64,000,000 bytes, so 16 such planes fit into the 1,073,741,824 and a 17th fails the set.
    std::uint64_t budget = maximumDecodedSetBytes;
    std::vector<SpriteMapTexture> textures;
    textures.reserve(planes.size());
    for (const auto& plane : planes) {
        auto texture = _loadSpriteMapTexture(plane, budget);
        if (!texture) {
            setLogger().error("cannot load texture from %s", plane.path());
            return std::nullopt;
        }
        textures.push_back(std::move(*texture));
    }
    return SpriteMap(std::move(textures));
}

std::optional<SpriteMapTexture>
SpriteMapPersistence::_loadSpriteMapTexture(const plat::URL& from, std::uint64_t& decodedBudget) {
    const std::string path = from.path();
    const auto refuse = [&path](const char* format) -> std::optional<SpriteMapTexture> {
        planeLogger().error(format, path);
        return std::nullopt;
    };

    std::error_code error;
    // The error_code form reports a missing or unreadable file as a value instead of throwing, so
    // it ends as a logged refusal.
    const auto fileSize = std::filesystem::file_size(path, error);
    if (error || fileSize > maximumPlaneFileSize)
        return refuse("Error: Could not create image from %s");
    const auto source = plat::CGImageSource::createWithURL(from);
    if (!source)
        return refuse("Error: Could not create image from %s");
    const auto properties = source->propertiesAtIndex(0);
    if (!properties)
        return refuse("Error1: Could not get properties from %s");
    // The properties come typed, so "Error2" (not a dictionary) cannot arise.
    if (!properties->png)
        return refuse("Error3: Could not get properties from %s");
    const auto& png = *properties->png;
    const std::string* author = textEntry(png, plat::kCGImagePropertyPNGAuthor);
    if (!author)
        return refuse("Error4: Could not get properties from %s");
    const std::string* description = textEntry(png, plat::kCGImagePropertyPNGDescription);
    if (!description)
        return refuse("Error5: Could not get properties from %s");
    if (!textEntry(png, plat::kCGImagePropertyPNGSoftware))
        return refuse("Error6: Could not get properties from %s");
    const std::string* title = textEntry(png, plat::kCGImagePropertyPNGTitle);
    if (!title)
        return refuse("Error7: Could not get properties from %s");

    // Banned scalars are looked for here because the SpriteMapTexture constructor stops the
    // program on them; a bad file must end as a refusal instead.
    std::vector<EmojiIdentifier> eids;
    bool normalized = true;
    for (const auto& piece : tz::components(*description, " ")) {
        eids.push_back(EmojiIdentifier::fromString(piece));
        normalized = normalized && !anyBanned(eids.back().uint32s());
    }
    const auto grid = gridSize(*author);
    const auto width = static_cast<std::int64_t>(properties->pixelWidth);
    const auto height = static_cast<std::int64_t>(properties->pixelHeight);
    // The missing grid is tested before its sides are read. A grid no larger than the image makes
    // each tile at least one pixel wide and high: 25 columns on 4000 pixels give 160, but on 20
    // pixels they would give 0.
    if (!normalized || !grid || grid->width < 1 || grid->height < 1 || grid->width > width ||
        grid->height > height)
        return refuse("Error8: Could not get properties from %s");

    // The header's size is checked before any pixel is decoded.
    const std::uint64_t pixels = properties->pixelWidth * std::uint64_t{properties->pixelHeight};
    if (properties->pixelWidth > plat::kImageDecodingMaximumSide ||
        properties->pixelHeight > plat::kImageDecodingMaximumSide ||
        pixels > plat::kImageDecodingMaximumPixels || pixels * 4 > decodedBudget)
        return refuse("Error9: Could not instantiate image from %s");
    auto image = source->createImageAtIndex(0);
    if (!image)
        return refuse("Error9: Could not instantiate image from %s");
    // Four bytes are charged per pixel, as in the check above, which has made sure that the
    // subtraction cannot wrap below zero.
    decodedBudget -= pixels * 4;

    return SpriteMapTexture(std::move(image), *grid, std::move(eids), *title);
}

} // namespace emojis
