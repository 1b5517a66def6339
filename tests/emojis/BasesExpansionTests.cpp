/*
 * Checks how base records expand into the full list of emoji with skin tones. Hand-made bases go
 * through expand, which calls BasesContainer::createEmojiInfos, and the tests look at positions,
 * code points, tones and names of the result. The last test does the same with the whole master
 * list and compares it with two independent sources: the lines of the Unicode test file and the
 * built-in database. The paths of the data files are macros that the build must define.
 */
#include "emojis/database/Base3Persistence.hpp"
#include "emojis/database/BasesContainer.hpp"
#include "emojis/database/BuiltInEmojiDatabase.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

using emojis::Base3;
using emojis::BasesContainer;
using emojis::EmojiInfo3;
using emojis::SkinTone;
using Kind = Base3::Kind;
using V = std::vector<std::uint32_t>;

namespace {

// The default "Name" lets a test predict an expanded name as "Name" plus the tone suffix.
Base3 base(const std::string& string, Kind kind, const std::string& name = "Name") {
    return Base3(std::move(kind), string, name, Base3::Status::fullyQualified, {60}, "Group",
                 "subgroup");
}

// createEmojiInfos prints how long it took, so standard output is captured around the call and the
// line is checked. The text must start with "0.", so a time of one whole unit or more fails.
// GoogleTest allows one capture at a time; calls to this helper must not be nested inside another
// capture.
std::vector<EmojiInfo3> expand(std::vector<Base3> bases) {
    testing::internal::CaptureStdout();
    auto infos = BasesContainer(std::move(bases)).createEmojiInfos();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(printed.starts_with("createEmojiInfos() took 0.")) << printed;
    return infos;
}

// A base's place in the list times 100, plus the offset of the form, makes the sort index. The
// first base gets 0, the second 100 to 105 for its six forms, so the 26 forms of the largest kinds
// still fit before the next base.
TEST(BasesExpansion, SortIndexesKeepEachBasesFormsBehindIt) {
    const auto infos = expand(
        {base("😀", Kind::unfancy(), "Grinning Face"), base("👍", Kind::sixer(), "Thumbs Up")});
    ASSERT_EQ(infos.size(), 7u);
    std::vector<std::int64_t> indexes;
    for (const auto& info : infos)
        indexes.push_back(info.sortIndex());
    EXPECT_EQ(indexes, (std::vector<std::int64_t>{0, 100, 101, 102, 103, 104, 105}));
    EXPECT_EQ(infos[0].unicodeName(), "Grinning Face");
    EXPECT_TRUE(infos[0].skinTones().empty());
    EXPECT_FALSE(infos[0].supportsSkinTones());
    // The neutral form of a base with tones is named and listed as neutral, whereas an unfancy
    // base keeps its plain name and has no tones at all. Its code points carry no modifier.
    EXPECT_EQ(infos[1].unicodeName(), "Thumbs Up - Neutral");
    EXPECT_EQ(infos[1].skinTones(), std::vector<SkinTone>{SkinTone::neutral});
    EXPECT_TRUE(infos[1].supportsSkinTones());
    EXPECT_EQ(infos[1].emoji().uint32s(), (V{0x1F44D}));
    // The sixth form, offset 5, carries the darkest modifier, U+1F3FF.
    EXPECT_EQ(infos[6].emoji().uint32s(), (V{0x1F44D, 0x1F3FF}));
    EXPECT_EQ(infos[6].unicodeName(), "Thumbs Up - Dark");
    EXPECT_EQ(infos[6].unicodeName_cachedInLowercase(), "thumbs up - dark");
    EXPECT_EQ(infos[6].group(), "Group");
    EXPECT_EQ(infos[6].subgroup(), "subgroup");
    EXPECT_TRUE(expand({}).empty());
}

// Each row expands one base and inspects a single form, chosen by its offset in the result.
TEST(BasesExpansion, WhereTheModifiersGo) {
    struct Case {
        const char* name;
        Base3 base;
        std::size_t count, offset;
        V values;
        std::vector<SkinTone> tones;
        std::string suffix;
    };
    // Holds two modifiers, at indexes 1 and 9. They mark the places where a mixed pair puts its
    // own tones.
    const V couple = {0x1F9D1, 0x1F3FB, 0x200D, 0x2764,  0xFE0F,
                      0x200D,  0x1F48B, 0x200D, 0x1F9D1, 0x1F3FC};
    // With one tone, offset 0 is neutral and 1 to 5 run from light to dark. With two, the offset
    // is 1 + 5 * first + second, counting tones from 0: light and dark give 1 + 0 + 4 = 5, medium
    // and dark 1 + 10 + 4 = 15, dark twice 25. A single modifier goes to index 1, replacing U+FE0F
    // if that stands there; a later U+FE0F stays. Equal tones give one word in the suffix,
    // different ones two.
    const std::vector<Case> cases = {
        {"sixer: U+FE0F at 1 replaced",
         base("☝️", Kind::sixer()),
         6,
         2,
         V{0x261D, 0x1F3FC},
         {SkinTone::type3},
         " - MediumLight"},
        {"sixer: inserted at 1",
         base("🏃‍♂️", Kind::sixer()),
         6,
         4,
         V{0x1F3C3, 0x1F3FE, 0x200D, 0x2642, 0xFE0F},
         {SkinTone::type5},
         " - MediumDark"},
        {"sixer: appended to one value",
         base("👍", Kind::sixer()),
         6,
         1,
         V{0x1F44D, 0x1F3FB},
         {SkinTone::type12},
         " - Light"},
        {"twentySix: neutral pair",
         base("🧑‍🤝‍🧑", Kind::twentySix()),
         26,
         0,
         V{0x1F9D1, 0x200D, 0x1F91D, 0x200D, 0x1F9D1},
         {SkinTone::neutral, SkinTone::neutral},
         " - Neutral"},
        {"twentySix: after the first and at the end",
         base("🧑‍🤝‍🧑", Kind::twentySix()),
         26,
         5,
         V{0x1F9D1, 0x1F3FB, 0x200D, 0x1F91D, 0x200D, 0x1F9D1, 0x1F3FF},
         {SkinTone::type12, SkinTone::type6},
         " - Light-Dark"},
        {"twentySix: the last pair",
         base("🧑‍🤝‍🧑", Kind::twentySix()),
         26,
         25,
         V{0x1F9D1, 0x1F3FF, 0x200D, 0x1F91D, 0x200D, 0x1F9D1, 0x1F3FF},
         {SkinTone::type6, SkinTone::type6},
         " - Dark"},
        {"sixPlusTwenty: neutral",
         base("💏", Kind::sixPlusTwenty(couple)),
         26,
         0,
         V{0x1F48F},
         {SkinTone::neutral, SkinTone::neutral},
         " - Neutral"},
        {"sixPlusTwenty: same tones appended",
         base("💏", Kind::sixPlusTwenty(couple)),
         26,
         13,
         V{0x1F48F, 0x1F3FD},
         {SkinTone::type4, SkinTone::type4},
         " - Medium"},
        {"sixPlusTwenty: mixed from the carried sequence",
         base("💏", Kind::sixPlusTwenty(couple)),
         26,
         15,
         V{0x1F9D1, 0x1F3FD, 0x200D, 0x2764, 0xFE0F, 0x200D, 0x1F48B, 0x200D, 0x1F9D1, 0x1F3FF},
         {SkinTone::type4, SkinTone::type6},
         " - Medium-Dark"},
    };
    for (const auto& c : cases) {
        const auto infos = expand({c.base});
        // Stops the test on a wrong count, since at() below would throw for an offset past the
        // end.
        ASSERT_EQ(infos.size(), c.count) << c.name;
        const EmojiInfo3& info = infos.at(c.offset);
        // The base is alone in its list and so at place 0, which makes the sort index equal to the
        // offset.
        EXPECT_EQ(info.sortIndex(), static_cast<std::int64_t>(c.offset)) << c.name;
        EXPECT_EQ(info.emoji().uint32s(), c.values) << c.name;
        EXPECT_EQ(info.skinTones(), c.tones) << c.name;
        EXPECT_EQ(info.unicodeName(), "Name" + c.suffix) << c.name;
    }
}

// Only standard output is captured by expand, so the message on the error output still reaches the
// death test. The patterns are regular expressions, hence the escaped brackets; an empty text
// leaves two spaces before them.
TEST(BasesExpansionDeathTest, BasesWithoutPlacesForModifiersStop) {
    // Only code makes these: the reader rejects an empty text and a carried list of one value.
    EXPECT_DEATH(expand({base("", Kind::sixer())}), "base  \\[\\] of kind sixer has no place");
    EXPECT_DEATH(expand({base("", Kind::twentySix())}), "of kind twentySix has no place");
    // One carried value offers no place for a second modifier, so the kind cannot be expanded.
    EXPECT_DEATH(expand({base("💏", Kind::sixPlusTwenty({0x1F9D1}))}),
                 "base 💏 \\[1F48F\\] of kind sixPlusTwenty_1f9d1 has no place");
}

// A file that cannot be opened gives an empty text, not an error; it shows later as failed counts
// or comparisons.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fully-qualified and component lines of emoji-test.txt.
std::vector<V> testFileLines() {
    std::vector<V> lines;
    std::istringstream in(readFile(FLOXWYN_EMOJI_TEST_FILE));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto semicolon = line.find(';');
        // The status stands between the semicolon and the comment sign, as in "1F600 ;
        // fully-qualified # ...". Searching for "fully-qualified" leaves out both
        // "minimally-qualified" and "unqualified" lines.
        const std::string status = line.substr(semicolon + 1, line.find('#') - semicolon - 1);
        if (status.find("fully-qualified") == std::string::npos &&
            status.find("component") == std::string::npos)
            continue;
        std::istringstream codes(line.substr(0, semicolon));
        V values;
        std::string code;
        // The codes before the semicolon are hexadecimal and separated by spaces; extraction skips
        // the padding after the last one.
        while (codes >> code)
            values.push_back(static_cast<std::uint32_t>(std::stoul(code, nullptr, 16)));
        lines.push_back(values);
    }
    return lines;
}

