// Draw offsets, coalesced runs of draws, the upload ring, pass state and format validation.

#include <gtest/gtest.h>

#include <cstring>

#include "GpuTestSupport.hpp"
#include "platform/gpu/GpuWorker.hpp"

using namespace gputest;
using namespace plat;

namespace {

// Width and height of the square targets, in pixels. The 8 x 8 cells of 8 pixels fill it exactly,
// and side * side gives each of 4,096 draws a pixel of its own.
constexpr std::size_t side = 64;

std::shared_ptr<MTLTexture> makeDepth(std::size_t width, std::size_t height) {
    auto d = MTLTextureDescriptor::texture2DDescriptor(MTLPixelFormat::depth32Float, width, height,
                                                       false);
    // Render target use and private storage are enough, since the tests only attach this texture
    // to passes and never read it back.
    d.usage = MTLTextureUsage::renderTarget;
    d.storageMode = MTLStorageMode::private_;
    return device()->makeTexture(d);
}

// 8 x 8 cells of 8 pixels, each quad a cell that overlaps its right and lower neighbours by
// half, drawn at alternating depths with half alpha, so that order, blending and depth show.
std::vector<OffsetQuad> overlappingQuads() {
    std::vector<OffsetQuad> quads;
    for (std::size_t i = 0; i < 64; ++i) {
        // Clip space is 2 units wide, so a cell is 0.25 wide. Quad 9 is in column 1 of row 1: x0 =
        // -0.75 and y1 = 0.75. Rows run downwards from y = 1.
        const float x0 = -1.0f + 2.0f * float(i % 8) / 8.0f;
        const float y1 = 1.0f - 2.0f * float(i / 8) / 8.0f;
        // One and a half cells: 0.375 in clip space, or 12 of the 64 pixels, so a quad reaches 4
        // pixels into its neighbours. In the last column and row it runs past the target's edge
        // and is clipped.
        const float size = 2.0f * 1.5f / 8.0f;
        OffsetQuad q;
        q.rect = {x0, y1 - size, x0 + size, y1};
        // 5, 3 and 7 share no factor, so a colour comes back only after 105 quads and all 64 here
        // differ.
        q.colour = {float(i % 5) / 4.0f, float(i % 3) / 2.0f, float(i % 7) / 6.0f, 0.5f};
        q.z = (i % 2 == 0) ? 0.25f : 0.75f;
        quads.push_back(q);
    }
    return quads;
}

// How a draw gets its record: by moving the offset into one bound buffer, or by handing the bytes
// to the encoder.
enum class Feed { offsets, bytes };

// Draws the quads one draw each, fed by buffer offsets or by setVertexBytes, with or without a
// state change between draws that keeps them from being coalesced.
std::vector<std::uint8_t> drawQuads(const std::vector<OffsetQuad>& quads, Feed feed, bool separate,
                                    bool depth) {
    auto target = makeTarget(side, side);
    auto pass = clearingPass(target, {0.1, 0.2, 0.3, 1});
    if (depth) {
        pass->depthAttachment.texture = makeDepth(side, side);
        pass->depthAttachment.loadAction = MTLLoadAction::clear;
    }
    // The pipeline's depth format has to follow the pass, since a pipeline whose formats differ
    // from the pass's stops the program, as FormatDeathTest shows.
    auto pipeline = makePipeline("v_offsetQuads", "f_instanceColour", true,
                                 depth ? MTLPixelFormat::depth32Float : MTLPixelFormat::invalid);
    // The comparison is about draws fed through draw offsets, so a pipeline that did not use them
    // would make it meaningless.
    EXPECT_TRUE(pipeline->usesDrawOffsets());
    auto records = device()->makeBuffer(quads.data(), quads.size() * sizeof(OffsetQuad),
                                        MTLResourceOptions::storageModeManaged);
    MTLDepthStencilDescriptor less;
    less.depthCompareFunction = MTLCompareFunction::less;
    less.isDepthWriteEnabled = true;
    auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
    auto encoder = buffer->makeRenderCommandEncoder(pass);
    encoder->setRenderPipelineState(pipeline);
    if (depth) {
        encoder->setDepthStencilState(device()->makeDepthStencilState(less));
    }
    if (feed == Feed::offsets) {
        // The buffer is bound once, before the loop, because setVertexBufferOffset only moves the
        // offset of a buffer that is already bound at that index.
        encoder->setVertexBuffer(records, 0, 1);
    }
    for (std::size_t i = 0; i < quads.size(); ++i) {
        if (feed == Feed::offsets) {
            encoder->setVertexBufferOffset(i * sizeof(OffsetQuad), 1);
        } else {
            encoder->setVertexBytes(&quads[i], sizeof(OffsetQuad), 1);
        }
        if (separate) {
            // None is already Metal's default cull mode, so this call leaves the picture alone and
            // serves only to come between two draws.
            encoder->setCullMode(MTLCullMode::none);
        }
        encoder->drawPrimitives(MTLPrimitiveType::triangle, 0, 6);
    }
    encoder->endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_EQ(buffer->status(), MTLCommandBufferStatus::completed);
    return readBack(*target);
}

struct RunCase {
    Feed feed;
    bool depth;
};

class CoalescedRunTest : public ::testing::TestWithParam<RunCase> {};

// Draws the same quads twice, with and without a state change between draws, and wants the same
// bytes from both. The colour count that follows keeps two equally blank pictures from passing.
TEST_P(CoalescedRunTest, GivesThePixelsOfSingleDraws) {
    const auto quads = overlappingQuads();
    const auto single = drawQuads(quads, GetParam().feed, true, GetParam().depth);
    const auto coalesced = drawQuads(quads, GetParam().feed, false, GetParam().depth);
    EXPECT_EQ(coalesced, single);
    // Each quad shows its own colour in the part no later quad covers: its top-left pixel.
    std::size_t distinct = 0;
    // Starts at 1 because each cell is compared with the one before it, which makes 63
    // comparisons.
    for (std::size_t i = 1; i < 64; ++i) {
        // Cell 9 begins at pixel (8, 8) and is sampled at (9, 9), one pixel in from its corner.
        const std::size_t x = (i % 8) * 8;
        const std::size_t y = (i / 8) * 8;
        distinct += pixelAt(coalesced, side, x + 1, y + 1) !=
                    pixelAt(coalesced, side, ((i - 1) % 8) * 8 + 1, ((i - 1) / 8) * 8 + 1);
    }
    EXPECT_GT(distinct, 40u);
}

INSTANTIATE_TEST_SUITE_P(Feeds, CoalescedRunTest,
                         ::testing::Values(RunCase{Feed::offsets, false},
                                           RunCase{Feed::offsets, true},
                                           RunCase{Feed::bytes, false},
                                           RunCase{Feed::bytes, true}));

TEST(VertexBytes, ManyDrawsInOnePassEachSeeTheirOwnBytes) {
    // 4,096 one-pixel quads through setVertexBytes, on both kinds of pipeline: each pixel has
    // the colour of its own draw.
    constexpr std::size_t cells = side * side;
    // The same picture is asked of both pipelines: one reads a whole OffsetQuad per draw, the
    // other gets its vertices through drawSolid.
    for (const bool offsets : {true, false}) {
        auto target = makeTarget(side, side);
        auto pipeline = offsets ? makePipeline("v_offsetQuads", "f_instanceColour")
                                : makePipeline("v_solid", "f_colour");
        auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
        auto encoder = buffer->makeRenderCommandEncoder(clearingPass(target, {1, 1, 1, 1}));
        encoder->setRenderPipelineState(pipeline);
        for (std::size_t i = 0; i < cells; ++i) {
            const float x0 = -1.0f + 2.0f * float(i % side) / side;
            const float y1 = 1.0f - 2.0f * float(i / side) / side;
            // The draw's number is written into its colour as two base-256 digits, red the low one
            // and green the high one. Draw 4095 has red 255 and green 15, so no two draws share a
            // colour and a draw that read another's bytes shows as a wrong pixel.
            const std::array<float, 4> colour{float(i % 256) / 255.0f, float(i / 256) / 255.0f, 0,
                                              1};
            const float x1 = x0 + 2.0f / side;
            const float y0 = y1 - 2.0f / side;
            if (offsets) {
                OffsetQuad q;
                q.rect = {x0, y0, x1, y1};
                q.colour = colour;
                encoder->setVertexBytes(&q, sizeof q, 1);
                encoder->drawPrimitives(MTLPrimitiveType::triangle, 0, 6);
            } else {
                drawSolid(*encoder, quad(x0, y0, x1, y1, 0.5f, colour));
            }
        }
        encoder->endEncoding();
        buffer->commit();
        buffer->waitUntilCompleted();
        const auto bytes = readBack(*target);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < cells; ++i) {
            // The target's bytes are in the order blue, green, red, alpha, so draw 300 is expected
            // as {0, 1, 44, 255}.
            const Pixel expected{0, int(i / 256), int(i % 256), 255};
            // Mismatches are counted and checked once, so that a failure gives one line per
            // pipeline and not up to 4,096.
            wrong += pixelAt(bytes, side, i % side, i / side) != expected;
        }
        EXPECT_EQ(wrong, 0u) << (offsets ? "offset pipeline" : "range pipeline");
    }
}

