// Building texture arrays from images and from raw slice bytes.

#include "emojis/database/Emoji.hpp"
#include "emojis/rendering/MetalHelper.hpp"
#include "emojis/rendering/SpriteMapTestSupport.hpp"
#include "emojis/rendering/TolvaneGeometry.hpp"
#include "emojis/sources/AssetSourzeAppleColorEmoji.hpp"
#include "emojis/sources/AssetSourzeSpriteMap.hpp"
#include "emojis/sources/AssetSourzeVospel.hpp"
#include "emojis/sources/FontTestSupport.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/foundation/MappedFile.hpp"
#include "platform/foundation/ProcessInfo.hpp"
#include "platform/foundation/XXH3.hpp"

#include "TextureTestSupport.hpp"
#include "support/AllocationCap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <tuple>
#include <unordered_set>

namespace emojis {
namespace {

using testing::allZero;
using testing::device;
using testing::ScratchFolder;
using testing::slicesOf;
using testing::twoToneImage;

// Four pixels of 4 bytes make 16 bytes a slice, which the file sizes and offsets below build on.
const plat::CGSize tiny{2, 2};
// One slice of this size takes 160 * 160 * 4 = 102,400 bytes.
const plat::CGSize full{160, 160};

// A 2 x 2 image of one colour made from the position.
plat::CGImageRef colourTile(std::int64_t position) {
    // With a colour that depends on the position, a slice stored in the wrong place is noticed.
    const auto c = testing::colourOf(static_cast<std::uint32_t>(position));
    return twoToneImage(2, 2, c, c);
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, so
// callers check the size first or compare with known contents.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(MetalHelper, ChunksOf1875SlicesWithAFilePerTexture) {
    ScratchFolder scratch;
    struct Case {
        std::int64_t count;
        std::vector<std::size_t> lengths;
    };
    // The counts lie on both sides of the limit: 1875 fills one texture, 1876 puts one slice in a
    // second, and 3751 = 2 * 1875 + 1 needs a third. A count of 0 makes neither texture nor file.
    for (const Case& c : {Case{0, {}}, Case{1, {1}}, Case{1875, {1875}}, Case{1876, {1875, 1}},
                          Case{3751, {1875, 1875, 1}}}) {
        std::vector<std::int64_t> asked;
        const auto tuple = MetalHelper::create2DTextureArray_cgImages(
            device(), tiny, false,
            [&](std::int64_t index) {
                asked.push_back(index);
                // The count is part of the name, so no case overwrites the files of another.
                return plat::URL::fileURLWithPath(
                    (scratch.path() / (std::to_string(c.count) + "_" + std::to_string(index)))
                        .string(),
                    false);
            },
            c.count, colourTile);
        std::vector<std::size_t> lengths;
        for (const auto& texture : tuple.textures) {
            EXPECT_EQ(texture->textureType(), plat::MTLTextureType::type2DArray);
            EXPECT_EQ(texture->pixelFormat(), plat::MTLPixelFormat::rgba8Unorm);
            EXPECT_EQ(texture->mipmapLevelCount(), 1u);
            EXPECT_EQ(texture->width(), 2u);
            lengths.push_back(texture->arrayLength());
        }
        EXPECT_EQ(lengths, c.lengths) << c.count;
        EXPECT_TRUE(tuple.missing.empty());
        EXPECT_FALSE(tuple.persistFailure);
        EXPECT_FALSE(tuple.abandoned);
        std::vector<std::int64_t> indices;
        for (std::size_t k = 0; k < c.lengths.size(); ++k) {
            indices.push_back(static_cast<std::int64_t>(k));
            const auto file = scratch.path() / (std::to_string(c.count) + "_" + std::to_string(k));
            // The files hold bare pixels without a header, so their size is exactly 16 bytes a
            // slice.
            EXPECT_EQ(std::filesystem::file_size(file), c.lengths[k] * 16) << file;
        }
        // The place of a file is asked for once per texture and in ascending order.
        EXPECT_EQ(asked, indices);
        // Position 1,875 is slice 0 of texture 1.
        if (c.count == 1876) {
            // Comparing the first pixel is enough, as the tile has a single colour.
            const auto slices = slicesOf({tuple.textures[1]});
            const auto colour = testing::colourOf(1875);
            EXPECT_EQ(std::vector<std::uint8_t>(slices[0].begin(), slices[0].begin() + 4),
                      std::vector<std::uint8_t>(colour.begin(), colour.end()));
        }
    }
    // The cases make 0 + 1 + 1 + 2 + 3 = 7 files, so no temporary file has been left beside them.
    EXPECT_TRUE(testing::TextureCacheFixture::namesIn(scratch.path()).size() == 7);
}

TEST(MetalHelper, PositionsWithoutAnImageAreZeroSlicesInTexturesAndFiles) {
    ScratchFolder scratch;
    const auto file = [&](std::int64_t k) {
        return plat::URL::fileURLWithPath((scratch.path() / std::to_string(k)).string(), false);
    };
    // The file of an earlier build is emptied first.
    scratch.write("0", std::string(100000, 'x'));
    // Of 2001 positions 1875 go to the first texture and 126 to the second. The two gaps are one
    // in each: position 3, and position 2000 as slice 125 of texture 1.
    const auto tuple = MetalHelper::create2DTextureArray_cgImages(
        device(), tiny, false, file, 2001,
        [](std::int64_t p) { return p == 3 || p == 2000 ? nullptr : colourTile(p); });
    // Missing positions are counted over the whole build, not within their texture, and come in
    // ascending order.
    EXPECT_EQ(tuple.missing, (std::vector<std::int64_t>{3, 2000}));
    const auto slices = slicesOf(tuple.textures);
    ASSERT_EQ(slices.size(), 2001u);
    const std::string file0 = readFile(scratch.path() / "0");
    const std::string file1 = readFile(scratch.path() / "1");
    // These are 30,000 bytes. Had the old 100,000 bytes not been removed, their tail would still
    // follow the slices.
    ASSERT_EQ(file0.size(), 1875u * 16);
    ASSERT_EQ(file1.size(), 126u * 16);
    for (std::size_t p = 0; p < slices.size(); ++p) {
        const std::string& bytes = p < 1875 ? file0 : file1;
        // The file is chosen by texture, so the offset within it starts again at 0 with position
        // 1875.
        const std::string inFile = bytes.substr((p % 1875) * 16, 16);
        EXPECT_EQ(inFile, std::string(slices[p].begin(), slices[p].end())) << p;
        // This holds in both directions: a gap is all zero, and no slice with an image is.
        EXPECT_EQ(allZero(slices[p]), p == 3 || p == 2000) << p;
    }
}

TEST(MetalHelper, EveryImageFillsItsSliceAndReplacesTheOneBefore) {
    struct Case {
        const char* what;
        plat::CGImageRef image;
        std::array<std::uint8_t, 4> top;
        std::array<std::uint8_t, 4> bottom;
    };
    const std::array<std::uint8_t, 4> red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    const std::array<std::uint8_t, 4> clear{0, 0, 0, 0};
    // The first two images are smaller than the slice and of another shape, and have to fill it
    // without a border. The transparent one must leave zeros where a reused drawing context may
    // still hold opaque pixels. The last one has different halves, which makes a flip visible.
    const std::vector<Case> cases{
        {"72 x 72", twoToneImage(72, 72, red, red), red, red},
        {"320 x 160", twoToneImage(320, 160, blue, blue), blue, blue},
        {"transparent after opaque", twoToneImage(160, 160, clear, clear), clear, clear},
        {"top half red", twoToneImage(160, 160, red, blue), red, blue},
    };
    ScratchFolder scratch;
    for (const bool flip : {false, true}) {
        const auto tuple = MetalHelper::create2DTextureArray_cgImages(
            device(), full, flip,
            [&](std::int64_t) {
                return plat::URL::fileURLWithPath((scratch.path() / "slices").string(), false);
            },
            static_cast<std::int64_t>(cases.size()),
            [&](std::int64_t p) { return cases[static_cast<std::size_t>(p)].image; });
        const auto slices = slicesOf(tuple.textures);
        ASSERT_EQ(slices.size(), cases.size());
        EXPECT_EQ(std::filesystem::file_size(scratch.path() / "slices"), cases.size() * 102400);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const auto& c = cases[i];
            // Flipping swaps the halves, so the expected colours are swapped and the pixels are
            // still read from the top row down.
            const auto& top = flip ? c.bottom : c.top;
            const auto& bottom = flip ? c.top : c.bottom;
            for (std::size_t y = 0; y < 160; ++y)
                for (std::size_t x = 0; x < 160; ++x) {
                    // Rows follow one another without padding, 160 pixels of 4 bytes each.
                    const std::uint8_t* px = slices[i].data() + (y * 160 + x) * 4;
                    const auto& want = y < 80 ? top : bottom;
                    // An assertion stops at the first wrong pixel; otherwise one bad slice could
                    // print 25,600 failures.
                    ASSERT_TRUE(std::equal(want.begin(), want.end(), px))
                        << c.what << (flip ? ", flipped" : "") << " at " << x << "," << y << ": "
                        << int(px[0]) << " " << int(px[1]) << " " << int(px[2]) << " "
                        << int(px[3]);
                }
        }
    }
}

// An image the context cannot draw (wider than cairo holds) is an empty slice listed with the
// missing ones, with the context's line; on one worker its context still holds the image drawn
// before it, which used to be stored in its place.
TEST(MetalHelper, AnImageThatCannotBeDrawnLeavesItsSliceEmptyNotTheOneBefore) {
    const std::array<std::uint8_t, 4> red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    ScratchFolder scratch;
    // With one worker the three images pass through the same context in order, so image 0 would
    // show in slice 1 if it were not cleared. The setting holds for the whole process and is put
    // back after the build.
    plat::DispatchQueue::setConcurrentPerformWidth(1);
    plat::LogCapture capture;
    const auto tuple = MetalHelper::create2DTextureArray_cgImages(
        device(), full, false,
        [&](std::int64_t) {
            return plat::URL::fileURLWithPath((scratch.path() / "slices").string(), false);
        },
        3,
        [&](std::int64_t p) {
            // Cairo's image surfaces hold at most 32,767 pixels a side. A height of 2 keeps the
            // image small in memory although it is too wide.
            return p == 1 ? twoToneImage(40000, 2, blue, blue) : twoToneImage(160, 160, red, red);
        });
    plat::DispatchQueue::setConcurrentPerformWidth(0);
    EXPECT_EQ(tuple.missing, (std::vector<std::int64_t>{1}));
    const auto slices = slicesOf(tuple.textures);
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_TRUE(allZero(slices[1]));
    // The image after the failed one must be drawn normally, so the failure does not spoil the
    // context.
    EXPECT_EQ(std::vector<std::uint8_t>(slices[2].begin(), slices[2].begin() + 4),
              std::vector<std::uint8_t>(red.begin(), red.end()));
    EXPECT_EQ(readFile(scratch.path() / "slices"),
              std::string(slices[0].begin(), slices[0].end()) +
                  std::string(slices[1].begin(), slices[1].end()) +
                  std::string(slices[2].begin(), slices[2].end()));
    std::size_t lines = 0;
    // Other messages may appear in the log; just this one has to occur exactly once.
    for (const auto& message : capture.messages())
        lines += message == "An image of 40000 x 2 pixels is not drawn: it is larger than a "
                            "drawing can hold";
    EXPECT_EQ(lines, 1u);
}

// Each source asked from several threads at once: placeholder tiles drawn with text, pictures
// cut from the emoji font's bytes, and tiles of a sprite map from the shared cache.
TEST(MetalHelper, AllCoresGiveWhatOneGivesForEverySourceThatDraws) {
    // The emojis range from a single scalar to flags, a skin tone, a keycap and joined sequences,
    // as drawing them takes different ways through text shaping.
    std::vector<Emoji> emojis;
    for (const char* text :
         {"😀", "🇩🇪", "👍🏽", "#️⃣", "🏳️‍🌈", "🐳", "❤️", "🧑‍🚀"})
        emojis.push_back(Emoji::fromString(text));
    const AssetSourze::Vospel placeholders(emojis, 160);
    const AssetSourze::AppleColorEmoji font(testing::bridgeOf("fixture.ttf"), 64);
    ScratchFolder scratch;
    const AssetSourze::SpriteMap sprites(
        testing::writeOnePlaneSet(scratch, "MoTest_4", testing::someEids(25)));
    // The casts give the list one element type; without them the three classes would leave it
    // nothing to deduce.
    for (const AssetSource* source :
         {static_cast<const AssetSource*>(&placeholders), static_cast<const AssetSource*>(&font),
          static_cast<const AssetSource*>(&sprites)}) {
        const auto& eids = source->eids();
        ASSERT_FALSE(eids.empty());
        const auto build = [&](std::size_t width) {
            plat::DispatchQueue::setConcurrentPerformWidth(width);
            std::mutex mutex;
            std::unordered_set<std::thread::id> threads;
            // An empty function in place of the file provider means that no slice files are
            // written.
            const auto tuple = MetalHelper::create2DTextureArray_cgImages(
                device(), full, false, {}, 40, [&](std::int64_t p) {
                    {
                        // The provider runs on several threads at once, and the set is not made
                        // for that. The image is fetched after the lock is released, or the
                        // sources would never be asked at the same time.
                        std::lock_guard lock(mutex);
                        threads.insert(std::this_thread::get_id());
                    }
                    // Forty positions go round the shorter list of emojis, so the same emoji is
                    // asked for several times, possibly by two threads together.
                    return source->cgImage(eids[static_cast<std::size_t>(p) % eids.size()]);
                });
            plat::DispatchQueue::setConcurrentPerformWidth(0);
            // The width is an upper limit: a fast thread may do the work of others, so fewer
            // threads are no failure.
            EXPECT_LE(threads.size(), width);
            return slicesOf(tuple.textures);
        };
        const auto one = build(1);
        const auto many = build(8);
        ASSERT_EQ(one.size(), 40u) << source->info();
        // Two builds full of empty slices would also be equal, so more than half of the slices
        // must show something.
        EXPECT_GT(std::count_if(one.begin(), one.end(), [](const auto& s) { return !allZero(s); }),
                  20)
            << source->info();
        // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of pixels.
        EXPECT_TRUE(one == many) << source->info();
    }
}

TEST(MetalHelper, TheDataRoadRebuildsTheTexturesOfTheSliceFiles) {
    ScratchFolder scratch;
    const auto file = [&](std::int64_t k) {
        return plat::URL::fileURLWithPath((scratch.path() / std::to_string(k)).string(), false);
    };
    // The 1900 slices make a texture of 1875 and one of 25. Every seventh has no image, so the
    // files hold empty slices that must be rebuilt as well.
    const auto drawn = MetalHelper::create2DTextureArray_cgImages(
        device(), tiny, false, file, 1900,
        [](std::int64_t p) { return p % 7 == 0 ? nullptr : colourTile(p); });
    const auto wanted = slicesOf(drawn.textures);
    const auto whole =
        MetalHelper::create2DTextureArray_data(device(), tiny, 1900, [&](std::int64_t k) {
            return plat::readData(file(k), std::uint64_t{1} << 30);
        });
    EXPECT_TRUE(slicesOf(whole) == wanted);
    // The files mapped and uploaded as they are, in pieces asked for in order; each piece's
    // owner is held until its upload.
    std::vector<std::shared_ptr<const plat::MappedFile>> mapped;
    std::vector<std::weak_ptr<const void>> owners;
    std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> asked;
    const auto borrowed = MetalHelper::create2DTextureArray_borrowed(
        device(), tiny, 1900,
        [&](std::int64_t k, std::int64_t first,
            std::int64_t count) -> std::optional<MetalHelper::BorrowedSlices> {
            asked.emplace_back(k, first, count);
            // A file is mapped at its first piece and reused for the later ones. Taking the last
            // mapping is right as long as textures are asked for in ascending order, which the
            // comparison of the pieces confirms.
            if (mapped.size() <= static_cast<std::size_t>(k))
                mapped.push_back(plat::MappedFile::map(file(k)));
            // The number itself is unused. It stands for the owner of the bytes, and the weak
            // pointer shows later whether it was let go.
            auto owner = std::make_shared<int>(0);
            owners.push_back(owner);
            // The span starts at the piece's first slice but runs to the end of the file, so it
            // may hold more than the slices asked for.
            return MetalHelper::BorrowedSlices{
                owner, mapped.back()->bytes().subspan(static_cast<std::size_t>(first) * 16)};
        });
    EXPECT_TRUE(slicesOf(borrowed) == wanted);
    std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> pieces;
    // Pieces hold 64 slices at most. 1875 = 29 * 64 + 19 makes thirty pieces for texture 0, the
    // last with 19 slices, and the 25 of texture 1 fit in one.
    for (std::int64_t first = 0; first < 1875; first += 64)
        pieces.emplace_back(0, first, std::min<std::int64_t>(64, 1875 - first));
    pieces.emplace_back(1, 0, 25);
    EXPECT_EQ(asked, pieces);
    // An owner still alive here would mean that borrowed bytes are kept after their upload.
    EXPECT_TRUE(std::all_of(owners.begin(), owners.end(),
                            [](const auto& owner) { return owner.expired(); }));
    // The digests of the files as written.
    ASSERT_EQ(drawn.sliceFileDigests.size(), 2u);
    // The build hands back one digest per file, and it has to equal the hash of the bytes read
    // back from disk.
    for (std::int64_t k = 0; k < 2; ++k)
        EXPECT_EQ(drawn.sliceFileDigests[static_cast<std::size_t>(k)],
                  plat::xxh3(plat::readData(file(k), std::uint64_t{1} << 30).span()))
            << k;
}

TEST(MetalHelper, TooFewBytesThrowWithoutReadingPastThem) {
    struct Case {
        const char* what;
        std::optional<std::size_t> bytes; // of texture 1
    };
    // Of 1899 slices 24 belong to texture 1, which therefore needs 24 * 16 = 384 bytes; the second
    // case offers 383.
    for (const Case& c :
         {Case{"no data", std::nullopt}, Case{"a byte short", 24 * 16 - 1}, Case{"empty", 0}}) {
        const auto provide = [&](std::int64_t k) -> std::optional<plat::Data> {
            // Texture 0 gets all of its 30,000 bytes, so the error must come from texture 1 and
            // name it.
            if (k == 0)
                return plat::Data(std::vector<std::uint8_t>(1875 * 16, 9));
            if (!c.bytes)
                return std::nullopt;
            return plat::Data(std::vector<std::uint8_t>(*c.bytes, 9));
        };
        try {
            MetalHelper::create2DTextureArray_data(device(), tiny, 1899, provide);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const MetalHelper::Lrror& error) {
            EXPECT_EQ(error.kind(), MetalHelper::Lrror::Case::sliceDataMissing) << c.what;
            EXPECT_EQ(error.textureIndex(), 1) << c.what;
        }
        try {
            MetalHelper::create2DTextureArray_borrowed(
                device(), tiny, 1899,
                [&](std::int64_t k, std::int64_t first,
                    std::int64_t) -> std::optional<MetalHelper::BorrowedSlices> {
                    auto all = provide(k);
                    if (!all)
                        return std::nullopt;
                    // The data moves into a shared owner that travels with the span; a span into a
                    // local value would dangle once this function returns.
                    auto held = std::make_shared<const plat::Data>(std::move(*all));
                    // Cutting a span past its end is undefined, so the start is limited to the
                    // bytes there are. For short data this leaves a short or empty span, which the
                    // build has to notice.
                    const auto from = std::min(held->size(), static_cast<std::size_t>(first) * 16);
                    return MetalHelper::BorrowedSlices{held, held->span().subspan(from)};
                });
            ADD_FAILURE() << c.what << ": no error from borrowed bytes";
        } catch (const MetalHelper::Lrror& error) {
            EXPECT_EQ(error.kind(), MetalHelper::Lrror::Case::sliceDataMissing) << c.what;
            EXPECT_EQ(error.textureIndex(), 1) << c.what;
        }
    }
}

TEST(MetalHelper, AFileThatCannotBeWrittenLeavesTheTexturesWhole) {
    ScratchFolder scratch;
    // A folder with the name of the slice file makes opening that file for writing fail.
    std::filesystem::create_directories(scratch.path() / "in-the-way");
    plat::LogCapture capture;
    const auto tuple = MetalHelper::create2DTextureArray_cgImages(
        device(), tiny, false,
        [&](std::int64_t) {
            return plat::URL::fileURLWithPath((scratch.path() / "in-the-way").string(), false);
        },
        5, colourTile);
    // The failure comes back as text in the result and is not thrown, because the textures can be
    // used without their file.
    ASSERT_TRUE(tuple.persistFailure);
    EXPECT_NE(tuple.persistFailure->find("in-the-way"), std::string::npos);
    const auto slices = slicesOf(tuple.textures);
    ASSERT_EQ(slices.size(), 5u);
    // The last slice is filled too, so drawing and uploading went on after the file had failed.
    EXPECT_FALSE(allZero(slices[4]));
    // The failure is the caller's to report, once.
    for (const auto& entry : capture.entries())
        EXPECT_NE(entry.level, plat::LogLevel::error) << entry.revealedMessage;
}

// A program asked to end gives up a build of thousands of images: few more are drawn, and the
// result says that the slices and files are incomplete.
TEST(MetalHelper, ABuildGivesUpWhenTheProgramIsAskedToEnd) {
    ScratchFolder scratch;
    testing::TerminationRequestReset reset;
    // Several workers count at the same time, hence the atomic.
    std::atomic<std::int64_t> calls{0};
    const std::int64_t count = 4000;
    const auto tuple = MetalHelper::create2DTextureArray_cgImages(
        device(), tiny, false,
        [&](std::int64_t index) {
            return plat::URL::fileURLWithPath(
                (scratch.path() / ("slices" + std::to_string(index))).string(), false);
        },
        count,
        [&](std::int64_t position) {
            // The increment gives each number to a single call, so the request is made exactly
            // once, with the build well under way.
            if (++calls == 100)
                plat::ProcessInfo::setTerminationRequested();
            return colourTile(position);
        });
    EXPECT_TRUE(tuple.abandoned);
    EXPECT_FALSE(tuple.persistFailure);
    // What the workers had in hand, and the ring of drawn slices ahead of the uploads.
    EXPECT_LT(calls.load(), 1000);
    // The first file was begun but is shorter than its 30,000 bytes, and the second was never
    // opened. A file's length therefore shows whether it is complete.
    EXPECT_LT(std::filesystem::file_size(scratch.path() / "slices0"), 1875u * 16);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "slices1"));

    // Taken back, the same build is whole.
    plat::ProcessInfo::setTerminationRequested(false);
    const auto whole = MetalHelper::create2DTextureArray_cgImages(device(), tiny, false, nullptr,
                                                                  count, colourTile);
    EXPECT_FALSE(whole.abandoned);
    EXPECT_EQ(slicesOf(whole.textures).size(), static_cast<std::size_t>(count));
}

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

