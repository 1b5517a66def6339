#pragma once
// The Metal canvas of the duck savers: once per new frame number the animator changes the realm
// and the realm runs the ducks' actions; then every duck is drawn as one textured square, all in
// one instanced draw, in an orthographic scene whose camera may turn about the screen centre.
//
// Depth: the i-th duck in depth order gets z = i + 1, so earlier buckets are in front of later
// ones; the records of the shown ducks are written from the farthest to the nearest, the order
// the instances are drawn in, so that edges blend over what lies behind.
// The object buffer holds 10,000 records; ducks beyond that are not drawn (one error line per
// canvas names the count).

#include <cstdint>
#include <memory>

#include "saver/canvas/MetalCanvasView.hpp"
#include "saver/savers/duck/DuckAnimator.hpp"
#include "saver/savers/duck/DuckCanvasViewSettings.hpp"
#include "saver/savers/duck/DuckRealm.hpp"

namespace floxwyn {

class DuckCanvasView : public MetalCanvasView {
public:
    // Handed to the vertex shader as they are: 128 bytes.
    struct SceneConstants {
        plat::simd_float4x4 projectionMatrix;
        plat::simd_float4x4 cameraMatrix;
    };
    static_assert(sizeof(SceneConstants) == 128);

    static constexpr std::size_t objectBufferLength =
        static_cast<std::size_t>(DuckRealm::maxDuckInstancesCount) * duuseRecordStride;

    // Managers without a sacks manager stop the program. Make it with CanvasView::make.
    DuckCanvasView(const plat::CGRect& frame, CanvasViewType canvasViewType, std::string saverCode,
                   emojis::EmojiManagers emojiManagers, DuckCanvasViewSettings settings,
                   std::shared_ptr<DuckAnimator> animator);

    const DuckCanvasViewSettings settings12;
    const std::shared_ptr<DuckRealm> realm;
    const std::shared_ptr<DuckAnimator> animator;

    virtual const std::shared_ptr<plat::MTLRenderPipelineState>& pipelineState() const {
        return pipelineState_;
    }
    virtual const std::shared_ptr<plat::MTLBuffer>& duckVerticesBuffer() const {
        return duckVerticesBuffer_;
    }
    virtual const SceneConstants& sceneVaryables() const { return sceneVaryables_; }
    virtual void setSceneVaryables(const SceneConstants& constants) { sceneVaryables_ = constants; }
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
    std::shared_ptr<plat::MTLBuffer> duckVerticesBuffer_;
    SceneConstants sceneVaryables_;
    std::int64_t fl_lastAnimatedFrameNumber_ = -1;
    bool loggedOverflow_ = false;
    bool loggedNoEncoder_ = false;
};

} // namespace floxwyn
