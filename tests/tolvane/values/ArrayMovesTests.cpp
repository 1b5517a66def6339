/*
 * Pins down how array elements are moved, removed, replaced and compared. A plain target index
 * counts positions after the moved elements have left, while an as-of-now index names a gap in the
 * array before the move; TzArrayMoveHelper converts between the two. Many of the functions change
 * the array passed in, so the tests copy a fixture, call, then check the array and the result. Bad
 * indexes end the process, whereas a throwing predicate leaves the array as it was.
 */
#include "tolvane/values/ArrayMoves.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using Indexes = std::vector<std::int64_t>;
using tz::TzArrayMoveHelper;

const Strings abcd = {"a", "b", "c", "d"};
const Strings abcde = {"a", "b", "c", "d", "e"};

TEST(ArrayMoveTest, SingleMovesInBothConventions) {
    // The flag picks how "to" is read. Moving 0 to 2 gives b, c, a, d when 2 is the final
    // position, but b, a, c, d when it is the gap before c, because taking out a shifts that gap
    // to 1. As of now, 4, the element count, is a valid target too.
    struct Case {
        std::int64_t from, to;
        bool asOfNow;
        Strings result;
        std::string moved;
    };
    const Case cases[] = {
        {0, 2, false, {"b", "c", "a", "d"}, "a"}, {0, 2, true, {"b", "a", "c", "d"}, "a"},
        {1, 2, true, {"a", "b", "c", "d"}, "b"},  {3, 0, true, {"d", "a", "b", "c"}, "d"},
        {1, 1, false, {"a", "b", "c", "d"}, "b"}, {1, 1, true, {"a", "b", "c", "d"}, "b"},
        {0, 4, true, {"b", "c", "d", "a"}, "a"},  {3, 0, false, {"d", "a", "b", "c"}, "d"},
    };
    for (const auto& c : cases) {
        Strings a = abcd;
        const auto moved =
            c.asOfNow ? tz::moveToIndexAsOfNow(a, c.from, c.to) : tz::moveToIndex(a, c.from, c.to);
        EXPECT_EQ(a, c.result) << c.from << " -> " << c.to << (c.asOfNow ? " as of now" : "");
        EXPECT_EQ(moved, c.moved);
    }
}

TEST(ArrayMoveTest, SeveralElementsKeepTheirOrder) {
    Strings a = abcde;
    // The moved elements come back highest index first, d before a, but enter the array in their
    // old order. Without indexes 0 and 3 the rest is b, c, e, and inserting at 1 gives b, a, d, c,
    // e.
    EXPECT_EQ(tz::moveToIndex(a, Indexes{3, 0}, 1), (Strings{"d", "a"}));
    EXPECT_EQ(a, (Strings{"b", "a", "d", "c", "e"}));
    Strings b = abcde;
    // One moved index, 0, lies below gap 2, so the gap becomes final index 1 and the outcome
    // equals the move above.
    EXPECT_EQ(tz::moveToIndexAsOfNow(b, Indexes{0, 3}, 2), (Strings{"d", "a"}));
    EXPECT_EQ(b, a);
    Strings c = abcde;
    EXPECT_TRUE(tz::moveToIndex(c, Indexes{}, 5).empty());
    EXPECT_EQ(c, abcde);
    Strings d = abcde;
    tz::moveToIndexAsOfNow(d, Indexes{1, 2}, 5);
    EXPECT_EQ(d, (Strings{"a", "d", "e", "b", "c"}));
}

