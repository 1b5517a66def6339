// Every pipeline of the shader library with real Twemoji artwork in one picture, at 1920 × 1080
// and 800 × 600: the easel as the background, tiles in the eight orientations and one without
// an image, plain and mirrored stamps, overlapping sprites at three depths and alphas, and two
// turning cubes. The same picture drawn into a real X window on a virtual X server of the
// test's own, at backing scale 1 and 2, and grabbed with xwd, gives the same pixels. With
// FLOXWYN_IMAGE_SAMPLES=<folder> the pictures (and the grabs) are left there as PNG files, to
// look at.

// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
// clang-format on

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "emojis/rendering/MetalManager.hpp"
#include "emojis/sources/AssetSourzeDir.hpp"
#include "host/XvfbSupport.hpp"
#include "platform/appkit/MTKView.hpp"
#include "platform/appkit/NSScreen.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/X11Presenter.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/gpu/Metal.hpp"
#include "platform/graphics/CGImage.hpp"
#include "saver/metal/EmojiVerticesFactory.hpp"
#include "saver/metal/Float4x4Extensions.hpp"
#include "support/DisabledTestChild.hpp"
#include "tolvane/graphics/CGImageTolvane.hpp"
#include "tolvane/values/Angles.hpp"

namespace floxwyn {
namespace {

using namespace plat;
using host::testing::spawn;
using host::testing::VirtualX;
using host::testing::waitFor;
using host::testing::waitForExit;

std::array<float, 16> floats(const simd_float4x4& m) {
    std::array<float, 16> f;
    std::memcpy(f.data(), &m, 64);
    return f;
}

simd_float4x4 translation(float x, float y, float z) {
    simd_float4x4 m = matrix_identity_float4x4;
    translate(m, simd_float3(x, y, z));
    return m;
}

simd_float4x4 scale(float x, float y) {
    simd_float4x4 m = matrix_identity_float4x4;
    m.columns[0].x = x;
    m.columns[1].y = y;
    return m;
}

std::array<std::uint32_t, 24> quadRecord(const simd_float4x4& view, std::int16_t emojiNumber,
                                         std::array<float, 4> background) {
    std::array<std::uint32_t, 24> words{};
    std::memcpy(words.data(), &view, 64);
    words[16] = static_cast<std::uint16_t>(emojiNumber);
    std::memcpy(words.data() + 20, background.data(), 16);
    return words;
}

std::array<std::uint32_t, 20> spriteRecord(const simd_float4x4& m, std::int16_t emojiNumber,
                                           float alpha) {
    std::array<std::uint32_t, 20> words{};
    std::memcpy(words.data(), &m, 64);
    words[16] = static_cast<std::uint16_t>(emojiNumber);
    std::memcpy(&words[17], &alpha, 4);
    return words;
}

// A cube's record at its stride of 80 bytes: model matrix, then emoji numbers A to F.
std::array<std::uint32_t, 20> cubeRecord(const simd_float4x4& m,
                                         const std::array<std::int16_t, 6>& numbers) {
    std::array<std::uint32_t, 20> words{};
    std::memcpy(words.data(), &m, 64);
    for (std::size_t i = 0; i < 3; ++i)
        words[16 + i] =
            static_cast<std::uint16_t>(numbers[2 * i]) |
            (static_cast<std::uint32_t>(static_cast<std::uint16_t>(numbers[2 * i + 1])) << 16);
    return words;
}

// The picture's pipelines and emoji: a texture manager over the bundle's Twemoji artwork.
class Gallery {
public:
    explicit Gallery(std::shared_ptr<MTLDevice> d)
        : device(std::move(d)) {
        const auto nimb = Bundle::forPath(FLOXWYN_NIMB_BUNDLE);
        if (!nimb)
            return;
        library = device->makeDefaultLibrary(*nimb);
        const std::string assets =
            std::string(FLOXWYN_NIMB_BUNDLE) + "/Contents/Resources/EmojiAssets/Twemoji/160";
        const emojis::Brand twemoji("Twemoji");
        manager = std::make_unique<emojis::MetalManager>(
            device, library, emojis::MetalManager::EmojisConfiguration{82, "NOAPPLE", eids},
            std::unordered_map<emojis::Brand, emojis::AnyAssetSource>{
                {twemoji, emojis::AnyAssetSource(
                              emojis::AssetSourze::Dir(URL::fileURLWithPath(assets, true)))}},
            false, "com.floxwyn.Gallery");
        bundle = manager->textureBundle(twemoji);
    }

