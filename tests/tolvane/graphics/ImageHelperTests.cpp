/*
 * Checks the animated PNG and GIF writers, the GIF loop patch, the grid image and the rotation
 * transforms by looking at bytes, decoded pixels and mapped points. Solid frames carry their index
 * in their colour, so a decoded animation turns back into a list of frame numbers that can be
 * compared with the expected order. Frames go through one of four writers into a temporary
 * directory, and a separate reader decodes the file, so no writer is judged by its own code. Emoji
 * tests check real artwork too, and keep pictures only when an environment variable names a
 * directory for them.
 */
#include "tolvane/graphics/ImageHelper.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "platform/foundation/FileHandle.hpp"
#include "platform/graphics/Graphics.hpp"
#include "support/AnimationReader.hpp"
#include "tolvane/graphics/ImageDrawing.hpp"

namespace {

using floxwyn_test::readAnimation;
using plat::CGImage;
using plat::CGImageRef;
using plat::Data;
using plat::URL;
namespace ImageHelper = tz::ImageHelper;

// Owns a new directory for as long as the object lives and removes it with its whole contents at
// the end. Pass it by reference: a copy would hold the same path and remove the directory when the
// copy dies.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/tz_image_helper_XXXXXX";
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
        // The result points into that array and is copied into path_ before the array goes out of
        // scope.
        path_ = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Where pictures for eyes go: FLOXWYN_IMAGE_SAMPLES, else nowhere.
std::optional<std::string> samplesDir() {
    const char* dir = std::getenv("FLOXWYN_IMAGE_SAMPLES");
    if (!dir)
        return std::nullopt;
    // An existing directory is no error here, so several tests and repeated runs can share it.
    std::filesystem::create_directories(dir);
    return std::string(dir);
}

// The five colours must stay distinct, since frameIndexOf recognises a frame by its colour alone.
// Frame numbers index this table, so they have to lie between 0 and 4.
const std::uint8_t frameColours[5][3] = {
    {230, 30, 30}, {30, 200, 30}, {30, 30, 230}, {240, 200, 20}, {120, 40, 160}};

// Frame i: its own colour, with a clear corner pixel.
CGImageRef solidFrame(int i, std::size_t w = 12, std::size_t h = 10) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            // The first pixel is the clear one. Its colour bytes are zero as well, because
            // premultiplied colour cannot exceed alpha; at alpha 255 the table's colours go in
            // unchanged.
            if (x == 0 && y == 0)
                bytes.insert(bytes.end(), {0, 0, 0, 0});
            else
                bytes.insert(bytes.end(),
                             {frameColours[i][0], frameColours[i][1], frameColours[i][2], 255});
        }
    return CGImage::fromPremultipliedRGBA(w, h, std::move(bytes));
}

// Takes at most five, the number of rows in frameColours.
std::vector<CGImageRef> solidFrames(int n) {
    std::vector<CGImageRef> frames;
    for (int i = 0; i < n; ++i)
        frames.push_back(solidFrame(i));
    return frames;
}

// The index of the frame colour a read frame shows at (1, 1), or -1.
int frameIndexOf(const floxwyn_test::ReadFrame& frame) {
    // Skips one full row and one pixel at four bytes each: with a width of 12 this is byte 52.
    // Pixel (0, 0) would not do, because it is clear in every solid frame.
    const std::uint8_t* p = frame.rgba.data() + (frame.width + 1) * 4;
    for (int i = 0; i < 5; ++i)
        if (std::memcmp(p, frameColours[i], 3) == 0)
            return i;
    // A colour that is even one step off matches no entry, so -1 also reports inexact colours.
    return -1;
}

