// Texture storage, upload and sampling; instanced drawing of textured quads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "GpuTestSupport.hpp"
#include "platform/gpu/GpuWorker.hpp"
#include "platform/log/Logger.hpp"

using namespace gputest;
using namespace plat;

namespace {

// Gives a two-dimensional array texture of `slices` square layers. The pixel format stays at the
// descriptor's default, and the tests fill it with four bytes a pixel. The result is null when the
// device refuses, which the tests of large arrays check before they upload.
std::shared_ptr<MTLTexture> makeArray(std::size_t side, std::size_t slices) {
    MTLTextureDescriptor descriptor;
    descriptor.textureType = MTLTextureType::type2DArray;
    descriptor.width = descriptor.height = side;
    descriptor.arrayLength = slices;
    return device()->makeTexture(descriptor);
}

// A slice whose top half is `top` and bottom half `bottom`, RGBA bytes.
std::vector<std::uint8_t> twoTone(std::size_t side, Pixel top, Pixel bottom) {
    std::vector<std::uint8_t> bytes(side * side * 4);
    for (std::size_t y = 0; y < side; ++y) {
        // The split is at side / 2: with a side of 8, rows 0 to 3 take `top` and rows 4 to 7
        // `bottom`. A slice drawn upside down therefore shows the wrong colour in both halves.
        const Pixel& p = y < side / 2 ? top : bottom;
        for (std::size_t x = 0; x < side; ++x) {
            for (std::size_t i = 0; i < 4; ++i) {
                bytes[(y * side + x) * 4 + i] = static_cast<std::uint8_t>(p[i]);
            }
        }
    }
    return bytes;
}

// Draws slice `slice` of `array` over the whole target, returns the target's BGRA bytes.
std::vector<std::uint8_t> drawSlice(const std::shared_ptr<MTLTexture>& array, std::uint32_t slice,
                                    std::size_t width, std::size_t height) {
    auto target = makeTarget(width, height);
    auto pipeline = makePipeline("v_instanced", "f_textured");
    auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
    auto encoder = buffer->makeRenderCommandEncoder(clearingPass(target, {0, 0, 0, 1}));
    encoder->setRenderPipelineState(pipeline);
    // The rectangle spans clip space from -1 to 1 both ways, so one instance covers the target
    // whatever its size. The first number of the last group picks the slice.
    Instance instance{{-1, -1, 1, 1}, {1, 1, 1, 1}, {slice, 0, 0, 0}};
    encoder->setVertexBytes(&instance, sizeof instance, 1);
    encoder->setFragmentTexture(array, 0);
    encoder->drawPrimitives(MTLPrimitiveType::triangle, 0, 6);
    encoder->endEncoding();
    buffer->commit();
    // The draw has to be finished before the target is read back.
    buffer->waitUntilCompleted();
    return readBack(*target);
}

// Writes with one row pitch and reads with another, so that a pitch ignored on either side shows
// up as shifted bytes.
TEST(Texture, ReplaceAndGetBytesKeepRowZeroAtTheTopAndHonourRowPitch) {
    MTLTextureDescriptor descriptor =
        MTLTextureDescriptor::texture2DDescriptor(MTLPixelFormat::rgba8Unorm, 4, 3, false);
    auto texture = device()->makeTexture(descriptor);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 4U);
    EXPECT_EQ(texture->height(), 3U);
    EXPECT_EQ(texture->device(), device());
    // Rows padded to 20 bytes; byte = 16 * row + column.
    std::vector<std::uint8_t> rows(20 * 3, 0xEE);
    for (std::size_t y = 0; y < 3; ++y) {
        // Bytes 16 to 19 of a row keep 0xEE. If the pitch were taken as 16, row 1 would begin with
        // that padding instead of the value 16.
        for (std::size_t b = 0; b < 16; ++b) {
            rows[y * 20 + b] = static_cast<std::uint8_t>(16 * y + b);
        }
    }
    texture->replace(makeRegion2D(0, 0, 4, 3), 0, rows.data(), 20);
    std::vector<std::uint8_t> back(48);
    // Read back tightly, the padding is gone and byte i holds i: row 1, column 0 is byte 16 and
    // holds 16 * 1 + 0.
    texture->getBytes(back.data(), 16, makeRegion2D(0, 0, 4, 3), 0);
    for (std::size_t i = 0; i < 48; ++i) {
        EXPECT_EQ(back[i], i) << i;
    }
    // A sub-region: pixel (1, 2) and (2, 2).
    std::array<std::uint8_t, 8> part{};
    texture->getBytes(part.data(), 8, makeRegion2D(1, 2, 2, 1), 0);
    // Pixel (1, 2) begins at 16 * 2 + 4 = 36, and the last byte of pixel (2, 2) is 16 * 2 + 11 =
    // 43.
    EXPECT_EQ(part[0], 36);
    EXPECT_EQ(part[7], 43);
}

