/*
 * Checks how a set of country flags is stored as JSON text and loaded again, in a temporary folder
 * made for each test. Saving keys the entries by flag code and sorts them, so a list comes back in
 * code order and two flags with one code cannot be stored. Loading is all or nothing: a damaged
 * entry costs the whole file, prints one line and gives an empty list. The continent codes and a
 * printed language report are checked beside it.
 */
#include "emojis/rendering/FlagsStorager.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using emojis::Emoji;
using emojis::FlagsStorager;
using Flag = FlagsStorager::Flag;
using Region = FlagsStorager::ContinentRegion;

namespace {

class FlagsStoragerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "flags-XXXXXX";
        // mkdtemp replaces the six X in the string itself, so it needs the writable buffer, and
        // dir_ can be set only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    plat::URL url(const char* name) const {
        return plat::URL::fileURLWithPath((dir_ / name).string(), false);
    }
    // Returns the exact bytes, so that comparisons notice a changed space or line end. A file that
    // cannot be opened reads as empty text.
    std::string read(const char* name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const char* name, const std::string& text) const {
        // Replaces any earlier content; the temporary stream closes with the statement, so the
        // file is complete when the loader opens it.
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    // The same path as in url(), as plain text for the expected messages.
    std::string path(const char* name) const { return (dir_ / name).string(); }

    // The empty tag is there on purpose: it is dropped on writing, so a loaded flag differs from
    // this one in its tags.
    static Flag swiss() {
        return Flag{"ch",
                    Emoji::fromString("\U0001F1E8\U0001F1ED"),
                    {{"de", "Schweiz"}, {"en", "Switzerland"}},
                    "Schweiz",
                    {"red", "Alpine", ""},
                    Region::europe,
                    plat::URL::fromString("https://example.org/ch")};
    }

    std::filesystem::path dir_;
};

TEST_F(FlagsStoragerTest, WritesTheFileFormatAndReadsItBack) {
    Flag noUrl = swiss();
    noUrl.code = "aq";
    noUrl.emoji = Emoji::fromString("\U0001F1E6\U0001F1F6");
    noUrl.names = {};
    noUrl.tags = {};
    noUrl.continentRegion = Region::none;
    noUrl.url = std::nullopt;
    // Given as ch, aq and expected in the file as aq, ch, which shows that the order comes from
    // the codes and not from the list.
    FlagsStorager::persistToFile({swiss(), noUrl}, url("flags.json"));

    // The text is fixed to the byte: two spaces of indent, a space on both sides of the colon,
    // slashes escaped and no line end after the last brace. Tags are joined in set order, capitals
    // first, hence "Alpine, red". A missing URL and an empty tag set become empty strings, and no
    // continent becomes "-".
    EXPECT_EQ(read("flags.json"), R"({
  "dict" : {
    "aq" : {
      "code" : "aq",
      "continent" : "-",
      "localName" : "Schweiz",
      "names" : {},
      "string" : "🇦🇶",
      "tags" : "",
      "url" : ""
    },
    "ch" : {
      "code" : "ch",
      "continent" : "eu",
      "localName" : "Schweiz",
      "names" : {
        "de" : "Schweiz",
        "en" : "Switzerland"
      },
      "string" : "🇨🇭",
      "tags" : "Alpine, red",
      "url" : "https:\/\/example.org\/ch"
    }
  }
})");

    Flag expected = swiss();
    expected.tags = {"red", "Alpine"};
    EXPECT_EQ(FlagsStorager::loadFlags(url("flags.json")), (std::vector<Flag>{noUrl, expected}));
}

TEST_F(FlagsStoragerTest, ReadsTagTextsMemberNamesAndEmptyLists) {
    // The code comes from the entry's own member and not from the key "whatever". The tag text is
    // split at commas, trimmed, and its empty piece dropped, so two tags remain.
    write("flags.json", R"({"dict": {"whatever": {"code": "ch", "string": "🇨🇭", "names": {},
        "localName": "", "tags": " red ,, Alpine ", "continent": "ce", "url": ""}}})");
    const auto flags = FlagsStorager::loadFlags(url("flags.json"));
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0].code, "ch");
    EXPECT_EQ(flags[0].tags, (std::set<std::string>{"red", "Alpine"}));
    EXPECT_EQ(flags[0].continentRegion, Region::centralAmerica);
    EXPECT_EQ(flags[0].url, std::nullopt);

    FlagsStorager::persistToFile({}, url("empty.json"));
    // An empty list still writes the outer object, so the file can be loaded again.
    EXPECT_EQ(read("empty.json"), "{\n  \"dict\" : {}\n}");
    EXPECT_TRUE(FlagsStorager::loadFlags(url("empty.json")).empty());
}