// A file that cannot be opened reads as an empty string, so a deleted file fails a comparison with
// its old text.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One emoji of Debian's colour emoji font, drawn into a side × side image.
CGImageRef emojiImage(const std::string& emoji, double side, double angle = 0) {
    tz::ImageDrawing drawing({side, side}, 1, false);
    drawing.startDrawing();
    plat::NSTextAttributes attributes;
    attributes.font = plat::NSFont::named("Noto Color Emoji", side * 0.7);
    auto& ctx = drawing.ctx();
    // The origin moves to the centre before the rotation, so the emoji turns about the middle of
    // the image. Starting the text at minus half its measured size then centres it on that point.
    // In the other order the angle would also swing the centre around the corner.
    ctx.translateBy(side / 2, side / 2);
    ctx.rotate(angle);
    const auto size = plat::sizeWithAttributes(emoji, attributes);
    plat::drawAtPoint(emoji, {-size.width / 2, -size.height / 2}, attributes);
    drawing.endDrawing();
    return drawing.snapshotAsCgImage();
}

// Looks for one nearly opaque pixel whose three channels are not all equal. A blank image or a
// black and white glyph has no such pixel and gives false.
bool hasColour(const CGImage& image) {
    for (std::size_t y = 0; y < image.height(); ++y)
        for (std::size_t x = 0; x < image.width(); ++x) {
            const auto p = image.pixel(x, y);
            if (p[3] > 200 && (p[0] != p[1] || p[1] != p[2]))
                return true;
        }
    return false;
}

// Pairs each format with the two ways of calling it: one returns the bytes, the other writes to a
// URL.
enum class Writer { pngData, pngFile, gifData, gifFile };

// Writes with the writer and reads the result back with Pillow.
std::optional<floxwyn_test::ReadAnimation> writeAndRead(Writer writer,
                                                        const std::vector<CGImageRef>& frames,
                                                        double fps, bool bounce,
                                                        const TempDir& dir) {
    // The format is needed twice: for the file extension and to choose the function in the case
    // shared by both data writers.
    const bool png = writer == Writer::pngData || writer == Writer::pngFile;
    const std::string path = dir.path() + (png ? "/anim.png" : "/anim.gif");
    const auto url = URL::fileURLWithPath(path);
    switch (writer) {
    case Writer::pngData:
    case Writer::gifData: {
        // The GIF call passes false for the loop patch, so a loop found by the reader comes from
        // the writer itself.
        const auto data = png ? ImageHelper::createAnimatedPng(frames, fps, bounce)
                              : ImageHelper::createAnimatedGif(frames, fps, bounce, false);
        // An empty result means that the writer refused the frames; nothing is written or read
        // then.
        if (!data)
            return std::nullopt;
        // Returned bytes are stored under the same path a file writer would use, so all four
        // writers end in the same read step.
        plat::writeData(*data, url, true);
        break;
    }
    case Writer::pngFile:
        if (!ImageHelper::createAnimatedPng(frames, fps, bounce, url))
            return std::nullopt;
        break;
    case Writer::gifFile:
        if (!ImageHelper::createAnimatedGif(frames, fps, bounce, url))
            return std::nullopt;
        break;
    }
    return readAnimation(FLOXWYN_ANIMATION_READER, path, dir.path());
}

