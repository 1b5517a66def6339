// The Metal canvas and the easel canvas in an offscreen window: the frame loop's numbering and
// object buffers, dropped frames, resizes, keys, screenshots and the easel's painting interval.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/rendering/MetalManager.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/WindowPresenter.hpp"
#include "platform/dispatch/MainThread.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/gpu/GpuWorker.hpp"
#include "platform/log/Logger.hpp"
#include "saver/canvas/EaselCanvasView.hpp"
#include "saver/canvas/MetalCanvasView.hpp"

#include "CanvasTestSupport.hpp"
#include "emojis/rendering/TextureTestSupport.hpp"

namespace floxwyn {
namespace {

using emojis::testing::CountingSource;
using emojis::testing::eids;

// The tests expect Other to come before Test, although Test is listed first in the source map
// below: an unknown brand lands on Other, and stepping on from Test wraps round to it.
const emojis::Brand testBrand("Test");
const emojis::Brand otherBrand("Other");

// Compares the shared pointers, so it finds the same buffer object and not one with equal
// contents. A buffer missing from the list yields buffers.size(), one past the last valid index,
// so it shows up as a mismatch in the recorded encoding.
std::size_t indexOf(const std::vector<std::shared_ptr<plat::MTLBuffer>>& buffers,
                    const std::shared_ptr<plat::MTLBuffer>& buffer) {
    return static_cast<std::size_t>(std::find(buffers.begin(), buffers.end(), buffer) -
                                    buffers.begin());
}

// Records what the frame loop asks of its subclass.
class RecordingCanvas : public MetalCanvasView {
public:
    RecordingCanvas(const plat::CGRect& frame, emojis::EmojiManagers managers, emojis::Brand brand,
                    std::optional<long> fps)
        : MetalCanvasView(frame, CanvasViewType::screenSaverRegular, "Rec", std::move(managers), 64,
                          MetalCanvasViewSettings{std::move(brand), std::nullopt}, nullptr, fps) {}

    // The defaulted comparison lets a test check a whole run of frames against one expected
    // vector, which also catches an extra or a missing model step.
    struct Update {
        std::int64_t n;
        bool initial;
        bool operator==(const Update&) const = default;
    };
    struct Encoding {
        std::int64_t n;
        std::size_t buffer;
        plat::CGSize target;
        bool operator==(const Encoding&) const = default;
    };

    // Reads the first-draw flag at the moment of the model step, so the record tells whether the
    // frame loop still counts this frame as initial when the step runs.
    bool mcv_updateModel(std::int64_t n) override {
        updates.push_back({n, flag_firstDraw()});
        return true;
    }
    // Draws nothing: ending an encoder without draw calls still carries out the pass's load
    // action, so the red clear colour fills the target. This relies on the caller handing over a
    // pass whose load action is clear; a test can then recognise an encoded frame by its red
    // pixels.
    void mcv_doEncoding(const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
                        const std::shared_ptr<plat::MTLRenderPassDescriptor>& pass,
                        const std::shared_ptr<plat::MTLBuffer>& buffer, std::int64_t n) override {
        // The size is taken from the attached texture and not from the view, so after a resize the
        // record proves that the frame really went to a target of the new size.
        const auto& texture = pass->colorAttachments[0].texture;
        encodings.push_back({n, indexOf(objectBuffers, buffer),
                             plat::CGSize{static_cast<double>(texture->width()),
                                          static_cast<double>(texture->height())}});
        pass->colorAttachments[0].clearColor = plat::MTLClearColor{1, 0, 0, 1};
        commandBuffer->makeRenderCommandEncoder(pass)->endEncoding();
    }
    void mcv_drawableSizeWillChange(plat::CGSize size) override { sizes.push_back(size); }
    // Notes the frame number and then passes the call on, so the label of the base class is still
    // built and the frame loop runs as it would without the recording.
    void _uidateInfoLabel(std::int64_t n, bool initial) override {
        labels.push_back(n);
        MetalCanvasView::_uidateInfoLabel(n, initial);
    }

