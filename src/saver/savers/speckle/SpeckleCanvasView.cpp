/*
 * Paces the speckle: turns a rate in emoji a second into a frame rate and a stamp count, and
 * decides frame by frame whether the easel is stamped. easel_shouldDraw keeps the lap clock and
 * moves the shared provider on between laps; easel_draw only forwards to the renderer with the
 * current mirroring. The key handler changes that mirroring between draws, so it affects later
 * stamps and not those already on the easel.
 */
#include "saver/savers/speckle/SpeckleCanvasView.hpp"

#include <algorithm>

#include "platform/dispatch/Clock.hpp"
#include "platform/runtime/Fatal.hpp"

namespace floxwyn {

namespace {

// Rates below 60 run the easel at that rate, one stamp a frame; 60 and above at 60 frames a
// second with rate / 60 stamps a frame.
int framesPerSecondFor(std::int64_t rate) {
    plat::precondition(rate > 0, "Speckle: the emoji rate must be positive");
    const std::int64_t rest = rate % 60;
    // The test for 0 comes first, since 60 % 0 is undefined. 12 passes because 60 % 12 is 0; 50
    // stops the program because 60 % 50 is 10.
    plat::precondition(rest == 0 || 60 % rest == 0,
                       "Speckle: the emoji rate modulo 60 must be 0 or divide 60");
    return static_cast<int>(std::min<std::int64_t>(rate, 60));
}

// Host time in milliseconds, read through the process's clock (the host's monotonic clock,
// unless a test moves a clock of its own).
double nowMillis() {
    return plat::currentClock()->now() * 1000.0;
}

} // namespace

// The base is built before the members, so it reads the rate and brand before settings12_ takes
// the settings over by move.
SpeckleCanvasView::SpeckleCanvasView(const plat::CGRect& frame, CanvasViewType canvasViewType,
                                     std::string saverCode, emojis::EmojiManagers emojiManagers,
                                     Settings settings, std::shared_ptr<EmojiProvider> provider)
    : EaselCanvasView(frame, canvasViewType, std::move(saverCode), emojiManagers, std::nullopt,
                      SaverTiming(framesPerSecondFor(settings.emojisPerSecond.value), 1),
                      settings.brand, provider)
    , provider(provider)
    , settings12_(std::move(settings)) {
    const std::int64_t rate = settings12_.emojisPerSecond.value;
    SpeckleRenderer::Settings rendererSettings{
        rate >= 60 ? rate / 60 : 1, static_cast<float>(settings12_.randomRotationDegrees),
        settings12_.sizeDistribution, settings12_.overscanScale};
    speckleRenderer_ = std::make_unique<SpeckleRenderer>(
        mtkView->device(), emojiManagers.metalManager->config().library, 3,
        std::move(rendererSettings), wombrelSaverBackgroundColor, provider);
}

bool SpeckleCanvasView::easel_shouldDraw(std::int64_t, bool initial) {
    const double now = nowMillis();
    if (initial) {
        firstDrawTime_ = now;
        lapStartTime_ = now;
    }
    double elapsed = now - lapStartTime_;
    const double scene = settings12_.sceneDurationInSeconds * 1000;
    // With a 5 second scene and a 10 second pause, stamping runs to 5000 ms, holds still until
    // 15000, and the first call after that starts a new lap with elapsed back at 0, so it draws at
    // once.
    if (scene + settings12_.pauseBetweenScenesInSeconds * 1000 < elapsed) {
        lapStartTime_ = now;
        provider->advanceToNextSack();
        elapsed = 0;
    }
    return scene >= elapsed;
}

void SpeckleCanvasView::easel_draw(const std::shared_ptr<plat::MTLTexture>& into,
                                   const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
                                   std::int64_t frameNumber, bool initial) {
    speckleRenderer_->draw(into, commandBuffer, frameNumber, initial, *brandEmojiTextureBundle(),
                           settings12_.horizontallyFlipped);
}

bool SpeckleCanvasView::cv_canvasKeyPressed(CanvasKey key) {
    if (EaselCanvasView::cv_canvasKeyPressed(key))
        return true;
    if (key != CanvasKey::key_o)
        return false;
    auto& flipped = settings12_.horizontallyFlipped;
    if (!flipped)
        flipped = false;
    else if (!*flipped)
        flipped = true;
    else
        flipped.reset();
    return true;
}

} // namespace floxwyn
