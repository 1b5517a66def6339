/*
 * Builds a random saver from a few stub candidates and checks the settings lines it offers: their
 * order, keys, entries, titles and defaults. Each test gets a new saver from makeRandom(), asks it
 * for its lines with or without a type manager, and picks a line by its position, so a change in
 * the order of the lines breaks several tests at once. Titles come from the small string table of
 * the fixture; a key missing there appears as its own title. The developer switch in the
 * environment is process-wide state, which the fixture and one test override for a limited scope.
 */
#include "saver/canvas/Repertory.hpp"
#include "saver/canvas/ScreenSaverDescription_Random.hpp"

#include "CanvasTestSupport.hpp"

#include "platform/foundation/ScratchFolder.hpp"
#include "saver/settings/TypeManagerTestSupport.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using floxwyn::ScreenSaverDescription;
using floxwyn::ScreenSaverDescription_Random;
using floxwyn::SettingsLine;
using floxwyn::SettingsLineType;
using Options = ScreenSaverDescription::Options;

// A candidate with just a code and options. It offers no settings lines, so the lines the tests
// see are those of the random saver itself.
class Candidate final : public ScreenSaverDescription {
public:
    using ScreenSaverDescription::ScreenSaverDescription;
    std::vector<SettingsLine> settingsLines(const emojis::EmojiManagers&) const override {
        return {};
    }
};

// Keeps the order of the menu, so comparing the result checks the order of the entries as well as
// their values.
std::vector<std::int64_t> valuesOf(const SettingsLine& line) {
    std::vector<std::int64_t> values;
    for (const auto& element : line.popUpButton_IntBacked_values)
        values.push_back(element.value);
    return values;
}

class RandomSaverTest : public floxwyn::testing::CanvasTestBundle {
protected:
    // Display names that order differently from the codes.
    std::string englishStrings() const override {
        // By code the savers run Alphabet, Drama, Speckle; by title they run Actors, mottled,
        // Zebra letters. The small m matters: a plain byte comparison would put it after the
        // capital Z. Interval and mode titles are mostly left out, so the fallback to the key can
        // be checked too.
        return "\"SaverName_Alphabet\" = \"Zebra letters\";\n"
               "\"SaverName_Drama\" = \"Actors\";\n"
               "\"SaverName_Speckle\" = \"mottled\";\n"
               "\"TimerIntervalEnum_Every ten minutes\" = \"Ten minutes\";\n"
               "\"MultipleDisplayMode_AllSame\" = \"The same on all\";\n";
    }

    ScreenSaverDescription_Random makeRandom() const {
        std::vector<floxwyn::ScreenSaverDescriptionRef> descriptions;
        // Given in neither code nor title order, so a list that was merely passed through would
        // fail both ordering tests.
        for (const char* code : {"Speckle", "Drama", "Alphabet"})
            descriptions.push_back(std::make_shared<Candidate>(code, Options()));
        descriptions.push_back(
            std::make_shared<Candidate>("FloxwynCommercial", Options::excludedFromRandom));
        return ScreenSaverDescription_Random(descriptions);
    }

    // Keeps a developer setting of the machine from adding a fourth kind of short interval to the
    // menu, which would shift the entries the tests read by index.
    plat::testing::ScopedEnvironment noDeveloper{"floxwynenv_developer", std::nullopt};
};

TEST_F(RandomSaverTest, IsRandomExcludedFromRandomWithSortedCandidates) {
    const auto random = makeRandom();
    EXPECT_EQ(random.code, "Random");
    EXPECT_EQ(random.options, Options::excludedFromRandom);
    // The excluded FloxwynCommercial is gone and the rest is sorted by code. The display order of
    // the settings line is worked out separately, by title.
    EXPECT_EQ(random.codes, (std::vector<std::string>{"Alphabet", "Drama", "Speckle"}));
}

TEST_F(RandomSaverTest, FiveLinesInOrderWithTheirOwnersAndKinds) {
    const auto lines = makeRandom().settingsLines(emojis::EmojiManagers{});
    // Stops the test on a wrong count: the loop below runs over the lines but also indexes the
    // table of five, so a sixth line would read past its end.
    ASSERT_EQ(lines.size(), 5u);
    const struct {
        std::string key;
        SettingsLineType type;
        std::optional<double> height;
    } expected[] = {
        {"Global_emojiBags", SettingsLineType::multiSelect, 150},
        {"Global_randomSaverCodes", SettingsLineType::multiSelect, 100},
        {"Random_brands", SettingsLineType::multiSelect, 100},
        {"Global_effectChangeInterval", SettingsLineType::popUpButton_IntBacked, std::nullopt},
        {"Global_multipleDisplayMode", SettingsLineType::popUpButton_IntBacked, std::nullopt},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].lineKey(), expected[i].key);
        EXPECT_EQ(lines[i].type(), expected[i].type) << expected[i].key;
        EXPECT_EQ(lines[i].height, expected[i].height) << expected[i].key;
        EXPECT_FALSE(lines[i].hiddenTitle);
        EXPECT_EQ(lines[i].suffix, std::nullopt);
        EXPECT_TRUE(lines[i].titles.empty());
        EXPECT_EQ(lines[i].width, std::nullopt);
        EXPECT_EQ(lines[i].glueSide, std::nullopt);
    }
}

