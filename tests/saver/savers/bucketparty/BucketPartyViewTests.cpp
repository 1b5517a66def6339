// The physics saver's canvas and description: settings lines, both factories, keys, pausing
// and screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/dispatch/RunLoop.hpp"
#include "platform/log/Logger.hpp"
#include "saver/savers/bucketparty/BucketPartyView.hpp"
#include "saver/savers/bucketparty/BucketPartyView_ScreenSaverDescription.hpp"
#include "saver/settings/TypeManagerTestSupport.hpp"

namespace floxwyn {
namespace {

using PC = BucketPartyScene::Settings::PlatformConfiguration;
using RS = BucketPartyScene::Settings::RainStyle;

// The three names matter to the tests below: "Google" and "Twitter" are looked up by name, and a
// name missing from this list ends up as "Apple".
emojis::EmojiManagers managers() {
    return testing::managersWithTypes({{"Apple", 160}, {"Google", 64}, {"Twitter", 72}});
}

// Builds a complete set of stored values in which each number lies inside its line's range, so a
// test can spoil one value and know that nothing else is clamped. The keys are the prefix
// "BucketParty_" followed by a line's code, which is how the description finds them; a misspelt
// key here would go unread.
SaverSettingsLinesData stored(const std::string& platform, const std::string& style,
                              std::int64_t slots = 2, double interval = 2.0) {
    SaverSettingsLinesData data("BucketParty_");
    data.string_values["BucketParty_platformConfiguration"] = platform;
    data.string_values["BucketParty_rainStyle"] = style;
    data.int_values["BucketParty_rainSlotCount"] = slots;
    data.int_values["BucketParty_evictionCount"] = 20;
    data.double_values["BucketParty_addInterval"] = interval;
    data.bool_values["BucketParty_allowRotation"] = true;
    data.bool_values["BucketParty_moonGravity"] = false;
    return data;
}

TEST(BucketPartyDescription, SettingsLines) {
    const BucketPartyView_ScreenSaverDescription description;
    EXPECT_EQ(description.code, "BucketParty");
    EXPECT_TRUE(description.options.isEmpty());
    const auto lines = description.settingsLines(managers());
    // This has to be an ASSERT, because the lines are read by index up to 8 below and a shorter
    // list would be read past its end.
    ASSERT_EQ(lines.size(), 9u);
    std::vector<std::string> codes;
    // The first two lines are not part of this check, so codes[0] belongs to lines[2]. The same
    // shift holds for the index checks below: lines[2] is addInterval and lines[8] is moonGravity.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        codes.push_back(lines[i].code());
        EXPECT_EQ(lines[i].codePrefix(), "BucketParty");
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"addInterval", "rainStyle", "rainSlotCount",
                                               "platformConfiguration", "evictionCount",
                                               "allowRotation", "moonGravity"}));
    EXPECT_EQ(lines[2].slider_Double_minValue, 0.1);
    EXPECT_EQ(lines[2].slider_Double_maxValue, 5.0);
    EXPECT_EQ(lines[2].slider_Double_defaultValue, 2.0);
    EXPECT_EQ(lines[2].suffix, "s");
    ASSERT_EQ(lines[3].popUpButton_StringBacked_values.size(), 5u);
    EXPECT_EQ(lines[3].popUpButton_StringBacked_values[2].value, "kitt");
    EXPECT_EQ(lines[3].popUpButton_StringBacked_defaultValue, "random");
    EXPECT_EQ(lines[4].slider_Int_minValue, 1);
    EXPECT_EQ(lines[4].slider_Int_maxValue, 10);
    EXPECT_EQ(lines[4].slider_Int_defaultValue, 2);
    ASSERT_EQ(lines[5].popUpButton_StringBacked_values.size(), 4u);
    EXPECT_EQ(lines[5].popUpButton_StringBacked_values[2].value, "layeredPlatforms");
    EXPECT_EQ(lines[6].slider_Int_maxValue, 100);
    EXPECT_EQ(lines[6].slider_Int_defaultValue, 20);
    EXPECT_EQ(lines[7].checkbox_defaultValues, std::vector<bool>{true});
    EXPECT_EQ(lines[8].checkbox_defaultValues, std::vector<bool>{false});
}

