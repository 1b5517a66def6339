/*
 * Shows the geese of an exchangeable animator as emoji sprites, all in one instanced draw.
 * Construction groups the brand's emojis into a realm and prepares the vertex buffer and pipeline;
 * the animator is set up only after the base has finished construction. From then on the model
 * update lets the animator change the realm, and the encoding reads the realm's placed geese into
 * the object buffer. The realm is the state shared by the two, and its screen size follows the
 * drawable.
 */
#include "saver/savers/goose/GooseCanvasView.hpp"

#include <algorithm>
#include <map>

#include "emojis/sources/UInt32sHelpers.hpp"
#include "platform/runtime/Fatal.hpp"
#include "saver/SaverLog.hpp"
#include "saver/metal/Float4x4Extensions.hpp"
#include "saver/savers/duck/DuuseSprites.hpp"

namespace floxwyn {

namespace {

const plat::Logger& log() {
    static const plat::Logger logger = saverLogger("GooseAnimator");
    return logger;
}

std::shared_ptr<GooseRealm> makeRealm(const MetalCanvasView::Bundle& bundle,
                                      const emojis::EmojiManagers& managers) {
    // Without a bundle or an emoji database the realm is still made, just with no groups.
    std::vector<std::vector<emojis::EmojiIdentifier>> groups;
    if (bundle != nullptr && managers.eim != nullptr)
        groups = gooseEmojiGroups(bundle->eids_notMissing(), *managers.eim);
    GooseRealm::Lookuper lookup;
    // The bundle is captured by value, because the lookup outlives this call's parameter.
    if (bundle != nullptr)
        lookup = [bundle](const emojis::EmojiIdentifier& eid) { return bundle->emojiNumber(eid); };
    // The 160 by 90 size is only a start value, replaced when the drawable size is reported.
    return std::make_shared<GooseRealm>(tz::FloatSize(160, 90), std::move(groups),
                                        std::move(lookup));
}

} // namespace

// Collects the skin tone variants of an emoji into one group and orders the groups by their
// database index. Emojis without a database record are left out. Within a group the members keep
// the order of the input.
std::vector<std::vector<emojis::EmojiIdentifier>>
gooseEmojiGroups(const std::vector<emojis::EmojiIdentifier>& eids,
                 const emojis::EmojiInfoManager& eim) {
    struct Group {
        std::int64_t sortIndex;
        std::vector<emojis::EmojiIdentifier> members;
    };
    std::vector<Group> groups;
    std::map<emojis::EmojiIdentifier, std::size_t> byKey;
    for (const auto& eid : eids) {
        const auto info = eim[eid];
        if (!info)
            continue;
        // Removing the skin tones gives all variants the same key: a light and a dark thumbs-up
        // end up in one group of two.
        const auto key = info->supportsSkinTones()
                             ? emojis::EmojiIdentifier(emojis::removeSkinTones(eid.uint32s()))
                             : eid;
        // The value offered is the index the next new group will have. If the key is already
        // known, the map keeps the old index and the emoji joins that group.
        const auto [it, added] = byKey.emplace(key, groups.size());
        // The first member found supplies the sort index for the whole group.
        if (added)
            groups.push_back(Group{info->sortIndex(), {}});
        groups[it->second].members.push_back(eid);
    }
    // The stable sort leaves groups with equal indices in the order they first appeared.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return a.sortIndex < b.sortIndex; });
    std::vector<std::vector<emojis::EmojiIdentifier>> sorted;
    sorted.reserve(groups.size());
    for (auto& group : groups)
        sorted.push_back(std::move(group.members));
    return sorted;
}

// The base is initialised first and reads the brand from the settings before they are moved into
// the member. The realm comes after it because it asks the base for the texture bundle.
GooseCanvasView::GooseCanvasView(const plat::CGRect& frame, CanvasViewType canvasViewType,
                                 std::string saverCode, emojis::EmojiManagers emojiManagers,
                                 Settings settings, std::shared_ptr<GooseAnimator> animator)
    : MetalCanvasView(
          frame, canvasViewType, std::move(saverCode), emojiManagers, objectBufferLength,
          MetalCanvasViewSettings{settings.brand, TransmitterSettings::noProgressSettings}, nullptr,
          std::nullopt)
    , settings12(std::move(settings))
    , realm(makeRealm(brandEmojiTextureBundle(), emojiManagers))
    , animator(std::move(animator)) {
    // The parameter of the same name has been moved from by now, so the member must be named
    // through this.
    plat::precondition(this->animator != nullptr, "a goose canvas needs an animator");
    const auto& config = emojiManagers.metalManager->config();
    gooseVerticesBuffer_ = makeDuuseQuadBuffer(config, "goose");
    pipelineState_ = makeDuuseSpritePipeline(config, mtkView->depthStencilPixelFormat(), "goose");
    // An empty realm is logged but does not stop the saver.
    if (realm->eidsArrays.empty())
        log().error("%{public}s has no emoji with a database record: the geese have no emoji",
                    settings12.brand.description());
}

void GooseCanvasView::didFinishConstruction() {
    // The base reports the drawable size first, so the realm knows the screen.
    MetalCanvasView::didFinishConstruction();
    animator->setup(*realm);
}

bool GooseCanvasView::mcv_updateModel(std::int64_t currentFrameNumber) {
    // Running the animator twice for one frame could plan the same lap start twice and move a
    // parade two places, so a repeated frame leaves the model as it is.
    if (currentFrameNumber == fl_lastAnimatedFrameNumber_) {
        log().info("will never happen, except in screenshots: fl_lastAnimatedFrameNumber=%ld VS "
                   "currentFrameNumber=%ld",
                   static_cast<long>(fl_lastAnimatedFrameNumber_),
                   static_cast<long>(currentFrameNumber));
        return true;
    }
    fl_lastAnimatedFrameNumber_ = currentFrameNumber;
    animator->updateModelToFrame(currentFrameNumber, *realm);
    return true;
}

// Updates the realm's size and the projection together, so that goose coordinates and the view use
// the same drawable units. The animator is not set up again here.
void GooseCanvasView::mcv_drawableSizeWillChange(plat::CGSize size) {
    const float w = static_cast<float>(size.width);
    const float h = static_cast<float>(size.height);
    realm->setScreenSize(tz::FloatSize(w, h));
    sceneVaryables_.projectionMatrix = Float4x4::orthogonalProjectionMatrixFrom(w, h, 0.1f, 20000);
}

void GooseCanvasView::mcv_doEncoding(
    const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
    const std::shared_ptr<plat::MTLRenderPassDescriptor>& renderPassDescriptor,
    const std::shared_ptr<plat::MTLBuffer>& intoObjectBuffer, std::int64_t currentFrameNumber) {
    auto encoder = commandBuffer->makeRenderCommandEncoder(renderPassDescriptor);
    // As on the duck canvas: a frame without an encoder draws nothing rather than ending the
    // saver.
    if (encoder == nullptr) {
        // The flag limits this message to once per canvas, not once per frame.
        if (!loggedNoEncoder_)
            log().error("No render encoder at frame %ld: the frame draws nothing",
                        static_cast<long>(currentFrameNumber));
        loggedNoEncoder_ = true;
        return;
    }
    if (pipelineState_ == nullptr)
        plat::fatalError("The goose canvas has no pipeline state");
    const auto& config = emojiManagers.metalManager->config();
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
    encoder->setVertexBuffer(gooseVerticesBuffer_, 0, 0);
    encoder->setVertexBuffer(intoObjectBuffer, 0, 1);

    std::vector<GooseInstance*> placed;
    // A goose without a place index is resting and is not drawn.
    const auto keep = [&](const GooseRef& goose) {
        if (goose->s.someIntIndex)
            placed.push_back(goose.get());
    };
    // The first goose in this list is drawn last, so it lies over the others; the flag decides
    // from which end of the realm the list begins.
    if (animator->renderOrderFrontToBack)
        std::for_each(realm->geese.begin(), realm->geese.end(), keep);
    else
        std::for_each(realm->geese.rbegin(), realm->geese.rend(), keep);

    // The limit is the smaller of what the buffer can hold and the fixed maximum, so the writes
    // below stay inside the buffer.
    const std::size_t capacity =
        std::min<std::size_t>(intoObjectBuffer->length() / duuseRecordStride,
                              static_cast<std::size_t>(GooseRealm::MaxGooseInstancesCount));
    if (placed.size() > capacity) {
        if (!loggedOverflow_)
            log().error("%ld placed geese beyond the %ld the buffer holds are not drawn",
                        static_cast<long>(placed.size() - capacity), static_cast<long>(capacity));
        loggedOverflow_ = true;
        // Cutting the end of the list drops the geese that would have been drawn first, underneath
        // the rest.
        placed.resize(capacity);
    }
    // The i-th placed goose is at z = i + 1; the records go from the last to the first, the order
    // they are drawn in, so that one instanced draw blends them as one draw each did.
    auto* records = static_cast<DuuseInstanceVaryables*>(intoObjectBuffer->contents());
    const std::size_t count = placed.size();
    // With three geese, the first goes to record 2 at z = 1 and the last to record 0 at z = 3.
    for (std::size_t i = 0; i < count; ++i)
        placed[i]->encode(records + (count - 1 - i), static_cast<float>(i + 1));
    // In managed storage the GPU sees CPU writes only after the changed range has been reported.
    if (count > 0)
        intoObjectBuffer->didModifyRange(plat::MTLByteRange{0, duuseRecordStride * count});

    plat::simd_float4x4 camera;
    translate(camera, plat::simd_float3{0, 0, 100});
    sceneVaryables_.cameraMatrix = camera;

    // Six vertices make the two triangles of one goose's quad. With no geese the draw is skipped,
    // since an instanced draw needs at least one instance.
    if (count > 0)
        encoder->drawPrimitives(plat::MTLPrimitiveType::triangle, 0, 6, count);
    // The encoder must be ended even when nothing was drawn, before the command buffer can be
    // committed.
    encoder->endEncoding();
}

std::vector<std::string> GooseCanvasView::cv_getInfoLabelStrings() const {
    auto strings = MetalCanvasView::cv_getInfoLabelStrings();
    if (flag_drawRenderingData()) {
        // Tests whether an index is present, not its value, so a goose on place 0 counts. With 12
        // of 40 geese placed the label reads "GEESECOUNT 12[40]".
        const auto placed = std::count_if(realm->geese.begin(), realm->geese.end(),
                                          [](const GooseRef& g) { return g->s.someIntIndex; });
        strings.insert(strings.begin(), "GEESECOUNT " + std::to_string(placed) + "[" +
                                            std::to_string(realm->geese.size()) + "]");
    }
    return strings;
}

// The base gets the key first, and the o key arrives here only if the base did not use it.
// Flipping the render order shows from the next encoding on, because the list of placed geese is
// rebuilt each time.
bool GooseCanvasView::cv_canvasKeyPressed(CanvasKey key) {
    if (MetalCanvasView::cv_canvasKeyPressed(key))
        return true;
    if (key != CanvasKey::key_o)
        return false;
    animator->flag_poked = !animator->flag_poked;
    animator->renderOrderFrontToBack = !animator->renderOrderFrontToBack;
    return true;
}

} // namespace floxwyn