    std::vector<std::int64_t> labels;
    std::vector<Update> updates;
    std::vector<Encoding> encodings;
    std::vector<plat::CGSize> sizes;
};

// Gives each test a fresh device, texture manager, window and offscreen presenter. Canvases come
// from make() and are not in the window yet; a test adds them itself, because being outside the
// window is one of the cases.
class MetalCanvasTest : public testing::CanvasTestBundle {
protected:
    void SetUp() override {
        CanvasTestBundle::SetUp();
        device = plat::MTLCreateSystemDefaultDevice();
        // Skipping or failing an assertion in SetUp keeps the test body from running, so the tests
        // can use the device and the presenter without checking them again.
        if (!device) {
            GTEST_SKIP() << "no OpenGL 4.5 device";
        }
        const auto nimb = plat::Bundle::forPath(FLOXWYN_NIMB_BUNDLE);
        ASSERT_NE(nimb, nullptr);
        // Two brands; the second lacks the image of the last emoji.
        const auto list = eids(4);
        std::unordered_map<emojis::Brand, emojis::AnyAssetSource> sources{
            {testBrand, emojis::AnyAssetSource(CountingSource(list))},
            {otherBrand, emojis::AnyAssetSource(CountingSource(list, {list[3]}))},
        };
        // Static, so the built-in table is built once per process and shared by the fixtures. It
        // is const, so one test cannot change it for the next.
        static const auto infos =
            std::make_shared<const emojis::EmojiInfoManager>(emojis::builtInEmojiInfos());
        managers.eim = infos;
        managers.metalManager = std::make_shared<emojis::MetalManager>(
            device, device->makeDefaultLibrary(*nimb),
            emojis::MetalManager::EmojisConfiguration{82, "NOAPPLE", list}, std::move(sources),
            false, "com.floxwyn.Test");
        window = std::make_shared<plat::NSWindow>(plat::CGRect(0, 0, 64, 48));
        // At scale 1 points and pixels are the same, so the 64 by 48 view has a drawable of 64 by
        // 48. The screenshot test raises the scale before it adds its canvas.
        window->setBackingScaleFactor(1.0);
        presenter = plat::WindowPresenter::makeOffscreen(window, device);
        ASSERT_NE(presenter, nullptr);
    }

    template <class Canvas, class... Args>
    std::shared_ptr<Canvas> make(Args&&... args) {
        return CanvasView::make<Canvas>(plat::CGRect(0, 0, 64, 48), managers,
                                        std::forward<Args>(args)...);
    }

    // Every command buffer committed so far on the canvas's queue has completed.
    static void finish(MetalCanvasView& canvas) {
        // An empty command buffer serves as a fence: buffers of one queue run in the order of
        // their commits, so once this one has completed the earlier ones have too. While the GPU
        // thread is blocked this call would not return.
        auto last = canvas.commandQueue->makeCommandBuffer();
        last->commit();
        last->waitUntilCompleted();
    }

    // Runs the main queue until the condition holds or five seconds pass.
    static bool runUntil(const std::function<bool()>& done) {
        // At most 500 turns of 0.01 s make the five seconds. The condition is tested before each
        // turn, so one that already holds costs no wait, and once more after the loop, so one met
        // in the very last turn still counts.
        for (int i = 0; i < 500 && !done(); ++i)
            plat::RunLoop::main()->run(0.01);
        return done();
    }

