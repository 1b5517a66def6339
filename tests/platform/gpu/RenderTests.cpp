// Pixels drawn by the GPU layer, read back headless.

#include <gtest/gtest.h>

#include "GpuTestSupport.hpp"

using namespace gputest;
using namespace plat;

namespace {

// Width of all targets here, and height of all but one. An even size puts clip-space 0 on a pixel
// boundary, so quads that meet there share no pixel.
constexpr std::size_t side = 16;

// The clear colour is given as red, green, blue, alpha for either format; only the expected bytes
// depend on how the format stores them.
struct ClearCase {
    MTLPixelFormat format;
    MTLClearColor clear;
    Pixel bytes; // in memory order
};

// Found by googletest through the namespace of ClearCase, so it must stay beside it; otherwise a
// failing case would be printed as raw bytes.
void PrintTo(const ClearCase& c, std::ostream* out) {
    *out << (c.format == MTLPixelFormat::bgra8Unorm ? "bgra" : "rgba") << "(" << c.clear.red << ","
         << c.clear.green << "," << c.clear.blue << "," << c.clear.alpha << ")";
}

class ClearColourTest : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearColourTest, ClearsEveryPixelInTheFormatsByteOrder) {
    const ClearCase& c = GetParam();
    auto target = makeTarget(side, side, c.format);
    auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
    // Nothing is drawn: the pass's load action alone has to fill the target.
    auto encoder = buffer->makeRenderCommandEncoder(clearingPass(target, c.clear));
    ASSERT_NE(encoder, nullptr);
    encoder->endEncoding();
    buffer->commit();
    // commit only hands the work over, so the pixels may be read only after this wait.
    buffer->waitUntilCompleted();
    EXPECT_EQ(buffer->status(), MTLCommandBufferStatus::completed);
    const auto bytes = readBack(*target);
    // Steps of 5 visit 0, 5, 10 and 15, which includes the first and last row and column.
    for (std::size_t y = 0; y < side; y += 5) {
        for (std::size_t x = 0; x < side; x += 5) {
            EXPECT_TRUE(near(pixelAt(bytes, side, x, y), c.bytes)) << x << "," << y;
        }
    }
}

// In the second case 0.5 * 255 = 127.5 and 0.25 * 255 = 63.75, so the bytes depend on rounding and
// are compared with a tolerance. Blue comes first in bgra, which gives {255, 128, 0, 64}.
INSTANTIATE_TEST_SUITE_P(
    Formats, ClearColourTest,
    ::testing::Values(ClearCase{MTLPixelFormat::bgra8Unorm, {1, 0, 0, 1}, {0, 0, 255, 255}},
                      ClearCase{MTLPixelFormat::bgra8Unorm, {0, 0.5, 1, 0.25}, {255, 128, 0, 64}},
                      ClearCase{MTLPixelFormat::rgba8Unorm, {1, 0, 0, 1}, {255, 0, 0, 255}},
                      ClearCase{
                          MTLPixelFormat::rgba8Unorm, {0.2, 0.4, 0.6, 0.8}, {51, 102, 153, 204}}));

