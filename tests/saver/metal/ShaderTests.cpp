// The bundle's shader library on small fixtures: the pipelines build, and each pair places,
// orients and colours its quads as the canvases expect, emoji numbers included.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/foundation/Bundle.hpp"
#include "platform/gpu/GpuTestSupport.hpp"
#include "platform/gpu/Metal.hpp"
#include "saver/metal/EmojiVerticesFactory.hpp"
#include "saver/metal/Float4x4Extensions.hpp"
#include "tolvane/values/Angles.hpp"

namespace floxwyn {
namespace {

using gputest::near;
using gputest::Pixel;
using gputest::pixelAt;
using gputest::readBack;
using namespace plat;

// Renders small fixtures offscreen with the real shader library and compares single pixels of the
// read-back. Records are packed by hand, word by word, so the tests also fix the memory layout the
// shaders expect. Each drawing test picks an entry of pairs, builds its pipeline, binds the
// fixture textures, draws into an 8 × 8 target and waits before reading. The library and the
// textures are made once, on first use, and shared by the tests, which is why the device check in
// SetUp has to come first. Emoji number n means slice n mod 1875 of array n / 1875.
constexpr std::size_t side = 4;
// Written into the words a shader should not read, so that a wrong offset shows up as a wrong
// picture and does not pass on zeros.
constexpr std::uint32_t garbage = 0xDEADBEEF;

std::shared_ptr<MTLLibrary> shaders() {
    // The lambda runs on the first call only. If the bundle cannot be opened the result stays
    // null, and SetUp reports it.
    static auto library = [] {
        auto bundle = Bundle::forPath(FLOXWYN_NIMB_BUNDLE);
        return bundle ? gputest::device()->makeDefaultLibrary(*bundle) : nullptr;
    }();
    return library;
}

struct PairCase {
    const char* vertex;
    const char* fragment;
    bool blending;
    // Says whether the pipeline is built with a depth format; the pass it is used in has to agree.
    bool depth;
};
// The tests refer to these by position: 0 is the easel quad, 1 the tiles, 2 the stamps, 3 the
// sprites and 4 the cubes. A new pair belongs at the end.
const PairCase pairs[] = {
    {"v_quad", "f_quad", false, true},
    {"v_emojiQuad2", "f_emojiQuad", false, false},
    {"v_emojiQuad", "f_emojiQuad", true, false},
    {"v_duuse", "f_duuse", true, true},
    {"v_flyingCubes", "f_flyingCubes", false, true},
};

std::shared_ptr<MTLRenderPipelineState> pipeline(const PairCase& c) {
    MTLRenderPipelineDescriptor descriptor;
    descriptor.vertexFunction = shaders()->makeFunction(c.vertex);
    descriptor.fragmentFunction = shaders()->makeFunction(c.fragment);
    auto& colour = descriptor.colorAttachments[0];
    colour.pixelFormat = MTLPixelFormat::bgra8Unorm;
    if (c.blending) {
        colour.isBlendingEnabled = true;
        // The result is source × alpha + target × (1 - alpha), for the alpha channel as well. The
        // fragment function therefore has to return straight colour, or alpha would be applied
        // twice.
        colour.sourceRGBBlendFactor = colour.sourceAlphaBlendFactor = MTLBlendFactor::sourceAlpha;
        colour.destinationRGBBlendFactor = colour.destinationAlphaBlendFactor =
            MTLBlendFactor::oneMinusSourceAlpha;
    }
    // Metal requires the attachment formats of the pipeline and the pass to match, so a pair
    // without depth must be drawn in a pass without it.
    descriptor.depthAttachmentPixelFormat =
        c.depth ? MTLPixelFormat::depth32Float : MTLPixelFormat::invalid;
    return gputest::device()->makeRenderPipelineState(descriptor);
}

// Straight RGBA of a slice, stored premultiplied as the texture manager stores emoji.
std::array<std::uint8_t, 4> premultiplied(std::array<int, 4> straight) {
    // Adding 127 rounds to the nearest value: 255 at alpha 128 gives (32640 + 127) / 255 = 128.
    const auto p = [&](int v) { return static_cast<std::uint8_t>((v * straight[3] + 127) / 255); };
    return {p(straight[0]), p(straight[1]), p(straight[2]), static_cast<std::uint8_t>(straight[3])};
}

// The fixture bundle: array 0 of 1,875 slices (slice 0 red above green, slice 1 half-transparent
// red, slice 2 four quadrants, slice 1874 blue, the rest empty), array 1 of one yellow slice.
struct Fixture {
    // 1,875 slices make this array full, so number 1874 is its last slice and 1875 moves on to
    // array1.
    std::shared_ptr<MTLTexture> array0;
    // One slice only, so that number 1876 falls past the end of a bound array.
    std::shared_ptr<MTLTexture> array1;
};

std::shared_ptr<MTLTexture> makeArray(std::size_t slices) {
    MTLTextureDescriptor d;
    d.textureType = MTLTextureType::type2DArray;
    d.width = d.height = side;
    // The slice count is the only thing that differs between the two arrays; each slice is side ×
    // side texels.
    d.arrayLength = slices;
    return gputest::device()->makeTexture(d);
}

using Texel = std::array<std::uint8_t, 4>;

// Quadrants top left, top right, bottom left, bottom right.
void fill(MTLTexture& array, std::size_t slice, const std::array<Texel, 4>& quadrants) {
    std::vector<std::uint8_t> texels;
    for (std::size_t y = 0; y < side; ++y)
        for (std::size_t x = 0; x < side; ++x) {
            // Row 0 is the top. The lower half adds 2 and the right half adds 1, so x = 3, y = 0
            // takes quadrant 1, the top right.
            const auto& t = quadrants[(y < side / 2 ? 0 : 2) + (x < side / 2 ? 0 : 1)];
            texels.insert(texels.end(), t.begin(), t.end());
        }
    // Mip level 0 of one slice: 4 texels of 4 bytes make a row of 16 bytes, and 4 rows make 64.
    array.replace(makeRegion2D(0, 0, side, side), 0, slice, texels.data(), side * 4,
                  side * side * 4);
}

void fill(MTLTexture& array, std::size_t slice, Texel top, Texel bottom) {
    // Left and right are alike here, so such a slice shows which way is up but not whether it is
    // mirrored.
    fill(array, slice, {top, top, bottom, bottom});
}

const Fixture& fixture() {
    // Making the textures needs a device, so the first call must come from a test that SetUp has
    // let through.
    static const Fixture f = [] {
        Fixture f{makeArray(1875), makeArray(1)};
        fill(*f.array0, 0, {255, 0, 0, 255}, {0, 255, 0, 255});
        fill(*f.array0, 1, premultiplied({255, 0, 0, 128}), premultiplied({255, 0, 0, 128}));
        // Four different colours, so that a turn or a mirroring changes at least one quadrant.
        fill(*f.array0, 2,
             {Texel{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 255, 0, 255}, {255, 255, 255, 255}});
        fill(*f.array0, 1874, {0, 0, 255, 255}, {0, 0, 255, 255});
        fill(*f.array1, 0, {255, 255, 0, 255}, {255, 255, 0, 255});
        return f;
    }();
    return f;
}

using Matrix = std::array<float, 16>;
// Matrices are stored column by column: elements 12 to 14 hold the translation.
constexpr Matrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// (0..1)² onto the whole target, y up.
constexpr Matrix unitSquareProjection{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};

Matrix translated(Matrix m, float x, float y, float z) {
    // Adding to the last column moves the result after m has been applied. The translate helper
    // works on the other side and moves before its matrix.
    m[12] += x;
    m[13] += y;
    m[14] += z;
    return m;
}

// A PerEmojiQuad record, 96 bytes as 24 words; fields the shaders do not read hold garbage.
std::array<std::uint32_t, 24> quadRecord(const Matrix& view, std::int16_t emojiNumber,
                                         std::int16_t textureNumber,
                                         std::array<float, 4> background) {
    std::array<std::uint32_t, 24> words;
    words.fill(garbage);
    std::memcpy(words.data(), view.data(), 64);
    // Two 16-bit numbers share the word, the emoji number in the low half. The cast to an unsigned
    // 16-bit value keeps a negative number out of the upper half: -5 becomes 0xFFFB, not
    // 0xFFFFFFFB.
    words[16] = static_cast<std::uint16_t>(emojiNumber) |
                (static_cast<std::uint32_t>(static_cast<std::uint16_t>(textureNumber)) << 16);
    // The colour starts at byte 80, the next multiple of 16 after the two numbers; words 17 to 19
    // between them stay garbage.
    std::memcpy(words.data() + 20, background.data(), 16);
    return words;
}

struct Target {
    std::shared_ptr<MTLTexture> colour;
    std::shared_ptr<MTLTexture> depth;
};

Target makeTarget(std::size_t w, std::size_t h) {
    auto d = MTLTextureDescriptor::texture2DDescriptor(MTLPixelFormat::depth32Float, w, h, false);
    d.usage = MTLTextureUsage::renderTarget;
    // The depth values are used by the GPU alone and are never read back, so private storage is
    // enough.
    d.storageMode = MTLStorageMode::private_;
    return {gputest::makeTarget(w, h), gputest::device()->makeTexture(d)};
}

std::shared_ptr<MTLRenderPassDescriptor> passInto(const Target& target, MTLClearColor clear,
                                                  bool depth) {
    auto pass = gputest::clearingPass(target.colour, clear);
    // A target always carries a depth texture, but it is attached only if asked for, to suit the
    // pipeline's format.
    if (depth) {
        pass->depthAttachment.texture = target.depth;
        pass->depthAttachment.loadAction = MTLLoadAction::clear;
        pass->depthAttachment.storeAction = MTLStoreAction::dontCare;
        // 1 is the farthest depth, so with a less comparison the first fragment nearer than that
        // passes.
        pass->depthAttachment.clearDepth = 1.0;
    }
    return pass;
}

void bindFixture(MTLRenderCommandEncoder& encoder) {
    // Only slots 0 and 1 are bound. The cases with numbers from 3750 upwards rely on the later
    // slots being empty.
    encoder.setFragmentTexture(fixture().array0, 0);
    encoder.setFragmentTexture(fixture().array1, 1);
}

void commitAndWait(const std::shared_ptr<MTLCommandBuffer>& buffer) {
    buffer->commit();
    // The read-back is valid only once the GPU has finished, so callers read the target after this
    // returns.
    buffer->waitUntilCompleted();
}

// One quad over an 8 × 8 target cleared to clear; its read-back.
std::vector<std::uint8_t>
drawQuad(const PairCase& pair, const std::array<std::uint32_t, 24>& record, MTLClearColor clear) {
    auto target = makeTarget(8, 8);
    auto queue = gputest::device()->makeCommandQueue();
    auto buffer = queue->makeCommandBuffer();
    auto encoder = buffer->makeRenderCommandEncoder(passInto(target, clear, false));
    encoder->setRenderPipelineState(pipeline(pair));
    // Slot 1 takes the record and slot 2 the projection. Slot 0 stays empty, since this pair is
    // given no vertex data and must form its corners from the vertex id.
    encoder->setVertexBytes(record.data(), sizeof(record), 1);
    encoder->setVertexBytes(unitSquareProjection.data(), 64, 2);
    bindFixture(*encoder);
    // Two triangles, six vertices, for a single instance.
    encoder->drawPrimitives(MTLPrimitiveType::triangle, 0, 6, 1);
    encoder->endEncoding();
    commitAndWait(buffer);
    return readBack(*target.colour);
}

class ShaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This must precede the shaders() check, which already uses the device. A skip or a failed
        // assertion here keeps the test body from running.
        if (!MTLCreateSystemDefaultDevice()) {
            GTEST_SKIP() << "no OpenGL 4.5 device";
        }
        ASSERT_NE(shaders(), nullptr);
    }
};

