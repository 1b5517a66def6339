#include "saver/settings/AttributedStringWith.hpp"
#include "saver/settings/CommonSaverSettingsLineTypes.hpp"
#include "saver/settings/EmojiHeidth.hpp"
#include "saver/settings/EmojisPerSecond.hpp"

#include "platform/log/Logger.hpp"
#include "saver/settings/TypeManagerTestSupport.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using floxwyn::CommonSaverSettingsLineTypes;
using floxwyn::EmojiHeidth;
using floxwyn::SettingsLine;
using floxwyn::SettingsLineType;
using Table = std::vector<std::pair<std::int64_t, std::string>>;

SettingsLine lineOf(const CommonSaverSettingsLineTypes& kind) {
    return CommonSaverSettingsLineTypes::factory(kind, emojis::EmojiManagers{});
}

// The pop-up's values with the titles as the prefix localizes them.
Table expectedTable(const Table& table, const std::string& prefix) {
    Table localized;
    for (const auto& [value, title] : table)
        localized.emplace_back(value, tz::localize(title, prefix));
    return localized;
}

Table popUpTable(const SettingsLine& line) {
    Table table;
    for (const auto& element : line.popUpButton_IntBacked_values) {
        EXPECT_FALSE(element.disabled);
        table.emplace_back(element.value, element.title);
    }
    return table;
}

const Table timerTable{
    {1, "60 FPS"},
    {2, "30 FPS"},
    {3, "20 FPS"},
    {4, "15 FPS"},
    {6, "10 FPS"},
    {10, "6 FPS"},
    {12, "5 FPS"},
    {15, "4 FPS"},
    {20, "3 FPS"},
    {30, "2 FPS"},
    {60, "1 FPS - Every second"},
    {120, "Every two seconds"},
    {180, "Every three seconds"},
    {300, "Every five seconds"},
    {600, "Every ten seconds"},
    {3600, "Every minute"},
};

TEST(CommonSettingsLinesTest, TheTimerLineFiltersByItsBoundsAndKeepsTheDefaultOne) {
    const struct {
        std::optional<std::int64_t> min, max;
        std::size_t first, count;
    } cases[] = {
        {std::nullopt, std::nullopt, 0, 16}, {2, 60, 1, 10}, {std::nullopt, 10, 0, 6},
        {300, std::nullopt, 13, 3},          {5, 5, 0, 0},   {3600, 3600, 15, 1},
    };
    for (const auto& c : cases) {
        const auto line = lineOf(CommonSaverSettingsLineTypes::timerIntervalInTicks(c.min, c.max));
        const Table expected(timerTable.begin() + static_cast<std::ptrdiff_t>(c.first),
                             timerTable.begin() + static_cast<std::ptrdiff_t>(c.first + c.count));
        EXPECT_EQ(popUpTable(line), expectedTable(expected, "TimerIntervalEnum"))
            << c.min.value_or(-1) << ".." << c.max.value_or(-1);
        EXPECT_EQ(line.popUpButton_IntBacked_defaultValue, 1);
    }
}

TEST(CommonSettingsLinesTest, EveryLineIsGlobalWithItsCodeKindAndDefault) {
    const struct {
        CommonSaverSettingsLineTypes kind;
        std::string code;
        SettingsLineType type;
        std::optional<std::int64_t> intDefault;
        std::optional<std::string> stringDefault;
    } cases[] = {
        {CommonSaverSettingsLineTypes::timerIntervalInTicks({}, {}),
         "timerIntervalInTicks",
         SettingsLineType::popUpButton_IntBacked,
         1,
         {}},
        {CommonSaverSettingsLineTypes::brand(),
         "brandName",
         SettingsLineType::popUpButton_StringBacked,
         {},
         {}},
        {CommonSaverSettingsLineTypes::emojiHeidth(),
         "emojiHeidth",
         SettingsLineType::popUpButton_StringBacked,
         {},
         "160"},
        {CommonSaverSettingsLineTypes::font(),
         "font",
         SettingsLineType::popUpButton_StringBacked,
         {},
         {}},
        {CommonSaverSettingsLineTypes::emojiBags(),
         "emojiBags",
         SettingsLineType::multiSelect,
         {},
         {}},
        {CommonSaverSettingsLineTypes::emojiBagsThickness(),
         "emojiBagsThickness",
         SettingsLineType::slider_Int,
         {},
         {}},
        {CommonSaverSettingsLineTypes::emojiDramas(),
         "emojiActors",
         SettingsLineType::multiSelect,
         {},
         {}},
        {CommonSaverSettingsLineTypes::setProgressInterval(),
         "setProgressInterval",
         SettingsLineType::popUpButton_IntBacked,
         3600,
         {}},
        {CommonSaverSettingsLineTypes::emojiProgressInterval(),
         "emojiProgressInterval",
         SettingsLineType::slider_ArrayIntBacked,
         {},
         {}},
        {CommonSaverSettingsLineTypes::presentationHaltTuration(),
         "presentationHaltTuration",
         SettingsLineType::popUpButton_IntBacked,
         120,
         {}},
        {CommonSaverSettingsLineTypes::movingSpeed(),
         "movingSpeed",
         SettingsLineType::popUpButton_IntBacked,
         60,
         {}},
    };
    for (const auto& c : cases) {
        const auto line = lineOf(c.kind);
        EXPECT_EQ(line.codePrefix(), "Global");
        EXPECT_EQ(line.code(), c.code);
        EXPECT_EQ(line.type(), c.type) << c.code;
        EXPECT_EQ(line.popUpButton_IntBacked_defaultValue, c.intDefault) << c.code;
        EXPECT_EQ(line.popUpButton_StringBacked_defaultValue, c.stringDefault) << c.code;
        EXPECT_FALSE(line.hiddenTitle);
        EXPECT_EQ(line.suffix, std::nullopt);
        EXPECT_TRUE(line.titles.empty());
        EXPECT_EQ(line.width, std::nullopt);
        EXPECT_EQ(line.glueSide, std::nullopt);
    }
}

