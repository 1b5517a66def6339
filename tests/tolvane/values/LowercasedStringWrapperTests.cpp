/*
 * Checks a string wrapper that compares, hashes and orders by its lower-cased text while handing
 * back the text as written. Pairs that differ only in case or in Unicode composition must be equal
 * and hash alike, since an unordered set is then searched with a differently cased key. Later
 * expectations change one wrapper in place and read both forms again, so the lowered form has to
 * follow each change.
 */
#include "tolvane/values/LowercasedStringWrapper.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <unordered_set>

using tz::LowercasedStringWrapper;

TEST(LowercasedStringWrapper, EqualityIgnoresCaseAndKeepsTheText) {
    const LowercasedStringWrapper hello("Hello");
    const LowercasedStringWrapper upper("HELLO");
    EXPECT_EQ(hello, upper);
    EXPECT_EQ(std::hash<LowercasedStringWrapper>{}(hello),
              std::hash<LowercasedStringWrapper>{}(upper));
    EXPECT_EQ(hello.string(), "Hello");
    EXPECT_EQ(upper.string(), "HELLO");
    EXPECT_EQ(upper.lowercased(), "hello");

    const std::unordered_set<LowercasedStringWrapper> set{LowercasedStringWrapper("README")};
    EXPECT_TRUE(set.contains(LowercasedStringWrapper("Readme")));
}

// The sharp s literal is split before the final "e" because a hex escape takes in each hex digit
// that follows it.
TEST(LowercasedStringWrapper, UnicodeLoweringAndCanonicalEquality) {
    // Full lower-case mapping, not case folding: sharp s and "ss" stay different.
    EXPECT_NE(LowercasedStringWrapper("STRASSE"), LowercasedStringWrapper("stra\xC3\x9F"
                                                                          "e"));
    EXPECT_EQ(LowercasedStringWrapper("\xC3\x89T\xC3\x89"),
              LowercasedStringWrapper("\xC3\xA9t\xC3\xA9"));
    // Composed and decomposed e-acute are one text, and hash alike.
    const LowercasedStringWrapper composed("\xC3\x89");
    const LowercasedStringWrapper decomposed("E\xCC\x81");
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(std::hash<LowercasedStringWrapper>{}(composed),
              std::hash<LowercasedStringWrapper>{}(decomposed));
    EXPECT_EQ(LowercasedStringWrapper("\xCE\xA3\xCE\x91").lowercased(), "\xCF\x83\xCE\xB1");
}

TEST(LowercasedStringWrapper, OrderAndChanges) {
    std::vector<LowercasedStringWrapper> words{
        LowercasedStringWrapper("b"), LowercasedStringWrapper("A"), LowercasedStringWrapper("c")};
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words[0].string(), "A");
    EXPECT_EQ(words[1].string(), "b");
    EXPECT_EQ(words[2].string(), "c");
    // Raw bytes would order these the other way, as 'B' is 66 and 'a' is 97.
    EXPECT_TRUE(LowercasedStringWrapper("B") > LowercasedStringWrapper("a"));
    EXPECT_TRUE(LowercasedStringWrapper("a") <= LowercasedStringWrapper("A"));

    LowercasedStringWrapper wrapper("ab");
    wrapper.setString("XY");
    EXPECT_EQ(wrapper.lowercased(), "xy");
    EXPECT_EQ(wrapper, LowercasedStringWrapper("xy"));
    // The callback edits the text by reference, so the lowered form must be renewed after it
    // returns.
    wrapper.modifyString([](std::string& s) { s += "Z"; });
    EXPECT_EQ(wrapper.string(), "XYZ");
    EXPECT_EQ(wrapper.lowercased(), "xyz");

    const LowercasedStringWrapper empty("");
    EXPECT_EQ(empty, LowercasedStringWrapper(""));
    EXPECT_NE(empty, LowercasedStringWrapper(" "));
    EXPECT_LT(empty, LowercasedStringWrapper("\x01"));
}
