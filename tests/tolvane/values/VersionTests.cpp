/*
 * Checks the reading, ordering, stepping and hashing of semantic versions held as three 64-bit
 * numbers, prerelease identifiers and optional build text. Most tests go through the helper that
 * parses a text, and use the memberwise constructor for values that no text can produce. A central
 * point is that precedence and equality are different relations: two versions can be unequal while
 * neither precedes the other.
 */
#include "tolvane/values/Version.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

using tz::Version;

namespace {

constexpr std::int64_t intMax = std::numeric_limits<std::int64_t>::max();

// A text that does not parse is reported and replaced by 0.0.0, so the calling test goes on.
// ASSERT_TRUE cannot be used here, because it returns without a value.
Version v(std::string_view text) {
    auto version = Version::fromString(text);
    EXPECT_TRUE(version) << text;
    return version.value_or(Version(0, 0, 0, {}, std::nullopt));
}

// One text with the parts it must give. The description is the normalized output, which can differ
// from the text: "01.002.3" prints as "1.2.3".
struct ReadCase {
    const char* text;
    std::int64_t major, minor, patch;
    std::vector<std::string> identifiers;
    std::optional<std::string> build;
    const char* description;
};

} // namespace

TEST(Version, ReadsTexts) {
    // The first hyphen after the numbers opens the prerelease part and later ones belong to it, so
    // "1.0.0--1" has the identifier "-1". Likewise only the first plus separates: "a+b" is one
    // build text. Empty identifiers and an empty build text are dropped when read.
    const ReadCase cases[] = {
        {"1.2.3", 1, 2, 3, {}, std::nullopt, "1.2.3"},
        {"01.002.3", 1, 2, 3, {}, std::nullopt, "1.2.3"},
        {"1.2.3-", 1, 2, 3, {}, std::nullopt, "1.2.3"},
        {"1.2.3+", 1, 2, 3, {}, std::nullopt, "1.2.3"},
        {"1.2.3-+", 1, 2, 3, {}, std::nullopt, "1.2.3"},
        {"1.2.3-alpha..1", 1, 2, 3, {"alpha", "1"}, std::nullopt, "1.2.3-alpha.1"},
        {"1.2.3-rc-1", 1, 2, 3, {"rc-1"}, std::nullopt, "1.2.3-rc-1"},
        {"1.0.0--1", 1, 0, 0, {"-1"}, std::nullopt, "1.0.0--1"},
        {"1.2.3+build.5", 1, 2, 3, {}, "build.5", "1.2.3+build.5"},
        {"1.2.3+a+b", 1, 2, 3, {}, "a+b", "1.2.3+a+b"},
        {"1.2.3-beta+build-5", 1, 2, 3, {"beta"}, "build-5", "1.2.3-beta+build-5"},
        {"1.2.3-rc.1+build.5", 1, 2, 3, {"rc", "1"}, "build.5", "1.2.3-rc.1+build.5"},
        {"9223372036854775807.0.0", intMax, 0, 0, {}, std::nullopt, "9223372036854775807.0.0"},
    };
    for (const auto& c : cases) {
        const auto version = Version::fromString(c.text);
        // Must stop the test on failure, since the following lines dereference the optional.
        ASSERT_TRUE(version) << c.text;
        EXPECT_EQ(version->major(), c.major) << c.text;
        EXPECT_EQ(version->minor(), c.minor) << c.text;
        EXPECT_EQ(version->patch(), c.patch) << c.text;
        EXPECT_EQ(version->prereleaseIdentifiers(), c.identifiers) << c.text;
        EXPECT_EQ(version->buildMetadataIdentifier(), c.build) << c.text;
        EXPECT_EQ(version->description(), c.description) << c.text;
    }
}

TEST(Version, RejectsTexts) {
    // 9223372036854775808 is one more than the largest 64-bit signed number; it is refused, not
    // wrapped or clamped. Spaces, signs and a leading "v" are refused too, so callers must strip
    // them beforehand.
    for (const char* text :
         {"1.2", "1.2.3.4", "1..3", "1.2.", "1.2.x", "", " 1.2.3", "1.2.3 ", "v1.2.3",
          "99999999999999999999.0.0", "9223372036854775808.0.0", "1.2.3+build-5", "1.2.+3-x",
          "+1.2.3", "-1.2.3", "1.-2.3", "1.2.3a", "\xEF\xBC\x91.2.3"})
        EXPECT_FALSE(Version::fromString(text)) << text;
}

TEST(Version, PrecedenceChain) {
    // Listed from lowest to highest. The neighbours cover the rules one by one: a longer
    // identifier list follows its own prefix, a number comes before a word, 2 comes before 11 as a
    // number, and a prerelease comes before its release.
    const char* chain[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                           "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                           "1.0.1",        "1.1.0",         "1.10.0",           "2.0.0"};
    const std::size_t n = std::size(chain);
    // Compares all 144 pairs, each version with itself included, so the index order predicts all
    // four operators.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            const Version a = v(chain[i]);
            const Version b = v(chain[j]);
            EXPECT_EQ(a < b, i < j) << chain[i] << " < " << chain[j];
            EXPECT_EQ(a > b, i > j) << chain[i] << " > " << chain[j];
            EXPECT_EQ(a <= b, i <= j) << chain[i] << " <= " << chain[j];
            EXPECT_EQ(a >= b, i >= j) << chain[i] << " >= " << chain[j];
        }
}

