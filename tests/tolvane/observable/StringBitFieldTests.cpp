/*
 * Pins down StringBitField, an ordered list of string keys that each carry a true or false value,
 * written as text with "!" before a false key. Most checks go through listing(), which joins keys
 * and values by position, so one string comparison covers order, duplicates and values together.
 * Later tests mutate a single field step by step, so their expectations depend on the calls above
 * them.
 */
#include "tolvane/observable/StringBitField.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tz::StringBitField;
using Keys = std::vector<std::string>;
using KeySet = StringBitField::KeySet;

const std::string eComposed = "\u00e9";    // é
const std::string eDecomposed = "e\u0301"; // e + combining acute

// "key=value" per listing, in order.
std::string listing(const StringBitField& field) {
    std::string out;
    for (std::int64_t i = 0; i < field.count(); ++i) {
        if (i > 0)
            out += " ";
        out += field.keys()[static_cast<std::size_t>(i)] + "=" + (field.valueAt(i) ? "1" : "0");
    }
    return out;
}

TEST(StringBitFieldTest, ParsesAndWritesTheTextForm) {
    const StringBitField field("x,!y,z", ",");
    EXPECT_EQ(field.keys(), (Keys{"x", "y", "z"}));
    EXPECT_EQ(listing(field), "x=1 y=0 z=1");
    EXPECT_EQ(field.trueKeys(), (KeySet{"x", "z"}));
    EXPECT_EQ(field.falseKeys(), (KeySet{"y"}));
    EXPECT_EQ(field.makeString(";"), "x;!y;z");
    // Sorting looks at the key without its mark: "!a" comes first because a < b, not because of
    // the "!".
    EXPECT_EQ(StringBitField("b,!a,c", ",").makeString_sorted(","), "!a,b,c");
}

