// The start-up's catalogues and sacks with the shipped resources and the real artwork: the log
// it writes, the managers bundle it leaves, the settings lines built from it, damaged
// catalogue files, and the stops for a missing bold font and a missing catalogue folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "saver/brain/BrainTestSupport.hpp"
#include "saver/settings/CommonSaverSettingsLineTypes.hpp"

namespace floxwyn::testing {
namespace {

namespace fs = std::filesystem;

// Starts the brain on the shipped catalogues and checks what the start leaves behind: its log, the
// managers bundle and the settings lines built from that bundle. The files in the scratch folder
// have to be prepared or damaged before startBrain(), which reads them. Expected values are mostly
// taken from the managers themselves or from an undamaged start, so that a catalogue can grow
// without changing the tests.
class SaversBrainCataloguesTest : public BrainTest {
protected:
    // The laid-out Twemoji and Noto artwork in place of the fixture's few pictures.
    void useRealArtwork() {
        // The fixture's folder has to go first, since a link cannot be created where something
        // already stands. The artwork is linked and not copied, so a test must not write below
        // this path.
        const auto assets = scratch.path() / "Floxwyn_Nimb.saver/Contents/Resources/EmojiAssets";
        fs::remove_all(assets);
        fs::create_directory_symlink(
            fs::path(FLOXWYN_NIMB_BUNDLE) / "Contents/Resources/EmojiAssets", assets);
    }

    // Reads the brain that is current at the time of the call, which must have its managers. Bags
    // and dramas are offered as multi-select entries and fonts as pop-up values, so both lists are
    // gathered and one function serves all three kinds. Sorting makes comparisons independent of
    // the display order.
    std::vector<std::string> entryCodes(CommonSaverSettingsLineTypes kind) {
        const auto line =
            CommonSaverSettingsLineTypes::factory(kind, *TheSaversBrain().emojiManagers);
        std::vector<std::string> codes;
        for (const auto& entry : line.multiSelect_entries)
            codes.push_back(entry.code);
        for (const auto& entry : line.popUpButton_StringBacked_values)
            codes.push_back(entry.value);
        std::sort(codes.begin(), codes.end());
        return codes;
    }

