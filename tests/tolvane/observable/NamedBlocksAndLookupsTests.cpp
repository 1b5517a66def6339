/*
 * Checks filters and sort orders that carry a name, and the functions that look up elements by key
 * in sorted ranges, plain lists and hashed sets. The named blocks are compared by code and user
 * info, so the tests pair equal names with different closures to show that the closures do not
 * count. The sorted lookups use an ordering to get near an element and its key to confirm it,
 * which is why samples with equal ranks or outdated ranks matter. The last part shows that hashing
 * and equality go by key by default, and that an element type with its own hash replaces that
 * default.
 */
#include "tolvane/observable/KeyedLookups.hpp"
#include "tolvane/observable/NamedFilter.hpp"
#include "tolvane/observable/NamedSortBlock.hpp"
#include "tolvane/observable/NamedSortOrder.hpp"

#include "ObservableTestSupport.hpp"

#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

namespace {

using namespace observable_test;
using tz::NamedFilter;
using tz::NamedSortBlock;
using tz::NamedSortOrder;
using tz::NamedUserInfo;

const auto ascending = [](const int& a, const int& b) { return a < b; };

TEST(NamedBlocksTest, EqualityGoesByCodeAndExtras) {
    const NamedFilter<int> even("even", NamedUserInfo{{"k", "v"}},
                                [](int x) { return x % 2 == 0; });
    // Same code and user info as the filter above but the opposite predicate; the two still
    // compare equal, so equality says nothing about what a filter lets through.
    const NamedFilter<int> odd("even", NamedUserInfo{{"k", "v"}}, [](int x) { return x % 2 == 1; });
    const NamedFilter<int> other("even", NamedUserInfo{{"k", "w"}}, [](int) { return true; });
    EXPECT_TRUE(even == odd);
    EXPECT_FALSE(even == other);
    EXPECT_TRUE(even.filterBlock()(4));
    // Absent user info reads as an empty dictionary. The null block is accepted here because it is
    // not called.
    EXPECT_TRUE(NamedFilter<int>("x", std::nullopt, nullptr).userInfo().empty());

    const NamedSortBlock<int> up("size", std::nullopt, false, ascending);
    // Differs from the first block in the reverse flag alone, which equality ignores.
    const NamedSortBlock<int> marked("size", std::nullopt, true, ascending);
    EXPECT_TRUE(up == marked);
    // Texts compare by canonical equivalence.
    EXPECT_TRUE(
        NamedSortBlock<int>("caf\u00e9", NamedUserInfo{{"\u00e9", "\u00e9"}}, false, ascending) ==
        NamedSortBlock<int>("cafe\u0301", NamedUserInfo{{"e\u0301", "e\u0301"}}, false, ascending));
}

TEST(NamedBlocksTest, Reversed) {
    const NamedSortBlock<int> up("size", NamedUserInfo{{"k", "v"}}, false, ascending);
    // Reversing appends "_reversed" to the code, flips the flag and drops the user info. Code and
    // extras now both differ, so the result no longer equals its source.
    const auto down = up.reversed();
    EXPECT_EQ(down.code(), "size_reversed");
    EXPECT_TRUE(down.reverse());
    EXPECT_TRUE(down.userInfo().empty());
    EXPECT_FALSE(down == up);
    EXPECT_TRUE(down.sortBlock()(5, 3));
    EXPECT_TRUE(down.sortBlock()(3, 3)); // non-strict: equal elements go either way
    // Two reversals bring back the direction and the flag but not the name: the suffix is appended
    // again rather than taken off.
    const auto twice = down.reversed();
    EXPECT_EQ(twice.code(), "size_reversed_reversed");
    EXPECT_FALSE(twice.reverse());
    EXPECT_TRUE(twice.sortBlock()(3, 5));

    const NamedSortOrder<int> order(
        "size", std::nullopt, false, [](const int& a, const int& b) { return a == b; }, ascending);
    const auto reversedOrder = order.reversed();
    EXPECT_EQ(reversedOrder.code(), "size_reversed");
    EXPECT_TRUE(reversedOrder.equalsBlock()(2, 2));
    EXPECT_TRUE(reversedOrder.sortBlock()(3, 2));
}

TEST(NamedBlocksTest, InsertionIndex) {
    const NamedSortBlock<int> up("size", std::nullopt, false, ascending);
    const std::vector<int> rising = {1, 3, 5, 5, 7};
    const std::vector<int> falling = {7, 5, 5, 3, 1};
    // Among equal elements the index depends on what the block says about equals. Ascending is
    // false for 5 against 5, so the index stops before the run, after 1 and 3, giving 2. The
    // reversed block is true for equals, so in the falling list 7, 5 and 5 all count as before the
    // new 5, giving 3.
    EXPECT_EQ(tz::insertionIndex(rising, up, 5), 2);
    EXPECT_EQ(tz::insertionIndex(falling, up.reversed(), 5), 3);
    EXPECT_EQ(tz::insertionIndex(std::vector<int>{}, up, 5), 0);
    EXPECT_EQ(tz::insertionIndex(rising, up, 9), 5);
    // The equality block is null: finding the insertion index has to work with the sort block
    // alone.
    const NamedSortOrder<int> order("size", std::nullopt, false, nullptr, ascending);
    EXPECT_EQ(tz::insertionIndex(rising, order, 5), 2);
}

// Keyed by name, ordered by rank.
plat::NSComparisonResult byRank(const Item& a, const Item& b) {
    // Elements of equal rank come out as orderedSame even when their names differ, and this
    // creates the level runs that the lookups have to search by key.
    return a.rank < b.rank   ? plat::NSComparisonResult::orderedAscending
           : a.rank > b.rank ? plat::NSComparisonResult::orderedDescending
                             : plat::NSComparisonResult::orderedSame;
}

TEST(KeyedLookupsTest, SortedLookups) {
    // Indices 1 to 3 share rank 3, so the rank alone cannot tell b, c and d apart.
    const std::vector<Item> sorted = {{"a", 1}, {"b", 3}, {"c", 3}, {"d", 3}, {"e", 5}};
    struct Case {
        Item sample;
        std::optional<std::int64_t> isSortedBy;
        std::optional<std::int64_t> isStrictlySortedBy;
    };
    // The two expected columns differ for d alone. The first lookup goes through the level run and
    // finds the key at index 3, while the strict one lands on b at index 1, sees another key and
    // gives up. The sample e with rank 2 fails in both because the search goes to where rank 2
    // would stand, not to index 4.
    const Case cases[] = {
        {{"a", 1}, 0, 0},
        {{"d", 3}, 3, std::nullopt}, // level run: found wherever it stands; bisection gives b
        {{"b", 3}, 1, 1},
        {{"x", 3}, std::nullopt, std::nullopt}, // nobody in the run carries the key
        {{"e", 2}, std::nullopt, std::nullopt}, // a stale sample is not found
        {{"z", 9}, std::nullopt, std::nullopt}, // after every element
    };
    const auto before = [](const Item& a, const Item& b) { return a.rank < b.rank; };
    for (const auto& c : cases) {
        EXPECT_EQ(tz::indexOfKeyedElementIsSortedBy(sorted, byRank, c.sample), c.isSortedBy)
            << c.sample.description();
        EXPECT_EQ(tz::indexOfKeyedElementIsStrictlySortedBy(sorted, before, c.sample),
                  c.isStrictlySortedBy)
            << c.sample.description();
    }
    const std::vector<Item> none;
    EXPECT_FALSE(tz::indexOfKeyedElementIsSortedBy(none, byRank, Item{"a", 1}));
    EXPECT_FALSE(tz::indexOfKeyedElementIsStrictlySortedBy(none, before, Item{"a", 1}));
}

TEST(KeyedLookupsTest, KeyLookups) {
    const std::vector<Item> twice = {{"a", 1}, {"b", 0}, {"a", 2}};
    EXPECT_EQ(tz::firstIndexForKey(twice, "a"), 0);
    EXPECT_EQ(tz::indicesForKey(twice, "a"), (std::vector<std::int64_t>{0, 2}));
    EXPECT_FALSE(tz::firstIndexForKey(std::vector<Item>{}, "a"));
    EXPECT_TRUE(tz::indicesForKey(std::vector<Item>{}, "a").empty());

    EXPECT_TRUE(tz::makeLookupDictionary(std::vector<Item>{}).empty());
    const auto dictionary = tz::makeLookupDictionary(std::vector<Item>{{"a", 1}, {"b", 2}});
    EXPECT_EQ(dictionary.at("b").rank, 2);
    EXPECT_EQ(dictionary.count("a"), 1u);
}

TEST(KeyedLookupsTest, HashableDefaultsGoByKey) {
    using Set = std::unordered_set<Item, tz::ElementHash<Item>, tz::ElementEqual<Item>>;
    const Item a1{"a", 1};
    const Item a2{"a", 2};
    EXPECT_TRUE(tz::ElementEqual<Item>{}(a1, a2));
    EXPECT_EQ(tz::ElementHash<Item>{}(a1), tz::ElementHash<Item>{}(a2));
    // a2 has the same key as a1, so it is turned away and the set holds two elements.
    Set set = {a1, a2, {"b", 0}};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(tz::indicesForKey(set, "a").size(), 1u);
    // For a set the result is an optional iterator, hence the two dereferences. Rank 1 shows that
    // the first element with the key stayed.
    EXPECT_EQ((*tz::firstIndexForKey(set, "a"))->rank, 1);
    EXPECT_FALSE(tz::firstIndexForKey(set, "q"));
    // Text keys: canonical equivalence.
    EXPECT_TRUE(set.contains(Item{"a", 5}));
    EXPECT_TRUE(tz::ElementEqual<Item>{}(Item{"caf\u00e9", 0}, Item{"cafe\u0301", 0}));
}

using KeyedLookupsDeathTest = ::testing::Test;

// A repeated key ends the process instead of throwing, so the call runs in a child process and the
// text is matched against its error output. GoogleTest runs suites whose names end in DeathTest
// ahead of the others.
TEST_F(KeyedLookupsDeathTest, ARepeatedKeyStopsTheDictionary) {
    EXPECT_DEATH(tz::makeLookupDictionary(std::vector<Item>{{"a", 1}, {"a", 2}}),
                 "a key occurs twice");
}

} // namespace

// A keyed element with a hash of its own: sets of it use it, not the key.
namespace observable_test {
struct Tagged {
    std::string name;
    int tag = 0;
    const std::string& key() const { return name; }
    // Compares name and tag, so two elements with the same key can still be unequal.
    bool operator==(const Tagged&) const = default;
};
} // namespace observable_test

// Has to stand before the first use of ElementHash with this type, so the unnamed namespace is
// closed above and opened again below.
template <>
struct std::hash<observable_test::Tagged> {
    // Mixes in the same two fields that equality compares, so equal elements get equal hashes.
    std::size_t operator()(const observable_test::Tagged& t) const {
        return std::hash<std::string>{}(t.name) ^ static_cast<std::size_t>(t.tag);
    }
};

namespace {
TEST(KeyedLookupsTest, AnElementTypeMayBringItsOwnHash) {
    static_assert(std::is_same_v<tz::ElementHash<observable_test::Tagged>,
                                 std::hash<observable_test::Tagged>>);
    // Same key, different tags: with a hash of its own the type is also compared by its own
    // operator, not by key.
    EXPECT_FALSE(tz::ElementEqual<observable_test::Tagged>{}({"a", 1}, {"a", 2}));
}
} // namespace
