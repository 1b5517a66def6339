// PNG text chunks as the properties read and the full decode see them: wherever they stand,
// in whichever of the three chunk types, always as UTF-8.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.hpp"
#include "support/DamagedImages.hpp"

namespace plat {
namespace {

using Texts = std::map<std::string, std::string>;

// Encodes a 3 by 2 opaque white image with the library's own writer, the texts going in as PNG
// properties. The result is a string so that the tests can cut it and splice chunks into it.
std::string encodedPng(const Texts& texts = {}) {
    auto image = CGImage::fromPremultipliedRGBA(3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 255));
    auto data = std::make_shared<Data>();
    auto destination = CGImageDestination::createWithData(data, kUTTypePNG, 1);
    CGImageProperties properties;
    properties.png = texts;
    destination->addImage(image, properties);
    EXPECT_TRUE(destination->finalize());
    return std::string(data->asStringView());
}

// PNG stores its chunk lengths and checksums with the highest byte first.
std::string bigEndian(std::uint32_t value) {
    std::string out(4, '\0');
    floxwyn::testing::putBigEndian32(out, 0, value);
    return out;
}

// The length counts the payload alone, while the checksum covers the type and the payload. A key
// "Title" with the text "Apple" has a payload of 11 bytes and makes a chunk of 4 + 4 + 11 + 4 =
// 23.
std::string chunk(const std::string& type, const std::string& payload) {
    const std::string typed = type + payload;
    return bigEndian(static_cast<std::uint32_t>(payload.size())) + typed +
           bigEndian(floxwyn::testing::crc32(reinterpret_cast<const std::uint8_t*>(typed.data()),
                                             typed.size()));
}

// A zlib stream of one stored (uncompressed) block.
std::string zlibStored(const std::string& text) {
    std::string out = {'\x78', '\x01', '\x01'};
    // A stored block gives its length in 16 bits, followed by the complement, both low byte first;
    // the text must therefore stay below 65536 bytes. Seven bytes of text give 07 00 F8 FF.
    const auto n = static_cast<std::uint16_t>(text.size());
    out += {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8), static_cast<char>(~n & 0xFF),
            static_cast<char>((~n >> 8) & 0xFF)};
    out += text;
    // The Adler-32 checksum of the uncompressed text, which ends a zlib stream high byte first,
    // unlike the block length. For the single letter "A" both sums are 66, giving 00 42 00 42.
    std::uint32_t a = 1, b = 0;
    for (const char c : text)
        a = (a + static_cast<unsigned char>(c)) % 65521, b = (b + a) % 65521;
    return out + bigEndian((b << 16) | a);
}

// The zero is appended as a character; the string literal "\0" would count as empty and append
// nothing.
std::string tEXt(const std::string& key, const std::string& latin1) {
    return chunk("tEXt", key + '\0' + latin1);
}
// The first zero ends the key and the second names the compression method, deflate.
std::string zTXt(const std::string& key, const std::string& latin1) {
    return chunk("zTXt", key + '\0' + '\0' + zlibStored(latin1));
}
// The five zeros end the key, mark the text as uncompressed, give the method, and end an empty
// language tag and an empty translated key.
std::string iTXt(const std::string& key, const std::string& utf8) {
    return chunk("iTXt", key + '\0' + '\0' + '\0' + '\0' + '\0' + utf8);
}

// The PNG with the chunks inserted just before its IEND chunk (the last 12 bytes).
std::string withTrailing(const std::string& png, const std::string& chunks) {
    // The input must be a whole PNG: with fewer than 12 bytes the subtraction would wrap.
    return png.substr(0, png.size() - 12) + chunks + png.substr(png.size() - 12);
}

// A failure comes back as a one-entry map that matches no expected one, so a failed comparison
// prints which step gave nothing.
Texts propertiesText(const std::string& png) {
    const auto source = CGImageSource::createWithData(Data::fromString(png));
    if (!source)
        return {{"no source", ""}};
    const auto properties = source->propertiesAtIndex(0);
    if (!properties || !properties->png)
        return {{"no properties", ""}};
    return *properties->png;
}

