/*
 * Checks the settings lines built by CommonSaverSettingsLineTypes::factory, together with the
 * height classes, the emoji rates and the two-column titles those lines use. Tests get a line
 * through lineOf, which passes no managers, or shippedLineOf, which passes catalogues loaded once
 * and shared. They then flatten the line's choices into plain tables and compare them, order
 * included, with literal ones. Expected titles run through tz::localize with the line's own
 * prefix, so the comparison follows whichever language is active. The drama and brand tests build
 * managers of their own, because they need contents they can count exactly.
 */
#include "saver/settings/AttributedStringWith.hpp"
#include "saver/settings/CommonSaverSettingsLineTypes.hpp"
#include "saver/settings/EmojiHeidth.hpp"
#include "saver/settings/EmojisPerSecond.hpp"

#include "platform/log/Logger.hpp"
#include "platform/runtime/Unicode.hpp"
#include "saver/settings/TypeManagerTestSupport.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace catalogue {

// A temporary folder of drama files, removed afterwards.
class ScratchDramas {
public:
    ScratchDramas() {
        // mkdtemp replaces the six X in place, so the string must be writable and holds the real
        // folder name only after the call.
        std::string pattern = ::testing::TempDir() + "dramas-XXXXXX";
        // ADD_FAILURE marks the test as failed and goes on. The fatal ASSERT macros return from
        // the function and can't be used in a constructor.
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~ScratchDramas() {
        // With an error_code remove_all reports failure instead of throwing. An exception leaving
        // a destructor would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    void write(const std::string& name, const std::string& text) const {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and is complete before a catalogue reads it. Binary mode keeps the bytes as
        // given.
        std::ofstream(path_ / name, std::ios::binary) << text;
    }
    plat::URL url() const { return plat::URL::fileURLWithPath(path_.string(), true); }

private:
    // Owned by this object: the destructor deletes the whole tree, so a URL from url() points to
    // something only while the object lives.
    std::filesystem::path path_;
};

} // namespace catalogue

namespace {

using floxwyn::CommonSaverSettingsLineTypes;
using floxwyn::EmojiHeidth;
using floxwyn::SettingsLine;
using floxwyn::SettingsLineType;
using Table = std::vector<std::pair<std::int64_t, std::string>>;

// The shipped catalogues, read once.
const emojis::EmojiManagers& shippedCatalogues() {
    // A function-local static: the lambda runs at the first call, and later callers get the same
    // objects. Tests that never ask for the catalogues don't pay for loading them.
    static const emojis::EmojiManagers managers = [] {
        emojis::EmojiManagers m;
        const auto jsons = plat::URL::fileURLWithPath(FLOXWYN_EMOJIS_JSONS_DIR, true);
        m.bm = std::make_shared<const emojis::EmojiBagManager>(
            jsons.appendingPathComponent("bags", true));
        m.dm = std::make_shared<const emojis::EmojiDramaManager>(
            jsons.appendingPathComponent("dramas", true));
        // Unlike the other two, the font manager is held as non-const, and its pointer is shared
        // by the tests, so a change made through it in one test would show in the next.
        m.fm =
            std::make_shared<emojis::EmojiFontManager>(jsons.appendingPathComponent("fonts", true));
        return m;
    }();
    return managers;
}

// Builds a line with no catalogue behind it. That is enough for the timer, interval, speed, height
// and thickness lines. The bag, drama and brand lines come out empty, and the font line ends the
// process, as tests below check.
SettingsLine lineOf(const CommonSaverSettingsLineTypes& kind) {
    return CommonSaverSettingsLineTypes::factory(kind, emojis::EmojiManagers{});
}

// Same as lineOf, but for lines whose choices come from the bag, drama or font catalogues.
SettingsLine shippedLineOf(const CommonSaverSettingsLineTypes& kind) {
    return CommonSaverSettingsLineTypes::factory(kind, shippedCatalogues());
}

// The pop-up's values with the titles as the prefix localizes them.
Table expectedTable(const Table& table, const std::string& prefix) {
    // Only the titles change; values and row order are kept. The row {60, "One second"} stays at
    // its place with 60 and gets the localized text for that key under the given prefix.
    Table localized;
    for (const auto& [value, title] : table)
        localized.emplace_back(value, tz::localize(title, prefix));
    return localized;
}

// Reduces an int-backed pop-up to value and title pairs so that whole tables can be compared at
// once. It also expects each element to be enabled, so callers needn't check that themselves.
Table popUpTable(const SettingsLine& line) {
    Table table;
    for (const auto& element : line.popUpButton_IntBacked_values) {
        EXPECT_FALSE(element.disabled);
        table.emplace_back(element.value, element.title);
    }
    return table;
}

// Values are ticks, 60 to the second: 4 ticks give 60 / 4 = 15 FPS, and 3600 ticks are one minute.
// The timer test picks rows by index, so inserting or moving a row here means changing its first
// and count columns too.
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

// Both bounds are inclusive and an absent bound doesn't filter. With 2 to 60, row 0 (1 tick) drops
// out and rows 1 to 10 remain, ten in all. With 5 to 5 nothing remains, since no row has the value
// 5. The default stays 1 even when the filter has removed that row, as it does for 3600 to 3600.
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
        // first and count cut a slice out of timerTable; a count of 0 gives two equal iterators
        // and so an empty table.
        const Table expected(timerTable.begin() + static_cast<std::ptrdiff_t>(c.first),
                             timerTable.begin() + static_cast<std::ptrdiff_t>(c.first + c.count));
        // In the failure message -1 stands for a bound that isn't set.
        EXPECT_EQ(popUpTable(line), expectedTable(expected, "TimerIntervalEnum"))
            << c.min.value_or(-1) << ".." << c.max.value_or(-1);
        EXPECT_EQ(line.popUpButton_IntBacked_defaultValue, 1);
    }
}