// OpenGL counts rows from the bottom, so this fixes the opposite order for the layer. With 8 rows,
// clip-space y = 0 falls between rows 3 and 4: red must fill rows 0 to 3.
TEST(RenderPass, RowZeroOfTheReadBackIsTheTopOfClipSpace) {
    auto target = makeTarget(side, 8);
    auto pipeline = makePipeline("v_solid", "f_colour");
    auto queue = device()->makeCommandQueue();
    auto buffer = queue->makeCommandBuffer();
    auto encoder = buffer->makeRenderCommandEncoder(clearingPass(target, {0, 0, 0, 1}));
    encoder->setRenderPipelineState(pipeline);
    // Red over the top half (y up), green over the left quarter of the bottom half.
    drawSolid(*encoder, quad(-1, 0, 1, 1, 0.5, {1, 0, 0, 1}));
    // x from -1 to -0.5 is a quarter of 16 pixels, columns 0 to 3, in rows 4 to 7.
    drawSolid(*encoder, quad(-1, -1, -0.5, 0, 0.5, {0, 1, 0, 1}));
    encoder->endEncoding();

    // Read back the way the canvases' screenshots do: a blit into a buffer, read in the
    // completed handler.
    auto readBackBuffer =
        device()->makeBuffer(side * 4 * 8, MTLResourceOptions::storageModeManaged);
    // The render encoder must have ended before this one is opened. Both belong to the same
    // command buffer, so the copy runs after the drawing.
    auto blit = buffer->makeBlitCommandEncoder();
    blit->synchronize(target);
    // Rows are packed at 16 * 4 = 64 bytes, so the 8 rows fill the 512-byte buffer exactly.
    blit->copy(target, 0, 0, {0, 0, 0}, {side, 8, 1}, readBackBuffer, 0, side * 4, 0);
    // The buffer has managed storage, so the copied bytes must be synchronised before the handler
    // reads them through contents(); this has to come after the copy.
    blit->synchronize(readBackBuffer);
    blit->endEncoding();
    std::vector<std::uint8_t> seen;
    // Registered before commit, as a completed handler has to be. It captures locals by reference,
    // which is sound because the test waits below before they go out of scope.
    buffer->addCompletedHandler([&](MTLCommandBuffer&) {
        const auto* bytes = static_cast<const std::uint8_t*>(readBackBuffer->contents());
        seen.assign(bytes, bytes + readBackBuffer->length());
    });
    buffer->commit();
    buffer->waitUntilCompleted();
    // If the handler had not run by the end of the wait, seen would still be empty; stopping here
    // keeps pixelAt within the data.
    ASSERT_EQ(seen.size(), side * 4 * 8);
    for (std::size_t y = 0; y < 8; ++y) {
        const Pixel left = y < 4 ? Pixel{0, 0, 255, 255} : Pixel{0, 255, 0, 255};
        const Pixel right = y < 4 ? Pixel{0, 0, 255, 255} : Pixel{0, 0, 0, 255};
        EXPECT_EQ(pixelAt(seen, side, 0, y), left) << "row " << y;
        EXPECT_EQ(pixelAt(seen, side, side - 1, y), right) << "row " << y;
    }
    // The blit and getBytes must agree on every byte, including row order.
    EXPECT_EQ(seen, readBack(*target));
}

// With blending, blue is 1 * 0.75 = 191, red is 1 * 0.25 = 64 and alpha is 0.25 * 0.25 + 0.75 =
// 0.8125, or 207. Without it the source simply replaces the background, alpha included, so red
// stays at 255 and alpha is 64.
TEST(RenderPass, AlphaBlendingUsesSourceAlphaAndOneMinusSourceAlpha) {
    struct Case {
        bool blending;
        Pixel expected; // BGRA
    };
    // Blue background, red at alpha 0.25 over it.
    for (const Case& c : {Case{true, {191, 0, 64, 207}}, Case{false, {0, 0, 255, 64}}}) {
        auto target = makeTarget(side, side);
        auto pipeline = makePipeline("v_solid", "f_colour", c.blending);
        auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
        auto encoder = buffer->makeRenderCommandEncoder(clearingPass(target, {0, 0, 1, 1}));
        encoder->setRenderPipelineState(pipeline);
        drawSolid(*encoder, quad(-1, -1, 1, 1, 0.5, {1, 0, 0, 0.25f}));
        encoder->endEncoding();
        buffer->commit();
        buffer->waitUntilCompleted();
        EXPECT_TRUE(near(pixelAt(readBack(*target), side, 8, 8), c.expected))
            << "blending " << c.blending;
    }
}

