/*
 * Exercises an array of bools packed into 64-bit words, together with the count of its true
 * elements. Arrays are built by repetition, from lists, from integers or by appending, then edited
 * in place, and the tests check the elements, cardinality() and sometimes the raw words, since the
 * three have to stay in step. Caller errors such as an index out of range end the process.
 */
#include "tolvane/values/BitArray.hpp"

#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

using tz::BitArray;

namespace {

// Appending adds words as they are needed, so 64 elements take one word, where the repeating
// constructor makes two.
BitArray appendedTrue(int n) {
    BitArray array;
    for (int i = 0; i < n; ++i)
        array.append(true);
    return array;
}

} // namespace

TEST(BitArray, RepeatedValueWordsAndCounts) {
    struct Case {
        std::int64_t count;
        bool value;
        std::int64_t cardinality;
        std::vector<std::int64_t> words;
    };
    // The constructor makes count / 64 + 1 words, hence one for 0 elements and two for 64. For 70
    // true elements the second word holds the remaining 6 bits, 0x3f.
    const std::vector<Case> cases = {
        {0, true, 0, {0}},       {0, false, 0, {0}},
        {64, true, 64, {-1, 0}}, // one more word than needed
        {70, false, 0, {0, 0}},  {70, true, 70, {-1, 0x3f}},
        {3, true, 3, {0x7}},
    };
    for (const auto& c : cases) {
        const BitArray array(c.count, c.value);
        EXPECT_EQ(array.count(), c.count);
        EXPECT_EQ(array.cardinality(), c.cardinality);
        EXPECT_EQ(array.words(), c.words) << c.count << " " << c.value;
    }
    // Equal to the same elements appended, and hashing alike, though the words differ.
    const BitArray built(64, true);
    const BitArray appended = appendedTrue(64);
    EXPECT_EQ(appended.words().size(), 1u);
    EXPECT_EQ(built, appended);
    EXPECT_EQ(std::hash<BitArray>{}(built), std::hash<BitArray>{}(appended));
    EXPECT_NE(BitArray(3, true), BitArray({true, true, false}));
}

TEST(BitArray, ConstructionFromSequencesAndIntegers) {
    const std::vector<bool> values = {true, false, true};
    EXPECT_EQ(BitArray(values), BitArray({true, false, true}));
    // A nonzero integer, -1 included, counts as true.
    const auto fromInts = BitArray::fromIntRepresentation({0, 5, -1, 0});
    EXPECT_EQ(fromInts, BitArray({false, true, true, false}));
    EXPECT_EQ(fromInts.cardinality(), 2);
    EXPECT_EQ(BitArray().description(), "[]");
    EXPECT_EQ(BitArray({true, false, true}).description(), "[true, false, true]");
    // first() gives an optional, so this checks that it is empty; the next line compares with
    // false because an optional holding false would itself test as true.
    EXPECT_FALSE(BitArray().first());
    EXPECT_EQ(BitArray({false, true}).first(), false);
    EXPECT_EQ(BitArray({false, true}).last(), true);
}

TEST(BitArray, WritesMoveCardinalityByTheChangeOnly) {
    BitArray array({true, false, false});
    // Writing true over true has to leave the count at 1.
    array[0] = true;
    EXPECT_EQ(array.cardinality(), 1);
    array[1] = true;
    EXPECT_EQ(array.cardinality(), 2);
    array[0] = false;
    EXPECT_EQ(array.cardinality(), 1);
    EXPECT_EQ(array, BitArray({false, true, false}));
    // Element 64 of 65 is bit 0 of the second word.
    BitArray long65(65, false);
    long65[64] = true;
    EXPECT_EQ(long65.words()[1], 1);
    EXPECT_EQ(long65.words()[0], 0);
}

TEST(BitArray, InsertRemoveAndTheDroppedBit) {
    BitArray array({true, false});
    array.insert(true, 2); // at count: appends
    array.insert(false, 0);
    EXPECT_EQ(array, BitArray({false, true, false, true}));
    EXPECT_EQ(array.removeAtIndex(1), true);
    EXPECT_EQ(array, BitArray({false, false, true}));
    EXPECT_EQ(array.removeLast(), true);
    // The dropped bit was cleared: appending false leaves the cardinality at 0.
    array.append(false);
    EXPECT_EQ(array.cardinality(), 0);
    EXPECT_EQ(array.words()[0], 0);
    BitArray empty;
    EXPECT_FALSE(empty.removeLast());
    EXPECT_EQ(empty.count(), 0);
    BitArray full(130, true);
    // Clearing leaves no words at all, unlike BitArray(0, true) with its one zero word, so the
    // append below has to work from an empty word list.
    full.removeAll(true);
    EXPECT_TRUE(full.isEmpty());
    EXPECT_EQ(full.cardinality(), 0);
    EXPECT_TRUE(full.words().empty());
    full.append(true);
    EXPECT_EQ(full, BitArray({true}));
}

TEST(BitArray, SlicesSwapsPartitionAndIteration) {
    BitArray array({true, false, true, true, false});
    EXPECT_EQ(array.slice(1, 4), BitArray({false, true, true}));
    array.replaceSlice(0, 2, BitArray({false, true}));
    EXPECT_EQ(array, BitArray({false, true, true, true, false}));
    array.swapAt(0, 4);
    array.swapAt(2, 2);
    EXPECT_EQ(array.cardinality(), 3);
    // Elements that are true go to the end; the first part keeps its order.
    BitArray mixed({true, false, true, false, false});
    // The pivot is the index of the first element that matches: three are false, so it is 3.
    const auto pivot = mixed.partition([](bool b) { return b; });
    EXPECT_EQ(pivot, 3);
    EXPECT_EQ(mixed, BitArray({false, false, false, true, true}));

    auto iterator = array.makeIterator();
    array.append(true); // the iterator keeps its copy
    std::vector<bool> seen;
    while (auto value = iterator.next())
        seen.push_back(*value);
    EXPECT_EQ(seen.size(), 5u);
    std::vector<bool> ranged(array.begin(), array.end());
    EXPECT_EQ(ranged.size(), 6u);
    EXPECT_EQ(array.underestimatedCount(), 6);
    EXPECT_EQ(array.index(1, 3), 4);
    EXPECT_EQ(array.distance(1, 4), 3);
}

TEST(BitArrayDeathTest, CallerErrorsStop) {
    EXPECT_DEATH(BitArray(-1, false), "Can't construct BitArray with count < 0");
    BitArray array({true, false});
    // The count itself is a valid insert position, so 3 is the first one too high for two
    // elements. The parentheses are escaped because the text is a regular expression.
    EXPECT_DEATH(array.insert(true, 3), "Index out of range \\(3\\)");
    EXPECT_DEATH(array.insert(true, -1), "Index out of range \\(-1\\)");
    EXPECT_DEATH((void)array[2], "Index out of range \\(2\\)");
    EXPECT_DEATH(array[5] = true, "Index out of range \\(5\\)");
    EXPECT_DEATH(array.removeAtIndex(2), "Index out of range \\(2\\)");
    EXPECT_DEATH(array.swapAt(0, 2), "Index out of range \\(2\\)");
    // An empty pattern matches whatever is printed, so just the exit is checked.
    EXPECT_DEATH(array.slice(1, 3), "");
    EXPECT_DEATH(array.index(1, -1), "negative amount");
    EXPECT_DEATH(array.distance(2, 1), "end come before start");
}
