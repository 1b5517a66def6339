/*
 * Exercises compiled regular expressions through their public calls: compiling under option sets,
 * yes-or-no matching, collecting group texts over successive matches, and asking a list of
 * expressions for any or all. Further cases cover equality, hashing, the set algebra of the
 * options and the lifetime of the compiled form. Several cases share an expression through the
 * pointer that make returns, while those about errors and equality construct the object directly.
 * The live count outlasts a single test, so it is compared with a value read beforehand.
 */
#include "tolvane/text/Regex4.hpp"

#include "platform/log/Logger.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

using tz::Regex4;
using Strings = std::vector<std::string>;

TEST(Regex4, CompileErrorsCarryTheLibrarysMessage) {
    try {
        // The unclosed group must make the constructor throw. If it returns, FAIL records the
        // failure and leaves the test, so the catch block is entered only for a real compile
        // error.
        Regex4 regex("(a", Regex4::extended);
        FAIL() << "compiled";
    } catch (const tz::RegexError& error) {
        EXPECT_FALSE(error.description.empty());
        EXPECT_EQ(error.description, error.what());
    }
    // The pattern alone is valid, so it is the combination of options that the constructor refuses
    // here.
    EXPECT_THROW(Regex4("a", Regex4::extended | Regex4::ungreedy), tz::RegexError);
}

TEST(Regex4, Matches) {
    const auto digits = Regex4::make("[0-9]+");
    EXPECT_TRUE(digits->matches("a1b"));
    EXPECT_FALSE(digits->matches("abc"));
    // The length 4 keeps the NUL and the digit behind it inside the string. The literal is in two
    // parts because \0 followed directly by 1 would be read as one octal escape.
    EXPECT_FALSE(digits->matches(std::string("ab\0"
                                             "1",
                                             4))); // matching ends at the NUL
    EXPECT_TRUE(Regex4::make("ABC", Regex4::extended | Regex4::caseInsensitive)->matches("xabcx"));
    EXPECT_FALSE(Regex4::make("ABC")->matches("abc"));
    // In basic syntax the braces need backslashes to act as a repeat count, so this asks for two
    // a's in a row.
    EXPECT_TRUE(Regex4::make("a\\{2\\}", Regex4::basic)->matches("xaa"));
    EXPECT_FALSE(Regex4::make("^b", Regex4::extended)->matches("a\nb"));
    EXPECT_TRUE(Regex4::make("^b", Regex4::extended | Regex4::newLineSensitive)->matches("a\nb"));
    // These two options say that the ends of the text are not ends of a line, so an anchor fails
    // where it would otherwise hold.
    EXPECT_FALSE(Regex4::make("^a")->matches("abc", Regex4::FirstCharacterNotAtBeginningOfLine));
    EXPECT_FALSE(Regex4::make("c$")->matches("abc", Regex4::LastCharacterNotAtEndOfLine));
    EXPECT_TRUE(Regex4::make("c$")->matches("abc"));
}