// Gives the slices different strengths, 40, 80, 120 and 160, with red above green. The strength
// tells which slice was sampled, and the colour tells which way up it lies.
TEST(Texture, AQuadSamplesTheSliceItAsksForTopRowUp) {
    auto array = makeArray(8, 4);
    for (std::size_t k = 0; k < 4; ++k) {
        const auto v = static_cast<int>(40 * (k + 1));
        const auto bytes = twoTone(8, {v, 0, 0, 255}, {0, v, 0, 255});
        // A row is 8 * 4 = 32 bytes and an image 8 * 32 = 256.
        array->replace(makeRegion2D(0, 0, 8, 8), 0, k, bytes.data(), 32, 256);
    }
    for (std::uint32_t k : {0U, 2U, 3U}) {
        const auto bytes = drawSlice(array, k, 8, 8);
        const int v = static_cast<int>(40 * (k + 1));
        // The target reads back as BGRA, so the red upper half has its value in the third place.
        // Rows 1 and 6 lie well inside their halves, away from the edge between them.
        EXPECT_TRUE(near(pixelAt(bytes, 8, 3, 1), {0, 0, v, 255})) << "slice " << k;
        EXPECT_TRUE(near(pixelAt(bytes, 8, 3, 6), {0, v, 0, 255})) << "slice " << k;
    }
}

// Fills an array of 1875 * 160 * 160 * 4 = 192,000,000 bytes slice by slice, then checks the far
// end of it, by drawing and by reading back.
TEST(Texture, EighteenHundredSeventyFiveSlicesOf160AreUploadedAndTheLastIsSampled) {
    constexpr std::size_t slices = 1875;
    constexpr std::size_t side = 160;
    auto array = makeArray(side, slices);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->arrayLength(), slices);
    std::vector<std::uint8_t> bytes(side * side * 4);
    for (std::size_t k = 0; k < slices; ++k) {
        // Each slice its own colour; the last one two-toned to show its orientation.
        if (k + 1 == slices) {
            bytes = twoTone(side, {250, 10, 20, 255}, {5, 6, 7, 255});
        } else {
            for (std::size_t i = 0; i < bytes.size(); i += 4) {
                // Red and green together encode the slice number as 251 * green + red, so no two
                // of these slices share a colour. Slice 1873 gets red 116 and green 7, since 7 *
                // 251 + 116 = 1873.
                bytes[i] = static_cast<std::uint8_t>(k % 251);
                bytes[i + 1] = static_cast<std::uint8_t>(k / 251);
                bytes[i + 2] = 0;
                bytes[i + 3] = 255;
            }
        }
        array->replace(makeRegion2D(0, 0, side, side), 0, k, bytes.data(), side * 4,
                       side * side * 4);
    }
    // The slice is drawn smaller than it is, 160 pixels onto 16, so rows 2 and 13 of the target
    // fall inside the upper and the lower half.
    const auto drawn = drawSlice(array, slices - 1, 16, 16);
    EXPECT_TRUE(near(pixelAt(drawn, 16, 8, 2), {20, 10, 250, 255}));
    EXPECT_TRUE(near(pixelAt(drawn, 16, 8, 13), {7, 6, 5, 255}));
    // The neighbour of the last slice is checked too: an index off by one, or clamped to the end,
    // would show one of the last slice's two tones here.
    const auto before = drawSlice(array, slices - 2, 4, 4);
    EXPECT_TRUE(near(pixelAt(before, 4, 1, 1), {0, (slices - 2) / 251, (slices - 2) % 251, 255}));
    // The slice reads back as it was written.
    std::vector<std::uint8_t> slice(side * side * 4);
    array->getBytes(slice.data(), side * 4, side * side * 4, makeRegion2D(0, 0, side, side), 0,
                    slices - 1);
    EXPECT_EQ(slice, twoTone(side, {250, 10, 20, 255}, {5, 6, 7, 255}));
}

