/*
 * Checks helper functions that convert, group, split, search and join sequences. The expected
 * values settle what the names leave open: which of several equal elements is kept, whether the
 * input order survives, and what empty input gives. Several helpers come in pairs that treat a
 * special case differently, such as stopping the program or throwing on a repeated key, or
 * returning an empty list or no value. The text helpers are also checked beyond ASCII, where
 * bytes, code points and visible characters differ.
 */
#include "tolvane/values/SequenceExtensions.hpp"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using Ints = std::vector<int>;
using Strings = std::vector<std::string>;
using StringSet = std::unordered_set<std::string>;

// The unique forms keep the first occurrence of each value in input order, so 3, 1, 3, 2, 1
// becomes 3, 1, 2 and is not sorted. formUniqArray does the same in place.
TEST(SequenceConversionTest, ArraysSetsAndUniqueness) {
    const std::list<int> list = {3, 1, 3, 2, 1};
    EXPECT_EQ(tz::makeArray(list), (Ints{3, 1, 3, 2, 1}));
    EXPECT_EQ(tz::makeSet(list), (std::unordered_set<int>{1, 2, 3}));
    EXPECT_EQ(tz::makeUniqArray(list), (Ints{3, 1, 2}));
    Ints a(list.begin(), list.end());
    tz::formUniqArray(a);
    EXPECT_EQ(a, (Ints{3, 1, 2}));
    // The function may return no value, which drops the element: 2 and 4 vanish, while 1 and 3
    // become 10 and 30.
    EXPECT_EQ(
        tz::createSet(Ints{1, 2, 3, 4},
                      [](int v) { return v % 2 ? std::optional<int>(v * 10) : std::nullopt; }),
        (std::unordered_set<int>{10, 30}));
}

// When case is ignored, the first spelling wins, even in the set form: Apple stays and the later
// variants are dropped. uniqArray compares exactly and keeps all four.
TEST(SequenceConversionTest, TextUniqueness) {
    const Strings fruit = {"Apple", "apple", "APPLE", "pear"};
    EXPECT_EQ(tz::uniqArrayIncasesensitiveComparison(fruit), (Strings{"Apple", "pear"}));
    EXPECT_EQ(tz::uniqArray(fruit), fruit);
    EXPECT_EQ(tz::uniqSetIncasesensitiveComparison(fruit), (StringSet{"Apple", "pear"}));
    // Beyond ASCII: Greek capital and small sigma-free word.
    EXPECT_EQ(
        tz::uniqArrayIncasesensitiveComparison(Strings{"\xCE\x91\xCE\x92", "\xCE\xB1\xCE\xB2"}),
        (Strings{"\xCE\x91\xCE\x92"}));
    EXPECT_EQ(tz::withoutEmptyStrings(Strings{"", "a", "", "b"}), (Strings{"a", "b"}));
    EXPECT_EQ(tz::withoutEmptyStrings(Strings{"a", "b"}), (Strings{"a", "b"}));
}

// Each occurrence after the first is reported, so a value present three times appears twice: a, b,
// a, a, b gives a, a, b. The _nil form returns no value instead of an empty list, and atLeastOne
// does the same for an empty set.
TEST(SequenceConversionTest, Duplicates) {
    EXPECT_EQ(tz::duplicates(Strings{"a", "b", "a", "a", "b"}), (Strings{"a", "a", "b"}));
    EXPECT_EQ(tz::duplicates_nil(Strings{"a", "b"}), std::nullopt);
    EXPECT_EQ(tz::duplicates_nil(Ints{1, 1}), (Ints{1}));
    EXPECT_EQ(tz::atLeastOne(std::unordered_set<int>{}), std::nullopt);
    EXPECT_EQ(tz::atLeastOne(std::unordered_set<int>{4}), (std::unordered_set<int>{4}));
}

// dictionaryWithIndex maps a computed key to the element itself; dictionaryWithPositionIndex maps
// the element to its position, counted from 0.
TEST(SequenceDictionaryTest, DictionaryWithIndexAndPositions) {
    const auto byLength = tz::dictionaryWithIndex(Strings{"a", "bb", "ccc"},
                                                  [](const std::string& s) { return s.size(); });
    EXPECT_EQ(byLength.size(), 3u);
    EXPECT_EQ(byLength.at(2), "bb");
    const auto positions = tz::dictionaryWithPositionIndex(Strings{"x", "y"});
    EXPECT_EQ(positions.at("x"), 0);
    EXPECT_EQ(positions.at("y"), 1);
}

// A repeated key ends the program instead of overwriting the earlier entry: 1 % 2 and 3 % 2 both
// give the key 1.
TEST(SequenceDictionaryDeathTest, RepeatedKeysStopTheUncheckedForms) {
    EXPECT_DEATH(tz::dictionaryWithIndex(Ints{1, 3}, [](int v) { return v % 2; }),
                 "Duplicate values for key: '1'");
    EXPECT_DEATH(tz::dictionaryWithPositionIndex(Strings{"x", "x"}), "Duplicate values for key");
}

