#pragma once
// The Metal canvas of the goose savers: builds the realm (one group per emoji with its skin-tone
// variants, from the brand's images), hands it to the animator once per new frame number, and
// draws every placed goose as one textured square, all in one instanced draw.
//
// Depth: the i-th placed goose gets z = i + 1, so the first is in front; the records go from the
// farthest to the nearest, the order the instances are drawn in, so that edges blend over what
// lies behind. The object buffer holds
// 10,000 records; placed geese beyond that are not drawn (one error line per canvas).

#include <cstdint>
#include <memory>
#include <vector>

#include "emojis/database/EmojiInfoManager.hpp"
#include "saver/canvas/MetalCanvasView.hpp"
#include "saver/savers/goose/GooseModel.hpp"

namespace floxwyn {

// The groups the geese draw from: the identifiers with a database record, keyed by the
// identifier without skin tones when the emoji has them, each group in the given order, the
// groups ordered by their first member's sort index.
std::vector<std::vector<emojis::EmojiIdentifier>>
gooseEmojiGroups(const std::vector<emojis::EmojiIdentifier>& eids,
                 const emojis::EmojiInfoManager& eim);

class GooseCanvasView : public MetalCanvasView {
public:
    struct Settings {
        emojis::Brand brand;
    };

    // Handed to the vertex shader as they are: 128 bytes.
    struct SceneConstants {
        plat::simd_float4x4 projectionMatrix;
        plat::simd_float4x4 cameraMatrix;
    };
    static_assert(sizeof(SceneConstants) == 128);

    static constexpr std::size_t objectBufferLength =
        static_cast<std::size_t>(GooseRealm::MaxGooseInstancesCount) * duuseRecordStride;

    // Make it with CanvasView::make.
    GooseCanvasView(const plat::CGRect& frame, CanvasViewType canvasViewType, std::string saverCode,
                    emojis::EmojiManagers emojiManagers, Settings settings,
                    std::shared_ptr<GooseAnimator> animator);

    const Settings settings12;
    const std::shared_ptr<GooseRealm> realm;
    const std::shared_ptr<GooseAnimator> animator;

    virtual const SceneConstants& sceneVaryables() const { return sceneVaryables_; }
    virtual std::int64_t fl_lastAnimatedFrameNumber() const { return fl_lastAnimatedFrameNumber_; }

    bool mcv_updateModel(std::int64_t currentFrameNumber) override;
    void mcv_doEncoding(const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
                        const std::shared_ptr<plat::MTLRenderPassDescriptor>& renderPassDescriptor,
                        const std::shared_ptr<plat::MTLBuffer>& intoObjectBuffer,
                        std::int64_t currentFrameNumber) override;
    void mcv_drawableSizeWillChange(plat::CGSize size) override;
    std::vector<std::string> cv_getInfoLabelStrings() const override;
    bool cv_canvasKeyPressed(CanvasKey key) override;

protected:
    void didFinishConstruction() override;

private:
    std::shared_ptr<plat::MTLRenderPipelineState> pipelineState_;
    std::shared_ptr<plat::MTLBuffer> gooseVerticesBuffer_;
    SceneConstants sceneVaryables_;
    std::int64_t fl_lastAnimatedFrameNumber_ = -1;
    bool loggedOverflow_ = false;
    bool loggedNoEncoder_ = false;
};

} // namespace floxwyn
