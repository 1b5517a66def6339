/*
 * Pins down how a font catalogue is built from a folder, how fonts are found in it and when their
 * letters are read. The tests write small one-letter JSON fonts into a scratch folder, make a
 * manager on that folder's URL and check its public state, the drawn rows or the captured log.
 * Construction lists fonts without their letters, and later calls fill the letters into the same
 * catalogue, so files must be written before the manager exists and the order of calls inside a
 * test matters. The fatal stops run in the child processes of death tests.
 */
#include "emojis/rendering/EmojiFontManager.hpp"

#include "emojis/rendering/RenderingTestSupport.hpp"
#include "platform/log/Logger.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using emojis::BitmapFont;
using emojis::EmojiFontManager;
using rendering_test::rowsOf;
using rendering_test::ScratchFolder;
using Rows = std::vector<std::string>;
using testing::ElementsAre;

// A font of height 1 with the letter "A" drawn by the given row.
std::string fontJson(const std::string& name, const std::string& row = "F",
                     const std::string& key = "0x0041") {
    // The pieces are joined without escaping, so the arguments must hold no quote or backslash.
    // With the defaults and the name Old the text is {"name": "Old", "height": 1, "letters":
    // {"0x0041": {"line1": "F"}}}.
    return R"({"name": ")" + name + R"(", "height": 1, "letters": {")" + key + R"(": {"line1": ")" +
           row + R"("}}})";
}

std::vector<std::string> namesOf(const std::vector<BitmapFont>& fonts) {
    std::vector<std::string> names;
    for (const BitmapFont& font : fonts)
        names.push_back(font.name());
    return names;
}

// The extension matches in either letter case, a leading dot does not hide a file, and subfolders
// are not entered.
TEST(EmojiFontManager, ListsTheJsonFilesOfTheFolderOnly) {
    ScratchFolder folder;
    folder.write("a.json", fontJson("BaseFontBold"));
    folder.write("B.JSON", fontJson("Second"));
    folder.write("notes.txt", fontJson("Notes"));
    folder.write("old/c.json", fontJson("Old"));
    folder.write(".hidden.json", fontJson("Hidden"));
    const EmojiFontManager manager(folder.url());
    EXPECT_THAT(namesOf(manager.all),
                testing::UnorderedElementsAre("BaseFontBold", "Second", "Hidden"));
    // A listed font keeps the URL of its file, from which its letters can be read later.
    for (const BitmapFont& font : manager.all) {
        EXPECT_FALSE(font.fontLoaded()) << font.name();
        EXPECT_TRUE(font.dataUrl) << font.name();
    }
    EXPECT_EQ(manager.defaultFont.code(), "basefontbold");
    EXPECT_FALSE(manager.defaultFont.fontLoaded());
}

TEST(EmojiFontManager, LookupsIgnoreLetterCaseAndTheFirstListedWins) {
    ScratchFolder folder;
    // Both names give the code basefontbold, so the files compete for it. Their rows differ in
    // width, which lets the drawn letter show whose file was read: "F" gives X, "FF" would give
    // XX.
    folder.write("1.json", fontJson("basefontBOLD", "F"));
    folder.write("2.json", fontJson("BaseFontBold", "FF"));
    EmojiFontManager manager(folder.url());
    for (const char* asked : {"BaseFontBold", "BASEFONTBOLD", "basefontbold"}) {
        SCOPED_TRACE(asked);
        ASSERT_TRUE(manager.code(asked));
        EXPECT_EQ(manager.code(asked)->name(), "basefontBOLD");
        EXPECT_EQ(manager.codeForced(asked).name(), "basefontBOLD");
        ASSERT_TRUE(manager.codeSetup(asked));
        EXPECT_EQ(rowsOf(*(*manager.codeSetup(asked))[0x41]), Rows{"X"});
    }
    EXPECT_FALSE(manager.code("nosuchfont"));
    EXPECT_FALSE(manager.codeSetup("nosuchfont"));
}

TEST(EmojiFontManager, LettersLoadOnceIntoTheCatalogue) {
    ScratchFolder folder;
    folder.write("base.json", fontJson("BaseFontBold", "F F"));
    EmojiFontManager manager(folder.url());
    const auto before = manager.code("basefontbold");
    ASSERT_TRUE(before);
    EXPECT_FALSE(before->fontLoaded());
    // Both widths stay at -1 until letters are loaded.
    EXPECT_EQ(before->maxWidth(), -1);
    EXPECT_EQ(before->minWidth(), -1);

    // Starts after construction, so it records just what the setup calls log. The first load is
    // silent.
    plat::LogCapture capture;
    const auto first = manager.codeSetup("BaseFontBold");
    ASSERT_TRUE(first);
    EXPECT_EQ(rowsOf(*(*first)[0x41]), Rows{"X_X"});
    EXPECT_THAT(capture.messages(), testing::IsEmpty());

    // Later requests find the letters without the file.
    std::filesystem::remove(folder.file("base.json"));
    const auto second = manager.codeSetup("basefontbold");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->letters2Bitmaps, first->letters2Bitmaps);
    // The capture still spans both setups, so this one line belongs to the second. It must be
    // checked before codeForcedSetup runs below.
    EXPECT_THAT(capture.messages(),
                testing::ElementsAre("Data of font basefontbold already setup"));
    EXPECT_TRUE(manager.code("basefontbold")->fontLoaded());
    EXPECT_EQ(manager.codeForcedSetup("basefontbold").letters2Bitmaps, first->letters2Bitmaps);
    // The default font is the copy taken at construction.
    EXPECT_FALSE(manager.defaultFont.fontLoaded());
}