    std::shared_ptr<plat::MTLDevice> device;
    emojis::EmojiManagers managers;
    std::shared_ptr<plat::NSWindow> window;
    std::shared_ptr<plat::WindowPresenter> presenter;
    // Must stay above cacheHome, whose initialiser reads this path. Members are destroyed in
    // reverse order, so the environment guard goes before the folder does, and both exist before
    // SetUp runs.
    emojis::testing::ScratchFolder caches;
    plat::testing::ScopedEnvironment cacheHome{"XDG_CACHE_HOME", caches.path().string()};
};

TEST_F(MetalCanvasTest, FramesTakeTheNextObjectBufferAndADroppedFrameComesAgainUpdatedOnce) {
    auto canvas = make<RecordingCanvas>(testBrand, std::nullopt);
    EXPECT_TRUE(canvas->mtkView->isPaused()) << "a canvas starts paused";
    {
        // Outside a window there is no drawable: the frame is dropped and comes again.
        plat::LogCapture capture;
        // Both calls try frame 0: a dropped frame does not move the counter. The model step has
        // run once by then, and the loop must remember that for the later successful try.
        canvas->mtkView->draw();
        canvas->mtkView->draw();
        const auto messages = capture.messages();
        EXPECT_EQ(std::count(messages.begin(), messages.end(), "No drawable at frame number 0"), 2);
    }
    EXPECT_EQ(canvas->frameCounter77(), 0);
    EXPECT_EQ(canvas->updates, (std::vector<RecordingCanvas::Update>{{0, true}}));
    EXPECT_TRUE(canvas->encodings.empty());

    // In the window frame 0 is drawn without a second model step, as initial.
    window->contentView()->addSubview(canvas);
    ASSERT_FALSE(canvas->sizes.empty());
    EXPECT_EQ(canvas->sizes.back(), (plat::CGSize{64, 48}));
    for (int i = 0; i < 4; ++i)
        canvas->mtkView->draw();
    finish(*canvas);
    EXPECT_EQ(canvas->updates, (std::vector<RecordingCanvas::Update>{
                                   {0, true}, {1, false}, {2, false}, {3, false}}));
    const plat::CGSize full{64, 48};
    // With three object buffers, frame n takes buffer (n + 1) mod 3: 0 takes 1, 1 takes 2, 2 takes
    // 0 and 3 takes 1. The two dropped tries used up no buffer; had they done so, frame 0 would
    // have landed on buffer 0.
    EXPECT_EQ(canvas->encodings, (std::vector<RecordingCanvas::Encoding>{
                                     {0, 1, full}, {1, 2, full}, {2, 0, full}, {3, 1, full}}));
    EXPECT_EQ(canvas->frameCounter77(), 4);
    // The GPU average gains its value once a frame has completed, which is why finish() has to
    // come before this check.
    EXPECT_EQ(canvas->fpsMeasure_runningAverageGpu().count, 4);
    presenter->present();
    EXPECT_EQ(presenter->frameImage()->pixel(10, 10),
              (std::array<std::uint8_t, 4>{255, 0, 0, 255}));

    // A resize: the next frame is initial again, on a drawable of the new size.
    canvas->setFrameSize(plat::CGSize{32, 24});
    EXPECT_EQ(canvas->sizes.back(), (plat::CGSize{32, 24}));
    canvas->mtkView->draw();
    finish(*canvas);
    EXPECT_EQ(canvas->updates.back(), (RecordingCanvas::Update{4, true}));
    // Numbering and buffers run on through the resize: frame 4 takes buffer (4 + 1) mod 3 = 2.
    // Only the initial flag starts anew.
    EXPECT_EQ(canvas->encodings.back(), (RecordingCanvas::Encoding{4, 2, {32, 24}}));
}

TEST_F(MetalCanvasTest, KeysResetTheAveragesSwitchBrandsAndSacks) {
    auto canvas = make<RecordingCanvas>(testBrand, std::nullopt);
    window->contentView()->addSubview(canvas);
    for (int i = 0; i < 3; ++i)
        canvas->mtkView->draw();
    // Waits before the key is pressed, since a frame completing after the reset could add its GPU
    // time to the emptied average.
    finish(*canvas);
    EXPECT_EQ(canvas->fpsMeasure_runningAverageCpu_updating().count, 3);
    EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_R));
    EXPECT_EQ(canvas->fpsMeasure_runningAverageCpu_updating(), RunningAverageDouble{});
    EXPECT_EQ(canvas->fpsMeasure_runningAverageCpu_encoding(), RunningAverageDouble{});
    EXPECT_EQ(canvas->fpsMeasure_runningAverageGpu(), RunningAverageDouble{});

    // "b" steps through the brands in order and wraps; the transmitter takes the new bundle
    // and looks its emoji up again.
    const auto eid = eids(4)[3];
    // This is the emoji whose image Other lacks. After the switch its lookup finds nothing, so
    // current must become empty; keeping it would leave the transmitter with an entry of the old
    // bundle.
    canvas->transmitter->current = Transmitter::Taken{eid, 3};
    EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_b));
    EXPECT_EQ(canvas->brandEmojiTextureBundle()->brand(), otherBrand);
    EXPECT_EQ(canvas->transmitter->textureBundle, canvas->brandEmojiTextureBundle());
    EXPECT_FALSE(canvas->transmitter->current);
    EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_b));
    EXPECT_EQ(canvas->brandEmojiTextureBundle()->brand(), testBrand);

    // Set again by hand because the brand switch emptied it. Test does have this image, so the
    // empty value below does not stem from a missing picture.
    canvas->transmitter->current = Transmitter::Taken{eid, 3};
    EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_n));
    EXPECT_FALSE(canvas->transmitter->current);
    // A key the canvas has no use for is reported as not handled.
    EXPECT_FALSE(canvas->cv_canvasKeyPressed(CanvasKey::key_o));
}