TEST(CommonSettingsLinesTest, EveryLineIsGlobalWithItsCodeKindAndDefault) {
    // The two default columns cover only the pop-up fields. Sliders and multi-selects keep their
    // defaults in other fields, so both columns are empty for them: emojiProgressInterval has the
    // default 60, but in intArrayBacked_defaultValue. The brand row has no default because lineOf
    // passes no managers. The code strings are literals, so renaming a factory function leaves
    // them alone: emojiDramas has the code "emojiActors".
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
         "basefontbold"},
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
        // The font line can't be built without a font manager, so this one row takes the shipped
        // catalogues.
        const auto line = c.code == "font" ? shippedLineOf(c.kind) : lineOf(c.kind);
        EXPECT_EQ(line.codePrefix(), "Global");
        EXPECT_EQ(line.code(), c.code);
        EXPECT_EQ(line.type(), c.type) << c.code;
        EXPECT_EQ(line.popUpButton_IntBacked_defaultValue, c.intDefault) << c.code;
        EXPECT_EQ(line.popUpButton_StringBacked_defaultValue, c.stringDefault) << c.code;
        // The remaining checks are for fields that must stay at their neutral values on each of
        // these lines.
        EXPECT_FALSE(line.hiddenTitle);
        EXPECT_EQ(line.suffix, std::nullopt);
        EXPECT_TRUE(line.titles.empty());
        EXPECT_EQ(line.width, std::nullopt);
        EXPECT_EQ(line.glueSide, std::nullopt);
    }
}

// The three tables share tick values but not wording or prefix: 60 is "Every second" under
// TimerIntervalEnum and "One second" under HaltInterval and MovingSpeed. Long values follow the
// same 60 ticks a second, so 72000 / 60 = 1200 seconds, which is twenty minutes.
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
    // This table mixes two ways of naming a speed: below one second it gives a rate, so 10 ticks
    // are 6 FPS, and from 60 ticks on it gives a duration. The row for 30 ticks carries both.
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

// Three stops are markers rather than durations: -1000, -2000 and the largest 64-bit integer. Only
// their titles are localized, while the timed ones are literal, such as 300 ticks as "5s". The
// order isn't numeric, as -1000 comes before -2000, so sorting the stops by value would break the
// expected list.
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

// The height choices are strings, not numbers, and their titles are literal text that isn't
// localized. Their numbers are the nominal heights of the EmojiHeidth cases checked further down,
// in the same order.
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

    // The default equals the lower bound, 1.
    const auto thickness = lineOf(CommonSaverSettingsLineTypes::emojiBagsThickness());
    EXPECT_EQ(thickness.slider_Int_minValue, 1);
    EXPECT_EQ(thickness.slider_Int_maxValue, 100);
    EXPECT_EQ(thickness.slider_Int_defaultValue, 1);
}

// A bag or drama line with no manager is still built, only without entries or defaults, whereas
// the font line stops the program. The view height of 200 doesn't depend on the number of entries.
TEST(CommonSettingsLinesTest, LinesOfMissingCataloguesAreEmpty) {
    for (const auto& kind :
         {CommonSaverSettingsLineTypes::emojiBags(), CommonSaverSettingsLineTypes::emojiDramas()}) {
        const auto line = lineOf(kind);
        EXPECT_TRUE(line.multiSelect_entries.empty());
        EXPECT_TRUE(line.multiSelect_defaultValues.empty());
        EXPECT_EQ(line.height, 200);
    }
}