TEST(VertexBytes, RingSpansAreReusedAcrossManyFramesInFlight) {
    // Far more bytes over many command buffers than the ring holds at once: every frame still
    // sees its own.
    auto pipeline = makePipeline("v_offsetQuads", "f_instanceColour");
    auto queue = device()->makeCommandQueue();
    // As many records as fit in 4 MiB, so the twelve frames together send about 48 MiB.
    const std::size_t perFrame = (std::size_t{4} << 20) / sizeof(OffsetQuad);
    std::vector<std::shared_ptr<MTLCommandBuffer>> buffers;
    std::vector<std::shared_ptr<MTLTexture>> targets;
    for (int frame = 0; frame < 12; ++frame) {
        auto target = makeTarget(4, 4);
        auto buffer = queue->makeCommandBuffer();
        auto encoder = buffer->makeRenderCommandEncoder(clearingPass(target, {0, 0, 0, 1}));
        encoder->setRenderPipelineState(pipeline);
        OffsetQuad q;
        q.rect = {-1, -1, 1, 1};
        for (std::size_t i = 0; i < perFrame; ++i) {
            // Only the last draw of a frame covers the target with the frame's colour.
            q.colour = {i + 1 == perFrame ? float(frame) / 255.0f : 1.0f, 0, 0, 1};
            encoder->setVertexBytes(&q, sizeof q, 1);
        }
        // One draw follows all the setVertexBytes calls and must see the bytes set last, whose red
        // is the frame's number. The earlier records have red 1, so a pixel with red 255 would
        // mean that the draw read one of them.
        encoder->drawPrimitives(MTLPrimitiveType::triangle, 0, 6);
        encoder->endEncoding();
        // Nothing waits inside this loop: all twelve buffers are committed before the first wait
        // below, so that frames can overlap. Buffers and targets are kept in vectors to be checked
        // afterwards.
        buffer->commit();
        buffers.push_back(buffer);
        targets.push_back(target);
    }
    for (std::size_t frame = 0; frame < buffers.size(); ++frame) {
        buffers[frame]->waitUntilCompleted();
        EXPECT_EQ(pixelAt(readBack(*targets[frame]), 4, 1, 1), (Pixel{0, 0, int(frame), 255}))
            << frame;
    }
}