    // The lines at default level and above, and the info lines, in order.
    std::vector<plat::LogEntry> entries() const { return capture->entries(); }
};

TEST_F(SaversBrainCataloguesTest, TheStartUpLogWithTheShippedResources) {
    useRealArtwork();
    auto& brain = startBrain();
    // The bundle and each manager are asserted before use, because the counts below are read
    // through these pointers.
    ASSERT_TRUE(brain.emojiManagers);
    const auto& m = *brain.emojiManagers;
    ASSERT_NE(m.eim, nullptr);
    ASSERT_NE(m.tm, nullptr);
    ASSERT_NE(m.bm, nullptr);
    ASSERT_NE(m.dm, nullptr);
    ASSERT_NE(m.fm, nullptr);
    ASSERT_NE(m.am, nullptr);
    ASSERT_NE(m.sm, nullptr);
    ASSERT_NE(m.metalManager, nullptr);

    const auto userFacing = m.bm->all_userFacing();
    // The numbers come from the managers, so this checks that the log agrees with what was loaded,
    // not how much was shipped.
    const std::string catalogues =
        "Emoji catalogues: " + std::to_string(m.bm->all().size()) + " bags (" +
        std::to_string(userFacing.size()) + " user-facing), " + std::to_string(m.dm->all().size()) +
        " dramas, " + std::to_string(m.fm->all.size()) + " fonts, " +
        std::to_string(m.am->availableArtworkNames().size()) + " artworks";
    // The order is part of the expectation: it is the order in which the start-up builds its
    // parts, each line following from the step before.
    std::vector<std::string> expected{
        "💛💛 Found buildNumber nil saver in settings. Resetting.",
        "💛💛 Floxwyn Nimb started (com.floxwyn.Nimb, Version 1.0.0, Build 48).",
        "Emoji database: 3360 rows",
        // The type manager: the installed emoji font looked for, then the bundle's artwork.
        "Processing CTFontDescriptorSwift(name:, size:40, path:\"\")",
        "No \"Apple Color Emoji\" font with an sbix table is installed.",
        "2 Brands = [\"NotoEmoji\", \"Twemoji\"]",
        "2 Types = [\"NotoEmoji_64\", \"Twemoji_160\"]",
        catalogues,
        // The GPU layer's line, whose EGL version is the machine's.
        "GPU thread started: …",
        "Chosen GPU: " + m.metalManager->config().device->name(),
        // The texture manager's first start with an empty cache folder.
        "No cache version found.",
        "Cleaaring cached texture data files",
    };
    // The sacks come last, because they join the bags with the artwork and need both to be loaded.
    // The brands are taken in the order in which they were logged above.
    for (const auto& brand : {"NotoEmoji", "Twemoji"})
        expected.push_back("Sacks for " + std::string(brand) + ": " +
                           std::to_string(m.sm->brands2sacks.at(emojis::Brand(brand)).size()) +
                           " of " + std::to_string(userFacing.size()) + " bags");
    // Every shipped bag has pictures in both brands.
    for (const auto& brand : {"NotoEmoji", "Twemoji"})
        EXPECT_EQ(m.sm->brands2sacks.at(emojis::Brand(brand)).size(), userFacing.size()) << brand;

    std::vector<std::string> lines;
    // What remains after the filter must match the expected list line for line, so a new message
    // at info level or above has to be added there.
    for (const auto& entry : entries()) {
        if (entry.level < plat::LogLevel::info)
            continue;
        // Timings and the registry's own lines vary or belong to other parts.
        if (entry.category == "Repertory" ||
            entry.revealedMessage.find(" took ") != std::string::npos)
            continue;
        // The line is cut to its fixed beginning, the same text as in the expected list, because
        // the rest differs between machines.
        lines.push_back(entry.revealedMessage.starts_with("GPU thread started: ")
                            ? std::string("GPU thread started: …")
                            : entry.revealedMessage);
        // These three checks name the offending line directly, which is easier to read than the
        // difference between two long lists.
        EXPECT_LT(entry.level, plat::LogLevel::error) << entry.revealedMessage;
        EXPECT_EQ(entry.revealedMessage.find("☢️"), std::string::npos) << entry.revealedMessage;
        EXPECT_EQ(entry.revealedMessage.find("not available"), std::string::npos)
            << entry.revealedMessage;
    }
    EXPECT_EQ(lines, expected);
}

TEST_F(SaversBrainCataloguesTest, TheSettingsLinesOfferTheShippedCatalogues) {
    useRealArtwork();
    auto& brain = startBrain();
    const auto& m = *brain.emojiManagers;
    std::vector<std::string> bags, dramas, fonts;
    for (const auto& bag : m.bm->all_userFacing())
        bags.push_back(bag.code().rawValue);
    for (const auto& drama : m.dm->all())
        dramas.push_back(drama.code.rawValue);
    for (const auto& font : m.fm->all)
        fonts.push_back(font.code());
    // entryCodes() returns sorted codes, so the lists read from the managers are sorted in the
    // same way.
    std::sort(bags.begin(), bags.end());
    std::sort(dramas.begin(), dramas.end());
    std::sort(fonts.begin(), fonts.end());
    EXPECT_EQ(entryCodes(CommonSaverSettingsLineTypes::emojiBags()), bags);
    EXPECT_EQ(entryCodes(CommonSaverSettingsLineTypes::emojiDramas()), dramas);
    EXPECT_EQ(entryCodes(CommonSaverSettingsLineTypes::font()), fonts);
    // Fixed counts are needed beside the comparisons, which would also pass if a manager and its
    // settings line had lost the same entries.
    EXPECT_EQ(dramas.size(), 20u);
    EXPECT_EQ(fonts.size(), 3u);

    // The entries as the settings sheet gets them.
    for (const auto kind :
         {CommonSaverSettingsLineTypes::emojiBags(), CommonSaverSettingsLineTypes::emojiDramas()}) {
        const auto line = CommonSaverSettingsLineTypes::factory(kind, m);
        for (const auto& entry : line.multiSelect_entries) {
            EXPECT_EQ(entry.title.string().find("-----"), std::string::npos) << entry.code;
            // The tables are printed for reading and not checked. They show the titles and,
            // further down, how many emojis of each bag have a picture in each brand.
            std::cout << line.code() << "\t" << entry.code << "\t" << entry.title.string() << "\n";
        }
    }
    const auto font =
        CommonSaverSettingsLineTypes::factory(CommonSaverSettingsLineTypes::font(), m);
    for (const auto& entry : font.popUpButton_StringBacked_values)
        std::cout << "font\t" << entry.value << "\t" << entry.title << "\n";
    for (const auto& type : m.tm->types_brandRepresentatives())
        for (const auto& bag : m.bm->all_userFacing()) {
            // Asking for a single bag must give exactly one sack, and front() below relies on
            // that.
            const auto sacks = m.sm->sacksAtLeastAllSack({bag}, type.brand());
            ASSERT_EQ(sacks.size(), 1u);
            std::cout << "sack\t" << type.brand().name() << "\t" << bag.code().rawValue << "\t"
                      << sacks.front().eids.size() << " of " << bag.emojis().size() << "\n";
        }
}

// Each value stands for one change made to the catalogue files between two starts of the brain.
enum class Damage { bagFile, bagListingXyz, noBagsFolder, unreadableDrama, otherFont };

struct DamageCase {
    const char* name;
    Damage damage;
    // A line the damage must leave, and the entries it takes from a settings line.
    std::string line;
    // A case fills in only what its damage takes away. The other lists have to come back
    // unchanged.
    std::string missingBag, missingDrama, missingFont;
    friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

// Builds on the catalogues fixture for its real artwork and for entryCodes().
class SaversBrainDamageTest : public SaversBrainCataloguesTest,
                              public ::testing::WithParamInterface<DamageCase> {};

TEST_P(SaversBrainDamageTest, TheBrainStartsAndOffersEverythingElse) {
    const auto& c = GetParam();
    useRealArtwork();
    // The undamaged catalogues first.
    auto& intact = startBrain();
    // The three lists are the measure for the damaged start: all that is not named as missing must
    // still be offered.
    const auto bagsBefore = entryCodes(CommonSaverSettingsLineTypes::emojiBags());
    const auto dramasBefore = entryCodes(CommonSaverSettingsLineTypes::emojiDramas());
    const auto fontsBefore = entryCodes(CommonSaverSettingsLineTypes::font());
    (void)intact;
    // The intact brain is dropped only after its lists were read, as entryCodes() uses the current
    // brain. The next startBrain() then loads the catalogues again, from the damaged files.
    replaceTheSaversBrainForTests(nullptr);

    const auto jsons = jsonsFolder();
    switch (c.damage) {
    case Damage::bagFile:
        // The text breaks off after the comma, so it is not valid JSON and the "heart" bag is
        // lost.
        scratch.write(fs::relative(jsons / "bags/heart.json", scratch.path()),
                      "{\"code\": \"heart\",");
        break;
    case Damage::bagListingXyz:
        // This file is valid, but "xyz" is no emoji. The bag keeps the one that has a picture, so
        // it is offered and an entry is gained, not lost.
        scratch.write(fs::relative(jsons / "bags/xyz.json", scratch.path()),
                      R"({"code": "xyz", "emojis": "😀,xyz"})");
        break;
    case Damage::noBagsFolder:
        fs::remove_all(jsons / "bags");
        break;
    case Damage::unreadableDrama:
        // A link to nothing: listed, but it cannot be read.
        fs::remove(jsons / "dramas/snake.json");
        // The real file is removed first, because creating a link fails where a file exists.
        fs::create_symlink(jsons / "dramas/no-such-file", jsons / "dramas/snake.json");
        break;
    case Damage::otherFont:
        // An array without its end cannot be parsed. This font can be spared, unlike the bold base
        // font, whose loss stops the program.
        scratch.write(fs::relative(jsons / "fonts/SmallFont.json", scratch.path()), "[1, 2");
        break;
    }
    // The log of the intact start is thrown away, so the expected line can only come from the
    // damaged one.
    capture->clear();
    auto& brain = startBrain();
    ASSERT_TRUE(brain.emojiManagers);
    EXPECT_TRUE(logged(c.line)) << c.line;

    // The codes are taken by value, so the list from the intact start stays whole. Erasing a code
    // that is not in it changes nothing.
    const auto without = [](std::vector<std::string> codes, const std::string& code) {
        std::erase(codes, code);
        return codes;
    };
    if (c.damage == Damage::noBagsFolder) {
        // The built-in bag stands in.
        EXPECT_EQ(brain.emojiManagers->bm->all().size(), 1u);
    } else if (c.damage == Damage::bagListingXyz) {
        // The new code is added at the end and then sorted into place, to match the order of
        // entryCodes().
        auto with = bagsBefore;
        with.push_back("xyz");
        std::sort(with.begin(), with.end());
        EXPECT_EQ(entryCodes(CommonSaverSettingsLineTypes::emojiBags()), with);
    } else {
        EXPECT_EQ(entryCodes(CommonSaverSettingsLineTypes::emojiBags()),
                  without(bagsBefore, c.missingBag));
    }
    // Dramas and fonts are checked after every kind of damage, so a broken bag must not cost any
    // of them.
    EXPECT_EQ(entryCodes(CommonSaverSettingsLineTypes::emojiDramas()),
              without(dramasBefore, c.missingDrama));
    EXPECT_EQ(entryCodes(CommonSaverSettingsLineTypes::font()),
              without(fontsBefore, c.missingFont));
}

// Several of the expected lines are only beginnings, since a path in the scratch folder follows.
// The font is missed under its code "smallfont", in lower case, although the file is
// SmallFont.json.
INSTANTIATE_TEST_SUITE_P(
    Damages, SaversBrainDamageTest,
    ::testing::Values(DamageCase{"DamagedBagFile", Damage::bagFile, "☢️ Bag file ", "heart", "",
                                 ""},
                      DamageCase{"BagListingXyz", Damage::bagListingXyz,
                                 "☢️ Bag xyz: 1 emojis no brand shows: xyz", "", "", ""},
                      DamageCase{"NoBagsFolder", Damage::noBagsFolder,
                                 "☢️ Cannot list the bags folder ", "", "", ""},
                      DamageCase{"UnreadableDrama", Damage::unreadableDrama,
                                 "Could not load data from: ", "", "snake", ""},
                      DamageCase{"DamagedOtherFont", Damage::otherFont, "☢️ Font file ", "", "",
                                 "smallfont"}),
    [](const auto& info) { return std::string(info.param.name); });

using SaversBrainCataloguesDeathTest = SaversBrainCataloguesTest;

// GoogleTest runs suites whose names end in DeathTest before the others, and the alias gives the
// same fixture such a name. The brain is started inside EXPECT_DEATH, that is in a child process,
// so the test's own process survives the stop. The font file is removed beforehand, so the child
// finds it gone.
TEST_F(SaversBrainCataloguesDeathTest, WithoutTheBoldFontTheProgramStops) {
    fs::remove(jsonsFolder() / "fonts/BaseFontBold.json");
    EXPECT_DEATH(startBrain(), "No font with code \"basefontbold\"");
}

TEST_F(SaversBrainCataloguesDeathTest, WithoutTheCatalogueFolderTheProgramStops) {
    // A missing bags folder is made good with a built-in bag, but without the folder above it
    // there are no catalogues at all, and the start must end with this message.
    fs::remove_all(jsonsFolder());
    EXPECT_DEATH(startBrain(), "The emoji resource bundle has no \"jsons\" folder");
}

} // namespace
} // namespace floxwyn::testing
