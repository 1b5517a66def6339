// A canvas-like window: a black layer-backed view holding a GPU view that draws instanced
// textured quads from a 2-D array texture, and a label. Composited offscreen and, under a
// virtual X display, in an X window; both pictures must agree.
//
// FLOXWYN_KEEP_PICTURES=DIR keeps the pictures (canvas-window.png, x11-screenshot.png) there.

#include <gtest/gtest.h>

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/appkit/MTKView.hpp"
#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/WindowPresenter.hpp"
#include "platform/appkit/X11Presenter.hpp"
#include "platform/gpu/Metal.hpp"
#include "platform/graphics/Graphics.hpp"
#include "support/DisabledTestChild.hpp"
#include "support/InstancedQuadLibrary.hpp"

namespace plat {
namespace {

using floxwyn::testsupport::Quad;

using Pixel = std::array<std::uint8_t, 4>;
// An even number, so each tile splits into two halves of 8 rows.
constexpr std::size_t tileSize = 16;
// Slices: red, green, blue, and yellow over magenta (top half first).
constexpr std::array<Pixel, 4> tileTops{
    {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}}};
// The first three slices match their tops, so the fourth alone shows whether a tile is drawn
// upside down.
constexpr std::array<Pixel, 4> tileBottoms{
    {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 0, 255, 255}}};

// Builds the texture and pipeline once, then encodes the same frame on each draw. The counters
// tell a test whether a frame was finished or given up for want of a render pass.
class TilesDelegate : public MTKViewDelegate {
public:
    explicit TilesDelegate(const std::shared_ptr<MTLDevice>& device)
        : queue_(device->makeCommandQueue()) {
        MTLTextureDescriptor descriptor;
        descriptor.textureType = MTLTextureType::type2DArray;
        descriptor.width = descriptor.height = tileSize;
        descriptor.arrayLength = tileTops.size();
        tiles_ = device->makeTexture(descriptor);
        for (std::size_t s = 0; s < tileTops.size(); ++s) {
            std::vector<std::uint8_t> bytes;
            for (std::size_t y = 0; y < tileSize; ++y) {
                // Row 0 is the top of the tile, so rows 0 to 7 take the top colour and rows 8 to
                // 15 the bottom one.
                const Pixel& p = y < tileSize / 2 ? tileTops[s] : tileBottoms[s];
                for (std::size_t x = 0; x < tileSize; ++x) {
                    bytes.insert(bytes.end(), p.begin(), p.end());
                }
            }
            // Each slice is uploaded separately at mipmap level 0. A row is 16 x 4 = 64 bytes and
            // a whole slice 16 x 64 = 1024.
            tiles_->replace(makeRegion2D(0, 0, tileSize, tileSize), 0, s, bytes.data(),
                            tileSize * 4, tileSize * tileSize * 4);
        }
        auto library = device->makeLibrary(floxwyn::testsupport::instancedQuadLibrary);
        MTLRenderPipelineDescriptor pipeline;
        pipeline.vertexFunction = library->makeFunction("v_quads");
        pipeline.fragmentFunction = library->makeFunction("f_quads");
        // The pipeline's formats must match the attachments of the pass it is used in. The depth
        // format therefore has to stay equal to the one set on the view in makeCanvasWindow.
        pipeline.colorAttachments[0].pixelFormat = MTLPixelFormat::bgra8Unorm;
        pipeline.depthAttachmentPixelFormat = MTLPixelFormat::depth32Float;
        pipeline_ = device->makeRenderPipelineState(pipeline);
    }