TEST(RenderPass, NoFragmentTextureLeaksIntoTheNextPass) {
    // A green texture sampled in the first pass; the second samples unit 0 unbound.
    auto array = device()->makeTexture([] {
        MTLTextureDescriptor d;
        d.textureType = MTLTextureType::type2DArray;
        d.width = d.height = 2;
        return d;
    }());
    const std::vector<std::uint8_t> green(2 * 2 * 4, 0);
    std::vector<std::uint8_t> texels = green;
    // Sets bytes 1 and 3 of each texel, green and alpha, and leaves the other two at zero, so the
    // texel is green whether red or blue comes first.
    for (std::size_t i = 0; i < texels.size(); i += 4) {
        texels[i + 1] = texels[i + 3] = 255;
    }
    // Two texels of 4 bytes make a row of 8 bytes, and two rows an image of 16.
    array->replace(makeRegion2D(0, 0, 2, 2), 0, 0, texels.data(), 8, 16);
    auto pipeline = makePipeline("v_texturedCorner", "f_textured");
    std::vector<std::shared_ptr<MTLTexture>> targets{makeTarget(4, 4), makeTarget(4, 4)};
    auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
    // Both passes are in one command buffer and use the same pipeline. The second never sets a
    // texture, so any green in its target can only be left over from the first.
    for (std::size_t pass = 0; pass < 2; ++pass) {
        auto encoder = buffer->makeRenderCommandEncoder(clearingPass(targets[pass], {1, 0, 0, 1}));
        encoder->setRenderPipelineState(pipeline);
        if (pass == 0) {
            encoder->setFragmentTexture(array, 0);
        }
        encoder->drawPrimitives(MTLPrimitiveType::triangleStrip, 0, 4);
        encoder->endEncoding();
    }
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_EQ(pixelAt(readBack(*targets[0]), 4, 2, 2), (Pixel{0, 255, 0, 255}));
    // What an unbound unit yields is left open; only the first pass's green is ruled out.
    EXPECT_NE(pixelAt(readBack(*targets[1]), 4, 2, 2), (Pixel{0, 255, 0, 255}));
}