TEST(CommonSettingsLinesDeathTest, TheFontLineWithoutAFontManagerStops) {
    // EXPECT_DEATH runs the statement in a child process and matches the text against its error
    // output, so the stop doesn't end the test run. Googletest runs suites whose names end in
    // DeathTest ahead of the others.
    EXPECT_DEATH(lineOf(CommonSaverSettingsLineTypes::font()),
                 "The font line needs the font manager");
}

TEST(CommonSettingsLinesTest, TheFontLineOffersEveryFontWithItsHeight) {
    const auto line = shippedLineOf(CommonSaverSettingsLineTypes::font());
    const auto& fm = *shippedCatalogues().fm;
    // Fatal checks on purpose: the loop indexes both lists with one counter, and with an empty
    // catalogue it would check nothing and still pass.
    ASSERT_EQ(line.popUpButton_StringBacked_values.size(), fm.all.size());
    ASSERT_FALSE(fm.all.empty());
    for (std::size_t i = 0; i < fm.all.size(); ++i) {
        const auto& element = line.popUpButton_StringBacked_values[i];
        EXPECT_EQ(element.value, fm.all[i].code());
        // The height is part of the visible title: a font named N with height 40 reads "N (40
        // Pixel)". The code, not the title, is the value.
        EXPECT_EQ(element.title,
                  fm.all[i].name() + " (" + std::to_string(fm.all[i].height) + " Pixel)");
        EXPECT_FALSE(element.disabled);
    }
    EXPECT_EQ(line.popUpButton_StringBacked_defaultValue, "basefontbold");
}

// The second column of an entry's title.
std::string nameColumn(const tzmac::MultiSelectViewEntry& entry) {
    const auto& text = entry.title.string();
    // Without a tab, find returns npos, and npos + 1 wraps to 0, so the whole title comes back.
    return text.substr(text.find('\t') + 1);
}

// The text before the first tab: for "a", a tab and "b" it returns "a". A title without a tab is
// returned whole.
std::string previewColumn(const tzmac::MultiSelectViewEntry& entry) {
    const auto& text = entry.title.string();
    return text.substr(0, text.find('\t'));
}

// The line carries two orders. The default values keep the order of all_userFacing(), while the
// entries are sorted by localized name. So the defaults are compared directly, and the entries by
// neighbours first and as a sorted list of codes at the end.
TEST(CommonSettingsLinesTest, TheBagLineListsTheUserFacingBagsByNameWithTheirPreviews) {
    const auto line = shippedLineOf(CommonSaverSettingsLineTypes::emojiBags());
    const auto bags = shippedCatalogues().bm->all_userFacing();
    ASSERT_FALSE(bags.empty());
    std::vector<std::string> codes;
    for (const auto& bag : bags)
        codes.push_back(bag.code().rawValue);
    // By default all user-facing bags are chosen. This comparison depends on order, so it has to
    // come before codes is sorted below.
    EXPECT_EQ(line.multiSelect_defaultValues, codes);
    ASSERT_EQ(line.multiSelect_entries.size(), bags.size());
    std::vector<std::string> entryCodes;
    for (std::size_t i = 0; i < line.multiSelect_entries.size(); ++i) {
        const auto& entry = line.multiSelect_entries[i];
        entryCodes.push_back(entry.code);
        // The entries aren't marked as selected although their codes are all among the defaults:
        // the choice is held in multiSelect_defaultValues alone.
        EXPECT_FALSE(entry.selected);
        EXPECT_FALSE(entry.disabled);
        EXPECT_EQ(nameColumn(entry), tz::localize(entry.code, std::string("Bag")));
        // Without a font bridge every emoji is allowed: previews are never empty.
        const auto preview = previewColumn(entry);
        EXPECT_NE(preview, "-----") << entry.code;
        // The limit is five characters, not five bytes. One emoji can take four bytes or more in
        // UTF-8, so preview.size() would go past the limit with two of them.
        EXPECT_LE(plat::unicode::characters(preview).size(), 5u) << entry.code;
        // Comparing each name with the one before it proves the order of the whole list. Equal
        // names are allowed, hence <= 0.
        if (i > 0) {
            EXPECT_TRUE(plat::unicode::canonicalCompare(nameColumn(line.multiSelect_entries[i - 1]),
                                                        nameColumn(entry)) <= 0);
        }
        const auto& paragraph = entry.title.runs().front().attributes.paragraphStyle;
        // Must be fatal, since the next lines look inside the paragraph style, which may be
        // absent.
        ASSERT_TRUE(paragraph);
        ASSERT_EQ(paragraph->tabStops.size(), 1u);
        EXPECT_EQ(paragraph->tabStops.front().location, 104);
    }
    // Equal sorted lists mean that no bag is missing, added or listed twice.
    std::sort(entryCodes.begin(), entryCodes.end());
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(entryCodes, codes);
}