    // Nothing to update: the quads are given in normalized coordinates and scale with the
    // drawable.
    void drawableSizeWillChange(MTKView&, CGSize) override {}
    void draw(MTKView& view) override {
        // Without a pass there is nothing to draw into. The frame is counted as dropped, so a test
        // can tell it from one that was drawn.
        auto pass = view.currentRenderPassDescriptor();
        if (!pass) {
            ++dropped;
            return;
        }
        // 0.25 x 255 is 63.75, which is stored as 64, the value the picture check expects.
        pass->colorAttachments[0].clearColor = MTLClearColor{0, 0.25, 0.25, 1};
        auto buffer = queue_->makeCommandBuffer();
        auto encoder = buffer->makeRenderCommandEncoder(pass);
        encoder->setRenderPipelineState(pipeline_);
        // A 2 x 2 grid with gaps: slices 0 1 on top, 2 3 below.
        const std::array<Quad, 4> quads{{{{-0.9f, 0.1f, -0.1f, 0.9f}, {0, 0, 0, 0}},
                                         {{0.1f, 0.1f, 0.9f, 0.9f}, {1, 0, 0, 0}},
                                         {{-0.9f, -0.9f, -0.1f, -0.1f}, {2, 0, 0, 0}},
                                         {{0.1f, -0.9f, 0.9f, -0.1f}, {3, 0, 0, 0}}}};
        encoder->setVertexBytes(quads.data(), sizeof(quads), 1);
        encoder->setFragmentTexture(tiles_, 0);
        // Six vertices make the two triangles of one quad, and each of the four instances takes
        // its rectangle and slice from the array.
        encoder->drawPrimitives(MTLPrimitiveType::triangle, 0, 6, quads.size());
        encoder->endEncoding();
        // Presentation has to be requested before the commit, since a committed buffer accepts no
        // more work.
        buffer->present(view.currentDrawable());
        buffer->commit();
        // Waiting here means the pixels are finished when draw returns, so a test can composite
        // the window straight away.
        buffer->waitUntilCompleted();
        ++frames;
    }
    int frames = 0;
    int dropped = 0;

private:
    std::shared_ptr<MTLCommandQueue> queue_;
    std::shared_ptr<MTLTexture> tiles_;
    std::shared_ptr<MTLRenderPipelineState> pipeline_;
};

constexpr std::size_t windowWidth = 160;
constexpr std::size_t windowHeight = 96;

// Keeps the parts a test needs after setup: the view to draw, the delegate whose counters it reads
// and the label whose size decides where pixels are checked.
struct CanvasWindow {
    std::shared_ptr<NSWindow> window;
    std::shared_ptr<MTKView> gpu;
    std::shared_ptr<TilesDelegate> delegate;
    std::shared_ptr<NSTextField> label;
};

// Window background grey, so that the canvas's black shows it is there.
CanvasWindow makeCanvasWindow(const std::shared_ptr<MTLDevice>& device,
                              CGPoint origin = CGPoint{0, 0}) {
    CanvasWindow w;
    w.window = std::make_shared<NSWindow>(CGRect(origin.x, origin.y, windowWidth, windowHeight));
    // At scale 1 a point is a pixel, so the checks can use the layout's numbers as pixel
    // positions.
    w.window->setBackingScaleFactor(1.0);
    w.window->setBackgroundColor(NSColor::colorWithRed(0.5, 0.5, 0.5));
    auto canvas = std::make_shared<NSView>(w.window->contentRect());
    canvas->setWantsLayer(true);
    canvas->layer()->setBackgroundColor(CGColor::rgb(0, 0, 0, 1));
    // The canvas fills the content view and keeps filling it if the window is resized.
    canvas->setAutoresizingMask(NSAutoresizingMask::width | NSAutoresizingMask::height);
    w.window->contentView()->addSubview(canvas);

    // Pixels x 8..104, rows 8..88 from the top.
    w.gpu = std::make_shared<MTKView>(CGRect(8, 8, 96, 80), device);
    // Matches the depth format of the delegate's pipeline.
    w.gpu->setDepthStencilPixelFormat(MTLPixelFormat::depth32Float);
    // While paused the view does not draw on its own timer, so the frame count reflects the test's
    // own calls to draw.
    w.gpu->setPaused(true);
    w.delegate = std::make_shared<TilesDelegate>(device);
    w.gpu->setDelegate(w.delegate);
    canvas->addSubview(w.gpu);

    w.label = NSTextField::labelWithString("Floxwyn");
    w.label->setFont(NSFont::systemFont(11));
    w.label->setTextColor(NSColor::colorWithRed(0.5, 0, 0));
    w.label->setWantsLayer(true);
    // Dividing the byte values by 255 makes the colour come back as exactly those bytes in the
    // picture.
    w.label->layer()->setBackgroundColor(CGColor::rgb(0xF3 / 255.0, 0xC0 / 255.0, 0x4E / 255.0, 1));
    // The label must have its final size before its width is used to place it against the right
    // edge.
    w.label->sizeToFit();
    const CGSize size = w.label->frame().size;
    // The canvas is not flipped, so y 0 puts the label at the bottom of the window.
    w.label->setFrameOrigin(CGPoint{windowWidth - size.width, 0});
    canvas->addSubview(w.label);
    return w;
}