TEST(BucketPartyDescription, StoredValuesAreReadClampedAndResolved) {
    // The values here are well within range and name fixed choices, so they must come back as
    // stored. The shrink factor has no stored counterpart in the data and still has to be 0.9.
    auto s = BucketPartyView_ScreenSaverDescription::storedSettings({}, stored("platform", "kitt"));
    EXPECT_EQ(s.partyConfiguration, PC::platform);
    EXPECT_EQ(s.rainStyle, RS::kitt);
    EXPECT_EQ(s.rainSlotCount, 2);
    EXPECT_EQ(s.dissolveAfterEvictionCount, 20);
    EXPECT_DOUBLE_EQ(s.physicsBodyShrinkFactor, 0.9);
    // Damaged values: no raw value counts as random, slot counts and intervals are clamped.
    std::set<PC> configs;
    std::set<RS> styles;
    // Even rounds store "random" for both choices; odd rounds store "tower" and an empty string,
    // which match no choice. Both kinds must resolve to a concrete value. The draws are not
    // seeded, so the sets rely on the number of rounds: with even odds, 60 draws miss one of four
    // styles about once in eight million runs.
    for (int i = 0; i < 60; ++i) {
        auto d = BucketPartyView_ScreenSaverDescription::storedSettings(
            {}, stored(i % 2 ? "tower" : "random", i % 2 ? "" : "random", 0, 0));
        configs.insert(d.partyConfiguration);
        styles.insert(d.rainStyle);
        // The stored slot count of 0 is raised to the slider's minimum of 1, and the interval of 0
        // below it to 0.1.
        EXPECT_EQ(d.rainSlotCount, 1);
        EXPECT_DOUBLE_EQ(d.addInterval, 0.1);
    }
    EXPECT_EQ(configs.size(), 3u) << "random draws every layout";
    // The pop-up has five styles and one of them is "random", which leaves four that a draw can
    // give.
    EXPECT_EQ(styles.size(), 4u);
    // The other end of the ranges: 99 slots come down to 10 and an interval of 60 to 5.0.
    auto high = BucketPartyView_ScreenSaverDescription::storedSettings(
        {}, stored("bucket", "kitt", 99, 60));
    EXPECT_EQ(high.rainSlotCount, 10);
    EXPECT_DOUBLE_EQ(high.addInterval, 5.0);
}

// Each stored number outside its line's range is brought into it, with a line naming it.
TEST(BucketPartyDescription, OutOfRangeStoredNumbersAreClampedWithALine) {
    using Settings = BucketPartyScene::Settings;
    // One row spoils a single stored number through store, then picks the matching setting through
    // read. The setting is read as a double so that whole counts and intervals can share one
    // column. The text in logged needs to be only a part of the message.
    struct Case {
        const char* code;
        std::function<void(SaverSettingsLinesData&)> store;
        std::function<double(const Settings&)> read;
        double wanted;
        const char* logged;
    };
    // The returned function keeps just the pointer to the code, not the characters. That holds
    // because the callers pass string literals, which live as long as the program; a temporary
    // string's c_str() would dangle by the time store is called.
    const auto integer = [](const char* code, std::int64_t value) {
        return [code, value](SaverSettingsLinesData& d) {
            d.int_values[std::string("BucketParty_") + code] = value;
        };
    };
    // The stored code and the field differ in name: evictionCount ends up in
    // dissolveAfterEvictionCount.
    const auto evictions = [](const Settings& s) {
        return static_cast<double>(s.dissolveAfterEvictionCount);
    };
    const auto slots = [](const Settings& s) { return static_cast<double>(s.rainSlotCount); };
    const auto interval = [](const Settings& s) { return s.addInterval; };
    // The expected texts show the numbers as the log prints them, so 0.01 appears as 0.010000 with
    // six decimals. A change to a range in the settings lines has to be repeated in these texts
    // and in the wanted column.
    const std::vector<Case> cases{
        {"evictionCount", integer("evictionCount", 0), evictions, 1,
         "the stored evictionCount of 0 is outside 1...100; 1 is used"},
        {"evictionCount", integer("evictionCount", -40), evictions, 1,
         "the stored evictionCount of -40 is outside 1...100; 1 is used"},
        {"evictionCount", integer("evictionCount", 5000), evictions, 100,
         "the stored evictionCount of 5000 is outside 1...100; 100 is used"},
        {"rainSlotCount", integer("rainSlotCount", 11), slots, 10,
         "the stored rainSlotCount of 11 is outside 1...10; 10 is used"},
        {"rainSlotCount", integer("rainSlotCount", -1), slots, 1,
         "the stored rainSlotCount of -1 is outside 1...10; 1 is used"},
        {"addInterval",
         [](SaverSettingsLinesData& d) { d.double_values["BucketParty_addInterval"] = 0.01; },
         interval, 0.1, "the stored addInterval of 0.010000 is outside 0.100000...5.000000"},
        {"addInterval",
         [](SaverSettingsLinesData& d) { d.double_values["BucketParty_addInterval"] = 60; },
         interval, 5.0, "the stored addInterval of 60.000000 is outside 0.100000...5.000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        // Fresh data for each row, so that a number spoiled by the row before cannot add a second
        // line or hide a missing one.
        auto data = stored("bucket", "kitt");
        c.store(data);
        // The capture must exist before storedSettings is called, because the line is logged
        // during that call. A new one per row keeps earlier rows' lines out of the search.
        plat::LogCapture capture;
        const auto settings = BucketPartyView_ScreenSaverDescription::storedSettings({}, data);
        EXPECT_DOUBLE_EQ(c.read(settings), c.wanted);
        const auto entries = capture.entries();
        // Other entries may be present; one at error level that contains the expected text is
        // enough.
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const plat::LogEntry& e) {
            return e.level == plat::LogLevel::error &&
                   e.message.find(c.logged) != std::string::npos;
        })) << c.code;
    }
    // Values within the ranges leave no line.
    plat::LogCapture capture;
    // Ten slots and 5.0 seconds lie exactly on the upper limits, which shows that the limits
    // themselves count as inside. The check that follows wants no entries of any level, not merely
    // no errors.
    BucketPartyView_ScreenSaverDescription::storedSettings({}, stored("bucket", "kitt", 10, 5.0));
    EXPECT_TRUE(capture.entries().empty());
}