// Three descriptors that must be refused with a null result: 1,048,576 slices, a width of zero and
// an invalid pixel format.
TEST(Texture, UnsupportedDescriptorsGiveNoTexture) {
    auto tooMany = MTLTextureDescriptor{};
    tooMany.textureType = MTLTextureType::type2DArray;
    tooMany.arrayLength = 1 << 20;
    auto empty = MTLTextureDescriptor::texture2DDescriptor(MTLPixelFormat::rgba8Unorm, 0, 4, false);
    auto invalid = MTLTextureDescriptor::texture2DDescriptor(MTLPixelFormat::invalid, 4, 4, false);
    for (const auto& d : {tooMany, empty, invalid}) {
        EXPECT_EQ(device()->makeTexture(d), nullptr);
    }
}

TEST(Texture, StorageTheDeviceCannotAllocateGivesNoTextureAndALogLine) {
    // 16,384 x 16,384 x 2,048 slices of RGBA: 2 TiB, within every limit but memory.
    MTLTextureDescriptor huge;
    huge.textureType = MTLTextureType::type2DArray;
    huge.width = huge.height = 16384;
    huge.arrayLength = 2048;
    // The capture has to be in place before the call whose message it is to catch.
    plat::LogCapture capture;
    EXPECT_EQ(device()->makeTexture(huge), nullptr);
    const auto messages = capture.messages();
    ASSERT_FALSE(messages.empty());
    // 0x0505 is OpenGL's GL_OUT_OF_MEMORY. The newest message is the one examined, so earlier
    // lines in the log do no harm.
    EXPECT_NE(messages.back().find("makeTexture failed: GL error 0x0505"), std::string::npos)
        << messages.back();
    // The device goes on working.
    auto small = makeArray(4, 2);
    // An allocation, an upload and a read after the failure show that the error did not spoil
    // later calls.
    ASSERT_NE(small, nullptr);
    const auto bytes = twoTone(4, {1, 2, 3, 4}, {5, 6, 7, 8});
    small->replace(makeRegion2D(0, 0, 4, 4), 0, 1, bytes.data(), 16, 64);
    std::vector<std::uint8_t> back(64);
    small->getBytes(back.data(), 16, 64, makeRegion2D(0, 0, 4, 4), 0, 1);
    EXPECT_EQ(back, bytes);
}

// Covers both layouts of the source bytes. Slice 0 is never written, so a first slice that was
// ignored would put the bytes in the wrong place.
TEST(Texture, ReplaceSlicesTakesTightBytesOverAndRepacksPaddedOnes) {
    auto array = makeArray(4, 5);
    ASSERT_NE(array, nullptr);
    // Slices 1 to 3, tight: byte = 64 * slice + offset in the slice.
    std::vector<std::uint8_t> tight(3 * 64);
    for (std::size_t i = 0; i < tight.size(); ++i) {
        // The values run from 64 to 64 + 191 = 255, so they just fit in a byte and no two are
        // alike.
        tight[i] = static_cast<std::uint8_t>(64 + i);
    }
    // The numbers after the region are the level, the first slice and the count of slices; after
    // the data come the bytes of a row and of an image.
    array->replaceSlices(makeRegion2D(0, 0, 4, 4), 0, 1, 3, Data(tight), 16, 64);
    // Slice 4, rows padded to 20 bytes and the image to 100.
    std::vector<std::uint8_t> padded(100, 0xEE);
    // Four rows of 20 bytes make 80, and the last 20 of the 100 are padding of the image. All
    // padding stays 0xEE, a value that no pixel byte here has.
    for (std::size_t y = 0; y < 4; ++y) {
        for (std::size_t b = 0; b < 16; ++b) {
            padded[y * 20 + b] = static_cast<std::uint8_t>(16 * y + b);
        }
    }
    array->replaceSlices(makeRegion2D(0, 0, 4, 4), 0, 4, 1, Data(padded), 20, 100);
    std::vector<std::uint8_t> back(64);
    for (std::size_t slice = 1; slice <= 3; ++slice) {
        array->getBytes(back.data(), 16, 64, makeRegion2D(0, 0, 4, 4), 0, slice);
        // Slice 1 is the first in `tight`, so slice s begins at 64 * (s - 1): slice 3 at byte 128.
        EXPECT_TRUE(std::equal(back.begin(), back.end(), tight.begin() + 64 * (slice - 1)))
            << slice;
    }
    array->getBytes(back.data(), 16, 64, makeRegion2D(0, 0, 4, 4), 0, 4);
    for (std::size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(back[i], i) << i;
    }
}