// What the images being drawn held at once, counted from the provider's call until the worker
// lets the image go.
struct InFlight {
    // Guards all the fields below: images are entered by several workers, and the last reference
    // to one may go on any thread.
    std::mutex mutex;
    std::uint64_t bytes = 0;
    std::size_t images = 0;
    std::size_t mostImages = 0;
    std::uint64_t mostBytes = 0; // while more than one image was in flight

    // The tile of the position, counted against its bytes until it is gone.
    plat::CGImageRef enter(std::int64_t position, std::uint64_t cost) {
        {
            std::lock_guard lock(mutex);
            // The cost is booked before the image exists, as the memory counts from the moment the
            // provider is called.
            bytes += cost;
            ++images;
            mostImages = std::max(mostImages, images);
            // An image above the budget is allowed when it is alone, so the sum is recorded only
            // while images overlap.
            if (images > 1)
                mostBytes = std::max(mostBytes, bytes);
        }
        // The pause gives other workers time to overlap with this image. It lies outside the lock,
        // which would otherwise let them in one at a time.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        const auto tile = colourTile(position);
        // The returned pointer has its own count. Its deleter takes the cost off again and does
        // not delete; the tile it captured is what keeps the pixels alive. It also captures this
        // object, which must therefore outlive every image it handed out.
        return plat::CGImageRef(tile.get(), [this, tile, cost](plat::CGImage*) {
            std::lock_guard lock(mutex);
            bytes -= cost;
            --images;
        });
    }
};