TEST(PngTextChunks, TextAfterTheImageDataReachesThePropertiesInUTF8) {
    struct Case {
        const char* name;
        std::string trailing;
        Texts expected;
    };
    const std::string png = encodedPng({{"Title", "Apple"}});
    // The first Latin-1 literal is split in two because a hex escape takes in all hex digits after
    // it, and "\xd725" would be read as one character.
    const Case cases[] = {
        {"tEXt Latin-1",
         tEXt("Author", "25\xd7"
                        "25 caf\xe9"),
         {{"Title", "Apple"}, {"Author", "25\u00d725 caf\u00e9"}}},
        {"zTXt Latin-1",
         zTXt("Software", "Fl\xf6xwyn"),
         {{"Title", "Apple"}, {"Software", "Fl\u00f6xwyn"}}},
        {"iTXt UTF-8",
         iTXt("Description", "\U0001F600 \U0001F468\U0001F469"),
         {{"Title", "Apple"}, {"Description", "\U0001F600 \U0001F468\U0001F469"}}},
        {"the later of two entries wins",
         tEXt("Title", "First") + iTXt("Title", "Second"),
         {{"Title", "Second"}}},
        {"a chunk with a bad checksum is dropped",
         [] {
             std::string bad = tEXt("Author", "bad");
             // Flipping one bit of the last byte spoils the checksum but not the length, so the
             // reader can still step to the next chunk.
             bad.back() = static_cast<char>(bad.back() ^ 1);
             return bad + tEXt("Software", "good");
         }(),
         {{"Title", "Apple"}, {"Software", "good"}}},
    };
    for (const auto& c : cases) {
        const std::string file = withTrailing(png, c.trailing);
        EXPECT_EQ(propertiesText(file), c.expected) << c.name;
        // The pixels still decode, past the trailing chunks.
        const auto source = CGImageSource::createWithData(Data::fromString(file));
        const auto image = source ? source->createImageAtIndex(0) : nullptr;
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->width(), 3u) << c.name;
    }
}

TEST(PngTextChunks, ATruncatedTailKeepsTheWholeChunksBeforeIt) {
    const std::string png = encodedPng();
    std::string file = withTrailing(png, tEXt("Author", "25x25") + tEXt("Title", "Apple"));
    // Cut inside the Title chunk: IEND and half the chunk are gone.
    file.resize(file.size() - 12 - 6);
    EXPECT_EQ(propertiesText(file), (Texts{{"Author", "25x25"}}));
    // The full decode reaches the cut and fails, as for any truncated file.
    EXPECT_FALSE(CGImageSource::createWithData(Data::fromString(file))->createImageAtIndex(0));
}

#if defined(__SANITIZE_ADDRESS__)
// The largest single allocation while recording, seen through the sanitizer's malloc hook.
std::atomic<bool> recording{false};
// Atomic because the hook runs on whichever thread allocates.
std::atomic<std::size_t> largestAllocation{0};
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
// Runs inside an allocation, so it must not allocate; it touches only the two atomics.
void onMalloc(const volatile void*, std::size_t size) {
    if (recording && size > largestAllocation)
        largestAllocation = size;
}
// Installing takes a pair of hooks; frees are of no interest here.
void onFree(const volatile void*) {}
#endif

TEST(PngTextChunks, AChunkClaimingMoreThanTheFileHasGetsNoBufferOfThatSize) {
#if defined(__SANITIZE_ADDRESS__)
    // Static, so that repeating the test in one process does not install the hooks twice. They
    // stay installed, and the recording flag decides whether they count.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    ASSERT_TRUE(installed);
    // A zTXt chunk whose header claims 128 MiB, in a file of a few hundred bytes.
    const std::string png = encodedPng();
    std::string file = withTrailing(png, tEXt("Author", "25x25"));
    // IEND gives way to a length, a type and only five bytes of payload, where the file ends.
    file = file.substr(0, file.size() - 12) + bigEndian(0x08000000u) + "zTXtTitle";
    // Reset and switched on after the file is built, so that only the two reads are measured.
    largestAllocation = 0;
    recording = true;
    const auto texts = propertiesText(file);
    const auto source = CGImageSource::createWithData(Data::fromString(file));
    const bool decoded = source && source->createImageAtIndex(0);
    recording = false;
    EXPECT_EQ(texts, (Texts{{"Author", "25x25"}}));
    EXPECT_FALSE(decoded);
    // One mebibyte is far below the 128 claimed, so a buffer sized from the header alone would
    // show.
    EXPECT_LT(largestAllocation, std::size_t{1} << 20);
#else
    GTEST_SKIP() << "needs the address sanitizer's malloc hook";
#endif
}

TEST(PngTextChunks, TextBeforeTheImageDataIsReadAsBeforeAndLatin1BecomesUTF8) {
    const std::string png = encodedPng({{"Description", "\U0001F600"}});
    // A tEXt chunk right after IHDR (the signature and IHDR take 33 bytes).
    const std::string file = png.substr(0, 33) + tEXt("Title", "\xc5land") + png.substr(33);
    EXPECT_EQ(propertiesText(file),
              (Texts{{"Description", "\U0001F600"}, {"Title", "\u00c5land"}}));
}

TEST(PngTextChunks, AHeaderClaimingAHugeImageStillGivesItsTrailingText) {
    // At four bytes a pixel the claimed size would need 40 GB, so reading the properties must not
    // make room for the pixels.
    const std::string png = floxwyn::testing::pngClaiming(encodedPng(), 100000, 100000);
    const std::string file = withTrailing(png, iTXt("Author", "25x25"));
    const auto source = CGImageSource::createWithData(Data::fromString(file));
    const auto properties = source->propertiesAtIndex(0);
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->pixelWidth, 100000u);
    EXPECT_EQ(properties->png, (Texts{{"Author", "25x25"}}));
    // The same source that gave its size and text refuses the full decode.
    EXPECT_FALSE(source->createImageAtIndex(0));
}

} // namespace
} // namespace plat