void keepPicture(const std::shared_ptr<CGImage>& image, const char* name) {
    const char* dir = std::getenv("FLOXWYN_KEEP_PICTURES");
    // Keeping pictures is optional: with no directory set, or no image, nothing is written and
    // nothing fails.
    if (!dir || !image) {
        return;
    }
    const auto path = (std::filesystem::path(dir) / name).string();
    auto destination = CGImageDestination::createWithURL(URL::fileURLWithPath(path), kUTTypePNG, 1);
    ASSERT_NE(destination, nullptr);
    destination->addImage(image);
    // Finalizing is what writes the file, so its result decides whether the picture was kept.
    EXPECT_TRUE(destination->finalize()) << path;
}

Pixel opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {r, g, b, 255};
}

// Every part of the window where it belongs, by pixels (rows from the top).
void expectCanvasPicture(const CGImage& image, const CGSize& labelSize) {
    // The size comes first because the fixed positions below assume it. A failed assertion leaves
    // this helper, not the test that called it.
    ASSERT_EQ(image.width(), windowWidth);
    ASSERT_EQ(image.height(), windowHeight);
    // The black canvas outside the GPU view and the label, at all four corners' sides.
    EXPECT_EQ(image.pixel(1, 1), opaque(0, 0, 0));
    EXPECT_EQ(image.pixel(130, 20), opaque(0, 0, 0));
    EXPECT_EQ(image.pixel(4, 94), opaque(0, 0, 0));
    // Two pixels past the GPU view, whose right edge is at 104.
    EXPECT_EQ(image.pixel(106, 50), opaque(0, 0, 0));
    // The GPU view's clear colour between the quads and along its edges.
    EXPECT_EQ(image.pixel(56, 48), opaque(0, 64, 64));
    // The quads start a twentieth of the view in from its edges, about 5 pixels across and 4 down,
    // so these points near the corners still show the clear colour.
    EXPECT_EQ(image.pixel(9, 9), opaque(0, 64, 64));
    EXPECT_EQ(image.pixel(102, 86), opaque(0, 64, 64));
    // Quads: red top left, green top right, blue bottom left, yellow over magenta bottom right.
    EXPECT_EQ(image.pixel(32, 28), opaque(255, 0, 0));
    EXPECT_EQ(image.pixel(80, 28), opaque(0, 255, 0));
    EXPECT_EQ(image.pixel(32, 68), opaque(0, 0, 255));
    // The lower quads cover rows 52 to 84, so a tile's halves meet at row 68. Row 58 lies in the
    // upper half and row 78 in the lower.
    EXPECT_EQ(image.pixel(80, 58), opaque(255, 255, 0)) << "the slice's top row is up";
    EXPECT_EQ(image.pixel(80, 78), opaque(255, 0, 255));
    // The label in the lower-right corner: its yellow background with dark red text in it.
    const auto labelX = windowWidth - static_cast<std::size_t>(labelSize.width);
    // Counted from the top: the label sits on the bottom edge, so its first row is the window's
    // height less its own.
    const auto labelY = windowHeight - static_cast<std::size_t>(labelSize.height);
    EXPECT_EQ(image.pixel(windowWidth - 1, windowHeight - 1), opaque(0xF3, 0xC0, 0x4E));
    EXPECT_EQ(image.pixel(labelX, labelY), opaque(0xF3, 0xC0, 0x4E));
    // One pixel up and left of the label is canvas again, which fixes the label's corner from both
    // sides.
    EXPECT_EQ(image.pixel(labelX - 1, labelY - 1), opaque(0, 0, 0));
    int text = 0;
    for (std::size_t y = labelY; y < windowHeight; ++y) {
        for (std::size_t x = labelX; x < windowWidth; ++x) {
            const auto p = image.pixel(x, y);
            // The text colour has a red of about 128 and the background one of 243, so a limit of
            // 160 takes in the glyphs and their darker edges but not the background.
            text += p[0] < 160 && p[1] < 60 && p[2] < 60 ? 1 : 0;
        }
    }
    EXPECT_GT(text, 10) << "dark red glyph pixels in the label";
}