TEST(Regex4, GroupsOfSuccessiveMatches) {
    struct Case {
        const char* pattern;
        std::string text;
        Regex4::MatchOptions options;
        Strings expected;
    };
    // Groups of all matches come back in one flat list, so two matches with two groups give four
    // entries. A group that took no part is left out: (a)|(b) on "b" gives one entry, not an empty
    // one first. The anchored pattern finds all three a's because each resumed search counts its
    // start as the beginning of a line, unless the option denies that.
    const Case cases[] = {
        {"([0-9]+)", "a1b22c333", {}, {"1", "22", "333"}},
        {"^(a)", "aaa", {}, {"a", "a", "a"}},
        {"^(a)", "aaa", Regex4::FirstCharacterNotAtBeginningOfLine, {}},
        {"(a)|(b)", "b", {}, {"b"}},
        {"(a)|(b)", "ab", {}, {"a", "b"}},
        {"(\xC3\xA9)",
         "a\xC3\xA9"
         "b",
         {},
         {"\xC3\xA9"}},
        {"([a-z])([0-9])", "a1 b2", {}, {"a", "1", "b", "2"}},
        {"(x*)", "ab", {}, {"", "", ""}}, // empty matches step on and end
        {"(z)", "abc", {}, {}},
        {"(.)", std::string("ab\0c", 4), {}, {"a", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Regex4::make(c.pattern)->groups(c.text, c.options), c.expected) << c.pattern;
}

TEST(Regex4, AtMostNineGroupsPerMatch) {
    const auto ten = Regex4::make("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)");
    // One match fills ten groups, and the tenth, "j", is left out.
    EXPECT_EQ(ten->groups("abcdefghij"), (Strings{"a", "b", "c", "d", "e", "f", "g", "h", "i"}));
}

TEST(Regex4, ResultOnlyReportsNoGroups) {
    const auto regex = Regex4::make("(a)", Regex4::extended | Regex4::resultOnly);
    EXPECT_TRUE(regex->matches("xa"));
    EXPECT_EQ(regex->groups("xa"), Strings{});
}

TEST(Regex4, ListsOfExpressions) {
    const std::vector<std::shared_ptr<Regex4>> none;
    // With an empty list no expression can match, so "any" is false, and none can fail, so "all"
    // is true.
    EXPECT_FALSE(tz::matchesAny(none, "x"));
    EXPECT_TRUE(tz::matchesAll(none, "x"));
    const std::vector<std::shared_ptr<Regex4>> two{Regex4::make("a"), Regex4::make("b")};
    EXPECT_TRUE(tz::matchesAny(two, "xb"));
    EXPECT_FALSE(tz::matchesAll(two, "xb"));
    EXPECT_TRUE(tz::matchesAll(two, "ab"));
    EXPECT_FALSE(tz::matchesAny(two, "c"));
}

TEST(Regex4, EqualityAndHash) {
    const Regex4 a("x+", Regex4::extended);
    const Regex4 b("x+", Regex4::extended);
    // Differs from the first only in its options, which is enough to make the two unequal.
    const Regex4 c("x+", Regex4::basic);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_EQ(std::hash<Regex4>{}(a), std::hash<Regex4>{}(b));
}

TEST(Regex4, OptionSetOperations) {
    using O = Regex4::RegexOptions;
    const O both = Regex4::extended | Regex4::caseInsensitive;
    EXPECT_EQ(both.rawValue, 3);
    EXPECT_TRUE(both.contains(Regex4::extended));
    EXPECT_TRUE(Regex4::extended.isSubset(both));
    EXPECT_TRUE(both.isSuperset(Regex4::caseInsensitive));
    EXPECT_TRUE(Regex4::extended.isDisjoint(Regex4::resultOnly));
    EXPECT_EQ(both.subtracting(Regex4::extended), Regex4::caseInsensitive);
    // The bit for caseInsensitive, 2, is in both sets and cancels out, leaving 1 for extended and
    // 8 for resultOnly.
    EXPECT_EQ(both.symmetricDifference(Regex4::caseInsensitive | Regex4::resultOnly).rawValue, 9);
    EXPECT_EQ(both.intersected(Regex4::caseInsensitive), Regex4::caseInsensitive);
    EXPECT_TRUE(Regex4::basic.isEmpty());
    O set;
    set.insert(Regex4::resultOnly);
    set.remove(Regex4::resultOnly);
    EXPECT_TRUE(set.isEmpty());
}

TEST(Regex4, CompiledExpressionFreedExactlyOnce) {
    const std::int64_t before = Regex4::liveCount();
    {
        auto first = Regex4::make("a(b)");
        auto second = first;
        EXPECT_EQ(Regex4::liveCount(), before + 1);
        first.reset();
        EXPECT_EQ(Regex4::liveCount(), before + 1);
        EXPECT_EQ(second->groups("ab"), Strings{"b"});
    }
    EXPECT_EQ(Regex4::liveCount(), before);
    // A failed compilation must leave the count as it was.
    EXPECT_THROW(Regex4("[", Regex4::extended), tz::RegexError);
    EXPECT_EQ(Regex4::liveCount(), before);
}

TEST(Regex4, MatchingFromSeveralThreads) {
    const auto regex = Regex4::make("([0-9]+)");
    std::vector<std::thread> threads;
    // Sized before the threads start, so no element moves while they run, and each thread writes
    // only its own slot.
    std::vector<Strings> results(6);
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 100; ++k)
                results[i] = regex->groups("a1b22c333");
        });
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r, (Strings{"1", "22", "333"}));
}

} // namespace
