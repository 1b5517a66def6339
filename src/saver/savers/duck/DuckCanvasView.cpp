/*
 * Turns the ducks of a realm into one instanced Metal draw per frame. For a new frame number the
 * animator edits the realm and the realm then ages its ducks. Encoding flattens the buckets into
 * one depth-ordered list, writes a record for each shown duck into the object buffer and draws
 * them together. The scene constants are shared between calls: a size change sets the projection,
 * and each encoding leaves the camera for the one after it.
 */
#include "saver/savers/duck/DuckCanvasView.hpp"

#include <algorithm>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/SaverLog.hpp"
#include "saver/metal/Float4x4Extensions.hpp"
#include "saver/metal/LeggedSacksProvider.hpp"
#include "saver/savers/duck/DuuseSprites.hpp"
#include "tolvane/text/StringSplitting.hpp"

namespace floxwyn {

namespace {

const plat::Logger& log() {
    static const plat::Logger logger = saverLogger("DuckCanvasView");
    return logger;
}

// The shuffled sacks of the enabled bags (all bags when none is enabled) for the brand; no sack
// with emoji gives random emoji.
std::shared_ptr<EmojiProvider> duckProvider(const emojis::EmojiManagers& managers,
                                            const DuckCanvasViewSettings& settings) {
    // This runs while the base class's arguments are being built, so a missing manager stops the
    // program before any member of the canvas exists.
    if (managers.sm == nullptr)
        plat::fatalError("A duck canvas needs the sacks manager of the emoji managers");
    std::vector<emojis::EmojiBag> bags;
    if (managers.bm != nullptr)
        bags = managers.bm->enabledBagsFor_fallbackToAll(settings.bagCodes);
    auto sacks = managers.sm->sacksAtLeastAllSack(bags, settings.brand);
    plat::shuffle(sacks);
    return providerForSacks(std::move(sacks), 1, managers.eim, settings.brand);
}

MetalCanvasViewSettings metalSettings(const DuckCanvasViewSettings& settings) {
    return MetalCanvasViewSettings{settings.brand, settings.transmitterSettings};
}

} // namespace

// The base is initialised first, so metalSettings and duckProvider read the settings before
// settings12 moves them away. emojiManagers is passed on without a move because the body still
// reads it.
DuckCanvasView::DuckCanvasView(const plat::CGRect& frame, CanvasViewType canvasViewType,
                               std::string saverCode, emojis::EmojiManagers emojiManagers,
                               DuckCanvasViewSettings settings,
                               std::shared_ptr<DuckAnimator> animator)
    : MetalCanvasView(frame, canvasViewType, std::move(saverCode), emojiManagers,
                      objectBufferLength, metalSettings(settings),
                      duckProvider(emojiManagers, settings), std::nullopt)
    , settings12(std::move(settings))
    , realm(std::make_shared<DuckRealm>())
    , animator(std::move(animator)) {
    // The parameter of the same name has been moved from and is null by now, so the check has to
    // go through this->.
    plat::precondition(this->animator != nullptr, "a duck canvas needs an animator");
    const auto& config = emojiManagers.metalManager->config();
    duckVerticesBuffer_ = makeDuuseQuadBuffer(config, "duck");
    pipelineState_ = makeDuuseSpritePipeline(config, mtkView->depthStencilPixelFormat(), "duck");
    // Missing images are only logged; construction goes on and the canvas stays usable without a
    // picture.
    if (brandEmojiTextureBundle() == nullptr || brandEmojiTextureBundle()->metalTextures().empty())
        log().error("%{public}s has no emoji images: the canvas draws nothing",
                    settings12.brand.description());
}

void DuckCanvasView::didFinishConstruction() {
    // The base sets the pond from the drawable size first.
    MetalCanvasView::didFinishConstruction();
    animator->setup(*realm, settings12, *transmitter);
}

bool DuckCanvasView::mcv_updateModel(std::int64_t currentFrameNumber) {
    // A repeated frame number must not run the model again: actions that build on the current
    // value, such as a fade by a percentage, would be applied twice for one age.
    if (currentFrameNumber == fl_lastAnimatedFrameNumber_)
        return true;
    fl_lastAnimatedFrameNumber_ = currentFrameNumber;
    // The animator goes first so that a duck it adds with this frame as its start is aged at once,
    // at age 0. In the reverse order its first age would be 1, and actions starting at 0 would be
    // dropped without running.
    animator->updateModelToFrame(currentFrameNumber, *realm, settings12, *transmitter);
    realm->animateAndRemove(currentFrameNumber);
    return true;
}

void DuckCanvasView::mcv_drawableSizeWillChange(plat::CGSize size) {
    // One pond unit is two drawable pixels, so a drawable of 1920 × 1080 gives a pond of 960 ×
    // 540. The pond and the projection must come from the same halved size, or ducks placed at the
    // pond's edge would miss the screen's edge.
    const tz::FloatSize half{static_cast<float>(size.width * 0.5),
                             static_cast<float>(size.height * 0.5)};
    realm->setPond(Pond::from(half));
    sceneVaryables_.projectionMatrix =
        Float4x4::orthogonalProjectionMatrixFrom(half.width, half.height, 0.1f, 20000);
}

void DuckCanvasView::mcv_doEncoding(
    const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
    const std::shared_ptr<plat::MTLRenderPassDescriptor>& renderPassDescriptor,
    const std::shared_ptr<plat::MTLBuffer>& intoObjectBuffer, std::int64_t currentFrameNumber) {
    auto encoder = commandBuffer->makeRenderCommandEncoder(renderPassDescriptor);
    if (encoder == nullptr) {
        // The flag limits the message to one per canvas, since this path could otherwise log at
        // every frame.
        if (!loggedNoEncoder_)
            log().error("No render encoder at frame %ld: the frame draws nothing",
                        static_cast<long>(currentFrameNumber));
        loggedNoEncoder_ = true;
        return;
    }
    const auto& config = emojiManagers.metalManager->config();
    // The bytes are copied into the encoder here, so the camera computed further down takes effect
    // with the next encoding.
    encoder->setVertexBytes(&sceneVaryables_, sizeof(SceneConstants), 2);
    encoder->setDepthStencilState(config.depthStencilState);
    encoder->setFrontFacing(plat::MTLWinding::counterClockwise);
    encoder->setCullMode(plat::MTLCullMode::back);
    encoder->setRenderPipelineState(pipelineState_);
    if (const auto& bundle = brandEmojiTextureBundle()) {
        const auto& textures = bundle->metalTextures();
        for (std::size_t k = 0; k < textures.size(); ++k)
            encoder->setFragmentTexture(textures[k], k);
    }
    // Vertex slot 0 holds the shared quad and slot 1 the records of the ducks; slot 2 already has
    // the scene constants.
    encoder->setVertexBuffer(duckVerticesBuffer_, 0, 0);
    encoder->setVertexBuffer(intoObjectBuffer, 0, 1);

    // The ducks in their order of depth, capped at what the buffer holds: the i-th is at z = i + 1.
    const std::size_t capacity = intoObjectBuffer->length() / duuseRecordStride;
    // Plain pointers are enough: the realm keeps the ducks alive and the list ends with this call.
    std::vector<DuckInstance*> ordered;
    ordered.reserve(std::min<std::size_t>(capacity, static_cast<std::size_t>(realm->totalCount)));
    const bool frontToBack = animator->renderOrderFrontToBack;
    std::size_t skipped = 0;
    // The list is filled from the nearest duck to the farthest, so on overflow the farthest are
    // left out. Hidden ducks use up capacity too.
    const auto take = [&](DuckInstance& duck) {
        if (ordered.size() == capacity) {
            ++skipped;
            return;
        }
        ordered.push_back(&duck);
    };
    // The flag reverses the order inside a bucket, not that of the buckets. With buckets {A, B}
    // and {C}, front to back gives A, B, C at z 1, 2, 3; otherwise it is B, A, C.
    for (auto& bucket : realm->ducks) {
        if (frontToBack)
            for (auto& duck : bucket)
                take(*duck);
        else
            for (auto it = bucket.rbegin(); it != bucket.rend(); ++it)
                take(**it);
    }
    if (skipped > 0 && !loggedOverflow_) {
        log().error("%ld ducks beyond the %ld the buffer holds are not drawn",
                    static_cast<long>(skipped), static_cast<long>(capacity));
        loggedOverflow_ = true;
    }
    // The records in drawing order, from the farthest to the nearest, so that one instanced draw
    // blends them as one draw each did. Every duck takes its depth, shown or not.
    auto* records = static_cast<DuuseInstanceVaryables*>(intoObjectBuffer->contents());
    std::size_t drawn = 0;
    // Testing before the decrement lets the unsigned index reach 0 and skips an empty list. With
    // three ducks of which the middle one is hidden, record 0 gets z = 3, record 1 gets z = 1, and
    // drawn ends at 2.
    for (std::size_t i = ordered.size(); i-- > 0;) {
        DuckInstance& duck = *ordered[i];
        // A hidden duck writes to a scratch record: its own depth and matrix stay current, but it
        // leaves no gap in the records that the draw reads.
        if (!duck.isRendering) {
            DuuseInstanceVaryables unused;
            duck.writeInstanceVaryable(&unused, static_cast<float>(i + 1));
            continue;
        }
        duck.writeInstanceVaryable(records + drawn, static_cast<float>(i + 1));
        ++drawn;
    }
    // Tells Metal which bytes the CPU changed; three shown ducks make 240 bytes.
    if (drawn > 0)
        intoObjectBuffer->didModifyRange(plat::MTLByteRange{0, duuseRecordStride * drawn});

    // The camera of the next frame.
    plat::simd_float4x4 camera;
    translate(camera, plat::simd_float3{0, 0, 100});
    if (const auto r = animator->rotationsPerTenMinutes) {
        // 36,000 frames are ten minutes at 60 frames a second. At frame 9,000 turn is 0.25, so two
        // rotations give an angle of π. The wrap to 0 causes no jump because the number of
        // rotations is whole, and the remainder keeps the float precise during long runs.
        const float turn = static_cast<float>(currentFrameNumber % 36000) / 36000.0f;
        rotate(camera, 2 * turn * plat::floatPi * static_cast<float>(*r),
               plat::simd_float3{0, 0, 1});
    }
    sceneVaryables_.cameraMatrix = camera;

    // Six vertices are the two triangles of the quad, repeated for each record.
    if (drawn > 0)
        encoder->drawPrimitives(plat::MTLPrimitiveType::triangle, 0, 6, drawn);
    // Needed even when nothing was drawn, as Metal requires an encoder to be ended before its
    // command buffer is committed.
    encoder->endEncoding();
}

std::vector<std::string> DuckCanvasView::cv_getInfoLabelStrings() const {
    auto strings = MetalCanvasView::cv_getInfoLabelStrings();
    if (flag_drawRenderingData()) {
        std::vector<std::string> counts;
        for (const auto& bucket : realm->ducks)
            counts.push_back(std::to_string(bucket.size()));
        // The line goes ahead of the base's strings: the total first, then the size of each bucket
        // in bucket order.
        strings.insert(strings.begin(), "DUCKCOUNT " + std::to_string(realm->totalCount) + "[" +
                                            tz::joinedC(counts) + "]");
    }
    return strings;
}

// The base class has first claim on a key. A second "o" restores both flags, and encoding reads
// the order afresh, so the flip shows in the next encoded frame.
bool DuckCanvasView::cv_canvasKeyPressed(CanvasKey key) {
    if (MetalCanvasView::cv_canvasKeyPressed(key))
        return true;
    if (key != CanvasKey::key_o)
        return false;
    animator->flag_poked = !animator->flag_poked;
    animator->renderOrderFrontToBack = !animator->renderOrderFrontToBack;
    return true;
}

} // namespace floxwyn