TEST(CanvasWindow, OffscreenPictureShowsCanvasQuadsAndLabel) {
    auto device = MTLCreateSystemDefaultDevice();
    if (!device) {
        GTEST_SKIP() << "no OpenGL 4.5 device";
    }
    auto w = makeCanvasWindow(device);
    auto presenter = WindowPresenter::makeOffscreen(w.window, device);
    ASSERT_NE(presenter, nullptr);
    const CGSize labelSize = w.label->frame().size;
    // A width of at most 54 puts the label's left edge at 106 or further right, beyond the GPU
    // view's edge at 104.
    ASSERT_LE(labelSize.width, 54) << "the label must stay clear of the GPU view";
    ASSERT_LE(labelSize.height, 20);

    // The view must have drawn before the window is composited, or there would be no quads to
    // show.
    w.gpu->draw();
    EXPECT_EQ(w.delegate->frames, 1);
    EXPECT_EQ(w.delegate->dropped, 0);
    presenter->present();
    auto image = presenter->frameImage();
    ASSERT_NE(image, nullptr);
    expectCanvasPicture(*image, labelSize);

    // The PNG file holds the same picture.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("floxwyn-canvas-window-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "window.png").string();
    ASSERT_TRUE(presenter->writePNG(path));
    auto source = CGImageSource::createWithURL(URL::fileURLWithPath(path));
    ASSERT_NE(source, nullptr);
    auto back = source->createImageAtIndex(0);
    ASSERT_NE(back, nullptr);
    // Reading the file back and running the same checks covers both the encoding and the row
    // order.
    expectCanvasPicture(*back, labelSize);
    std::filesystem::remove_all(dir);
    keepPicture(image, "canvas-window.png");
}

// A capture of the root window's rectangle: what the X display shows there.
std::shared_ptr<CGImage> captureRoot(Display* display, int x, int y, std::size_t width,
                                     std::size_t height) {
    // Read from the root window, the rectangle includes the visible parts of the windows on top of
    // it, so this is the picture on the display and not the presenter's own buffer.
    XImage* shot =
        XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!shot) {
        return nullptr;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(width * height * 4);
    for (std::size_t row = 0; row < height; ++row) {
        for (std::size_t column = 0; column < width; ++column) {
            const unsigned long p =
                XGetPixel(shot, static_cast<int>(column), static_cast<int>(row));
            // The shifts expect red, green and blue in bits 16 to 23, 8 to 15 and 0 to 7: a pixel
            // of 0xF3C04E gives 0xF3, 0xC0 and 0x4E.
            bytes.push_back(static_cast<std::uint8_t>((p & shot->red_mask) >> 16));
            bytes.push_back(static_cast<std::uint8_t>((p & shot->green_mask) >> 8));
            bytes.push_back(static_cast<std::uint8_t>(p & shot->blue_mask));
            // The capture's alpha is not used. With full opacity, premultiplied and plain colours
            // are the same.
            bytes.push_back(255);
        }
    }
    // Freed after the last read, since the loop takes both the pixels and the colour masks from
    // it.
    XDestroyImage(shot);
    return CGImage::fromPremultipliedRGBA(width, height, std::move(bytes));
}