TEST_F(ShaderTest, EveryPipelineOfTheCanvasesBuildsFromTheBundlesLibrary) {
    for (const auto& pair : pairs) {
        // The names are checked first because pipeline() passes the functions on without looking
        // at them.
        ASSERT_NE(shaders()->makeFunction(pair.vertex), nullptr) << pair.vertex;
        ASSERT_NE(shaders()->makeFunction(pair.fragment), nullptr) << pair.fragment;
        EXPECT_NE(pipeline(pair), nullptr) << pair.vertex;
    }
}

// BGRA read-back as RGBA.
Pixel rgba(const std::vector<std::uint8_t>& bytes, std::size_t x, std::size_t y) {
    // The row length of 8 is fixed here, so this fits the 8 × 8 targets only. Bytes 0 and 2 trade
    // places.
    const Pixel p = pixelAt(bytes, 8, x, y);
    return {p[2], p[1], p[0], p[3]};
}

TEST_F(ShaderTest, TilesShowTheirSliceUprightAndTheBackgroundWithoutAnImage) {
    const std::array<float, 4> magenta{1, 0, 1, 1};
    const Pixel background{255, 0, 255, 255};
    struct Case {
        const char* name;
        // Array and slice follow from this number: 1876 = 1 × 1875 + 1 asks for slice 1 of an
        // array that has just one. 32767 stands for no emoji and 32766 for the marker, which has
        // its own fixed colour.
        std::int16_t emojiNumber;
        // Chooses the bundle of arrays. 0 is the bound fixture, 1 a bundle with nothing bound, and
        // 32767 means no texture.
        std::int16_t textureNumber;
        Pixel top;
        Pixel bottom;
    };
    const Case cases[] = {
        {"slice 0 upright", 0, 0, {255, 0, 0, 255}, {0, 255, 0, 255}},
        {"last slice of array 0", 1874, 0, {0, 0, 255, 255}, {0, 0, 255, 255}},
        {"first slice of array 1", 1875, 0, {255, 255, 0, 255}, {255, 255, 0, 255}},
        {"past the end of array 1", 1876, 0, background, background},
        {"unbound array 2", 3750, 0, background, background},
        {"array 3 of a bundle of three", 5625, 0, background, background},
        {"no emoji", 32767, 0, background, background},
        {"negative", -5, 0, background, background},
        {"marker", 32766, 0, {57, 255, 20, 255}, {57, 255, 20, 255}},
        {"unbound fallback bundle", 0, 1, background, background},
        {"no texture", 0, 32767, background, background},
    };
    for (const auto& c : cases) {
        // The target is cleared to black and the tile's background is magenta, so a background
        // result proves that the quad was drawn and not skipped.
        const auto bytes =
            drawQuad(pairs[1], quadRecord(identity, c.emojiNumber, c.textureNumber, magenta),
                     MTLClearColor{0, 0, 0, 1});
        // Row 1 lies in the upper half of the target and row 6 in the lower, so the two together
        // show that the image stands upright.
        EXPECT_TRUE(near(rgba(bytes, 4, 1), c.top)) << c.name;
        EXPECT_TRUE(near(rgba(bytes, 4, 6), c.bottom)) << c.name;
    }
}

