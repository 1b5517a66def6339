// Both bitmap savers' factories on the GPU: the render-script canvas under the saver's code,
// with its script set up on the canvas and stepping one vuelta a frame.

#include <gtest/gtest.h>

#include "../SaverTestSupport.hpp"
#include "saver/canvas/RenderScriptCanvasView.hpp"
#include "saver/savers/commercial/FloxwynCommercial_RenderScript.hpp"
#include "saver/savers/commercial/FloxwynCommercial_ScreenSaverDescription.hpp"
#include "saver/savers/words/RenderScript_BitmapFlickering.hpp"
#include "saver/savers/words/UserWordsRenderScriptCanvasView_ScreenSaverDescription.hpp"

namespace floxwyn {
namespace {

// Gives each test a window and the emoji managers with fonts and artworks loaded, and creates
// canvases through a saver's own view factory, so the settings, the grid and the script are built
// the way the saver builds them.
class BitmapSaverCanvasTest : public testing::SaverTest {
protected:
    void SetUp() override {
        SaverTest::SetUp();
        // A skip in the base class's SetUp only returns from that function, so it has to be
        // checked here before the window is opened.
        if (IsSkipped())
            return;
        const std::string jsons = FLOXWYN_EMOJIS_JSONS_DIR;
        managers.fm = std::make_shared<emojis::EmojiFontManager>(
            plat::URL::fileURLWithPath(jsons + "/fonts", true));
        managers.am = std::make_shared<const emojis::ArtworkManager>(
            plat::URL::fileURLWithPath(jsons + "/artworks", true));
        openWindow(640, 360);
    }

    // Returns null, after recording a failure, when the factory gives another kind of view.
    // Callers assert on the result before they use it. The canvas has the size of the window
    // opened in SetUp and is added to its content view.
    std::shared_ptr<RenderScriptCanvasView> make(const ScreenSaverDescription& description,
                                                 const SaverSettingsLinesData& data, bool random) {
        auto canvas = std::dynamic_pointer_cast<RenderScriptCanvasView>(description.viewFactory(
            CanvasViewDescription{{640, 360}, 1, CanvasViewType::screenSaverRegular}, managers,
            data, random));
        EXPECT_NE(canvas, nullptr);
        if (canvas)
            window->contentView()->addSubview(canvas);
        return canvas;
    }
};

TEST_F(BitmapSaverCanvasTest, TheWordsCanvasRunsTheFlickerScriptOnAGridOfTheMinimumWidth) {
    UserWordsRenderScriptCanvasView_ScreenSaverDescription words;
    SaverSettingsLinesData data("Words_");
    // Three items are stored, but the catalogue has no artwork of the last name. It is dropped,
    // which leaves the two bitmaps expected below.
    data.string_values["Words_words"] = "ab\n$HeartSmall$\n$nosuch$";
    data.bool_values["Words_randomize"] = false;
    data.int_values["Words_minimumWidth"] = 100;
    data.string_values["Global_brandName"] = "Twemoji";
    auto canvas = make(words, data, false);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->saverCode, "Words");
    const auto script =
        std::dynamic_pointer_cast<RenderScript_BitmapFlickering>(canvas->renderScript);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->emojiRenderer(), canvas) << "set up on the canvas";
    EXPECT_EQ(script->bitmaps.size(), 2u);
    // A width of 640 over 100 columns gives tiles of 6.4, and 360 / 6.4 = 56.25 leaves 56 whole
    // rows.
    EXPECT_EQ(canvas->emojiRendererContext().tileMatrixDescription.matrixSize,
              tz::MatrixSize(100, 56));
    EXPECT_EQ(canvas->brandEmojiTextureBundle()->brand(), twemoji());
    for (int i = 0; i < 3; ++i)
        canvas->mtkView->draw();
    finish(*canvas);
    // The 5,600 cells fill 500 a vuelta.
    EXPECT_EQ(script->currentDrawingCommandIndex, 0u);

    // Random settings: the heart (or the two words) on 83 columns at least.
    auto random = make(words, data, true);
    ASSERT_NE(random, nullptr);
    // The stored minimum of 100 does not count for random settings, which use their own 83. The
    // grid may have more columns than that but not fewer.
    EXPECT_GE(random->emojiRendererContext().tileMatrixDescription.matrixSize.width, 83);
}

TEST_F(BitmapSaverCanvasTest, TheCommercialCanvasHasRoomForItsWholePool) {
    FloxwynCommercial_ScreenSaverDescription commercial;
    auto canvas = make(commercial, SaverSettingsLinesData("FloxwynCommercial_"), true);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->saverCode, "FloxwynCommercial");
    const auto script =
        std::dynamic_pointer_cast<FloxwynCommercial_RenderScript>(canvas->renderScript);
    ASSERT_NE(script, nullptr);
    // The minimum is computed from the pool of the very script that runs on the canvas, so the
    // check holds for whatever random settings the factory chose.
    const auto minimum = FloxwynCommercial_ScreenSaverDescription::minimumGrid(script->bitmapPool);
    const auto grid = canvas->emojiRendererContext().tileMatrixDescription.matrixSize;
    EXPECT_GE(grid.width, minimum.width);
    EXPECT_GE(grid.height, minimum.height);
    for (int i = 0; i < 3; ++i)
        canvas->mtkView->draw();
    finish(*canvas);
    EXPECT_EQ(script->emojiRenderer(), canvas);
}

} // namespace
} // namespace floxwyn