TEST(BucketPartyDescription, Presets) {
    struct Row {
        PC config;
        RS style;
        std::int64_t slots;
        double interval;
        bool moon;
        std::int64_t eviction;
    };
    // A row's position is the preset's index, so the order counts. Preset 1, for example, is the
    // bucket with ten slots and an eviction count of 100, both at the top of what their sliders
    // allow.
    const Row rows[] = {{PC::platform, RS::anywhere, 3, 0.2, true, 10},
                        {PC::bucket, RS::kitt, 10, 0.3, false, 100},
                        {PC::layeredPlatforms, RS::leftToRight, 2, 0.2, false, 20}};
    for (int i = 0; i < 3; ++i) {
        const auto s = BucketPartyView_ScreenSaverDescription::presetSettings({}, i);
        EXPECT_EQ(s.partyConfiguration, rows[i].config);
        EXPECT_EQ(s.rainStyle, rows[i].style);
        EXPECT_EQ(s.rainSlotCount, rows[i].slots);
        EXPECT_DOUBLE_EQ(s.addInterval, rows[i].interval);
        EXPECT_EQ(s.moonGravity, rows[i].moon);
        EXPECT_EQ(s.dissolveAfterEvictionCount, rows[i].eviction);
        // Rotation has no column because it is on in all three presets.
        EXPECT_TRUE(s.allowRotation);
    }
}

// Goes through the description's factory instead of constructing the view directly, so the factory
// is tested along with it. If the factory returns another type, the cast gives null; that is
// recorded as a failure but null is still returned, so a caller that goes on to use the view needs
// its own ASSERT.
std::shared_ptr<BucketPartyView> canvas(const SaverSettingsLinesData& data, bool random = false) {
    const BucketPartyView_ScreenSaverDescription description;
    auto view = std::dynamic_pointer_cast<BucketPartyView>(description.viewFactory(
        CanvasViewDescription{{640, 400}, 1, CanvasViewType::screenSaverRegular}, managers(), data,
        random));
    EXPECT_NE(view, nullptr);
    return view;
}

