// The flying-cubes and speckle descriptions: their settings lines, and the settings their view
// factories make from stored values (damaged ones mended, with one error line each) and for
// the Random saver.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "platform/log/Logger.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/savers/flyingcubes/FlyingCubesCanvasView.hpp"
#include "saver/savers/flyingcubes/FlyingCubesCanvasView_ScreenSaverDescription.hpp"
#include "saver/savers/speckle/Speckle_ScreenSaverDescription.hpp"
#include "saver/settings/SaverSettings.hpp"

#include "SaverTestSupport.hpp"

namespace floxwyn {
namespace {

using testing::SaverTest;

// A flat copy of the parts of a settings line that the tests compare, so a whole list of lines can
// be written as a table.
struct LineRow {
    std::string key;
    SettingsLineType type;
    // Slider bounds and default, as text; "" where the kind has none.
    std::string range;
};

// Pair and triple sliders have one set of bounds for all their values, so they give the same text
// as a single slider, such as "0...50 10". A missing bound becomes an empty piece of the text and
// so fails the comparison.
std::string rangeOf(const SettingsLine& line) {
    const auto d = [](std::optional<double> v) { return v ? plat::describe(*v) : std::string(); };
    const auto i = [](std::optional<std::int64_t> v) {
        return v ? std::to_string(*v) : std::string();
    };
    // The type decides which group of optional fields is read; the double and integer sliders keep
    // their bounds in separate ones.
    switch (line.type()) {
    case SettingsLineType::slider_Double:
    case SettingsLineType::slider_DoublePair:
        return d(line.slider_Double_minValue) + "..." + d(line.slider_Double_maxValue) + " " +
               d(line.slider_Double_defaultValue);
    case SettingsLineType::slider_Int:
    case SettingsLineType::slider_IntPair:
    case SettingsLineType::slider_IntTriple:
        return i(line.slider_Int_minValue) + "..." + i(line.slider_Int_maxValue) + " " +
               i(line.slider_Int_defaultValue);
    default:
        return "";
    }
}

std::vector<LineRow> rowsOf(const std::vector<SettingsLine>& lines) {
    std::vector<LineRow> rows;
    for (const auto& line : lines)
        rows.push_back({line.lineKey(), line.type(), rangeOf(line)});
    return rows;
}

// The size check returns from this helper alone, and the calling test goes on. It has to come
// first, because the loop uses one index for both lists.
void expectRows(const std::vector<LineRow>& actual, const std::vector<LineRow>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].key, expected[i].key) << i;
        EXPECT_EQ(actual[i].type, expected[i].type) << actual[i].key;
        EXPECT_EQ(actual[i].range, expected[i].range) << actual[i].key;
    }
}

// Each test gets a new log capture, seeded random numbers and one description of each saver, so
// draws and logged messages do not carry over from one test to the next.
class SaverDescriptionTest : public SaverTest {
protected:
    // The lines' values as a fresh settings store gives them.
    SaverSettingsLinesData storedData(const ScreenSaverDescription& description) {
        // The description's code and an underscore form the prefix of the saver's own keys, such
        // as "FlyingCubes_". Keys that begin with "Global_" are in the same data.
        SaverSettingsLinesData data(description.code + "_");
        SaverSettings().enrich(data, description.settingsLines(managers));
        return data;
    }

    // Counts messages, not occurrences: a message that names the key twice adds 1. The count
    // covers what was captured since the last clear.
    std::size_t errorsNaming(const std::string& key) const {
        std::size_t count = 0;
        for (const auto& message : capture.messages())
            count += message.find(key) != std::string::npos;
        return count;
    }

    plat::LogCapture capture;
    // Has to stay above the override, which refers to it: members are destroyed in reverse order,
    // so the override goes first.
    plat::SeededRandomNumberGenerator generator{2026};
    plat::ScopedRandomOverride seeded{generator};
    FlyingCubesCanvasView_ScreenSaverDescription cubes;
    Speckle_ScreenSaverDescription speckle;
};

