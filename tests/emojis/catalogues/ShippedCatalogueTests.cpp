// The bag and drama files the saver ships, in the source tree's resource bundle.

#include "emojis/catalogues/EmojiBagManager.hpp"
#include "emojis/catalogues/EmojiDramaManager.hpp"

#include "emojis/catalogues/CatalogueFolder.hpp"
#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/database/EmojiHelper.hpp"
#include "emojis/database/EmojiInfoManager.hpp"
#include "platform/foundation/StringsTable.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using emojis::Emoji;
using emojis::EmojiBag;
using emojis::EmojiBagCode;
using emojis::EmojiBagManager;
using emojis::EmojiDrama;
using emojis::EmojiDramaCode;
using emojis::EmojiDramaManager;
namespace fs = std::filesystem;

namespace {

// The build supplies this path. The folders "bags" and "dramas" are expected directly below it.
const fs::path jsons = FLOXWYN_EMOJIS_JSONS_DIR;

plat::URL folderUrl(const char* name) {
    return plat::URL::fileURLWithPath((jsons / name).string(), true);
}

// Binary mode keeps the bytes as they are for the exact comparison of bags. A file that cannot be
// opened gives an empty string and no error, so callers have to notice that themselves.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each entry of the folder is taken, whatever its extension. A stray file would therefore upset
// the comparisons and counts made with this map. The iterator throws if the folder does not exist.
std::map<std::string, std::string> jsonFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = readFile(entry.path());
    return files;
}

// Read at the first call and then shared by the tests of this process, so errors from reading are
// logged during that first call only.
const EmojiBagManager& bags() {
    static const EmojiBagManager bm(folderUrl("bags"));
    return bm;
}

const EmojiDramaManager& dramas() {
    static const EmojiDramaManager dm(folderUrl("dramas"));
    return dm;
}

const emojis::EmojiInfoManager& database() {
    static const emojis::EmojiInfoManager eim(emojis::builtInEmojiInfos());
    return eim;
}

std::string actorText(const EmojiDrama& drama) {
    std::string text;
    for (const auto& actor : drama.actors)
        text += (text.empty() ? "" : ",") + actor.string();
    return text;
}

TEST(ShippedCatalogue, GeneratorReproducesTheCommittedBags) {
    const std::string input = FLOXWYN_EMOJI_TEST_FILE;
    // A missing input reads as an empty string, fails this search and skips the test just as
    // another Unicode version does. Only the first 2000 bytes are searched, as the version stands
    // in the header.
    if (readFile(input).substr(0, 2000).find("# Version: 15.0") == std::string::npos)
        GTEST_SKIP() << input << " is missing or not Unicode 15.0: the committed bags are 15.0's";
    catalogue_tests::CatalogueFolder out;
    // The generator writes into a fresh folder, so the committed files are never touched. Its
    // normal output is dropped, while its error output stays visible.
    const std::string command = std::string("/usr/bin/python3 ") + FLOXWYN_BAGS_GENERATOR + " " +
                                input + " " + out.path().string() + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto generated = jsonFiles(out.path());
    const auto committed = jsonFiles(jsons / "bags");
    // Two passes are needed: this one finds files that are new or changed, the next one finds
    // committed files that the generator no longer produces.
    for (const auto& [name, bytes] : generated) {
        auto it = committed.find(name);
        // This has to stop the test, since the end iterator must not be dereferenced below.
        ASSERT_NE(it, committed.end()) << name << " is generated but not committed";
        // The comparison is made inside EXPECT_TRUE so that a failure prints the file's name and
        // not both files in full.
        EXPECT_TRUE(it->second == bytes) << "tools/gen_emoji_bags.py no longer gives " << name;
    }
    for (const auto& [name, bytes] : committed)
        EXPECT_TRUE(generated.contains(name)) << name << " is committed but not generated";
}