TEST(CommonSettingsLinesTest, TheDramaLineShowsUpToTenActorsJoinedByZeroWidthSpaces) {
    // Declared first, so it is destroyed last: the files stay in place while the manager and the
    // line are in use. "three" is written before "many", so the expected order can't come from the
    // order of writing.
    catalogue::ScratchDramas folder;
    folder.write("three.json", R"({"code":"three","actors":"🐱,🐶,🐭","speed":"every1"})");
    folder.write(
        "many.json",
        R"({"code":"many","actors":"1️⃣,2️⃣,3️⃣,4️⃣,5️⃣,6️⃣,7️⃣,8️⃣,9️⃣,🔟,🅰️,🅱️,w,→,[🐱|🐶]","speed":"every1"})");
    // Only the drama manager is set, because the drama line is the only one built from these
    // managers.
    emojis::EmojiManagers managers;
    managers.dm = std::make_shared<const emojis::EmojiDramaManager>(folder.url());
    const auto line = CommonSaverSettingsLineTypes::factory(
        CommonSaverSettingsLineTypes::emojiDramas(), managers);
    // Defaults in catalogue order (file names), entries by localized name.
    EXPECT_EQ(line.multiSelect_defaultValues, (std::vector<std::string>{"many", "three"}));
    // Fatal, because entries 0 and 1 are read below.
    ASSERT_EQ(line.multiSelect_entries.size(), 2u);
    // "many" has fifteen actors and its title shows the first ten, so the two letter signs, the w,
    // the arrow and the bracketed choice are left out. A keycap such as 1️⃣ counts as one actor,
    // though it is made of a digit, a variation selector and an enclosing mark. After the actors
    // come a tab and the localized name.
    EXPECT_EQ(line.multiSelect_entries[0].code, "many");
    // clang-format off
    EXPECT_EQ(line.multiSelect_entries[0].title.string(),
              "1️⃣\u200B2️⃣\u200B3️⃣\u200B4️⃣\u200B5️⃣\u200B6️⃣\u200B7️⃣\u200B8️⃣\u200B9️"
              "⃣"
              "\u200B🔟\t" +
                  tz::localize("many", std::string("Drama")));
    // clang-format on
    EXPECT_EQ(line.multiSelect_entries[1].title.string(),
              "🐱\u200B🐶\u200B🐭\t" + tz::localize("three", std::string("Drama")));
    const auto& paragraph =
        line.multiSelect_entries[1].title.runs().front().attributes.paragraphStyle;
    ASSERT_TRUE(paragraph);
    // The tab stop lies further right than the 104 of the bag line, which shows at most five
    // emojis instead of ten.
    EXPECT_EQ(paragraph->tabStops.front().location, 202);
}

TEST(CommonSettingsLinesTest, TheShippedDramasAreAllOffered) {
    const auto line = shippedLineOf(CommonSaverSettingsLineTypes::emojiDramas());
    const auto& dramas = shippedCatalogues().dm->all();
    // The sizes are checked first so that the loop can use one index for both lists. For the
    // entries only the count is compared here, as they follow the localized names rather than the
    // catalogue order.
    ASSERT_EQ(line.multiSelect_entries.size(), dramas.size());
    ASSERT_EQ(line.multiSelect_defaultValues.size(), dramas.size());
    for (std::size_t i = 0; i < dramas.size(); ++i)
        EXPECT_EQ(line.multiSelect_defaultValues[i], dramas[i].code.rawValue);
}