TEST_F(ShaderTest, StampsBlendStraightColourWithoutADarkFringe) {
    // Centred on the origin: moved by half a unit, the stamp covers the target.
    const auto view = translated(identity, 0.5f, 0.5f, 0);
    auto bytes =
        drawQuad(pairs[2], quadRecord(view, 1, 0, {0, 0, 0, 0}), MTLClearColor{1, 1, 1, 1});
    // Half-transparent red over white: (255, 127, 127), not the darker (191, 127, 127) that
    // blending premultiplied colour by its alpha again gives. Alpha blends with itself too
    // (0.5 × 0.5 + 1 × 0.5); drawables ignore it.
    EXPECT_TRUE(near(rgba(bytes, 4, 4), {255, 127, 127, 191}, 2));
    bytes = drawQuad(pairs[2], quadRecord(view, 0, 0, {0, 0, 0, 0}), MTLClearColor{1, 1, 1, 1});
    // An opaque slice covers the white completely, and its two halves show that stamps stand
    // upright too.
    EXPECT_TRUE(near(rgba(bytes, 4, 1), {255, 0, 0, 255}));
    EXPECT_TRUE(near(rgba(bytes, 4, 6), {0, 255, 0, 255}));
    // No image: the background colour, straight and blended.
    bytes =
        drawQuad(pairs[2], quadRecord(view, 32767, 0, {0, 0, 1, 0.5f}), MTLClearColor{1, 1, 1, 1});
    // Red and green are 0 × 0.5 + 255 × 0.5 = 127.5, blue stays at 255, and alpha is 0.25 + 0.5 =
    // 0.75, or 191. The tolerance of 2 takes up the rounding.
    EXPECT_TRUE(near(rgba(bytes, 4, 4), {127, 127, 255, 191}, 2));
}