TEST_F(SaverDescriptionTest, FlyingCubesLines) {
    const auto lines = cubes.settingsLines(managers);
    using T = SettingsLineType;
    // Order matters, as the checks below pick lines by position. The smallest distance is the
    // square root of 3, the space diagonal of a cube with edge 1: centres that far apart leave two
    // neighbouring cubes room to turn any way without touching.
    expectRows(rowsOf(lines),
               {
                   {"FlyingCubes_cubeHeidthFactor", T::slider_Double, "0.1...5.0 1.0"},
                   {"FlyingCubes_cubesDistance", T::slider_Double, "1.7320508075688772...10.0 2.0"},
                   {"FlyingCubes_fillPercentage", T::slider_Int, "10...100 70"},
                   {"FlyingCubes_cubeBools", T::checkboxBoolPair, ""},
                   {"FlyingCubes_rotationRateXYZ", T::slider_IntTriple, "0...50 10"},
                   {"FlyingCubes_rotationBools", T::checkboxBoolPair, ""},
                   {"FlyingCubes_windFactor", T::slider_IntPair, "0...30 3"},
                   {"FlyingCubes_sinusFactor", T::slider_DoublePair, "0.3...10.0 1.0"},
                   {"FlyingCubes_sinusDuration", T::slider_ArrayIntBackedPair, ""},
                   {"Global_brandName", T::popUpButton_StringBacked, ""},
                   {"Global_emojiBags", T::multiSelect, ""},
                   {"Global_setProgressInterval", T::popUpButton_IntBacked, ""},
                   {"Global_emojiProgressInterval", T::slider_ArrayIntBacked, ""},
               });
    EXPECT_TRUE(lines[3].hiddenTitle);
    EXPECT_EQ(lines[3].titles, (std::vector<std::string>{"Grey faces", "Flat projection"}));
    // The defaults go with the titles by position: grey faces on, flat projection off.
    EXPECT_EQ(lines[3].checkbox_defaultValues, (std::vector<bool>{true, false}));
    EXPECT_TRUE(lines[5].hiddenTitle);
    EXPECT_EQ(lines[5].titles,
              (std::vector<std::string>{"All cubes turn in step", "Start at random angles"}));
    EXPECT_EQ(lines[5].checkbox_defaultValues, (std::vector<bool>{false, true}));
    // The stops are copied into pairs so that one comparison checks values, titles and order.
    // Values are frames at 60 a second: 300 is 5 seconds and 7200 is 2 minutes.
    std::vector<std::pair<std::int64_t, std::string>> stops;
    for (const auto& e : lines[8].intArrayBacked_values)
        stops.emplace_back(e.value, e.title);
    EXPECT_EQ(stops, (std::vector<std::pair<std::int64_t, std::string>>{{300, "5s"},
                                                                        {600, "10s"},
                                                                        {1800, "30s"},
                                                                        {3600, "60s"},
                                                                        {7200, "2m"},
                                                                        {18000, "5m"},
                                                                        {36000, "10m"}}));
    // The default is the value in frames, 1800 for 30 seconds, and not the index of the stop.
    EXPECT_EQ(lines[8].intArrayBacked_defaultValue, 1800);
}

TEST_F(SaverDescriptionTest, SpeckleLines) {
    const auto lines = speckle.settingsLines(managers);
    using T = SettingsLineType;
    // The brand lines come first here, whereas the flying cubes have them last, so the positions
    // used below differ from those in the test above.
    expectRows(rowsOf(lines), {
                                  {"Global_brandName", T::popUpButton_StringBacked, ""},
                                  {"Global_emojiBags", T::multiSelect, ""},
                                  {"Global_emojiBagsThickness", T::slider_Int, "1...100 1"},
                                  {"Speckle_eps", T::popUpButton_IntBacked, ""},
                                  {"Speckle_size", T::popUpButton_StringBacked, ""},
                                  {"Speckle_overscanScale", T::slider_Double, "0.2...1.1 1.0"},
                                  {"Speckle_sceneDuration", T::slider_Double, "0.2...30.0 10.0"},
                                  {"Speckle_pauseDuration", T::slider_Double, "0.0...60.0 0.0"},
                                  {"Speckle_rotationDegrees", T::slider_Int, "0...180 10"},
                              });
    std::vector<std::int64_t> rates;
    for (const auto& e : lines[3].popUpButton_IntBacked_values) {
        rates.push_back(e.value);
        EXPECT_EQ(e.title, std::to_string(e.value));
        EXPECT_FALSE(e.disabled);
    }
    // The menu must offer exactly the valid rates in their own order, since a stored rate outside
    // that list is replaced when the settings are made.
    EXPECT_EQ(rates, EmojisPerSecond::theValidValues());
    EXPECT_EQ(lines[3].popUpButton_IntBacked_defaultValue, 12);
    // Stops the test if the count is wrong, because the next lines read the fifth entry without a
    // check.
    ASSERT_EQ(lines[4].popUpButton_StringBacked_values.size(), 7u);
    // The value is the code that gets stored and looked up later, the title just what the user
    // reads. Changing the code would leave stored choices unmatched.
    EXPECT_EQ(lines[4].popUpButton_StringBacked_values[4].value, "ManySmall,SomeRegular");
    EXPECT_EQ(lines[4].popUpButton_StringBacked_values[4].title, "Many small, some regular");
    EXPECT_EQ(lines[4].popUpButton_StringBacked_defaultValue, "OnlyLarge");
    EXPECT_EQ(lines[8].suffix, "º");
}