    bool complete() const { return bundle && bundle->eids_missing().empty(); }

    // The picture into the pass's colour (BGRA, width × height) and depth (Depth32Float).
    void encode(MTLCommandBuffer& buffer, const std::shared_ptr<MTLRenderPassDescriptor>& pass,
                std::size_t width, std::size_t height);

    // The picture drawn offscreen: RGBA, opaque, row 0 at the top.
    std::vector<std::uint8_t> render(std::size_t width, std::size_t height);

private:
    std::int16_t number(std::size_t i) const { return *bundle->emojiNumber(eids.at(i)); }

    std::shared_ptr<MTLRenderPipelineState> pipeline(const char* vertex, const char* fragment,
                                                     bool blending) {
        MTLRenderPipelineDescriptor d;
        d.vertexFunction = library->makeFunction(vertex);
        d.fragmentFunction = library->makeFunction(fragment);
        auto& c = d.colorAttachments[0];
        c.pixelFormat = MTLPixelFormat::bgra8Unorm;
        if (blending) {
            c.isBlendingEnabled = true;
            c.sourceRGBBlendFactor = c.sourceAlphaBlendFactor = MTLBlendFactor::sourceAlpha;
            c.destinationRGBBlendFactor = c.destinationAlphaBlendFactor =
                MTLBlendFactor::oneMinusSourceAlpha;
        }
        d.depthAttachmentPixelFormat = MTLPixelFormat::depth32Float;
        return device->makeRenderPipelineState(d);
    }