TEST(StringBitFieldTest, Parsing) {
    struct Case {
        const char* text;
        const char* separator;
        const char* listing;
    };
    // Empty parts are kept as the empty key, so "a,,b" gives three listings. Only the first "!" of
    // a part is the mark: "!!a" is the key "!a" set to false.
    const Case cases[] = {
        {"a,,b", ",", "a=1 =1 b=1"},
        {"", ",", "=1"},
        {"!", ",", "=0"},
        {",a,", ",", "=1 a=1 =1"},
        {"a", ",", "a=1"},
        {"a::!b", "::", "a=1 b=0"},
        {"!!a", ",", "!a=0"},
        // A key named twice is listed twice and reads its last value.
        {"a,!a", ",", "a=0 a=0"},
        // No separator to split at: one part.
        {"a,b", "", "a,b=1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(listing(StringBitField(c.text, c.separator)), c.listing)
            << c.text << " / " << c.separator;
    }
}

TEST(StringBitFieldTest, WritingReadsBack) {
    // An empty field does not survive a round trip: it writes "", which parses back as one empty
    // key set to true.
    const StringBitField none;
    EXPECT_EQ(none.makeString(","), "");
    EXPECT_EQ(none.makeString_sorted(","), "");
    // The true keys are listed first, then the false ones, each group in the order given.
    const StringBitField field(Keys{"m", "a"}, Keys{"z", "b"});
    EXPECT_EQ(field.makeString(","), "m,a,!z,!b");
    const StringBitField again(field.makeString_sorted(","), ",");
    EXPECT_EQ(listing(again), "a=1 b=0 m=1 z=0");
}

TEST(StringBitFieldTest, SortedWritingIsByComposedScalarsNotByLocale) {
    // Composed or not, é sorts after z (U+00E9 > U+007A), and capitals before small letters.
    for (const auto& e : {eComposed, eDecomposed}) {
        StringBitField field;
        field.setValueFor(e, true);
        field.setValueFor("z", false);
        field.setValueFor("a", true);
        field.setValueFor("B", true);
        EXPECT_EQ(field.makeString_sorted(","), "B,a,!z," + e);
    }
    // Both spellings of é beside f: each stands behind f.
    StringBitField mixed;
    // Compared as raw bytes, the decomposed spelling would start with e and land before f. It is
    // compared as U+00E9, yet written out in the spelling it was given.
    mixed.setValueFor(eDecomposed, true);
    mixed.setValueFor("f", true);
    EXPECT_EQ(mixed.makeString_sorted(","), "f," + eDecomposed);
}

TEST(StringBitFieldTest, KeysAreCanonicallyEquivalent) {
    StringBitField field;
    field.setValueFor(eComposed, true);
    field.setValueFor(eDecomposed, false);
    EXPECT_EQ(field.count(), 1);
    EXPECT_EQ(field.keys(), Keys{eComposed}); // the spelling first given
    // An absent key would give nullopt, which is not equal to false, so this also proves the key
    // was found.
    EXPECT_EQ(field.valueFor(eComposed), false);
    EXPECT_TRUE(field.hasKey(eDecomposed));
    EXPECT_EQ(field.removeKey(eDecomposed), false);
    EXPECT_EQ(field.count(), 0);
    EXPECT_TRUE(field.map().empty());
}

TEST(StringBitFieldTest, KeyedAccess) {
    StringBitField field("a,!b", ",");
    EXPECT_TRUE(field.containsTrue("a"));
    EXPECT_FALSE(field.containsTrue("b"));
    // False here covers both absent and false keys; only valueFor tells the two apart.
    EXPECT_FALSE(field.containsTrue("q"));
    EXPECT_FALSE(field.keyForced("q"));
    EXPECT_EQ(field.valueFor("q"), std::nullopt);
    EXPECT_EQ(field.valueFor("b"), false);

    field.setValueFor("c", false); // appended
    field.setValueFor("c", true);  // only its value changes
    EXPECT_EQ(listing(field), "a=1 b=0 c=1");
    field.setValueFor("a", std::nullopt);
    EXPECT_EQ(listing(field), "b=0 c=1");
    EXPECT_FALSE(field.map().contains("a"));

    field.toggleKey("b");
    // The return is the new value: c was true and is now false.
    EXPECT_EQ(field.toggleIndex(1), false);
    field.setValueAt(0, false);
    EXPECT_EQ(listing(field), "b=0 c=0");

    EXPECT_EQ(field.removeKey("q"), std::nullopt);
    EXPECT_EQ(listing(field), "b=0 c=0");
    EXPECT_EQ(field.removeAtIndex(1), false);
    EXPECT_EQ(listing(field), "b=0");
}

TEST(StringBitFieldTest, AKeyListedTwiceNeverLosesItsValue) {
    // Removing by key takes every listing.
    StringBitField byKey("a,b,!a", ",");
    EXPECT_EQ(byKey.removeKey("a"), false);
    EXPECT_EQ(listing(byKey), "b=1");
    EXPECT_EQ(byKey.makeString(","), "b");

    // Removing one listing keeps the value for the other.
    StringBitField byIndex("a,b,!a", ",");
    // Both listings of a share one value, the last parsed, so removing the listing written as
    // plain "a" still returns false.
    EXPECT_EQ(byIndex.removeAtIndex(0), false);
    EXPECT_EQ(listing(byIndex), "b=1 a=0");
    // This was the last listing of a, so its value goes too.
    EXPECT_EQ(byIndex.removeAtIndex(1), false);
    EXPECT_FALSE(byIndex.hasKey("a"));
    EXPECT_EQ(byIndex.makeString_sorted(","), "b");
}

using StringBitFieldDeathTest = ::testing::Test;

TEST_F(StringBitFieldDeathTest, CallerErrorsStop) {
    // Unlike parsing, where the last value wins, these constructors reject a repeated key, whether
    // within one list or across both.
    EXPECT_DEATH(StringBitField(Keys{"a", "k"}, Keys{"k"}), "Duplicate values for key: 'k'");
    EXPECT_DEATH(StringBitField(Keys{"a", "a"}, Keys{}), "Duplicate values for key: 'a'");
    // The message quotes the second spelling, the one that collided.
    EXPECT_DEATH(StringBitField(Keys{eComposed}, Keys{eDecomposed}),
                 "Duplicate values for key: '" + eDecomposed + "'");
    StringBitField field("a", ",");
    // EXPECT_DEATH runs its statement in a child process, so field keeps its single key for the
    // checks that follow.
    EXPECT_DEATH(field.toggleKey("b"), "No value for key: 'b'");
    EXPECT_DEATH((void)field.valueAt(1), "Index 1 out of range for 1 keys");
    EXPECT_DEATH(field.toggleIndex(-1), "Index -1 out of range");
    EXPECT_DEATH(field.removeAtIndex(1), "out of range");
}

} // namespace
