/*
 * Writes animated PNG and GIF images through CGImageDestination and checks them from outside, with
 * a separate reader program, and from inside, by walking the PNG's chunks. The pictures are
 * generated from a seed, so the tests can compare what was read with what was put in, pixel by
 * pixel. Files go to a temporary folder that is removed with the test. An image is written in a
 * fixed order: create with a type and a frame count, add that many images with their timing, then
 * finalize. The last tests call the delay conversions and the colour quantizer directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/foundation/FileHandle.hpp"
#include "platform/graphics/Graphics.hpp"
#include "platform/graphics/ImageCodecs.hpp"
#include "support/AnimationReader.hpp"

namespace plat {
namespace {

using floxwyn_test::readAnimation;

// A new folder for one test, removed with all it holds when the object goes out of scope, also
// when an ASSERT leaves the test early.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the final name over the six X's, so the pattern must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/plat_anim_XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A w × h frame whose pixel (x, y) is (r, g, b, a) = pattern(x, y, seed), premultiplied here.
std::shared_ptr<CGImage> frame(std::size_t w, std::size_t h, int seed) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            // One pixel in five along a row is clear, and the seed shifts the pattern, so
            // successive frames differ in alpha as well as in colour.
            const bool clear = (x + y + seed) % 5 == 0;
            const std::uint8_t a = clear ? 0 : 255;
            // A clear pixel must have zero colour to be valid premultiplied data; an opaque one is
            // the same in both forms. The red wraps round past 255: with seed 0, x = 13 gives 260,
            // stored as 4.
            bytes.push_back(clear ? 0 : static_cast<std::uint8_t>(40 * seed + 20 * x));
            bytes.push_back(clear ? 0 : static_cast<std::uint8_t>(30 * y));
            bytes.push_back(clear ? 0 : static_cast<std::uint8_t>(200 - 10 * seed));
            bytes.push_back(a);
        }
    return CGImage::fromPremultipliedRGBA(w, h, std::move(bytes));
}

// A frame of six colours in 8 × 8 blocks, with clear pixels.
std::shared_ptr<CGImage> fewColours(std::size_t w, std::size_t h, int seed) {
    static const std::uint8_t colours[6][3] = {{255, 0, 0},   {0, 200, 0},  {10, 20, 250},
                                               {250, 250, 0}, {90, 60, 30}, {255, 255, 255}};
    std::vector<std::uint8_t> bytes;
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            // The sum of the block numbers and the seed picks the colour: x = 9, y = 0, seed 1
            // gives 1 + 0 + 1 = 2, the blue one. With the clear pixels that makes at most seven
            // palette entries.
            const auto* c = colours[(x / 8 + y / 8 + seed) % 6];
            const bool clear = (x + y + seed) % 5 == 0;
            bytes.insert(bytes.end(),
                         {clear ? std::uint8_t{0} : c[0], clear ? std::uint8_t{0} : c[1],
                          clear ? std::uint8_t{0} : c[2],
                          clear ? std::uint8_t{0} : std::uint8_t{255}});
        }
    return CGImage::fromPremultipliedRGBA(w, h, std::move(bytes));
}

// Compares a frame read back (straight alpha) with ours (premultiplied): equal alpha, and equal
// colour where the pixel is not clear, each channel within tolerance.
void expectPixels(const floxwyn_test::ReadFrame& read, const CGImage& ours, int tolerance,
                  const std::string& what) {
    // A wrong size ends the comparison here, before the loops index into the pixels that were
    // read.
    ASSERT_EQ(read.width, static_cast<int>(ours.width())) << what;
    ASSERT_EQ(read.height, static_cast<int>(ours.height())) << what;
    ASSERT_EQ(read.rgba.size(), ours.width() * ours.height() * 4) << what;
    int worst = 0;
    for (std::size_t y = 0; y < ours.height(); ++y)
        for (std::size_t x = 0; x < ours.width(); ++x) {
            const auto p = ours.pixel(x, y);
            const std::uint8_t* q = read.rgba.data() + (y * ours.width() + x) * 4;
            // Alpha has to match exactly whatever the tolerance. The colours are compared as they
            // stand, which is right for alpha 255 only; the generated images hold no alpha between
            // 0 and 255.
            ASSERT_EQ(q[3], p[3]) << what << " alpha at " << x << "," << y;
            // The colour under a clear pixel is not seen, and a file may store anything there.
            if (p[3] == 0)
                continue;
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int{q[c]} - int{p[c]}));
        }
    EXPECT_LE(worst, tolerance) << what;
}

// Fills the properties of one format and leaves the other's unset. A loop count of 0 means endless
// repetition, and nullopt means that no count is given.
CGImageProperties timing(bool png, double delay, std::optional<double> loops = 0.0) {
    CGImageProperties properties;
    (png ? properties.apng : properties.gif) = CGImageAnimationProperties{delay, loops};
    return properties;
}

// The type is the chunk's four letters; the data leaves out the length and the checksum.
struct PngChunk {
    std::string type;
    std::vector<std::uint8_t> data;
};

std::vector<PngChunk> pngChunks(const Data& png) {
    std::vector<PngChunk> chunks;
    // Begins after the 8 bytes of the PNG signature. A chunk has 12 bytes besides its data:
    // length, type and checksum, 4 each. An IHDR with 13 bytes of data puts the next chunk at 8 +
    // 12 + 13 = 33.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length =
            (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        chunks.push_back(
            {std::string(reinterpret_cast<const char*>(png.data()) + at + 4, 4),
             std::vector<std::uint8_t>(png.begin() + at + 8, png.begin() + at + 8 + length)});
        at += 12 + length;
    }
    return chunks;
}

// Reads four bytes, most significant first, as PNG stores its numbers: 0, 0, 1, 2 gives 258. The
// caller makes sure that four bytes are there from `at` on.
std::uint32_t be32(const std::vector<std::uint8_t>& data, std::size_t at) {
    return (std::uint32_t{data[at]} << 24) | (data[at + 1] << 16) | (data[at + 2] << 8) |
           data[at + 3];
}

TEST(AnimatedImages, ApngFramesDelaysLoopAndChunksAsAnIndependentReaderSeesThem) {
    TempDir dir;
    // A third of a second has no exact decimal form, so it shows whether the delay is stored as a
    // true fraction.
    const std::vector<double> delays = {0.1, 0.05, 1.0 / 3};
    auto data = std::make_shared<Data>();
    auto destination = CGImageDestination::createWithData(data, kUTTypePNG, 3);
    ASSERT_TRUE(destination);
    // Large enough that libpng splits a frame's data over several chunks.
    std::vector<std::shared_ptr<CGImage>> frames;
    for (int i = 0; i < 3; ++i) {
        // The frames are kept so that the pixels read later can be compared with them.
        frames.push_back(frame(120, 90, i));
        destination->addImage(frames.back(), timing(true, delays[i]));
    }
    ASSERT_TRUE(destination->finalize());

    // Chunk order, frame count, plays and sequence numbers 0, 1, 2, ... without gaps.
    const auto chunks = pngChunks(*data);
    ASSERT_GE(chunks.size(), 6u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "acTL");
    // acTL holds the number of frames and then the number of plays, where 0 stands for endless.
    EXPECT_EQ(be32(chunks[1].data, 0), 3u);
    EXPECT_EQ(be32(chunks[1].data, 4), 0u);
    EXPECT_EQ(chunks[2].type, "fcTL"); // frame 0 is the default image
    EXPECT_EQ(chunks.back().type, "IEND");
    std::uint32_t sequence = 0;
    int frameControls = 0, frameData = 0;
    for (const auto& chunk : chunks) {
        if (chunk.type == "fcTL" || chunk.type == "fdAT") {
            // fcTL and fdAT share one count, held in their first four bytes. Frame 0's data lies
            // in plain IDAT chunks, which have no number and are passed over.
            EXPECT_EQ(be32(chunk.data, 0), sequence++) << chunk.type;
        }
        frameControls += chunk.type == "fcTL";
        frameData += chunk.type == "fdAT";
    }
    EXPECT_EQ(frameControls, 3);
    // Frames 1 and 2 need at least one fdAT each; more are allowed, as a frame's data may be
    // split.
    EXPECT_GE(frameData, 2);

    const std::string path = dir.path() + "/anim.png";
    writeData(*data, URL::fileURLWithPath(path), true);
    const auto read = readAnimation(FLOXWYN_ANIMATION_READER, path, dir.path());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->format, "PNG");
    EXPECT_EQ(read->loop, 0);
    ASSERT_EQ(read->frames.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // A tolerance of a millionth of a millisecond rejects a rounded third: 333/1000 s would be
        // 333 ms against 333.333.
        EXPECT_NEAR(read->frames[i].durationMs, delays[i] * 1000, 1e-6) << i;
        expectPixels(read->frames[i], *frames[i], 0, "frame " + std::to_string(i));
    }

    // Readers without animation see the first frame.
    auto plain = CGImageSource::createWithData(*data);
    ASSERT_TRUE(plain);
    // Compared in premultiplied form, the form in which the frames were made.
    EXPECT_EQ(plain->createImageAtIndex(0)->premultipliedRGBA(), frames[0]->premultipliedRGBA());
}

TEST(AnimatedImages, GifFramesDelaysLoopAndPalettes) {
    TempDir dir;
    const std::string path = dir.path() + "/anim.gif";
    auto destination = CGImageDestination::createWithURL(URL::fileURLWithPath(path), kUTTypeGIF, 3);
    ASSERT_TRUE(destination);
    // Two frames of few colours with clear pixels, then 4,096 colours in a gradient.
    std::vector<std::uint8_t> gradient;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            gradient.insert(gradient.end(),
                            {static_cast<std::uint8_t>(4 * x), static_cast<std::uint8_t>(4 * y),
                             static_cast<std::uint8_t>(128), 255});
    // The order matters to the checks below: the first frame is meant to try the global colour
    // table and the second a local one.
    const std::vector<std::shared_ptr<CGImage>> frames = {
        fewColours(64, 64, 1), fewColours(64, 64, 2),
        CGImage::fromPremultipliedRGBA(64, 64, gradient)};
    for (const auto& f : frames)
        destination->addImage(f, timing(false, 0.1));
    ASSERT_TRUE(destination->finalize());

    const auto read = readAnimation(FLOXWYN_ANIMATION_READER, path, dir.path());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->format, "GIF");
    EXPECT_EQ(read->loop, 0);
    ASSERT_EQ(read->frames.size(), 3u);
    // 0.1 s is 10 hundredths, which GIF can store exactly, so no tolerance is needed.
    for (const auto& f : read->frames)
        EXPECT_EQ(f.durationMs, 100);
    expectPixels(read->frames[0], *frames[0], 0, "few colours, global table");
    expectPixels(read->frames[1], *frames[1], 0, "few colours, local table");
    // 256 boxes over a 64 × 64 gradient: each box spans a few steps of 4.
    expectPixels(read->frames[2], *frames[2], 12, "quantised gradient");
}

// A single image with timing must not turn into a still picture, and leaving out the loop count
// must leave out GIF's loop extension as well.
TEST(AnimatedImages, OneFrameWithTimingIsStillAnAnimationAndAGifWithoutLoopCountPlaysOnce) {
    TempDir dir;
    auto png = std::make_shared<Data>();
    auto d1 = CGImageDestination::createWithData(png, kUTTypePNG, 1);
    d1->addImage(frame(8, 8, 0), timing(true, 0.25));
    ASSERT_TRUE(d1->finalize());
    // IHDR comes first, so an animation control chunk has to be the second.
    EXPECT_EQ(pngChunks(*png)[1].type, "acTL");
    writeData(*png, URL::fileURLWithPath(dir.path() + "/one.png"), true);
    const auto one = readAnimation(FLOXWYN_ANIMATION_READER, dir.path() + "/one.png", dir.path());
    ASSERT_TRUE(one);
    ASSERT_EQ(one->frames.size(), 1u);
    EXPECT_NEAR(one->frames[0].durationMs, 250, 1e-6);

    auto gif = std::make_shared<Data>();
    auto d2 = CGImageDestination::createWithData(gif, kUTTypeGIF, 1);
    d2->addImage(frame(8, 8, 0), timing(false, 0.25, std::nullopt));
    ASSERT_TRUE(d2->finalize());
    // NETSCAPE2.0 names the application extension that carries a GIF's loop count. Without it the
    // reader finds no count, which differs from a count of 0.
    EXPECT_EQ(gif->asStringView().find("NETSCAPE2.0"), std::string_view::npos);
    writeData(*gif, URL::fileURLWithPath(dir.path() + "/once.gif"), true);
    const auto once = readAnimation(FLOXWYN_ANIMATION_READER, dir.path() + "/once.gif", dir.path());
    ASSERT_TRUE(once);
    EXPECT_FALSE(once->loop.has_value());
    EXPECT_EQ(once->frames.at(0).durationMs, 250);
}

// Tries refusals at two points: a frame count that the type cannot take fails at creation, while
// bad images or timing make finalize fail.
TEST(AnimatedImages, DestinationsRefuseWhatTheyCannotWriteAndLeaveNoFile) {
    TempDir dir;
    EXPECT_EQ(CGImageDestination::createWithData(std::make_shared<Data>(), kUTTypeGIF, 0), nullptr);
    EXPECT_EQ(CGImageDestination::createWithData(std::make_shared<Data>(), kUTTypeJPEG, 2),
              nullptr);
    struct Case {
        std::string name;
        std::string_view type;
        std::size_t count;
        std::vector<std::pair<std::shared_ptr<CGImage>, CGImageProperties>> images;
    };
    // One fault to a case, with the other values kept valid. The two size limits come from GIF's
    // 16-bit fields: 65536 is the first value that no longer fits.
    const std::vector<Case> cases = {
        {"fewer images than declared", kUTTypePNG, 2, {{frame(4, 4, 0), timing(true, 0.1)}}},
        {"a frame of another size",
         kUTTypeGIF,
         2,
         {{frame(4, 4, 0), timing(false, 0.1)}, {frame(4, 5, 0), timing(false, 0.1)}}},
        {"a negative delay", kUTTypePNG, 1, {{frame(4, 4, 0), timing(true, -1)}}},
        {"an endless delay", kUTTypeGIF, 1, {{frame(4, 4, 0), timing(false, 1.0 / 0.0)}}},
        {"a negative loop count", kUTTypeGIF, 1, {{frame(4, 4, 0), timing(false, 0.1, -1.0)}}},
        {"a loop count beyond 16 bits",
         kUTTypeGIF,
         1,
         {{frame(4, 4, 0), timing(false, 0.1, 65536.0)}}},
        {"a GIF wider than 65535", kUTTypeGIF, 1, {{frame(65536, 1, 0), timing(false, 0.1)}}},
    };
    for (const auto& c : cases) {
        // The file is named after the case's place in the list, so `c` must be a reference into
        // it: with a copy, the subtraction would be meaningless.
        const std::string path = dir.path() + "/" + std::to_string(&c - cases.data());
        auto destination =
            CGImageDestination::createWithURL(URL::fileURLWithPath(path), c.type, c.count);
        // Creation has to succeed in all these cases, so the refusal seen below does come from
        // finalize.
        ASSERT_TRUE(destination) << c.name;
        for (const auto& [image, properties] : c.images)
            destination->addImage(image, properties);
        EXPECT_FALSE(destination->finalize()) << c.name;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
    }
}

// Checks both stored forms of the same delay: APNG's 16-bit fraction of a second and GIF's whole
// hundredths.
TEST(AnimatedImages, DelaysAsStored) {
    struct Case {
        double seconds;
        std::uint16_t num, den, centiseconds;
    };
    // GIF delays are rounded: 1/60 s is 1.67 hundredths and becomes 2, and 0.125 s is 12.5 and
    // becomes 13. Zero becomes 1 there but stays 0/1 in APNG. 100000 s is cut to 65535 in both,
    // which means seconds in one and hundredths in the other.
    const Case cases[] = {
        {0.1, 1, 10, 10},          {1.0 / 60, 1, 60, 2},
        {1.0 / 30, 1, 30, 3},      {0.04, 1, 25, 4},
        {1.0 / 7, 1, 7, 14},       {2.5, 5, 2, 250},
        {1 / 29.97, 100, 2997, 3}, {0.333, 333, 1000, 33},
        {0.125, 1, 8, 13},         {0, 0, 1, 1},
        {1e-9, 0, 1, 1},           {100000, 65535, 1, 65535},
    };
    for (const auto& c : cases) {
        const auto [num, den] = detail::apngDelayFraction(c.seconds);
        EXPECT_EQ(num, c.num) << c.seconds;
        EXPECT_EQ(den, c.den) << c.seconds;
        EXPECT_EQ(detail::gifDelayCentiseconds(c.seconds), c.centiseconds) << c.seconds;
    }
}

TEST(AnimatedImages, QuantizingIsExactForFewColoursAndNearForMany) {
    using Rgb = std::array<std::uint8_t, 3>;
    // Four pixels but three different colours, as one occurs twice. A limit of 3 is therefore just
    // enough for an exact palette.
    const std::vector<Rgb> few = {{1, 2, 3}, {250, 0, 0}, {1, 2, 3}, {0, 0, 0}};
    const auto exact = detail::quantize(few, 3);
    ASSERT_EQ(exact.palette.size(), 3u);
    // Looked up through the index, so the test does not depend on the order of the palette.
    for (std::size_t i = 0; i < few.size(); ++i)
        EXPECT_EQ(exact.palette[exact.indexes[i]], few[i]);

    std::vector<Rgb> many;
    // The values stay within a byte: the last colour, i = 999, is (249, 249, 5).
    for (int i = 0; i < 1000; ++i)
        many.push_back({static_cast<std::uint8_t>(i % 250), static_cast<std::uint8_t>(i / 4),
                        static_cast<std::uint8_t>(i % 7)});
    const auto reduced = detail::quantize(many, 16);
    EXPECT_EQ(reduced.palette.size(), 16u);
    double total = 0;
    for (std::size_t i = 0; i < many.size(); ++i)
        for (int c = 0; c < 3; ++c)
            total += std::abs(int{reduced.palette[reduced.indexes[i]][c]} - int{many[i][c]});
    // 16 colours over a cube of 250 × 250 × 7: the mean error stays a small part of the range.
    EXPECT_LT(total / (3 * many.size()), 25);
}

} // namespace
} // namespace plat