TEST(ImageHelper, EveryWriterPlaysTheFramesInOrderAtTheRateForever) {
    struct Case {
        Writer writer;
        const char* name;
        int frames;
        bool bounce;
        std::vector<int> order;
    };
    // A bounce plays forward and back without repeating either end, so n frames become 2n - 2:
    // five give eight. Two frames give two, the same as without a bounce. A single frame would
    // come to zero by that count and must still appear once.
    const std::vector<Case> cases = {
        {Writer::pngData, "png bytes", 5, true, {0, 1, 2, 3, 4, 3, 2, 1}},
        {Writer::pngFile, "png file", 5, true, {0, 1, 2, 3, 4, 3, 2, 1}},
        {Writer::gifData, "gif bytes", 5, true, {0, 1, 2, 3, 4, 3, 2, 1}},
        {Writer::gifFile, "gif file", 5, true, {0, 1, 2, 3, 4, 3, 2, 1}},
        {Writer::pngData, "png, no bounce", 5, false, {0, 1, 2, 3, 4}},
        {Writer::gifData, "gif, two bounced", 2, true, {0, 1}},
        {Writer::pngFile, "png, one bounced", 1, true, {0}},
        {Writer::gifFile, "gif, one bounced", 1, true, {0}},
    };
    for (const auto& c : cases) {
        // A new directory for each case keeps one writer's output from being read as another's.
        TempDir dir;
        const auto frames = solidFrames(c.frames);
        const auto read = writeAndRead(c.writer, frames, 10, c.bounce, dir);
        ASSERT_TRUE(read) << c.name;
        // A loop count of 0 stands for endless repetition in both formats.
        EXPECT_EQ(read->loop, 0) << c.name;
        std::vector<int> order;
        for (const auto& frame : read->frames) {
            // Ten frames a second last 100 ms each. A GIF stores delays in hundredths of a second,
            // and 10 hundredths are exact, so both formats can share the narrow tolerance.
            EXPECT_NEAR(frame.durationMs, 100, 1e-6) << c.name;
            order.push_back(frameIndexOf(frame));
            // The clear corner stays clear, the rest is the frame's colour exactly.
            EXPECT_EQ(frame.rgba[3], 0) << c.name;
        }
        EXPECT_EQ(order, c.order) << c.name;
    }
}

TEST(ImageHelper, WritersRefuseFramesTheyCannotAnimateAndLeaveFilesAlone) {
    TempDir dir;
    // The file exists before any writer gets its URL, so opening or truncating it ahead of the
    // checks would show as lost text.
    const std::string existing = dir.path() + "/existing";
    plat::writeString("old", URL::fileURLWithPath(existing), true);
    struct Case {
        const char* name;
        std::vector<CGImageRef> frames;
        double fps;
    };
    // Each case has a single defect. The second differs in height only, 10 against 11 rows, and
    // the last three cover rates that compare unusually with zero or have no finite frame
    // duration.
    const std::vector<Case> cases = {
        {"no frame", {}, 10},
        {"frames of two sizes", {solidFrame(0), solidFrame(1, 12, 11)}, 10},
        {"no rate", solidFrames(2), 0},
        {"a negative rate", solidFrames(2), -5},
        {"an endless rate", solidFrames(2), 1.0 / 0.0},
        {"not a number", solidFrames(2), std::nan("")},
    };
    for (const auto& c : cases) {
        const auto url = URL::fileURLWithPath(existing);
        // Both calls run under one capture, and the exact comparison then proves that each refusal
        // prints one line and nothing more. A capture has to be fetched before the next one
        // starts.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(ImageHelper::createAnimatedPng(c.frames, c.fps, true)) << c.name;
        EXPECT_FALSE(ImageHelper::createAnimatedPng(c.frames, c.fps, true, url)) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Error writing anim png.\nError writing anim png.\n")
            << c.name;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(ImageHelper::createAnimatedGif(c.frames, c.fps, true, true)) << c.name;
        EXPECT_FALSE(ImageHelper::createAnimatedGif(c.frames, c.fps, true, url)) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Error writing anim gif.\nError writing anim gif.\n")
            << c.name;
        EXPECT_EQ(readText(existing), "old") << c.name;
    }
    // These frames and this rate are valid, so the failure can come only from the directory that
    // does not exist.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ImageHelper::createAnimatedGif(
        solidFrames(2), 10, false, URL::fileURLWithPath(dir.path() + "/missing/a.gif")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error writing anim gif.\n");
}

// A GIF header whose byte 10 is packed, its colour table, one image and the trailer.
Data gifWithPackedByte(std::uint8_t packed) {
    // The signature takes six bytes and the screen descriptor seven, so a colour table, if there
    // is one, begins at byte 13.
    std::vector<std::uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, packed, 0, 0};
    // The top bit says whether a table follows, and the low three bits k give its length as 3 <<
    // (k + 1) bytes. For k = 7 that is 768 bytes, for k = 0 it is 6. Without the top bit, the low
    // bits add nothing.
    if (packed & 0x80)
        bytes.resize(bytes.size() + (std::size_t{3} << ((packed & 7) + 1)), 0x55);
    const std::uint8_t image[] = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0, 0x3B};
    bytes.insert(bytes.end(), std::begin(image), std::end(image));
    return Data(std::move(bytes));
}