TEST(ShippedCatalogue, EveryFileDecodesAndNamesEmojisOfTheDatabase) {
    // The capture has to come before bags() and dramas(), whose first call does the reading and
    // logs its errors.
    plat::LogCapture capture;
    const auto& bm = bags();
    const auto& dm = dramas();
    EXPECT_TRUE(catalogue_tests::errorLines(capture, "EmojiBagManager").empty());
    EXPECT_TRUE(catalogue_tests::errorLines(capture, "EmojiDramaManager").empty());
    // One entry for each file means that none was skipped. For dramas this also shows up an empty
    // folder, where the thunder fallback would give 1 against 0 files.
    EXPECT_EQ(bm.allDto().size(), jsonFiles(jsons / "bags").size());
    EXPECT_EQ(dm.all().size(), jsonFiles(jsons / "dramas").size());

    // Bags and dramas share the EmojiUtilizer interface, so one loop can check both against the
    // database.
    std::vector<const emojis::EmojiUtilizer*> utilizers;
    for (const EmojiBag& bag : bm.all())
        utilizers.push_back(&bag);
    for (const EmojiDrama& drama : dm.all())
        utilizers.push_back(&drama);
    for (const emojis::EmojiUtilizer* utilizer : utilizers) {
        // As listed: a fully-qualified row, selectors and all.
        for (const Emoji& emoji : utilizer->utilizer_gatherAll_rawUnskintonized())
            EXPECT_TRUE(database()[emoji].has_value())
                << utilizer->info() << ": " << emoji.string() << " " << emoji.hex_bracketed();
        // Every tone a saver may show.
        for (const Emoji& emoji : utilizer->utilizer_gatherAll())
            EXPECT_TRUE(database().isAvailable(emoji.eid()))
                << utilizer->info() << ": " << emoji.string() << " " << emoji.hex_bracketed();
    }
    for (const EmojiBag& bag : bm.all())
        EXPECT_EQ(bag._rawUnskintonized().size(), bm[bag.code()]->emojis().size())
            << bag.info() << " repeats an emoji";

    // The lines printed from here on check nothing; they let a reader of the test output look over
    // the catalogue.
    std::printf("bags: %zu, user-facing %zu; dramas: %zu\n", bm.all().size(),
                bm.all_userFacing().size(), dm.all().size());
    // These codes, and those of the dramas below, must exist in the shipped folders, because the
    // lookups are dereferenced directly.
    for (const char* code : {"animal_mammal", "hands", "moon_phases"}) {
        auto preview = bm[EmojiBagCode(code)]->evaluatePreviewEmojis(
            5, [](const emojis::EmojiIdentifier& eid) { return database().isAvailable(eid); });
        std::printf("preview of %s: %s\n", code, emojis::emojisStringC(preview).c_str());
    }
    for (const char* code : {"moon_phases", "right_snail", "roaming_counterclockwise"})
        std::printf("drama %s: %s\n", code, actorText(*dm[EmojiDramaCode(code)]).c_str());
}

TEST(ShippedCatalogue, TheSaversFindTheirBagsAndDramas) {
    const auto& bm = bags();
    // The bags are already loaded at this point, so the capture sees only what alwaysBags() logs,
    // such as a bag it could not find.
    plat::LogCapture capture;
    const auto always = bm.alwaysBags();
    // The table keeps addresses of bags reached through `always`, which therefore has to outlive
    // the loop below.
    const std::pair<const char*, const EmojiBag*> seven[] = {
        {"_background", &always._background()},     {"_foreground", &always._foreground()},
        {"signature", &always.signature()},         {"colored_blue", &always.colored_blue()},
        {"colored_green", &always.colored_green()}, {"colored_yellow", &always.colored_yellow()},
        {"colored_red", &always.colored_red()},
    };
    for (const auto& [code, bag] : seven) {
        EXPECT_EQ(bag->code(), EmojiBagCode(code));
        EXPECT_FALSE(bag->emojis().empty()) << code;
    }
    EXPECT_TRUE(catalogue_tests::errorLines(capture, "EmojiBagManager").empty());
    // The shipped signature bag and the one built into the program must list the same emojis, so
    // changing one means changing the other.
    EXPECT_EQ(always.signature().emojis(), EmojiBagManager::AlwaysBags::_signature().emojis());

    const auto& dm = dramas();
    // These codes must be present; the folder may hold further dramas. Renaming or removing a
    // drama file listed here breaks this test.
    const char* twenty[] = {"bomb",    "cats",      "earth",         "grrrr",
                            "happy",   "magic",     "mailbox",       "moon_phases",
                            "speaker", "spock",     "suits",         "three_monkeys",
                            "thunder", "animalrow", "falling_stars", "roaming_counterclockwise",
                            "roaming", "savanna",   "right_snail",   "snake"};
    for (const char* code : twenty)
        EXPECT_TRUE(dm[EmojiDramaCode(code)].has_value()) << code;
    // The drama saver shows the first actor when a drama starts, also after a shuffle.
    for (const EmojiDrama& drama : dm.all()) {
        EXPECT_GE(drama.count(), 2) << drama.info();
        EXPECT_FALSE(drama.actors.front().isCommand()) << drama.info();
        // A shuffle can bring any actor to the front: "🐌,w" could start with the wait. A drama
        // with randomizeActors may therefore hold no command at all.
        if (drama.randomizeActors) {
            for (const auto& actor : drama.actors)
                EXPECT_FALSE(actor.isCommand()) << drama.info();
        }
    }
}

TEST(ShippedCatalogue, EveryListedBagAndDramaHasAnEnglishName) {
    const std::string text = readFile(FLOXWYN_LOCALIZABLE_STRINGS);
    std::string error;
    const auto table = plat::StringsTable::parse(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), &error);
    // The table is dereferenced below, so a failed parse stops here and shows the parser's reason.
    ASSERT_TRUE(table.has_value()) << error;
    // A key is a prefix plus the code, for example "Drama_thunder". Only the user-facing bags need
    // a name, whereas each drama does.
    for (const EmojiBag& bag : bags().all_userFacing())
        EXPECT_TRUE(table->contains("Bag_" + bag.code().rawValue)) << bag.info();
    for (const EmojiDrama& drama : dramas().all())
        EXPECT_TRUE(table->contains("Drama_" + drama.code.rawValue)) << drama.info();
}

} // namespace
