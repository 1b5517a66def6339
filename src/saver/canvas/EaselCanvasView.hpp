#pragma once
// A Metal canvas with a persistent offscreen texture, the easel, shown full screen on every
// frame. Subclasses paint into it only on the frames they choose (every drawFrameInterval-th,
// when easel_shouldDraw agrees), in a command buffer of their own that is committed before the
// frame's; what they painted stays until they paint over it. A drawable size change makes a
// new, empty easel, and the next painting is initial. Each frame copies the easel into the
// drawable with a blit (a drawable of another size, as during a resize, gets the full-screen
// quad instead), so showing an unchanged easel costs one copy and no pass.

#include "saver/canvas/MetalCanvasView.hpp"
#include "saver/metal/SaverTiming.hpp"

namespace floxwyn {

class EaselCanvasView : public MetalCanvasView {
public:
    // A drawFrameInterval of 0 stops the program.
    EaselCanvasView(const plat::CGRect& frame, CanvasViewType canvasViewType, std::string saverCode,
                    emojis::EmojiManagers emojiManagers,
                    std::optional<std::size_t> objectBuffersLength, SaverTiming timing,
                    emojis::Brand brand, std::shared_ptr<EmojiProvider> provider);

    virtual const std::shared_ptr<plat::MTLRenderPipelineState>&
    preconfiguredPipelineStateFullscreenQuad() const {
        return preconfiguredPipelineStateFullscreenQuad_;
    }
    virtual void setPreconfiguredPipelineStateFullscreenQuad(
        std::shared_ptr<plat::MTLRenderPipelineState> state) {
        preconfiguredPipelineStateFullscreenQuad_ = std::move(state);
    }
    virtual const std::shared_ptr<plat::MTLTexture>& theEaselCanvasTexture() const {
        return theEaselCanvasTexture_;
    }
    virtual void setTheEaselCanvasTexture(std::shared_ptr<plat::MTLTexture> texture) {
        theEaselCanvasTexture_ = std::move(texture);
    }
    const SaverTiming timing12;

    // Hooks; the base bodies do nothing, or agree.
    // Every frame, painted or skipped, before the decision to paint.
    virtual void easel_nextUp(std::int64_t frameNumber, bool initial);
    virtual bool easel_shouldDraw(std::int64_t frameNumber, bool initial);
    // Paints into the easel with an encoder of its own on the command buffer; never commits.
    // initial: clear the easel, else load what is there.
    virtual void easel_draw(const std::shared_ptr<plat::MTLTexture>& into,
                            const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
                            std::int64_t frameNumber, bool initial);
    // A new, empty easel exists.
    virtual void easel_sizeChanged();

    void mcv_drawableSizeWillChange(plat::CGSize size) override;
    bool mcv_updateModel(std::int64_t currentFrameNumber) override;
    void mcv_doEncoding(const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
                        const std::shared_ptr<plat::MTLRenderPassDescriptor>& renderPassDescriptor,
                        const std::shared_ptr<plat::MTLBuffer>& intoObjectBuffer,
                        std::int64_t currentFrameNumber) override;
    void cv_pauseCanvasAnimation() override;
    void cv_unpauseCanvasAnimation() override;
    // The easel as it is now, at once.
    void cv_cgImageForScreenshot(ScreenshotCompletion onCompletion) override;
    bool cv_canvasKeyPressed(CanvasKey key) override;

private:
    std::shared_ptr<plat::MTLRenderPipelineState> preconfiguredPipelineStateFullscreenQuad_;
    std::shared_ptr<plat::MTLTexture> theEaselCanvasTexture_;
    // A new easel has not been painted yet: its first painting is initial even when the
    // interval skips the frame right after the size change.
    bool freshEasel_ = true;
};

} // namespace floxwyn
