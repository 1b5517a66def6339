/*
 * Checks the helpers for unordered_map: building and merging from pairs, mapping, filtering,
 * swapping keys with values, and reading values in key order. The lenient merge lets a later pair
 * replace an earlier one, while the strict one throws SimpleError at the first key already held.
 * Because an unordered_map has no fixed iteration order, the tests compare whole maps, sort
 * results first, or check only what holds for any order.
 */
#include "tolvane/values/DictionaryExtensions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Map = std::unordered_map<std::string, int>;
using Pairs = std::vector<std::pair<std::string, int>>;

TEST(DictionaryTest, BuildAndMergeLaterPairsWin) {
    // The key "a" comes twice, and the later value 3 replaces 1.
    const auto d = tz::makeDictionary(Pairs{{"a", 1}, {"b", 2}, {"a", 3}});
    EXPECT_EQ(d, (Map{{"a", 3}, {"b", 2}}));
    Map x = {{"x", 1}};
    tz::merge(x, Pairs{{"x", 9}});
    EXPECT_EQ(x, (Map{{"x", 9}}));
    tz::merge(x, Pairs{});
    EXPECT_EQ(x, (Map{{"x", 9}}));
}

TEST(DictionaryTest, StrictMergeKeepsTheExistingValueAndNamesBoth) {
    Map d = {{"a", 1}};
    try {
        // Pairs are stored one by one until a key is already held. Here "b" goes in, "a" throws,
        // and "c" is never reached, so a caller that catches the error has a partly merged map.
        tz::merge_throwOnDuplicate(d, Pairs{{"b", 2}, {"a", 5}, {"c", 3}});
        FAIL() << "no error";
    } catch (const tz::SimpleError& error) {
        EXPECT_EQ(error.message(), "Key a already present. Existing value: 1, newValue: 5");
    }
    // Nothing is lost: the held value stays, earlier pairs stay, later ones are not stored.
    EXPECT_EQ(d, (Map{{"a", 1}, {"b", 2}}));
}

TEST(DictionaryTest, StrictMergeCatchesRepeatsInsideTheSequence) {
    Map d;
    try {
        // The first "k" is in the map by the time the second is looked at, so a repeat inside the
        // sequence counts as a duplicate even though the map began empty.
        tz::merge_throwOnDuplicate(d, Pairs{{"k", 1}, {"k", 2}});
        FAIL() << "no error";
    } catch (const tz::SimpleError& error) {
        EXPECT_EQ(error.message(), "Key k already present. Existing value: 1, newValue: 2");
    }
    EXPECT_EQ(d, (Map{{"k", 1}}));
    Map e = {{"z", 0}};
    tz::merge_throwOnDuplicate(e, Pairs{});
    tz::merge_throwOnDuplicate(e, Pairs{{"y", 1}});
    EXPECT_EQ(e, (Map{{"z", 0}, {"y", 1}}));
}

TEST(DictionaryTest, MapAndFilter) {
    const Map d = {{"a", 1}, {"b", 2}, {"c", 3}};
    EXPECT_EQ(tz::mapValues(d, [](int v) { return v * 10; }),
              (Map{{"a", 10}, {"b", 20}, {"c", 30}}));
    // The callback receives the whole entry and may return other types, so the result here is
    // keyed by int instead of string.
    const auto swapped =
        tz::mapPairs(d, [](const auto& entry) { return std::pair(entry.second, entry.first); });
    EXPECT_EQ(swapped, (std::unordered_map<int, std::string>{{1, "a"}, {2, "b"}, {3, "c"}}));
    const auto collapsed = tz::mapPairs(
        d, [](const auto& entry) { return std::pair(std::string("one"), entry.second); });
    // All three entries map to the key "one", so one entry remains. Which value it holds depends
    // on iteration order, so only the size is checked.
    EXPECT_EQ(collapsed.size(), 1u);
    // An exception from the callback reaches the caller. The lambda needs its written return type
    // because a body that only throws gives none to deduce.
    EXPECT_THROW(
        tz::mapPairs(d,
                     [](const auto&) -> std::pair<int, int> { throw std::runtime_error("bad"); }),
        std::runtime_error);
    EXPECT_EQ(tz::filterPairs(d, [](const auto& entry) { return entry.second > 1; }),
              (Map{{"b", 2}, {"c", 3}}));
    // filterPairs returns a new map, whereas filtering changes the map it is given, so the test
    // works on a copy.
    Map f = d;
    tz::filtering(f, [](const auto& entry) { return entry.first != "b"; });
    EXPECT_EQ(f, (Map{{"a", 1}, {"c", 3}}));
}

TEST(DictionaryTest, FilteringThatFailsLeavesEveryEntry) {
    Map d = {{"a", 1}, {"b", 2}, {"c", 3}};
    // The predicate rejects "a" and "c" and throws on "b". Erasing entries as they are judged
    // could lose "a" or "c" before "b" is reached, depending on iteration order, so nothing may be
    // removed until the predicate has answered for every entry.
    EXPECT_THROW(tz::filtering(d,
                               [](const auto& entry) {
                                   if (entry.first == "b")
                                       throw std::runtime_error("b");
                                   return false;
                               }),
                 std::runtime_error);
    EXPECT_EQ(d, (Map{{"a", 1}, {"b", 2}, {"c", 3}}));
}

TEST(DictionaryTest, SwapLookupAndSortedValues) {
    const Map sevens = {{"x", 7}, {"y", 7}, {"z", 7}};
    const auto swapped = tz::tzSwapValuesAndKeys(sevens);
    ASSERT_EQ(swapped.size(), 1u);
    // Three keys share the value 7, but the swapped map has room for one. Any of x, y or z may
    // survive, so the test asks only that it is one of the original keys.
    EXPECT_TRUE(sevens.contains(swapped.at(7)));
    auto keys = tz::keysForValue(sevens, 7);
    // keysForValue gives its keys in no promised order, so they are sorted before the comparison.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_TRUE(tz::keysForValue(sevens, 8).empty());
    const std::unordered_map<int, std::string> byNumber = {{3, "c"}, {1, "a"}, {2, "b"}};
    // The values follow the ascending keys 1, 2, 3, whatever order the map iterates in.
    EXPECT_EQ(tz::values_sortedByKey(byNumber), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(DictionaryTest, EmptyDictionariesGiveEmptyResults) {
    const Map empty;
    EXPECT_TRUE(tz::mapValues(empty, [](int v) { return v; }).empty());
    EXPECT_TRUE(tz::filterPairs(empty, [](const auto&) { return true; }).empty());
    EXPECT_TRUE(tz::tzSwapValuesAndKeys(empty).empty());
    EXPECT_TRUE(tz::values_sortedByKey(empty).empty());
}

} // namespace