TEST_F(RandomSaverTest, CandidatesAreOrderedByDisplayNameAndAllChosenByDefault) {
    const auto line = makeRandom().settingsLines(emojis::EmojiManagers{})[1];
    std::vector<std::string> codes, titles;
    for (const auto& entry : line.multiSelect_entries) {
        codes.push_back(entry.code);
        titles.push_back(entry.title.string());
        // Entries are not marked as selected even though all are chosen by default; the choice is
        // carried by the default values alone.
        EXPECT_FALSE(entry.selected);
        EXPECT_FALSE(entry.disabled);
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"Drama", "Speckle", "Alphabet"}));
    EXPECT_EQ(titles, (std::vector<std::string>{"Actors", "mottled", "Zebra letters"}));
    EXPECT_EQ(line.multiSelect_defaultValues, codes);
}

TEST_F(RandomSaverTest, TheBrandsLineListsEveryDrawableBrandAllChosenByDefault) {
    // Apple is given twice with different numbers and must appear once. The input is not in
    // alphabetical order, while the expected list is.
    const auto managers = floxwyn::testing::managersWithTypes(
        {{"Twemoji", 160}, {"NotoEmoji", 64}, {"Apple", 20}, {"Apple", 64}});
    const auto line = makeRandom().settingsLines(managers)[2];
    std::vector<std::string> codes;
    for (const auto& entry : line.multiSelect_entries) {
        codes.push_back(entry.code);
        EXPECT_EQ(entry.title.string(), entry.code);
        EXPECT_FALSE(entry.selected);
        EXPECT_FALSE(entry.disabled);
    }
    // World brands without pictures (OpenMoji, JoyPixels) are not among them.
    EXPECT_EQ(codes, (std::vector<std::string>{"Apple", "NotoEmoji", "Twemoji"}));
    EXPECT_EQ(line.multiSelect_defaultValues, codes);
    EXPECT_EQ(line.height, 100);
}

TEST_F(RandomSaverTest, WithoutATypeManagerTheBrandLineIsEmpty) {
    const auto line = makeRandom().settingsLines(emojis::EmojiManagers{})[2];
    // The line keeps its place and is merely empty, so the positions of the lines after it do not
    // depend on the managers.
    EXPECT_TRUE(line.multiSelect_entries.empty());
    EXPECT_TRUE(line.multiSelect_defaultValues.empty());
}

TEST_F(RandomSaverTest, TheChangeIntervalHasSevenEntriesAndTenMinutesByDefault) {
    const auto line = makeRandom().settingsLines(emojis::EmojiManagers{})[3];
    EXPECT_EQ(valuesOf(line),
              (std::vector<std::int64_t>{0, 3600, 18000, 36000, 72000, 216000, 648000}));
    EXPECT_EQ(line.popUpButton_IntBacked_defaultValue, 36000);
    EXPECT_EQ(line.popUpButton_IntBacked_values[3].title, "Ten minutes");
    EXPECT_EQ(line.popUpButton_IntBacked_values[0].title, "TimerIntervalEnum_Never");
}

TEST_F(RandomSaverTest, TheDeveloperSwitchAddsThreeSecondsAsTheSecondEntry) {
    for (const char* name : {"floxwynenv_developer", "FLOXWYNENV_DEVELOPER"}) {
        // Lives for one turn of the loop, so the second spelling of the name is tested without the
        // first still being set.
        plat::testing::ScopedEnvironment developer{name, std::string("yes")};
        const auto line = makeRandom().settingsLines(emojis::EmojiManagers{})[3];
        EXPECT_EQ(valuesOf(line),
                  (std::vector<std::int64_t>{0, 180, 3600, 18000, 36000, 72000, 216000, 648000}))
            << name;
        // The marker is put in front of the title, and since the table has no text for this key,
        // the key itself follows. Its value 180 is three seconds at 60 a second.
        EXPECT_EQ(line.popUpButton_IntBacked_values[1].title,
                  "🛠 - TimerIntervalEnum_Every three seconds");
        // The default is a value and not a position, so it stays at ten minutes although that
        // entry has moved from index 3 to 4.
        EXPECT_EQ(line.popUpButton_IntBacked_defaultValue, 36000);
    }
    // The value is read, not just the presence of the variable: "no" leaves the seven ordinary
    // entries.
    plat::testing::ScopedEnvironment off{"floxwynenv_developer", std::string("no")};
    EXPECT_EQ(
        makeRandom().settingsLines(emojis::EmojiManagers{})[3].popUpButton_IntBacked_values.size(),
        7u);
}

TEST_F(RandomSaverTest, TheDisplayModeLineOffersTheThreeModes) {
    const auto line = makeRandom().settingsLines(emojis::EmojiManagers{})[4];
    EXPECT_EQ(valuesOf(line), (std::vector<std::int64_t>{0, 1, 2}));
    ASSERT_EQ(line.popUpButton_IntBacked_values.size(), 3u);
    // Only the middle mode has a text in the table, so its neighbours show their keys.
    EXPECT_EQ(line.popUpButton_IntBacked_values[0].title, "MultipleDisplayMode_MainOnly");
    EXPECT_EQ(line.popUpButton_IntBacked_values[1].title, "The same on all");
    EXPECT_EQ(line.popUpButton_IntBacked_values[2].title, "MultipleDisplayMode_AllDifferent");
    EXPECT_EQ(line.popUpButton_IntBacked_defaultValue, 0);
}

} // namespace
