/*
 * Pins down the Base3 record, its Kind, its three sort predicates and the conversion between
 * version texts and integers. The tests are mostly tables: rows of input and expected result run
 * through one loop, with the row's text or name streamed into the message so that a failure can be
 * traced. They share no state and can run in any order; the base helper supplies the fields a test
 * does not care about.
 */
#include "emojis/database/Base3.hpp"
#include "emojis/database/UnicodeVersionHelper.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

using emojis::Base3;
using emojis::UnicodeVersionHelper;
using Kind = Base3::Kind;

namespace {

// Versions are integers of ten times the number, so the default 60 stands for 6.0. Group and
// subgroup are fixed, which leaves text, name, versions and kind as the fields a test varies.
Base3 base(std::string string, std::string name, std::vector<std::int64_t> versions = {60},
           Kind kind = Kind::unfancy()) {
    return Base3(std::move(kind), std::move(string), std::move(name), Base3::Status::fullyQualified,
                 std::move(versions), "Smileys & Emotion", "face-smiling");
}

TEST(Base3, KindsTheirNumbersAndTextForms) {
    struct Case {
        Kind kind;
        int count, sortIndex;
        std::string code, text;
    };
    // sixPlusTwenty and twentySix both count 26 forms, so the sort index, not the count, tells
    // them apart. The text form of sixPlusTwenty carries its sequence as lower-case hexadecimal
    // joined by hyphens: 0x1F9D1, 0x1F3FB becomes "1f9d1-1f3fb".
    const std::vector<Case> cases = {
        {Kind::unfancy(), 1, 1, " ", "unfancy"},
        {Kind::sixer(), 6, 2, "6", "sixer"},
        {Kind::sixPlusTwenty(
             {0x1F9D1, 0x1F3FB, 0x200D, 0x2764, 0xFE0F, 0x200D, 0x1F48B, 0x200D, 0x1F9D1, 0x1F3FC}),
         26, 3, "6+20", "sixPlusTwenty_1f9d1-1f3fb-200d-2764-fe0f-200d-1f48b-200d-1f9d1-1f3fc"},
        {Kind::twentySix(), 26, 4, "26", "twentySix"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.kind.count(), c.count) << c.text;
        EXPECT_EQ(c.kind.sortIndex(), c.sortIndex) << c.text;
        EXPECT_EQ(c.kind.code(), c.code) << c.text;
        EXPECT_EQ(c.kind.text(), c.text);
        EXPECT_EQ(c.kind.isSixPlusTwenty(), c.sortIndex == 3) << c.text;
        // Closes the circle: the text must read back as an equal kind, carried sequence included.
        EXPECT_EQ(Kind::fromText(c.text), c.kind) << c.text;
    }
    // A second spelling accepted on reading only; it is written back as "sixer", so the spelling
    // does not survive a round trip.
    EXPECT_EQ(Kind::fromText("singleSkinTone"), Kind::sixer());
    EXPECT_EQ(Kind::fromText("singleSkinTone")->text(), "sixer");
    // Hexadecimal digits are read in either case but written in lower case.
    const auto mixedCase = Kind::fromText("sixPlusTwenty_1F9D1-1f3fb");
    ASSERT_TRUE(mixedCase);
    EXPECT_EQ(mixedCase->sequence(), (std::vector<std::uint32_t>{0x1F9D1, 0x1F3FB}));
    EXPECT_EQ(mixedCase->text(), "sixPlusTwenty_1f9d1-1f3fb");
    // 32 bits is the limit of an element, not of a scalar.
    EXPECT_EQ(Kind::fromText("sixPlusTwenty_ffffffff-0"), Kind::sixPlusTwenty({0xFFFFFFFF, 0}));
}

// Unreadable text gives no kind instead of a default. Names are case-sensitive, a carried sequence
// needs at least two elements, and each must be purely hexadecimal: an empty one, a leading space
// or 100000000 (2^32, one past the 32-bit limit) spoils the whole text.
TEST(Base3, UnreadableKindTexts) {
    for (const char* text : {"", "Sixer", "sixers", "twenty_six", "sixPlusTwenty", "sixPlusTwenty_",
                             "sixPlusTwenty_1f9d1", "sixPlusTwenty_1f9d1-", "sixPlusTwenty_-1f3fb",
                             "sixPlusTwenty_1f9d1--1f3fb", "sixPlusTwenty_1f9d1-xyz",
                             "sixPlusTwenty_1f9d1-100000000", "sixPlusTwenty_1f9d1- 1f3fb"})
        EXPECT_FALSE(Kind::fromText(text)) << '"' << text << '"';
}

// The constructor sorts the versions and drops repeats: {140, 131, 140} becomes {131, 140}.
TEST(Base3, RecordsKeepDistinctSortedVersionsAndCompareByTheirText) {
    const Base3 grin = base("😀", "Grinning Face", {140, 131, 140});
    EXPECT_EQ(grin.versions(), (std::vector<std::int64_t>{131, 140}));
    EXPECT_EQ(grin.uint32s(), (std::vector<std::uint32_t>{0x1F600}));
    EXPECT_EQ(grin.hex(), "1f600");
    EXPECT_EQ(grin.hex_bracketed(), "[1F600]");
    EXPECT_EQ(grin.desc(), "😀 [1F600]");
    EXPECT_EQ(grin.description(), "Base(😀, 1f600)");
    EXPECT_EQ(grin.emojiCount(), 1);
    EXPECT_EQ(grin.status_emojiInfo(), emojis::EmojiInfo3::Status::fullyQualified);

    // Same text, other fields: equal and hashed alike.
    const Base3 renamed =
        Base3(Kind::sixer(), "😀", "Another", Base3::Status::component, {10}, "Other", "other");
    EXPECT_EQ(grin, renamed);
    // Equal records must hash alike, or hashed containers would keep two entries for one emoji.
    EXPECT_EQ(std::hash<Base3>{}(grin), std::hash<Base3>{}(renamed));
    EXPECT_EQ(renamed.status_emojiInfo(), emojis::EmojiInfo3::Status::component);
    // Canonically equivalent texts are the same record.
    EXPECT_EQ(base("e\xCC\x81", "a"), base("\xC3\xA9", "b"));
    // Code-point order, a prefix first.
    EXPECT_LT(base("👍", "a"), base("👍🏽", "a"));
    // The first differing code point decides before length does: U+1F44D is below U+1F44E although
    // the left text is longer.
    EXPECT_LT(base("👍🏽", "a"), base("👎", "a"));
    EXPECT_LT(base("#️⃣", "a"), base("😀", "a"));
}

// An empty version list stops the process instead of throwing, so the check runs in a child
// process and matches its error output. GoogleTest runs suites whose name ends in DeathTest before
// the others.
TEST(Base3DeathTest, ARecordNeedsAVersion) {
    EXPECT_DEATH(base("😀", "Grinning Face", {}), "at least one version");
}

// Each row runs through all three predicates, which shows what breaks a tie. By versions, the
// newest decides, then the lists from the front, then the name: {131} is not before {120, 131},
// since 131 is above 120. By kind, the sort index decides, then the name. "apple" before "Banana"
// shows that names compare without regard to case.
TEST(Base3, SortOrders) {
    struct Case {
        const char* name;
        Base3 lhs, rhs;
        bool versions, kind, byName;
    };
    const std::vector<Case> cases = {
        {"newest version decides", base("a", "Zed", {60, 131}), base("b", "Abe", {140}), true,
         false, false},
        {"equal newest, lists decide", base("a", "Zed", {110, 131}), base("b", "Abe", {120, 131}),
         true, false, false},
        {"a prefix list first", base("a", "Zed", {131}), base("b", "Abe", {120, 131}), false, false,
         false},
        {"equal lists, names decide", base("a", "apple", {60}), base("b", "Banana", {60}), true,
         true, true},
        {"kind first", base("a", "Zed", {60}), base("b", "Abe", {60}, Kind::sixer()), false, true,
         false},
        {"sixPlusTwenty before twentySix", base("a", "Zed", {60}, Kind::sixPlusTwenty({1, 2})),
         base("b", "Abe", {60}, Kind::twentySix()), false, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base3::Sort::versions(c.lhs, c.rhs), c.versions) << c.name;
        EXPECT_EQ(Base3::Sort::kind(c.lhs, c.rhs), c.kind) << c.name;
        EXPECT_EQ(Base3::Sort::name(c.lhs, c.rhs), c.byName) << c.name;
    }
    // "ant" and "Bee" share the newest version 131, so their first entries decide, 60 before 110;
    // 140 puts "Cat" last.
    std::vector<Base3> records = {base("c", "Cat", {140}), base("a", "ant", {60, 131}),
                                  base("b", "Bee", {110, 131})};
    std::sort(records.begin(), records.end(), Base3::Sort::versions);
    EXPECT_EQ(records[0].name(), "ant");
    EXPECT_EQ(records[1].name(), "Bee");
    EXPECT_EQ(records[2].name(), "Cat");
}

TEST(UnicodeVersionHelper, VersionTextsAndIntegers) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // One leading letter is optional and the number is multiplied by ten, with further decimals
    // cut off: "E13.1" gives 131, "E5" gives 50, "E0.55" gives 5. Nothing may precede or follow
    // the number, and infinity, not-a-number and values too large for 64 bits give no value.
    const Case read[] = {
        {"E13.1", 131},         {"E0.6", 6},
        {"15.0", 150},          {"P1.1", 11},
        {"E12.1", 121},         {"E5", 50},
        {"E0.55", 5},           {"E-1.5", -15},
        {"", std::nullopt},     {"E", std::nullopt},
        {"E1.x", std::nullopt}, {"EE1.0", std::nullopt},
        {" 1.0", std::nullopt}, {"Enan", std::nullopt},
        {"Einf", std::nullopt}, {"E1e300", std::nullopt},
    };
    for (const auto& c : read)
        EXPECT_EQ(UnicodeVersionHelper::intFrom(c.text), c.value) << '"' << c.text << '"';
    struct Written {
        std::int64_t value;
        const char* text;
    };
    const Written written[] = {{131, "E13.1"}, {150, "E15.0"}, {6, "E0.6"},
                               {1, "E0.1"},    {0, "E0.0"},    {-15, "E-1.5"}};
    // Writing always puts the E and one decimal, so 150 becomes "E15.0" even though "15.0" is
    // readable too. Reading the written text must return the same integer, also below ten and
    // below zero.
    for (const auto& c : written) {
        EXPECT_EQ(UnicodeVersionHelper::stringFrom(c.value), c.text) << c.value;
        EXPECT_EQ(UnicodeVersionHelper::intFrom(c.text), c.value) << c.text;
    }
}

} // namespace