// Borrowed bytes are held by their owner until the GPU thread has them, take their room under
// the upload bound meanwhile (a file mapping's pages are memory once read), and padded ones are
// copied tight first.
TEST(Texture, ReplaceSlicesFromBorrowedBytesHoldsTheirOwnerUntilUploaded) {
    auto array = makeArray(4, 3);
    ASSERT_NE(array, nullptr);
    auto tight = std::make_shared<std::vector<std::uint8_t>>(2 * 64);
    for (std::size_t i = 0; i < tight->size(); ++i) {
        (*tight)[i] = static_cast<std::uint8_t>(i + 1);
    }
    // A weak pointer sees whether the bytes still have an owner without being one itself.
    const std::weak_ptr<std::vector<std::uint8_t>> watched = tight;
    gpu::GpuWorker& worker = device()->worker();
    std::promise<void> release;
    auto released = release.get_future().share();
    // This task blocks the GPU thread, so the upload posted after it stays in the queue while the
    // test looks at it.
    worker.post([released] { released.wait(); });
    // The span is taken before the pointer is moved away. Moving the shared pointer leaves the
    // vector where it is, so the span stays good as long as some owner lives.
    const std::span<const std::uint8_t> bytes(*tight);
    // With the pointer moved in, the test keeps no owner of its own. What the weak pointer then
    // sees is held on the upload's behalf.
    array->replaceSlices(makeRegion2D(0, 0, 4, 4), 0, 0, 2, std::move(tight), bytes, 16, 64);
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(worker.queuedUploadBytes(), 2u * 64);
    // The release has to come before getBytes, since the bytes it is to return are still waiting
    // behind the blocked task.
    release.set_value();
    std::vector<std::uint8_t> back(64);
    array->getBytes(back.data(), 16, 64, makeRegion2D(0, 0, 4, 4), 0, 1);
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(worker.queuedUploadBytes(), 0u);
    for (std::size_t i = 0; i < 64; ++i) {
        // Slice 1 begins at byte 64 of the source, whose value is 64 + 1 = 65.
        EXPECT_EQ(back[i], 65 + i) << i;
    }
    // Rows of 20 bytes: copied, so the owner may go at once.
    auto padded = std::make_shared<std::vector<std::uint8_t>>(80, 0xEE);
    // The largest value is 200 + 3 * 16 + 15 / 4 = 251, which still fits in a byte.
    for (std::size_t y = 0; y < 4; ++y) {
        for (std::size_t b = 0; b < 16; ++b) {
            (*padded)[y * 20 + b] = static_cast<std::uint8_t>(200 + y * 16 + b / 4);
        }
    }
    const std::span<const std::uint8_t> paddedBytes(*padded);
    // The pointer is copied here, not moved, so the test's own owner lives until the reset below.
    array->replaceSlices(makeRegion2D(0, 0, 4, 4), 0, 2, 1, padded, paddedBytes, 20, 80);
    padded.reset();
    array->getBytes(back.data(), 16, 64, makeRegion2D(0, 0, 4, 4), 0, 2);
    for (std::size_t i = 0; i < 64; ++i) {
        // Byte 21 is row 1, column 5: 200 + 16 + 5 / 4 = 217.
        EXPECT_EQ(back[i], 200 + (i / 16) * 16 + (i % 16) / 4) << i;
    }
}