// Images told to be large wait for room: together they never pass the budget, one larger than
// it is drawn alone, and small ones still go side by side. The slices are those of the images.
TEST(MetalHelper, TheImagesBeingDrawnHoldNoMoreThanTheBudget) {
    struct Case {
        const char* what;
        std::function<std::uint64_t(std::int64_t)> cost;
        // Without this lower bound a build that drew one image after another would pass the budget
        // check.
        std::size_t mostImages; // at least, at some moment
    };
    // At 100 MiB two images have to overlap, whereas images of 300 MiB can only go one by one. In
    // the mixed case positions 20 and 41 must wait until they are alone, and the small images
    // around them still have to overlap.
    const Case cases[] = {
        {"100 MiB each", [](std::int64_t) { return 100 * MiB; }, 2},
        {"above the budget each", [](std::int64_t) { return 300 * MiB; }, 1},
        {"two above it among 10 MiB ones",
         [](std::int64_t p) { return p == 20 || p == 41 ? 400 * MiB : 10 * MiB; }, 3},
        {"1 MiB each", [](std::int64_t) { return 1 * MiB; }, 3},
    };
    plat::DispatchQueue::setConcurrentPerformWidth(8);
    for (const auto& c : cases) {
        InFlight inFlight;
        const std::int64_t count = 60;
        // The same cost function goes to the counter and, as the last argument, to the build, so
        // the two reckon with equal sizes.
        const auto tuple = MetalHelper::create2DTextureArray_cgImages(
            device(), tiny, false, nullptr, count,
            [&](std::int64_t p) { return inFlight.enter(p, c.cost(p)); }, c.cost);
        EXPECT_LE(inFlight.mostBytes, MetalHelper::decodeBudgetBytes) << c.what;
        EXPECT_GE(inFlight.mostImages, c.mostImages) << c.what;
        // The build let go of every image before it returned, which also makes it harmless that
        // the counter ends with this loop pass.
        EXPECT_EQ(inFlight.images, 0u) << c.what;
        const auto slices = slicesOf(tuple.textures);
        ASSERT_EQ(slices.size(), static_cast<std::size_t>(count)) << c.what;
        // Waiting changes the order in which images are drawn, so each slice is checked for the
        // colour of its own position.
        for (std::int64_t p = 0; p < count; ++p) {
            const auto colour = testing::colourOf(static_cast<std::uint32_t>(p));
            EXPECT_TRUE(std::equal(colour.begin(), colour.end(),
                                   slices[static_cast<std::size_t>(p)].begin()))
                << c.what << ", position " << p;
        }
    }
    plat::DispatchQueue::setConcurrentPerformWidth(0);
}