// A DuuseInstanceVaryables record: matrix, emoji number (low half of word 16), alpha.
std::array<std::uint32_t, 20> spriteRecord(const Matrix& m, std::int16_t emojiNumber, float alpha) {
    std::array<std::uint32_t, 20> words;
    words.fill(garbage);
    std::memcpy(words.data(), m.data(), 64);
    // The upper half holds a pattern, so a shader that reads the whole word as the emoji number
    // gets a wrong one.
    words[16] = static_cast<std::uint16_t>(emojiNumber) | 0xABCD0000u;
    std::memcpy(&words[17], &alpha, 4);
    return words;
}

TEST_F(ShaderTest, SpritesSampleTheirCornersBlendTheirAlphaAndKeepTheNearestInFront) {
    // A 2 × 2 plane reaches from -1 to 1, which under identity matrices fills the target.
    const auto plane = EmojiVerticesFactory::createPlaneVertices(2, 2);
    std::array<float, 32> scene{};
    // The scene is two matrices of 64 bytes each, the projection followed by the camera. Both are
    // the identity, so a sprite's z is its depth.
    std::memcpy(scene.data(), identity.data(), 64);
    std::memcpy(scene.data() + 16, identity.data(), 64);
    MTLDepthStencilDescriptor lessDescriptor;
    lessDescriptor.depthCompareFunction = MTLCompareFunction::less;
    // Without depth writes a nearer sprite drawn first would be painted over by a farther one
    // drawn later.
    lessDescriptor.isDepthWriteEnabled = true;
    auto less = gputest::device()->makeDepthStencilState(lessDescriptor);

    struct Sprite {
        std::int16_t emojiNumber;
        float alpha;
        float z;
    };
    const auto draw = [&](const std::vector<Sprite>& sprites) {
        auto target = makeTarget(8, 8);
        auto queue = gputest::device()->makeCommandQueue();
        auto buffer = queue->makeCommandBuffer();
        auto encoder = buffer->makeRenderCommandEncoder(passInto(target, {0, 0, 0, 1}, true));
        encoder->setRenderPipelineState(pipeline(pairs[3]));
        encoder->setDepthStencilState(less);
        // The plane's triangles run counter-clockwise seen from +z, so they count as front faces
        // and survive the culling of back faces.
        encoder->setFrontFacing(MTLWinding::counterClockwise);
        encoder->setCullMode(MTLCullMode::back);
        encoder->setVertexBytes(plane.data(), plane.size() * sizeof(EmojiTextureVertex), 0);
        encoder->setVertexBytes(scene.data(), sizeof(scene), 2);
        bindFixture(*encoder);
        for (const auto& s : sprites) {
            const auto record =
                spriteRecord(translated(identity, 0, 0, s.z), s.emojiNumber, s.alpha);
            // The bytes are copied when this is called, so each draw keeps its own record although
            // the local one is gone after the iteration.
            encoder->setVertexBytes(record.data(), sizeof(record), 1);
            encoder->drawPrimitives(MTLPrimitiveType::triangle, 0, 6);
        }
        encoder->endEncoding();
        commitAndWait(buffer);
        return readBack(*target.colour);
    };

    auto bytes = draw({{0, 1, 0.5f}});
    EXPECT_TRUE(near(rgba(bytes, 4, 1), {255, 0, 0, 255})) << "corner 0 is the image's top";
    EXPECT_TRUE(near(rgba(bytes, 4, 6), {0, 255, 0, 255}));
    bytes = draw({{1874, 0.5f, 0.5f}});
    // Blue is 255 × 0.5, about 128. Alpha is 0.5 × 0.5 + 1 × 0.5 = 0.75, or 191.
    EXPECT_TRUE(near(rgba(bytes, 4, 4), {0, 0, 128, 191}, 2)) << "alpha one half over black";
    // No emoji, an unbound array and an array past the bundle: none of the three may leave a trace
    // on the black.
    bytes = draw({{32767, 1, 0.5f}, {3750, 1, 0.5f}, {5625, 1, 0.5f}});
    EXPECT_TRUE(near(rgba(bytes, 4, 4), {0, 0, 0, 255})) << "no image draws nothing";
    bytes = draw({{32766, 1, 0.5f}});
    EXPECT_TRUE(near(rgba(bytes, 4, 4), {57, 255, 20, 255}));
    // The nearer sprite stays in front whichever is drawn first.
    bytes = draw({{1874, 1, 0.2f}, {1875, 1, 0.6f}});
    // Number 1874 is blue at depth 0.2 and 1875 yellow at 0.6. The yellow sprite comes second here
    // and fails the less test.
    EXPECT_TRUE(near(rgba(bytes, 4, 4), {0, 0, 255, 255}));
    // In the reverse order the blue sprite passes the test and replaces the yellow one.
    bytes = draw({{1875, 1, 0.6f}, {1874, 1, 0.2f}});
    EXPECT_TRUE(near(rgba(bytes, 4, 4), {0, 0, 255, 255}));
}

