/*
 * Checks slicing of text by character offsets, where a flag or a joined emoji counts as one. Three
 * styles are compared: lenient slices that clamp and count from either end, checked ones that
 * return an empty optional, and plain ones that stop the process when out of range. Other cases
 * cut at markers or convert between byte positions, character offsets and ranges in UTF-16 units.
 * Calls named substring return views into the text, so the text must outlive them.
 */
#include "tolvane/text/StringSlicing.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using tz::CharacterRange;

// Each of these constants is several scalars but a single character: a pair of regional
// indicators, a thumb with a skin tone, and people linked by joiners.
const std::string kFlagDE = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";
const std::string kThumbsMedium = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
const std::string kFamily = // man, ZWJ, woman, ZWJ, girl
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";

TEST(StringSlicing, FromToCountsFromEitherEnd) {
    struct Case {
        std::int64_t from;
        std::optional<std::int64_t> to;
        const char* expected;
    };
    // Negative values count from the end: {1, -1} runs from 1 to 6 - 1 = 5 and gives "bcde". An
    // end of 0, like a missing one, means the end of the text. Values out of range are clamped, so
    // {-10, 2} starts at 0. {0, -10} ends at 0 after clamping and is empty, not the whole text. A
    // start behind the end also gives an empty text.
    const Case cases[] = {
        {1, -1, "bcde"}, {0, 0, "abcdef"}, {-2, std::nullopt, "ef"}, {2, 4, "cd"},
        {0, 3, "abc"},   {3, 2, ""},       {10, std::nullopt, ""},   {-10, 2, "ab"},
        {0, -10, ""},    {2, 100, "cdef"}, {5, std::nullopt, "f"},
    };
    for (const Case& c : cases) {
        // The 999 only stands for a missing end in the failure message.
        EXPECT_EQ(tz::stringFrom("abcdef", c.from, c.to), c.expected)
            << c.from << " " << c.to.value_or(999);
        EXPECT_EQ(tz::substring("abcdef", c.from, c.to), c.expected);
    }
}

TEST(StringSlicing, ToAndFromLength) {
    EXPECT_EQ(tz::stringTo("abcdef", 0), "abcdef");
    EXPECT_EQ(tz::stringTo("abcdef", -1), "abcde");
    EXPECT_EQ(tz::stringTo("abcdef", 3), "abc");
    EXPECT_EQ(tz::substringTo("abcdef", 3), "abc");
    EXPECT_EQ(tz::stringFromLength("abcdef", 1, 2), "bc");
    // A length of 0 means everything up to the end, not an empty text.
    EXPECT_EQ(tz::stringFromLength("abcdef", 0, 0), "abcdef");
    // -3 starts at offset 3, the "d", and two characters are taken from there.
    EXPECT_EQ(tz::stringFromLength("abcdef", -3, 2), "de");
}

TEST(StringSlicing, EmojiCountAsOneCharacter) {
    const std::string text = kFlagDE + kThumbsMedium;
    EXPECT_EQ(tz::endPosition(text), 2);
    EXPECT_EQ(tz::endPosition(kFamily + "x" + kFlagDE), 3);
    EXPECT_EQ(tz::at(text, 1), kThumbsMedium);
    EXPECT_EQ(tz::stringFrom(text, -1), kThumbsMedium);
    EXPECT_EQ(tz::stringTo("a" + kFamily + "b", 2), "a" + kFamily);
    EXPECT_EQ(tz::safe(text, 2), std::nullopt);
    // Offset 1 lies behind the whole family, though that takes 18 bytes.
    EXPECT_EQ(tz::at(kFamily + "e\xCC\x81", CharacterRange::from(1)), "e\xCC\x81");
}

TEST(StringSlicing, CheckedSubscripts) {
    const std::string text = "abcdef";
    EXPECT_EQ(tz::safe(text, 6), std::nullopt);
    EXPECT_EQ(tz::safe(text, -1), std::nullopt);
    EXPECT_EQ(tz::safe(text, 5), "f");
    struct Case {
        CharacterRange range;
        std::optional<std::string> expected;
    };
    // A closed range includes its upper offset, which must therefore be at most 5 here, while a
    // half-open one may end at 6. An empty range is valid, even at the very end as in from(6), but
    // a reversed one is refused.
    const Case cases[] = {
        {CharacterRange::closed(4, 5), "ef"},
        {CharacterRange::closed(4, 6), std::nullopt},
        {CharacterRange::closed(-1, 2), std::nullopt},
        {CharacterRange::closed(3, 2), std::nullopt},
        {CharacterRange::halfOpen(2, 6), "cdef"},
        {CharacterRange::halfOpen(2, 7), std::nullopt},
        {CharacterRange::halfOpen(3, 3), ""},
        {CharacterRange::halfOpen(4, 3), std::nullopt},
        {CharacterRange::from(6), ""},
        {CharacterRange::from(7), std::nullopt},
        {CharacterRange::from(-1), std::nullopt},
        {CharacterRange::upTo(6), "abcdef"},
        {CharacterRange::upTo(7), std::nullopt},
        {CharacterRange::upTo(0), ""},
        {CharacterRange::through(5), "abcdef"},
        {CharacterRange::through(6), std::nullopt},
        {CharacterRange::through(-1), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tz::safe(text, c.range), c.expected) << c.range.lower << " " << c.range.upper;
        const auto view = tz::safeSubstring(text, c.range);
        // Both must agree on having a value before either is dereferenced below.
        ASSERT_EQ(view.has_value(), c.expected.has_value());
        // The plain calls end the process on a bad range, so they are tried only once the checked
        // form has accepted it.
        if (view) {
            EXPECT_EQ(*view, *c.expected);
            EXPECT_EQ(tz::at(text, c.range), *c.expected);
            EXPECT_EQ(tz::substring(text, c.range), *c.expected);
        }
    }
    // Views share the text's storage.
    EXPECT_EQ(tz::substring(text, CharacterRange::from(2)).data(), text.data() + 2);
}