TEST_F(SaverDescriptionTest, FlyingCubesStoredDefaults) {
    const auto data = storedData(cubes);
    std::set<std::int64_t> windSigns;
    // The wind's signs are drawn at each call, so the settings are made 40 times: the fixed values
    // must hold in all of them, and all four pairs of signs must turn up.
    for (int i = 0; i < 40; ++i) {
        const auto s = cubes.settingsFor(managers, data, false);
        EXPECT_EQ(s.brand, managers.tm->brand_goodDefault());
        EXPECT_FLOAT_EQ(s.cubeHeidthFactor, 1);
        EXPECT_FLOAT_EQ(s.cubesDistanceFactor, 2);
        EXPECT_EQ(s.rotationRate, (std::array<std::int32_t, 3>{10, 10, 10}));
        EXPECT_FALSE(s.rotationPhased);
        EXPECT_TRUE(s.rotationRandomizedInitial);
        EXPECT_TRUE(s.colored);
        EXPECT_FALSE(s.orthogonal);
        EXPECT_FLOAT_EQ(s.fillPercentage, 70);
        EXPECT_EQ(s.transmitterSettings,
                  (TransmitterSettings{3600, EmojiProgressInterval::second}));
        // The store holds only the strength 3; the direction is added by the draw, so the test
        // compares the absolute value.
        EXPECT_EQ(std::abs(s.windXFactor), 3);
        EXPECT_EQ(std::abs(s.windYFactor), 3);
        // Packs both signs into one number: 3 and 3 give 33, 3 and -3 give 27, -3 and 3 give -27,
        // -3 and -3 give -33. If both directions shared one draw, 27 and -27 would be absent.
        windSigns.insert(s.windXFactor * 10 + s.windYFactor);
        EXPECT_FLOAT_EQ(s.sinusXFactor, 1);
        EXPECT_EQ(s.sinusYDuration, 1800);
    }
    EXPECT_EQ(windSigns, (std::set<std::int64_t>{33, 27, -27, -33})) << "independent signs";
    // Guards against a default outside its own slider's range, which would log an error for a user
    // who changed nothing.
    EXPECT_EQ(errorsNaming("out of its range"), 0u);
}

// One way to spoil the stored data, the test that the result must pass, and the key that the error
// line has to name.
struct DamageCase {
    const char* name;
    std::function<void(SaverSettingsLinesData&)> damage;
    std::function<bool(const FlyingCubesCanvasViewSettings&)> mended;
    std::string key;
};