    const std::vector<emojis::EmojiIdentifier> eids{
        emojis::EmojiIdentifier({0x1F600}), emojis::EmojiIdentifier({0x1F986}),
        emojis::EmojiIdentifier({0x1F355}), emojis::EmojiIdentifier({0x1F680}),
        emojis::EmojiIdentifier({0x1F449}), emojis::EmojiIdentifier({0x1F308})};
    std::shared_ptr<MTLDevice> device;
    std::shared_ptr<MTLLibrary> library;
    std::unique_ptr<emojis::MetalManager> manager;
    std::shared_ptr<const emojis::MtlEmojiBrandTextureBundle> bundle;
    // Kept until the GPU is done with them.
    std::vector<std::shared_ptr<MTLBuffer>> buffers;
};

void Gallery::encode(MTLCommandBuffer& buffer, const std::shared_ptr<MTLRenderPassDescriptor>& pass,
                     std::size_t width, std::size_t height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float s = w / 12;

    // The easel: a vertical gradient from deep blue at the top to teal at the bottom.
    auto easelDescriptor =
        MTLTextureDescriptor::texture2DDescriptor(MTLPixelFormat::bgra8Unorm, width, height, false);
    easelDescriptor.usage = MTLTextureUsage::shaderRead;
    auto easel = device->makeTexture(easelDescriptor);
    std::vector<std::uint8_t> gradient(width * height * 4);
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            const auto t = static_cast<float>(y) / h;
            auto* p = &gradient[(y * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(90 + 40 * t); // blue
            p[1] = static_cast<std::uint8_t>(30 + 90 * t); // green
            p[2] = 20;                                     // red
            p[3] = 255;
        }
    easel->replace(makeRegion2D(0, 0, width, height), 0, gradient.data(), width * 4);

    // Pixels, y up.
    const auto projection = floats(translation(-1, -1, 0) * scale(2 / w, 2 / h));
    auto encoder = buffer.makeRenderCommandEncoder(pass);
    encoder->setRenderPipelineState(pipeline("v_quad", "f_quad", false));
    encoder->setFragmentTexture(easel, 0);
    encoder->drawPrimitives(MTLPrimitiveType::triangleStrip, 0, 4);

    const auto& arrays = bundle->metalTextures();
    const auto bindArrays = [&] {
        for (std::size_t i = 0; i < arrays.size() && i < 3; ++i)
            encoder->setFragmentTexture(arrays[i], i);
    };

    // Tiles, top row: the eight orientations of the pointing hand, then a tile without an
    // image in its orange background.
    encoder->setRenderPipelineState(pipeline("v_emojiQuad2", "f_emojiQuad", false));
    bindArrays();
    encoder->setVertexBytes(projection.data(), 64, 2);
    std::size_t column = 0;
    for (const auto& [rotation, orientation] : Float4x4rotationOf0to1Square()) {
        const auto view =
            translation(s * (0.5f + 1.25f * static_cast<float>(column)), h - 1.5f * s, 0) *
            scale(s, s) * orientation;
        const auto record = quadRecord(view, number(4), {0, 0, 0, 1});
        encoder->setVertexBytes(record.data(), sizeof(record), 1);
        encoder->drawPrimitives(MTLPrimitiveType::triangle, 0, 6, 1);
        ++column;
    }
    const auto fill = quadRecord(translation(s * (0.5f + 1.25f * 8), h - 1.5f * s, 0) * scale(s, s),
                                 32767, {1, 0.55f, 0, 1});
    encoder->setVertexBytes(fill.data(), sizeof(fill), 1);
    encoder->drawPrimitives(MTLPrimitiveType::triangle, 0, 6, 1);

    // Stamps, middle row: the duck, plain and mirrored by turns, blended over the easel.
    encoder->setRenderPipelineState(pipeline("v_emojiQuad", "f_emojiQuad", true));
    bindArrays();
    encoder->setVertexBytes(projection.data(), 64, 2);
    for (int i = 0; i < 6; ++i) {
        const float mirror = i % 2 == 0 ? 1.0f : -1.0f;
        const auto view = translation(s * (1.0f + 1.5f * static_cast<float>(i)), h / 2, 0) *
                          scale(mirror * s * 1.2f, s * 1.2f);
        const auto record = quadRecord(view, number(1), {0, 0, 0, 0});
        encoder->setVertexBytes(record.data(), sizeof(record), 1);
        encoder->drawPrimitives(MTLPrimitiveType::triangle, 0, 6, 1);
    }

    // Sprites, bottom row: three overlapping at depths 0.8, 0.5 and 0.2 with alphas 0.4, 0.7
    // and 1, drawn back to front; then the same three front to back, where depth keeps the
    // nearest in front.
    MTLDepthStencilDescriptor lessDescriptor;
    lessDescriptor.depthCompareFunction = MTLCompareFunction::less;
    lessDescriptor.isDepthWriteEnabled = true;
    encoder->setRenderPipelineState(pipeline("v_duuse", "f_duuse", true));
    encoder->setDepthStencilState(device->makeDepthStencilState(lessDescriptor));
    encoder->setFrontFacing(MTLWinding::counterClockwise);
    encoder->setCullMode(MTLCullMode::back);
    bindArrays();
    const auto plane = EmojiVerticesFactory::createPlaneVertices(1, 1);
    encoder->setVertexBytes(plane.data(), plane.size() * sizeof(EmojiTextureVertex), 0);
    std::array<float, 32> scene{};
    std::memcpy(scene.data(), projection.data(), 64);
    std::memcpy(scene.data() + 16, floats(matrix_identity_float4x4).data(), 64);
    encoder->setVertexBytes(scene.data(), sizeof(scene), 2);
    struct Sprite {
        std::size_t emoji;
        float z;
        float alpha;
    };
    const Sprite sprites[] = {{0, 0.8f, 0.4f}, {2, 0.5f, 0.7f}, {3, 0.2f, 1.0f}};
    for (int group = 0; group < 2; ++group) {
        for (int k = 0; k < 3; ++k) {
            const auto& sprite = sprites[group == 0 ? k : 2 - k];
            const int place = group == 0 ? k : 2 - k;
            const auto m = translation(s * (1.5f + 0.6f * static_cast<float>(place) + 4.5f * group),
                                       s * (1.5f + 0.3f * static_cast<float>(place)), sprite.z) *
                           scale(s * 1.5f, s * 1.5f);
            const auto record = spriteRecord(m, number(sprite.emoji), sprite.alpha);
            encoder->setVertexBytes(record.data(), sizeof(record), 1);
            encoder->drawPrimitives(MTLPrimitiveType::triangle, 0, 6);
        }
    }

    // Cubes, bottom right, as the cube canvas shows them: its camera 1800 units away, turned
    // half a turn about x and then about z, its perspective of 45° from the cube's near to its
    // far side, its dark grey face colours. The first cube has six emoji, one per face; the
    // second a face without an image (its colour alone) and one with the marker.
    const float distance = 1800;
    const float unitsPerPixel = 2 * distance * std::tan(tz::asRadiansf(std::int64_t{45}) / 2) / h;
    const float edge = 1.2f * s * unitsPerPixel;
    simd_float4x4 camera = translation(0, 0, distance);
    rotate(camera, tz::asRadiansf(std::int64_t{180}), simd_float3(1, 0, 0));
    rotate(camera, tz::asRadiansf(std::int64_t{180}), simd_float3(0, 0, 1));
    const auto cubeProjection =
        Float4x4::perpectiveProjectionMatrixFrom(45, w / h, distance - edge, distance + edge);
    std::array<float, 32> cubeScene{};
    std::memcpy(cubeScene.data(), &cubeProjection, 64);
    std::memcpy(cubeScene.data() + 16, &camera, 64);
    // A point of the picture (pixels, y up) in the cubes' world, whose x runs leftwards.
    const auto cubeModel = [&](float px, float py, std::int64_t degreesX, std::int64_t degreesY,
                               std::int64_t degreesZ) {
        auto m =
            translation(-(px - w / 2) * unitsPerPixel, (py - h / 2) * unitsPerPixel, -edge / 2);
        rotate(m, tz::asRadiansf(degreesZ), simd_float3(0, 0, 1));
        rotate(m, tz::asRadiansf(degreesY), simd_float3(0, 1, 0));
        rotate(m, tz::asRadiansf(degreesX), simd_float3(1, 0, 0));
        for (int c = 0; c < 3; ++c)
            m.columns[c] = m.columns[c] * edge;
        return m;
    };
    const std::array<std::array<std::uint32_t, 20>, 2> cubes{
        cubeRecord(cubeModel(s * 9.3f, s * 1.8f, 25, 50, 10),
                   {number(0), number(1), number(2), number(3), number(4), number(5)}),
        cubeRecord(cubeModel(s * 11.0f, s * 1.8f, -25, 60, 0),
                   {32767, 32766, number(2), number(3), number(4), number(5)}),
    };
    const auto cubeVertices = EmojiVerticesFactory::createCubeVertices(
        {{0.05f, 0.05f, 0.05f, 1}, {0.15f, 0.15f, 0.15f, 1}, {0.1f, 0.1f, 0.1f, 1}});
    auto vertexBuffer =
        device->makeBuffer(cubeVertices.data(), cubeVertices.size() * sizeof(EmojiTextureVertex),
                           MTLResourceOptions::storageModeShared);
    auto objectBuffer =
        device->makeBuffer(cubes.data(), sizeof(cubes), MTLResourceOptions::storageModeShared);
    buffers = {vertexBuffer, objectBuffer};
    encoder->setVertexBytes(cubeScene.data(), sizeof(cubeScene), 2);
    encoder->setCullMode(MTLCullMode::front);
    encoder->setRenderPipelineState(pipeline("v_flyingCubes", "f_flyingCubes", false));
    bindArrays();
    encoder->setVertexBuffer(vertexBuffer, 0, 0);
    encoder->setVertexBuffer(objectBuffer, 0, 1);
    for (std::size_t i = 0; i < cubes.size(); ++i) {
        encoder->setVertexBufferOffset(i * sizeof(cubes[0]), 1);
        for (std::size_t face = 0; face < 6; ++face)
            encoder->drawPrimitives(MTLPrimitiveType::triangle, face * 6, 6);
    }
    encoder->endEncoding();
}

std::vector<std::uint8_t> Gallery::render(std::size_t width, std::size_t height) {
    auto colourDescriptor =
        MTLTextureDescriptor::texture2DDescriptor(MTLPixelFormat::bgra8Unorm, width, height, false);
    colourDescriptor.usage = MTLTextureUsage::renderTarget | MTLTextureUsage::shaderRead;
    auto target = device->makeTexture(colourDescriptor);
    auto depthDescriptor = MTLTextureDescriptor::texture2DDescriptor(MTLPixelFormat::depth32Float,
                                                                     width, height, false);
    depthDescriptor.usage = MTLTextureUsage::renderTarget;
    depthDescriptor.storageMode = MTLStorageMode::private_;
    auto depth = device->makeTexture(depthDescriptor);
    auto pass = MTLRenderPassDescriptor::make();
    pass->colorAttachments[0].texture = target;
    pass->colorAttachments[0].loadAction = MTLLoadAction::clear;
    pass->colorAttachments[0].storeAction = MTLStoreAction::store;
    pass->depthAttachment.texture = depth;
    pass->depthAttachment.loadAction = MTLLoadAction::clear;
    pass->depthAttachment.clearDepth = 1.0;
    auto queue = device->makeCommandQueue();
    auto buffer = queue->makeCommandBuffer();
    encode(*buffer, pass, width, height);
    buffer->commit();
    buffer->waitUntilCompleted();

    std::vector<std::uint8_t> bgra(width * height * 4);
    target->getBytes(bgra.data(), width * 4, makeRegion2D(0, 0, width, height), 0);
    std::vector<std::uint8_t> rgba(bgra.size());
    for (std::size_t i = 0; i < bgra.size(); i += 4) {
        rgba[i] = bgra[i + 2];
        rgba[i + 1] = bgra[i + 1];
        rgba[i + 2] = bgra[i];
        rgba[i + 3] = 255;
    }
    return rgba;
}

// With FLOXWYN_IMAGE_SAMPLES set, the picture as <name>.png there.
void keep(const std::string& name, std::size_t width, std::size_t height,
          std::vector<std::uint8_t> rgba) {
    const char* dir = std::getenv("FLOXWYN_IMAGE_SAMPLES");
    if (!dir)
        return;
    std::filesystem::create_directories(dir);
    const auto png =
        tz::tzPngImageData(CGImage::fromPremultipliedRGBA(width, height, std::move(rgba)));
    ASSERT_TRUE(png);
    std::ofstream(std::filesystem::path(dir) / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()),
               static_cast<std::streamsize>(png->size()));
}

std::string sizeName(std::size_t width, std::size_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

class GalleryTest : public ::testing::TestWithParam<std::array<std::size_t, 2>> {
protected:
    plat::testing::ScratchFolder scratch;
    plat::testing::ScopedEnvironment cacheHome{"XDG_CACHE_HOME", scratch.path().string()};
};

TEST_P(GalleryTest, EveryPipelineWithRealEmoji) {
    const auto [width, height] = GetParam();
    auto device = MTLCreateSystemDefaultDevice();
    if (!device)
        GTEST_SKIP() << "no OpenGL 4.5 device";
    Gallery gallery(device);
    ASSERT_TRUE(gallery.complete());
    auto rgba = gallery.render(width, height);

    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float s = w / 12;
    // y up from the bottom row.
    const auto at = [&](float x, float yUp) {
        const auto row = static_cast<std::size_t>(h - yUp);
        const auto* p = &rgba[(row * width + static_cast<std::size_t>(x)) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto orange = at(s * (0.5f + 1.25f * 8) + s / 2, h - s);
    EXPECT_NEAR(orange[0], 255, 1);
    EXPECT_NEAR(orange[1], 140, 1);
    EXPECT_NEAR(orange[2], 0, 1);
    const auto corner = at(1, h - 1);
    EXPECT_EQ(corner, (std::array<int, 3>{20, 30, 90}));
    // The cubes cover the easel around their centres.
    for (const float x : {9.3f, 11.0f}) {
        const auto centre = at(s * x, s * 1.8f);
        EXPECT_NE(centre, at(s * x, 2)) << "no cube at " << x;
    }
    keep("gallery-" + sizeName(width, height), width, height, std::move(rgba));
}

INSTANTIATE_TEST_SUITE_P(Sizes, GalleryTest,
                         ::testing::Values(std::array<std::size_t, 2>{1920, 1080},
                                           std::array<std::size_t, 2>{800, 600}));

// An xwd file (X Window Dump, version 7) of a TrueColor window: RGB, row 0 at the top.
struct Dump {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<std::uint8_t> rgb;
};

std::optional<Dump> readXwd(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const auto card32 = [&](std::size_t at, bool msbFirst = true) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(bytes[at + i]) << (msbFirst ? 24 - 8 * i : 8 * i);
        return v;
    };
    if (bytes.size() < 100 || card32(4) != 7 || card32(8) != 2 || card32(44) != 32)
        return std::nullopt;
    const std::uint32_t headerSize = card32(0), width = card32(16), height = card32(20);
    const bool msbFirst = card32(28) != 0;
    const std::uint32_t bytesPerLine = card32(48);
    const std::uint32_t masks[3] = {card32(56), card32(60), card32(64)};
    const std::uint32_t colours = card32(76);
    const std::size_t data = headerSize + std::size_t{colours} * 12;
    if (bytes.size() < data + std::size_t{bytesPerLine} * height)
        return std::nullopt;
    Dump dump{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 3)};
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            const auto pixel = card32(data + y * bytesPerLine + x * 4, msbFirst);
            for (std::size_t c = 0; c < 3; ++c) {
                const int shift = masks[c] ? __builtin_ctz(masks[c]) : 0;
                dump.rgb[(y * width + x) * 3 + c] =
                    static_cast<std::uint8_t>((pixel & masks[c]) >> shift);
            }
        }
    return dump;
}

// The gallery in a GPU view filling a real X window of a virtual X server, at a backing scale;
// the window's pixels as xwd grabs them against the picture drawn offscreen.
class GalleryWindowTest
    : public ::testing::TestWithParam<std::tuple<std::array<std::size_t, 2>, double>> {
protected:
    plat::testing::ScratchFolder scratch;
    plat::testing::ScopedEnvironment cacheHome{"XDG_CACHE_HOME", scratch.path().string()};
};

TEST_P(GalleryWindowTest, AnXWindowShowsTheOffscreenPicture) {
    // The GPU device must start on this test's own display: after an earlier test of the
    // process started it (offscreen, or on another display, where the driver crashes on this
    // window), the test runs again in a process of its own.
    if (!floxwyn_test::runsOnlyTheCurrentTest() && floxwyn_test::runThisTestInAProcessOfItsOwn())
        return;
    const auto [size, backingScale] = GetParam();
    const auto [width, height] = size;
    VirtualX x("1920x1080");
    if (!x.display())
        GTEST_SKIP() << "cannot start Xvfb: install the xvfb package";
    // The GPU device starts on the display of the first connection.
    auto connection = X11Connection::open(x.name());
    ASSERT_NE(connection, nullptr);
    auto device = MTLCreateSystemDefaultDevice();
    if (!device)
        GTEST_SKIP() << "no OpenGL 4.5 device";
    Gallery gallery(device);
    ASSERT_TRUE(gallery.complete());

    // A window of width × height pixels at the screen's bottom left, in points of its scale.
    const auto screens = connection->screens(backingScale);
    ASSERT_FALSE(screens.empty());
    const CGSize points(static_cast<double>(width) / backingScale,
                        static_cast<double>(height) / backingScale);
    auto window = std::make_shared<NSWindow>(CGRect(CGPoint(0, 0), points));
    window->setBackingScaleFactor(screens.front()->backingScaleFactor());
    auto view = std::make_shared<MTKView>(CGRect(CGPoint(0, 0), points), device);
    view->setPaused(true);
    view->setDepthStencilPixelFormat(MTLPixelFormat::depth32Float);
    window->contentView()->addSubview(view);
    window->orderFront();
    auto presenter = X11WindowPresenter::make(window, device, connection);
    if (!presenter)
        GTEST_SKIP() << "the GPU device was started before the X display (run the test alone, "
                        "as CTest does)";
    window->setPresenter(presenter);
    presenter->present();
    EXPECT_EQ(view->drawableSize(),
              CGSize(static_cast<double>(width), static_cast<double>(height)));

    auto pass = view->currentRenderPassDescriptor();
    ASSERT_NE(pass, nullptr);
    auto queue = device->makeCommandQueue();
    auto buffer = queue->makeCommandBuffer();
    gallery.encode(*buffer, pass, width, height);
    buffer->present(view->currentDrawable());
    buffer->commit();
    buffer->waitUntilCompleted();
    const auto expected = gallery.render(width, height);

    // The easel's top left corner shows once the window is mapped and the frame on the screen.
    const auto xWindow = static_cast<Window>(presenter->xWindow());
    ASSERT_TRUE(waitFor(
        [&] {
            connection->dispatchPendingEvents();
            presenter->presentIfNeeded();
            return x.pixelAt(0, 0, xWindow) == 0x141e5au;
        },
        10))
        << std::hex << x.pixelAt(0, 0, xWindow);
    const std::string file = (scratch.path() / "window.xwd").string();
    const pid_t xwd = spawn({"xwd", "-silent", "-id", std::to_string(xWindow), "-out", file},
                            {{"DISPLAY", x.name()}}, (scratch.path() / "xwd.txt").string());
    if (xwd < 0 || waitForExit(xwd, 30) == 127)
        GTEST_SKIP() << "no xwd: install the x11-apps package";
    const auto dump = readXwd(file);
    ASSERT_TRUE(dump) << "xwd wrote no readable dump";
    ASSERT_EQ(dump->width, width);
    ASSERT_EQ(dump->height, height);
    std::size_t differing = 0;
    std::vector<std::uint8_t> grab(width * height * 4);
    for (std::size_t i = 0; i < width * height; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            grab[i * 4 + c] = dump->rgb[i * 3 + c];
        }
        grab[i * 4 + 3] = 255;
        bool same = true;
        for (std::size_t c = 0; c < 3; ++c)
            same = same && std::abs(int{dump->rgb[i * 3 + c]} - int{expected[i * 4 + c]}) <= 1;
        differing += same ? 0 : 1;
    }
    EXPECT_EQ(differing, 0u) << "of " << width * height << " pixels";
    keep("gallery-" + sizeName(width, height) + "-xwd-scale" +
             std::to_string(static_cast<int>(backingScale)),
         width, height, std::move(grab));
}

INSTANTIATE_TEST_SUITE_P(
    SizesAndScales, GalleryWindowTest,
    ::testing::Values(std::make_tuple(std::array<std::size_t, 2>{1920, 1080}, 1.0),
                      std::make_tuple(std::array<std::size_t, 2>{800, 600}, 1.0),
                      std::make_tuple(std::array<std::size_t, 2>{1920, 1080}, 2.0)));

} // namespace
} // namespace floxwyn
