// Both tile canvases painting real Twemoji artwork in offscreen windows at 1920 × 1080,
// 800 × 600 and 960 × 540 points at scale 2: a stub script of emoji tiles and coloured fills,
// and a stub animator's grid with keycap-fallback, blank and empty cells, changing between
// frames. Under a virtual X display the matrix canvas in an X window, captured with xwd, shows
// the offscreen picture. With FLOXWYN_IMAGE_SAMPLES=<folder> the pictures stay there.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "emojis/rendering/BitmapFont.hpp"
#include "platform/appkit/X11Presenter.hpp"
#include "saver/canvas/MatrixAnimatorCanvasView.hpp"
#include "saver/canvas/RenderScriptCanvasView.hpp"
#include "support/DisabledTestChild.hpp"

#include "GridCanvasTestSupport.hpp"

namespace floxwyn {
namespace {

using namespace floxwyn::testing;
using tz::MatrixCoordinate;

// Built once, on the first call, and shared by the animator, the script and the checks. The order
// is part of the contract: entries 0 to 9 are emoji the script draws, and the named indices below
// point at the special entries that follow.
const std::vector<std::optional<emojis::EmojiIdentifier>>& palette() {
    static const std::vector<std::optional<emojis::EmojiIdentifier>> cells{
        grinning,  duck,     pizza,  rocket,  pointing, rainbow, cat,
        sunflower, doughnut, tomato, keycapA, keycapB,  nowhere, std::nullopt};
    return cells;
}
// These have to move with the palette's order. The script also uses keycapAIndex as a bound:
// entries below it hold a value and may be dereferenced, while entry 13 is empty.
constexpr std::int64_t keycapAIndex = 10;
constexpr std::int64_t nowhereIndex = 12;
constexpr std::int64_t emptyIndex = 13;

// Cell (3, 2) in frame 1 gives 3 + 4 + 1 = 8, the doughnut. One frame more raises each index by
// one, modulo 14, so no cell keeps its entry from one frame to the next.
std::int64_t paletteIndex(std::int64_t x, std::int64_t y, std::int64_t frame) {
    return (x + 2 * y + frame) % static_cast<std::int64_t>(palette().size());
}

// Every cell from the palette, shifted by one each step: every cell changes every frame.
class PaletteAnimator final : public MatrixAnimator {
public:
    using MatrixAnimator::MatrixAnimator;
    // The grid follows from the frame number alone and nothing is kept in the animator, so two
    // canvases at the same frame show the same cells.
    void animateStep(EmojiMatrix& matrix, std::int64_t frame) override {
        for (std::int64_t y = 0; y < matrix.size().height; ++y)
            for (std::int64_t x = 0; x < matrix.size().width; ++x)
                matrix.set({x, y}, palette()[static_cast<std::size_t>(paletteIndex(x, y, frame))]);
    }
};

// Emoji tiles, every seventh a coloured fill, over a dark fill of the whole canvas; a band
// across the top in a colour of the step.
class PaletteScript final : public RenderScriptCanvasView_Script {
public:
    // Covers the whole canvas once. The steps repaint only the rows from 1 on and the band, so in
    // row 0 this colour remains visible below the band. It is read back as 26, 26, 64, from 0.1 *
    // 255 = 25.5 and 0.25 * 255 = 63.75.
    void drawInitial(const plat::CGRect&) override {
        const auto size = renderer_.lock()->emojiRendererContext().canvasSize;
        renderer_.lock()->fill(plat::CGRect(0, 0, size.width, size.height),
                               plat::NSColor::colorWithRed(0.1, 0.1, 0.25));
    }
    // The script has no end of its own; the number of steps is set by how many frames a test
    // draws.
    bool hasNextVuelta() override { return true; }
    void drawVuelta(const plat::CGRect&) override {
        auto r = renderer_.lock();
        const auto& tiles = r->emojiRendererContext().tileMatrixDescription;
        // Starts at row 1 and leaves row 0 to the band and the initial fill, which the test checks
        // there.
        for (std::int64_t y = 1; y < tiles.matrixSize.height; ++y)
            for (std::int64_t x = 0; x < tiles.matrixSize.width; ++x) {
                const auto i = paletteIndex(x, y, vuelta_);
                // In step 0, cell (6, 1) has the sum 7 and becomes a fill with hue 8 / 14, while
                // cell (2, 1) has the sum 3 and index 4 and gets an emoji. Indices 10 to 13 are
                // painted in the background colour, which covers what the step before left in that
                // tile.
                if ((x + y + vuelta_) % 7 == 0)
                    r->fillPixel(plat::NSColor::colorWithHue(double(i) / 14.0, 0.8, 0.9),
                                 MatrixCoordinate{x, y});
                else if (i < keycapAIndex)
                    r->drawPixel(emojis::Emoji(*palette()[static_cast<std::size_t>(i)]),
                                 MatrixCoordinate{x, y});
                else
                    r->fillPixel(plat::NSColor::colorWithRed(0.1, 0.1, 0.25),
                                 MatrixCoordinate{x, y});
            }
        // Even steps give a blue-green band, odd ones orange, so the second frame is told apart by
        // the orange. The counter rises only after the band is painted, so tiles and band belong
        // to the same step.
        r->fill(plat::CGRect(0, 0, r->emojiRendererContext().canvasSize.width, 10),
                vuelta_ % 2 ? plat::NSColor::colorWithRed(1, 0.5, 0)
                            : plat::NSColor::colorWithRed(0, 0.8, 0.8));
        ++vuelta_;
    }
    void setup(std::weak_ptr<emojis::EmojiRenderer> renderer) override {
        renderer_ = std::move(renderer);
    }
    std::shared_ptr<emojis::EmojiRenderer> emojiRenderer() const override {
        return renderer_.lock();
    }

private:
    // Set by setup(), which has to come before any drawing. The weak pointer keeps the script from
    // prolonging the renderer's life.
    std::weak_ptr<emojis::EmojiRenderer> renderer_;
    std::int64_t vuelta_ = 0;
};

struct Size {
    double width;
    double height;
    double scale;
};

// Used for both picture names and test names: {960, 540, 2} becomes "960x540@2".
std::string nameOf(const Size& s) {
    return std::to_string(int(s.width)) + "x" + std::to_string(int(s.height)) + "@" +
           std::to_string(int(s.scale));
}

class GridCanvasPictureTest : public GridCanvasTest, public ::testing::WithParamInterface<Size> {
protected:
    // Pixels of the tile (row 0 at the top) of a 40-pixel grid with its origin at (0, 0).
    static int bluishPixels(const plat::CGImage& image, std::int64_t x, std::int64_t y) {
        // Looks at the inner 30 by 30 pixels, 900 in all, and leaves a margin of 5 so that
        // neighbouring tiles cannot add to the count. A pixel counts when its blue exceeds its red
        // by more than 40.
        int n = 0;
        for (std::int64_t py = y * 40 + 5; py < y * 40 + 35; ++py)
            for (std::int64_t px = x * 40 + 5; px < x * 40 + 35; ++px) {
                const auto p = image.pixel(std::size_t(px), std::size_t(py));
                n += p[2] > p[0] + 40 ? 1 : 0;
            }
        return n;
    }
    // Samples every third pixel both ways, 14 by 14 points per tile, and stops at the first that
    // is not exactly opaque black.
    static bool allBlack(const plat::CGImage& image, std::int64_t x, std::int64_t y) {
        for (std::int64_t py = y * 40; py < y * 40 + 40; py += 3)
            for (std::int64_t px = x * 40; px < x * 40 + 40; px += 3)
                if (image.pixel(std::size_t(px), std::size_t(py)) != Pixel{0, 0, 0, 255})
                    return false;
        return true;
    }
    // Compares every second pixel both ways, a quarter of the picture. Both images must have the
    // same size, as b is read at a's coordinates. The callers' limit of width * height / 40 is
    // thus a tenth of the samples.
    static int differing(const plat::CGImage& a, const plat::CGImage& b) {
        int n = 0;
        for (std::size_t y = 0; y < a.height(); y += 2)
            for (std::size_t x = 0; x < a.width(); x += 2)
                n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return n;
    }
    // The first column of row y whose palette entry at that frame is the given one.
    static std::int64_t columnOf(std::int64_t entry, std::int64_t y, std::int64_t frame) {
        // Solves paletteIndex for x. The difference may be negative, and C++ keeps the sign in a
        // remainder, hence the added n: for entry 0, row 2, frame 1 it is -5, which becomes column
        // 9, and 9 + 4 + 1 = 14 leads back to entry 0. The result is below 14, within the 20
        // columns of the narrowest picture.
        const auto n = static_cast<std::int64_t>(palette().size());
        return (((entry - 2 * y - frame) % n) + n) % n;
    }
};

TEST_P(GridCanvasPictureTest, AStubAnimatorsGridWithFallbackAndBlankCells) {
    const Size size = GetParam();
    openWindow(size.width, size.height, size.scale);
    auto canvas = CanvasView::make<MatrixAnimatorCanvasView>(
        window->contentView()->bounds(), size.scale, CanvasViewType::screenSaverRegular, "Grid",
        managers, twemoji, 40.0f,
        std::make_shared<PaletteAnimator>(managers, SaverTiming::sixtyFps));
    window->contentView()->addSubview(canvas);
    // The pixel helpers assume that tile (0, 0) starts at the picture's corner; with another
    // origin they would measure across tile borders.
    ASSERT_EQ(canvas->tileMatrixDescription.origin, (plat::CGPoint{0, 0}));
    const auto first = frames(*canvas, 1);
    keep("matrix-" + nameOf(size) + "-frame0.png");
    const auto second = frames(*canvas, 1);
    keep("matrix-" + nameOf(size) + "-frame1.png");
    EXPECT_GT(differing(*first, *second), int(first->width() * first->height() / 40))
        << "every cell changed";
    // The expected columns move with the frame: the keycap of row 0 is in column 10 in frame 0 and
    // in column 9 in frame 1. Each picture is thus checked against its own step.
    for (std::int64_t frame = 0; frame < 2; ++frame) {
        const auto& image = frame == 0 ? *first : *second;
        for (std::int64_t y = 0; y < 3; ++y) {
            SCOPED_TRACE("frame " + std::to_string(frame) + ", row " + std::to_string(y));
            EXPECT_GT(bluishPixels(image, columnOf(keycapAIndex, y, frame), y), 300)
                << "the blue keycap of the fallback brand";
            // An emoji for which nothing is drawn and a cell without an emoji both have to leave
            // the plain black background.
            EXPECT_TRUE(allBlack(image, columnOf(nowhereIndex, y, frame), y));
            EXPECT_TRUE(allBlack(image, columnOf(emptyIndex, y, frame), y));
            EXPECT_FALSE(allBlack(image, columnOf(0, y, frame), y)) << "a Twemoji emoji";
        }
    }
}

TEST_P(GridCanvasPictureTest, AStubScriptOfEmojiAndColouredFills) {
    const Size size = GetParam();
    openWindow(size.width, size.height, size.scale);
    const auto points = window->contentView()->bounds().size;
    emojis::EmojiRendererContext context(
        points, size.scale,
        tz::TileMatrixDescription::fromFrameSize(
            points, plat::CGSize{40, 40}, tz::TileMatrixDescription::TilePlacement::centered),
        emojis::BitmapFont("Plain", 1, 0, 0, false, {}), plat::NSColor::black(),
        emojis::EmojiRotation::none);
    auto canvas = CanvasView::make<RenderScriptCanvasView>(
        window->contentView()->bounds(), CanvasViewType::screenSaverRegular, "Script", managers,
        SaverSettingsLinesData(), std::make_shared<PaletteScript>(), context, twemoji);
    window->contentView()->addSubview(canvas);
    const auto first = frames(*canvas, 1);
    keep("script-" + nameOf(size) + "-frame0.png");
    const auto second = frames(*canvas, 1);
    keep("script-" + nameOf(size) + "-frame1.png");
    EXPECT_GT(differing(*first, *second), int(first->width() * first->height() / 40));
    // The band across the top, in frame 1's orange, at every scale 10 points high.
    const auto band = static_cast<std::size_t>(10 * size.scale);
    // The band's last row is orange and the next is not: rows 19 and 20 at scale 2, rows 9 and 10
    // at scale 1. The green value 128 comes from 0.5 * 255 = 127.5, and the tolerance takes up the
    // rounding.
    EXPECT_TRUE(near(second->pixel(3, band - 1), Pixel{255, 128, 0, 255}, 3));
    EXPECT_FALSE(near(second->pixel(3, band), Pixel{255, 128, 0, 255}, 3));
    // Row 0 keeps the initial dark fill below the band.
    EXPECT_TRUE(near(second->pixel(std::size_t(20 * size.scale), std::size_t(30 * size.scale)),
                     Pixel{26, 26, 64, 255}, 2));
}

INSTANTIATE_TEST_SUITE_P(Sizes, GridCanvasPictureTest,
                         ::testing::Values(Size{1920, 1080, 1}, Size{800, 600, 1},
                                           Size{960, 540, 2}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "960x540@2" becomes "960x540_2".
                             auto name = nameOf(info.param);
                             for (char& c : name)
                                 if (c == '@')
                                     c = '_';
                             return name;
                         });

// The XWD file of a window: its big-endian header, colour map entries, then ZPixmap rows.
std::shared_ptr<plat::CGImage> readXwd(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    // Reads the 32-bit word number i, highest byte first, without a bounds check. It may be used
    // only after the size test below; the highest index read is 19, which ends at byte 80 of the
    // required 100.
    const auto word = [&](std::size_t i) {
        const std::uint8_t* p = bytes.data() + 4 * i;
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
               std::uint32_t(p[3]);
    };
    if (bytes.size() < 100)
        return nullptr;
    // Words of the XWD header by position. The header size includes the window name that follows
    // the fixed fields, so it has to be read from the file and cannot be assumed.
    const std::uint32_t headerSize = word(0), format = word(2), width = word(4), height = word(5),
                        byteOrder = word(7), bitsPerPixel = word(11), bytesPerLine = word(12),
                        colours = word(19);
    const std::size_t pixels = headerSize + 12u * colours;
    // Format 2 is ZPixmap, whole pixels in sequence. Other formats, other pixel sizes and files
    // cut short give null, so the loop below stays within the bytes that were read.
    if (format != 2 || bitsPerPixel != 32 ||
        bytes.size() < pixels + std::size_t(bytesPerLine) * height)
        return nullptr;
    std::vector<std::uint8_t> rgba;
    rgba.reserve(std::size_t(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            // Rows are bytesPerLine apart, which may be more than 4 * width when they are padded.
            const std::uint8_t* p = bytes.data() + pixels + std::size_t(y) * bytesPerLine + 4 * x;
            // A byte order of 0 means lowest byte first: the bytes 4E C0 F3 00 make 0x00F3C04E,
            // from which red F3, green C0 and blue 4E are taken. The top byte is unused, and alpha
            // is set to 255, so premultiplied and plain values are the same.
            const std::uint32_t v = byteOrder == 0 ? (p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24)
                                                   : (p[3] | p[2] << 8 | p[1] << 16 | p[0] << 24);
            rgba.insert(rgba.end(),
                        {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v), 255});
        }
    return plat::CGImage::fromPremultipliedRGBA(width, height, std::move(rgba));
}

class GridCanvasX11Test : public CanvasTestBundle {
protected:
    // Declared before cacheHome, whose initialiser reads this folder's path.
    plat::testing::ScratchFolder caches;
    plat::testing::ScopedEnvironment cacheHome{"XDG_CACHE_HOME", caches.path().string()};
};

TEST_F(GridCanvasX11Test, TheMatrixCanvasInAnXWindowShowsTheOffscreenPicture) {
    if (!std::getenv("DISPLAY")) {
        GTEST_SKIP() << "DISPLAY is not set";
    }
    // The connection comes before the device, so that the device runs on this display.
    auto connection = plat::X11Connection::open();
    ASSERT_NE(connection, nullptr);
    const auto device = plat::MTLCreateSystemDefaultDevice();
    ASSERT_NE(device, nullptr);
    const auto managers = gridManagers(device);

    // Used for both windows, so that they differ only in how they are presented. Two draws bring
    // each canvas to the same step of its own animator.
    const auto paint = [&](const std::shared_ptr<plat::NSWindow>& window) {
        auto canvas = CanvasView::make<MatrixAnimatorCanvasView>(
            window->contentView()->bounds(), 1.0, CanvasViewType::screenSaverRegular, "Grid",
            managers, twemoji, 40.0f,
            std::make_shared<PaletteAnimator>(managers, SaverTiming::sixtyFps));
        window->contentView()->addSubview(canvas);
        for (int i = 0; i < 2; ++i)
            canvas->mtkView->draw();
        // An empty buffer committed last to the canvas's queue: buffers of one queue execute in
        // order, so once this one completes, the draws before it are finished and the picture can
        // be presented.
        auto last = canvas->commandQueue->makeCommandBuffer();
        last->commit();
        last->waitUntilCompleted();
        return canvas;
    };
    auto offscreenWindow = std::make_shared<plat::NSWindow>(plat::CGRect(0, 0, 400, 240));
    offscreenWindow->setBackingScaleFactor(1.0);
    auto offscreen = plat::WindowPresenter::makeOffscreen(offscreenWindow, device);
    ASSERT_NE(offscreen, nullptr);
    auto offscreenCanvas = paint(offscreenWindow);
    offscreen->present();
    const auto expected = offscreen->frameImage();
    ASSERT_NE(expected, nullptr);

    // The position may differ, but size and scale must equal those of the offscreen window,
    // because the pictures are compared pixel by pixel.
    auto shownWindow = std::make_shared<plat::NSWindow>(plat::CGRect(600, 400, 400, 240));
    shownWindow->setBackingScaleFactor(1.0);
    auto x11 = plat::X11WindowPresenter::make(shownWindow, device, connection);
    // The device may have been started earlier in this process without this display. The test then
    // tries a run in a process of its own and, if that took place, has nothing left to do here.
    if (!x11) {
        if (floxwyn_test::runThisTestInAProcessOfItsOwn())
            return;
        GTEST_SKIP() << "the GPU device was started without this X display";
    }
    auto shownCanvas = paint(shownWindow);
    const auto path = (scratch.path() / "matrix-x11.xwd").string();
    char id[32];
    std::snprintf(id, sizeof id, "0x%llx", static_cast<unsigned long long>(x11->xWindow()));
    std::shared_ptr<plat::CGImage> shot;
    // Starts at -1 so that the loop is entered, and so that 0 can come only from a real
    // comparison.
    int differingPixels = -1;
    // The X server works asynchronously, so an early capture may not show the picture yet. Each
    // attempt presents again, captures and counts afresh, up to 40 times, and the first match ends
    // the loop. A failing xwd or an unreadable file ends the test at once.
    for (int attempt = 0; attempt < 40 && differingPixels != 0; ++attempt) {
        x11->present();
        connection->dispatchPendingEvents();
        const std::string command = "xwd -silent -id " + std::string(id) + " -out '" + path + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        shot = readXwd(path);
        ASSERT_NE(shot, nullptr) << "an XWD file of 32-bit pixels";
        ASSERT_EQ(shot->width(), 400u);
        ASSERT_EQ(shot->height(), 240u);
        differingPixels = 0;
        for (std::size_t y = 0; y < 240; ++y)
            for (std::size_t x = 0; x < 400; ++x)
                differingPixels += near(shot->pixel(x, y), expected->pixel(x, y), 2) ? 0 : 1;
    }
    EXPECT_EQ(differingPixels, 0)
        << "pixels of the X window that differ from the offscreen picture";
    // The scratch folder holds the last capture only for the test, so it is copied out;
    // overwriting lets a later run reuse the same folder.
    if (const char* dir = std::getenv("FLOXWYN_IMAGE_SAMPLES")) {
        offscreen->writePNG((std::filesystem::path(dir) / "matrix-x11-offscreen.png").string());
        std::filesystem::copy_file(path, std::filesystem::path(dir) / "matrix-x11.xwd",
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

} // namespace
} // namespace floxwyn