TEST(ImageHelper, PatchInsertsTheLoopBlockAfterTheColourTable) {
    // The length is given because the block holds zero bytes, at which a plain string constructor
    // would stop. It is made of 3 bytes, the 11 letters of the name and 5 more.
    const std::string block("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    struct Case {
        const char* name;
        std::uint8_t packed;
        std::size_t offset;
    };
    // The offset is the 13 header bytes plus the table, so two colours give 13 + 6 = 19. The third
    // case would land too far in if the size bits were used without looking at the table flag.
    const Case cases[] = {
        {"a table of 256 colours", 0x80 | 7, 13 + 768},
        {"a table of 2 colours", 0x80 | 0, 19},
        {"no table, the size bits set", 0x07, 13},
        {"no table", 0x00, 13},
    };
    for (const auto& c : cases) {
        const Data gif = gifWithPackedByte(c.packed);
        const Data patched = ImageHelper::patchAnimGif(gif);
        // Checked first because the slices below would throw if they began past the end.
        ASSERT_EQ(patched.size(), gif.size() + 19) << c.name;
        const std::string_view text = patched.asStringView();
        // Three slices cover the whole result: the inserted block, the bytes before it and the
        // bytes after it. Together they prove that nothing else changed.
        EXPECT_EQ(text.substr(c.offset, 19), block) << c.name;
        EXPECT_EQ(text.substr(0, c.offset), gif.asStringView().substr(0, c.offset)) << c.name;
        EXPECT_EQ(text.substr(c.offset + 19), gif.asStringView().substr(c.offset)) << c.name;
        // Patching again adds nothing.
        EXPECT_EQ(ImageHelper::patchAnimGif(patched), patched) << c.name;
    }
}

TEST(ImageHelper, PatchLeavesOurGifsAndDamagedDataAlone) {
    const auto frames = solidFrames(3);
    // The last argument asks for the loop patch. Our writer already puts in the loop block, so
    // both calls must give the same bytes.
    const auto plain = ImageHelper::createAnimatedGif(frames, 10, true, false);
    const auto patched = ImageHelper::createAnimatedGif(frames, 10, true, true);
    ASSERT_TRUE(plain && patched);
    EXPECT_EQ(*patched, *plain);
    const auto count = [](std::string_view text) {
        int n = 0;
        for (auto at = text.find("NETSCAPE2.0"); at != std::string_view::npos;
             at = text.find("NETSCAPE2.0", at + 1))
            ++n;
        return n;
    };
    // Equality alone would also hold if both files had no loop block or two of them; the count
    // rules that out.
    EXPECT_EQ(count(patched->asStringView()), 1);

    struct Case {
        const char* name;
        Data data;
        const char* line;
    };
    // The header announces 768 table bytes and only 700 are left, so the place for the block lies
    // past the end.
    Data shortTable = gifWithPackedByte(0x80 | 7);
    shortTable.bytes().resize(13 + 700);
    // The first input has 7 bytes, fewer than the 13 of a header. The last has 19, long enough to
    // pass a length check, so it must be turned away by its signature.
    const std::vector<Case> cases = {
        {"a header cut short", Data::fromString("GIF89a\x01"), "shorter than its header"},
        {"a colour table cut short", shortTable, "shorter than its colour table announces"},
        {"no GIF", Data::fromString("\x89PNG and more bytes"), "no GIF"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        // Damaged input comes back byte for byte, and a printed line names the reason.
        EXPECT_EQ(ImageHelper::patchAnimGif(c.data), c.data) << c.name;
        EXPECT_NE(testing::internal::GetCapturedStdout().find(c.line), std::string::npos) << c.name;
    }
}

TEST(ImageHelper, PatchMakesAnotherWritersGifLoop) {
    // A GIF without loop block, as many writers make them.
    TempDir dir;
    auto data = std::make_shared<Data>();
    // The destination fills the shared data object, so the bytes are used only after finalize has
    // succeeded.
    auto destination = plat::CGImageDestination::createWithData(data, plat::kUTTypeGIF, 2);
    plat::CGImageProperties properties;
    // A delay of 0.1 seconds and no loop count. The loop of 0 read back below must therefore come
    // from the patch.
    properties.gif = plat::CGImageAnimationProperties{0.1, std::nullopt};
    destination->addImage(solidFrame(0), properties);
    destination->addImage(solidFrame(1), properties);
    ASSERT_TRUE(destination->finalize());
    const std::string path = dir.path() + "/patched.gif";
    plat::writeData(ImageHelper::patchAnimGif(*data), URL::fileURLWithPath(path), true);
    const auto read = readAnimation(FLOXWYN_ANIMATION_READER, path, dir.path());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->loop, 0);
    // Stops here on a wrong count, since the next line reads the second frame.
    ASSERT_EQ(read->frames.size(), 2u);
    EXPECT_EQ(frameIndexOf(read->frames[1]), 1);
}