TEST_F(MetalCanvasTest, ABrandWithoutImagesStartsOnTheFirstBrandAndSwitchesOn) {
    // An unknown name from the settings: the texture manager hands out its first brand.
    auto canvas = make<RecordingCanvas>(emojis::Brand("Unknown"), std::nullopt);
    EXPECT_EQ(canvas->brandEmojiTextureBundle()->brand(), otherBrand);
    // The step starts from the bundle in use and not from the unknown name: the canvas stands on
    // Other, so the next brand is Test.
    EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_b));
    EXPECT_EQ(canvas->brandEmojiTextureBundle()->brand(), testBrand);
}

TEST_F(MetalCanvasTest, OfTwoScreenshotRequestsTheSecondGetsTheDrawableOnTheMainThread) {
    auto canvas = make<RecordingCanvas>(testBrand, std::nullopt);
    // Set before the canvas joins the window, so the 64 by 48 points become a drawable of 128 by
    // 96 pixels, the size the screenshot must have.
    window->setBackingScaleFactor(2.0);
    window->contentView()->addSubview(canvas);
    std::atomic<int> firstCalls = 0;
    plat::CGImageRef image;
    std::atomic<bool> answered = false;
    std::atomic<bool> onMain = false;
    canvas->cv_cgImageForScreenshot([&](plat::CGImageRef) { ++firstCalls; });
    canvas->cv_cgImageForScreenshot([&](plat::CGImageRef shot) {
        // The order matters: answered is set last, so when the polling loop sees it, image and
        // onMain already hold their values.
        image = std::move(shot);
        onMain = plat::isMainThread();
        answered = true;
    });
    canvas->mtkView->draw();
    // The answer arrives through the main queue, so this thread has to keep running that queue;
    // merely sleeping here would never let the callback in.
    ASSERT_TRUE(runUntil([&] { return answered.load(); }));
    EXPECT_EQ(firstCalls, 0);
    EXPECT_TRUE(onMain);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), 128u);
    EXPECT_EQ(image->height(), 96u);
    EXPECT_EQ(image->pixel(5, 5), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    // The offscreen pass and the frame's own share the frame number; the model moves once.
    EXPECT_EQ(canvas->updates, (std::vector<RecordingCanvas::Update>{{0, true}}));
    ASSERT_EQ(canvas->encodings.size(), 2u);
    EXPECT_EQ(canvas->encodings[0].n, 0);
    EXPECT_EQ(canvas->encodings[1].n, 0);
    EXPECT_EQ(canvas->frameCounter77(), 1);
}

TEST_F(MetalCanvasTest, TheLabelIsRebuiltEveryFrameBelowSixteenFramesASecond) {
    struct Case {
        long fps;
        int drawnFrames;
        std::vector<std::int64_t> rebuilt;
    };
    // At 10 frames a second the label is rebuilt for each frame. At 60 it is rebuilt 15 frames
    // apart, so 31 frames, numbered 0 to 30, are just enough to reach the third rebuild.
    for (const Case& c : {Case{10, 4, {0, 1, 2, 3}}, Case{60, 31, {0, 15, 30}}}) {
        auto canvas = make<RecordingCanvas>(testBrand, c.fps);
        window->contentView()->addSubview(canvas);
        for (int i = 0; i < c.drawnFrames; ++i)
            canvas->mtkView->draw();
        finish(*canvas);
        EXPECT_EQ(canvas->labels, c.rebuilt) << c.fps;
        canvas->removeFromSuperview();
    }
}