TEST_F(ShaderTest, TheEaselQuadShowsTheEaselTexelForTexelAndOpaque) {
    auto easel = gputest::makeTarget(8, 8);
    std::vector<std::uint8_t> texels(8 * 8 * 4);
    for (std::size_t i = 0; i < 64; ++i) {
        // This channel grows by 4 with each texel up to 252, so no two texels are alike and any
        // shift, flip or smoothing shows.
        texels[i * 4] = static_cast<std::uint8_t>(i * 4);
        texels[i * 4 + 1] = static_cast<std::uint8_t>(255 - i);
        texels[i * 4 + 2] = static_cast<std::uint8_t>(i % 8 * 30);
        // Nearly transparent on purpose: the easel's alpha must not reach the target.
        texels[i * 4 + 3] = 10;
    }
    easel->replace(makeRegion2D(0, 0, 8, 8), 0, texels.data(), 32);
    auto target = makeTarget(8, 8);
    auto queue = gputest::device()->makeCommandQueue();
    auto buffer = queue->makeCommandBuffer();
    auto encoder = buffer->makeRenderCommandEncoder(passInto(target, {0, 0, 0, 1}, true));
    encoder->setRenderPipelineState(pipeline(pairs[0]));
    encoder->setFragmentTexture(easel, 0);
    // Four vertices of a strip with no vertex data bound, so the quad comes from the vertex ids
    // alone.
    encoder->drawPrimitives(MTLPrimitiveType::triangleStrip, 0, 4);
    encoder->endEncoding();
    commitAndWait(buffer);
    auto shown = readBack(*target.colour);
    for (std::size_t i = 0; i < 64; ++i)
        texels[i * 4 + 3] = 255;
    // Both textures come from the same helper and share a format, so the bytes can be compared
    // directly and without tolerance, once the expected alpha is set to 255.
    EXPECT_EQ(shown, texels);
}