// A stop while images wait for room behind a large one being drawn: that one is finished, no
// other is begun, and the build ends without waiting for the slice it was waiting for.
TEST(MetalHelper, AStopWhileImagesWaitForRoomBeginsNoMoreOfThem) {
    testing::TerminationRequestReset reset;
    // Each image is above the budget and is drawn alone, so while the first one is in hand the
    // other three workers can do no more than wait for room.
    plat::DispatchQueue::setConcurrentPerformWidth(4);
    std::atomic<int> calls{0};
    const auto started = std::chrono::steady_clock::now();
    const auto tuple = MetalHelper::create2DTextureArray_cgImages(
        device(), tiny, false, nullptr, 50,
        [&](std::int64_t p) {
            // The stop comes once the build waits for this slice.
            if (++calls == 1) {
                // The request comes after 300 ms, and the image then keeps its room for another
                // second. The waiting workers must see the request in that time or afterwards, and
                // not take the room that becomes free.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                plat::ProcessInfo::setTerminationRequested();
            }
            std::this_thread::sleep_for(std::chrono::seconds(1));
            return colourTile(p);
        },
        [](std::int64_t) { return 300 * MiB; });
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    plat::DispatchQueue::setConcurrentPerformWidth(0);
    EXPECT_TRUE(tuple.abandoned);
    EXPECT_EQ(calls.load(), 1);
    // Drawn one by one, fifty images of a second each would take more than 50 seconds, so the
    // limit tells giving up from finishing even on a slow machine.
    EXPECT_LT(seconds, 10.0);
}