TEST(ImageHelper, EmojiArtworkAnimatesBothWays) {
    // A grinning face turning a full circle in eight steps.
    std::vector<CGImageRef> frames;
    // Each step adds an eighth of a turn in radians, so the frames also have slanted, softened
    // edges that solid frames lack.
    for (int i = 0; i < 8; ++i)
        frames.push_back(emojiImage("😀", 72, i * std::numbers::pi / 4));
    // A missing colour font ends the test here with its own message and is not mistaken for a
    // fault of the writers.
    ASSERT_TRUE(hasColour(*frames[0])) << "the colour emoji font does not draw";
    for (const Writer writer : {Writer::pngFile, Writer::gifFile}) {
        TempDir dir;
        const auto read = writeAndRead(writer, frames, 8, false, dir);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->frames.size(), 8u);
        const bool png = writer == Writer::pngFile;
        for (std::size_t i = 0; i < 8; ++i) {
            const auto& f = read->frames[i];
            // Eight frames a second last 125 ms, which PNG keeps exactly. The 13 hundredths of the
            // GIF are 130 ms, just within the tolerance of 5.
            EXPECT_NEAR(f.durationMs, 125, png ? 1e-6 : 5); // the GIF stores 13 hundredths
            double error = 0;
            int compared = 0;
            for (std::size_t y = 0; y < 72; ++y)
                for (std::size_t x = 0; x < 72; ++x) {
                    const auto p = frames[i]->pixel(x, y);
                    const std::uint8_t* q = f.rgba.data() + (y * 72 + x) * 4;
                    // PNG keeps each alpha value. A GIF pixel is either clear or solid, so alpha
                    // is cut at the middle: 127 becomes clear and 128 solid.
                    if (png) {
                        ASSERT_EQ(q[3], p[3]);
                    } else {
                        ASSERT_EQ(q[3] != 0, p[3] >= 128) << x << "," << y;
                    }
                    // Colours are compared only where the source is fully opaque, because there
                    // the premultiplied bytes equal the plain colour.
                    if (p[3] != 255)
                        continue;
                    for (int c = 0; c < 3; ++c)
                        error += std::abs(int{q[c]} - int{p[c]});
                    // Counts channels, not pixels, so the quotient below is the mean difference
                    // for one channel.
                    compared += 3;
                }
            // Keeps the division below from having a zero divisor and the colour check from
            // passing without any pixels.
            ASSERT_GT(compared, 0);
            // PNG must match exactly. A GIF has a limited palette, so a mean error of up to 3 out
            // of 255 is accepted.
            EXPECT_LE(error / compared, png ? 0.0 : 3.0) << (png ? "png" : "gif") << " frame " << i;
        }
        // The frame pictures lie in the temporary directory, which is removed at the end of this
        // loop pass, so they are copied now.
        if (const auto samples = samplesDir())
            for (int i = 0; i < 8; ++i)
                std::filesystem::copy_file(dir.path() + "/frame-" + std::to_string(i) + ".png",
                                           *samples + (png ? "/apng-frame-" : "/gif-frame-") +
                                               std::to_string(i) + ".png",
                                           std::filesystem::copy_options::overwrite_existing);
    }
}