TEST(CommonSettingsLinesTest, TheIntervalTablesAreExact) {
    EXPECT_EQ(popUpTable(lineOf(CommonSaverSettingsLineTypes::setProgressInterval())),
              expectedTable({{60, "Every second"},
                             {120, "Every two seconds"},
                             {180, "Every three seconds"},
                             {300, "Every five seconds"},
                             {600, "Every ten seconds"},
                             {1200, "Every twenty seconds"},
                             {1800, "Every thirty seconds"},
                             {3600, "Every minute"},
                             {18000, "Every five minutes"},
                             {36000, "Every ten minutes"},
                             {72000, "Every twenty minutes"},
                             {216000, "Every hour"}},
                            "TimerIntervalEnum"));
    EXPECT_EQ(popUpTable(lineOf(CommonSaverSettingsLineTypes::presentationHaltTuration())),
              expectedTable({{30, "Half a second"},
                             {60, "One second"},
                             {120, "Two seconds"},
                             {300, "Five seconds"},
                             {600, "Ten seconds"},
                             {1800, "Thirty seconds"},
                             {3600, "One minute"}},
                            "HaltInterval"));
    EXPECT_EQ(popUpTable(lineOf(CommonSaverSettingsLineTypes::movingSpeed())),
              expectedTable({{1, "60 FPS"},
                             {2, "30 FPS"},
                             {10, "6 FPS"},
                             {30, "2 FPS - Half a second"},
                             {60, "One second"},
                             {120, "Two seconds"},
                             {300, "Five seconds"},
                             {600, "Ten seconds"},
                             {1800, "Thirty seconds"},
                             {3600, "One minute"}},
                            "MovingSpeed"));
}

TEST(CommonSettingsLinesTest, TheEmojiProgressSliderHasNineStopsAndOneSecondByDefault) {
    const auto line = lineOf(CommonSaverSettingsLineTypes::emojiProgressInterval());
    Table stops;
    for (const auto& element : line.intArrayBacked_values)
        stops.emplace_back(element.value, element.title);
    const std::string prefix = "EmojiProgressInterval";
    EXPECT_EQ(stops,
              (Table{{-1000, tz::localize("NULL", prefix)},
                     {-2000, tz::localize("MIN", prefix)},
                     {30, "0.5s"},
                     {60, "1s"},
                     {300, "5s"},
                     {600, "10s"},
                     {3600, "60s"},
                     {36000, "600s"},
                     {std::numeric_limits<std::int64_t>::max(), tz::localize("OFF", prefix)}}));
    EXPECT_EQ(line.intArrayBacked_defaultValue, 60);
}

TEST(CommonSettingsLinesTest, TheHeightAndThicknessLines) {
    const auto heights = lineOf(CommonSaverSettingsLineTypes::emojiHeidth());
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& element : heights.popUpButton_StringBacked_values)
        entries.emplace_back(element.value, element.title);
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::string>>{{"40", "40 Pixels"},
                                                                         {"60", "60 Pixels"},
                                                                         {"80", "80 Pixels"},
                                                                         {"100", "100 Pixels"},
                                                                         {"160", "160 Pixels"},
                                                                         {"200", "200 Pixels"},
                                                                         {"240", "240 Pixels"}}));

    const auto thickness = lineOf(CommonSaverSettingsLineTypes::emojiBagsThickness());
    EXPECT_EQ(thickness.slider_Int_minValue, 1);
    EXPECT_EQ(thickness.slider_Int_maxValue, 100);
    EXPECT_EQ(thickness.slider_Int_defaultValue, 1);
}

