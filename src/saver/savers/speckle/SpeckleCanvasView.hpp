#pragma once
// The speckle: emoji stamped onto the easel lap by lap. A lap stamps for the scene's seconds
// and then stays still for the pause; the next lap moves the provider to its next sack and
// stamps on top. The easel is cleared only when it is new (first frame, size change), which
// also restarts the lap clock. "o" cycles the mirroring: absent, none, all.

#include <memory>
#include <optional>
#include <string>

#include "saver/canvas/EaselCanvasView.hpp"
#include "saver/savers/speckle/SizeDistribution.hpp"
#include "saver/savers/speckle/SpeckleRenderer.hpp"
#include "saver/settings/EmojisPerSecond.hpp"

namespace floxwyn {

class SpeckleCanvasView final : public EaselCanvasView {
public:
    struct Settings {
        emojis::Brand brand = emojis::Brand::Apple();
        std::int64_t randomRotationDegrees = 10;
        EmojisPerSecond emojisPerSecond{12};
        double sceneDurationInSeconds = 10;
        double pauseBetweenScenesInSeconds = 0;
        SizeDistribution sizeDistribution = SizeDistribution::onlyLarge();
        float overscanScale = 1;
        // True: every emoji mirrored; false: none; absent: each with even chance.
        std::optional<bool> horizontallyFlipped = false;
    };

    // A rate that is not positive, or whose remainder by 60 neither is 0 nor divides 60, stops
    // the program. The provider is the one the canvas base and the renderer share.
    SpeckleCanvasView(const plat::CGRect& frame, CanvasViewType canvasViewType,
                      std::string saverCode, emojis::EmojiManagers emojiManagers, Settings settings,
                      std::shared_ptr<EmojiProvider> provider);

    const Settings& settings12() const { return settings12_; }
    const std::shared_ptr<EmojiProvider> provider;
    const std::unique_ptr<SpeckleRenderer>& speckleRenderer() const { return speckleRenderer_; }
    // Milliseconds of host time.
    double firstDrawTime() const { return firstDrawTime_; }
    double lapStartTime() const { return lapStartTime_; }

    bool easel_shouldDraw(std::int64_t frameNumber, bool initial) override;
    void easel_draw(const std::shared_ptr<plat::MTLTexture>& into,
                    const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
                    std::int64_t frameNumber, bool initial) override;
    bool cv_canvasKeyPressed(CanvasKey key) override;

private:
    Settings settings12_;
    std::unique_ptr<SpeckleRenderer> speckleRenderer_;
    double firstDrawTime_ = 0;
    double lapStartTime_ = 0;
};

} // namespace floxwyn
