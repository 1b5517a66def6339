// The Unicode-subcategories and alphabet savers: their settings lines, their groups, the
// language of the alphabet and the canvases their factories make.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../SaverTestSupport.hpp"
#include "../grid/GridAnimatorTestSupport.hpp"
#include "emojis/catalogues/Alphabet.hpp"
#include "emojis/database/SkinTone.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/canvas/MatrixAnimatorCanvasView.hpp"
#include "saver/savers/grouped/MatrixAnimator_Alphabet_ScreenSaverDescription.hpp"
#include "saver/savers/grouped/MatrixAnimator_Grouped.hpp"
#include "saver/savers/grouped/MatrixAnimator_UnicodeSubcategories_ScreenSaverDescription.hpp"
#include "saver/settings/SaverSettings.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"

namespace floxwyn {
namespace {

using Unicode = MatrixAnimator_UnicodeSubcategories_ScreenSaverDescription;
using Alphabet = MatrixAnimator_Alphabet_ScreenSaverDescription;
using Settings = MatrixAnimator_GroupedSettings;

// Keys that begin with Global_ are the same for both savers, while the others carry the saver's
// code, so each saver keeps its own mode, draw rate, multiplier and order. The position of a line
// matters too, since this test and the canvas tests below address lines by index.
TEST(GroupedSavers, BothSaversHaveTheEightLinesWithTheirOwnCodeAsPrefix) {
    const Unicode unicode;
    const Alphabet alphabet;
    for (const ScreenSaverDescription* description :
         std::vector<const ScreenSaverDescription*>{&unicode, &alphabet}) {
        const std::string& code = description->code;
        SCOPED_TRACE(code);
        EXPECT_EQ(description->options.rawValue, 0);
        // Empty managers are enough, so the lines have to be built without an emoji database.
        const auto lines = description->settingsLines(emojis::EmojiManagers{});
        std::vector<std::string> keys;
        for (const auto& line : lines)
            keys.push_back(line.lineKey());
        EXPECT_EQ(keys, (std::vector<std::string>{
                            "Global_brandName", "Global_emojiHeidth", code + "_groupsInAToZOrder",
                            "Global_timerIntervalInTicks", code + "_drawPerVuelta",
                            "Global_presentationHaltTuration", code + "_mode",
                            code + "_modeSprinkleMultiplier"}));
        ASSERT_EQ(lines.size(), 8u);
        EXPECT_EQ(lines[2].type(), SettingsLineType::checkboxBool);
        EXPECT_EQ(lines[2].checkbox_defaultValues, std::vector<bool>{true});
        std::vector<std::int64_t> ticks;
        for (const auto& entry : lines[3].popUpButton_IntBacked_values)
            ticks.push_back(entry.value);
        EXPECT_EQ(ticks.front(), 1);
        EXPECT_EQ(ticks.back(), 300);
        // Both sliders run from 1 and start at 1. Only the upper end differs: 10 for the emoji
        // drawn in a step, 30 for the sprinkle multiplier.
        for (const auto& [line, max] : {std::pair{&lines[4], 10}, std::pair{&lines[7], 30}}) {
            EXPECT_EQ(line->type(), SettingsLineType::slider_Int);
            EXPECT_EQ(line->slider_Int_minValue, 1);
            EXPECT_EQ(line->slider_Int_maxValue, max);
            EXPECT_EQ(line->slider_Int_defaultValue, 1);
        }
        EXPECT_EQ(lines[6].type(), SettingsLineType::popUpButton_IntBacked);
        EXPECT_EQ(lines[6].popUpButton_IntBacked_defaultValue, 0);
        std::vector<std::int64_t> modes;
        for (const auto& entry : lines[6].popUpButton_IntBacked_values) {
            modes.push_back(entry.value);
            EXPECT_FALSE(entry.disabled);
        }
        // These values are what gets stored, and the animator's settings read them as blocks,
        // shuffled blocks and sprinkle, so renumbering them would change the meaning of saved
        // settings.
        EXPECT_EQ(modes, (std::vector<std::int64_t>{0, 1, 2}));
    }
}

// The result runs parallel to the database's subgroups, with the same count, order and codes,
// which is why both can be walked with one index.
TEST(GroupedSavers, UnicodeGroupsKeepTheEmojiWithoutTonesAndTheMediumToneMembers) {
    const auto& eim = *testing::builtInEim();
    const auto groups = Unicode::groups(eim);
    ASSERT_EQ(groups.size(), eim.subgroups().size());
    std::size_t toned = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto& original = eim.subgroups()[i];
        const auto& group = groups[i];
        SCOPED_TRACE(original.code());
        EXPECT_EQ(group.code(), original.code());
        EXPECT_EQ(group.hasAtLeastOneSkinToneSupportingEmoji,
                  original.hasAtLeastOneSkinToneSupportingEmoji);
        // A subgroup without any toned emoji has to come through untouched, highlight letter
        // included.
        if (!original.hasAtLeastOneSkinToneSupportingEmoji) {
            EXPECT_EQ(group.emojis, original.emojis);
            EXPECT_EQ(group.highlightLetter, original.highlightLetter);
            continue;
        }
        ++toned;
        // An emoji stays if it does not support tones or if it is the medium form. The bare form
        // of a hand supports tones but has none, so it is dropped along with the other toned
        // forms, and each plain hand is left once instead of six times.
        std::vector<emojis::Emoji> expected;
        for (const auto& emoji : original.emojis)
            if (!eim.forced(emoji).supportsSkinTones() ||
                emoji.firstSkinTone() == emojis::SkinTone::type4)
                expected.push_back(emoji);
        EXPECT_EQ(group.emojis, expected);
        EXPECT_EQ(group.eids.size(), expected.size());
    }
    // This makes sure that the filtering branch above really ran for several subgroups.
    EXPECT_GT(toned, 5u);
    // Of the waving hands only the medium one stays.
    for (const auto& group : groups)
        if (group.code() == "hand-fingers-open") {
            // All forms of the waving hand begin with the scalar U+1F44B, so any further tone left
            // in the group would raise the count above one.
            std::size_t waves = 0;
            for (const auto& emoji : group.emojis)
                waves += emoji.uint32s().front() == 0x1F44B;
            EXPECT_EQ(waves, 1u);
        }
}

// A bundle offering English, German and French texts.
class AlphabetLanguage : public testing::CanvasTestBundle {
protected:
    // The German and French folders are written first, so they are already in place when the base
    // fixture does its own setup.
    void SetUp() override {
        for (const char* language : {"de", "fr"})
            scratch.write(std::string("Floxwyn_Nimb.saver/Contents/Resources/") + language +
                              ".lproj/Localizable.strings",
                          "");
        CanvasTestBundle::SetUp();
    }
};

TEST_F(AlphabetLanguage, TheCurrentLanguagesAlphabetOrEnglishWhereItHasNone) {
    const auto& eim = *testing::builtInEim();
    // Groups may be empty, and front() on an empty vector is undefined, so those are skipped. The
    // result can thus be shorter than the 26 groups.
    auto firstEmojis = [](const std::vector<emojis::EmojiGroup>& groups) {
        std::vector<emojis::Emoji> first;
        for (const auto& group : groups)
            if (!group.emojis.empty())
                first.push_back(group.emojis.front());
        return first;
    };
    EXPECT_EQ(Alphabet::alphabetLanguage(), "en");
    const auto english = Alphabet::groups(eim);
    ASSERT_EQ(english.size(), 26u);
    EXPECT_EQ(english.front().code(), "Emojis\twith\tA");

    tz::TolvaneLocalization::setCurrentLanguage("de");
    EXPECT_EQ(Alphabet::alphabetLanguage(), "de");
    const auto german = Alphabet::groups(eim);
    ASSERT_EQ(german.size(), 26u);
    // The title follows the language together with the emoji, and its words are separated by tabs.
    EXPECT_EQ(german.front().code(), "Emojis\tmit\tA");
    EXPECT_NE(firstEmojis(german), firstEmojis(english));
    for (const auto& group : german)
        for (const auto& emoji : group.emojis)
            EXPECT_TRUE(eim.isAvailable(emoji)) << group.code();

    tz::TolvaneLocalization::setCurrentLanguage("fr");
    // French must really have become the current language. Otherwise the "en" below could come
    // from a refused switch instead of the alphabet's own fallback.
    ASSERT_EQ(tz::TolvaneLocalization::currentLanguage(), "fr");
    EXPECT_EQ(Alphabet::alphabetLanguage(), "en");
    const auto fallback = Alphabet::groups(eim);
    // The fallback covers the title as well, so English letters are not announced in another
    // language.
    EXPECT_EQ(fallback.front().code(), "Emojis\twith\tA");
    EXPECT_EQ(firstEmojis(fallback), firstEmojis(english));
}

class GroupedSaverCanvas : public testing::SaverTest {
protected:
    // The data starts with the saver's prefix and is then filled in from the settings lines, which
    // gives a test a full set of values to pass on or to change.
    SaverSettingsLinesData storedData(const ScreenSaverDescription& description) {
        SaverSettingsLinesData data(description.code + "_");
        SaverSettings().enrich(data, description.settingsLines(managers));
        return data;
    }

