#pragma once
// The physics saver's canvas: a scene view that presents the physics scene, which does all the
// animating. The scene view is made paused; once the physics scene is presented the view runs,
// and pausing and resuming act on the scene alone.

#include <memory>

#include "platform/spritekit/SKView.hpp"
#include "saver/canvas/CanvasView.hpp"
#include "saver/savers/bucketparty/BucketPartyScene.hpp"
#include "saver/savers/bucketparty/SpriteKitEmojiTextureCacher.hpp"

namespace floxwyn {

class BucketPartyView final : public CanvasView {
public:
    BucketPartyView(const plat::CGRect& frame, CanvasViewType canvasViewType, std::string saverCode,
                    emojis::EmojiManagers emojiManagers, emojis::Brand brand,
                    BucketPartyScene::Settings settings);
    // Built by make<BucketPartyView>(...) only, which then queues the start.
    static std::shared_ptr<BucketPartyView>
    build(const plat::CGRect& frame, CanvasViewType canvasViewType, std::string saverCode,
          emojis::EmojiManagers emojiManagers, emojis::Brand brand,
          BucketPartyScene::Settings settings);

    const std::shared_ptr<plat::SKView>& skView() const { return skView_; }
    const BucketPartyScene::Settings& settings() const { return settings_; }
    const emojis::Brand& brand() const { return brand_; }
    const std::shared_ptr<SpriteKitEmojiTextureCacher>& textureCacher() const {
        return textureCacher_;
    }

    virtual void __startCanvasAnimation();

    void setFlag_drawRenderingData(bool on) override;
    void cv_cgImageForScreenshot(ScreenshotCompletion onCompletion) override;
    void cv_pauseCanvasAnimation() override;
    void cv_unpauseCanvasAnimation() override;
    bool cv_canvasKeyPressed(CanvasKey key) override;

private:
    std::shared_ptr<BucketPartyScene> makeScene() const;
    void applyOverlays();

    std::shared_ptr<plat::SKView> skView_;
    BucketPartyScene::Settings settings_;
    emojis::Brand brand_;
    std::shared_ptr<SpriteKitEmojiTextureCacher> textureCacher_;
};

} // namespace floxwyn