TEST(CommonSettingsLinesTest, TheBrandLineOffersTheDrawableBrandsAndTheGoodDefault) {
    using floxwyn::testing::managersWithTypes;
    using Codes = std::vector<std::pair<std::string, std::int64_t>>;
    using Entries = std::vector<std::string>;
    // Each code is a brand and a height for which a type exists. Entries are sorted by name and
    // hold a brand once, so Apple at 40 and at 160 gives a single "Apple". With Twemoji and
    // NotoEmoji the list starts with NotoEmoji, which becomes the default as Apple isn't there.
    // With no codes at all the list still holds one brand, "Vospel", which is then the default.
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
        // The capture has to exist before the line is built, so that messages logged during the
        // build are in it when the loop below looks through them.
        plat::LogCapture capture;
        const auto line = CommonSaverSettingsLineTypes::factory(
            CommonSaverSettingsLineTypes::brand(), managersWithTypes(c.codes));
        // The line key joins code prefix and code with an underscore: "Global" and "brandName".
        EXPECT_EQ(line.lineKey(), "Global_brandName") << c.name;
        EXPECT_EQ(line.type(), SettingsLineType::popUpButton_StringBacked) << c.name;
        Entries values;
        for (const auto& element : line.popUpButton_StringBacked_values) {
            // Brand names are shown as they are, not localized.
            EXPECT_EQ(element.title, element.value) << c.name;
            EXPECT_FALSE(element.disabled) << c.name;
            values.push_back(element.value);
        }
        EXPECT_EQ(values, c.entries) << c.name;
        EXPECT_EQ(line.popUpButton_StringBacked_defaultValue, c.defaultBrand) << c.name;
        // Building the list must not ask for a type manager of a brand that has none; such a
        // request would show up as this message.
        for (const auto& message : capture.messages())
            EXPECT_EQ(message.find("No type manager"), std::string::npos) << message;
    }
}

// Differs from the "no types" case above: there the managers come from managersWithTypes and
// "Vospel" is offered, while here there are none, so the line has neither choices nor a default.
TEST(CommonSettingsLinesTest, WithoutATypeManagerTheBrandLineIsEmpty) {
    const auto line = lineOf(CommonSaverSettingsLineTypes::brand());
    EXPECT_TRUE(line.popUpButton_StringBacked_values.empty());
    EXPECT_EQ(line.popUpButton_StringBacked_defaultValue, std::nullopt);
}

TEST(EmojiHeidthTest, FromHeidthPicksTheFirstClassThatIsTallEnough) {
    // Heights round up to the next class: 40 is still tiny, and 41 already needs the class of 60.
    // Anything below 40, negative numbers included, is tiny, and anything above 240 is huge, so no
    // input is refused. The pairs around each limit pin down that the limit itself belongs to the
    // lower class.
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
    // The whole text must be an optional single sign followed by digits; a blank at either end, a
    // fraction or a lone sign gives no value. "16O" ends in a letter, not a zero. A number that
    // parses goes through the same rounding as above, so "201" is huge and "-7" is tiny. Twenty
    // nines don't fit into 64 bits and give no value instead of the largest class.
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

// The heights rise from case to case, so the first class that is tall enough is also the smallest
// that fits. A new case has to be placed by its height.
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
    // Membership in the list decides, not the range: 7 lies between the valid 6 and 10 and is
    // refused, neither rounded nor clamped. The first and last values, 1 and 180000, are accepted.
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
    // The complete style is compared, so an extra tab stop or a different indent fails as well.
    plat::NSParagraphStyle expected;
    expected.firstLineHeadIndent = 0.1;
    expected.tabStops = {plat::NSTextTab{plat::NSTextAlignment::left, 104, {}}};
    // The text may be split into several runs, so each one must carry the font and the style;
    // otherwise part of the title would be laid out differently.
    for (const auto& run : title.runs()) {
        ASSERT_NE(run.attributes.font, nullptr);
        EXPECT_DOUBLE_EQ(run.attributes.font->pointSize(), 14);
        // Compares family names rather than font objects, since a separate call to menuFont
        // needn't return the same object.
        EXPECT_EQ(run.attributes.font->familyName(), plat::NSFont::menuFont(14)->familyName());
        ASSERT_TRUE(run.attributes.paragraphStyle.has_value());
        EXPECT_EQ(*run.attributes.paragraphStyle, expected);
    }
    // The second column starts at the tab stop.
    const double pets =
        plat::NSAttributedString("Pets", title.runs().front().attributes).size().width;
    // This holds because two emojis at 14 points are narrower than 104, so the tab moves on to the
    // stop. The total is then 104 plus the width of "Pets", with half a point left for rounding.
    EXPECT_NEAR(title.size().width, 104 + pets, 0.5);
    // Run lengths are counted in bytes and must add up to the whole string: 4 + 4 for the emojis,
    // 1 for the tab and 4 for "Pets", 13 together.
    std::size_t covered = 0;
    for (const auto& run : title.runs())
        covered += run.length;
    EXPECT_EQ(covered, title.string().size());

    // A font passed as the fourth argument replaces the 14 point menu font. Here the font itself
    // is compared, so it must be the one handed in.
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