// Cubes as the cube canvas draws them: the camera 1800 units up the z axis, turned half a turn
// about x and then about z, looking at cubes whose front face lies in the plane z = 0; an
// orthographic projection twice the cube's edge wide, so that the face turned to the camera
// covers the middle of the 8 × 8 target, pixels 2 to 5 each way.
constexpr float cubeEdge = 100;
// Far larger than a cube's edge; the near and far planes are laid one edge to either side of it.
constexpr float cameraDistance = 1800;
const MetalColor frontAndBack{1, 0, 1, 1}, leftAndRight{0, 1, 1, 1},
    topAndBottom{0.4f, 0.4f, 0.4f, 1};
// The same three colours as read back in bytes: 0.4 × 255 = 102.
constexpr Pixel magenta{255, 0, 255, 255}, cyan{0, 255, 255, 255}, grey{102, 102, 102, 255};

std::array<float, 32> cubeScene() {
    simd_float4x4 camera = matrix_identity_float4x4;
    translate(camera, simd_float3(0, 0, cameraDistance));
    // The two half turns take a point (x, y, z) to (-x, y, 1800 - z). Depth thus grows away from
    // the camera, as the projection expects, while x is mirrored, which reverses the winding on
    // the target.
    rotate(camera, tz::asRadiansf(std::int64_t{180}), simd_float3(1, 0, 0));
    rotate(camera, tz::asRadiansf(std::int64_t{180}), simd_float3(0, 0, 1));
    // The planes lie at 1700 and 1900, so a face at z = 0, at distance 1800, gets depth 100 / 200
    // = 0.5. The width of 200 puts a cube's edges at ±50 / 100 = ±0.5.
    const auto projection = Float4x4::orthogonalProjectionMatrixFrom(
        2 * cubeEdge, 2 * cubeEdge, cameraDistance - cubeEdge, cameraDistance + cubeEdge);
    std::array<float, 32> scene;
    // The projection goes first and the camera second, in the order the sprite and cube shaders
    // share.
    std::memcpy(scene.data(), &projection, 64);
    std::memcpy(scene.data() + 16, &camera, 64);
    return scene;
}

// T(0, 0, z) × Ry × Rx × S(edge), as the cubes' model matrices are made.
simd_float4x4 cubeModel(float z, std::int64_t degreesX, std::int64_t degreesY) {
    simd_float4x4 m = matrix_identity_float4x4;
    // Each helper multiplies on the right, so the calls stand in the order of the formula, and a
    // vertex is scaled first and moved last.
    translate(m, simd_float3(0, 0, z));
    rotate(m, tz::asRadiansf(degreesY), simd_float3(0, 1, 0));
    rotate(m, tz::asRadiansf(degreesX), simd_float3(1, 0, 0));
    // Scaling the first three columns is the same as multiplying by S on the right. Column 3 is
    // left alone, or the position would be scaled as well.
    for (int c = 0; c < 3; ++c)
        m.columns[c] = m.columns[c] * cubeEdge;
    return m;
}

// A FlyingCubesInstanceVaryables record at its stride of 80 bytes: the matrix, then the six
// emoji numbers A to F; the padding holds garbage.
using CubeRecord = std::array<std::uint32_t, 20>;
CubeRecord cubeRecord(const simd_float4x4& m, const std::array<std::int16_t, 6>& numbers) {
    CubeRecord words;
    words.fill(garbage);
    std::memcpy(words.data(), &m, 64);
    // Three words take the six numbers in pairs, the even index in the low half: A and B in word
    // 16, C and D in 17, E and F in 18. Word 19 stays garbage.
    for (std::size_t i = 0; i < 3; ++i)
        words[16 + i] =
            static_cast<std::uint16_t>(numbers[2 * i]) |
            (static_cast<std::uint32_t>(static_cast<std::uint16_t>(numbers[2 * i + 1])) << 16);
    return words;
}

