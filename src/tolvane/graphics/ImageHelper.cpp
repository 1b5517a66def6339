/*
 * Turns lists of images into animated PNG or GIF output, or into one sheet of tiles, and maps
 * image rotations to affine transforms. The animation functions share one path: playingOrder
 * checks the frames and lays out their sequence, a destination is made for exactly that many
 * images, and addAndFinalize fills and closes it. Refused input is reported and gives false or
 * nothing, whereas createGridImage stops the program on bad input. A GIF made in memory can also
 * pass through patchAnimGif, which works on the raw bytes and inserts a loop block where none is
 * found.
 */
#include "tolvane/graphics/ImageHelper.hpp"

#include <cmath>
#include <cstring>
#include <iostream>
#include <numbers>
#include <string>
#include <string_view>

#include "platform/graphics/ImageIO.hpp"
#include "platform/runtime/Fatal.hpp"
#include "tolvane/graphics/ImageDrawing.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/system/TolvaneLog.hpp"

namespace tz {

namespace {

const plat::Logger& logger() {
    static const plat::Logger log = tolvaneLogger("ImageHelper");
    return log;
}

// Selects the error line, the type identifier and the property slot, so that PNG and GIF share the
// remaining code.
enum class Kind { png, gif };

std::string_view errorLine(Kind kind) {
    return kind == Kind::png ? "Error writing anim png." : "Error writing anim gif.";
}

// Standard output gets just the fixed line for the format; the reason goes to the log.
void reportFailure(Kind kind, std::string_view why) {
    std::cout << errorLine(kind) << std::endl;
    logger().error("%{public}s: %{public}s", std::string(errorLine(kind)), std::string(why));
}

// The frames in playing order, or nothing (with the reason) when they cannot be animated.
std::optional<std::vector<plat::CGImageRef>>
playingOrder(Kind kind, const std::vector<plat::CGImageRef>& frames, double fps, bool bounce) {
    if (frames.empty()) {
        reportFailure(kind, "no frames");
        return std::nullopt;
    }
    // frameProperties divides by fps, so zero, negative and non-finite rates are turned away here.
    if (!std::isfinite(fps) || fps <= 0) {
        reportFailure(kind, "frames per second must be finite and positive");
        return std::nullopt;
    }
    // A missing first frame is caught by !frame in the first round, before front() is
    // dereferenced.
    for (const auto& frame : frames)
        if (!frame || frame->width() != frames.front()->width() ||
            frame->height() != frames.front()->height()) {
            reportFailure(kind, "every frame must have the pixel size of the first");
            return std::nullopt;
        }
    std::vector<plat::CGImageRef> order = frames;
    // Appends the inner frames backwards: A B C D plays as A B C D C B. The first and last frames
    // are not repeated, so neither shows twice in a row when the animation loops. Below 3 frames
    // there is nothing between the ends, and the size check also keeps size() - 2 from wrapping
    // around.
    if (bounce && frames.size() >= 3)
        for (std::size_t i = frames.size() - 2; i >= 1; --i)
            order.push_back(frames[i]);
    return order;
}

plat::CGImageProperties frameProperties(Kind kind, double fps) {
    // The delay is in seconds per frame: 25 frames per second give 0.04.
    const plat::CGImageAnimationProperties timing{1.0 / fps, 0.0};
    plat::CGImageProperties properties;
    if (kind == Kind::png)
        properties.apng = timing;
    else
        properties.gif = timing;
    return properties;
}

std::string_view typeOf(Kind kind) {
    return kind == Kind::png ? plat::kUTTypePNG : plat::kUTTypeGIF;
}

bool addAndFinalize(Kind kind, plat::CGImageDestination& destination,
                    const std::vector<plat::CGImageRef>& order, double fps) {
    const auto properties = frameProperties(kind, fps);
    // The number of images added must match the count given when the destination was created,
    // which is why both come from the same order.
    for (const auto& frame : order)
        destination.addImage(frame, properties);
    if (!destination.finalize()) {
        reportFailure(kind, "the destination could not be finalized");
        return false;
    }
    return true;
}

bool writeFile(Kind kind, const std::vector<plat::CGImageRef>& frames, double fps, bool bounce,
               const plat::URL& to) {
    // Checked before the destination exists, so refused frames leave the target URL untouched.
    const auto order = playingOrder(kind, frames, fps, bounce);
    if (!order)
        return false;
    auto destination = plat::CGImageDestination::createWithURL(to, typeOf(kind), order->size());
    if (!destination) {
        reportFailure(kind, "no destination at " + to.path());
        return false;
    }
    return addAndFinalize(kind, *destination, *order, fps);
}

std::optional<plat::Data> writeData(Kind kind, const std::vector<plat::CGImageRef>& frames,
                                    double fps, bool bounce) {
    const auto order = playingOrder(kind, frames, fps, bounce);
    if (!order)
        return std::nullopt;
    // Shared with the destination, which writes into it; the bytes are complete only after
    // finalize, so they are read after addAndFinalize has succeeded.
    auto data = std::make_shared<plat::Data>();
    auto destination = plat::CGImageDestination::createWithData(data, typeOf(kind), order->size());
    // Unlike writeFile, which reports a missing destination and returns false, this stops the
    // program.
    if (!destination)
        fatal("Optional.forced: CGImageDestinationCreateWithData returned nil");
    if (!addAndFinalize(kind, *destination, *order, fps))
        return std::nullopt;
    return *data;
}

constexpr std::uint8_t loopBlock[19] = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                                        'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};

// Whether the blocks from `at` hold a NETSCAPE2.0 application extension before the trailer.
// Stops at the first block it cannot read, and never reads past the end.
bool hasLoopBlock(std::span<const std::uint8_t> b, std::size_t at) {
    // Steps over a chain of sub-blocks, each led by its length, up to and including the zero
    // length that ends it. The bytes 2, x, y, 0 move p on by 4. A length that runs past the data
    // leaves p beyond the end, which ends this loop and the outer one.
    const auto skipSubBlocks = [&](std::size_t& p) {
        while (p < b.size()) {
            const std::size_t length = b[p++];
            if (length == 0)
                return;
            p += length;
        }
    };
    while (at < b.size()) {
        const std::uint8_t introducer = b[at];
        if (introducer == 0x21) {
            // Makes sure that b[at] can still be read once at has moved past the introducer and
            // the label.
            if (at + 2 >= b.size())
                return false;
            const std::uint8_t label = b[at + 1];
            at += 2;
            // at stands on the length byte, so 12 bytes are needed: that byte and the 11 of the
            // name. The size is tested before memcmp reads them.
            if (label == 0xFF && b[at] == 11 && at + 12 <= b.size() &&
                std::memcmp(b.data() + at + 1, "NETSCAPE2.0", 11) == 0)
                return true;
            // Any other extension is skipped from its first length byte, whatever its label.
            skipSubBlocks(at);
        } else if (introducer == 0x2C) {
            if (at + 10 > b.size())
                return false;
            // An image descriptor takes 10 bytes, and the last one tells whether a local colour
            // table follows and how large it is. For 0x81 the table is 3 << 2 = 12 bytes, that is
            // 4 colours of 3 bytes.
            const std::uint8_t packed = b[at + 9];
            at += 10;
            if (packed & 0x80)
                at += std::size_t{3} << ((packed & 7) + 1);
            at += 1; // the LZW minimum code size
            skipSubBlocks(at);
        } else {
            return false; // the trailer, or something that is no block
        }
    }
    return false;
}

void printPatchProblem(std::string_view problem) {
    std::cout << "patchAnimGif: " << problem << "; the data is left unchanged." << std::endl;
    logger().error("patchAnimGif: %{public}s", std::string(problem));
}

} // namespace

namespace ImageHelper {

bool createAnimatedPng(const std::vector<plat::CGImageRef>& from, double fps, bool bounce,
                       const plat::URL& persistTo) {
    return writeFile(Kind::png, from, fps, bounce, persistTo);
}

bool createAnimatedGif(const std::vector<plat::CGImageRef>& from, double fps, bool bounce,
                       const plat::URL& persistTo) {
    return writeFile(Kind::gif, from, fps, bounce, persistTo);
}

std::optional<plat::Data> createAnimatedPng(const std::vector<plat::CGImageRef>& from, double fps,
                                            bool bounce) {
    return writeData(Kind::png, from, fps, bounce);
}

std::optional<plat::Data> createAnimatedGif(const std::vector<plat::CGImageRef>& from, double fps,
                                            bool bounce, bool patchForBrowsers) {
    auto data = writeData(Kind::gif, from, fps, bounce);
    // When writing failed there is nothing to patch, and the empty result is passed on.
    if (data && patchForBrowsers)
        return patchAnimGif(*data);
    return data;
}

plat::Data patchAnimGif(const plat::Data& data) {
    // The size is tested first so that memcmp stays within the data.
    if (data.size() < 6 || std::memcmp(data.data(), "GIF", 3) != 0) {
        printPatchProblem("the data is no GIF");
        return data;
    }
    if (data.size() < 13) {
        printPatchProblem("the data is shorter than its header (" + std::to_string(data.size()) +
                          " of 13 bytes)");
        return data;
    }
    const std::uint8_t packed = data[10];
    // Bit 7 announces a global colour table and the low three bits give its size. For 0xF7 that is
    // 3 << 8 = 768 bytes, so the first block starts at 13 + 768 = 781.
    const std::size_t table = (packed & 0x80) ? std::size_t{3} << ((packed & 7) + 1) : 0;
    const std::size_t offset = 13 + table;
    if (data.size() < offset) {
        printPatchProblem("the data is shorter than its colour table announces (" +
                          std::to_string(data.size()) + " of " + std::to_string(offset) +
                          " bytes)");
        return data;
    }
    // Data that already loops comes back unchanged, so patching a second time adds nothing.
    if (hasLoopBlock(data.span(), offset))
        return data;
    // The new block goes between the colour table and the first existing block. Placed any
    // earlier, it would break up the header or the table, whose positions are fixed.
    std::vector<std::uint8_t> patched;
    patched.reserve(data.size() + sizeof loopBlock);
    patched.insert(patched.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(offset));
    patched.insert(patched.end(), std::begin(loopBlock), std::end(loopBlock));
    patched.insert(patched.end(), data.begin() + static_cast<std::ptrdiff_t>(offset), data.end());
    return plat::Data(std::move(patched));
}

std::pair<plat::CGImageRef, MatrixSize>
createGridImage(const std::vector<plat::CGImageRef>& images, std::int64_t matrixWidth,
                const std::optional<plat::CGColor>& backgroundColor) {
    if (images.empty())
        fatal("no images to createSpriteMap");
    precondition(matrixWidth > 0, "createGridImage: matrixWidth must be positive");
    for (const auto& image : images)
        precondition(image != nullptr, "createGridImage: every image must be present");
    // The first image sets the tile size for the whole sheet; images of another size are stretched
    // or shrunk to it when drawn.
    const auto tileWidth = static_cast<std::int64_t>(images.front()->width());
    const auto tileHeight = static_cast<std::int64_t>(images.front()->height());
    const auto count = static_cast<std::int64_t>(images.size());
    const std::int64_t columns = matrixWidth;
    // Rounds up so that a partly filled last row still counts: 7 images in 3 columns give (7 + 2)
    // / 3 = 3 rows. The checked arithmetic here and below guards against overflow.
    const std::int64_t rows = plat::checkedAdd(count, columns - 1) / columns;
    const std::int64_t width = plat::checkedMultiply(columns, tileWidth);
    const std::int64_t height = plat::checkedMultiply(rows, tileHeight);
    const auto w = static_cast<plat::CGFloat>(tileWidth);
    const auto h = static_cast<plat::CGFloat>(tileHeight);

    // At scale 1 a point is a pixel, so the sheet measures exactly width x height pixels.
    ImageDrawing drawing(
        plat::CGSize{static_cast<plat::CGFloat>(width), static_cast<plat::CGFloat>(height)}, 1,
        false);
    drawing.startDrawing();
    plat::CGContext& ctx = drawing.ctx();
    // Filled before the images so that it lies behind them. Without a colour, unused cells at the
    // end stay transparent.
    if (backgroundColor) {
        ctx.setFillColor(*backgroundColor);
        ctx.fill(plat::CGRect(0, 0, static_cast<plat::CGFloat>(width),
                              static_cast<plat::CGFloat>(height)));
    }
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t column = i % columns;
        const std::int64_t row = i / columns;
        // Images run from the top left, but y grows upwards, so the row is flipped. With 7 images
        // in 3 columns, image 0 is drawn at y = 2h, image 4 in column 1 at y = h, and image 6 at y
        // = 0.
        ctx.draw(*images[static_cast<std::size_t>(i)],
                 plat::CGRect(static_cast<plat::CGFloat>(column) * w,
                              static_cast<plat::CGFloat>(rows - 1 - row) * h, w, h));
    }
    drawing.endDrawing();
    // The image does not depend on the drawing, which is destroyed on return.
    return {drawing.snapshotAsCgImage(), MatrixSize(columns, rows)};
}

} // namespace ImageHelper

plat::CGAffineTransform transform(ImageRotation rotation) {
    using T = plat::CGAffineTransform;
    constexpr double pi = std::numbers::pi;
    // Negates x, which swaps left and right about the y axis.
    const T mirror = T::scale(-1, 1);
    switch (rotation) {
    case ImageRotation::nune:
        return T::identity;
    case ImageRotation::left:
        return T::rotation(-pi / 2);
    case ImageRotation::leftLeft:
        return T::rotation(pi);
    case ImageRotation::right:
        return T::rotation(pi / 2);
    case ImageRotation::flipped:
        return mirror;
    case ImageRotation::flippedLeft:
        // rotated() puts the rotation before the mirror, and mirroring reverses the sense of a
        // turn. The angles are therefore the negatives of the unflipped cases: turning by pi / 2
        // and then mirroring equals mirroring and then turning by -pi / 2, the angle of left.
        return mirror.rotated(pi / 2);
    case ImageRotation::flippedLeftLeft:
        return mirror.rotated(-pi);
    case ImageRotation::flippedRight:
        return mirror.rotated(-pi / 2);
    }
    // Reached just for a value that is none of the enumerators, such as one cast from an integer.
    fatal("unknown ImageRotation");
}

} // namespace tz
