/*
 * Checks how a folder of JSON files becomes a set of bags: which files are taken, in what order
 * the bags appear, how codes are looked up and what stands in when nothing is found. The tests
 * fill a CatalogueFolder, build an EmojiBagManager on its URL and compare the resulting codes.
 * Loading happens in the manager's constructor, so a LogCapture meant to see load errors has to
 * exist before the manager. For errors raised by later lookups the capture is started after it.
 */
#include "emojis/catalogues/EmojiBagManager.hpp"

#include "emojis/catalogues/CatalogueFolder.hpp"
#include "emojis/database/EmojiHelper.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using catalogue_tests::CatalogueFolder;
using catalogue_tests::errorLines;
using emojis::Emoji;
using emojis::EmojiBag;
using emojis::EmojiBagCode;
using emojis::EmojiBagDto;
using emojis::EmojiBagManager;
using Handling = emojis::EmojiBagSkinToneHandling;

namespace {

// The texts are pasted in without escaping, so neither may contain a quote or a backslash.
// bagJson("zoo", "🐵") gives {"code":"zoo","emojis":"🐵"}.
std::string bagJson(const std::string& code, const std::string& emojis) {
    return R"({"code":")" + code + R"(","emojis":")" + emojis + "\"}";
}

std::vector<std::string> codes(const std::vector<EmojiBag>& bags) {
    std::vector<std::string> out;
    for (const EmojiBag& bag : bags)
        out.push_back(bag.code().rawValue);
    return out;
}

std::vector<std::string> codes(const std::vector<EmojiBagDto>& records) {
    std::vector<std::string> out;
    for (const EmojiBagDto& dto : records)
        out.push_back(dto.code.rawValue);
    return out;
}

// The texts are taken by value so that each can be moved into its code.
std::vector<EmojiBagCode> bagCodes(std::vector<std::string> texts) {
    std::vector<EmojiBagCode> out;
    for (std::string& text : texts)
        out.emplace_back(std::move(text));
    return out;
}

TEST(EmojiBagManager, BadFilesAreLoggedAndSkipped) {
    CatalogueFolder folder;
    folder.write("good.json", bagJson("good", "🐵,🐒"));
    // The closing brace is missing, so the record is cut off although both fields are there.
    folder.write("truncated.json", R"({"code":"t","emojis":"🐵")");
    folder.write("number.json", R"({"code":"n","emojis":3})");
    // The handling words are matched by exact case: "expand" would be accepted, "Expand" is not.
    folder.write("capital.json", R"({"code":"c","emojis":"🐵","skinToneHandling":"Expand"})");
    // A lone byte E9 is not valid UTF-8. It is written as an escape so that this source file
    // itself stays valid.
    folder.write("latin1.json", std::string("{\"code\":\"l\",\"emojis\":\"\xE9\"}"));
    // The link points at a file that does not exist, so the folder lists it but opening it fails.
    // That takes the loading error path instead of the parsing one.
    std::filesystem::create_symlink(folder.file("nowhere.json"), folder.file("broken.json"));
    // Writing the inner file makes x.json a directory. It must be passed over despite its ending,
    // and without a log line.
    folder.write("x.json/inner.json", bagJson("inner", "🐵"));
    // Subfolders are not searched, so this valid bag must not appear.
    folder.write("sub/deep.json", bagJson("deep", "🐵"));
    // The ending is compared without regard to case, so this file is loaded.
    folder.write("UPPER.JSON", bagJson("upper", "🐵"));
    folder.write("twice.json", bagJson("twice", "🐵,🐒,🐵"));
    folder.write("xyz.json", bagJson("xyz_bag", "xyz"));
    folder.write("notes.txt", bagJson("notes", "🐵"));
    // Only the last extension counts, so this file is ignored like notes.txt.
    folder.write("bag.json.txt", bagJson("bag_txt", "🐵"));

    plat::LogCapture capture;
    EmojiBagManager bm(folder.url());
    // all() is ordered by bag code, while allDto() keeps the order of the file names. That is why
    // "upper" is third here and first below.
    EXPECT_EQ(codes(bm.all()), (std::vector<std::string>{"good", "twice", "upper", "xyz_bag"}));
    // Name order of the files: capitals first.
    EXPECT_EQ(codes(bm.allDto()), (std::vector<std::string>{"upper", "good", "twice", "xyz_bag"}));

    const auto lines = errorLines(capture, "EmojiBagManager");
    // This looks for a whole line. The lines that end in a parser's or system's reason are
    // compared by their beginning instead, since that wording is not fixed here.
    auto has = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("Could not load data from: " + folder.file("broken.json")));
    EXPECT_TRUE(has("Could not parse contents of " + folder.file("truncated.json") +
                    R"(: {"code":"t","emojis":"🐵")"));
    EXPECT_TRUE(has("Could not parse contents of " + folder.file("number.json") +
                    R"(: {"code":"n","emojis":3})"));
    EXPECT_TRUE(has("Could not parse contents of " + folder.file("capital.json") +
                    R"(: {"code":"c","emojis":"🐵","skinToneHandling":"Expand"})"));
    // Not UTF-8: the bytes in hexadecimal.
    EXPECT_TRUE(has("Could not parse contents of " + folder.file("latin1.json") +
                    ": 7b22636f6465223a226c222c22656d6f6a6973223a22e9227d"));
    // Only the repeated emoji is named, once, and the bag is still loaded with its repetition.
    EXPECT_TRUE(has("Bag " + folder.file("twice.json") + R"( contains duplicates: ["🐵"]!)"));
    // Per refused file, the reason follows.
    EXPECT_TRUE(catalogue_tests::anyLineStartsWith(
        lines, "☢️ Bag file " + folder.file("capital.json") + " skipped: "));
    EXPECT_TRUE(catalogue_tests::anyLineStartsWith(
        lines, "☢️ Bag file " + folder.file("broken.json") + " skipped: "));
    // One unreadable and four refused, each with its reason, one duplicate line.
    EXPECT_EQ(lines.size(), 11u) << ::testing::PrintToString(lines);

    // Repetitions and unknown emojis are kept as listed.
    EXPECT_EQ(emojis::emojisStringC(bm[EmojiBagCode("twice")]->emojis()), "🐵,🐒,🐵");
    EXPECT_EQ(emojis::emojisStringC(bm[EmojiBagCode("xyz_bag")]->emojis()), "xyz");
}