TEST(Version, SignedAndOversizedIdentifiers) {
    // "-1" counts as the number minus one and so lies below 0. Taken as a word it would lie above
    // every number.
    EXPECT_LT(v("1.0.0--1"), v("1.0.0-0"));
    EXPECT_FALSE(v("1.0.0-0") < v("1.0.0--1"));
    // In text "+" starts the build metadata, so a "+5" identifier is built by hand; it is 5.
    const Version plusFive(1, 0, 0, {"+5"}, std::nullopt);
    EXPECT_LT(plusFive, v("1.0.0-6"));
    EXPECT_LT(v("1.0.0-4"), plusFive);
    EXPECT_FALSE(plusFive < v("1.0.0-5"));
    EXPECT_FALSE(v("1.0.0-5") < plusFive);
    // Too large for 64 bits: alphanumeric, so above every number.
    EXPECT_LT(v("1.0.0-9223372036854775807"), v("1.0.0-9223372036854775808"));
    // Compared as text these two would be the other way round, "1" before "9"; the larger one wins
    // because it is no longer a number.
    EXPECT_LT(v("1.0.0-99"), v("1.0.0-100000000000000000000"));
    EXPECT_LT(v("1.0.0-100000000000000000000"), v("1.0.0-a"));
    EXPECT_LT(v("1.0.0-a.b"), v("1.0.0-a.b.c"));
    EXPECT_LT(v("1.0.0-B"), v("1.0.0-a")); // ASCII order
}

TEST(Version, NeitherPrecedesButNotEqual) {
    // Build text plays no part in precedence, and "01" and "1" are the same number, yet the stored
    // texts differ. An ordered set would therefore keep just one of each pair, while an unordered
    // set keeps both.
    const std::pair<const char*, const char*> pairs[] = {{"1.0.0+a", "1.0.0+b"},
                                                         {"1.0.0-01", "1.0.0-1"}};
    for (const auto& [x, y] : pairs) {
        EXPECT_NE(v(x), v(y)) << x;
        EXPECT_FALSE(v(x) < v(y)) << x;
        EXPECT_FALSE(v(y) < v(x)) << x;
        // Holds although the two are neither equal nor in order, so <= has to mean "the other does
        // not precede" and cannot be built from < or ==.
        EXPECT_TRUE(v(x) <= v(y)) << x;
        EXPECT_TRUE(v(x) >= v(y)) << x;
    }
    EXPECT_NE(v("1.0.0"), v("1.0.0+x"));
    // Leading zeros in the three numbers vanish on reading, unlike those in identifiers, so these
    // are equal.
    EXPECT_EQ(v("01.0.0+x"), v("1.0.0+x"));
}

TEST(Version, Neighbours) {
    // The successor raises the patch number and drops the prerelease and build parts.
    EXPECT_EQ(v("1.2.3-beta+x").successor(), v("1.2.4"));
    // At patch 0 the predecessor borrows from the minor number and sets the patch to the largest
    // value: 1.2.0 gives 1.1.max. With both at 0 it borrows from the major number, and 0.0.0 stays
    // as it is.
    const std::pair<const char*, Version> predecessors[] = {
        {"1.2.1", Version(1, 2, 0, {}, std::nullopt)},
        {"1.2.0", Version(1, 1, intMax, {}, std::nullopt)},
        {"2.0.0", Version(1, intMax, intMax, {}, std::nullopt)},
        {"1.2.1-rc.1+b", Version(1, 2, 0, {}, std::nullopt)},
        {"0.0.0", Version(0, 0, 0, {}, std::nullopt)},
    };
    for (const auto& [text, expected] : predecessors)
        EXPECT_EQ(v(text).predecessor(), expected) << text;
    EXPECT_EQ(v("2.0.0").predecessor().description(), "1.9223372036854775807.9223372036854775807");
}

TEST(Version, SuccessorOfTheLargestPatchStops) {
    // One more would overflow the signed number, so the process stops with a message. The death
    // test runs this in a child process.
    EXPECT_DEATH(Version(1, 2, intMax, {}, std::nullopt).successor(), "patch number");
}

TEST(Version, MemberwiseStoresZeroForNegatives) {
    // Nothing is split or dropped here, unlike in reading: "x.y" stays one identifier and the
    // empty one stays in front, which joins to ".x.y". Reading the printed text back would give a
    // different version.
    const Version version(-1, 2, -3, {"", "x.y"}, "");
    EXPECT_EQ(version.major(), 0);
    EXPECT_EQ(version.minor(), 2);
    EXPECT_EQ(version.patch(), 0);
    // Identifiers and build text are stored unvalidated; an empty build text still prints "+".
    EXPECT_EQ(version.description(), "0.2.0-.x.y+");
}

TEST(Version, HashingAgreesWithEquality) {
    // "01.2.3" is the same version as "1.2.3", so three of the four remain; the build text and the
    // prerelease keep the others apart.
    std::unordered_set<Version> set{v("1.2.3"), v("01.2.3"), v("1.2.3+b"), v("1.2.3-a")};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(std::hash<Version>{}(v("1.2.3-a.b+c")), std::hash<Version>{}(v("1.2.3-a.b+c")));
}
