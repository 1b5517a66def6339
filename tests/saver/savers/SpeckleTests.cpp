// The speckle: size distributions and stamp placement under a seeded source, the stamp record,
// the canvas's rates, lap clock and "o" key, and stamps on a real easel: they accumulate, stay
// while the canvas is still, leave no mark without an image, and go only when the easel is new.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/dispatch/Clock.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/metal/Float4x4Extensions.hpp"
#include "saver/savers/speckle/SpeckleCanvasView.hpp"
#include "tolvane/values/Angles.hpp"

#include "SaverTestSupport.hpp"

namespace floxwyn {
namespace {

using emojis::EmojiIdentifier;
using testing::SaverTest;

// All three presets draw in turn from the one seeded source, so the counts repeat on each run, but
// adding, dropping or reordering a draw in the loop changes every later one. The override lasts as
// long as the local object, and the generator must outlive it.
TEST(SpeckleSizesTest, PresetsDrawTheirSizesByWeight) {
    plat::SeededRandomNumberGenerator generator(3);
    plat::ScopedRandomOverride seeded(generator);
    std::map<int, int> tiny, regular, mixed;
    for (int i = 0; i < 22000; ++i) {
        // The cast drops any fraction, so the maps count whole sizes only.
        ++tiny[static_cast<int>(SizeDistribution::onlyTiny().drawSize())];
        ++regular[static_cast<int>(SizeDistribution::onlyRegular().drawSize())];
        ++mixed[static_cast<int>(SizeDistribution::manySmall_SomeRegular().drawSize())];
    }
    EXPECT_EQ(regular, (std::map<int, int>{{96, 22000}}));
    EXPECT_EQ(tiny.begin()->first, 10);
    EXPECT_EQ(tiny.rbegin()->first, 48);
    // With 10 and 48 as the ends, 39 different keys (48 - 10 + 1) can only mean that no size
    // between them was missed.
    EXPECT_EQ(tiny.size(), 39u) << "every size from 10 to 48";
    // 80 in 20 of 220 draws; else 24 ... 48.
    EXPECT_NEAR(mixed[80], 2000, 200);
    for (const auto& [size, count] : mixed)
        EXPECT_TRUE(size == 80 || (size >= 24 && size <= 48)) << size;
}

TEST(SpeckleSizesTest, ThePresetsAreListedInOrderWithTheirWeights) {
    std::vector<std::string> codes;
    for (const auto& d : SizeDistribution::theGoodSdValues())
        codes.push_back(d.code);
    EXPECT_EQ(codes,
              (std::vector<std::string>{"OnlyTiny", "OnlyRegular", "OnlyLarge", "OnlyExtraLarge",
                                        "ManySmall,SomeRegular", "ManyRegular,FewLarge",
                                        "Small,Medium,Large,XtraLarge"}));
    // The index map holds one entry per count, so a row's share of it is its weight. Entries 0 to
    // 299 belong to row 0, and the other 36 of the 336 are shared by the rows after it, ending
    // with row 3.
    const auto& d = SizeDistribution::small_Medium_Large_XtraLarge();
    EXPECT_EQ(d.totalCount, 336);
    ASSERT_EQ(d.indexMap.size(), 336u);
    EXPECT_EQ(d.indexMap[299], 0);
    EXPECT_EQ(d.indexMap[300], 1);
    EXPECT_EQ(d.indexMap[335], 3);
}

// Both a lone zero count and an empty list leave a total of zero, so they stop with the same
// message. Each construction runs in a child process, which lets the test go on after the stop.
TEST(SpeckleSizesDeathTest, ADistributionWithoutCountOrWithAnUpsideDownRangeStops) {
    EXPECT_DEATH(SizeDistribution("none", {{10, {}, 0}}), "without any count");
    EXPECT_DEATH(SizeDistribution("empty", {}), "without any count");
    EXPECT_DEATH(SizeDistribution("upside", {{48, 10, 5}}), "maxSize is below its size");
}

// maxX and maxY are the furthest a stamp's centre may lie from the middle of the easel, on either
// side. At size 100 the limit is (1920 - 100) / 2 = 910 and (1080 - 100) / 2 = 490.
struct PlacementCase {
    float size, width, height;
    float maxX, maxY;
};

TEST(SpecklePlacementTest, StampsStayInsideOrAtTheCentre) {
    plat::SeededRandomNumberGenerator generator(9);
    plat::ScopedRandomOverride seeded(generator);
    // The cases of 200 and more that still move fit a margin of 0.8 of the size, so such a stamp
    // may hang over the edge a little: for 400, (1920 - 320) / 2 = 800. Size 160 still keeps its
    // full margin, (1920 - 160) / 2 = 880. Size 801, or a stamp of 400 on an easel only 200 high,
    // goes to the exact centre.
    for (const auto& c :
         {PlacementCase{100, 1920, 1080, 910, 490}, PlacementCase{400, 1920, 1080, 800, 380},
          PlacementCase{800, 1920, 1080, 640, 220}, PlacementCase{801, 1920, 1080, 0, 0},
          PlacementCase{160, 1920, 1080, 880, 460}, PlacementCase{400, 320, 200, 0, 0},
          PlacementCase{200, 320, 200, 80, 20}}) {
        // Starting far outside any position makes the first draw set all four extremes.
        float lowX = 1e9f, highX = -1e9f, lowY = 1e9f, highY = -1e9f;
        for (int i = 0; i < 20000; ++i) {
            const auto p = SpeckleRenderer::drawPosition(c.size, c.width, c.height);
            lowX = std::min(lowX, p.x);
            highX = std::max(highX, p.x);
            lowY = std::min(lowY, p.y);
            highY = std::max(highY, p.y);
        }
        EXPECT_GE(lowX, -c.maxX) << c.size;
        EXPECT_LE(highX, c.maxX) << c.size;
        EXPECT_GE(lowY, -c.maxY) << c.size;
        EXPECT_LE(highY, c.maxY) << c.size;
        // Staying inside would also hold if everything landed in the middle, so the extremes must
        // come within one percent of the limit too. The added 1e-6 keeps a tolerance where the
        // limit is 0.
        EXPECT_NEAR(highX, c.maxX, c.maxX * 0.01 + 1e-6) << c.size;
        EXPECT_NEAR(lowY, -c.maxY, c.maxY * 0.01 + 1e-6) << c.size;
    }
}

TEST(SpeckleQuadTest, TheRecordPlacesAScaledTurnedUnitQuad) {
    // The canvas test below counts on the same 96 bytes per stamp for the length of the object
    // buffers, so a new field must be matched there.
    static_assert(sizeof(SpeckleRenderer::PerEmojiQuad) == 96);
    const auto quad = SpeckleRenderer::quad_factory(10, -20, -0.5f, 0.25f, 90, 1234);
    EXPECT_EQ(quad.emojiNumber, 1234);
    EXPECT_EQ(quad.textureNumber, 0);
    EXPECT_EQ(quad.backgroundColor, (plat::simd_float4{0, 0, 0, 0}));
    // The corner (0.5, 0) turns to (0, 0.5), is scaled by 160 × (−0.5, 0.25) and moved.
    const auto p = quad.viewMatrix * plat::simd_float4{0.5f, 0, 0, 1};
    EXPECT_NEAR(p.x, 10, 1e-3);
    EXPECT_NEAR(p.y, -20 + 0.5f * 160 * 0.25f, 1e-3);
    // The corner (0, 0.5) turns to (-0.5, 0). The x scale is 160 × -0.5 = -80, so it lands 40 to
    // the right of 10, at 50, while y stays at -20. A mirrored stamp is thus just a negative x
    // scale.
    const auto q = quad.viewMatrix * plat::simd_float4{0, 0.5f, 0, 1};
    EXPECT_NEAR(q.x, 10 + 0.5f * 160 * 0.5f, 1e-3);
    EXPECT_NEAR(q.y, -20, 1e-3);
    // The 4 × 4 float matrix fills the first 64 bytes, so the 16-bit emoji number has to start at
    // byte 64. Copying the bytes out is the lawful way to look at the layout.
    unsigned char bytes[96];
    std::memcpy(bytes, &quad, sizeof bytes);
    std::int16_t number = 0;
    std::memcpy(&number, bytes + 64, 2);
    EXPECT_EQ(number, 1234);
}

// Emoji 1, 2, 3 ... (none of them has an image); counts what it hands out.
class CountingProvider final : public EmojiProvider {
public:
    // Only this method counts an emoji as handed out. Peeking at the queue or advancing it leaves
    // handedOut alone, so the tests can equate the number with stamps made.
    EmojiIdentifier nextEmojiIdentifier() override {
        ++handedOut;
        const auto current = queue0EmojiIdentifier();
        advanceToNextEmoji();
        return current;
    }
    EmojiIdentifier queue0EmojiIdentifier() override {
        return EmojiIdentifier(std::vector<std::uint32_t>{static_cast<std::uint32_t>(next)});
    }
    void advanceToNextEmoji() override { ++next; }
    // A sack change is only counted and doesn't disturb the emoji sequence, so laps and stamps can
    // be checked apart from each other.
    void advanceToNextSack() override { ++sacks; }
    int next = 1;
    int handedOut = 0;
    int sacks = 0;
};

// Hands out real emoji of the fixture's pictures in turn.
class PictureProvider final : public EmojiProvider {
public:
    // Inside the parentheses the name means the parameter, outside them the member.
    explicit PictureProvider(std::vector<EmojiIdentifier> eids)
        : eids(std::move(eids)) {}
    EmojiIdentifier nextEmojiIdentifier() override {
        ++handedOut;
        const auto current = queue0EmojiIdentifier();
        advanceToNextEmoji();
        return current;
    }
    // The index grows without end and wraps here, so the list must hold at least one emoji.
    EmojiIdentifier queue0EmojiIdentifier() override { return eids[index % eids.size()]; }
    void advanceToNextEmoji() override { ++index; }
    void advanceToNextSack() override { ++sacks; }
    std::vector<EmojiIdentifier> eids;
    std::size_t index = 0;
    int handedOut = 0;
    int sacks = 0;
};

class SpeckleCanvasTest : public SaverTest {
protected:
    std::shared_ptr<SpeckleCanvasView> make(SpeckleCanvasView::Settings settings,
                                            std::shared_ptr<EmojiProvider> provider, double width,
                                            double height) {
        // The provider is moved into the canvas, but callers that keep their own pointer still see
        // its counters change.
        return CanvasView::make<SpeckleCanvasView>(
            plat::CGRect(0, 0, width, height), CanvasViewType::screenSaverRegular, "Speckle",
            managers, std::move(settings), std::move(provider));
    }
    // Only the brand and the rate are set; the tests that care about sizes, scene or pause set
    // those themselves.
    SpeckleCanvasView::Settings settingsAt(std::int64_t rate) {
        SpeckleCanvasView::Settings s;
        s.brand = twemoji();
        s.emojisPerSecond = EmojisPerSecond{rate};
        return s;
    }
    // This doesn't override the base fixture's pictures(), which is const; it only hides it. SetUp
    // therefore still copies the default Twemoji files. Making this one const would turn it into
    // an override with a clashing return type, which doesn't compile.
    std::shared_ptr<PictureProvider> pictures() {
        return std::make_shared<PictureProvider>(bundleOf(twemoji())->eids_notMissing());
    }
    // Pixels of the shown frame that are not the black background.
    std::size_t colouredPixels() {
        // Presenting comes first, since the image is taken from the presented frame and not from
        // the canvas. Callers must have waited for the canvas's drawing with finish().
        presenter->present();
        const auto frame = presenter->frameImage();
        std::size_t count = 0;
        for (std::size_t y = 0; y < frame->height(); ++y)
            for (std::size_t x = 0; x < frame->width(); ++x) {
                const auto p = frame->pixel(x, y);
                // Alpha is ignored, so a black part of a picture counts as background.
                count += (p[0] | p[1] | p[2]) != 0;
            }
        return count;
    }
};

TEST_F(SpeckleCanvasTest, RatesBelowSixtySlowTheEaselAndHigherOnesStampSeveralAFrame) {
    struct RateCase {
        std::int64_t rate;
        int fps, ticks;
        std::int64_t perDraw;
    };
    // Up to 60 a second, the rate sets how many of the 60 ticks pass between frames: 12 a second
    // gives 60 / 12 = 5 ticks and one stamp per draw. Above that every tick draws and the stamps
    // per draw grow: 2400 / 60 = 40.
    for (const auto& c : {RateCase{12, 12, 5, 1}, RateCase{1, 1, 60, 1}, RateCase{120, 60, 1, 2},
                          RateCase{180000, 60, 1, 3000}, RateCase{2400, 60, 1, 40}}) {
        auto provider = std::make_shared<CountingProvider>();
        auto canvas = make(settingsAt(c.rate), provider, 64, 48);
        // One provider for the canvas, its transmitter and the renderer.
        EXPECT_EQ(canvas->provider, provider);
        EXPECT_EQ(canvas->transmitter->provider, provider);
        EXPECT_EQ(canvas->speckleRenderer()->provider, provider);
        EXPECT_EQ(canvas->timing12.fps, c.fps) << c.rate;
        EXPECT_EQ(canvas->timing12.ticksBetweenFrames, c.ticks) << c.rate;
        EXPECT_EQ(canvas->timing12.drawFrameInterval, 1);
        EXPECT_EQ(canvas->speckleRenderer()->settings.instancesPerDraw, c.perDraw) << c.rate;
        EXPECT_EQ(canvas->speckleRenderer()->objectBuffers.size(), 3u);
        // The buffer is sized for one draw's stamps: at 180000 a second that is 3000 × 96 = 288000
        // bytes.
        EXPECT_EQ(canvas->speckleRenderer()->objectBuffers[0]->length(),
                  static_cast<std::size_t>(c.perDraw) * 96);
    }
}

TEST_F(SpeckleCanvasTest, ARateThatIsNotPositiveOrDoesNotDivideSixtyStops) {
    // 7 and 45 are positive, but 60 / 7 and 60 / 45 are not whole numbers of ticks. The check is
    // made while the canvas is built, before any frame.
    for (const std::int64_t rate : {0, -60, 7, 45})
        EXPECT_DEATH(make(settingsAt(rate), std::make_shared<CountingProvider>(), 64, 48),
                     "Speckle: the emoji rate")
            << rate;
}

TEST_F(SpeckleCanvasTest, LapsStampForTheSceneStayStillForThePauseThenTakeTheNextSack) {
    struct LapCase {
        double scene, pause;
        // Seconds after the first frame, whether it stamps, and the sacks moved on by then.
        std::vector<std::tuple<double, bool, int>> steps;
    };
    // Without a pause every step stamps and only the sack changes, after 10 s and again after 20
    // s. In the second case a lap is 0.2 + 60 = 60.2 s: it stamps at 0.15, is still from 0.25 to
    // 60.15, and at 60.25 the next lap stamps from a new sack.
    const std::vector<LapCase> cases{
        {10,
         0,
         {{0, true, 0},
          {9.99, true, 0},
          {9.999, true, 0},
          {10.01, true, 1},
          {20.0, true, 1},
          {20.05, true, 2}}},
        {0.2,
         60,
         {{0, true, 0},
          {0.15, true, 0},
          {0.25, false, 0},
          {59, false, 0},
          {60.15, false, 0},
          {60.25, true, 1},
          {60.4, true, 1},
          {60.5, false, 1}}},
    };
    for (const auto& c : cases) {
        auto clock = std::make_shared<plat::VirtualClock>(5000.0);
        plat::ScopedClockOverride clockOverride(clock);
        auto settings = settingsAt(12);
        settings.sceneDurationInSeconds = c.scene;
        settings.pauseBetweenScenesInSeconds = c.pause;
        auto provider = std::make_shared<CountingProvider>();
        auto canvas = make(settings, provider, 64, 48);
        double at = 0;
        bool initial = true;
        for (const auto& [seconds, stamps, sacks] : c.steps) {
            // The steps give times since the first frame, while the clock takes differences.
            clock->advance(seconds - at);
            at = seconds;
            // This call also moves the provider to the next sack when a lap has ended, so the sack
            // count is read after it.
            EXPECT_EQ(canvas->easel_shouldDraw(0, initial), stamps) << c.scene << " @" << seconds;
            EXPECT_EQ(provider->sacks, sacks) << c.scene << " @" << seconds;
            initial = false;
        }
        // The first draw's time is kept in milliseconds and is not moved by later laps.
        EXPECT_DOUBLE_EQ(canvas->firstDrawTime(), 5000.0 * 1000);
    }
}

TEST_F(SpeckleCanvasTest, OCyclesTheMirroringAndOtherKeysAreNotTaken) {
    auto canvas = make(settingsAt(12), std::make_shared<CountingProvider>(), 64, 48);
    // The optional has three states, and the key walks through false, true, empty and back to
    // false. The value before any key press is the first entry.
    std::vector<std::optional<bool>> seen{canvas->settings12().horizontallyFlipped};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_o));
        seen.push_back(canvas->settings12().horizontallyFlipped);
    }
    EXPECT_EQ(seen, (std::vector<std::optional<bool>>{false, true, std::nullopt, false}));
    EXPECT_FALSE(canvas->cv_canvasKeyPressed(CanvasKey::key_1));
}