TEST_F(SaverDescriptionTest, FlyingCubesDamagedValuesAreMendedWithOneErrorLineEach) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Two rules show in these cases. A number outside its range moves to the nearest bound, so a
    // cube factor of 0 becomes 0.1 and a fill of 1000 becomes 100. A value that has no nearest
    // bound, such as NaN, or that is absent from its list takes the line's default.
    const std::vector<DamageCase> cases{
        {"cube factor 0", [](auto& d) { d.double_values["FlyingCubes_cubeHeidthFactor"] = 0; },
         [](const auto& s) { return s.cubeHeidthFactor == 0.1f; }, "FlyingCubes_cubeHeidthFactor"},
        {"distance NaN", [&](auto& d) { d.double_values["FlyingCubes_cubesDistance"] = nan; },
         [](const auto& s) { return s.cubesDistanceFactor == 2.0f; }, "FlyingCubes_cubesDistance"},
        {"distance 0", [](auto& d) { d.double_values["FlyingCubes_cubesDistance"] = 0; },
         [](const auto& s) { return std::fabs(s.cubesDistanceFactor - 1.7320508f) < 1e-6f; },
         "FlyingCubes_cubesDistance"},
        {"fill 1000", [](auto& d) { d.int_values["FlyingCubes_fillPercentage"] = 1000; },
         [](const auto& s) { return s.fillPercentage == 100; }, "FlyingCubes_fillPercentage"},
        {"one rate", [](auto& d) { d.intArray_values["FlyingCubes_rotationRateXYZ"] = {4}; },
         [](const auto& s) {
             // The one stored rate is kept, and the two that are absent take the default of 10.
             return s.rotationRate == std::array<std::int32_t, 3>{4, 10, 10};
         },
         "FlyingCubes_rotationRateXYZ"},
        {"huge rate",
         [](auto& d) {
             // The first value does not fit 32 bits. It must be limited before it is narrowed: the
             // low 32 bits of 2 to the power 40 are all 0, so narrowing first would give 0 instead
             // of 50. Two values are wrong here, yet one error line is expected for the key.
             d.intArray_values["FlyingCubes_rotationRateXYZ"] = {1LL << 40, -3, 5};
         },
         [](const auto& s) {
             return s.rotationRate == std::array<std::int32_t, 3>{50, 0, 5};
         },
         "FlyingCubes_rotationRateXYZ"},
        {"no bools", [](auto& d) { d.boolArray_values["FlyingCubes_cubeBools"] = {}; },
         [](const auto& s) { return s.colored && !s.orthogonal; }, "FlyingCubes_cubeBools"},
        {"negative wind",
         [](auto& d) {
             // The limits apply to the stored strength, before a sign is drawn: -9 becomes 0 and
             // does not count as wind the other way, while 99 becomes 30 with either sign.
             d.intArray_values["FlyingCubes_windFactor"] = {-9, 99};
         },
         [](const auto& s) { return s.windXFactor == 0 && std::abs(s.windYFactor) == 30; },
         "FlyingCubes_windFactor"},
        {"sway of one", [](auto& d) { d.doubleArray_values["FlyingCubes_sinusFactor"] = {0.5}; },
         [](const auto& s) { return s.sinusXFactor == 0.5f && s.sinusYFactor == 1.0f; },
         "FlyingCubes_sinusFactor"},
        {"period 0",
         [](auto& d) {
             // The two periods go to the first and last stop, 300 and 36000. A period of 0 must
             // not get through, since updating a cube with it stops the program.
             d.intArray_values["FlyingCubes_sinusDuration"] = {0, 90000};
         },
         [](const auto& s) { return s.sinusXDuration == 300 && s.sinusYDuration == 36000; },
         "FlyingCubes_sinusDuration"},
        {"set period 0", [](auto& d) { d.int_values["Global_setProgressInterval"] = 0; },
         [](const auto& s) { return s.transmitterSettings.setProgressInterval == 3600; },
         "Global_setProgressInterval"},
    };
    for (const auto& c : cases) {
        // Fresh data for each case, so one damage cannot hide or cause another.
        auto data = storedData(cubes);
        c.damage(data);
        // Drops what was logged while the data was being made; the count below is then about
        // settingsFor alone.
        capture.clear();
        const auto settings = cubes.settingsFor(managers, data, false);
        EXPECT_TRUE(c.mended(settings)) << c.name;
        // Counted before the view factory runs, because the factory gets the same damaged data and
        // may log the key again.
        EXPECT_EQ(errorsNaming(c.key), 1u) << c.name;
        // The canvas runs with what was mended.
        openWindow(160, 90);
        auto canvas = std::dynamic_pointer_cast<FlyingCubesCanvasView>(cubes.viewFactory(
            CanvasViewDescription{{160, 90}, 1, CanvasViewType::screenSaverRegular}, managers, data,
            false));
        // The cast gives null for a canvas of another type as well as for no canvas, so this
        // checks both before the pointer is used.
        ASSERT_NE(canvas, nullptr) << c.name;
        window->contentView()->addSubview(canvas);
        // Several frames are drawn, so the mended values pass through the motion code as well as
        // the set-up.
        for (int i = 0; i < 3; ++i)
            canvas->mtkView->draw();
        finish(*canvas);
    }
}

TEST_F(SaverDescriptionTest, FlyingCubesRandomSettingsAreAPresetWithABrandThatHasImages) {
    auto data = storedData(cubes);
    // A stored factor that neither preset has. If stored values leaked into the random settings, 4
    // would appear among the factors below.
    data.double_values["FlyingCubes_cubeHeidthFactor"] = 4;
    std::set<float> factors;
    for (int i = 0; i < 20; ++i) {
        auto s = cubes.settingsFor(managers, data, true);
        // The presets' brand has no images here: the good default stands in.
        EXPECT_EQ(s.brand, managers.tm->brand_goodDefault());
        factors.insert(s.cubeHeidthFactor);
        const auto& presets = FlyingCubesCanvasViewSettings::goodSettings();
        // The brand was replaced on the way, so it is set back to the presets' own before the
        // comparison; all that the comparison covers beyond the brand must then equal one preset
        // in full.
        s.brand = emojis::Brand::Apple();
        EXPECT_TRUE(s == presets[0] || s == presets[1]);
    }
    // Both presets must have been drawn within the 20 rounds, not just one of them again and
    // again.
    EXPECT_EQ(factors, (std::set<float>{0.7f, 2.0f}));
}