TEST(BasesExpansion, TheMasterListHoldsEveryLineAndTheBuiltInDatabase) {
    const auto bases = emojis::Base3Persistence::basesFromJsonData(
        plat::Data::fromString(readFile(FLOXWYN_BASES_FILE)));
    std::map<int, int> kinds;
    for (const auto& b : bases)
        ++kinds[b.kind().sortIndex()];
    EXPECT_EQ(bases.size(), 1879u);
    // Keyed by the kind's sort index. The counts add up to 1879 bases and fix the size of the
    // expansion: 1574 * 1 + 292 * 6 + (6 + 7) * 26 = 3664.
    EXPECT_EQ(kinds, (std::map<int, int>{{1, 1574}, {2, 292}, {3, 6}, {4, 7}}));

    const auto infos = expand(bases);
    ASSERT_EQ(infos.size(), 3664u);
    // One record per fully-qualified and component line.
    std::vector<V> expanded, lines = testFileLines();
    for (const auto& info : infos)
        expanded.push_back(info.emoji().uint32s());
    // The two lists come in different orders, so both are sorted first. Comparing whole lists, not
    // sets, also catches a sequence that occurs twice.
    std::sort(expanded.begin(), expanded.end());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(expanded, lines);

    // The built-in rows are all among them, in the same relative order.
    std::unordered_map<emojis::EmojiIdentifier, std::size_t> position;
    // emplace reports false for an identifier already present; each must be unique, or the
    // position looked up below would be ambiguous.
    for (std::size_t i = 0; i < infos.size(); ++i)
        ASSERT_TRUE(position.emplace(infos[i].emoji().eid(), i).second) << infos[i].desc();
    const auto builtIn = emojis::builtInEmojiInfos();
    ASSERT_EQ(builtIn.size(), 3360u);
    std::size_t previous = 0, otherNames = 0, otherTones = 0;
    for (std::size_t k = 0; k < builtIn.size(); ++k) {
        const EmojiInfo3& row = builtIn[k];
        const auto found = position.find(row.emoji().eid());
        // Must stop here on a miss, because the iterator is dereferenced next.
        ASSERT_NE(found, position.end()) << row.desc();
        const EmojiInfo3& record = infos[found->second];
        // The first row has no predecessor and may itself be at position 0, which would fail a
        // strict comparison with the initial value.
        if (k > 0) {
            EXPECT_GT(found->second, previous) << row.desc();
        }
        previous = found->second;
        EXPECT_EQ(record.emoji().uint32s(), row.emoji().uint32s()) << row.desc();
        EXPECT_EQ(record.group(), row.group()) << row.desc();
        EXPECT_EQ(record.subgroup(), row.subgroup()) << row.desc();
        // The one difference allowed in names: the record adds " - Neutral" where the row has the
        // bare name, and then both its tones are neutral.
        if (record.unicodeName() != row.unicodeName()) {
            ++otherNames;
            EXPECT_EQ(record.unicodeName(), row.unicodeName() + " - Neutral");
            EXPECT_EQ(record.skinTones(),
                      (std::vector<SkinTone>{SkinTone::neutral, SkinTone::neutral}));
        }
        if (record.skinTones() != row.skinTones()) {
            ++otherTones;
            // The two-person emoji: a pair of tones where the database has one or none.
            ASSERT_EQ(record.skinTones().size(), 2u) << row.desc();
            // A single tone in the row has to be the first of the record's pair; a row without
            // tones leaves nothing to compare.
            if (!row.skinTones().empty()) {
                EXPECT_EQ(record.skinTones().front(), row.skinTones().front()) << row.desc();
            }
        }
    }
    // The exact numbers of differences are fixed as well, so a further deviation fails even when
    // it follows the allowed pattern. A change to either data source may require new numbers here.
    EXPECT_EQ(otherNames, 7u);
    EXPECT_EQ(otherTones, 43u);
    std::printf("master list: %zu bases, %zu records; built-in database: %zu rows\n", bases.size(),
                infos.size(), builtIn.size());
}

} // namespace
