#pragma once
// The flying cubes on a Metal canvas: the scene's grid of cubes drawn in perspective (or
// orthographically), all cubes in one instanced draw of the cube's 36 vertices, cube i's record
// at i x 80 bytes of the frame's object buffer; culling drops the faces that face away. "o"
// gives every cube the next sack's emoji.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/simd/simd.hpp"
#include "saver/canvas/MetalCanvasView.hpp"
#include "saver/savers/flyingcubes/FlyingCubesCanvasViewSettings.hpp"
#include "saver/savers/flyingcubes/FlyingCubesScene.hpp"

namespace floxwyn {

class FlyingCubesCanvasView final : public MetalCanvasView {
public:
    // The scene record of the vertex function, 128 bytes.
    struct SceneConstants {
        plat::simd_float4x4 projectionMatrix;
        plat::simd_float4x4 cameraMatrix;
    };
    static_assert(sizeof(SceneConstants) == 128);

    // The managers must carry the texture, bag and sack managers.
    FlyingCubesCanvasView(const plat::CGRect& frame, CanvasViewType canvasViewType,
                          std::string saverCode, emojis::EmojiManagers emojiManagers,
                          FlyingCubesCanvasViewSettings settings);

    const FlyingCubesCanvasViewSettings settings12;
    const std::shared_ptr<plat::MTLRenderPipelineState>& pipelineState() const {
        return pipelineState_;
    }
    const std::shared_ptr<plat::MTLBuffer>& cubeVerticesBuffer() const {
        return cubeVerticesBuffer_;
    }
    const std::vector<CubeInstance>& cubeInstances() const { return cubeInstances_; }
    const FlyingCubesScene scene12;
    const SceneConstants& sceneVaryables() const { return sceneVaryables_; }
    std::int64_t fl_lastAnimatedFrameNumber() const { return fl_lastAnimatedFrameNumber_; }

    bool mcv_updateModel(std::int64_t currentFrameNumber) override;
    void mcv_doEncoding(const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
                        const std::shared_ptr<plat::MTLRenderPassDescriptor>& renderPassDescriptor,
                        const std::shared_ptr<plat::MTLBuffer>& intoObjectBuffer,
                        std::int64_t currentFrameNumber) override;
    void mcv_drawableSizeWillChange(plat::CGSize size) override;
    std::vector<std::string> cv_getInfoLabelStrings() const override;
    bool cv_canvasKeyPressed(CanvasKey key) override;

private:
    struct Prepared;
    FlyingCubesCanvasView(Prepared prepared, const plat::CGRect& frame,
                          CanvasViewType canvasViewType, std::string saverCode,
                          emojis::EmojiManagers emojiManagers,
                          FlyingCubesCanvasViewSettings settings);

    std::shared_ptr<plat::MTLRenderPipelineState> pipelineState_;
    std::shared_ptr<plat::MTLBuffer> cubeVerticesBuffer_;
    std::vector<CubeInstance> cubeInstances_;
    SceneConstants sceneVaryables_;
    std::int64_t fl_lastAnimatedFrameNumber_ = -1;
};

} // namespace floxwyn