TEST(CommonSettingsLinesTest, LinesOfMissingManagersAreEmptyAndSaySoAtInfoLevel) {
    const struct {
        CommonSaverSettingsLineTypes kind;
        std::string manager;
    } cases[] = {
        {CommonSaverSettingsLineTypes::font(), "No font manager"},
        {CommonSaverSettingsLineTypes::emojiBags(), "No bag manager"},
        {CommonSaverSettingsLineTypes::emojiDramas(), "No drama manager"},
    };
    for (const auto& c : cases) {
        plat::LogCapture capture;
        const auto line = lineOf(c.kind);
        EXPECT_TRUE(line.popUpButton_StringBacked_values.empty());
        EXPECT_EQ(line.popUpButton_StringBacked_defaultValue, std::nullopt);
        EXPECT_TRUE(line.multiSelect_entries.empty());
        EXPECT_TRUE(line.multiSelect_defaultValues.empty());
        bool said = false;
        for (const auto& entry : capture.entries())
            said = said ||
                   (entry.level == plat::LogLevel::info && entry.message.starts_with(c.manager) &&
                    entry.message.find(line.code()) != std::string::npos);
        EXPECT_TRUE(said) << c.manager;
    }
    EXPECT_EQ(lineOf(CommonSaverSettingsLineTypes::emojiBags()).height, 200);
    EXPECT_EQ(lineOf(CommonSaverSettingsLineTypes::emojiDramas()).height, 200);
}

TEST(CommonSettingsLinesTest, TheBrandLineOffersTheDrawableBrandsAndTheGoodDefault) {
    using floxwyn::testing::managersWithTypes;
    using Codes = std::vector<std::pair<std::string, std::int64_t>>;
    using Entries = std::vector<std::string>;
    const struct {
        const char* name;
        Codes codes;
        Entries entries;
        std::string defaultBrand;
    } cases[] = {
        // World brands without types are not offered; Apple has none, so the first brand is the
        // default.
        {"artwork only",
         {{"Twemoji", 160}, {"NotoEmoji", 64}},
         {"NotoEmoji", "Twemoji"},
         "NotoEmoji"},
        {"with the font",
         {{"Twemoji", 160}, {"Apple", 40}, {"Apple", 160}},
         {"Apple", "Twemoji"},
         "Apple"},
        // A brand of its own joins the list in name order.
        {"own brand", {{"Twemoji", 72}, {"Custom", 72}}, {"Custom", "Twemoji"}, "Custom"},
        {"no types", {}, {"Vospel"}, "Vospel"},
    };
    for (const auto& c : cases) {
        plat::LogCapture capture;
        const auto line = CommonSaverSettingsLineTypes::factory(
            CommonSaverSettingsLineTypes::brand(), managersWithTypes(c.codes));
        EXPECT_EQ(line.lineKey(), "Global_brandName") << c.name;
        EXPECT_EQ(line.type(), SettingsLineType::popUpButton_StringBacked) << c.name;
        Entries values;
        for (const auto& element : line.popUpButton_StringBacked_values) {
            EXPECT_EQ(element.title, element.value) << c.name;
            EXPECT_FALSE(element.disabled) << c.name;
            values.push_back(element.value);
        }
        EXPECT_EQ(values, c.entries) << c.name;
        EXPECT_EQ(line.popUpButton_StringBacked_defaultValue, c.defaultBrand) << c.name;
        for (const auto& message : capture.messages())
            EXPECT_EQ(message.find("No type manager"), std::string::npos) << message;
    }
}

TEST(CommonSettingsLinesTest, WithoutATypeManagerTheBrandLineIsEmpty) {
    const auto line = lineOf(CommonSaverSettingsLineTypes::brand());
    EXPECT_TRUE(line.popUpButton_StringBacked_values.empty());
    EXPECT_EQ(line.popUpButton_StringBacked_defaultValue, std::nullopt);
}

