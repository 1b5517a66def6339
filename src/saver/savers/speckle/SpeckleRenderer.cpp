/*
 * Builds a fixed ring of instance buffers and one blending pipeline up front, then turns each draw
 * call into a single instanced draw. For each instance the draw asks the provider for an emoji,
 * chooses size, rotation, position and mirroring, and packs them into a matrix in pixels from the
 * texture's centre; one projection shared by the whole draw maps those pixels to clip space. The
 * ring index is the only member that changes between calls, and it moves on at the end of the
 * draw.
 */
#include "saver/savers/speckle/SpeckleRenderer.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/metal/Float4x4Extensions.hpp"
#include "saver/metal/MTLClearColorFrom.hpp"
#include "tolvane/values/Angles.hpp"

namespace floxwyn {

namespace {

// Used when the bundle has no number for an identifier, so the instance slot is still filled and
// the draw count stays fixed.
constexpr std::int16_t noImage = 32767;

std::size_t checkedCount(std::int64_t count) {
    plat::precondition(count >= 0, "SpeckleRenderer: a negative number of buffers");
    return static_cast<std::size_t>(count);
}

std::vector<std::shared_ptr<plat::MTLBuffer>>
makeBuffers(const std::shared_ptr<plat::MTLDevice>& device, std::size_t count,
            const SpeckleRenderer::Settings& settings) {
    plat::precondition(settings.instancesPerDraw >= 1,
                       "SpeckleRenderer: fewer than one emoji per draw");
    std::vector<std::shared_ptr<plat::MTLBuffer>> buffers;
    for (std::size_t i = 0; i < count; ++i) {
        auto buffer = device->makeBuffer(static_cast<std::size_t>(settings.instancesPerDraw) *
                                             sizeof(SpeckleRenderer::PerEmojiQuad),
                                         plat::MTLResourceOptions::storageModeManaged);
        if (buffer == nullptr) {
            plat::fatalError("SpeckleRenderer: the device refused an instance buffer");
        }
        buffers.push_back(std::move(buffer));
    }
    return buffers;
}

std::shared_ptr<plat::MTLRenderPipelineState>
makePipeline(const std::shared_ptr<plat::MTLDevice>& device,
             const std::shared_ptr<plat::MTLLibrary>& library) {
    plat::MTLRenderPipelineDescriptor descriptor;
    descriptor.label = "speckle stamps";
    descriptor.vertexFunction = library->makeFunction("v_emojiQuad");
    descriptor.fragmentFunction = library->makeFunction("f_emojiQuad");
    auto& colour = descriptor.colorAttachments[0];
    colour.pixelFormat = plat::MTLPixelFormat::bgra8Unorm;
    colour.isBlendingEnabled = true;
    colour.alphaBlendOperation = plat::MTLBlendOperation::add;
    // Source alpha weighs the stamp's colour and its complement what lies beneath: at alpha 0.25
    // the pixel keeps three quarters of the earlier colour.
    colour.sourceRGBBlendFactor = plat::MTLBlendFactor::sourceAlpha;
    colour.sourceAlphaBlendFactor = plat::MTLBlendFactor::sourceAlpha;
    colour.destinationRGBBlendFactor = plat::MTLBlendFactor::oneMinusSourceAlpha;
    colour.destinationAlphaBlendFactor = plat::MTLBlendFactor::oneMinusSourceAlpha;
    try {
        return device->makeRenderPipelineState(descriptor);
    } catch (const plat::MTLRenderPipelineError& error) {
        plat::fatalError(std::string("The speckle pipeline cannot be made: ") + error.what());
    }
}

// Half the free length on either side of the centre: f 100 in a length of 1000 gives -450 ... 450.
// When f exceeds the length, min and max pin both ends to 0, which keeps the range from turning
// inside out.
float drawnAlong(float f, float length) {
    const float half = f * 0.5f;
    return plat::randomInClosedRange<float>(std::min(half - length * 0.5f, 0.0f),
                                            std::max(length * 0.5f - half, 0.0f));
}

} // namespace

// Members are initialised in the header's order, so the buffers are sized from the parameter
// before settings is moved from. Reordering the declarations could break that.
SpeckleRenderer::SpeckleRenderer(const std::shared_ptr<plat::MTLDevice>& device,
                                 const std::shared_ptr<plat::MTLLibrary>& library,
                                 std::int64_t maxFramesInFlight, Settings settings,
                                 plat::NSColorRef backgroundColor,
                                 std::shared_ptr<EmojiProvider> provider)
    : maxFramesInFlight(checkedCount(maxFramesInFlight))
    , objectBuffers(makeBuffers(device, this->maxFramesInFlight, settings))
    , pipelineState(makePipeline(device, library))
    , settings(std::move(settings))
    , backgroundColor(std::move(backgroundColor))
    , provider(std::move(provider)) {
    // Zero passes checkedCount but would leave draw with no buffer to index and a modulo by 0.
    plat::precondition(this->maxFramesInFlight >= 1, "SpeckleRenderer: no instance buffer");
}

SpeckleRenderer::PerEmojiQuad SpeckleRenderer::quad_factory(float tx, float ty, float scaleX,
                                                            float scaleY, float rotate,
                                                            std::int16_t emojiNumber) {
    const auto h = static_cast<float>(emojis::MtlEmojiBrandTextureBundle::EmojiHeidth);
    plat::simd_float4x4 m;
    translate(m, {tx, ty, 0});
    // Applied to a vertex, the rightmost factor acts first: rotate, then scale, then move. A
    // negative scaleX therefore mirrors the already turned emoji, and its tilt flips with it.
    m = m * plat::simd_float4x4::diagonal({h * scaleX, h * scaleY, 1, 1});
    m = m * Float4x4::fromRotationAbout({0, 0, 1}, tz::asRadians(rotate));
    PerEmojiQuad quad;
    quad.viewMatrix = m;
    quad.emojiNumber = emojiNumber;
    quad.textureNumber = 0;
    quad.backgroundColor = {0, 0, 0, 0};
    return quad;
}

plat::simd_float2 SpeckleRenderer::drawPosition(float size, float width, float height) {
    if (size > 800)
        return {0, 0};
    // Size 400 in a width of 1920 is placed as if 320 wide, so tx stays within 800 of the centre;
    // the true edge then reaches 1000, 40 pixels past the side.
    const float f = size > 160 ? size * 0.8f : size;
    const float tx = drawnAlong(f, width);
    const float ty = drawnAlong(f, height);
    return {tx, ty};
}

void SpeckleRenderer::draw(const std::shared_ptr<plat::MTLTexture>& into,
                           const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
                           std::int64_t, bool initial,
                           const emojis::MtlEmojiBrandTextureBundle& brandEmojiTextureBundle,
                           std::optional<bool> horizontallyFlipped) {
    const auto& buffer = objectBuffers[fl_currentFlightIndex_];
    const std::size_t widthPixels = into->width();
    const std::size_t heightPixels = into->height();
    const auto w = static_cast<float>(widthPixels);
    const auto h = static_cast<float>(heightPixels);

    auto pass = plat::MTLRenderPassDescriptor::make();
    auto& colour = pass->colorAttachments[0];
    colour.texture = into;
    colour.loadAction = initial ? plat::MTLLoadAction::clear : plat::MTLLoadAction::load;
    colour.clearColor = MTLClearColor::from(*backgroundColor);
    // The next call loads what this one stores; without it earlier stamps could be lost.
    colour.storeAction = plat::MTLStoreAction::store;
    auto encoder = commandBuffer->makeRenderCommandEncoder(pass);
    if (encoder == nullptr) {
        plat::fatalError("The speckle has no render encoder");
    }
    encoder->setRenderPipelineState(pipelineState);

    auto* bytes = static_cast<std::uint8_t*>(buffer->contents());
    const float degrees = settings.randomRotationDegrees;
    for (std::int64_t i = 0; i < settings.instancesPerDraw; ++i) {
        const auto eid = provider->nextEmojiIdentifier();
        const std::int16_t number = brandEmojiTextureBundle.emojiNumber(eid).value_or(noImage);
        const float size = settings.sizeDistribution.drawSize();
        const float rotation =
            degrees == 0 ? 0.0f : plat::randomInClosedRange<float>(-degrees, degrees);
        const auto position = drawPosition(size, w, h);
        const float scale = size / 160.0f;
        const bool mirrored = horizontallyFlipped.value_or(plat::randomBool());
        const PerEmojiQuad quad = quad_factory(position.x, position.y, mirrored ? -scale : scale,
                                               scale, rotation, number);
        std::memcpy(bytes + static_cast<std::size_t>(i) * sizeof(PerEmojiQuad), &quad,
                    sizeof(PerEmojiQuad));
    }
    buffer->didModifyRange({0, buffer->length()});
    encoder->setVertexBuffer(buffer, 0, 1);

    // Pixels from the centre become clip space: in a width of 1920 at overscan 1, 480 maps to 0.5;
    // at 1.1 it maps to 0.55, so stamps near the edge can leave the view. The halves are
    // whole-number divisions, so 1921 also gives 960.
    const float halfWidth = static_cast<float>(widthPixels / 2);
    const float halfHeight = static_cast<float>(heightPixels / 2);
    const auto projection = plat::simd_float4x4::diagonal(
        {settings.overscanScale / halfWidth, settings.overscanScale / halfHeight, 1, 1});
    encoder->setVertexBytes(&projection, sizeof(projection), 2);
    const auto& textures = brandEmojiTextureBundle.metalTextures();
    for (std::size_t t = 0; t < textures.size(); ++t)
        encoder->setFragmentTexture(textures[t], t);
    encoder->drawPrimitives(plat::MTLPrimitiveType::triangle, 0, 6,
                            static_cast<std::size_t>(settings.instancesPerDraw));
    encoder->endEncoding();
    // With 3 buffers the index runs 0, 1, 2, 0, so a buffer is rewritten on the third draw after
    // its use. Nothing here waits for the GPU: the caller must keep no more draws than that in
    // flight.
    fl_currentFlightIndex_ = (fl_currentFlightIndex_ + 1) % maxFramesInFlight;
}

} // namespace floxwyn