TEST(RenderPass, DepthTestLessWithWritesKeepsTheNearestSurface) {
    auto target = makeTarget(side, side);
    auto depth = device()->makeTexture([] {
        auto d = MTLTextureDescriptor::texture2DDescriptor(MTLPixelFormat::depth32Float, side, side,
                                                           false);
        d.usage = MTLTextureUsage::renderTarget;
        // The depth texture is used only inside the pass and never read back, so it needs no
        // storage the CPU can reach.
        d.storageMode = MTLStorageMode::private_;
        return d;
    }());
    MTLDepthStencilDescriptor depthDescriptor;
    depthDescriptor.depthCompareFunction = MTLCompareFunction::less;
    depthDescriptor.isDepthWriteEnabled = true;
    auto depthState = device()->makeDepthStencilState(depthDescriptor);
    // The pipeline names the same depth format as the texture attached to the pass below.
    auto pipeline = makePipeline("v_solid", "f_colour", false, MTLPixelFormat::depth32Float);

    auto pass = clearingPass(target, {0, 0, 0, 1});
    pass->depthAttachment.texture = depth;
    pass->depthAttachment.loadAction = MTLLoadAction::clear;
    // Only the colours are checked, so the depth values may be dropped when the pass ends.
    pass->depthAttachment.storeAction = MTLStoreAction::dontCare;
    // The farthest depth, so the first quad at 0.5 passes the less test everywhere.
    pass->depthAttachment.clearDepth = 1.0;
    auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
    auto encoder = buffer->makeRenderCommandEncoder(pass);
    encoder->setRenderPipelineState(pipeline);
    encoder->setDepthStencilState(depthState);
    // Left half: red at 0.5, then green behind it. Right half: red at 0.5, then blue in front.
    drawSolid(*encoder, quad(-1, -1, 1, 1, 0.5, {1, 0, 0, 1}));
    // 0.7 is not less than the stored 0.5, so this must leave the left half red. On the right, 0.3
    // passes and becomes the new stored depth, which also shows that depth writes are on.
    drawSolid(*encoder, quad(-1, -1, 0, 1, 0.7f, {0, 1, 0, 1}));
    drawSolid(*encoder, quad(0, -1, 1, 1, 0.3f, {0, 0, 1, 1}));
    // Equal depth does not pass "less".
    drawSolid(*encoder, quad(0, -1, 1, 1, 0.3f, {1, 1, 1, 1}));
    // Beyond the cleared depth of 1 nothing is drawn.
    drawSolid(*encoder, quad(-1, 0, 1, 1, 1.0f, {1, 1, 0, 1}));
    encoder->endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    const auto bytes = readBack(*target);
    // Row 12 is in the lower half, outside the last quad. Row 2 is inside it, but 1.0 is not less
    // than the 0.5 stored there, so the pixel is still red and not yellow.
    EXPECT_EQ(pixelAt(bytes, side, 4, 12), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(bytes, side, 12, 12), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(bytes, side, 4, 2), (Pixel{0, 0, 255, 255}));
}

struct CullCase {
    bool clockwiseQuad;
    MTLWinding frontFacing;
    MTLCullMode cull;
    bool visible;
};

void PrintTo(const CullCase& c, std::ostream* out) {
    *out << (c.clockwiseQuad ? "cw quad" : "ccw quad") << ", front "
         << (c.frontFacing == MTLWinding::clockwise ? "cw" : "ccw") << ", cull "
         << static_cast<int>(c.cull);
}

class CullingTest : public ::testing::TestWithParam<CullCase> {};

// Flipping an image vertically reverses the winding of its triangles, so a layer that turns rows
// over must make up for it when it decides which faces are front. These cases fail if it does not.
TEST_P(CullingTest, FrontFacesAreJudgedWithYUp) {
    const CullCase& c = GetParam();
    auto target = makeTarget(side, side);
    auto pipeline = makePipeline("v_solid", "f_colour");
    auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
    auto encoder = buffer->makeRenderCommandEncoder(clearingPass(target, {0, 0, 0, 1}));
    encoder->setRenderPipelineState(pipeline);
    encoder->setFrontFacing(c.frontFacing);
    encoder->setCullMode(c.cull);
    drawSolid(*encoder, quad(-1, -1, 1, 1, 0.5, {1, 1, 1, 1}, c.clockwiseQuad));
    encoder->endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    // The quad covers the whole target, so one pixel in the middle tells whether it was culled; a
    // culled quad leaves the opaque black clear colour.
    const Pixel expected = c.visible ? Pixel{255, 255, 255, 255} : Pixel{0, 0, 0, 255};
    EXPECT_EQ(pixelAt(readBack(*target), side, 8, 8), expected);
}

// A quad is front-facing when its winding equals the chosen one. Culling back keeps only matches
// and culling front keeps only mismatches: a clockwise quad with counter-clockwise fronts is a
// back face, so it survives front culling. The last case is also a back face, visible because
// nothing is culled.
INSTANTIATE_TEST_SUITE_P(
    Windings, CullingTest,
    ::testing::Values(
        // The duck and goose sprites: counter-clockwise, back faces culled.
        CullCase{false, MTLWinding::counterClockwise, MTLCullMode::back, true},
        CullCase{true, MTLWinding::counterClockwise, MTLCullMode::back, false},
        // The cubes cull front faces.
        CullCase{false, MTLWinding::counterClockwise, MTLCullMode::front, false},
        CullCase{true, MTLWinding::counterClockwise, MTLCullMode::front, true},
        // The pass default is clockwise front faces.
        CullCase{false, MTLWinding::clockwise, MTLCullMode::back, false},
        CullCase{true, MTLWinding::clockwise, MTLCullMode::back, true},
        CullCase{true, MTLWinding::counterClockwise, MTLCullMode::none, true}));

} // namespace