TEST_F(SpeckleCanvasTest, StampsAccumulateStayWhileStillAndGoOnlyWithANewEasel) {
    auto clock = std::make_shared<plat::VirtualClock>(100.0);
    plat::ScopedClockOverride clockOverride(clock);
    openWindow(320, 200);
    auto settings = settingsAt(60);
    settings.sizeDistribution = SizeDistribution::onlyRegular();
    settings.sceneDurationInSeconds = 1;
    settings.pauseBetweenScenesInSeconds = 30;
    auto provider = pictures();
    auto canvas = make(settings, provider, 320, 200);
    window->contentView()->addSubview(canvas);
    std::vector<std::size_t> counts;
    std::vector<std::uint8_t> before;
    // At 60 a second each draw makes one stamp, and twelve frames take 0.2 s, well inside the 1 s
    // scene. The finish() call has to stand between drawing and counting, or the pixels could be
    // read before the GPU has written them.
    for (int i = 0; i < 12; ++i) {
        canvas->mtkView->draw();
        finish(*canvas);
        counts.push_back(colouredPixels());
        clock->advance(1.0 / 60);
    }
    if (const char* keep = std::getenv("FLOXWYN_KEEP_FRAMES"))
        presenter->writePNG(std::string(keep) + "/speckle-12-stamps.png");
    EXPECT_EQ(provider->handedOut, 12);
    EXPECT_GT(counts.front(), 3000u) << "one 96-pixel stamp";
    // Stamps land at random and may overlap, so twelve of them are only expected to cover three
    // times the first one's pixels.
    EXPECT_GT(counts.back(), counts.front() * 3) << "twelve stamps cover more";
    // A stamp's black parts may cover coloured pixels and lower the count, so each frame may lose
    // about two percent against the one before.
    for (std::size_t i = 1; i < counts.size(); ++i)
        EXPECT_GE(counts[i] + counts[i] / 50, counts[i - 1]) << "stamps stay, frame " << i;
    const auto stamped = presenter->frameImage()->premultipliedRGBA();

    // The pause: frames go on, nothing is stamped and the picture stays as it was.
    clock->advance(2);
    // The clock now stands about 2.2 s after the first frame, past the 1 s scene and far from the
    // 31 s at which the lap ends.
    for (int i = 0; i < 5; ++i) {
        canvas->mtkView->draw();
        finish(*canvas);
        clock->advance(1.0 / 60);
    }
    EXPECT_EQ(provider->handedOut, 12);
    presenter->present();
    EXPECT_EQ(presenter->frameImage()->premultipliedRGBA(), stamped);

    // A frame number that comes again (a dropped frame) stamps nothing new.
    clock->advance(40);
    // About 42.3 s have passed, which is beyond the first lap of 31 s but not a second one, so
    // exactly one sack change is due.
    canvas->mtkView->draw();
    finish(*canvas);
    EXPECT_EQ(provider->handedOut, 13) << "the next lap stamps";
    EXPECT_EQ(provider->sacks, 1);
    // The clock hasn't moved and the scene is still running, so only the repeated frame number can
    // hold the stamp back.
    canvas->setFrameCounter77(canvas->frameCounter77() - 1);
    canvas->mtkView->draw();
    finish(*canvas);
    EXPECT_EQ(provider->handedOut, 13);

    // A new size: a new easel, cleared, with one stamp on it.
    canvas->setFrameSize(plat::CGSize{300, 180});
    canvas->mtkView->draw();
    finish(*canvas);
    // The new easel gets its stamp at once, within the same lap.
    EXPECT_EQ(provider->handedOut, 14);
    const auto fresh = colouredPixels();
    EXPECT_LT(fresh, counts.back() / 2) << "the old stamps are gone";
    // The floor shows that the new easel isn't just empty.
    EXPECT_GT(fresh, 1000u);
}

TEST_F(SpeckleCanvasTest, StampsWithoutAnImageLeaveNoMark) {
    openWindow(160, 120);
    // 600 a second is 600 / 60 = 10 stamps a draw, so three draws use up 30 emoji. An emoji
    // without an image is still taken from the provider; it just draws nothing.
    auto settings = settingsAt(600);
    settings.sizeDistribution = SizeDistribution::onlyLarge();
    auto provider = std::make_shared<CountingProvider>();
    auto canvas = make(settings, provider, 160, 120);
    window->contentView()->addSubview(canvas);
    for (int i = 0; i < 3; ++i) {
        canvas->mtkView->draw();
        finish(*canvas);
    }
    EXPECT_EQ(provider->handedOut, 30);
    EXPECT_EQ(colouredPixels(), 0u);
}

} // namespace
} // namespace floxwyn
