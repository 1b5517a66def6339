// The sprite-map writer of SpriteMapPersistence.

#include "emojis/database/EmojisFile.hpp"
#include "emojis/rendering/SpriteMapBasename.hpp"
#include "emojis/rendering/SpriteMapPersistence.hpp"
#include "emojis/rendering/TextureAtlasPlistHelper.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/graphics/ImageIO.hpp"
#include "tolvane/console/Conso.hpp"
#include "tolvane/graphics/ImageDrawing.hpp"
#include "tolvane/system/FileManagerTolvane.hpp"
#include "tolvane/values/ArrayExtensions.hpp"

#include <filesystem>
#include <system_error>

namespace emojis {

namespace {

using Lrror = SpriteMapPersistence::Lrror;

// Plane 0 of MoApple_160 becomes MoApple_160.0.png, which ends in SuffixFirstPlane. The plist and
// the image files both take their names from here, so they agree.
std::string planeName(const std::string& basename, std::size_t plane) {
    return basename + "." + std::to_string(plane) + ".png";
}

// Refuses, before anything is written, a grid whose planes the reader would not take.
void checkPlaneSizes(std::int64_t columns, std::int64_t tileHeidth, std::size_t count,
                     std::size_t perPlane) {
    const auto side = static_cast<std::int64_t>(plat::kImageDecodingMaximumSide);
    std::uint64_t setBytes = 0;
    // Steps through the planes as the writer will fill them: all are full except perhaps the last.
    for (std::size_t first = 0; first < count; first += perPlane) {
        // Rounds up to whole rows, as _drawSpriteMapImage() does: 30 tiles in 25 columns need (30
        // + 24) / 25 = 2 rows. A part-filled last plane is therefore measured by the rows it uses,
        // not by the full grid.
        const auto rows = static_cast<std::int64_t>(
            (std::min(perPlane, count - first) + static_cast<std::size_t>(columns) - 1) /
            static_cast<std::size_t>(columns));
        // Dividing the limit instead of multiplying the tile counts avoids overflow, and passing
        // this test bounds both factors of the product below. The division needs a tile height of
        // at least 1, which the caller has checked.
        if (columns > side / tileHeidth || rows > side / tileHeidth)
            throw Lrror::error("A plane of " + std::to_string(columns) + "x" +
                               std::to_string(rows) + " tiles of " + std::to_string(tileHeidth) +
                               " px exceeds " + std::to_string(side) + " px a side");
        const auto pixels = static_cast<std::uint64_t>(columns * tileHeidth) *
                            static_cast<std::uint64_t>(rows * tileHeidth);
        // Four bytes per decoded pixel, summed over the planes so far, so a set can be refused for
        // its total even when each plane alone is small enough.
        setBytes += pixels * 4;
        if (pixels > plat::kImageDecodingMaximumPixels ||
            setBytes > SpriteMapPersistence::maximumDecodedSetBytes)
            throw Lrror::error("The planes of " + std::to_string(columns) + "x" +
                               std::to_string(rows) + " tiles of " + std::to_string(tileHeidth) +
                               " px exceed the pixels a sprite map may hold");
    }
}

// Fetches and decodes one emoji's picture. It returns a non-null image or throws, so the drawing
// code can dereference the images without a test of its own.
plat::CGImageRef decodedImage(const EmojiType& emojiType, const Emoji& emoji) {
    const auto data = emojiType.source().pngData(emoji.eid());
    const std::string about =
        " for EmojiType(" + emojiType.code().value() + ") and " + emoji.description();
    if (!data || data->empty())
        throw Lrror::error("📮📮📮 Error: data empty" + about);
    const auto source = plat::CGImageSource::createWithData(*data);
    // The type is tested before decoding, so data in another image format is refused even if the
    // decoder could read it. A missing source and a failed decode both end up as null and share
    // the error below.
    auto image =
        source && source->type() == plat::kUTTypePNG ? source->createImageAtIndex(0) : nullptr;
    if (!image)
        throw Lrror::error("📮📮📮 Error: data not a PNG" + about);
    return image;
}

std::string intSizeText(std::size_t width, std::size_t height) {
    return "IntSize(width: " + std::to_string(width) + ", height: " + std::to_string(height) + ")";
}

} // namespace

// Turns a pixel size into a tile count and hands a square grid for that count to the other
// overload. Only whole tiles count: 2000 x 1000 px with tiles of 160 px gives 12 * 6 = 72, and the
// remaining pixels are dropped.
std::vector<std::string> SpriteMapPersistence::generateAndPersistSpriteMapPngs(
    const plat::URL& outputDir, const tz::IntSize& spriteMapPixelSize, const EmojiType& emojiType,
    std::int64_t tileHeidth, const std::vector<EmojiInfo3>& emojiInfos,
    bool createSpriteMapsPlistsAndUseSubDirsPerType, bool disableInterpolation) {
    // Must come before the divisions, which a height of zero would break.
    if (tileHeidth < 1)
        throw Lrror::error("A tile height below 1: " + std::to_string(tileHeidth));
    const std::int64_t across = spriteMapPixelSize.width() / tileHeidth;
    const std::int64_t down = spriteMapPixelSize.height() / tileHeidth;
    const auto side = static_cast<std::int64_t>(plat::kImageDecodingMaximumSide);
    // The upper bound on each factor also bounds across * down, which is multiplied only after
    // this test.
    if (across < 1 || down < 1 || across > side || down > side)
        throw Lrror::error("A sprite map of " + std::to_string(spriteMapPixelSize.width()) + "x" +
                           std::to_string(spriteMapPixelSize.height()) + " px holds no tile of " +
                           std::to_string(tileHeidth) + " px, or too many");
    return generateAndPersistSpriteMapPngs(outputDir, emojiType, tileHeidth, emojiInfos,
                                           tz::MatrixSize::matrixSizeForSquareMatrix(across * down),
                                           createSpriteMapsPlistsAndUseSubDirsPerType,
                                           disableInterpolation);
}

// Writes a whole set: drops emojis without a picture, checks the plane sizes, splits the rest into
// planes, writes the plist if asked, then draws and writes plane after plane. A throw while one
// plane is being made leaves the files of the earlier planes in place.
std::vector<std::string> SpriteMapPersistence::generateAndPersistSpriteMapPngs(
    const plat::URL& outputDir, const EmojiType& emojiType, std::int64_t tileHeidth,
    const std::vector<EmojiInfo3>& emojiInfos, const tz::MatrixSize& matrixSize,
    bool createSpriteMapsPlistsAndUseSubDirsPerType, bool disableInterpolation) {
    (void)tz::ensureDirExists(*tz::Fm(), outputDir);
    if (matrixSize.width < 1 || matrixSize.height < 1)
        throw Lrror::error("A sprite-map grid below 1x1: " + std::to_string(matrixSize.width) +
                           "x" + std::to_string(matrixSize.height));
    if (tileHeidth < 1)
        throw Lrror::error("A tile height below 1: " + std::to_string(tileHeidth));
    const SpriteMapBasename basename(emojiType.brand(), tileHeidth);
    const std::string b = basename.value();
    const std::int64_t typeHeidth = emojiType.pixelHeidth();

    // Tiles are numbered by position in this list, not in emojiInfos: if the second of three
    // emojis has no image, the third becomes tile 1.
    std::vector<EmojiInfo3> kept;
    for (const auto& info : emojiInfos)
        if (emojiType.source().hasImage(info.emoji().eid()))
            kept.push_back(info);
    if (kept.empty())
        throw Lrror::error("☢️no emojis with images to create spritemap " +
                           basename.description() + " (" + emojiType.code().value() + ")");
    const auto side = static_cast<std::int64_t>(plat::kImageDecodingMaximumSide);
    // Limits both sides before count() is taken from them and before checkPlaneSizes() works with
    // the columns.
    if (matrixSize.width > side || matrixSize.height > side)
        throw Lrror::error("A sprite-map grid above " +
                           std::to_string(plat::kImageDecodingMaximumSide) + " a side");
    const auto perPlane = static_cast<std::size_t>(matrixSize.count());
    checkPlaneSizes(matrixSize.width, tileHeidth, kept.size(), perPlane);
    // With 1,300 emojis and a 25 x 25 grid the groups hold 625, 625 and 50; the last plane is
    // drawn only 2 rows high. The groups must follow the same perPlane that checkPlaneSizes() was
    // given, or other planes would be written than were checked.
    const auto groups = tz::chunk(kept, static_cast<std::int64_t>(perPlane));

    plat::URL planeDir = outputDir;
    if (createSpriteMapsPlistsAndUseSubDirsPerType) {
        const auto h = static_cast<plat::CGFloat>(typeHeidth);
        std::vector<TextureAtlasImageDesc> images;
        for (std::size_t c = 0; c < groups.size(); ++c) {
            TextureAtlasImageDesc image{planeName(b, c),
                                        {static_cast<plat::CGFloat>(matrixSize.width) * h,
                                         static_cast<plat::CGFloat>(matrixSize.height) * h},
                                        {}};
            for (std::size_t e = 0; e < groups[c].size(); ++e) {
                // Tiles run row by row: in 25 columns, tile 27 lies in column 2 of row 1.
                const auto column = static_cast<std::int64_t>(e) % matrixSize.width;
                const auto row = static_cast<std::int64_t>(e) / matrixSize.width;
                image.subimages.push_back({groups[c][e].emoji().eid().filename(),
                                           {},
                                           {0, 0},
                                           emojiType.size(),
                                           {static_cast<plat::CGFloat>(column) * h,
                                            static_cast<plat::CGFloat>(row) * h, h, h},
                                           false,
                                           false});
            }
            images.push_back(std::move(image));
        }
        const plat::Data bytes = TextureAtlasPlistHelper::plistData(images);
        // From here on planeDir is the .atlasc directory, so the PNGs land beside the plist that
        // names them. Without the plist option they go straight into outputDir.
        planeDir = outputDir.appendingPathComponent(b + ".atlasc", true);
        (void)tz::ensureDirExists(*tz::Fm(), planeDir);
        plat::writeData(bytes, planeDir.appendingPathComponent(b + ".plist", false), false);
    }

    const plat::CGFloat tile = static_cast<plat::CGFloat>(tileHeidth);
    std::vector<std::string> names;
    for (std::size_t c = 0; c < groups.size(); ++c) {
        const auto& group = groups[c];
        tz::crint("## " + b + " Chunk[" + std::to_string(c) + "]: " + std::to_string(group.size()) +
                  " images");
        std::vector<plat::CGImageRef> images;
        std::vector<Emoji> emojis;
        images.reserve(group.size());
        // images and emojis are filled in the same order, so one index means the same tile in both
        // and in group.
        for (const auto& info : group) {
            images.push_back(decodedImage(emojiType, info.emoji()));
            emojis.push_back(info.emoji());
        }
        // grid has the rows really drawn, which can be fewer than matrixSize.height in the last
        // plane; the PNG's grid text below must come from it.
        const auto [image, grid] = _drawSpriteMapImage(
            images, matrixSize.width, plat::CGSize{tile, tile}, disableInterpolation);

        // The identifier list stays in outputDir even when the planes go into the .atlasc
        // directory.
        EmojisFile::fromEmojis(emojis).persistTo(
            outputDir.appendingPathComponent(b + "." + std::to_string(c) + ".emojis", false));

        const std::string name = planeName(b, c);
        names.push_back(name);
        const plat::URL file = planeDir.appendingPathComponent(name, false);
        const auto destination = plat::CGImageDestination::createWithURL(file, plat::kUTTypePNG, 1);
        if (!destination)
            throw Lrror::error("Cant create image destination " + file.description());
        // Identifiers joined by single spaces in tile order, with no space at either end; the
        // order is what ties an identifier to its tile.
        std::string description;
        for (std::size_t i = 0; i < group.size(); ++i)
            description += (i == 0 ? "" : " ") + group[i].emoji().eid().string();
        // The PNG's text fields describe the plane: Author holds the grid as columns x rows, 25x2
        // for 50 tiles in 25 columns, Title the brand name and Description the identifiers.
        plat::CGImageProperties properties;
        properties.png = std::map<std::string, std::string>{
            {std::string(plat::kCGImagePropertyPNGSoftware), "Floxwyn"},
            {std::string(plat::kCGImagePropertyPNGAuthor),
             std::to_string(grid.width) + "x" + std::to_string(grid.height)},
            {std::string(plat::kCGImagePropertyPNGTitle), emojiType.brand().name()},
            {std::string(plat::kCGImagePropertyPNGDescription), description},
        };
        destination->addImage(image, properties);
        // Adding the image only queues it; finalize() writes the file, so the size test has to
        // follow.
        if (!destination->finalize())
            throw Lrror::error("Could not generate map to " + file.path());
        std::error_code error;
        // On failure file_size() returns the largest possible value, which would pass as too big;
        // the error test after it rules that out. The order matters, because the call is what sets
        // error. A plane that really is too large is removed before the throw.
        if (std::filesystem::file_size(file.path(), error) > maximumPlaneFileSize && !error) {
            std::filesystem::remove(file.path(), error);
            throw Lrror::error("Could not generate map to " + file.path() + ": above " +
                               std::to_string(maximumPlaneFileSize >> 20) + " MiB");
        }
    }
    // Bare file names in plane order, without the directory they were written to.
    return names;
}

// Draws the images into one picture, each scaled to the tile size, and returns it with the grid
// used. matrixWidth must be at least 1, since the row count divides by it.
std::pair<plat::CGImageRef, tz::MatrixSize> SpriteMapPersistence::_drawSpriteMapImage(
    const std::vector<plat::CGImageRef>& images, std::int64_t matrixWidth,
    const std::optional<plat::CGSize>& tileSize, bool disableInterpolation) {
    // Has to precede front(), which needs an element.
    if (images.empty())
        throw Lrror::error("no images to createSpriteMap");
    const std::size_t w = images.front()->width(), h = images.front()->height();
    // One tile size serves every image, so a picture of another size would be stretched
    // differently from the rest.
    for (const auto& image : images)
        if (image->width() != w || image->height() != h)
            throw Lrror::error("Not all images have the same size! " + intSizeText(w, h) + " VS (" +
                               std::to_string(image->width()) + "x" +
                               std::to_string(image->height()));
    const plat::CGSize tile = tileSize.value_or(
        plat::CGSize{static_cast<plat::CGFloat>(w), static_cast<plat::CGFloat>(h)});
    const auto count = static_cast<std::int64_t>(images.size());
    // Rounds up without adding to count first: in 25 columns, 50 images take 2 rows and 51 take 3.
    const std::int64_t rows = count / matrixWidth + (count % matrixWidth != 0 ? 1 : 0);
    const tz::MatrixSize grid(matrixWidth, rows);
    tz::ImageDrawing drawing(plat::CGSize{static_cast<plat::CGFloat>(matrixWidth) * tile.width,
                                          static_cast<plat::CGFloat>(rows) * tile.height},
                             1, disableInterpolation);
    drawing.startDrawing();
    drawing.draw([&](plat::CGContext& context, const plat::CGRect&, plat::CGFloat) {
        for (std::int64_t i = 0; i < count; ++i) {
            // Core Graphics measures y from the bottom edge, so the row is flipped to put the
            // first images in the top row. In a grid of 2 rows, image 0 is drawn at row 1 of the
            // context.
            const auto at = grid.coordinateForIndex_verticallyFlipped(i);
            context.draw(*images[static_cast<std::size_t>(i)],
                         plat::CGRect(static_cast<plat::CGFloat>(at.x) * tile.width,
                                      static_cast<plat::CGFloat>(at.y) * tile.height, tile.width,
                                      tile.height));
        }
    });
    // Drawing is closed before the snapshot is taken, so the picture holds every tile.
    drawing.endDrawing();
    return {drawing.snapshotAsCgImage(), grid};
}

} // namespace emojis
