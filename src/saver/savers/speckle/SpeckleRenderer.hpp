#pragma once
// Stamps emoji onto an easel texture: each call one instanced draw of a fixed number of emoji
// quads at random places, sizes (by distribution), rotations and mirrorings, over what earlier
// calls stamped (cleared only when initial). Records are written straight into one of a few
// managed buffers, taken in rotation. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "emojis/rendering/MtlEmojiBrandTextureBundle.hpp"
#include "platform/gpu/Metal.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/simd/simd.hpp"
#include "saver/metal/EmojiProvider.hpp"
#include "saver/savers/speckle/SizeDistribution.hpp"

namespace floxwyn {

class SpeckleRenderer final {
public:
    struct Settings {
        std::int64_t instancesPerDraw = 1;
        // Rotations are drawn from −this ... +this degrees.
        float randomRotationDegrees = 0;
        SizeDistribution sizeDistribution = SizeDistribution::onlyTiny();
        // Magnification of the whole layout about the texture's centre.
        float overscanScale = 1;
    };

    // The vertex function's per-instance record, 96 bytes.
    struct PerEmojiQuad {
        plat::simd_float4x4 viewMatrix;
        std::int16_t emojiNumber = 0;
        std::int16_t textureNumber = 0;
        plat::simd_float4 backgroundColor{0, 0, 0, 0};
    };
    static_assert(sizeof(PerEmojiQuad) == 96 && alignof(PerEmojiQuad) == 16);
    static_assert(offsetof(PerEmojiQuad, emojiNumber) == 64);
    static_assert(offsetof(PerEmojiQuad, textureNumber) == 66);
    static_assert(offsetof(PerEmojiQuad, backgroundColor) == 80);

    // A pipeline the library cannot build, a buffer the device refuses, fewer than one instance
    // per draw or a negative buffer count stop the program.
    SpeckleRenderer(const std::shared_ptr<plat::MTLDevice>& device,
                    const std::shared_ptr<plat::MTLLibrary>& library,
                    std::int64_t maxFramesInFlight, Settings settings,
                    plat::NSColorRef backgroundColor, std::shared_ptr<EmojiProvider> provider);

    const std::size_t maxFramesInFlight;
    const std::vector<std::shared_ptr<plat::MTLBuffer>> objectBuffers;
    const std::shared_ptr<plat::MTLRenderPipelineState> pipelineState;
    const Settings settings;
    const plat::NSColorRef backgroundColor;
    const std::shared_ptr<EmojiProvider> provider;
    std::size_t fl_currentFlightIndex() const { return fl_currentFlightIndex_; }

    // Encodes one render pass on the texture into the command buffer; frameCounter is unused.
    void draw(const std::shared_ptr<plat::MTLTexture>& into,
              const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
              std::int64_t frameCounter, bool initial,
              const emojis::MtlEmojiBrandTextureBundle& brandEmojiTextureBundle,
              std::optional<bool> horizontallyFlipped);

    // T(tx, ty) × S(160 × scaleX, 160 × scaleY) × Rz(rotate degrees).
    static PerEmojiQuad quad_factory(float tx, float ty, float scaleX, float scaleY, float rotate,
                                     std::int16_t emojiNumber);

    // The offset from the texture's centre of a stamp of that size: anywhere it fits (stamps
    // above 160 pixels may reach out by a tenth of their size), the centre along a side it
    // does not fit and for stamps above 800 pixels.
    static plat::simd_float2 drawPosition(float size, float width, float height);

private:
    std::size_t fl_currentFlightIndex_ = 0;
};

} // namespace floxwyn