TEST_F(MetalCanvasTest, AStalledGpuThreadDropsFramesWhileKeysAreAnswered) {
    auto canvas = make<RecordingCanvas>(testBrand, std::nullopt);
    window->contentView()->addSubview(canvas);
    // Frame 0 is drawn and finished first, so the stalled draws below are frames 1 to 4 and start
    // with all slots free.
    canvas->mtkView->draw();
    finish(*canvas);
    // A blocking job holds the GPU thread until the main thread lets it go.
    std::promise<void> release;
    // A shared future can be copied, so the posted job keeps its own copy instead of a reference
    // to a local variable.
    auto released = release.get_future().share();
    device->worker().post([released] { released.wait(); });
    plat::LogCapture capture;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i)
        canvas->mtkView->draw();
    const auto waited = std::chrono::steady_clock::now() - start;
    // Asked while the GPU thread is still blocked: a key handler that waited for that thread would
    // hang here, before the release.
    EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_R));
    // Has to precede finish(), which waits for work that cannot run until the GPU thread is free.
    release.set_value();
    finish(*canvas);
    // Three frames went into flight; the fourth found no slot within a second and was dropped.
    const auto messages = capture.messages();
    EXPECT_NE(
        std::find(messages.begin(), messages.end(), "Frame slot not free after 1 s at frame 4"),
        messages.end());
    // The lower bound leaves a little slack under the one second wait. The upper bound rules out a
    // wait of a second for each of the four draws, which would take about four.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::seconds(3));
    EXPECT_EQ(canvas->frameCounter77(), 4);
    // The dropped frame comes again once the GPU thread is free.
    canvas->mtkView->draw();
    finish(*canvas);
    EXPECT_EQ(canvas->frameCounter77(), 5);
    EXPECT_EQ(canvas->encodings.back().n, 4);
}

// Paints a colour of its frame number into the easel and records the painted frames.
class PaintingEasel : public EaselCanvasView {
public:
    PaintingEasel(const plat::CGRect& frame, emojis::EmojiManagers managers, SaverTiming timing)
        : EaselCanvasView(frame, CanvasViewType::screenSaverRegular, "Easel", std::move(managers),
                          std::nullopt, timing, testBrand, nullptr) {}

    // Green carries the frame number in tenths, so a presented pixel tells which painting is on
    // show: frame 3 gives 0.3. The pass is built here from scratch, so load and store actions must
    // be set; without the store the painting need not survive until later frames show it.
    void easel_draw(const std::shared_ptr<plat::MTLTexture>& into,
                    const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
                    std::int64_t frameNumber, bool initial) override {
        painted.push_back({frameNumber, initial});
        auto pass = plat::MTLRenderPassDescriptor::make();
        pass->colorAttachments[0].texture = into;
        pass->colorAttachments[0].loadAction = plat::MTLLoadAction::clear;
        pass->colorAttachments[0].storeAction = plat::MTLStoreAction::store;
        pass->colorAttachments[0].clearColor =
            plat::MTLClearColor{0, static_cast<double>(frameNumber) / 10.0, 1, 1};
        commandBuffer->makeRenderCommandEncoder(pass)->endEncoding();
    }
    void easel_sizeChanged() override { ++easels; }

    std::vector<std::pair<std::int64_t, bool>> painted;
    int easels = 0;
};

TEST_F(MetalCanvasTest, AnEaselPaintedEveryThirdFrameShowsItsLastPaintingInBetween) {
    auto canvas = make<PaintingEasel>(SaverTiming(60, 3));
    window->contentView()->addSubview(canvas);
    // Entering the window may already create more than one easel, so the test takes the count as a
    // base and later checks the difference.
    const int easelsBefore = canvas->easels;
    EXPECT_GE(easelsBefore, 1);
    std::vector<std::uint8_t> greens;
    for (int i = 0; i < 8; ++i) {
        canvas->mtkView->draw();
        // The frame has to be complete before it is presented and read back, or the pixel could
        // still belong to the frame before.
        finish(*canvas);
        presenter->present();
        greens.push_back(presenter->frameImage()->pixel(20, 20)[1]);
    }
    EXPECT_EQ(canvas->painted,
              (std::vector<std::pair<std::int64_t, bool>>{{0, true}, {3, false}, {6, false}}));
    // Frame n shows the painting of the last multiple of three, texel for texel.
    const std::vector<int> expected{0, 0, 0, 77, 77, 77, 153, 153};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(greens[i], expected[i], 1) << "frame " << i;

    // A new size gives a new easel, painted as initial.
    canvas->setFrameSize(plat::CGSize{40, 30});
    EXPECT_EQ(canvas->easels, easelsBefore + 1);
    EXPECT_EQ(canvas->theEaselCanvasTexture()->width(), 40u);
    // Frame 8 is not painted; the first painting after the resize, frame 9, is initial.
    canvas->mtkView->draw();
    canvas->mtkView->draw();
    finish(*canvas);
    // Frames 0 to 7 are drawn, so these two draws are 8 and 9, and 9 is the next multiple of
    // three. The initial mark must outlast the unpainted frame 8, or a painter would never learn
    // that its easel is new.
    EXPECT_EQ(canvas->painted.back(), (std::pair<std::int64_t, bool>{9, true}));
}

} // namespace
} // namespace floxwyn