TEST(EmojiFontManager, LoadFontDataMatchesTheCodeExactly) {
    ScratchFolder folder;
    folder.write("base.json", fontJson("BaseFontBold"));
    folder.write("other.json", fontJson("Other"));
    EmojiFontManager manager(folder.url());

    // This warning goes to standard output and not to the logger, hence the different capture. The
    // name Zzz appears in it as the code zzz.
    testing::internal::CaptureStdout();
    manager.loadFontData(BitmapFont("Zzz", 1, 1, 1, false, {}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: loadFontData(of:zzz) not found.\n");

    manager.loadFontData(*manager.code("other"));
    EXPECT_TRUE(manager.code("other")->fontLoaded());
    EXPECT_FALSE(manager.code("basefontbold")->fontLoaded());
    manager.loadFontDataAll();
    EXPECT_TRUE(manager.code("basefontbold")->fontLoaded());
}

// Bad input: each with its line, the other fonts unaffected.
TEST(EmojiFontManager, DamagedFilesCostOnlyTheirOwnFont) {
    // The two bad files fail at different moments: the truncated one cannot be parsed and drops
    // out at construction, while the one with the key 0X41 is listed and fails when its letters
    // are asked for.
    ScratchFolder folder;
    folder.write("base.json", fontJson("BaseFontBold", "F#"));
    folder.write("badkey.json", fontJson("BadKey", "F", "0X41"));
    folder.write("truncated.json", R"({"name": "Truncated", "height": 1, "letters": {)");
    // Must exist before the manager, because the line about the skipped file is logged during
    // construction.
    plat::LogCapture capture;
    EmojiFontManager manager(folder.url());
    EXPECT_THAT(namesOf(manager.all), testing::UnorderedElementsAre("BaseFontBold", "BadKey"));
    EXPECT_THAT(capture.messages(),
                ElementsAre("☢️ Font file " + folder.file("truncated.json") +
                            " is not a font; skipped"));

    // "#" is a lit cell like any character but a space.
    EXPECT_EQ(rowsOf(*(*manager.codeSetup("basefontbold"))[0x41]), Rows{"XX"});

    // Without this the skipped-file line from construction would still be in the list compared
    // below.
    capture.clear();
    EXPECT_FALSE(manager.codeSetup("badkey"));
    EXPECT_THAT(capture.messages(),
                ElementsAre("☢️ Letters of font badkey in " + folder.file("badkey.json") +
                            " do not load; no font"));
    // The failed load does not remove the font from the catalogue.
    EXPECT_TRUE(manager.code("badkey"));
}

// Each statement runs in a child process, so none of them changes the manager seen by the next.
// The expected texts are regular expressions searched for in the child's error output.
TEST(EmojiFontManagerDeathTest, StopsThatStay) {
    ScratchFolder folder;
    folder.write("base.json", fontJson("BaseFontBold"));
    folder.write("badkey.json", fontJson("BadKey", "F", "0X41"));
    EmojiFontManager manager(folder.url());
    EXPECT_DEATH((void)manager.codeForced("nosuchfont"),
                 "Cannot find font with code \"nosuchfont\"");
    // The message repeats the code as it was asked for, not in lower case.
    EXPECT_DEATH((void)manager.codeForcedSetup("NoSuchFont"),
                 "Cannot find font with code \"NoSuchFont\"");
    EXPECT_DEATH((void)manager.codeForcedSetup("BadKey"),
                 "FontData corrupted at " + folder.file("badkey.json"));
    // One corrupt font stops the whole run, although base.json is fine.
    EXPECT_DEATH(manager.loadFontDataAll(), "FontData corrupted at " + folder.file("badkey.json"));
}

TEST(EmojiFontManagerDeathTest, StopsWithoutTheDefaultFontOrTheFolder) {
    ScratchFolder folder;
    folder.write("fonts/other.json", fontJson("Other"));
    folder.write("fonts/broken.json", "{");
    // The parentheses are escaped because they would otherwise form a group in the regular
    // expression and match no literal bracket.
    EXPECT_DEATH(EmojiFontManager(folder.url("fonts")), "No font with code \"basefontbold\" in " +
                                                            folder.file("fonts") +
                                                            " \\(files skipped: broken.json\\)");
    // Writing the file also creates the folder. A text file is not a font candidate, so it is not
    // counted as skipped and the message says none.
    folder.write("empty/readme.txt", "");
    EXPECT_DEATH(EmojiFontManager(folder.url("empty")), "No font with code \"basefontbold\" in " +
                                                            folder.file("empty") +
                                                            " \\(files skipped: none\\)");
    EXPECT_DEATH(EmojiFontManager(folder.url("missing")),
                 "Cannot list the fonts folder " + folder.file("missing"));
}

} // namespace