// Here a repeated key is an error the caller can catch. The message names the key, the element
// already stored and the one that clashed, so the third entry is reported against the first.
TEST(SequenceDictionaryTest, ThrowOnDuplicateNamesKeyAndBothElements) {
    struct Entry {
        std::string key;
        int value;
        std::string description() const { return key + "=" + std::to_string(value); }
    };
    const std::vector<Entry> entries = {{"k1", 1}, {"k2", 2}, {"k1", 3}};
    try {
        tz::dictionaryWithIndex_throwOnDuplicate(entries, [](const Entry& e) { return e.key; });
        FAIL() << "no error";
    } catch (const tz::SimpleError& error) {
        EXPECT_EQ(error.message(), "Key k1 already present. Existing value: k1=1, newValue: k1=3");
    }
    const auto fine = tz::dictionaryWithIndex_throwOnDuplicate(
        Strings{"a", "b"}, [](const std::string& s) { return s + s; });
    EXPECT_EQ(fine.at("bb"), "b");
}

// Within a group the elements keep their input order.
TEST(SequenceGroupTest, Grouping) {
    const Strings words = {"beta", "alpha", "bravo", "apple", "cat"};
    auto first = [](const std::string& s) { return s.substr(0, 1); };
    const auto groups = tz::group(words, first);
    EXPECT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups.at("b"), (Strings{"beta", "bravo"}));
    // The number is the smallest group size to keep: with 2 the single word cat drops out and two
    // of the three groups remain. With 0 nothing is dropped.
    EXPECT_EQ(tz::group(words, 2, first), tz::group_doubletsAndMore(words, first));
    EXPECT_EQ(tz::group(words, 2, first).size(), 2u);
    EXPECT_EQ(tz::group(words, 0, first), groups);
    // The pairs follow the first appearance of each key, so b comes before a. A plain map would
    // not promise that order.
    const auto tuples = tz::groupAsTuple(Strings{"beta", "alpha", "bravo"}, first);
    ASSERT_EQ(tuples.size(), 2u);
    EXPECT_EQ(tuples[0].first, "b");
    EXPECT_EQ(tuples[0].second, (Strings{"beta", "bravo"}));
    EXPECT_EQ(tuples[1].first, "a");
    EXPECT_EQ(tuples[1].second, (Strings{"alpha"}));
    const auto one = tz::oneEach(words, first);
    // Of the elements that share a key, the first one is kept: beta rather than bravo, alpha
    // rather than apple.
    EXPECT_EQ(one.at("b"), "beta");
    EXPECT_EQ(one.at("a"), "alpha");
}

// The first part holds the elements that satisfy the condition and the second the rest, both in
// input order. divide returns its parts in the same order.
TEST(SequenceSplitTest, FilterAndNotFilter) {
    const auto [even, odd] =
        tz::filterAndNotFilter(Ints{1, 2, 3, 4, 5}, [](int v) { return v % 2 == 0; });
    EXPECT_EQ(even, (Ints{2, 4}));
    EXPECT_EQ(odd, (Ints{1, 3, 5}));
    EXPECT_EQ(tz::divide(std::list<int>{1, 2}, [](int v) { return v > 1; }).first, (Ints{2}));
    EXPECT_EQ(tz::notFilter(Ints{1, 2, 3}, [](int v) { return v == 2; }), (Ints{1, 3}));
}

// The virtual destructor makes the type polymorphic, which a runtime type check on a base pointer
// needs.
struct Shape {
    virtual ~Shape() = default;
};
struct Circle : Shape {
    int radius = 0;
    explicit Circle(int r)
        : radius(r) {}
};
struct Square : Shape {};

// The search passes over elements of other types and returns the first match as a pointer, or null
// when there is none or the list is empty.
TEST(SequenceSplitTest, FirstElementOfType) {
    const std::vector<std::shared_ptr<Shape>> shapes = {
        std::make_shared<Square>(), std::make_shared<Circle>(1), std::make_shared<Circle>(5)};
    EXPECT_EQ(tz::tzFirstElementOfType<Circle>(shapes)->radius, 1);
    // The condition is called with the derived type, so it can read radius. The first circle has
    // radius 1 and fails, so the search goes on to the one with 5.
    EXPECT_EQ(
        tz::tzFirstElement2OfType<Circle>(shapes, [](const Circle& c) { return c.radius > 2; })
            ->radius,
        5);
    EXPECT_EQ(tz::tzFirstElement2OfType<Circle>(shapes, [](const Circle&) { return false; }),
              nullptr);
    EXPECT_EQ(tz::tzFirstElementOfType<Circle>(std::vector<std::shared_ptr<Shape>>{}), nullptr);
}

