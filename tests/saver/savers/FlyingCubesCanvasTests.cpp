// The flying-cubes canvas on the GPU: its projection and camera, the records it writes, its
// label and "o" key, and a small frame of one cube showing real artwork the right way round.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "emojis/database/EmojiIdentifier.hpp"
#include "platform/graphics/ImageIO.hpp"
#include "saver/metal/Float4x4Extensions.hpp"
#include "saver/metal/LeggedSacksProvider.hpp"
#include "saver/savers/flyingcubes/FlyingCubesCanvasView.hpp"

#include "SaverTestSupport.hpp"

namespace floxwyn {
namespace {

using testing::SaverTest;

// The common starting point of the tests: fields not set here keep the defaults of the settings
// type, and each test overrides only what it examines.
FlyingCubesCanvasViewSettings defaults(const emojis::Brand& brand) {
    FlyingCubesCanvasViewSettings s;
    s.brand = brand;
    s.transmitterSettings = TransmitterSettings{std::nullopt, EmojiProgressInterval::eachEmoji};
    return s;
}

// Compares with an absolute tolerance, column index first, and a failure prints column then row.
void expectNear(const plat::simd_float4x4& a, const plat::simd_float4x4& b) {
    for (std::size_t c = 0; c < 4; ++c)
        for (std::size_t r = 0; r < 4; ++r)
            EXPECT_NEAR(a[c][r], b[c][r], 1e-5) << c << "," << r;
}

class FlyingCubesCanvasTest : public SaverTest {
protected:
    // Returns a canvas that belongs to no window yet. Tests that draw call openWindow first and
    // add the canvas to its content view; the projection and label tests need neither.
    std::shared_ptr<FlyingCubesCanvasView> make(const FlyingCubesCanvasViewSettings& settings,
                                                double width, double height) {
        return CanvasView::make<FlyingCubesCanvasView>(plat::CGRect(0, 0, width, height),
                                                       CanvasViewType::screenSaverRegular,
                                                       "FlyingCubes", managers, settings);
    }
};

TEST_F(FlyingCubesCanvasTest, PerspectiveAndOrthographicProjectionsOfA1920x1080Drawable) {
    for (const bool orthogonal : {false, true}) {
        auto settings = defaults(twemoji());
        settings.orthogonal = orthogonal;
        auto canvas = make(settings, 1920, 1080);
        // No window is open in this test, so the drawable size is passed in by hand.
        canvas->mcv_drawableSizeWillChange({1920, 1080});
        const float e = canvas->scene12.cubeHeidth;
        const auto& scene = canvas->sceneVaryables();
        // Both projections share one depth range, one cube edge either side of the camera distance
        // of 1800. The flat one spans 960x540 world units, half the drawable's pixel counts.
        expectNear(
            scene.projectionMatrix,
            orthogonal
                ? Float4x4::orthogonalProjectionMatrixFrom(960, 540, 1800 - e, 1800 + e)
                : Float4x4::perpectiveProjectionMatrixFrom(45, 1920.0f / 1080, 1800 - e, 1800 + e));
        // Two half turns: x mirrored, the plane z = 0 at 1800 in front of the camera.
        const auto p = scene.cameraMatrix * plat::simd_float4{100, 200, -30, 1};
        // The turns negate x and z and keep y, so z = -30 ends up at 1800 + 30 = 1830.
        EXPECT_NEAR(p.x, -100, 1e-3);
        EXPECT_NEAR(p.y, 200, 1e-3);
        EXPECT_NEAR(p.z, 1830, 1e-3);
        // A cube's centre in the middle of the screen lies inside the depth range.
        const auto clip =
            scene.projectionMatrix * (scene.cameraMatrix * plat::simd_float4{0, 0, -e / 2, 1});
        EXPECT_NEAR(clip.x / clip.w, 0, 1e-5);
        // The centre lies at depth 1800 + e/2, inside 1800 - e to 1800 + e, and clip depth runs
        // from 0 to 1 as in Metal.
        EXPECT_GT(clip.z / clip.w, 0);
        EXPECT_LT(clip.z / clip.w, 1);
        if (orthogonal) {
            // 480 world units (a quarter of the pixels) reach the right edge.
            const auto edge =
                scene.projectionMatrix * (scene.cameraMatrix * plat::simd_float4{-480, 0, 0, 1});
            // x = -480 is mirrored to +480, which is half of the 960 units across and so lands on
            // clip x = 1.
            EXPECT_NEAR(edge.x / edge.w, 1, 1e-4);
        }
    }
}

TEST_F(FlyingCubesCanvasTest, EachCubesRecordLiesAtItsIndexTimes80WithItsMatrixAndEmoji) {
    openWindow(320, 180);
    // The symbols' sack holds the two arrows: neighbouring cubes differ.
    auto settings = defaults(twemoji());
    settings.bagCodes = {"symbols"};
    auto canvas = make(settings, 320, 180);
    window->contentView()->addSubview(canvas);
    ASSERT_EQ(canvas->cubeInstances().size(), 35u);
    // One 80-byte record per cube, 2800 bytes in all.
    EXPECT_EQ(canvas->objectBuffers[0]->length(), 35u * 80);
    canvas->mtkView->draw();
    // Wait for the GPU before the buffer is read back.
    finish(*canvas);
    // The index is asked for after the draw, because the canvas has several object buffers and
    // only the one just used holds this frame.
    const auto& buffer = canvas->objectBuffers[canvas->fl_currentObjectBufferIndex()];
    const auto* bytes = static_cast<const std::uint8_t*>(buffer->contents());
    std::set<std::int16_t> numbers;
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& cube = canvas->cubeInstances()[i];
        plat::simd_float4x4 written;
        // A record starts with the matrix in 64 bytes, followed by six 16-bit emoji numbers in 12
        // more; the remaining 4 are not examined. For cube 1 the matrix starts at byte 80 and the
        // numbers at 144. Copying out avoids reading the raw bytes through a pointer of another
        // type.
        std::memcpy(&written, bytes + i * 80, 64);
        // Exact equality holds only while nothing moves the cube between the draw and this
        // recalculation.
        EXPECT_EQ(written, cube.calculateModelMatrix()) << i;
        std::int16_t six[6];
        std::memcpy(six, bytes + i * 80 + 64, sizeof six);
        // All six numbers equal the cube's first one, so the whole cube carries a single emoji.
        for (const auto n : six)
            EXPECT_EQ(n, cube.varyables.emojiNumberA);
        // 32767 is the number the sack test below substitutes for an emoji absent from the texture
        // bundle.
        EXPECT_NE(cube.varyables.emojiNumberA, 32767);
        numbers.insert(six[0]);
    }
    EXPECT_EQ(numbers.size(), 2u) << "each emoji taken anew";
}

TEST_F(FlyingCubesCanvasTest, TheLabelAddsTheGridOnlyWithRenderingData) {
    auto canvas = make(defaults(twemoji()), 1920, 1080);
    EXPECT_TRUE(canvas->cv_getInfoLabelStrings().empty());
    canvas->setFlag_drawRenderingData(true);
    const auto lines = canvas->cv_getInfoLabelStrings();
    ASSERT_EQ(lines.size(), 3u);
    // rfind from position 0 tests for a prefix; the measured times after it vary from run to run.
    EXPECT_EQ(lines[0].rfind("AVG CPU ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("AVG GPU ", 0), 0u);
    EXPECT_EQ(lines[2], "MATRIX 7x5");
}

TEST_F(FlyingCubesCanvasTest, OGivesEveryCubeTheNextSacksEmojiAndKeepsPositions) {
    openWindow(320, 180);
    auto canvas = make(defaults(twemoji()), 320, 180);
    window->contentView()->addSubview(canvas);
    // A few frames run first, so the key arrives at a canvas that is already animating.
    for (int i = 0; i < 3; ++i)
        canvas->mtkView->draw();
    finish(*canvas);
    const auto provider =
        std::dynamic_pointer_cast<LeggedSacksProvider>(canvas->transmitter->provider);
    ASSERT_NE(provider, nullptr);
    const auto sackBefore = provider->_currentSackIndex();
    // Taken after the last draw. No frame is drawn between here and the comparison, so positions
    // can be compared exactly.
    std::vector<plat::simd_float3> positions;
    for (const auto& cube : canvas->cubeInstances())
        positions.push_back(cube.position);

    EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_o));
    // An unhandled key must report false, and the index check that follows also shows that it
    // moved no sack.
    EXPECT_FALSE(canvas->cv_canvasKeyPressed(CanvasKey::key_1));
    // The modulo covers a provider standing on its last sack, which wraps to index 0.
    EXPECT_EQ(provider->_currentSackIndex(), (sackBefore + 1) % provider->sacks.size());
    const auto& sack = provider->sacks[provider->_currentSackIndex()];
    std::set<std::int16_t> sackNumbers;
    // Translates the sack's emoji to texture numbers, the form in which cubes store them.
    for (const auto& eid : sack.eids)
        sackNumbers.insert(canvas->transmitter->textureBundle->emojiNumber(eid).value_or(32767));
    for (std::size_t i = 0; i < canvas->cubeInstances().size(); ++i) {
        const auto& cube = canvas->cubeInstances()[i];
        EXPECT_EQ(cube.position, positions[i]);
        EXPECT_TRUE(sackNumbers.contains(cube.varyables.emojiNumberA)) << i;
    }
}

// Only the arrow ➡️: every cube shows it.
class FlyingCubesFrameTest : public FlyingCubesCanvasTest {
protected:
    std::vector<std::string> pictures() const override { return {"27a1-fe0f.png"}; }
};

TEST_F(FlyingCubesFrameTest, OneStillCubeShowsItsNearFaceUnmirroredOverItsFaceColour) {
    // The reference is read straight from the picture file, independently of the canvas's
    // textures.
    const auto source = plat::CGImageSource::createWithURL(plat::URL::fileURLWithPath(
        (testing::builtBundleResources() / "EmojiAssets/Twemoji/160/27a1-fe0f.png").string()));
    ASSERT_NE(source, nullptr);
    const auto arrow = source->createImageAtIndex(0);
    // The sampling below scales by 160, so another width would compare the wrong pixels.
    ASSERT_EQ(arrow->width(), 160u);

    for (const bool colored : {false, true}) {
        openWindow(320, 180);
        auto settings = defaults(twemoji());
        settings.cubeHeidthFactor = 5;
        settings.cubesDistanceFactor = std::sqrt(3.0f);
        // With no rotation, no random initial turn, and no wind or sinus movement, the cube stays
        // square to the camera, which the pixel-by-pixel comparison depends on.
        settings.rotationRate = {0, 0, 0};
        settings.rotationRandomizedInitial = false;
        settings.windXFactor = settings.windYFactor = 0;
        settings.sinusXFactor = settings.sinusYFactor = 0;
        settings.colored = colored;
        auto canvas = make(settings, 320, 180);
        window->contentView()->addSubview(canvas);
        canvas->mtkView->draw();
        finish(*canvas);
        // Presenting follows finish, so the frame image is taken from completed drawing.
        presenter->present();
        const auto frame = presenter->frameImage();
        ASSERT_NE(frame, nullptr);
        // Frames are written to disk only when this variable names a folder.
        if (const char* keep = std::getenv("FLOXWYN_KEEP_FRAMES"))
            presenter->writePNG(std::string(keep) + "/flyingcubes-one-cube-" +
                                (colored ? "grey" : "black") + ".png");

        // The near face fills 0.9 of the height (162 pixels), centred.
        const double side = 0.9 * 180, left = (320 - side) / 2, top = (180 - side) / 2;
        // side is 162, left 79 and top 9, so the face covers x from 79 to 241 and y from 9 to 171.
        // Coordinates are truncated to whole pixels.
        const auto at = [&](double x, double y) {
            return frame->pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
        };
        // Only the black face is compared with the artwork, since a grey one would add its own
        // colour wherever the picture is transparent.
        if (!colored) {
            double straight = 0, mirrored = 0;
            // Samples run from 0.05 to 0.95 of the face, keeping clear of its edges.
            for (int i = 1; i < 20; ++i)
                for (int j = 1; j < 20; ++j) {
                    const double u = i / 20.0, v = j / 20.0;
                    // For u = 0.25 and v = 0.5 this reads frame pixel (119, 90), to be compared
                    // with artwork pixel (40, 80) and its mirror image (120, 80).
                    const auto shown = at(left + u * side, top + v * side);
                    const auto a = arrow->pixel(static_cast<std::size_t>(u * 160),
                                                static_cast<std::size_t>(v * 160));
                    const auto b = arrow->pixel(static_cast<std::size_t>((1 - u) * 160),
                                                static_cast<std::size_t>(v * 160));
                    // Colour channels only; alpha is left out.
                    for (int k = 0; k < 3; ++k) {
                        straight += std::abs(shown[k] - a[k]);
                        mirrored += std::abs(shown[k] - b[k]);
                    }
                }
            const double samples = 19 * 19 * 3;
            // The mean difference over 1083 channel values may reach almost 12 of 255, which
            // leaves room for scaling 160 pixels to 162.
            EXPECT_LT(straight / samples, 12) << "the face differs from the artwork";
            // This works because the arrow is not symmetric left to right: a mirrored face would
            // make the other sum the small one.
            EXPECT_GT(mirrored, 3 * straight) << "the face reads mirrored";
        }
        // The artwork's transparent corner shows the face colour (black, or the front grey
        // 0.05); the background around the face and where no other cube reaches is black.
        const std::uint8_t grey = colored ? 13 : 0;
        // Reads pixel (80, 10), just inside the face's top left corner; 0.05 * 255 = 12.75 rounds
        // to 13.
        EXPECT_EQ(at(left + 1.5, top + 1.5), (std::array<std::uint8_t, 4>{grey, grey, grey, 255}))
            << colored;
        // Three pixels left of the face at mid-height, so a face drawn too wide fails here.
        EXPECT_EQ(at(left - 3, 90), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
        EXPECT_EQ(at(300, 10), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    }
}

// Every cube of the grid is drawn at its own place, with its own record: in the flat projection
// each unturned cube shows its near face, centred where its centre projects.
TEST_F(FlyingCubesFrameTest, EveryCubeOfTheGridShowsAtItsOwnPlace) {
    openWindow(640, 360);
    auto settings = defaults(twemoji());
    // The densest grid in the flat projection: a few dozen cubes in the window, every cell
    // filled (at the default 70 % the cubes inside are a random draw).
    settings.fillPercentage = 100;
    // Parallel projection keeps the near face's centre on the same pixel as the cube's centre,
    // whatever its depth.
    settings.orthogonal = true;
    settings.cubeHeidthFactor = 0.1f;
    settings.cubesDistanceFactor = 1.7320508f;
    settings.rotationRate = {0, 0, 0};
    settings.rotationRandomizedInitial = false;
    settings.windXFactor = settings.windYFactor = 0;
    settings.sinusXFactor = settings.sinusYFactor = 0;
    auto canvas = make(settings, 640, 360);
    window->contentView()->addSubview(canvas);
    canvas->mtkView->draw();
    finish(*canvas);
    presenter->present();
    const auto frame = presenter->frameImage();
    ASSERT_NE(frame, nullptr);
    const auto& scene = canvas->sceneVaryables();
    std::size_t inside = 0;
    for (const auto& cube : canvas->cubeInstances()) {
        // The model matrix takes the cube's own origin to its place in the world; camera and
        // projection then follow as in the drawing.
        const auto clip =
            scene.projectionMatrix *
            (scene.cameraMatrix * (cube.calculateModelMatrix() * plat::simd_float4{0, 0, 0, 1}));
        // Maps clip -1 to 1 onto the pixels, so 0 gives x = 320. y is flipped because image rows
        // count downwards: clip y = 1 is row 0.
        const double x = (clip.x / clip.w + 1) / 2 * 640;
        const double y = (1 - clip.y / clip.w) / 2 * 360;
        // Skips cubes centred outside the window or within 4 pixels of its border, which also
        // keeps the pixel read below within the image.
        if (x < 4 || x > 636 || y < 4 || y > 356)
            continue;
        ++inside;
        const auto p = frame->pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
        // The sum can reach 765 and is 0 on the black background, so 200 tells a face from a gap.
        EXPECT_GT(p[0] + p[1] + p[2], 200) << "no face at the cube of " << cube.position.x << ", "
                                           << cube.position.y << " (" << x << ", " << y << ")";
    }
    // Without a minimum the test would pass even if the loop had skipped every cube.
    EXPECT_GE(inside, 12u);
}

} // namespace
} // namespace floxwyn