TEST(ImageHelper, GridImagePutsTilesRowByRowFromTheTopLeft) {
    std::vector<CGImageRef> images;
    for (int i = 0; i < 5; ++i)
        images.push_back(solidFrame(i, 16, 16));
    const auto background = plat::CGColor::rgb(1, 1, 1, 1);
    for (const bool withBackground : {true, false}) {
        // Five images in two columns need three rows, which at 16 pixels a tile makes 32 by 48 and
        // leaves the sixth tile empty.
        const auto [image, size] = ImageHelper::createGridImage(
            images, 2, withBackground ? std::optional(background) : std::nullopt);
        EXPECT_EQ(size, tz::MatrixSize(2, 3));
        ASSERT_EQ(image->width(), 32u);
        ASSERT_EQ(image->height(), 48u);
        for (int i = 0; i < 5; ++i) {
            // The column is the remainder and the row the quotient: image 3 starts at (16, 16).
            const std::size_t x = (i % 2) * 16, y = (i / 2) * 16;
            const auto& c = frameColours[i];
            // Samples points near the four corners and the middle, so a shifted, mirrored or
            // scaled tile is noticed. The first is (1, 1) because (0, 0) is the clear pixel.
            for (const auto& [dx, dy] : {std::pair{1, 1}, {15, 1}, {1, 15}, {15, 15}, {8, 8}})
                EXPECT_EQ(image->pixel(x + dx, y + dy),
                          (std::array<std::uint8_t, 4>{c[0], c[1], c[2], 255}))
                    << "image " << i << " at " << dx << "," << dy;
            // Each image's clear corner shows what lies beneath.
            EXPECT_EQ(image->pixel(x, y)[3], withBackground ? 255 : 0);
        }
        const std::array<std::uint8_t, 4> empty =
            withBackground ? std::array<std::uint8_t, 4>{255, 255, 255, 255}
                           : std::array<std::uint8_t, 4>{0, 0, 0, 0};
        // Two opposite corners and the middle of the sixth tile, which begins at (16, 32).
        for (const auto& [x, y] : {std::pair{16, 32}, {31, 47}, {24, 40}})
            EXPECT_EQ(image->pixel(x, y), empty) << x << "," << y;
    }
}

TEST(ImageHelper, GridImageOfRealEmoji) {
    // Some entries are made of several code points, such as the flag and the hand with a skin
    // tone. Each entry still has to fill exactly one tile.
    const std::vector<std::string> emoji = {"😀", "🐢", "🍕",      "🚀",  "🌈",
                                            "🎸", "💡", "❤️", "🇫🇷", "👍🏽"};
    std::vector<CGImageRef> images;
    for (const auto& e : emoji)
        images.push_back(emojiImage(e, 64));
    const auto [image, size] =
        ImageHelper::createGridImage(images, 4, plat::CGColor::rgb(0.2, 0.2, 0.4));
    // The background as bytes: 0.2 * 255 = 51 and 0.4 * 255 = 102.
    const std::array<std::uint8_t, 4> background = {51, 51, 102, 255};
    EXPECT_EQ(size, tz::MatrixSize(4, 3));
    ASSERT_EQ(image->width(), 256u);
    ASSERT_EQ(image->height(), 192u);
    for (std::size_t i = 0; i < 12; ++i) {
        // Cuts out one tile, counted from the top left: tile 5 starts at (64, 64). Ten emoji in
        // four columns take three rows, so tiles 10 and 11 stay empty.
        const auto tile = image->cropping(
            plat::CGRect(static_cast<double>(i % 4) * 64, static_cast<double>(i / 4) * 64, 64, 64));
        std::size_t drawn = 0;
        for (std::size_t y = 0; y < 64; ++y)
            for (std::size_t x = 0; x < 64; ++x)
                drawn += tile->pixel(x, y) != background;
        // An emoji covers a good part of its tile; an empty tile is all background.
        if (i < 10)
            EXPECT_GT(drawn, 64u * 64 / 5) << "tile " << i;
        else
            EXPECT_EQ(drawn, 0u) << "tile " << i;
        // The corners are clear in every emoji image: the background shows there.
        EXPECT_EQ(tile->pixel(0, 0), background) << "tile " << i;
    }
    if (const auto samples = samplesDir()) {
        auto destination = plat::CGImageDestination::createWithURL(
            URL::fileURLWithPath(*samples + "/emoji-grid.png"), plat::kUTTypePNG, 1);
        destination->addImage(image);
        EXPECT_TRUE(destination->finalize());
    }
}