    // The cast yields null when the factory makes another kind of view, so callers assert the
    // result before using it.
    std::shared_ptr<MatrixAnimatorCanvasView> canvasOf(const ScreenSaverDescription& description,
                                                       const SaverSettingsLinesData& data,
                                                       bool provideRandomSettings) {
        return std::dynamic_pointer_cast<MatrixAnimatorCanvasView>(description.viewFactory(
            CanvasViewDescription{{960, 540}, 1, CanvasViewType::screenSaverRegular}, managers,
            data, provideRandomSettings));
    }
};

TEST_F(GroupedSaverCanvas, TheModeEntriesAndNamesHaveEnglishTexts) {
    for (const std::string code : {"UnicodeSubcategories", "Alphabet"}) {
        // A text that cannot be found comes back as its key, so a result that differs from the key
        // shows that a translation exists. For the settings lines further down, the key includes
        // the table name as a prefix.
        EXPECT_NE(tz::localize(code, std::string("SaverName")), code);
        const auto lines = code == "Alphabet" ? Alphabet().settingsLines(managers)
                                              : Unicode().settingsLines(managers);
        std::vector<std::string> titles;
        for (const auto& entry : lines[6].popUpButton_IntBacked_values)
            titles.push_back(entry.title);
        EXPECT_EQ(titles, (std::vector<std::string>{"Blocks", "Blocks (shuffled)", "Sprinkle"}));
        for (const auto& line : lines)
            EXPECT_NE(tz::localize(line.lineKey(), std::string("SaverSettings")),
                      "SaverSettings_" + line.lineKey());
    }
}

// With random settings on, the stored data gives way to one of two presets. The tile size tells
// which one was drawn, and the other values must then match it: 100 goes with blocks drawn one by
// one, 40 with a sprinkle of 100 a step.
TEST_F(GroupedSaverCanvas, RandomBitOneGivesLargeBlocksAndZeroASprinkleOfSmallTiles) {
    const Unicode unicode;
    const auto data = storedData(unicode);
    openWindow(960, 540);
    std::set<float> tiles;
    for (std::uint64_t seed = 1; seed <= 16; ++seed) {
        plat::SeededRandomNumberGenerator seeded(seed);
        plat::ScopedRandomOverride random(seeded);
        const auto canvas = canvasOf(unicode, data, true);
        ASSERT_NE(canvas, nullptr);
        const auto grouped =
            std::dynamic_pointer_cast<MatrixAnimator_Grouped>(canvas->matrixAnimator);
        ASSERT_NE(grouped, nullptr);
        const float tile = static_cast<float>(canvas->tileMatrixDescription.tileSize.width);
        tiles.insert(tile);
        const auto& s = grouped->settings;
        EXPECT_EQ(s.skinToneFilterType, Settings::SkinToneFilter::oneEachRandomSkinTone);
        EXPECT_EQ(s.presentationHaltTuration, 600);
        if (tile == 100.0f) {
            EXPECT_EQ(s.mode, Settings::Mode::blocks);
            EXPECT_EQ(s.epf, 1);
            EXPECT_EQ(s.modeSprinkleMultiplier, 1);
        } else {
            EXPECT_EQ(tile, 40.0f);
            EXPECT_EQ(s.mode, Settings::Mode::sprinkle);
            EXPECT_EQ(s.epf, 100);
            EXPECT_EQ(s.modeSprinkleMultiplier, 100);
        }
    }
    // Comparing the whole set proves that both presets came up among the 16 seeds, so neither
    // branch above went unchecked, and that no third tile size exists.
    EXPECT_EQ(tiles, (std::set<float>{40.0f, 100.0f}));
}

TEST_F(GroupedSaverCanvas, StoredSettingsRunOnTheCanvasWithTheStoredTileSize) {
    for (const std::string code : {"UnicodeSubcategories", "Alphabet"}) {
        // Both branches name the base pointer type, because pointers to the two unrelated saver
        // classes have no common type for the conditional operator.
        const std::unique_ptr<ScreenSaverDescription> description =
            code == "Alphabet" ? std::unique_ptr<ScreenSaverDescription>(new Alphabet())
                               : std::unique_ptr<ScreenSaverDescription>(new Unicode());
        auto data = storedData(*description);
        // The tile size is stored as a string, unlike the draw rate, the mode and the multiplier,
        // which are integers under the saver's own prefix.
        data.string_values["Global_emojiHeidth"] = "60";
        data.int_values[code + "_drawPerVuelta"] = 10;
        data.int_values[code + "_mode"] = 2;
        data.int_values[code + "_modeSprinkleMultiplier"] = 30;
        plat::SeededRandomNumberGenerator seeded(6);
        plat::ScopedRandomOverride random(seeded);
        openWindow(960, 540);
        const auto canvas = canvasOf(*description, data, false);
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->tileMatrixDescription.tileSize.width, 60);
        // Tiles of 60 divide the window evenly: 960 / 60 = 16 columns and 540 / 60 = 9 rows, 144
        // cells in all.
        EXPECT_EQ(canvas->tileMatrixDescription.matrixSize, tz::MatrixSize(16, 9));
        window->contentView()->addSubview(canvas);
        for (int i = 0; i < 8; ++i)
            canvas->mtkView->draw();
        // The canvas is finished before its matrix is read. The title and two sprinkle steps of
        // ten already exceed 20, so the check does not need all eight draws to have advanced the
        // animation.
        finish(*canvas);
        // The title, then ten emoji a step.
        EXPECT_GT(canvas->matrix.fillCount(), 20) << code;
        // The canvas leaves the window before the loop opens one for the next saver.
        canvas->removeFromSuperview();
    }
}

} // namespace
} // namespace floxwyn