// An empty sequence counts as all equal, since no two elements differ.
TEST(SequenceTestsTest, MembershipTable) {
    EXPECT_TRUE(tz::allEqual(Ints{}));
    EXPECT_TRUE(tz::allEqual(Ints{4, 4, 4}));
    EXPECT_FALSE(tz::allEqual(Ints{4, 4, 5}));
    const std::unordered_set<std::string> abc = {"a", "b", "c"};
    EXPECT_TRUE(tz::containsAnyIn(Strings{"z", "b"}, abc));
    EXPECT_FALSE(tz::containsAnyIn(Strings{}, abc));
    // containsAllIn asks whether each member of the second argument occurs in the first, not the
    // reverse: a, b fails because c is missing, while the extra x in the next case does no harm.
    // An empty second argument is therefore contained in everything, even in an empty sequence.
    EXPECT_FALSE(tz::containsAllIn(Strings{"a", "b"}, abc));
    EXPECT_TRUE(tz::containsAllIn(Strings{"c", "x", "b", "a"}, abc));
    EXPECT_TRUE(tz::containsAllIn(Strings{"a"}, StringSet{}));
    EXPECT_TRUE(tz::containsAllIn(Strings{}, StringSet{}));
    EXPECT_FALSE(tz::containsAllIn(Strings{}, abc));
    EXPECT_TRUE(tz::containsAllIn(std::set<int>{1, 2}, std::set<int>{2}));
}

TEST(SequenceTestsTest, CaseInsensitiveContains) {
    // The literal is split because a hex escape takes in all following hex digits, and the e would
    // otherwise become part of it.
    const Strings words = {"Stra\xC3\x9F"
                           "e",
                           "Bus"};
    // Needs full case folding, which turns the sharp s into ss; converting character by character
    // could not match words of different length.
    EXPECT_TRUE(tz::caseInsensitiveContains(words, "STRASSE"));
    EXPECT_TRUE(tz::caseInsensitiveContains(words, "bus"));
    // Whole elements are compared, so the beginning of a word is not a match.
    EXPECT_FALSE(tz::caseInsensitiveContains(words, "bu"));
    EXPECT_TRUE(tz::caseInsensitiveContainsAnyOf(words, {"car", "BUS"}));
    EXPECT_FALSE(tz::caseInsensitiveContainsAnyOf(words, {}));
}

TEST(SequenceTextTest, LengthsCountUserPerceivedCharacters) {
    // A family emoji joined by zero-width joiners is one character.
    const std::string family =
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    // The text has 18 bytes and 5 code points, three emoji and two joiners, yet counts as 1. That
    // also makes it shorter than ab. An empty sequence gives 0 for both the maximum and the
    // minimum.
    EXPECT_EQ(tz::maximumLength(Strings{family}), 1);
    EXPECT_EQ(tz::maximumLength(Strings{family, "ab"}), 2);
    EXPECT_EQ(tz::maximumLength(Strings{}), 0);
    EXPECT_EQ(tz::minimumLength(Strings{"abc", family}), 1);
    EXPECT_EQ(tz::minimumLength(Strings{}), 0);
}

// The second separator stands before the last element only, so two elements never show the comma
// and a single one shows neither separator.
TEST(SequenceTextTest, JoinWithCommaAndText) {
    struct Case {
        Strings texts;
        std::string joined;
    };
    const Case cases[] = {{{}, ""},
                          {{"a"}, "a"},
                          {{"a", "b"}, "a and b"},
                          {{"a", "b", "c"}, "a, b and c"},
                          {{"a", "b", "c", "d"}, "a, b, c and d"}};
    for (const auto& c : cases)
        EXPECT_EQ(tz::joinWithCommaAndText(c.texts, ", ", " and "), c.joined);
}

// Both numbers count bytes, not digits: a block of 2 puts a space after every four digits, and a
// limit of 3 keeps six digits.
TEST(SequenceTextTest, HexadecimalByteTextTable) {
    const std::vector<std::uint8_t> bytes = {0x00, 0x1F, 0xA0, 0x07};
    struct Case {
        std::optional<std::int64_t> block, limit;
        bool upper;
        std::string text;
    };
    // The dots appear only when bytes are left out, so a limit of 4 on four bytes adds none. They
    // follow the last byte directly, even where a block has just ended. A block of 0 means no
    // grouping, and the last block may be shorter.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, "001fa007"},
        {std::nullopt, std::nullopt, true, "001FA007"},
        {2, std::nullopt, false, "001f a007"},
        {3, std::nullopt, false, "001fa0 07"},
        {std::nullopt, 3, false, "001fa0..."},
        {std::nullopt, 4, false, "001fa007"},
        {2, 2, false, "001f..."},
        {0, std::nullopt, false, "001fa007"},
        {3, 3, false, "001fa0..."},
        {1, 3, true, "00 1F A0..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tz::makeHexString(bytes, c.block, c.limit, c.upper), c.text);
    EXPECT_EQ(tz::makeHexString(std::vector<std::uint8_t>{0x00, 0xFF}), "00ff");
    EXPECT_EQ(
        tz::makeHexString(std::list<std::uint8_t>{0x0A, 0xFF}, std::nullopt, std::nullopt, true),
        "0AFF");
    EXPECT_EQ(tz::makeHexString(std::vector<std::uint8_t>{}), "");
}

// A block of 0 is accepted, but a limit of 0 is not: to show all the bytes, the limit has to be
// left out.
TEST(SequenceTextDeathTest, HexLimitBelowOneStops) {
    EXPECT_DEATH(tz::makeHexString(std::vector<std::uint8_t>{1}, std::nullopt, 0, false),
                 "limit must be at least 1");
}

} // namespace