// These preconditions end the process with a message and do not return an empty result, so each
// call runs as a death test.
TEST(ImageHelperDeathTest, GridImageNeedsImagesAndColumns) {
    EXPECT_DEATH(ImageHelper::createGridImage({}, 2, std::nullopt), "no images to createSpriteMap");
    EXPECT_DEATH(ImageHelper::createGridImage(solidFrames(2), 0, std::nullopt),
                 "matrixWidth must be positive");
}

TEST(ImageRotation, TransformsTurnAndMirrorTheUnitVectors) {
    using tz::ImageRotation;
    struct Case {
        ImageRotation rotation;
        plat::CGPoint ofX, ofY; // the images of (1, 0) and (0, 1)
    };
    const Case cases[] = {
        {ImageRotation::nune, {1, 0}, {0, 1}},
        {ImageRotation::left, {0, -1}, {1, 0}},
        {ImageRotation::leftLeft, {-1, 0}, {0, -1}},
        {ImageRotation::right, {0, 1}, {-1, 0}},
        {ImageRotation::flipped, {-1, 0}, {0, 1}},
        {ImageRotation::flippedLeft, {0, 1}, {1, 0}},
        {ImageRotation::flippedLeftLeft, {1, 0}, {0, -1}},
        {ImageRotation::flippedRight, {0, -1}, {-1, 0}},
    };
    // A small tolerance is needed because the sine and cosine of a right angle are not exact in
    // floating point. The last argument is the number of the enum case, shown when a check fails.
    const auto expectNear = [](plat::CGPoint a, plat::CGPoint b, int line) {
        EXPECT_NEAR(a.x, b.x, 1e-12) << "case " << line;
        EXPECT_NEAR(a.y, b.y, 1e-12) << "case " << line;
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.rotation);
        const auto t = tz::transform(c.rotation);
        expectNear(plat::CGPoint{1, 0}.applying(t), c.ofX, n);
        expectNear(plat::CGPoint{0, 1}.applying(t), c.ofY, n);
    }
    // Each mirrored case is the mirror first, then its plain twin.
    const std::pair<ImageRotation, ImageRotation> twins[] = {
        {ImageRotation::flippedLeft, ImageRotation::left},
        {ImageRotation::flippedLeftLeft, ImageRotation::leftLeft},
        {ImageRotation::flippedRight, ImageRotation::right}};
    // For flippedLeft, (2, 3) is mirrored to (-2, 3), and left then takes that to (3, 2). Turning
    // first and mirroring afterwards would give (-3, -2), so the order matters.
    for (const auto& [mirrored, plain] : twins)
        for (const plat::CGPoint p :
             {plat::CGPoint{1, 0}, plat::CGPoint{0, 1}, plat::CGPoint{2, 3}})
            expectNear(p.applying(tz::transform(mirrored)),
                       plat::CGPoint{-p.x, p.y}.applying(tz::transform(plain)),
                       static_cast<int>(mirrored));
}

} // namespace