TEST(EmojiBagManager, ParseLineShowsTheFirstThousandCharacters) {
    CatalogueFolder folder;
    // The text is not JSON and three times as long as the limit, so the logged excerpt has to be
    // cut to 1000 characters.
    folder.write("long.json", std::string(3000, 'a'));
    plat::LogCapture capture;
    EmojiBagManager bm(folder.url());
    const auto lines = errorLines(capture, "EmojiBagManager");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Could not parse contents of " + folder.file("long.json") + ": " +
                            std::string(1000, 'a'));
}

TEST(EmojiBagManager, SortedByCodeWhateverTheFileOrder) {
    CatalogueFolder folder;
    folder.write("a.json", bagJson("zoo", "🐵"));
    folder.write("b.json", bagJson("apple", "🍎"));
    folder.write("c.json", bagJson("_hidden", "🍎"));
    // This record is passed to the constructor and has no file. It is sorted in among the bags of
    // all() but is absent from allDto(), which holds just the records read from the folder.
    EmojiBagDto extra(EmojiBagCode("mango"), {Emoji::fromString("🥭")}, std::nullopt,
                      Handling::nune, false);
    EmojiBagManager bm(folder.url(), {extra});
    // The underscore is 0x5F and sorts before the small letters, which start at 0x61.
    EXPECT_EQ(codes(bm.all()), (std::vector<std::string>{"_hidden", "apple", "mango", "zoo"}));
    EXPECT_EQ(codes(bm.allDto()), (std::vector<std::string>{"zoo", "apple", "_hidden"}));
    // A code that begins with an underscore marks a bag that is left out of the user-facing list.
    EXPECT_EQ(codes(bm.all_userFacing()), (std::vector<std::string>{"apple", "mango", "zoo"}));
}