std::array<std::int16_t, 6> allSix(std::int16_t n) {
    return {n, n, n, n, n, n};
}

// The cubes records[i] for i in drawn, in that order, each as six draws of one face from
// vertex 0, 6, ..., 30 with the record chosen by the offset of buffer 1.
std::vector<std::uint8_t> drawCubes(const std::vector<CubeRecord>& records,
                                    const std::vector<std::size_t>& drawn) {
    auto vertices =
        EmojiVerticesFactory::createCubeVertices({frontAndBack, leftAndRight, topAndBottom});
    // The padding is part of the vertex stride but carries no meaning, so the picture must not
    // depend on it.
    for (auto& v : vertices)
        v.padding = 0xBEEF;
    auto device = gputest::device();
    auto vertexBuffer =
        device->makeBuffer(vertices.data(), vertices.size() * sizeof(EmojiTextureVertex),
                           MTLResourceOptions::storageModeShared);
    // All records lie in one buffer, 80 bytes apart, including those that are not drawn.
    auto objectBuffer = device->makeBuffer(records.data(), records.size() * sizeof(CubeRecord),
                                           MTLResourceOptions::storageModeShared);
    MTLDepthStencilDescriptor lessDescriptor;
    lessDescriptor.depthCompareFunction = MTLCompareFunction::less;
    lessDescriptor.isDepthWriteEnabled = true;
    const auto scene = cubeScene();

    auto target = makeTarget(8, 8);
    auto queue = device->makeCommandQueue();
    auto buffer = queue->makeCommandBuffer();
    auto encoder = buffer->makeRenderCommandEncoder(passInto(target, {0, 0, 0, 1}, true));
    encoder->setVertexBytes(scene.data(), sizeof(scene), 2);
    encoder->setDepthStencilState(device->makeDepthStencilState(lessDescriptor));
    encoder->setFrontFacing(MTLWinding::counterClockwise);
    // The camera mirrors x, so faces that run counter-clockwise from outside appear clockwise on
    // the target and count as back faces. Culling the front ones therefore keeps the outer sides.
    encoder->setCullMode(MTLCullMode::front);
    encoder->setRenderPipelineState(pipeline(pairs[4]));
    bindFixture(*encoder);
    encoder->setVertexBuffer(vertexBuffer, 0, 0);
    encoder->setVertexBuffer(objectBuffer, 0, 1);
    for (const auto i : drawn) {
        // The offset replaces the one set before and holds for the six draws that follow: record 1
        // starts at byte 80.
        encoder->setVertexBufferOffset(i * sizeof(CubeRecord), 1);
        // Metal counts the vertex id from the start vertex, so face 2 arrives as ids 12 to 17.
        // That is what lets a shader tell the faces apart without a further input.
        for (std::size_t face = 0; face < 6; ++face)
            encoder->drawPrimitives(MTLPrimitiveType::triangle, face * 6, 6);
    }
    encoder->endEncoding();
    commitAndWait(buffer);
    return readBack(*target.colour);
}

TEST_F(ShaderTest, CubeFaceFShowsNumberFUprightAndUnmirroredFromOutside) {
    struct Face {
        const char* name;
        std::int64_t degreesX; // turns the face to the camera
        std::int64_t degreesY;
        Pixel colour;
    };
    // The order is that of the cube factory's faces, since f is both the face drawn and the emoji
    // number changed. A turn of 90° about y, for example, brings the left face's normal from -x to
    // +z.
    const Face faces[6] = {
        {"front", 0, 0, magenta},  {"left", 0, 90, cyan}, {"right", 0, -90, cyan},
        {"back", 0, 180, magenta}, {"top", 90, 0, grey},  {"bottom", -90, 0, grey},
    };
    for (std::size_t f = 0; f < 6; ++f) {
        // Half an edge back, so that the face turned to the camera lies at z = 0.
        const auto m = cubeModel(-cubeEdge / 2, faces[f].degreesX, faces[f].degreesY);
        // A blue cube at offset 0 that must not be the one drawn.
        const auto decoy = cubeRecord(m, allSix(1874));
        auto numbers = allSix(32767);
        // Only face f gets the four-quadrant slice. If the shader took another face's number, no
        // image would appear.
        numbers[f] = 2;
        // Draws record 1 only. Were the offset ignored, the blue decoy would show.
        auto bytes = drawCubes({decoy, cubeRecord(m, numbers)}, {1});
        // The face covers pixels 2 to 5, so the four samples are its corner pixels, one in each
        // quadrant of the image.
        EXPECT_TRUE(near(rgba(bytes, 2, 2), {255, 0, 0, 255})) << faces[f].name << ": top left";
        EXPECT_TRUE(near(rgba(bytes, 5, 2), {0, 255, 0, 255})) << faces[f].name << ": top right";
        EXPECT_TRUE(near(rgba(bytes, 2, 5), {255, 255, 0, 255})) << faces[f].name;
        EXPECT_TRUE(near(rgba(bytes, 5, 5), {255, 255, 255, 255})) << faces[f].name;
        // One pixel to the left of the face, and below it in the next check, the black of the
        // clear must remain.
        EXPECT_TRUE(near(rgba(bytes, 1, 4), {0, 0, 0, 255})) << faces[f].name << ": outside";
        EXPECT_TRUE(near(rgba(bytes, 4, 6), {0, 0, 0, 255})) << faces[f].name << ": outside";
        // Every other number holds the image: this face shows its own colour.
        numbers = allSix(2);
        // The reverse test: with an image on the five other faces, this one must still fall back
        // to its colour.
        numbers[f] = 32767;
        bytes = drawCubes({decoy, cubeRecord(m, numbers)}, {1});
        EXPECT_TRUE(near(rgba(bytes, 3, 3), faces[f].colour)) << faces[f].name;
        EXPECT_TRUE(near(rgba(bytes, 5, 5), faces[f].colour)) << faces[f].name;
    }
}

