/*
 * Each manager test writes small JSON files into its own CatalogueFolder, builds an
 * EmojiDramaManager on the folder's URL and compares the dramas found and the error lines logged
 * with what is expected. The order of the dramas is part of the expectation, since lookups depend
 * on which file was read first. Where log lines are checked, the LogCapture has to exist before
 * the manager, because the folder is read while the manager is built.
 */
#include "emojis/catalogues/EmojiDramaManager.hpp"

#include "emojis/catalogues/CatalogueFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using catalogue_tests::CatalogueFolder;
using catalogue_tests::errorLines;
using emojis::EmojiDrama;
using emojis::EmojiDramaCode;
using emojis::EmojiDramaManager;

namespace {

// The arguments are pasted in unescaped, so a quote or backslash in one would change the JSON
// itself. The default speed is a valid one, which leaves the other argument as the only reason for
// a refusal.
std::string dramaJson(const std::string& code, const std::string& actors,
                      const std::string& speed = "every1") {
    return R"({"code":")" + code + R"(","actors":")" + actors + R"(","speed":")" + speed + "\"}";
}

// Order and repeats are kept, so comparing the result also checks the reading order and that two
// dramas with one code both stay.
std::vector<std::string> codes(const std::vector<EmojiDrama>& dramas) {
    std::vector<std::string> out;
    for (const EmojiDrama& d : dramas)
        out.push_back(d.code.rawValue);
    return out;
}

TEST(EmojiDramaManager, BadFilesAreLoggedAndSkipped) {
    CatalogueFolder folder;
    folder.write("a_good.json", dramaJson("zebra", "🦓,w"));
    folder.write("b_nine.json", dramaJson("nine", "🦓,w", "every9"));
    folder.write("c_nocomma.json", dramaJson("nocomma", "🦓"));
    folder.write("d_capital_w.json", dramaJson("capital", "🦓,W"));
    folder.write("e_first.json", dramaJson("same", "🐌,w"));
    folder.write("f_second.json", dramaJson("same", "🐍,w"));
    // The closing brace is left out, so this fails as JSON before any missing key could matter.
    folder.write("g_truncated.json", R"({"code":"t")");
    // The extension counts in capitals too. Capital H sorts before small a by byte value, which is
    // why "upper" comes first in the expected list.
    folder.write("H_UPPER.JSON", dramaJson("upper", "🐌,→"));
    // The link's target is never created: the name is listed, but opening it fails.
    std::filesystem::create_symlink(folder.file("nowhere.json"), folder.file("broken.json"));
    // This makes a folder named x.json. It is neither read as a file nor searched, so "inner" is
    // missing below and no line is logged for it.
    folder.write("x.json/inner.json", dramaJson("inner", "🐌,w"));

    plat::LogCapture capture;
    EmojiDramaManager dm(folder.url());
    // Reading order, not sorted by code.
    EXPECT_EQ(codes(dm.all()),
              (std::vector<std::string>{"upper", "zebra", "capital", "same", "same"}));
    // "W" is an emoji, not wait.
    EXPECT_TRUE(dm[EmojiDramaCode("capital")]->actors[1].isEmoji());
    // Of two dramas with one code the first read is found.
    EXPECT_EQ(dm[EmojiDramaCode("same")]->actors[0].emoji()->string(), "🐌");

    const auto lines = errorLines(capture, "EmojiDramaManager");
    auto has = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("Could not load data from: " + folder.file("broken.json")));
    // The file that cannot be read is skipped with the reason too.
    EXPECT_TRUE(catalogue_tests::anyLineStartsWith(
        lines, "☢️ Drama file " + folder.file("broken.json") + " skipped: "));
    for (const char* name : {"b_nine.json", "c_nocomma.json", "g_truncated.json"}) {
        const plat::URL url = plat::URL::fileURLWithPath(folder.file(name), false);
        EXPECT_TRUE(has("Could not parse contents of " + url.absoluteString())) << name;
        EXPECT_TRUE(catalogue_tests::anyLineStartsWith(lines, "☢️ Drama file " +
                                                                  folder.file(name) + " skipped: "))
            << name;
    }
    // Four files fail with two lines each, the general one and the one with the reason: 4 × 2 = 8.
    // The repeated code and the folder add none.
    EXPECT_EQ(lines.size(), 8u) << ::testing::PrintToString(lines);
}

TEST(EmojiDramaManager, NoDramaGivesThunder) {
    CatalogueFolder folder;
    for (const plat::URL& url :
         {folder.url(), plat::URL::fileURLWithPath(folder.file("missing"), true)}) {
        EmojiDramaManager dm(url);
        ASSERT_EQ(dm.all().size(), 1u);
        EXPECT_EQ(dm.all().front().code, EmojiDramaCode("thunder"));
        EXPECT_EQ(dm.all().front().count(), 2);
    }
    // A manager built without a folder stays empty; the thunder drama stands in only when a folder
    // was given and yielded nothing.
    EXPECT_TRUE(EmojiDramaManager().all().empty());
    plat::LogCapture capture;
    EmojiDramaManager missing(plat::URL::fileURLWithPath(folder.file("missing"), true));
    const auto lines = errorLines(capture, "EmojiDramaManager");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("☢️ Cannot list the dramas folder " +
                                     folder.file("missing") + ": "))
        << lines[0];
}

TEST(EmojiDramaManager, SubscriptByTexts) {
    CatalogueFolder folder;
    folder.write("a.json", dramaJson("zebra", "🦓,w"));
    folder.write("b.json", dramaJson("ant", "🐜,w"));
    folder.write("c.json", dramaJson("moth", "🦋,w"));
    EmojiDramaManager dm(folder.url());
    struct Case {
        std::vector<std::string> asked;
        std::vector<std::string> found;
    };
    // Results come in reading order, not in the order asked: a.json holds zebra, so {"ant",
    // "zebra"} gives zebra first. A code asked twice is found once, and unknown codes are dropped.
    const Case cases[] = {
        {{"ant", "zebra"}, {"zebra", "ant"}},
        {{"ant", "ant", "nothing"}, {"ant"}},
        {{"nothing"}, {}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(dm[c.asked]), c.found) << ::testing::PrintToString(c.asked);
    EXPECT_FALSE(dm.isDisabled(EmojiDramaCode("ant")));
    EXPECT_EQ(dm.forced(EmojiDramaCode("moth")).code, EmojiDramaCode("moth"));

    EmojiDramaManager fallback(plat::URL::fileURLWithPath(folder.file("missing"), true));
    EXPECT_EQ(codes(fallback[std::vector<std::string>{"thunder", "thunder", "nothing"}]),
              (std::vector<std::string>{"thunder"}));
}

TEST(EmojiDramaManagerDeathTest, ForcedStopsNamingTheCode) {
    EmojiDramaManager dm;
    // The manager has no dramas, so any code would stop it. The statement runs in a child process,
    // and the text is matched as a regular expression against its error output.
    EXPECT_DEATH((void)dm.forced(EmojiDramaCode("storm")),
                 "Optional.forced: Cannot find drama with code \"storm\"");
}

} // namespace