// Each refusal is provoked by itself. Two images of 64 bytes need 128, so 127 is one too few; in
// the second call the 128 bytes suffice, but slices 1 and 2 go past an array whose last slice is
// 1. EXPECT_DEATH runs the call in a child process, so the array is still usable for the second.
TEST(TextureDeathTest, ReplaceSlicesRefusesTooFewBytesAndSlicesPastTheArray) {
    auto array = makeArray(4, 2);
    ASSERT_NE(array, nullptr);
    EXPECT_DEATH(array->replaceSlices(makeRegion2D(0, 0, 4, 4), 0, 0, 2,
                                      Data(std::vector<std::uint8_t>(127)), 16, 64),
                 "127 bytes are fewer than 2 images need");
    EXPECT_DEATH(array->replaceSlices(makeRegion2D(0, 0, 4, 4), 0, 1, 2,
                                      Data(std::vector<std::uint8_t>(128)), 16, 64),
                 "past the texture's 2 slices");
}

// The bound equals eight slices of 4 MiB, so with the GPU thread held, eight uploads pass and the
// ninth has to wait for room.
TEST(Texture, UploadsWaitWhileTheGpuThreadHasTheBoundQueued) {
    auto array = makeArray(1024, 8);
    ASSERT_NE(array, nullptr);
    constexpr std::size_t sliceBytes = 1024 * 1024 * 4;
    // The counts below rest on this equality; a changed bound stops the build here instead of
    // failing the test in a puzzling way.
    static_assert(gpu::GpuWorker::uploadBound == 8 * sliceBytes);
    gpu::GpuWorker& worker = device()->worker();
    // Holds the GPU thread until released.
    std::promise<void> release;
    auto released = release.get_future().share();
    worker.post([released] { released.wait(); });
    std::atomic<std::size_t> posted{0};
    // The uploads need a thread of their own: the ninth blocks, and on the test's thread nothing
    // would be left to release the GPU thread.
    std::thread poster([&] {
        for (std::size_t k = 0; k < 12; ++k) {
            array->replaceSlices(
                makeRegion2D(0, 0, 1024, 1024), 0, k % 8, 1,
                Data(std::vector<std::uint8_t>(sliceBytes, static_cast<std::uint8_t>(k))), 4096,
                sliceBytes);
            // Counted after the call returns, so an upload still waiting for room is not included.
            ++posted;
        }
    });
    // Waits up to 200 * 5 ms = 1 s for the first eight, and goes on sooner when they are through.
    for (int i = 0; i < 200 && posted < 8; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A further pause gives a ninth upload time to slip past the bound if nothing held it back.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(posted.load(), 8u);
    EXPECT_EQ(worker.queuedUploadBytes(), gpu::GpuWorker::uploadBound);
    // Released before the join, which would otherwise wait for a poster that cannot go on.
    release.set_value();
    poster.join();
    EXPECT_EQ(posted.load(), 12u);
    // The later uploads won: slices 0 to 3 hold 8 to 11.
    std::vector<std::uint8_t> back(4);
    for (std::size_t slice = 0; slice < 8; ++slice) {
        // A slice is filled with a single value, so one pixel of it tells which upload came last.
        array->getBytes(back.data(), 4, 4, makeRegion2D(0, 0, 1, 1), 0, slice);
        EXPECT_EQ(back[0], slice < 4 ? slice + 8 : slice) << slice;
    }
    EXPECT_EQ(worker.queuedUploadBytes(), 0u);
}

// Draws 60 * 50 instances of 2 by 2 pixels onto a target of 120 by 100, so the cells fill it
// exactly, without gap or overlap.
TEST(Instancing, ThreeThousandQuadsFromOneDrawEachLandInTheirCell) {
    constexpr std::size_t columns = 60;
    constexpr std::size_t rows = 50;
    constexpr std::size_t cell = 2;
    constexpr std::size_t width = columns * cell;
    constexpr std::size_t height = rows * cell;
    auto target = makeTarget(width, height);
    auto pipeline = makePipeline("v_instanced", "f_instanceColour");
    auto instances = device()->makeBuffer(columns * rows * sizeof(Instance),
                                          MTLResourceOptions::storageModeManaged);
    auto* records = static_cast<Instance*>(instances->contents());
    for (std::size_t i = 0; i < columns * rows; ++i) {
        const std::size_t cx = i % columns;
        const std::size_t cy = i / columns; // row 0 at the top
        // Pixel columns 0 to 120 map to -1 to 1. The rows are turned over, 0 to 1 and 100 to -1,
        // since clip space points up while rows count down.
        const auto ndcX = [](std::size_t px) { return -1.0f + 2.0f * float(px) / float(width); };
        const auto ndcY = [](std::size_t py) { return 1.0f - 2.0f * float(py) / float(height); };
        // The order is left, bottom, right, top. Cell 0 gets about (-1, 0.96, -0.967, 1): its
        // lower edge is pixel row 2, which is 1 - 4 / 100.
        records[i].rect = {ndcX(cx * cell), ndcY(cy * cell + cell), ndcX(cx * cell + cell),
                           ndcY(cy * cell)};
        // Dividing by 255 makes the channel come back as the whole number. Instance 61 is in
        // column 1 and row 1, with 61 % 7 = 5, and reads back as the BGRA bytes 5, 1, 1, 255.
        records[i].colour = {float(cx) / 255.0f, float(cy) / 255.0f, float(i % 7) / 255.0f, 1};
        records[i].slice = {0, 0, 0, 0};
    }
    // In managed storage the processor's writes have to be announced before the GPU may count on
    // seeing them.
    instances->didModifyRange({0, instances->length()});
    auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
    // Cleared to white: a pixel that no quad covers reads 255 in its colours, where the largest
    // expected value is 59.
    auto encoder = buffer->makeRenderCommandEncoder(clearingPass(target, {1, 1, 1, 1}));
    encoder->setRenderPipelineState(pipeline);
    encoder->setVertexBuffer(instances, 0, 1);
    encoder->drawPrimitives(MTLPrimitiveType::triangle, 0, 6, columns * rows);
    encoder->endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    const auto bytes = readBack(*target);
    // Mistakes are counted and reported once, so a wrong layout does not print up to 12,000
    // failures.
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < columns * rows; ++i) {
        const std::size_t cx = i % columns;
        const std::size_t cy = i / columns;
        const Pixel expected{int(i % 7), int(cy), int(cx), 255};
        for (std::size_t dy = 0; dy < cell; ++dy) {
            for (std::size_t dx = 0; dx < cell; ++dx) {
                wrong += pixelAt(bytes, width, cx * cell + dx, cy * cell + dy) != expected;
            }
        }
    }
    EXPECT_EQ(wrong, 0U);
}