// A pixel counts once however many of its channels differ, and alpha is ignored. With a tolerance
// of 2, 64 against 66 is equal and 64 against 67 is not. The second image must be at least as
// large as the first.
int differingPixels(const CGImage& a, const CGImage& b, int tolerance) {
    int differing = 0;
    for (std::size_t y = 0; y < a.height(); ++y) {
        for (std::size_t x = 0; x < a.width(); ++x) {
            const auto p = a.pixel(x, y), q = b.pixel(x, y);
            for (std::size_t i = 0; i < 3; ++i) {
                if (std::abs(int(p[i]) - int(q[i])) > tolerance) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return differing;
}

TEST(CanvasWindow, X11WindowShowsTheOffscreenPicture) {
    if (!std::getenv("DISPLAY")) {
        GTEST_SKIP() << "DISPLAY is not set";
    }
    // The connection comes before the device, so that the device runs on this display.
    auto connection = X11Connection::open();
    ASSERT_NE(connection, nullptr);
    auto device = MTLCreateSystemDefaultDevice();
    ASSERT_NE(device, nullptr);

    auto offscreenWindow = makeCanvasWindow(device);
    auto offscreen = WindowPresenter::makeOffscreen(offscreenWindow.window, device);
    ASSERT_NE(offscreen, nullptr);
    offscreenWindow.gpu->draw();
    offscreen->present();
    auto expected = offscreen->frameImage();
    ASSERT_NE(expected, nullptr);
    // The reference is checked by itself first, so two pictures that agree on the same mistake do
    // not pass.
    expectCanvasPicture(*expected, offscreenWindow.label->frame().size);

    // Away from the corners where other display tests put their windows.
    const CGPoint origin{600, 400};
    // Built by the same function on the same device, so the origin is the one difference in setup
    // between the two windows.
    auto shown = makeCanvasWindow(device, origin);
    auto x11 = X11WindowPresenter::make(shown.window, device, connection);
    if (!x11) {
        // A device already running in this process may not belong to this display. When the helper
        // reports that it ran the test in a separate process, this run has nothing left to do;
        // otherwise the test is skipped.
        if (floxwyn_test::runThisTestInAProcessOfItsOwn())
            return;
        GTEST_SKIP() << "the GPU device was started without this X display";
    }
    shown.gpu->draw();
    EXPECT_EQ(shown.delegate->dropped, 0);
    x11->present();

    // Frames run y up from the root window's lower-left corner.
    auto* display = static_cast<Display*>(connection->display());
    const int rootHeight = DisplayHeight(display, DefaultScreen(display));
    // X counts rows down from the top, so the origin is turned over. On a display 1080 rows high,
    // the window's top row is 1080 - 400 - 96 = 584.
    const int top = rootHeight - static_cast<int>(origin.y) - static_cast<int>(windowHeight);
    std::shared_ptr<CGImage> screenshot;
    // No comparison has been made yet; -1 lets the loop start and could not pass for a match.
    int differing = -1;
    // The window may take a moment to appear, so the picture is compared up to 40 times with 25
    // milliseconds between tries, just under a second of waiting. A match ends the loop early.
    for (int attempt = 0; attempt < 40 && differing != 0; ++attempt) {
        if (attempt > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            // Presented again because a frame sent before the window was visible may not have
            // reached the screen.
            x11->present();
        }
        // Waits until the server has handled the requests sent so far, so the capture does not run
        // ahead of them.
        XSync(display, False);
        screenshot =
            captureRoot(display, static_cast<int>(origin.x), top, windowWidth, windowHeight);
        ASSERT_NE(screenshot, nullptr);
        // A difference of up to 2 in a channel is accepted as rounding between the two paths.
        differing = differingPixels(*screenshot, *expected, 2);
    }
    EXPECT_EQ(differing, 0) << "pixels of the X display that differ from the offscreen picture";
    expectCanvasPicture(*screenshot, shown.label->frame().size);
    keepPicture(expected, "canvas-window.png");
    keepPicture(screenshot, "x11-screenshot.png");
}

} // namespace
} // namespace plat
