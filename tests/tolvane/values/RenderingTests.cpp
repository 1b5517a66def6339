/*
 * Pins the exact text that sequences, dictionaries and single values are turned into. tzRender
 * returns the lines as a list, tzPrind writes such lines to standard output, and the brint
 * functions write a simpler form without counts or positions. Printed text is caught by
 * captured(), so line ends and empty output are compared to the character. Dictionaries are listed
 * by sorted key where the key type allows it, which makes the expected text independent of
 * hashing.
 */
#include "tolvane/values/DictionaryRendering.hpp"
#include "tolvane/values/SequenceRendering.hpp"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Returns what print writes to standard output. The test framework allows one capture at a time,
// so calls must not be nested.
template <class F>
std::string captured(F&& print) {
    testing::internal::CaptureStdout();
    print();
    return testing::internal::GetCapturedStdout();
}

// Has no stream operator: the renderers are expected to find its description(), so {3, 4} appears
// as 3x4.
struct Size {
    int w, h;
    std::string description() const { return std::to_string(w) + "x" + std::to_string(h); }
};

// A title adds a header line with the count, and no title means no header. An empty title still
// counts as one, which leaves " (count=1):". The terminator goes on each element line but not on
// the header.
TEST(SequenceRenderTest, ColoursExample) {
    const Strings colours = {"red", "green"};
    EXPECT_EQ(tz::tzRender(colours, "Colours"),
              (Strings{"Colours (count=2):", "0: red", "1: green"}));
    EXPECT_EQ(tz::tzRender(colours, "Colours", false, ";"),
              (Strings{"Colours (count=2):", "red;", "green;"}));
    EXPECT_EQ(tz::tzRender(colours), (Strings{"0: red", "1: green"}));
    EXPECT_EQ(tz::tzRender(std::list<std::string>{"x"}, "", true, std::nullopt),
              (Strings{" (count=1):", "0: x"}));
}

// An empty sequence gives no lines without a title and just the header with one. Positions are not
// padded, so the eleventh line starts with 10.
TEST(SequenceRenderTest, EdgeCases) {
    EXPECT_TRUE(tz::tzRender(Strings{}).empty());
    EXPECT_EQ(tz::tzRender(Strings{}, "T"), (Strings{"T (count=0):"}));
    std::vector<int> eleven(11, 7);
    const auto lines = tz::tzRender(eleven, std::nullopt);
    EXPECT_EQ(lines.front(), "0: 7");
    EXPECT_EQ(lines.back(), "10: 7");
    // A line break inside an element does not split it: the list keeps one entry per element.
    EXPECT_EQ(tz::tzRender(Strings{"a\nb"}, "M"), (Strings{"M (count=1):", "0: a\nb"}));
    // A custom formatter replaces the whole line, position included, and receives the position
    // counted from 0. An empty result is kept as an empty line, so the number of lines still
    // matches the count.
    EXPECT_EQ(tz::tzRender(Strings{"a", "b"}, "F",
                           [](std::int64_t i, const std::string& s) {
                               return i == 0 ? std::string() : s + "\n" + s;
                           }),
              (Strings{"F (count=2):", "", "b\nb"}));
    EXPECT_EQ(tz::tzRender(std::vector<Size>{{3, 4}}), (Strings{"0: 3x4"}));
}

// The lines are joined with line breaks and one more ends the output. That is why an empty
// sequence without a title still prints a single line break.
TEST(SequenceRenderTest, PrindWritesTheJoinedLines) {
    const Strings pairs = {"ab", "cd"};
    EXPECT_EQ(captured([&] { tz::tzPrind(pairs, "pairs"); }), "pairs (count=2):\n0: ab\n1: cd\n");
    EXPECT_EQ(captured([&] { tz::tzPrind(pairs); }), "0: ab\n1: cd\n");
    EXPECT_EQ(captured([&] { tz::tzPrind_plain(pairs, std::nullopt); }), "ab\ncd\n");
    EXPECT_EQ(captured([&] { tz::tzPrind(pairs, "t", false); }), "t (count=2):\nab\ncd\n");
    EXPECT_EQ(captured([&] { tz::tzPrind(pairs, std::nullopt, true, "!"); }), "0: ab!\n1: cd!\n");
    EXPECT_EQ(captured([&] {
                  tz::tzPrind(pairs, std::nullopt, [](std::int64_t i, const std::string& s) {
                      return s + "@" + std::to_string(i);
                  });
              }),
              "ab@0\ncd@1\n");
    EXPECT_EQ(captured([] { tz::tzPrind(Strings{}); }), "\n");
}