TEST(EmojiHeidthTest, FromHeidthPicksTheFirstClassThatIsTallEnough) {
    const std::pair<std::int64_t, EmojiHeidth> cases[] = {
        {std::numeric_limits<std::int64_t>::min(), EmojiHeidth::tiny},
        {-5, EmojiHeidth::tiny},
        {0, EmojiHeidth::tiny},
        {40, EmojiHeidth::tiny},
        {41, EmojiHeidth::smaller},
        {60, EmojiHeidth::smaller},
        {61, EmojiHeidth::small},
        {80, EmojiHeidth::small},
        {81, EmojiHeidth::medium},
        {100, EmojiHeidth::medium},
        {101, EmojiHeidth::original},
        {160, EmojiHeidth::original},
        {161, EmojiHeidth::large},
        {200, EmojiHeidth::large},
        {201, EmojiHeidth::huge},
        {240, EmojiHeidth::huge},
        {100000, EmojiHeidth::huge},
    };
    for (const auto& [height, heidth] : cases)
        EXPECT_EQ(floxwyn::emojiHeidth::fromHeidth(height), heidth) << height;
}

TEST(EmojiHeidthTest, FromTextTakesOnlyASignedDecimalInteger) {
    const std::pair<std::optional<std::string>, std::optional<EmojiHeidth>> cases[] = {
        {"160", EmojiHeidth::original},
        {"+160", EmojiHeidth::original},
        {"-7", EmojiHeidth::tiny},
        {"201", EmojiHeidth::huge},
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {" 160", std::nullopt},
        {"160 ", std::nullopt},
        {"abc", std::nullopt},
        {"16O", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"1.5", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, heidth] : cases)
        EXPECT_EQ(floxwyn::emojiHeidth::from(text), heidth) << text.value_or("<none>");
}

TEST(EmojiHeidthTest, AllCasesInOrderWithTheirHeights) {
    std::vector<std::int64_t> heights;
    for (EmojiHeidth heidth : floxwyn::emojiHeidth::allCases())
        heights.push_back(floxwyn::emojiHeidth::nominalHeight(heidth));
    EXPECT_EQ(heights, (std::vector<std::int64_t>{40, 60, 80, 100, 160, 200, 240}));
}

TEST(EmojisPerSecondTest, OnlyTheValidValuesMakeARate) {
    EXPECT_EQ(floxwyn::EmojisPerSecond::theValidValues(),
              (std::vector<std::int64_t>{1,  2,  3,   4,   5,   6,    10,   12,    15,    20,
                                         30, 60, 120, 300, 600, 1200, 6000, 30000, 60000, 180000}));
    EXPECT_EQ(floxwyn::EmojisPerSecond::fromValidValues(7), std::nullopt);
    EXPECT_EQ(floxwyn::EmojisPerSecond::fromValidValues(0), std::nullopt);
    EXPECT_EQ(floxwyn::EmojisPerSecond::fromValidValues(-1), std::nullopt);
    EXPECT_EQ(floxwyn::EmojisPerSecond::fromValidValues(180000), floxwyn::EmojisPerSecond{180000});
    EXPECT_EQ(floxwyn::EmojisPerSecond::fromValidValues(1), floxwyn::EmojisPerSecond{1});
}

TEST(AttributedStringWithTest, TwoColumnsSeparatedByATabInOneFont) {
    const auto title = floxwyn::attributedStringWith("🐶🐱", 104, "Pets");
    EXPECT_EQ(title.string(), "🐶🐱\tPets");
    ASSERT_FALSE(title.runs().empty());
    plat::NSParagraphStyle expected;
    expected.firstLineHeadIndent = 0.1;
    expected.tabStops = {plat::NSTextTab{plat::NSTextAlignment::left, 104, {}}};
    for (const auto& run : title.runs()) {
        ASSERT_NE(run.attributes.font, nullptr);
        EXPECT_DOUBLE_EQ(run.attributes.font->pointSize(), 14);
        EXPECT_EQ(run.attributes.font->familyName(), plat::NSFont::menuFont(14)->familyName());
        ASSERT_TRUE(run.attributes.paragraphStyle.has_value());
        EXPECT_EQ(*run.attributes.paragraphStyle, expected);
    }
    // The second column starts at the tab stop.
    const double pets =
        plat::NSAttributedString("Pets", title.runs().front().attributes).size().width;
    EXPECT_NEAR(title.size().width, 104 + pets, 0.5);
    std::size_t covered = 0;
    for (const auto& run : title.runs())
        covered += run.length;
    EXPECT_EQ(covered, title.string().size());

    const auto font = plat::NSFont::boldSystemFont(9);
    const auto own = floxwyn::attributedStringWith("a", 202, "b", font);
    EXPECT_EQ(own.string(), "a\tb");
    for (const auto& run : own.runs()) {
        EXPECT_EQ(run.attributes.font, font);
        ASSERT_TRUE(run.attributes.paragraphStyle.has_value());
        ASSERT_EQ(run.attributes.paragraphStyle->tabStops.size(), 1u);
        EXPECT_DOUBLE_EQ(run.attributes.paragraphStyle->tabStops[0].location, 202);
    }
}

} // namespace