// Builds the canvas straight from the first preset, without a description or stored data. 1920 by
// 1080 is 16:9, and 10 × 6 = 60 cubes means that no cell was left empty.
TEST_F(SaverDescriptionTest, FlyingCubesRandomEntryZeroShowsAFullTenBySixGrid) {
    const auto canvas =
        std::dynamic_pointer_cast<FlyingCubesCanvasView>(CanvasView::make<FlyingCubesCanvasView>(
            plat::CGRect(0, 0, 1920, 1080), CanvasViewType::screenSaverRegular, "FlyingCubes",
            managers, FlyingCubesCanvasViewSettings::goodSettings()[0]));
    EXPECT_EQ(canvas->scene12.matrixSize, tz::MatrixSize(10, 6));
    EXPECT_EQ(canvas->cubeInstances().size(), 60u);
}

TEST_F(SaverDescriptionTest, SpeckleStoredValuesAndTheirFallbacks) {
    // Like the damage cases above, but the text to look for may be a message instead of a key, and
    // it stays empty where the log is not checked.
    struct Case {
        const char* name;
        std::function<void(SaverSettingsLinesData&)> damage;
        std::function<bool(const Speckle_ScreenSaverDescription::Choice&)> expected;
        std::string logged;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // A failed lookup does not lead to the menu's default: an unknown size code gives OnlyTiny and
    // an unlisted rate gives 120, while an untouched store gives OnlyLarge and 12. Sliders behave
    // as for the flying cubes: -5 degrees becomes 0, and an infinite duration takes the default
    // 10, not the maximum 30.
    const std::vector<Case> cases{
        {"defaults", [](auto&) {},
         [](const auto& c) {
             // The bag thickness is checked beside the settings because it is a separate member of
             // the choice.
             const auto& s = c.settings;
             return s.sizeDistribution.code == "OnlyLarge" && s.emojisPerSecond.value == 12 &&
                    s.overscanScale == 1.0f && s.sceneDurationInSeconds == 10 &&
                    s.pauseBetweenScenesInSeconds == 0 && s.randomRotationDegrees == 10 &&
                    s.horizontallyFlipped == false && c.bagThickness == 1;
         },
         ""},
        {"a preset", [](auto& d) { d.string_values["Speckle_size"] = "ManyRegular,FewLarge"; },
         [](const auto& c) { return c.settings.sizeDistribution.code == "ManyRegular,FewLarge"; },
         ""},
        {"half a code", [](auto& d) { d.string_values["Speckle_size"] = "ManyRegular"; },
         [](const auto& c) { return c.settings.sizeDistribution.code == "OnlyTiny"; },
         "No size distribution"},
        {"odd rate", [](auto& d) { d.int_values["Speckle_eps"] = 7; },
         [](const auto& c) { return c.settings.emojisPerSecond.value == 120; }, "No emoji rate"},
        {"negative rotation", [](auto& d) { d.int_values["Speckle_rotationDegrees"] = -5; },
         [](const auto& c) { return c.settings.randomRotationDegrees == 0; },
         "Speckle_rotationDegrees"},
        {"endless scene", [&](auto& d) { d.double_values["Speckle_sceneDuration"] = inf; },
         [](const auto& c) { return c.settings.sceneDurationInSeconds == 10; },
         "Speckle_sceneDuration"},
        {"thick bags", [](auto& d) { d.int_values["Global_emojiBagsThickness"] = -4; },
         [](const auto& c) { return c.bagThickness == 1; }, "Global_emojiBagsThickness"},
        {"no thickness", [](auto& d) { d.int_values.erase("Global_emojiBagsThickness"); },
         [](const auto& c) { return c.bagThickness == 1; }, ""},
    };
    for (const auto& c : cases) {
        auto data = storedData(speckle);
        c.damage(data);
        capture.clear();
        const auto choice = speckle.settingsFor(managers, data, false);
        EXPECT_TRUE(c.expected(choice)) << c.name;
        // A search for an empty text succeeds in every message, so the count would mean nothing
        // for these cases and is left out.
        if (!c.logged.empty()) {
            EXPECT_EQ(errorsNaming(c.logged), 1u) << c.name;
        }
        // None of the cases touches the brand, so it must remain the good default whatever else
        // was damaged.
        EXPECT_EQ(choice.settings.brand, managers.tm->brand_goodDefault());
    }
}

// The two presets share their durations, overscan and flipping, and differ in rate, sizes,
// rotation and bag thickness. The brand is drawn separately, from the whole set or from a stored
// list.
TEST_F(SaverDescriptionTest, SpeckleRandomSettingsTossACoinBetweenTwoPresets) {
    auto data = storedData(speckle);
    std::set<std::int64_t> rates;
    std::set<std::string> brands;
    for (int i = 0; i < 30; ++i) {
        const auto c = speckle.settingsFor(managers, data, true);
        const auto& s = c.settings;
        rates.insert(s.emojisPerSecond.value);
        brands.insert(s.brand.name());
        EXPECT_EQ(s.sceneDurationInSeconds, 5);
        EXPECT_EQ(s.pauseBetweenScenesInSeconds, 10);
        EXPECT_EQ(s.overscanScale, 1.1f);
        // Random settings leave the flipping undecided, whereas the settings from stored values
        // have it fixed at false.
        EXPECT_EQ(s.horizontallyFlipped, std::nullopt);
        // The rate tells which preset was drawn, and the other values must then belong to the same
        // one; a mixture of the two fails.
        if (s.emojisPerSecond.value == 2400) {
            EXPECT_EQ(s.sizeDistribution.code, "OnlyRegular");
            EXPECT_EQ(s.randomRotationDegrees, 40);
            EXPECT_EQ(c.bagThickness, 400);
        } else {
            EXPECT_EQ(s.sizeDistribution.code, "Small,Medium,Large,XtraLarge");
            EXPECT_EQ(s.randomRotationDegrees, 0);
            EXPECT_EQ(c.bagThickness, 1);
        }
    }
    // The stored rate of 12 is absent, so the stored values had no influence, and both sides of
    // the coin came up.
    EXPECT_EQ(rates, (std::set<std::int64_t>{60, 2400}));
    EXPECT_EQ(brands, (std::set<std::string>{"NotoEmoji", "Twemoji"})) << "all brands";
    // A stored list narrows the brands that may be drawn. Without it, the rounds above had to
    // yield both.
    data.setStringArray("Random_brands", std::vector<std::string>{"Twemoji"});
    // Repeated because a single draw could give the right brand by chance even if the list were
    // ignored.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(speckle.settingsFor(managers, data, true).settings.brand, twemoji());
}

TEST_F(SaverDescriptionTest, BothFactoriesMakeTheirCanvasUnderTheirCode) {
    auto cubesCanvas =
        cubes.viewFactory(CanvasViewDescription{{320, 180}, 1, CanvasViewType::screenSaverPreview},
                          managers, storedData(cubes), false);
    // The factory returns a pointer to the base class, so the cast is what shows which canvas was
    // made.
    EXPECT_NE(std::dynamic_pointer_cast<FlyingCubesCanvasView>(cubesCanvas), nullptr);
    EXPECT_EQ(cubesCanvas->saverCode, "FlyingCubes");
    EXPECT_EQ(cubesCanvas->canvasViewType, CanvasViewType::screenSaverPreview);
    // The frame takes its size from the canvas description, so a preview and a full screen differ
    // only in what the caller passes.
    EXPECT_EQ(cubesCanvas->frame().size, (plat::CGSize{320, 180}));
    // The last argument asks for random settings this time; the type of canvas and its code must
    // not depend on it.
    auto speckleCanvas = speckle.viewFactory(
        CanvasViewDescription{{320, 200}, 1, CanvasViewType::screenSaverRegular}, managers,
        storedData(speckle), true);
    EXPECT_NE(std::dynamic_pointer_cast<SpeckleCanvasView>(speckleCanvas), nullptr);
    EXPECT_EQ(speckleCanvas->saverCode, "Speckle");
    // Neither saver changes any option, so both must equal a default-constructed set.
    EXPECT_EQ(cubes.options, ScreenSaverDescription::Options());
    EXPECT_EQ(speckle.options, ScreenSaverDescription::Options());
}

} // namespace
} // namespace floxwyn