// The entries are sorted by key before they are numbered, so al gets position 0 although bob was
// inserted first. Each line reads position, key, value.
TEST(DictionaryRenderTest, AgesTable) {
    const std::unordered_map<std::string, int> ages = {{"bob", 40}, {"al", 7}};
    EXPECT_EQ(tz::tzRender(ages, "Ages"), (Strings{"Ages (count=2):", "0: al: 7", "1: bob: 40"}));
    EXPECT_EQ(captured([&] { tz::tzPrind(ages, "Ages"); }),
              "Ages (count=2):\n0: al: 7\n1: bob: 40\n");
}

// The two printers differ on empty input without a title: tzPrind writes a line break, brint
// writes nothing. For brint an empty title is still a title, and its colon is printed.
TEST(DictionaryRenderTest, EmptyDictionaries) {
    const std::unordered_map<std::string, int> empty;
    EXPECT_EQ(tz::tzRender(empty, "T"), (Strings{"T (count=0):"}));
    EXPECT_TRUE(tz::tzRender(empty, std::nullopt).empty());
    EXPECT_EQ(captured([&] { tz::tzPrind(empty, std::nullopt); }), "\n");
    EXPECT_EQ(captured([&] { tz::brint(empty, "T"); }), "T:\n");
    EXPECT_EQ(captured([&] { tz::brint(empty, std::nullopt); }), "");
    EXPECT_EQ(captured([&] { tz::brint(empty, ""); }), ":\n");
}

TEST(DictionaryRenderTest, UnsortedFormsAndTerminator) {
    const std::unordered_map<std::string, int> one = {{"k", 1}};
    EXPECT_EQ(tz::tzRender(one, std::nullopt, true, ";"), (Strings{"0: k: 1;"}));
    EXPECT_EQ(tz::tzRender(one, "T", false, ";"), (Strings{"T (count=1):", "k: 1;"}));
    // The formatter receives the position, the key and the value: 0, k and 1 join to 0k1.
    EXPECT_EQ(tz::tzRender(one, "T",
                           [](std::int64_t n, const std::string& k, int v) {
                               return std::to_string(n) + k + std::to_string(v);
                           }),
              (Strings{"T (count=1):", "0k1"}));
    // The unsorted forms still list every entry once.
    const std::unordered_map<int, std::string> many = {{3, "c"}, {1, "a"}, {2, "b"}};
    auto lines = tz::tzRender(many, std::nullopt, false, std::nullopt);
    // The order of an unordered map is unspecified, so the lines are sorted here before they are
    // compared.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (Strings{"1: a", "2: b", "3: c"}));
}

// For a single value the title stands before the parentheses, and brintW repeats it after them as
// well. Without a title the value is printed bare.
TEST(BrintTest, ValuesTextsAndDictionaries) {
    const Size size{3, 4};
    EXPECT_EQ(captured([&] { tz::brint(size, "size"); }), "size(3x4)\n");
    EXPECT_EQ(captured([&] { tz::brint(size); }), "3x4\n");
    EXPECT_EQ(captured([&] { tz::brintW(size, "**"); }), "**(3x4)**\n");
    EXPECT_EQ(captured([&] { tz::brintW(size, std::nullopt); }), "3x4\n");
    EXPECT_EQ(captured([&] { tz::brint(std::string("plain")); }), "plain\n");
    // Containers get a title line with a colon, and the third argument is put in front of each
    // element but not of the title. Dictionaries use an arrow between key and value and are sorted
    // by key.
    EXPECT_EQ(captured([] { tz::brint(Strings{"a", "b"}, "L", "- "); }), "L:\n- a\n- b\n");
    EXPECT_EQ(captured([] { tz::brint(Strings{"a"}, std::nullopt); }), "a\n");
    const std::unordered_map<std::string, int> entries = {{"b", 2}, {"a", 1}};
    EXPECT_EQ(captured([&] { tz::brint(entries, "T", "  "); }), "T:\n  a -> 1\n  b -> 2\n");
    EXPECT_EQ(captured([&] {
                  tz::brint(std::map<int, std::string>{{2, "x"}}, std::nullopt);
              }),
              "2 -> x\n");
}

// A key type with equality but no ordering, so the entries cannot be sorted by key.
struct Colour {
    std::string name;
    bool operator==(const Colour&) const = default;
    std::string description() const { return "#" + name; }
};
// Hashes the one member that the equality compares, so equal colours get equal hashes, as the map
// requires.
struct ColourHash {
    std::size_t operator()(const Colour& c) const { return std::hash<std::string>()(c.name); }
};

// Printing has to compile and work without an operator< on the key. Either order is accepted,
// because it depends on the hash and the library's buckets.
TEST(BrintTest, KeysWithoutAnOrderAreListedInTheMapsOwnOrder) {
    const std::unordered_map<Colour, int, ColourHash> colours = {{{"red"}, 1}, {{"blue"}, 2}};
    const std::string out = captured([&] { tz::brint(colours, std::nullopt); });
    EXPECT_TRUE(out == "#red -> 1\n#blue -> 2\n" || out == "#blue -> 2\n#red -> 1\n") << out;
}

} // namespace