TEST(MetalHelper, ATextureTheDeviceCannotMakeThrowsBeforeAnythingIsWritten) {
    // 1,875 slices of 724 x 724 are 3.9 GB, more than llvmpipe makes.
    ScratchFolder scratch;
    plat::DispatchQueue::setConcurrentPerformWidth(2);
    try {
        MetalHelper::create2DTextureArray_cgImages(
            device(), plat::CGSize{724, 724}, false,
            [&](std::int64_t k) {
                return plat::URL::fileURLWithPath((scratch.path() / std::to_string(k)).string(),
                                                  false);
            },
            1875, [](std::int64_t) { return nullptr; });
        ADD_FAILURE() << "no error";
    } catch (const MetalHelper::Lrror& error) {
        EXPECT_EQ(error.kind(), MetalHelper::Lrror::Case::textureNotMade);
        // The text names the texture, counted from 0, and the number of slices it was to hold.
        EXPECT_STREQ(error.what(), "textureNotMade(texture 0, 1875 slices)");
    }
    plat::DispatchQueue::setConcurrentPerformWidth(0);
    // Not even an empty file is left, so the texture must be made before its file is opened.
    EXPECT_TRUE(testing::TextureCacheFixture::namesIn(scratch.path()).empty());
}

// Short of memory for the copy that drawing an image of 8000 x 8000 pixels takes (a child with
// no room for 64 MiB at once), the build ends the program with one line and status 1; it used
// to go on, the slice holding the image drawn before it.
TEST(MetalHelperDeathTest, AnImageShortOfMemoryForItsDrawingEndsTheProgram) {
    const floxwyn::testing::AllocationCap cap;
    // The limit is set in the child process alone. Drawing the image needs 8000 * 8000 * 4 =
    // 256,000,000 bytes, far above what one allocation may take there. With one worker the images
    // come in order, and the message counts from 1, so position 1 is image 2. Status 0 at the end
    // is reached only if the build went on, and fails the test.
    EXPECT_EXIT(
        {
            // The device and the pool's threads are had first, with room.
            MetalHelper::create2DTextureArray_cgImages(device(), full, false, {}, 1, colourTile);
            plat::DispatchQueue::setConcurrentPerformWidth(1);
            // Its rows share one row's bytes: only drawing it needs all of its pixels.
            auto row = std::make_shared<plat::CGImagePixels>();
            row->bytes.assign(8000 * 4, 255);
            const auto large = std::make_shared<plat::CGImage>(row, 0, 8000, 8000, 0);
            cap.applyHere();
            MetalHelper::create2DTextureArray_cgImages(
                device(), full, false, {}, 3,
                [&](std::int64_t p) { return p == 1 ? large : colourTile(p); });
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1),
        "out of memory in the texture build, at image 2 of 3; the program ends");
}

TEST(MetalHelperDeathTest, SizesThatAreNoWholePixelsStop) {
    // A side must be a positive whole number. One wrong side is enough, and NaN is tried because a
    // plain check for "not above zero" could be written so that NaN slips through.
    for (const plat::CGSize size : {plat::CGSize{0, 160}, plat::CGSize{160.5, 160},
                                    plat::CGSize{-1, 4}, plat::CGSize{std::nan(""), 4}})
        EXPECT_DEATH(
            MetalHelper::create2DTextureArray_cgImages(device(), size, false, {}, 1, colourTile),
            "MetalHelper: no textures of");
}

TEST(TolvaneGeometry, HeightSpannedByAFieldOfView) {
    // The height is 2 * distance * tan(angle / 2) with the angle in degrees: 2 * 1 * tan 45 = 2
    // here, and 2 * 10 * tan 30 = 11.547 below.
    EXPECT_FLOAT_EQ(TolvaneGeometry::height(90, 1), 2.0f);
    EXPECT_NEAR(TolvaneGeometry::height(60, 10), 11.547f, 0.001f);
}

} // namespace
} // namespace emojis
