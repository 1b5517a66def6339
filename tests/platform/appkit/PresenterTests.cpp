/*
 * Composites windows into offscreen frames and checks single pixels of the result. A test builds a
 * window and a presenter, adds plain, layer-backed or GPU views, presents, and reads the frame
 * image, whose rows count from the top while view coordinates run upwards. GPU views get their
 * content from a delegate that clears a drawable and presents it through a command buffer. Other
 * tests count composited frames, follow the lifetime of drawables and textures, and run the
 * visibility calculation on hand-made scenes without a device.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/appkit/Compositor.hpp"
#include "platform/appkit/MTKView.hpp"
#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/WindowPresenter.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/gpu/Metal.hpp"
#include "platform/graphics/Graphics.hpp"

namespace plat {
namespace {

// Clears every frame to one colour and counts the calls.
class ClearingDelegate : public MTKViewDelegate {
public:
    explicit ClearingDelegate(std::shared_ptr<MTLCommandQueue> queue)
        : queue_(std::move(queue)) {}
    // Sizes are kept in order of arrival, so tests can check both how many reports came and the
    // latest one.
    void drawableSizeWillChange(MTKView&, CGSize size) override { sizes.push_back(size); }
    void draw(MTKView& view) override {
        ++frames;
        // The descriptor is null when the view has no drawable to offer. Such a call still counts
        // as a frame, and also as dropped.
        auto pass = view.currentRenderPassDescriptor();
        if (!pass) {
            ++dropped;
            return;
        }
        // The clear colour is the whole picture: the encoder is ended without any draw call.
        pass->colorAttachments[0].clearColor = clear;
        auto buffer = queue_->makeCommandBuffer();
        auto encoder = buffer->makeRenderCommandEncoder(pass);
        encoder->endEncoding();
        // Presenting has to be registered on the buffer before it is committed.
        buffer->present(view.currentDrawable());
        buffer->commit();
        // Waiting here lets a test read the new pixels as soon as the view's draw() returns.
        buffer->waitUntilCompleted();
    }
    MTLClearColor clear{0, 1, 0, 1};
    int frames = 0;
    int dropped = 0;
    std::vector<CGSize> sizes;

private:
    std::shared_ptr<MTLCommandQueue> queue_;
};

// Fills a quarter of its bounds at the origin and leaves the rest unpainted, so whatever lies
// behind shows through there. The position of the red shows which way y runs, and `draws` tells a
// cached picture from a fresh one.
class SquareView : public NSView {
public:
    using NSView::NSView;
    void draw(const CGRect&) override {
        ++draws;
        auto c = NSGraphicsContext::current()->cgContext();
        c->setFillColor(CGColor::rgb(1, 0, 0, 1));
        // The lower-left quarter: y up.
        c->fill(CGRect(0, 0, bounds().size.width / 2, bounds().size.height / 2));
    }
    int draws = 0;
};

// Draws with the inherited code; only the direction of y differs, which moves the same rectangle
// from the bottom to the top of the view.
class FlippedSquareView : public SquareView {
public:
    using SquareView::SquareView;
    bool isFlipped() const override { return true; }
};

// Alpha is fixed at 255, so each comparison with a frame pixel also checks that the frame is
// opaque there.
std::array<std::uint8_t, 4> rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {r, g, b, 255};
}

// Makes a device for each test. A skip in SetUp() also keeps the test body from running, so the
// bodies use `device` without checking it.
class PresenterTest : public testing::Test {
protected:
    void SetUp() override {
        device = MTLCreateSystemDefaultDevice();
        if (!device) {
            GTEST_SKIP() << "no OpenGL 4.5 device";
        }
    }
    std::shared_ptr<MTLDevice> device;
};

TEST_F(PresenterTest, LayersAndDrawnViewsLandWhereTheyBelong) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 100, 50));
    // Two pixels per point: the 100 x 50 window gives a 200 x 100 image, and every pixel position
    // below is in doubled units.
    window->setBackingScaleFactor(2.0);
    window->setBackgroundColor(NSColor::colorWithRed(0, 0, 1));
    auto presenter = WindowPresenter::makeOffscreen(window, device);
    ASSERT_NE(presenter, nullptr);
    auto layered = std::make_shared<NSView>(CGRect(0, 0, 50, 50));
    layered->setWantsLayer(true);
    layered->layer()->setBackgroundColor(CGColor::rgb(1, 1, 1, 1));
    window->contentView()->addSubview(layered);
    // In pixels the square spans x 120..160 and, counted from the top, rows (50 - 30) * 2 = 40 to
    // (50 - 10) * 2 = 80. Its red quarter is x 120..140, rows 60..80.
    auto square = std::make_shared<SquareView>(CGRect(60, 10, 20, 20));
    auto flipped = std::make_shared<FlippedSquareView>(CGRect(10, 10, 20, 20));
    window->contentView()->addSubview(square);
    // This one is a child of the layered view, so it lies over white and disappears when that view
    // is hidden.
    layered->addSubview(flipped);

    presenter->present();
    auto image = presenter->frameImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width(), 200u);
    ASSERT_EQ(image->height(), 100u);
    EXPECT_EQ(image->pixel(20, 10), rgba(255, 255, 255)) << "white layer on the left";
    EXPECT_EQ(image->pixel(150, 10), rgba(0, 0, 255)) << "window background";
    // The unflipped square (60..80, 10..30 points, y up) has red in its lower-left quarter:
    // pixels x 120..140, rows from the top 80..100 are the square; red in rows 80..100, x 120..140.
    EXPECT_EQ(image->pixel(125, 75), rgba(255, 0, 0));
    // Row 45 is in the upper half of the square, and x 155 on the next line is in its right half.
    // Neither is painted, so the window's blue shows.
    EXPECT_EQ(image->pixel(135, 45), rgba(0, 0, 255));
    EXPECT_EQ(image->pixel(155, 75), rgba(0, 0, 255));
    // The flipped square draws the same rectangle at its top-left (y runs down).
    EXPECT_EQ(image->pixel(25, 45), rgba(255, 0, 0));
    // The flipped square covers x 20..60, rows 40..80, with red in rows 40..60 only. Row 75 is
    // below that and shows the parent's white layer.
    EXPECT_EQ(image->pixel(25, 75), rgba(255, 255, 255));

    // Cached until it needs display; hidden views vanish.
    EXPECT_EQ(square->draws, 1);
    presenter->present();
    EXPECT_EQ(square->draws, 1);
    square->setNeedsDisplay(true);
    presenter->present();
    EXPECT_EQ(square->draws, 2);
    layered->setHidden(true);
    presenter->present();
    image = presenter->frameImage();
    EXPECT_EQ(image->pixel(20, 10), rgba(0, 0, 255));
    // The child was never hidden itself; it goes with its superview.
    EXPECT_EQ(image->pixel(25, 45), rgba(0, 0, 255));
}

TEST_F(PresenterTest, SubviewsAreClippedToTheirSuperview) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 40, 40));
    window->setBackingScaleFactor(1.0);
    auto presenter = WindowPresenter::makeOffscreen(window, device);
    // In the image the box covers x 10..20 and rows 40 - 20 = 20 to 40 - 10 = 30.
    auto box = std::make_shared<NSView>(CGRect(10, 10, 10, 10));
    window->contentView()->addSubview(box);
    // Reaches beyond the box on every side, so only clipping can keep green out of the two outer
    // pixels: x 5 is left of the box, row 35 is below it.
    auto big = std::make_shared<NSView>(CGRect(-50, -50, 200, 200));
    big->setWantsLayer(true);
    big->layer()->setBackgroundColor(CGColor::rgb(0, 1, 0, 1));
    box->addSubview(big);
    presenter->present();
    auto image = presenter->frameImage();
    EXPECT_EQ(image->pixel(15, 25), rgba(0, 255, 0));
    EXPECT_EQ(image->pixel(5, 25), rgba(0, 0, 0));
    EXPECT_EQ(image->pixel(15, 35), rgba(0, 0, 0));
}

TEST_F(PresenterTest, GpuViewShowsItsLastDrawableAndTheTimerDrivesIt) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 64, 32));
    window->setBackingScaleFactor(1.0);
    auto presenter = WindowPresenter::makeOffscreen(window, device);
    auto delegate = std::make_shared<ClearingDelegate>(device->makeCommandQueue());
    auto view = std::make_shared<MTKView>(CGRect(0, 0, 32, 32), device);
    view->setDelegate(delegate);
    view->setDepthStencilPixelFormat(MTLPixelFormat::depth32Float);
    // Paused, so that frames come only from the explicit draw() calls until the timer part.
    view->setPaused(true);
    EXPECT_EQ(view->currentDrawable(), nullptr) << "no window yet";
    window->contentView()->addSubview(view);
    // Joining the window reports the drawable size once, before any frame is drawn.
    ASSERT_EQ(delegate->sizes.size(), 1u);
    EXPECT_EQ(delegate->sizes[0], (CGSize{32, 32}));

    view->draw();
    EXPECT_EQ(delegate->dropped, 0);
    presenter->present();
    auto image = presenter->frameImage();
    EXPECT_EQ(image->pixel(16, 16), rgba(0, 255, 0));
    // x 48 is beyond the view's 32 points, where the window's own background remains.
    EXPECT_EQ(image->pixel(48, 16), rgba(0, 0, 0));

    // A presented drawable reaches the frame without another present().
    delegate->clear = MTLClearColor{1, 0, 0, 1};
    view->draw();
    image = presenter->frameImage();
    EXPECT_EQ(image->pixel(16, 16), rgba(255, 0, 0));

    // The display timer: runs while unpaused in a window.
    view->setPreferredFramesPerSecond(200);
    const int before = delegate->frames;
    view->setPaused(false);
    RunLoop::main()->run(0.1);
    // At 200 frames a second, 0.1 seconds has room for about 20 frames. Asking for at least four
    // leaves slack for a slow machine.
    EXPECT_GT(delegate->frames, before + 3);
    view->setPaused(true);
    const int paused = delegate->frames;
    // The run loop turns again here, so a timer that survived the pause would raise the count.
    RunLoop::main()->run(0.05);
    EXPECT_EQ(delegate->frames, paused);

    // A resize is reported in pixels.
    window->setBackingScaleFactor(2.0);
    view->setFrameSize(CGSize{20, 10});
    // 20 x 10 points at scale 2 are 40 x 20 pixels. Only the last report is compared, whatever the
    // change of scale may have added before it.
    EXPECT_EQ(delegate->sizes.back(), (CGSize{40, 20}));
}

TEST_F(PresenterTest, AStillWindowIsCompositedOnlyAfterAChange) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 32, 16));
    window->setBackingScaleFactor(1.0);
    auto presenter = WindowPresenter::makeOffscreen(window, device);
    auto square = std::make_shared<SquareView>(CGRect(0, 0, 16, 16));
    auto layered = std::make_shared<NSView>(CGRect(16, 0, 16, 16));
    layered->setWantsLayer(true);
    window->contentView()->addSubview(square);
    window->contentView()->addSubview(layered);
    presenter->presentIfNeeded();
    // The first call always has something to show; this frame is where `expected` starts.
    ASSERT_EQ(presenter->compositedFrames(), 1u);

    struct Change {
        const char* name;
        std::function<void()> make;
    };
    // The changes are applied in order to the same window, so each row starts from the state the
    // one before it left. The names also steer the loop: "nothing" and "a layer's colour" are
    // compared as text there, so renaming those rows changes what is checked.
    const Change changes[] = {
        {"nothing", [] {}},
        {"a view needs display", [&] { square->setNeedsDisplay(true); }},
        {"a layer's colour", [&] { layered->layer()->setBackgroundColor(CGColor::rgb(0, 0, 1)); }},
        {"a view moved", [&] { square->setFrameOrigin(CGPoint(0, 8)); }},
        {"a view hidden", [&] { square->setHidden(true); }},
        {"a view removed", [&] { layered->removeFromSuperview(); }},
    };
    std::uint64_t expected = 1;
    for (const auto& change : changes) {
        change.make();
        expected += std::string(change.name) == "nothing" ? 0 : 1;
        // Of three ticks after a change only the first may composite. The count would run ahead if
        // the need to present were not cleared.
        for (int tick = 0; tick < 3; ++tick) {
            presenter->presentIfNeeded();
        }
        EXPECT_EQ(presenter->compositedFrames(), expected) << change.name;
        if (std::string(change.name) == "a layer's colour") {
            // x 24 lies in the layered view, which covers x 16..32.
            EXPECT_EQ(presenter->frameImage()->pixel(24, 8), rgba(0, 0, 255));
        }
    }
    // Moving and hiding the square cost a composite each but reuse its cached picture.
    EXPECT_EQ(square->draws, 2) << "drawn once more, when it needed display";

    // A layer that outlives its view tells nobody.
    auto layer = layered->layer();
    // The last change took the view out of the window. `layer` keeps the layer alive after this,
    // and setting its colour must not reach for the view.
    layered.reset();
    layer->setBackgroundColor(CGColor::rgb(1, 1, 1));
}

TEST_F(PresenterTest, AGpuViewsFirstFrameShowsWithoutAnotherChange) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 16, 16));
    window->setBackingScaleFactor(1.0);
    auto presenter = WindowPresenter::makeOffscreen(window, device);
    auto delegate = std::make_shared<ClearingDelegate>(device->makeCommandQueue());
    auto view = std::make_shared<MTKView>(CGRect(0, 0, 16, 16), device);
    view->setDelegate(delegate);
    view->setPaused(true);
    window->contentView()->addSubview(view);
    // This uses up the need to present that came with adding the view, so the first drawable has
    // to raise it again by itself.
    presenter->presentIfNeeded(); // before the view has any frame
    view->draw();
    presenter->presentIfNeeded();
    EXPECT_EQ(presenter->frameImage()->pixel(8, 8), rgba(0, 255, 0));
    // Later frames are composited as they are presented; the window itself stays still.
    const auto composited = presenter->compositedFrames();
    delegate->clear = MTLClearColor{1, 0, 0, 1};
    view->draw();
    presenter->presentIfNeeded();
    // The one extra frame comes from the drawable being presented; the presentIfNeeded() after it
    // adds none.
    EXPECT_EQ(presenter->compositedFrames(), composited + 1);
    EXPECT_EQ(presenter->frameImage()->pixel(8, 8), rgba(255, 0, 0));
}

TEST_F(PresenterTest, ThreeFramesInFlightBesideTheShownOneNeverLackADrawable) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 8, 8));
    auto presenter = WindowPresenter::makeOffscreen(window, device);
    auto view = std::make_shared<MTKView>(CGRect(0, 0, 8, 8), device);
    window->contentView()->addSubview(view);
    // One frame shown: its drawable is withheld from now on.
    auto shown = presenter->nextDrawable(*view, 8, 8);
    ASSERT_NE(shown, nullptr);
    auto queue = device->makeCommandQueue();
    auto buffer = queue->makeCommandBuffer();
    // Presenting and completing the buffer makes this texture the view's shown one, which the
    // check after the wait confirms.
    buffer->present(shown);
    buffer->commit();
    buffer->waitUntilCompleted();
    ASSERT_EQ(presenter->presentedTexture(*view), shown->texture());
    std::vector<std::shared_ptr<MTLDrawable>> held;
    // With the shown texture this makes four in use at once: one on display and three held here.
    for (int i = 0; i < 3; ++i) {
        auto d = presenter->nextDrawable(*view, 8, 8);
        ASSERT_NE(d, nullptr) << "frame " << i << " in flight";
        // The shown texture must not be handed out again, or a new frame would be drawn into the
        // picture on display.
        EXPECT_NE(d->texture(), shown->texture());
        held.push_back(d);
    }
    // A fourth request while three are held returns null instead of waiting or growing the supply.
    EXPECT_EQ(presenter->nextDrawable(*view, 8, 8), nullptr);
    // The loop's own pointer is gone, so the vector holds the last one and popping it releases the
    // drawable.
    held.pop_back(); // dropped without presenting: its texture is free again
    EXPECT_NE(presenter->nextDrawable(*view, 8, 8), nullptr);
}

// A window whose GPU view is replaced again and again (a saver's canvases) keeps the textures of
// the live view only, and a view made later never shows an older view's frame.
TEST_F(PresenterTest, AReplacedGpuViewsDrawablesGoWithIt) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 16, 16));
    window->setBackingScaleFactor(1.0);
    window->setBackgroundColor(NSColor::colorWithRed(0, 0, 0));
    auto presenter = WindowPresenter::makeOffscreen(window, device);
    auto delegate = std::make_shared<ClearingDelegate>(device->makeCommandQueue());
    // Weak pointers watch the textures without keeping them alive, so expiry shows that nobody
    // else holds them.
    std::vector<std::weak_ptr<MTLTexture>> oldTextures;
    for (int round = 0; round < 5; ++round) {
        auto view = std::make_shared<MTKView>(CGRect(0, 0, 16, 16), device);
        view->setDelegate(delegate);
        view->setPaused(true);
        window->contentView()->addSubview(view);
        // Presents while the view has no frame yet, so each round also covers the step from an
        // empty view to its first drawable.
        presenter->presentIfNeeded();
        view->draw();
        presenter->presentIfNeeded();
        ASSERT_EQ(presenter->frameImage()->pixel(8, 8), rgba(0, 255, 0)) << round;
        oldTextures.push_back(presenter->presentedTexture(*view));
        view->removeFromSuperview();
        // Drops the test's own pointer, as leaving the superview alone would not end the view's
        // life.
        view.reset();
        presenter->presentIfNeeded();
        // The old view's frame is not shown once the view is gone.
        EXPECT_EQ(presenter->frameImage()->pixel(8, 8), rgba(0, 0, 0)) << round;
    }
    // A plain view, perhaps where a GPU view was, shows no drawable either.
    auto plain = std::make_shared<NSView>(CGRect(0, 0, 16, 16));
    window->contentView()->addSubview(plain);
    presenter->presentIfNeeded();
    // A new view can be given the memory of a freed one, so a lookup by address alone could find
    // an old frame here.
    EXPECT_EQ(presenter->presentedTexture(*plain), nullptr);
    for (std::size_t i = 0; i < oldTextures.size(); ++i)
        EXPECT_TRUE(oldTextures[i].expired()) << "the textures of view " << i << " are kept";
}

TEST_F(PresenterTest, CanvasLikeWindowWritesAPng) {
    // A black layer-backed canvas, a GPU view in its left part and a label in the lower right.
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 320, 180));
    window->setBackingScaleFactor(1.0);
    auto presenter = WindowPresenter::makeOffscreen(window, device);
    auto canvas = std::make_shared<NSView>(window->contentRect());
    canvas->setWantsLayer(true);
    canvas->layer()->setBackgroundColor(CGColor::rgb(0, 0, 0, 1));
    canvas->setAutoresizingMask(NSAutoresizingMask::width | NSAutoresizingMask::height);
    window->contentView()->addSubview(canvas);
    auto gpu = std::make_shared<MTKView>(CGRect(20, 20, 140, 140), device);
    auto delegate = std::make_shared<ClearingDelegate>(device->makeCommandQueue());
    delegate->clear = MTLClearColor{0.2, 0.6, 1.0, 1};
    gpu->setDelegate(delegate);
    gpu->setPaused(true);
    canvas->addSubview(gpu);
    auto label = NSTextField::labelWithString("Floxwyn 12.3 secs");
    label->setFont(NSFont::systemFont(20));
    label->setTextColor(NSColor::colorWithRed(0.5, 0, 0));
    label->setWantsLayer(true);
    label->layer()->setBackgroundColor(CGColor::rgb(0xF3 / 255.0, 0xC0 / 255.0, 0x4E / 255.0, 1));
    label->sizeToFit();
    const CGSize size = label->frame().size;
    // Puts the label in the lower right corner: y 0 is the bottom in view coordinates, the last
    // rows of the image.
    label->setFrameOrigin(CGPoint{320 - size.width, 0});
    canvas->addSubview(label);
    gpu->draw();
    presenter->present();

    auto image = presenter->frameImage();
    ASSERT_NE(image, nullptr);
    // The clear colour in bytes: 0.2 * 255 = 51, 0.6 * 255 = 153 and 1.0 gives 255. The point is
    // the middle of the GPU view.
    EXPECT_EQ(image->pixel(90, 90), rgba(51, 153, 255));
    EXPECT_EQ(image->pixel(240, 40), rgba(0, 0, 0));
    EXPECT_EQ(image->pixel(318, 178), rgba(0xF3, 0xC0, 0x4E)) << "label background";
    // Some text pixels are dark red, not the label's yellow.
    bool text = false;
    // The casts cut off fractions, so the scan stays within the label: a height of 24.5 starts at
    // row 156, not 155. This matters because the black canvas around it would also pass the test
    // for dark pixels below.
    for (std::size_t y = 180 - static_cast<std::size_t>(size.height); y < 180; ++y) {
        for (std::size_t x = 320 - static_cast<std::size_t>(size.width); x < 320; ++x) {
            auto p = image->pixel(x, y);
            // Full text colour is about (128, 0, 0) and the background is (243, 192, 78), so the
            // limits accept the text and its darker edges but not the background.
            text = text || (p[0] < 160 && p[1] < 60);
        }
    }
    EXPECT_TRUE(text);

    const auto dir = std::filesystem::temp_directory_path() / "floxwyn-presenter-test";
    std::filesystem::create_directories(dir);
    const auto path = (dir / "window.png").string();
    ASSERT_TRUE(presenter->writePNG(path));
    // Decodes the written file again, so the check covers the encoded pixels and not just the
    // success of the write.
    auto source = CGImageSource::createWithURL(URL::fileURLWithPath(path));
    ASSERT_NE(source, nullptr);
    auto back = source->createImageAtIndex(0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->pixel(90, 90), rgba(51, 153, 255));
    // When the variable is set, the picture is copied to the path it names before the directory is
    // removed.
    if (const char* keep = std::getenv("FLOXWYN_KEEP_PNG")) {
        std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::remove_all(dir);
}

// Takes two corners, not an origin and a size. The clip is always the 100 x 50 window, so an item
// at x 120..140 has nothing left to show. Alpha goes into the colour's fourth component, and the
// key is what the texture lookup is asked about.
presenter::Item sceneItem(presenter::Item::Kind kind, double x0, double y0, double x1, double y1,
                          float alpha = 1, const void* key = nullptr) {
    presenter::Item item;
    item.kind = kind;
    item.x0 = x0;
    item.y0 = y0;
    item.x1 = x1;
    item.y1 = y1;
    item.clipX0 = 0;
    item.clipY0 = 0;
    item.clipX1 = 100;
    item.clipY1 = 50;
    item.color[3] = alpha;
    item.key = key;
    return item;
}

// What a frame of a 100 x 50 window draws: items hidden whole under an opaque one above are left
// out, and the background clear when the window is covered.
TEST(CompositorVisibility, OnlyWhatShowsIsDrawn) {
    using K = presenter::Item::Kind;
    // Only the addresses of these two matter: they serve as distinct keys, and their equal values
    // are never compared.
    const int gpu = 0, other = 0;
    const void* withTexture = &gpu;
    const void* withoutTexture = &other;
    // `drawn` holds indexes into `items` in drawing order, bottom first. `covered` is true when
    // the background need not be cleared.
    struct Case {
        const char* name;
        std::vector<presenter::Item> items;
        std::vector<std::size_t> drawn;
        bool covered;
    };
    // Only a single opaque item can hide another. In the last case the first item spans x 20..80
    // across the seam at 50, so neither half contains it and it stays, while the second, x 40..50,
    // lies inside the left half and goes. The window is not covered there either, although the
    // halves fill it together. A drawable without a texture is left out itself and hides nothing,
    // so the colour below it is still drawn.
    const Case cases[] = {
        {"a canvas: its black layer under a GPU view of the window's size",
         {sceneItem(K::color, 0, 0, 100, 50),
          sceneItem(K::drawable, 0, 0, 100, 50, 1, withTexture)},
         {1},
         true},
        {"the label over the GPU view stays, its canvas's layer goes",
         {sceneItem(K::color, 0, 0, 100, 50), sceneItem(K::drawable, 0, 0, 100, 50, 1, withTexture),
          sceneItem(K::color, 70, 40, 100, 50), sceneItem(K::image, 70, 40, 100, 50)},
         {1, 2, 3},
         true},
        {"a GPU view without a presented frame covers nothing",
         {sceneItem(K::color, 0, 0, 100, 50),
          sceneItem(K::drawable, 0, 0, 100, 50, 1, withoutTexture)},
         {0},
         true},
        {"a GPU view over part of the window",
         {sceneItem(K::color, 0, 0, 100, 50), sceneItem(K::drawable, 0, 0, 60, 50, 1, withTexture)},
         {0, 1},
         true},
        {"a translucent colour hides nothing",
         {sceneItem(K::drawable, 0, 0, 100, 50, 1, withTexture),
          sceneItem(K::color, 0, 0, 100, 50, 0.5f)},
         {0, 1},
         true},
        {"a bitmap hides nothing",
         {sceneItem(K::color, 0, 0, 100, 50, 0.5f), sceneItem(K::image, 0, 0, 100, 50)},
         {0, 1},
         false},
        {"an item clipped away",
         {sceneItem(K::color, 120, 0, 140, 50), sceneItem(K::color, 0, 0, 50, 50)},
         {1},
         false},
        {"two opaque halves each hide only what lies inside one of them",
         {sceneItem(K::color, 20, 10, 80, 40), sceneItem(K::color, 40, 20, 50, 30),
          sceneItem(K::drawable, 0, 0, 50, 50, 1, withTexture),
          sceneItem(K::drawable, 50, 0, 100, 50, 1, withTexture)},
         {0, 2, 3},
         false},
    };
    for (const Case& c : cases) {
        presenter::Scene scene;
        scene.width = 100;
        scene.height = 50;
        scene.items = c.items;
        // Stands in for the presenter's knowledge of which views have a presented frame: only the
        // first key has one.
        const auto visibility =
            presenter::visibleItems(scene, [&](const void* key) { return key == withTexture; });
        EXPECT_EQ(visibility.items, c.drawn) << c.name;
        EXPECT_EQ(visibility.covered, c.covered) << c.name;
    }
}

// A GPU view that fills its window is the frame itself, with nothing composited over it; the
// frame reads the same as when the view's pixels are composited under a label: opaque, in the
// drawable's colours.
TEST_F(PresenterTest, AGpuViewThatFillsItsWindowIsTheFrame) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 64, 32));
    window->setBackingScaleFactor(1.0);
    window->setBackgroundColor(NSColor::colorWithRed(0, 0, 1));
    auto presenter = WindowPresenter::makeOffscreen(window, device);
    auto canvas = std::make_shared<NSView>(window->contentRect());
    canvas->setWantsLayer(true);
    canvas->layer()->setBackgroundColor(CGColor::rgb(1, 1, 1, 1));
    window->contentView()->addSubview(canvas);
    auto gpu = std::make_shared<MTKView>(canvas->bounds(), device);
    auto delegate = std::make_shared<ClearingDelegate>(device->makeCommandQueue());
    // Translucent, as a frame's blending may leave it: the frame is opaque all the same.
    delegate->clear = MTLClearColor{0.2, 0.4, 0.6, 0.5};
    gpu->setDelegate(delegate);
    gpu->setPaused(true);
    canvas->addSubview(gpu);
    // Covers x 48..64 and rows 24..32 of the image, so pixel (60, 30) tells whether the label
    // shows, while (10, 10) is always clear of it.
    auto label = std::make_shared<NSView>(CGRect(48, 0, 16, 8));
    label->setWantsLayer(true);
    label->layer()->setBackgroundColor(CGColor::rgb(1, 0, 0, 1));
    // Hidden at first, which leaves the GPU view as the topmost thing in the window.
    label->setHidden(true);
    canvas->addSubview(label);
    // 0.2, 0.4 and 0.6 times 255. The clear's alpha of 0.5 must neither darken these nor let the
    // white canvas or the blue window through.
    const auto drawablePixel = rgba(51, 102, 153);

    gpu->draw();
    presenter->present();
    auto image = presenter->frameImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), 64u);
    EXPECT_EQ(image->pixel(10, 10), drawablePixel);
    EXPECT_EQ(image->pixel(60, 30), drawablePixel);

    // A frame of the view reaches the window by itself.
    delegate->clear = MTLClearColor{1, 1, 0, 1};
    gpu->draw();
    EXPECT_EQ(presenter->frameImage()->pixel(10, 10), rgba(255, 255, 0));

    // With the label shown the frame is composited: the label over the view's pixels.
    delegate->clear = MTLClearColor{0.2, 0.4, 0.6, 0.5};
    label->setHidden(false);
    gpu->draw();
    // Showing the label changes the window and not just the view's content, so the frame is
    // presented again before it is read.
    presenter->present();
    image = presenter->frameImage();
    EXPECT_EQ(image->pixel(10, 10), drawablePixel);
    EXPECT_EQ(image->pixel(60, 30), rgba(255, 0, 0));
    // The next frames of the view come with the label over them.
    delegate->clear = MTLClearColor{0, 1, 0, 1};
    gpu->draw();
    image = presenter->frameImage();
    EXPECT_EQ(image->pixel(10, 10), rgba(0, 255, 0));
    // No present() came between, so the view's new drawable must have been composited with the
    // label by itself.
    EXPECT_EQ(image->pixel(60, 30), rgba(255, 0, 0));

    // Hidden again: the view alone.
    label->setHidden(true);
    presenter->present();
    // The pixel under the label turns green, the colour of the view's latest frame, without a new
    // draw().
    EXPECT_EQ(presenter->frameImage()->pixel(60, 30), rgba(0, 255, 0));
    // The view gone: the canvas's layer shows.
    gpu->removeFromSuperview();
    presenter->present();
    // White is the canvas's layer; blue here would mean that the canvas was still left out as
    // hidden.
    EXPECT_EQ(presenter->frameImage()->pixel(10, 10), rgba(255, 255, 255));
}

} // namespace
} // namespace plat
