// Every pipeline of the shader library with real Twemoji artwork in one picture, at 1920 × 1080
// and 800 × 600: the easel as the background, tiles in the eight orientations and one without
// an image, plain and mirrored stamps, and overlapping sprites at three depths and alphas. With
// FLOXWYN_IMAGE_SAMPLES=<folder> the pictures are left there as PNG files, to look at.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "emojis/rendering/MetalManager.hpp"
#include "emojis/sources/AssetSourzeDir.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/gpu/Metal.hpp"
#include "platform/graphics/CGImage.hpp"
#include "saver/metal/EmojiVerticesFactory.hpp"
#include "saver/metal/Float4x4Extensions.hpp"
#include "tolvane/graphics/CGImageTolvane.hpp"

namespace floxwyn {
namespace {

using namespace plat;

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

class GalleryTest : public ::testing::TestWithParam<std::array<std::size_t, 2>> {
protected:
    void SetUp() override {
        device = MTLCreateSystemDefaultDevice();
        if (!device) {
            GTEST_SKIP() << "no OpenGL 4.5 device";
        }
        const auto nimb = Bundle::forPath(FLOXWYN_NIMB_BUNDLE);
        ASSERT_NE(nimb, nullptr);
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
        ASSERT_TRUE(bundle->eids_missing().empty());
    }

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
    plat::testing::ScratchFolder scratch;
    plat::testing::ScopedEnvironment cacheHome{"XDG_CACHE_HOME", scratch.path().string()};
    std::shared_ptr<MTLDevice> device;
    std::shared_ptr<MTLLibrary> library;
    std::unique_ptr<emojis::MetalManager> manager;
    std::shared_ptr<const emojis::MtlEmojiBrandTextureBundle> bundle;
};

TEST_P(GalleryTest, EveryPipelineWithRealEmoji) {
    const auto [width, height] = GetParam();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float s = w / 12;
    auto colourDescriptor =
        MTLTextureDescriptor::texture2DDescriptor(MTLPixelFormat::bgra8Unorm, width, height, false);
    colourDescriptor.usage = MTLTextureUsage::renderTarget | MTLTextureUsage::shaderRead;
    auto target = device->makeTexture(colourDescriptor);
    auto depthDescriptor = MTLTextureDescriptor::texture2DDescriptor(MTLPixelFormat::depth32Float,
                                                                     width, height, false);
    depthDescriptor.usage = MTLTextureUsage::renderTarget;
    depthDescriptor.storageMode = MTLStorageMode::private_;
    auto depth = device->makeTexture(depthDescriptor);

    // The easel: a vertical gradient from deep blue at the top to teal at the bottom.
    auto easel = device->makeTexture(colourDescriptor);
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
    auto pass = MTLRenderPassDescriptor::make();
    pass->colorAttachments[0].texture = target;
    pass->colorAttachments[0].loadAction = MTLLoadAction::clear;
    pass->colorAttachments[0].storeAction = MTLStoreAction::store;
    pass->depthAttachment.texture = depth;
    pass->depthAttachment.loadAction = MTLLoadAction::clear;
    pass->depthAttachment.clearDepth = 1.0;
    auto queue = device->makeCommandQueue();
    auto buffer = queue->makeCommandBuffer();
    auto encoder = buffer->makeRenderCommandEncoder(pass);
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
    encoder->endEncoding();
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
    // Rows from the top: the orange tile's centre, and the easel's top corner.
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

    if (const char* dir = std::getenv("FLOXWYN_IMAGE_SAMPLES")) {
        std::filesystem::create_directories(dir);
        const auto png =
            tz::tzPngImageData(CGImage::fromPremultipliedRGBA(width, height, std::move(rgba)));
        ASSERT_TRUE(png);
        std::ofstream(std::filesystem::path(dir) / ("gallery-" + std::to_string(width) + "x" +
                                                    std::to_string(height) + ".png"),
                      std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()),
                   static_cast<std::streamsize>(png->size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, GalleryTest,
                         ::testing::Values(std::array<std::size_t, 2>{1920, 1080},
                                           std::array<std::size_t, 2>{800, 600}));

} // namespace
} // namespace floxwyn
