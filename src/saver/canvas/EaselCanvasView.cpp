/*
 * Keeps a painting in a texture that outlives the frame and brings it to the drawable.
 * mcv_drawableSizeWillChange makes the texture and must have run before the first painting.
 * mcv_updateModel then decides for each frame whether the subclass paints, and commits that work
 * in its own command buffer; mcv_doEncoding later adds the copy to the frame's buffer. The
 * freshEasel_ flag links the two ends: it is set with a new texture and cleared only once
 * something has been painted into it.
 */
#include "saver/canvas/EaselCanvasView.hpp"

#include "platform/runtime/Fatal.hpp"
#include "saver/SaverLog.hpp"
#include "saver/metal/MTLTextureExtensions.hpp"

namespace floxwyn {

namespace {

const plat::Logger& log() {
    static const plat::Logger logger = saverLogger("EaselCanvasView");
    return logger;
}

// Runs while the base's arguments are worked out, so a zero interval stops the program here and
// not later at the remainder in mcv_updateModel.
SaverTiming checked(SaverTiming timing) {
    plat::precondition(timing.drawFrameInterval != 0, "An easel drawn every 0 frames");
    return timing;
}

} // namespace

EaselCanvasView::EaselCanvasView(const plat::CGRect& frame, CanvasViewType canvasViewType,
                                 std::string saverCode, emojis::EmojiManagers emojiManagers,
                                 std::optional<std::size_t> objectBuffersLength, SaverTiming timing,
                                 emojis::Brand brand, std::shared_ptr<EmojiProvider> provider)
    : MetalCanvasView(frame, canvasViewType, std::move(saverCode), emojiManagers,
                      objectBuffersLength, MetalCanvasViewSettings{std::move(brand), std::nullopt},
                      std::move(provider), checked(timing).fps)
    , timing12(timing) {
    // Frames are copied from the easel into the drawables.
    mtkView->setFramebufferOnly(false);
    // The managers were passed to the base without a move, which is why the parameter can still be
    // read here.
    const auto& config = emojiManagers.metalManager->config();
    plat::MTLRenderPipelineDescriptor descriptor;
    descriptor.label = "easel full-screen quad";
    descriptor.vertexFunction = config.library->makeFunction("v_quad");
    descriptor.fragmentFunction = config.library->makeFunction("f_quad");
    // Metal wants a pipeline's formats to match the pass it is used in, and the quad is drawn in
    // the view's own pass, so both formats come from the view.
    descriptor.colorAttachments[0].pixelFormat = mtkView->colorPixelFormat();
    descriptor.depthAttachmentPixelFormat = mtkView->depthStencilPixelFormat();
    try {
        preconfiguredPipelineStateFullscreenQuad_ =
            config.device->makeRenderPipelineState(descriptor);
    } catch (const plat::MTLRenderPipelineError& error) {
        plat::fatalError(std::string("The easel's pipeline cannot be made: ") + error.what());
    }
}

void EaselCanvasView::easel_nextUp(std::int64_t, bool) {}

bool EaselCanvasView::easel_shouldDraw(std::int64_t, bool) {
    return true;
}

void EaselCanvasView::easel_draw(const std::shared_ptr<plat::MTLTexture>&,
                                 const std::shared_ptr<plat::MTLCommandBuffer>&, std::int64_t,
                                 bool) {}

void EaselCanvasView::easel_sizeChanged() {}

// Fractions of a pixel are dropped: 1919.5 becomes 1919. The new texture replaces the old one
// before easel_sizeChanged is called, so an override already sees the new one.
void EaselCanvasView::mcv_drawableSizeWillChange(plat::CGSize size) {
    const auto width = static_cast<std::size_t>(size.width);
    const auto height = static_cast<std::size_t>(size.height);
    auto descriptor = plat::MTLTextureDescriptor::texture2DDescriptor(
        plat::MTLPixelFormat::bgra8Unorm, width, height, false);
    descriptor.storageMode = plat::MTLStorageMode::managed;
    // Subclasses render into the easel, and the quad's fragment function reads it, so both usages
    // are needed.
    descriptor.usage = plat::MTLTextureUsage::shaderRead | plat::MTLTextureUsage::renderTarget;
    auto texture = mtkView->device()->makeTexture(descriptor);
    if (texture == nullptr) {
        plat::fatalError("The easel texture cannot be made");
    }
    theEaselCanvasTexture_ = std::move(texture);
    freshEasel_ = true;
    easel_sizeChanged();
}

// Returns true when the easel was painted. With an interval of 3, frames 0, 3 and 6 may be
// painted; if the size changes just before frame 4, frames 4 and 5 are skipped and frame 6 is
// still initial, because freshEasel_ stays set until a painting.
bool EaselCanvasView::mcv_updateModel(std::int64_t n) {
    const bool initial = flag_firstDraw() || freshEasel_;
    easel_nextUp(n, initial);
    // easel_shouldDraw is asked only on frames that the interval lets through, so it cannot be
    // used to count frames; easel_nextUp can.
    if (n % timing12.drawFrameInterval != 0 || !easel_shouldDraw(n, initial)) {
        log().log("Skipping frame #%ld", static_cast<long>(n));
        return false;
    }
    auto commandBuffer = commandQueue->makeCommandBuffer();
    if (commandBuffer == nullptr) {
        plat::fatalError("Unable to makeCommandBuffer() primary");
    }
    addOffscreenGpuTiming(commandBuffer, n, "OFFSCREEN 🖥 %s GPU ###%ld");
    easel_draw(theEaselCanvasTexture_, commandBuffer, n, initial);
    freshEasel_ = false;
    commandBuffer->commit();
    return true;
}

void EaselCanvasView::mcv_doEncoding(
    const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
    const std::shared_ptr<plat::MTLRenderPassDescriptor>& renderPassDescriptor,
    const std::shared_ptr<plat::MTLBuffer>&, std::int64_t) {
    // The easel is the frame: copied into the drawable as it is, with no pass (no clear of
    // colour or depth, no shading) where the sizes agree.
    const auto& target = renderPassDescriptor->colorAttachments[0].texture;
    const auto& easel = theEaselCanvasTexture_;
    // A blit neither scales nor converts, so size and pixel format must both agree. An easel of
    // 1920 by 1080 and a target of 1280 by 720 go to the quad below.
    if (target != nullptr && easel != nullptr && target->width() == easel->width() &&
        target->height() == easel->height() && target->pixelFormat() == easel->pixelFormat()) {
        auto blit = commandBuffer->makeBlitCommandEncoder();
        blit->copy(easel, 0, 0, plat::MTLOrigin{0, 0, 0},
                   plat::MTLSize{easel->width(), easel->height(), 1}, target, 0, 0,
                   plat::MTLOrigin{0, 0, 0});
        blit->endEncoding();
        return;
    }
    // The quad covers the whole target, so its old contents need not be loaded.
    renderPassDescriptor->colorAttachments[0].loadAction = plat::MTLLoadAction::dontCare;
    auto encoder = commandBuffer->makeRenderCommandEncoder(renderPassDescriptor);
    // Without an encoder this frame goes without the easel; the easel itself is untouched and the
    // next frame can show it.
    if (encoder == nullptr) {
        return;
    }
    encoder->setRenderPipelineState(preconfiguredPipelineStateFullscreenQuad_);
    encoder->setFragmentTexture(theEaselCanvasTexture_, 0);
    // Four strip vertices make the two triangles of the quad; no vertex buffer is bound for them.
    encoder->drawPrimitives(plat::MTLPrimitiveType::triangleStrip, 0, 4);
    encoder->endEncoding();
}

void EaselCanvasView::cv_pauseCanvasAnimation() {
    MetalCanvasView::cv_pauseCanvasAnimation();
}

void EaselCanvasView::cv_unpauseCanvasAnimation() {
    MetalCanvasView::cv_unpauseCanvasAnimation();
}

void EaselCanvasView::cv_cgImageForScreenshot(ScreenshotCompletion onCompletion) {
    makeCgImage(theEaselCanvasTexture_, commandQueue, 0,
                [onCompletion = std::move(onCompletion)](plat::CGImageRef image) mutable {
                    // The completion is moved out of the lambda, so the lambda can hand it on just
                    // once.
                    deliverOnMain(std::move(onCompletion), std::move(image));
                });
}

bool EaselCanvasView::cv_canvasKeyPressed(CanvasKey key) {
    return MetalCanvasView::cv_canvasKeyPressed(key);
}

} // namespace floxwyn