TEST_F(FlagsStoragerTest, ContinentRegionsRoundTripTheirRawValues) {
    // Raw value, as it stands in the file, and longer code of each region, in the order of
    // allContinentRegions(), since the loop compares them by index.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"-", "none"},           {"na", "north_america"},
        {"sa", "south_america"}, {"eu", "europe"},
        {"as", "asia"},          {"me", "middle_east"},
        {"af", "africa"},        {"au", "australia"},
        {"an", "antarctica"},    {"ao", "atlantic_ocean"},
        {"ca", "caribbean"},     {"po", "pacific_ocean"},
        {"io", "indian_ocean"},  {"ce", "central_america"}};
    // Fatal, because the loop below indexes both lists with one counter.
    ASSERT_EQ(FlagsStorager::allContinentRegions().size(), expected.size());
    std::vector<Flag> flags;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Region region = FlagsStorager::allContinentRegions()[i];
        EXPECT_EQ(FlagsStorager::rawValue(region), expected[i].first);
        EXPECT_EQ(FlagsStorager::code(region), expected[i].second);
        EXPECT_EQ(FlagsStorager::continentRegion(expected[i].first), region);
        Flag flag = swiss();
        // Starting at 10 gives c10 to c23, whose text order is also their number order. With c0 to
        // c13 the sorted file would return c10 before c2 and the final comparison would fail. The
        // codes also have to differ, as a repeated one stops the write.
        flag.code = "c" + std::to_string(i + 10);
        flag.continentRegion = region;
        flags.push_back(flag);
    }
    // The lookup is case-sensitive and takes raw values, not the longer codes.
    EXPECT_EQ(FlagsStorager::continentRegion("EU"), std::nullopt);
    EXPECT_EQ(FlagsStorager::continentRegion("europe"), std::nullopt);

    FlagsStorager::persistToFile(flags, url("regions.json"));
    auto back = FlagsStorager::loadFlags(url("regions.json"));
    for (Flag& flag : flags)
        flag.tags = {"red", "Alpine"};
    EXPECT_EQ(back, flags);
}

TEST_F(FlagsStoragerTest, DamagedFilesArePrintedAndGiveNothing) {
    // An entry left open after its tags, so each case can add its own continent and URL, or leave
    // one out.
    const std::string valid =
        R"({"code": "ch", "string": "🇨🇭", "names": {}, "localName": "", "tags": "", )";
    struct Case {
        const char* name;
        std::string content;
        std::string printed;
    };
    // In turn: no file, no JSON, an entry without its "url" member, an unknown continent, and a
    // number in place of an entry. An empty URL is accepted elsewhere, but the member has to be
    // there.
    const std::vector<Case> cases{
        {"missing.json", "", "Cannot load from " + path("missing.json") + "\n"},
        {"text.json", "not JSON", "Cannot decode flags from " + path("text.json") + ": "},
        {"nokey.json", R"({"dict": {"ch": )" + valid + R"("continent": "eu"}}})",
         "Cannot decode flags from " + path("nokey.json") + ": "},
        {"continent.json", R"({"dict": {"ch": )" + valid + R"("continent": "xx", "url": ""}}})",
         "Cannot decode flags from " + path("continent.json") + ": "},
        {"type.json", R"({"dict": {"ch": 7}})",
         "Cannot decode flags from " + path("type.json") + ": "},
    };
    for (const Case& c : cases) {
        // Empty content stands for a file that is not created.
        if (!c.content.empty())
            write(c.name, c.content);
        ::testing::internal::CaptureStdout();
        const auto flags = FlagsStorager::loadFlags(url(c.name));
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(flags.empty()) << c.name;
        // The decoder's own reason follows the colon and is left open; the check below makes sure
        // that it stays on one line.
        EXPECT_EQ(out.rfind(c.printed, 0), 0u) << c.name << ": " << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.name;
        if (!c.content.empty()) {
            // A failed load leaves the damaged file as it was.
            EXPECT_EQ(read(c.name), c.content) << c.name;
        }
    }
}

TEST_F(FlagsStoragerTest, TwoFlagsOfOneCodeWriteNothingAndKeepTheOldFile) {
    FlagsStorager::persistToFile({swiss()}, url("flags.json"));
    const std::string before = read("flags.json");
    ::testing::internal::CaptureStdout();
    // Even two equal flags count as a clash. The message names the code, and the unchanged file
    // shows that the clash is found before the old content is replaced.
    FlagsStorager::persistToFile({swiss(), swiss()}, url("flags.json"));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\"ch\""), std::string::npos) << out;
    EXPECT_EQ(read("flags.json"), before);

    ::testing::internal::CaptureStdout();
    // The parent folder is not created on demand; the failure is printed and the call returns.
    FlagsStorager::persistToFile({swiss()}, url("no-such-folder/flags.json"));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("Cannot persist flags to "),
              std::string::npos);
}

TEST(FlagsStorager, TheCountryReportHasItsFiveLinesWhileTheLanguageTableIsEmpty) {
    EXPECT_TRUE(FlagsStorager::parse_OfficialLanguageCodesForCountryCodes().empty());
    ::testing::internal::CaptureStdout();
    FlagsStorager::testCountryCodes();
    // With an empty table each country still gets its heading, with nothing after it.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Languages in DE:\nLanguages in AT:\nLanguages in US:\nLanguages in NL:\n"
              "Languages in CH:\n");
}

} // namespace