TEST(ArrayMoveTest, IndexConversions) {
    EXPECT_EQ(TzArrayMoveHelper::toIndex_From_AsOfNowToIndex(2, Indexes{0, 3}), 1);
    EXPECT_EQ(TzArrayMoveHelper::asOfNowToIndex_From_ToIndex(1, Indexes{3, 0}), 2);
    // Several gaps can stand for one final index. With 0 and 1 taken out, gaps 0, 1 and 2 would
    // all lead to 0, and the lowest is the answer here.
    EXPECT_EQ(TzArrayMoveHelper::asOfNowToIndex_From_ToIndex(0, Indexes{0, 1}), 0);
    EXPECT_EQ(TzArrayMoveHelper::toIndex_From_AsOfNowToIndex(3, 1), 2);
    EXPECT_EQ(TzArrayMoveHelper::toIndex_From_AsOfNowToIndex(1, 3), 1);
    EXPECT_EQ(TzArrayMoveHelper::asOfNowToIndex_From_ToIndex(2, 1), 3);
    EXPECT_EQ(TzArrayMoveHelper::asOfNowToIndex_From_ToIndex(0, 1), 0);
    // For distinct valid indexes the two directions are inverse.
    for (std::int64_t from = 0; from < 5; ++from) {
        for (std::int64_t to = 0; to < 5; ++to) {
            // The round trip has to start from the final index: with from 1, gaps 1 and 2 both
            // mean final index 1, so a gap may not come back.
            const auto asOfNow = TzArrayMoveHelper::asOfNowToIndex_From_ToIndex(to, from);
            EXPECT_EQ(TzArrayMoveHelper::toIndex_From_AsOfNowToIndex(asOfNow, from), to);
        }
    }
    const Indexes from = {4, 1};
    for (std::int64_t to = 0; to <= 3; ++to) {
        const auto asOfNow = TzArrayMoveHelper::asOfNowToIndex_From_ToIndex(to, from);
        EXPECT_EQ(TzArrayMoveHelper::toIndex_From_AsOfNowToIndex(asOfNow, from), to);
    }
}

TEST(ArrayMoveDeathTest, BadIndexesStop) {
    Strings a = abcd;
    // A death statement runs in a child process, so a still holds four elements for the next
    // check. The text is a pattern searched for in the child's error output.
    EXPECT_DEATH(tz::moveToIndex(a, 4, 0), "fromIndex out of range");
    EXPECT_DEATH(tz::moveToIndex(a, 0, 4), "toIndex out of range");
    EXPECT_DEATH(tz::moveToIndexAsOfNow(a, 0, 5), "toIndexAsOfNow out of range");
    EXPECT_DEATH(tz::moveToIndex(a, Indexes{1, 1}, 0), "index given twice");
    // Taking out two of four elements leaves two, so the final index may be 2 at most.
    EXPECT_DEATH(tz::moveToIndex(a, Indexes{0, 1}, 3), "toIndex out of range");
    EXPECT_DEATH(tz::removeAtIndexes(a, Indexes{-1}), "index out of range");
}

TEST(ArrayRemoveTest, RemoveAtIndexes) {
    Strings a = {"a", "b", "c"};
    EXPECT_EQ(tz::removeAtIndexes(a, Indexes{0, 2}), (Strings{"c", "a"}));
    EXPECT_EQ(a, (Strings{"b"}));
}

TEST(ArrayRemoveTest, RemovalsByEquality) {
    const Strings xyx = {"x", "y", "x"};
    Strings a = xyx;
    EXPECT_EQ(tz::tzRemoveObjects(a, Strings{"x"}), 2);
    EXPECT_EQ(a, (Strings{"y"}));
    Strings b = xyx;
    EXPECT_EQ(tz::tzRemoveObjects_firstMatchesOnly(b, Strings{"x"}), 1);
    EXPECT_EQ(b, (Strings{"y", "x"}));
    Strings c = xyx;
    EXPECT_EQ(tz::tzRemoveObject_firstMatch(c, std::string("z")), std::nullopt);
    EXPECT_EQ(c, xyx);
    EXPECT_EQ(tz::tzRemoveObject_firstMatch(c, std::string("y")), 1);
    EXPECT_EQ(c, (Strings{"x", "x"}));
    Strings d = xyx;
    EXPECT_EQ(tz::remove(d, std::string("x")), "x");
    EXPECT_EQ(d, (Strings{"y", "x"}));
    EXPECT_EQ(tz::remove(d, std::string("q")), std::nullopt);
    EXPECT_EQ(tz::arrayRemoving(xyx, std::string("x")), (Strings{"y", "x"}));
}