TEST(EmojiBagManager, EnabledBagsForAndTheFallbackToAll) {
    CatalogueFolder folder;
    folder.write("a.json", bagJson("zoo", "🐵"));
    folder.write("b.json", bagJson("apple", "🍎"));
    EmojiBagManager bm(folder.url());
    struct Case {
        std::vector<std::string> asked;
        std::vector<std::string> enabled;
        std::vector<std::string> withFallback;
    };
    // Known codes come back in the order asked, repeats included, and unknown ones are dropped.
    // The fallback applies only when nothing is left: {"zoo", "nothing", "apple"} still gives two
    // bags, while {"nothing"} gives all of them in code order. "Zoo" counts as unknown because
    // codes are case-sensitive.
    const Case cases[] = {
        {{"zoo", "nothing", "apple"}, {"zoo", "apple"}, {"zoo", "apple"}},
        {{"apple", "apple"}, {"apple", "apple"}, {"apple", "apple"}},
        {{"nothing"}, {}, {"apple", "zoo"}},
        {{}, {}, {"apple", "zoo"}},
        {{"Zoo"}, {}, {"apple", "zoo"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(codes(bm.enabledBagsFor(bagCodes(c.asked))), c.enabled)
            << ::testing::PrintToString(c.asked);
        EXPECT_EQ(codes(bm.enabledBagsFor_fallbackToAll(bagCodes(c.asked))), c.withFallback)
            << ::testing::PrintToString(c.asked);
    }
    EXPECT_FALSE(bm[EmojiBagCode("nothing")].has_value());
    EXPECT_FALSE(bm.isDisabled(bm.all().front()));
}

TEST(EmojiBagManager, NoBagGivesTheBuiltInBag) {
    CatalogueFolder folder;
    folder.write("only.txt", bagJson("txt", "🐵"));
    folder.write("broken.json", "{");
    // Both ways of ending up without a bag are tried: a folder whose one JSON file is refused, and
    // a folder that does not exist.
    for (const plat::URL& url :
         {folder.url(), plat::URL::fileURLWithPath(folder.file("missing"), true)}) {
        // A new capture per round keeps the lines of one URL out of the count for the other.
        plat::LogCapture capture;
        EmojiBagManager bm(url);
        ASSERT_EQ(bm.all().size(), 1u);
        const EmojiBag& bag = bm.all().front();
        EXPECT_EQ(bag.code(), EmojiBagCode("_private_signature_bag"));
        EXPECT_TRUE(bag.ordered());
        EXPECT_EQ(bag.skinToneHandling(), Handling::nune);
        EXPECT_FALSE(bag.previewEmojis().has_value());
        // The size is asserted because indices up to 20 are read next.
        ASSERT_EQ(bag.emojis().size(), 21u);
        EXPECT_EQ(bag.emojis()[0].hex(), "26bd");
        EXPECT_EQ(bag.emojis()[9].hex(), "1f469-1f3fd-200d-1f680");
        EXPECT_EQ(bag.emojis()[19].hex(), "2604-fe0f");
        EXPECT_EQ(bag.emojis()[20].hex(), "1fae3");
        // This collection is a set, so a size of 21 also shows that the built-in bag lists no
        // emoji twice.
        EXPECT_EQ(bag._rawUnskintonized().size(), 21u);
        // The built-in bag's code begins with an underscore, which keeps it from users, and as it
        // comes from no file it has no record in allDto().
        EXPECT_TRUE(bm.all_userFacing().empty());
        EXPECT_TRUE(bm.allDto().empty());
        // The refused file logs its two lines, the missing folder one.
        EXPECT_EQ(errorLines(capture, "EmojiBagManager").size(), url == folder.url() ? 2u : 1u)
            << url.path();
    }
    plat::LogCapture capture;
    EmojiBagManager missing(plat::URL::fileURLWithPath(folder.file("missing"), true));
    const auto lines = errorLines(capture, "EmojiBagManager");
    ASSERT_EQ(lines.size(), 1u);
    // Only the beginning is compared, as the reason after the colon comes from the system.
    EXPECT_TRUE(
        lines[0].starts_with("☢️ Cannot list the bags folder " + folder.file("missing") + ": "))
        << lines[0];
}

// Nothing is dropped when codes collide, so all() lists "same" twice. Lookup and enabledBagsFor
// return one bag, taken from a.json because files are read in name order and sorting by code
// leaves equal codes in that order.
TEST(EmojiBagManager, TwoFilesWithOneCodeKeepBothAndFindTheFirst) {
    CatalogueFolder folder;
    folder.write("a.json", bagJson("same", "🐵"));
    folder.write("b.json", bagJson("same", "🐒"));
    folder.write("c.json", bagJson("other", "🍎"));
    plat::LogCapture capture;
    EmojiBagManager bm(folder.url());
    EXPECT_EQ(codes(bm.all()), (std::vector<std::string>{"other", "same", "same"}));
    EXPECT_EQ(bm[EmojiBagCode("same")]->emojis().front().string(), "🐵");
    EXPECT_EQ(bm.enabledBagsFor(bagCodes({"same"})).size(), 1u);
    EXPECT_EQ(errorLines(capture, "EmojiBagManager"),
              (std::vector<std::string>{"☢️ Bag files " + folder.file("a.json") + " and " +
                                        folder.file("b.json") +
                                        " have the same code same: the first is used"}));
}

TEST(EmojiBagManager, AlwaysBagsFallBackToTheBuiltInBagOncePerCode) {
    CatalogueFolder folder;
    folder.write("bg.json", bagJson("_background", "⬛"));
    folder.write("sig.json", bagJson("signature", "⚽"));
    EmojiBagManager bm(folder.url());
    // The capture starts after loading, so it holds only what the lookups of the always-bags
    // report.
    plat::LogCapture capture;
    const auto always = bm.alwaysBags();
    EXPECT_EQ(always._background().emojis().front().string(), "⬛");
    EXPECT_EQ(always.signature().emojis().front().string(), "⚽");
    // Two codes read three times each make six fallbacks, yet only two lines may be logged, one
    // per code and in the order of first use.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(always.colored_red().code(), EmojiBagCode("_private_signature_bag"));
        EXPECT_EQ(always._foreground().emojis().size(), 21u);
    }
    EXPECT_EQ(errorLines(capture, "EmojiBagManager"),
              (std::vector<std::string>{
                  "☢️ No bag has the code colored_red: the built-in bag stands in for it",
                  "☢️ No bag has the code _foreground: the built-in bag stands in for it"}));
}

} // namespace