TEST(StringSlicingDeathTest, PlainSubscriptsStopOutOfRange) {
    EXPECT_DEATH(tz::at("abc", 3), "character offset out of range");
    EXPECT_DEATH(tz::at("abc", -1), "character offset out of range");
    EXPECT_DEATH(tz::at("abc", CharacterRange::closed(1, 3)), "character range out of range");
    EXPECT_DEATH(tz::substring("abc", CharacterRange::halfOpen(2, 1)),
                 "character range out of range");
}

TEST(StringSlicing, MarkerSearches) {
    EXPECT_EQ(tz::stringUpTo("name.png", "."), "name");
    // A missing marker leaves the whole text here, whereas stringAfter gives an empty one.
    EXPECT_EQ(tz::stringUpTo("name", "."), "name");
    // The number picks the occurrence to cut at, here the second dot. With fewer dots than asked
    // for, the next call returns the text whole.
    EXPECT_EQ(tz::stringUpTo("a.b.c", ".", 2), "a.b");
    EXPECT_EQ(tz::stringUpTo("a.b.c", ".", 5), "a.b.c");
    EXPECT_EQ(tz::stringAfter("name.png", "."), "png");
    EXPECT_EQ(tz::stringAfter("name", "x"), "");
    EXPECT_EQ(tz::stringAfter("name", "x", 0), "name");
    EXPECT_EQ(tz::stringAfter("a.b.c", ".", 2), "c");
    EXPECT_EQ(tz::stringAfter("a.b", ".", 3), "a.b");
    // A marker that is only part of a character is not found.
    EXPECT_EQ(tz::stringAfter("cafe\xCC\x81"
                              "e!",
                              "e"),
              "!");
    EXPECT_EQ(tz::stringToCharacter("key=value", "="), "key");
    EXPECT_EQ(tz::stringToCharacter("key", "="), "key");
    // Keeps the marker in the result, unlike the two calls above.
    EXPECT_EQ(tz::string_includingTo("key=value", "="), "key=");
    EXPECT_EQ(tz::string_includingTo("key", "="), "key");
}

TEST(StringSlicing, Positions) {
    // In bytes the a is at 0, the flag at 1 to 8 and the b at 9. In characters they are at 0, 1
    // and 2.
    const std::string text = "a" + kFlagDE + "b";
    EXPECT_EQ(tz::position(text, 0), 0);
    EXPECT_EQ(tz::position(text, 1), 1);
    EXPECT_EQ(tz::position(text, 9), 2);
    EXPECT_EQ(tz::position(text, text.size()), 3);
    EXPECT_EQ(tz::qdistance(9, text), 2);
    // Bytes 1 to 9 hold just the flag, which is character 1 alone.
    EXPECT_EQ(tz::intRange(text, tz::TextRange{1, 9}), CharacterRange::halfOpen(1, 2));
    EXPECT_EQ(tz::intRange(text, tz::fullRange(text)), CharacterRange::halfOpen(0, 3));
    const std::vector<int> values{1, 2, 3};
    // For a container the distance counts elements from its beginning.
    EXPECT_EQ(tz::qdistance(values, values.begin() + 2), 2);
    EXPECT_EQ(tz::qindexDistance(text, "b"), 2);
    EXPECT_EQ(tz::qindexDistance(text, "a"), 0);
    EXPECT_EQ(tz::qindexDistance(text, "z"), std::nullopt);
    EXPECT_EQ(tz::qindexDistance(text, kFlagDE + "b"), 1);
    // The e is only a part of the accented character, so it does not count as found.
    EXPECT_EQ(tz::qindexDistance("e\xCC\x81", "e"), std::nullopt);
}

TEST(StringSlicing, PlatformRangesCountUtf16Units) {
    const std::string text = "a" + kThumbsMedium; // 1 + 2 + 2 units
    EXPECT_EQ(tz::fullNsRange(text), (plat::NSRange{0, 5}));
    EXPECT_EQ(tz::rangeStartingAt(text, 1), (plat::NSRange{1, 4}));
    // A location exactly at the end is allowed and gives an empty range.
    EXPECT_EQ(tz::rangeStartingAt(text, 5), (plat::NSRange{5, 0}));
    EXPECT_EQ(tz::fullNsRange(""), (plat::NSRange{0, 0}));
}

TEST(StringSlicingDeathTest, RangeStartingPastTheEndStops) {
    // The text ends at 2, so 3 is the first location that is refused.
    EXPECT_DEATH(tz::rangeStartingAt("ab", 3), "location past the end of the text");
}

} // namespace
