/*
 * Hosts the physics scene in a SpriteKit view and passes the canvas's calls on to whatever scene
 * that view holds at the moment. build() returns a view showing a blank placeholder and queues the
 * start on the main queue, which swaps in a real scene. No pointer to the scene is kept here:
 * methods ask skView_ for it, and those that need the physics scene cast it and do nothing with it
 * while the placeholder is up.
 */
#include "saver/savers/bucketparty/BucketPartyView.hpp"

#include "platform/dispatch/DispatchQueue.hpp"

namespace floxwyn {

namespace {

std::shared_ptr<plat::SKView> makeSkView(const plat::CGRect& frame) {
    auto view = std::make_shared<plat::SKView>(frame);
    view->setPaused(true);
    // SpriteKit then promises no drawing order among siblings with equal zPosition, so nodes that
    // must overlap in a set order need different ones.
    view->setIgnoresSiblingOrder(true);
    view->setShowsFPS(false);
    view->setShowsNodeCount(false);
    view->setShowsPhysics(false);
    view->setShowsFields(false);
    view->setWantsLayer(true);
    return view;
}

} // namespace

// The base is given the view from makeSkView() and animationView() hands it back, so the static
// cast holds only as long as makeSkView() is what the base receives.
BucketPartyView::BucketPartyView(const plat::CGRect& frame, CanvasViewType canvasViewType,
                                 std::string saverCode, emojis::EmojiManagers emojiManagers,
                                 emojis::Brand brand, BucketPartyScene::Settings settings)
    : CanvasView(frame, canvasViewType, std::move(saverCode), std::move(emojiManagers),
                 makeSkView(frame))
    , settings_(std::move(settings))
    , brand_(std::move(brand))
    , textureCacher_(std::make_shared<SpriteKitEmojiTextureCacher>(true)) {
    skView_ = std::static_pointer_cast<plat::SKView>(animationView());
    auto placeholder = std::make_shared<plat::SKScene>(skView_->frame().size);
    placeholder->setScaleMode(plat::SKSceneScaleMode::resizeFill);
    placeholder->setBackgroundColor(wombrelSaverBackgroundColor);
    skView_->presentScene(placeholder);
}

std::shared_ptr<BucketPartyView>
BucketPartyView::build(const plat::CGRect& frame, CanvasViewType canvasViewType,
                       std::string saverCode, emojis::EmojiManagers emojiManagers,
                       emojis::Brand brand, BucketPartyScene::Settings settings) {
    auto view = CanvasView::make<BucketPartyView>(frame, canvasViewType, std::move(saverCode),
                                                  std::move(emojiManagers), std::move(brand),
                                                  std::move(settings));
    std::weak_ptr<BucketPartyView> weak = view;
    // The queued block holds a weak reference, so a view released before the main queue reaches it
    // is freed and never started.
    plat::DispatchQueue::main()->async([weak] {
        if (auto self = weak.lock()) {
            self->__startCanvasAnimation();
        }
    });
    return view;
}

// Reads the bounds and the overlay flag at the call, so a later scene takes the view's current
// size. Scenes made here share textureCacher_.
std::shared_ptr<BucketPartyScene> BucketPartyView::makeScene() const {
    auto scene = BucketPartyScene::make(canvasViewType, emojiManagers, textureCacher_,
                                        bounds().size, flag_drawRenderingData(), brand_, settings_,
                                        wombrelSaverBackgroundColor);
    scene->setScaleMode(plat::SKSceneScaleMode::resizeFill);
    return scene;
}

void BucketPartyView::__startCanvasAnimation() {
    // A repeated start resumes the scene already running instead of replacing it, which would lose
    // the piled-up emoji.
    if (auto scene = std::dynamic_pointer_cast<BucketPartyScene>(skView_->scene())) {
        scene->setIsPaused(false);
        return;
    }
    skView_->presentScene(makeScene());
    // The view was made paused; the scene runs from now on.
    skView_->setPaused(false);
}

void BucketPartyView::applyOverlays() {
    const bool on = flag_drawRenderingData();
    skView_->setShowsFPS(on);
    skView_->setShowsNodeCount(on);
    skView_->setShowsPhysics(on);
    if (auto scene = std::dynamic_pointer_cast<BucketPartyScene>(skView_->scene())) {
        scene->setShowDebuggingOverlays(on);
        scene->debugLabelNode()->setIsHidden(!on);
    }
}

void BucketPartyView::setFlag_drawRenderingData(bool on) {
    // The base must store the flag first, because applyOverlays() reads it back through
    // flag_drawRenderingData().
    CanvasView::setFlag_drawRenderingData(on);
    if (skView_) {
        applyOverlays();
    }
}

void BucketPartyView::cv_cgImageForScreenshot(ScreenshotCompletion onCompletion) {
    std::shared_ptr<plat::SKTexture> texture;
    if (auto scene = std::dynamic_pointer_cast<BucketPartyScene>(skView_->scene())) {
        texture = skView_->texture(*scene);
    }
    // Runs before this method returns, and gets null while the placeholder is shown.
    if (onCompletion) {
        onCompletion(texture ? std::const_pointer_cast<plat::CGImage>(texture->cgImage())
                             : nullptr);
    }
}

void BucketPartyView::cv_pauseCanvasAnimation() {
    if (auto scene = skView_->scene()) {
        scene->setIsPaused(true);
    }
}

void BucketPartyView::cv_unpauseCanvasAnimation() {
    if (auto scene = skView_->scene()) {
        scene->setIsPaused(false);
    }
}

bool BucketPartyView::cv_canvasKeyPressed(CanvasKey key) {
    switch (key) {
    case CanvasKey::key_d:
        setFlag_drawRenderingData(!flag_drawRenderingData());
        return true;
    case CanvasKey::key_i:
        setFlag_drawVersionInfo(!flag_drawVersionInfo());
        return true;
    case CanvasKey::key_b:
        if (auto scene = std::dynamic_pointer_cast<BucketPartyScene>(skView_->scene())) {
            scene->advanceToNextBrand();
        }
        return true;
    case CanvasKey::key_n:
        // The b key changes the brand of the scene, not brand_, so the new scene starts from the
        // view's own brand again.
        skView_->presentScene(makeScene());
        return true;
    default:
        return false;
    }
}

} // namespace floxwyn