TEST(Buffers, AnOffsetOffTheDevicesAlignmentStillReadsFromThatOffset) {
    auto target = makeTarget(4, 4);
    auto pipeline = makePipeline("v_instanced", "f_instanceColour");
    // Two records, the second 4 bytes in: binding at offset 4 must show the second.
    std::vector<std::uint8_t> bytes(4 + sizeof(Instance), 0);
    Instance second{{-1, -1, 1, 1}, {0, 1, 0, 1}, {0, 0, 0, 0}};
    // Copied bytewise, because 4 bytes into the vector is not sure to be an address aligned for an
    // Instance.
    std::memcpy(bytes.data() + 4, &second, sizeof second);
    auto records =
        device()->makeBuffer(bytes.data(), bytes.size(), MTLResourceOptions::storageModeShared);
    auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
    auto encoder = buffer->makeRenderCommandEncoder(clearingPass(target, {0, 0, 0, 1}));
    encoder->setRenderPipelineState(pipeline);
    encoder->setVertexBuffer(records, 0, 1);
    // Changes the offset of the buffer already bound at index 1, so it has to follow the binding.
    // Read from offset 0, the fields would be 4 bytes out of place and the quad would not come out
    // full and green.
    encoder->setVertexBufferOffset(4, 1);
    encoder->drawPrimitives(MTLPrimitiveType::triangle, 0, 6);
    encoder->endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_EQ(pixelAt(readBack(*target), 4, 2, 2), (Pixel{0, 255, 0, 255}));
}

} // namespace