TEST(BucketPartyView, StartsWithAPlaceholderThenRunsThePhysicsScene) {
    auto data = stored("bucket", "random");
    data.string_values["Global_brandName"] = "Google";
    auto view = canvas(data);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->brand().name(), "Google");
    // Until the main run loop has run, the view is paused and its scene is not a BucketPartyScene,
    // so the cast gives null.
    EXPECT_TRUE(view->skView()->isPaused());
    EXPECT_EQ(std::dynamic_pointer_cast<BucketPartyScene>(view->skView()->scene()), nullptr);
    // "d", "b" and a screenshot before the physics scene: overlays only, nothing else.
    EXPECT_TRUE(view->cv_canvasKeyPressed(CanvasKey::key_d));
    EXPECT_TRUE(view->skView()->showsFPS());
    EXPECT_TRUE(view->cv_canvasKeyPressed(CanvasKey::key_b));
    bool called = false;
    // The callback has to be called even when there is no picture, with null as its argument. The
    // flag tells that apart from a callback that was dropped, in which case the check inside would
    // never run.
    view->cv_cgImageForScreenshot([&](plat::CGImageRef image) {
        called = true;
        EXPECT_EQ(image, nullptr);
    });
    EXPECT_TRUE(called);

    // Runs the work queued on the main loop, which puts the physics scene in place. Without this
    // call the cast below would still give null.
    plat::RunLoop::main()->runUntilIdle();
    auto scene = std::dynamic_pointer_cast<BucketPartyScene>(view->skView()->scene());
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(view->skView()->isPaused());
    EXPECT_TRUE(scene->showDebuggingOverlays()) << "took the flag when built";
    EXPECT_FALSE(scene->debugLabelNode()->isHidden());
    EXPECT_EQ(scene->size(), (plat::CGSize{640, 400}));
    // The stored style is "random", so the value drawn for this scene is kept here and compared
    // with the next scene's after "n".
    const RS style = scene->settings().rainStyle;

    // Pause and resume touch only the scene.
    view->cv_pauseCanvasAnimation();
    EXPECT_TRUE(scene->isPaused());
    EXPECT_FALSE(view->skView()->isPaused());
    view->cv_unpauseCanvasAnimation();
    EXPECT_FALSE(scene->isPaused());

    // "b" twice moves the scene's brand; "n" starts again from the canvas's brand.
    view->cv_canvasKeyPressed(CanvasKey::key_b);
    view->cv_canvasKeyPressed(CanvasKey::key_b);
    EXPECT_NE(scene->brand().name(), "Google");
    EXPECT_EQ(view->brand().name(), "Google");
    EXPECT_TRUE(view->cv_canvasKeyPressed(CanvasKey::key_n));
    auto next = std::dynamic_pointer_cast<BucketPartyScene>(view->skView()->scene());
    ASSERT_NE(next, nullptr);
    // The comparison is sound because the variable scene still owns the old scene: its memory
    // cannot be reused, so the new scene cannot have the same address.
    EXPECT_NE(next, scene);
    EXPECT_EQ(next->brand().name(), "Google");
    EXPECT_EQ(next->settings().rainStyle, style) << "random is resolved once per canvas";
    // Both scenes take their textures from the canvas's one cacher, so images already turned into
    // textures stay available after a restart.
    EXPECT_EQ(next->textureCacher(), view->textureCacher());

    // The second "d" switches the overlays off again and must reach the scene that is now showing,
    // not the one it replaced.
    view->cv_canvasKeyPressed(CanvasKey::key_d);
    EXPECT_FALSE(view->skView()->showsFPS());
    EXPECT_TRUE(next->debugLabelNode()->isHidden());
    // A key the canvas does not handle returns false.
    EXPECT_FALSE(view->cv_canvasKeyPressed(CanvasKey::key_o));

    plat::CGImageRef shot;
    // The picture is read right after this call, so the callback must have run before the call
    // returns.
    view->cv_cgImageForScreenshot([&](plat::CGImageRef image) { shot = image; });
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->width(), 640u);
    EXPECT_EQ(shot->height(), 400u);
}

TEST(BucketPartyView, UnknownBrandsAndRandomSettings) {
    auto data = stored("bucket", "kitt");
    data.string_values["Global_brandName"] = "NoSuchBrand";
    EXPECT_EQ(canvas(data)->brand().name(), "Apple");
    // With a single name in the list, the random draw can only give Twitter. The brand name stored
    // above is still the unknown one, so a canvas that read it instead would show Apple and fail.
    data.stringArray_values["Random_brands"] = {"Twitter"};
    // Other settings may be drawn differently for each canvas, so the values that must hold in
    // every draw are checked several times.
    for (int i = 0; i < 5; ++i) {
        auto view = canvas(data, true);
        EXPECT_EQ(view->brand().name(), "Twitter");
        EXPECT_TRUE(view->settings().allowRotation);
        EXPECT_DOUBLE_EQ(view->settings().physicsBodyShrinkFactor, 0.9);
    }
    // The canvases above may have left work on the main loop. Running it here keeps it out of
    // later tests, and it runs after the views have been released.
    plat::RunLoop::main()->runUntilIdle();
}

} // namespace
} // namespace floxwyn