TEST(RenderPass, FramebuffersAreKeptWhileTheirTexturesLive) {
    gpu::GpuWorker& worker = device()->worker();
    auto target = makeTarget(8, 8);
    std::size_t before = 0;
    // The count is read through the worker, and before the first pass, so framebuffers cached by
    // earlier tests drop out of the comparison.
    worker.runSync([&] { before = worker.cachedFramebufferCount(); });
    auto queue = device()->makeCommandQueue();
    for (int frame = 0; frame < 5; ++frame) {
        auto buffer = queue->makeCommandBuffer();
        buffer->makeRenderCommandEncoder(clearingPass(target, {0, 0, 0, 1}))->endEncoding();
        buffer->commit();
        buffer->waitUntilCompleted();
    }
    std::size_t during = 0;
    worker.runSync([&] { during = worker.cachedFramebufferCount(); });
    // Five passes over one texture add one framebuffer, not five.
    EXPECT_EQ(during, before + 1);
    // This lets go of the test's last reference to the texture. The pass descriptors were
    // temporaries and the command buffers ended with each turn of the loop, so the cached
    // framebuffer is expected to go too.
    target.reset();
    std::size_t after = 0;
    worker.runSync([&] { after = worker.cachedFramebufferCount(); });
    EXPECT_EQ(after, before);
}

using FormatDeathTest = ::testing::Test;

TEST_F(FormatDeathTest, APipelineOfOtherFormatsThanThePassStops) {
    // The pass and the pipeline take their depth formats from separate arguments, so that a call
    // can make them disagree. Nothing is committed, so a mismatch has to be caught while encoding.
    const auto encode = [](MTLPixelFormat targetFormat, bool passDepth, MTLPixelFormat depth) {
        auto pass = clearingPass(makeTarget(4, 4, targetFormat), {0, 0, 0, 1});
        if (passDepth) {
            pass->depthAttachment.texture = makeDepth(4, 4);
        }
        auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
        auto encoder = buffer->makeRenderCommandEncoder(pass);
        encoder->setRenderPipelineState(makePipeline("v_solid", "f_colour", false, depth));
        encoder->endEncoding();
    };
    // Each statement runs in a child process, so the test goes on after it dies. The three cases
    // are a different colour format, depth only in the pass, and depth only in the pipeline.
    EXPECT_DEATH(encode(MTLPixelFormat::rgba8Unorm, false, MTLPixelFormat::invalid),
                 "colour attachment 0 is bgra8Unorm, the pass's is rgba8Unorm");
    EXPECT_DEATH(encode(MTLPixelFormat::bgra8Unorm, true, MTLPixelFormat::invalid),
                 "depth attachment is none, the pass's is depth32Float");
    EXPECT_DEATH(encode(MTLPixelFormat::bgra8Unorm, false, MTLPixelFormat::depth32Float),
                 "depth attachment is depth32Float, the pass's is none");
    // Matching formats encode.
    encode(MTLPixelFormat::bgra8Unorm, true, MTLPixelFormat::depth32Float);
}

} // namespace
