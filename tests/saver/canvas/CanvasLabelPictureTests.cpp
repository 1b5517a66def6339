// A canvas that shows its information label, in a window composited headless, as the saver's
// windows are: the label's constraints are solved in the window's pass before presenting.
//
// FLOXWYN_KEEP_PICTURES=DIR keeps the pictures (canvas-label.png, canvas-label-resized.png).

#include "saver/canvas/CanvasView.hpp"

#include "CanvasTestSupport.hpp"

#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/WindowPresenter.hpp"
#include "platform/gpu/Metal.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using floxwyn::CanvasView;
using floxwyn::CanvasViewType;
using plat::CGRect;
using Pixel = std::array<std::uint8_t, 4>;

// The frame loop's label, as a Metal canvas shows it with "d" and "i" pressed.
class LabelledCanvas final : public CanvasView {
public:
    using CanvasView::CanvasView;
    std::vector<std::string> cv_getInfoLabelStrings() const override { return {"Probe canvas"}; }
};

class CanvasLabelPictureTest : public floxwyn::testing::CanvasTestBundle {
protected:
    void SetUp() override {
        CanvasTestBundle::SetUp();
        device = plat::MTLCreateSystemDefaultDevice();
        if (!device) {
            GTEST_SKIP() << "no OpenGL 4.5 device";
        }
    }

    std::shared_ptr<plat::CGImage> presentAndKeep(plat::WindowPresenter& presenter,
                                                  const char* name) {
        presenter.present();
        auto image = presenter.frameImage();
        const char* dir = std::getenv("FLOXWYN_KEEP_PICTURES");
        const std::string path =
            ((dir ? std::filesystem::path(dir) : scratch.path()) / name).string();
        EXPECT_TRUE(presenter.writePNG(path)) << path;
        return image;
    }

    std::shared_ptr<plat::MTLDevice> device;
};

constexpr Pixel yellow{0xF3, 0xC0, 0x4E, 255};
constexpr Pixel black{0, 0, 0, 255};

// Rows from the top: the label's yellow rectangle ends at the lower right corner and has dark
// red text inside; everything else is the black canvas.
void expectLabelInTheCorner(const plat::CGImage& image, const plat::CGSize& label) {
    const auto w = image.width(), h = image.height();
    const auto lw = static_cast<std::size_t>(label.width);
    const auto lh = static_cast<std::size_t>(label.height);
    EXPECT_EQ(image.pixel(w - 1, h - 1), yellow) << "the lower right corner";
    EXPECT_EQ(image.pixel(w - lw, h - lh), yellow) << "the label's top left corner";
    EXPECT_EQ(image.pixel(w - lw - 1, h - 1), black) << "left of the label";
    EXPECT_EQ(image.pixel(w - 1, h - lh - 1), black) << "above the label";
    EXPECT_EQ(image.pixel(0, 0), black);
    EXPECT_EQ(image.pixel(w - 1, 0), black);
    EXPECT_EQ(image.pixel(0, h - 1), black);
    // The text: some pixels of the label are far from yellow, red above green and blue.
    int textPixels = 0;
    for (std::size_t y = h - lh; y < h; ++y) {
        for (std::size_t x = w - lw; x < w; ++x) {
            const Pixel p = image.pixel(x, y);
            textPixels += p[0] < 200 && p[0] > p[1] && p[0] > p[2] ? 1 : 0;
        }
    }
    EXPECT_GT(textPixels, 50);
}

TEST_F(CanvasLabelPictureTest, TheLabelShowsInTheLowerRightCornerOfTheWindow) {
    auto window = std::make_shared<plat::NSWindow>(CGRect(0, 0, 640, 360));
    auto presenter = plat::WindowPresenter::makeOffscreen(window, device);
    ASSERT_NE(presenter, nullptr);
    auto canvas = CanvasView::make<LabelledCanvas>(
        CGRect(0, 0, 640, 360), CanvasViewType::screenSaverRegular, "Probe",
        emojis::EmojiManagers{}, std::make_shared<plat::NSView>(CGRect(0, 0, 640, 360)));
    canvas->setAutoresizingMask(plat::NSAutoresizingMask::width | plat::NSAutoresizingMask::height);
    window->contentView()->addSubview(canvas);
    canvas->setFlag_drawRenderingData(true);
    canvas->setFlag_drawVersionInfo(true);
    canvas->triggerInfoLabelUpdate(12.34, std::vector<std::string>{"#740"});
    const auto& label = canvas->infoLabel();
    EXPECT_EQ(label->stringValue(), "Probe|Probe canvas|12.3 secs|#740|Version 3.4.5 (Build 48)");
    EXPECT_TRUE(window->needsPresent());

    auto image = presentAndKeep(*presenter, "canvas-label.png");
    ASSERT_NE(image, nullptr);
    const plat::CGSize size = label->intrinsicContentSize();
    EXPECT_EQ(label->frame(), CGRect(640 - size.width, 0, size.width, size.height));
    expectLabelInTheCorner(*image, size);

    // The window grows; the canvas follows its mask and the label its constraints.
    window->setFrame(CGRect(0, 0, 800, 450));
    auto resized = presentAndKeep(*presenter, "canvas-label-resized.png");
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(canvas->frame(), CGRect(0, 0, 800, 450));
    EXPECT_EQ(label->frame(), CGRect(800 - size.width, 0, size.width, size.height));
    expectLabelInTheCorner(*resized, size);
}

} // namespace