TEST_F(ShaderTest, CubeFacesWithoutAnImageShowTheirColourAndTheMarkerItsOwn) {
    struct Case {
        const char* name;
        std::int16_t emojiNumber;
        Pixel top;
        Pixel bottom;
    };
    const Case cases[] = {
        {"slice 0", 0, {255, 0, 0, 255}, {0, 255, 0, 255}},
        {"last slice of array 0", 1874, {0, 0, 255, 255}, {0, 0, 255, 255}},
        {"first slice of array 1", 1875, {255, 255, 0, 255}, {255, 255, 0, 255}},
        {"past the end of array 1", 1876, magenta, magenta},
        {"unbound array 2", 3750, magenta, magenta},
        {"array 3 of a bundle of three", 5625, magenta, magenta},
        {"no emoji", 32767, magenta, magenta},
        {"negative", -5, magenta, magenta},
        {"marker", 32766, {57, 255, 20, 255}, {57, 255, 20, 255}},
    };
    // Without a turn the front face looks at the camera, so the colour without an image is
    // magenta.
    const auto m = cubeModel(-cubeEdge / 2, 0, 0);
    for (const auto& c : cases) {
        const auto bytes = drawCubes({cubeRecord(m, allSix(c.emojiNumber))}, {0});
        // Rows 2 and 5 are the first and the last of the face, one in each half of the image.
        EXPECT_TRUE(near(rgba(bytes, 3, 2), c.top)) << c.name;
        EXPECT_TRUE(near(rgba(bytes, 4, 5), c.bottom)) << c.name;
    }
}

TEST_F(ShaderTest, CubeFacesLayTheirPremultipliedImageOverTheirColourOpaque) {
    // Half-transparent red over cyan: (128, 127, 127), where dividing by alpha first would give
    // (255, 127, 127); opaque either way.
    const auto bytes = drawCubes({cubeRecord(cubeModel(-cubeEdge / 2, 0, 90), allSix(1))}, {0});
    // The stored red of 128 is added to the face colour × (1 - 128 / 255), which leaves 127 of the
    // cyan. The cyan face is turned forward because on a magenta one red would come to 255 either
    // way.
    EXPECT_TRUE(near(rgba(bytes, 4, 4), {128, 127, 127, 255}, 2));
}

TEST_F(ShaderTest, TheNearerCubeStaysInFrontWhicheverIsDrawnFirst) {
    // The second cube lies 50 units farther back, so its front face has depth 0.75 against 0.5.
    // The blue cube is the nearer one.
    const std::vector<CubeRecord> records{cubeRecord(cubeModel(-cubeEdge / 2, 0, 0), allSix(1874)),
                                          cubeRecord(cubeModel(-cubeEdge, 0, 0), allSix(1875))};
    // With the yellow cube first, blue has to replace it; with the blue one first, yellow has to
    // be rejected.
    for (const auto& order : {std::vector<std::size_t>{0, 1}, std::vector<std::size_t>{1, 0}}) {
        const auto bytes = drawCubes(records, order);
        EXPECT_TRUE(near(rgba(bytes, 4, 4), {0, 0, 255, 255})) << "first drawn: " << order[0];
    }
}

} // namespace
} // namespace floxwyn
