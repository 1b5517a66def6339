// The settings lines of the rain, drama and slow-flip savers, as the settings sheet and the
// settings model read them.

#include <gtest/gtest.h>

#include "saver/savers/drama/MatrixAnimator_Drama_ScreenSaverDescription.hpp"
#include "saver/savers/rain/MatrixAnimator_PatternsInTheRain_ScreenSaverDescription.hpp"
#include "saver/savers/slow_flip/MatrixAnimator_SlowFlip_ScreenSaverDescription.hpp"
#include "saver/settings/EmojisPerSecond.hpp"

namespace floxwyn {
namespace {

// Compares the settings lines of three saver descriptions with expected tables, position by
// position, so the order of the lines is tested as well as their content. The descriptions get
// empty emoji managers, so the lines are built without an emoji database. After the table check,
// the tests fetch the lines again and pick some by index to look at their entries and defaults.
// Those indexes follow the row order of the tables, so inserting or moving a line means changing
// both.
struct Expected {
    std::string key;
    SettingsLineType type;
    // Height is compared for every row, so {} there demands a line without a height. Bounds count
    // only for sliders, and dflt only for sliders and for checkboxes outside Global; elsewhere {}
    // is just a filler.
    std::optional<double> min, max, dflt, height;
};

// Returns void because a failing ASSERT_ leaves by a plain return. That ends this helper only, and
// the calling test carries on.
void expectLines(const ScreenSaverDescription& description, const std::vector<Expected>& expected) {
    const auto lines = description.settingsLines(emojis::EmojiManagers{});
    // Must come before the loop, which indexes expected by the position in lines.
    ASSERT_EQ(lines.size(), expected.size()) << description.code;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        const auto& e = expected[i];
        // Adds the key to any failure below, since the loop reports the same source lines for
        // different rows.
        SCOPED_TRACE(e.key);
        EXPECT_EQ(line.lineKey(), e.key);
        EXPECT_EQ(line.type(), e.type);
        EXPECT_EQ(line.height, e.height);
        if (line.type() == SettingsLineType::slider_Int) {
            EXPECT_EQ(line.slider_Int_minValue, e.min);
            EXPECT_EQ(line.slider_Int_maxValue, e.max);
            EXPECT_EQ(line.slider_Int_defaultValue, e.dflt);
        } else if (line.type() == SettingsLineType::slider_Double) {
            EXPECT_EQ(line.slider_Double_minValue, e.min);
            EXPECT_EQ(line.slider_Double_maxValue, e.max);
            EXPECT_EQ(line.slider_Double_defaultValue, e.dflt);
        } else if (line.type() == SettingsLineType::checkboxBool && line.codePrefix() != "Global") {
            // A checkbox keeps its default in a list, so its size is checked before element 0 is
            // read. The table writes the state as a number: 1 means checked, while 0 or {} means
            // unchecked.
            ASSERT_EQ(line.checkbox_defaultValues.size(), 1u);
            EXPECT_EQ(line.checkbox_defaultValues[0], e.dflt == 1.0);
        }
    }
}

constexpr auto multi = SettingsLineType::multiSelect;
constexpr auto popString = SettingsLineType::popUpButton_StringBacked;
constexpr auto popInt = SettingsLineType::popUpButton_IntBacked;
constexpr auto sliderInt = SettingsLineType::slider_Int;
constexpr auto checkbox = SettingsLineType::checkboxBool;

TEST(GridSaverSettingsLines, TheRainSaversLinesAndEntries) {
    const MatrixAnimator_PatternsInTheRain_ScreenSaverDescription rain;
    EXPECT_EQ(rain.code, "PatternsInTheRain");
    EXPECT_EQ(rain.options.rawValue, 0);
    // Columns are key, type, min, max, default and height. The thickness row therefore reads as a
    // slider from 1 to 100 starting at 1, and the 200 on the bags row is a height.
    expectLines(rain, {{"Global_brandName", popString, {}, {}, {}, {}},
                       {"Global_emojiHeidth", popString, {}, {}, {}, {}},
                       {"Global_emojiBags", multi, {}, {}, {}, 200},
                       {"Global_emojiBagsThickness", sliderInt, 1, 100, 1, {}},
                       {"PatternsInTheRain_patterns", multi, {}, {}, {}, 114},
                       {"PatternsInTheRain_patterns_emojisPerSecond", popInt, {}, {}, {}, {}},
                       {"PatternsInTheRain_rain_addProbability",
                        SettingsLineType::slider_Double,
                        0.1,
                        100,
                        50,
                        {}},
                       {"PatternsInTheRain_rain_maxSimultaneousAdds", sliderInt, 1, 40, 3, {}},
                       {"PatternsInTheRain_rain_maxRunningDrops", sliderInt, 1, 50, 10, {}},
                       {"PatternsInTheRain_rain_synchronous", checkbox, {}, {}, 0, {}},
                       {"PatternsInTheRain_rain_dropVelocities", multi, {}, {}, {}, 110}});
    const auto lines = rain.settingsLines(emojis::EmojiManagers{});
    std::vector<std::string> patternCodes;
    // Index 4 is the patterns row of the table above. Its entries arrive unselected even though
    // they are all defaults, because the defaults travel in a separate list.
    for (const auto& entry : lines[4].multiSelect_entries) {
        patternCodes.push_back(entry.code);
        EXPECT_FALSE(entry.selected);
        EXPECT_FALSE(entry.disabled);
    }
    const std::vector<std::string> allPatterns{"rain",
                                               "iterator_checkered",
                                               "iterator_ordered",
                                               "iterator_spiral",
                                               "iterator_randomOuterLine",
                                               "iterator_random"};
    EXPECT_EQ(patternCodes, allPatterns);
    // The same vector serves both checks: the codes offered, in order, and the defaults, so a new
    // pattern must appear in both.
    EXPECT_EQ(lines[4].multiSelect_defaultValues, allPatterns);
    std::vector<std::int64_t> rates;
    for (const auto& element : lines[5].popUpButton_IntBacked_values) {
        rates.push_back(element.value);
        EXPECT_EQ(element.title, std::to_string(element.value));
    }
    // The rates are compared with the shared table, so changing that table needs no edit here,
    // whereas the default of 12 is pinned as a literal.
    EXPECT_EQ(rates, EmojisPerSecond::theValidValues());
    EXPECT_EQ(lines[5].popUpButton_IntBacked_defaultValue, 12);
    // Stops the test before front() and back(), which are undefined on an empty list. Of the 15
    // entries only the two ends are compared by name.
    ASSERT_EQ(lines[10].multiSelect_entries.size(), 15u);
    EXPECT_EQ(lines[10].multiSelect_entries.front().code, "The unhasty snake");
    EXPECT_EQ(lines[10].multiSelect_entries.back().code, "1 field per Second");
    // Vector equality is sensitive to order, so the two defaults must come in this sequence.
    EXPECT_EQ(lines[10].multiSelect_defaultValues,
              (std::vector<std::string>{"2 fields per Second", "1 field per Second"}));
}

TEST(GridSaverSettingsLines, TheDramaAndSlowFlipSaversLines) {
    const MatrixAnimator_Drama_ScreenSaverDescription drama;
    EXPECT_EQ(drama.code, "Drama");
    // Here the saver's own lines precede the Global ones, while the slow-flip table below mixes
    // them.
    expectLines(drama, {{"Drama_addRate", sliderInt, 1, 600, 60, {}},
                        {"Drama_maximumSimultaneously", sliderInt, 1, 250, 10, {}},
                        {"Drama_synchronous", checkbox, {}, {}, 0, {}},
                        {"Global_brandName", popString, {}, {}, {}, {}},
                        {"Global_emojiHeidth", popString, {}, {}, {}, {}},
                        {"Global_emojiActors", multi, {}, {}, {}, 200}});
    const MatrixAnimator_SlowFlip_ScreenSaverDescription flip;
    EXPECT_EQ(flip.code, "SlowFlip");
    // The 1 on the canFlipBack row expects a checked box, unlike the 0 on the synchronous rows of
    // the other two savers.
    expectLines(flip, {{"Global_brandName", popString, {}, {}, {}, {}},
                       {"Global_emojiHeidth", popString, {}, {}, {}, {}},
                       {"SlowFlip_flipCount", sliderInt, 1, 500, 1, {}},
                       {"SlowFlip_canFlipBack", checkbox, {}, {}, 1, {}},
                       {"Global_timerIntervalInTicks", popInt, {}, {}, {}, {}},
                       {"Global_emojiBags", multi, {}, {}, {}, 200},
                       {"Global_setProgressInterval", popInt, {}, {}, {}, {}}});
    // Without bounds the interval line offers every interval of the common table.
    const auto lines = flip.settingsLines(emojis::EmojiManagers{});
    // Index 4 is the timer interval row; the comparison is strict, so at least 16 values are
    // needed.
    EXPECT_GT(lines[4].popUpButton_IntBacked_values.size(), 15u);
}

} // namespace
} // namespace floxwyn