TEST(ArrayRemoveTest, ElementsGivenTwiceAreRemovedOnce) {
    Strings a = {"x", "y", "x", "z"};
    EXPECT_EQ(tz::tzRemoveObjects(a, Strings{"x", "x"}), 2);
    EXPECT_EQ(a, (Strings{"y", "z"}));
    Strings b = {"x", "y", "x", "z"};
    // Repeating x does not reach its second match: the first x and the z go, and the later x
    // stays.
    EXPECT_EQ(tz::tzRemoveObjects_firstMatchesOnly(b, Strings{"x", "x", "z"}), 2);
    EXPECT_EQ(b, (Strings{"y", "x"}));
}

TEST(ArrayRemoveTest, FilteringKeepsTheArrayWhenThePredicateThrows) {
    std::vector<int> a = {1, 2, 3, 4};
    tz::filtering(a, [](int v) { return v % 2 == 0; });
    EXPECT_EQ(a, (std::vector<int>{2, 4}));
    std::vector<int> b = {1, 2, 3};
    EXPECT_THROW(tz::filtering(b,
                               [](int v) {
                                   if (v == 3)
                                       throw std::runtime_error("no");
                                   return false;
                               }),
                 std::runtime_error);
    EXPECT_EQ(b, (std::vector<int>{1, 2, 3}));
}

struct Item {
    int id;
    std::string name;
    bool operator==(const Item&) const = default;
};

TEST(ArrayReplaceTest, ReplaceOrAppend) {
    std::vector<int> a = {1, 5, 6};
    tz::replaceOrAppend(a, 9, [](int v) { return v > 2; });
    EXPECT_EQ(a, (std::vector<int>{1, 9, 6}));
    tz::replaceOrAppend(a, 7, [](int v) { return v > 100; });
    EXPECT_EQ(a, (std::vector<int>{1, 9, 6, 7}));
    EXPECT_THROW(tz::replaceOrAppend(a, 0, [](int) -> bool { throw std::runtime_error("x"); }),
                 std::runtime_error);
    EXPECT_EQ(a, (std::vector<int>{1, 9, 6, 7}));

    std::vector<Item> items = {{1, "one"}, {2, "two"}};
    // A member pointer selects what is compared. The first call matches id 2, the second matches
    // the name one and so turns id 1 into 3, and id 4 finds no match and is appended.
    tz::replaceOrAppendFirstMatchingKeyPath(items, Item{2, "TWO"}, &Item::id);
    tz::replaceOrAppendFirstMatchingKeyPath(items, Item{3, "one"}, &Item::name);
    tz::replaceOrAppendFirstMatchingID(items, Item{4, "four"});
    EXPECT_EQ(items, (std::vector<Item>{{3, "one"}, {2, "TWO"}, {4, "four"}}));
    tz::replaceOrAppendFirstMatchingID(items, Item{4, "vier"});
    EXPECT_EQ(items.back(), (Item{4, "vier"}));
    EXPECT_EQ(items.size(), 3u);
}

TEST(ArrayInsertionsTest, InsertionsComparedToNewerVersion) {
    const auto [indexes, inserted] =
        tz::insertionsComparedTo(Strings{"a", "b"}, Strings{"x", "a", "y", "b", "z"});
    // The indexes refer to the newer list. x differs from a and counts as inserted, a matches, y
    // differs from b, b matches, and z comes after the older list has run out.
    EXPECT_EQ(indexes, (Indexes{0, 2, 4}));
    EXPECT_EQ(inserted, (Strings{"x", "y", "z"}));
    const auto none = tz::insertionsComparedTo(Strings{"a", "b"}, Strings{});
    EXPECT_TRUE(none.first.empty());
    EXPECT_TRUE(none.second.empty());
    const auto all = tz::insertionsComparedTo(Strings{}, Strings{"x", "y"});
    EXPECT_EQ(all.first, (Indexes{0, 1}));
    EXPECT_EQ(all.second, (Strings{"x", "y"}));
    // A removed element makes every later one count as inserted.
    const auto removed = tz::insertionsComparedTo(Strings{"a", "b", "c"}, Strings{"a", "c"});
    EXPECT_EQ(removed.first, (Indexes{1}));
}

} // namespace
