/*
 * Exercises a set of bits of a given size kept in 64-bit words: single-bit edits, operators, runs,
 * text forms and JSON. Bit 0 is the lowest bit of word 0, and the size decides which bits of the
 * last word are in use. Factories and helpers build a set, and the tests then compare its words
 * and its size separately. Bad text given to a setter leaves the set unchanged, bad JSON throws,
 * and caller errors end the process.
 */
#include "tolvane/values/BitSet.hpp"

#include "platform/runtime/JSONCoding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tz::BitSet;

namespace {

BitSet withBits(std::int64_t size, std::initializer_list<std::int64_t> bits) {
    BitSet set(size);
    for (auto bit : bits)
        set.set(bit);
    return set;
}

std::string json(const BitSet& set) {
    // The string copies the characters before the temporary encoded data is destroyed.
    return std::string(plat::JSONEncoder().encode(set).asStringView());
}

BitSet decoded(const std::string& text) {
    return plat::JSONDecoder().decode<BitSet>(plat::Data::fromString(text));
}

} // namespace

TEST(BitSet, SizesWordsAndWholeSetTests) {
    BitSet s64(64);
    EXPECT_EQ(s64.words(), std::vector<std::uint64_t>{0});
    EXPECT_EQ(s64.description(), std::string(64, '0'));
    BitSet s65(65);
    s65.setAll();
    // The second word is 1, not all ones: setAll() leaves the 63 unused bits clear.
    EXPECT_EQ(s65.words(), (std::vector<std::uint64_t>{~0ull, 1}));
    EXPECT_TRUE(s65.all1());
    EXPECT_EQ(s65.cardinality(), 65);
    s65.clear(64);
    EXPECT_FALSE(s65.all1());
    EXPECT_TRUE(s65.any1());
    s65.clearAll();
    EXPECT_TRUE(s65.all0());
    BitSet one(1);
    EXPECT_TRUE(one.flip(0));
    EXPECT_FALSE(one.flip(0));
    one[0] = true;
    EXPECT_TRUE(one[0]);
    EXPECT_EQ(BitSet::fromValue(std::uint8_t{5}).size(), 8);
    EXPECT_EQ(BitSet::fromValue(std::uint16_t{5}).size(), 16);
    EXPECT_EQ(BitSet::fromValue(std::uint32_t{5}).size(), 32);
    EXPECT_EQ(BitSet::fromValue(std::uint64_t{5}).size(), 64);
    EXPECT_EQ(BitSet::allZeros().size(), 64);
}

TEST(BitSet, Operators) {
    struct Case {
        const char* name;
        BitSet result;
        std::int64_t size;
        std::vector<std::uint64_t> words;
    };
    // Shifts and ~ cut the result to the size: 0x81 << 1 would be 0x102 and keeps 0x02, and ~ of 4
    // zero bits is 0xf. Shifts carry between words, so bit 63 moves to bit 0 of word 1, and a
    // shift of 140 is past all 70 bits and leaves zeros.
    const std::vector<Case> cases = {
        {"10 | 20", BitSet(10) | BitSet(20), 20, {0}},
        {"20 | 10 (same words: the right one copied)", BitSet(20) | BitSet(10), 10, {0}},
        {"100 | 10", BitSet(100) | BitSet(10), 100, {0, 0}},
        {"10 & 100", BitSet(10) & BitSet(100), 100, {0, 0}},
        {"~ of 4 bits", ~BitSet(4), 4, {0xf}},
        {"0x81 << 1", BitSet::fromValue(std::uint8_t{0x81}) << 1, 8, {0x02}},
        {"0x81 >> 1", BitSet::fromValue(std::uint8_t{0x81}) >> 1, 8, {0x40}},
        {"bit 63 of 70 << 1", withBits(70, {63}) << 1, 70, {0, 1}},
        {"word 1 of 70 >> 64", withBits(70, {64, 66}) >> 64, 70, {0b101, 0}},
        {"70 << 140 clears all", withBits(70, {1, 65}) << 140, 70, {0, 0}},
        {"negative shifts the other way", BitSet::fromValue(std::uint8_t{0x81}) << -1, 8, {0x40}},
        {"5 ^ 3", BitSet::fromValue(std::uint8_t{5}) ^ BitSet::fromValue(std::uint8_t{3}), 8, {6}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.size(), c.size) << c.name;
        EXPECT_EQ(c.result.words(), c.words) << c.name;
    }
    // | of sets with the same words but different sizes leaves bits above the result's size.
    const auto high = withBits(20, {15}) | BitSet(10);
    EXPECT_EQ(high.size(), 10);
    EXPECT_EQ(high.words()[0], 1u << 15);
    // Equality and hashing ignore the size.
    EXPECT_EQ(BitSet(60), BitSet(64));
    EXPECT_EQ(std::hash<BitSet>{}(BitSet(60)), std::hash<BitSet>{}(BitSet(64)));
    // 65 bits need a second word, so these differ although no bit is set in either.
    EXPECT_NE(BitSet(60), BitSet(65));
}

TEST(BitSet, RunsAndTexts) {
    // A run is its value with its first and last index, both inclusive: bits 2 to 4 are true, and
    // the closing run ends at 5, the last bit of 6.
    EXPECT_EQ(withBits(6, {2, 3, 4}).continuousRanges(),
              (std::vector<BitSet::Run>{{false, 0, 1}, {true, 2, 4}, {false, 5, 5}}));
    EXPECT_EQ(BitSet(1).continuousRanges(), (std::vector<BitSet::Run>{{false, 0, 0}}));
    EXPECT_EQ(withBits(3, {2}).continuousRanges(),
              (std::vector<BitSet::Run>{{false, 0, 1}, {true, 2, 2}}));

    struct TextCase {
        BitSet set;
        std::string description;
        std::string bitCode;
        std::string hexCode;
    };
    // The 70-bit case tells the texts apart. The description starts with word 0, highest bit
    // first, so bit 0 ends the first 64 digits and 6 digits follow; the bit code writes the whole
    // set highest bit first. The hex code gives the 6 bits of the top word two digits, while a top
    // word in full use is not padded, so 255 in 64 bits is ff.
    const std::vector<TextCase> cases = {
        {BitSet::fromValue(std::uint8_t{5}), "00000101", "00000101", "05"},
        {withBits(70, {0}), std::string(63, '0') + "1" + "000000", std::string(69, '0') + "1",
         "00" + std::string(15, '0') + "1"},
        {BitSet::fromValue(std::uint16_t{0xab}), "0000000010101011", "0000000010101011", "00ab"},
        {BitSet::fromValue(std::uint64_t{255}), std::string(56, '0') + "11111111",
         std::string(56, '0') + "11111111", "ff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.set.description(), c.description);
        EXPECT_EQ(c.set.makeBitCodeString(), c.bitCode);
        EXPECT_EQ(c.set.makeHexCodeString(), c.hexCode);
    }
    BitSet big(192);
    big.set(0);
    big.set(65);
    big.set(128);
    big.set(129);
    EXPECT_EQ(big.makeHexCodeString(),
              "3" + std::string(15, '0') + "1" + std::string(15, '0') + "2");
    EXPECT_EQ(BitSet::fromValue(std::uint8_t{5}).hexDescription(), "BitSet(8 bits: 05)");
    EXPECT_EQ(tz::bitsToString(5, 4), "0101");
    EXPECT_EQ(tz::bitsToString(1, 70), std::string(69, '0') + "1");
}

TEST(BitSet, ReadsBitAndHexCodes) {
    // Each digit counts towards the size, leading zeros included, and the last digit is bit 0.
    const auto bits = BitSet::fromBitCoded("0101");
    EXPECT_EQ(bits.size(), 4);
    EXPECT_EQ(bits.words(), std::vector<std::uint64_t>{0b0101});
    EXPECT_TRUE(bits[0] && bits[2] && !bits[1]);
    const auto hex = BitSet::fromHexCoded("0f");
    EXPECT_EQ(hex.size(), 8);
    EXPECT_EQ(hex.words(), std::vector<std::uint64_t>{15});
    EXPECT_EQ(hex.makeHexCodeString(), "0f");
    EXPECT_EQ(BitSet::fromHexCoded("AB").words(), std::vector<std::uint64_t>{0xab});
    // A digit outside the base, a sign alone, a negative number and a value too large are refused,
    // and the old words and size stay.
    for (const char* bad : {"012", "+", "-1", "x",
                            "10000000000000000000000000000000000000000000000000"
                            "000000000000000"}) {
        BitSet set = BitSet::fromValue(std::uint8_t{9});
        set.setToBitCoded(bad);
        EXPECT_EQ(set.words(), std::vector<std::uint64_t>{9}) << bad;
        EXPECT_EQ(set.size(), 8);
    }
    BitSet set = BitSet::fromValue(std::uint8_t{9});
    set.setToBitCoded("+11");
    EXPECT_EQ(set.words(), std::vector<std::uint64_t>{3});
    set.setToHexCoded("fg");
    EXPECT_EQ(set.words(), std::vector<std::uint64_t>{3});
    // A code that is no number leaves the zero words of its size.
    EXPECT_EQ(BitSet::fromBitCoded("0a").words(), std::vector<std::uint64_t>{0});
    // Groups are counted from the right, so the short one comes first, and a text that divides
    // evenly gets no leading separator.
    EXPECT_EQ(tz::splitJoined_bs("1234567", 3, " "), "1 234 567");
    EXPECT_EQ(tz::splitJoined_bs("101100111", 4, "_"), "1_0110_0111");
    EXPECT_EQ(tz::splitJoined_bs("123456", 3, " "), "123 456");
    EXPECT_EQ(tz::splitJoined_bs("", 3, " "), "");
    EXPECT_EQ(tz::splitJoined_bs("123", -1, " "), "");
}

TEST(BitSet, CodedForm) {
    const auto five = BitSet::fromValue(std::uint8_t{5});
    EXPECT_EQ(json(five), R"({"size":8,"words":[5]})");
    const auto read = decoded(R"({"size":8,"words":[5]})");
    EXPECT_EQ(read.size(), 8);
    EXPECT_TRUE(read[0] && read[2]);
    EXPECT_EQ(read.words(), std::vector<std::uint64_t>{5});
    // Bits above the size stay as decoded.
    EXPECT_EQ(decoded(R"({"size":4,"words":[255]})").words(), std::vector<std::uint64_t>{255});
    EXPECT_EQ(decoded(R"({"size":70,"words":[1]})").words().size(), 1u);

    struct Bad {
        const char* text;
        plat::DecodingError::Kind kind;
    };
    // A bad size or word count gives dataCorrupted, a missing key gives keyNotFound, and a string
    // in place of a number gives typeMismatch.
    const std::vector<Bad> bad = {
        {R"({"size":0,"words":[5]})", plat::DecodingError::Kind::dataCorrupted},
        {R"({"size":-3,"words":[5]})", plat::DecodingError::Kind::dataCorrupted},
        {R"({"size":8,"words":[]})", plat::DecodingError::Kind::dataCorrupted},
        {R"({"size":8,"words":[1,2,3]})", plat::DecodingError::Kind::dataCorrupted},
        {R"({"size":8})", plat::DecodingError::Kind::keyNotFound},
        {R"({"size":"8","words":[1]})", plat::DecodingError::Kind::typeMismatch},
    };
    for (const auto& b : bad) {
        try {
            decoded(b.text);
            // Without this a text that decodes would pass unnoticed, as the check sits in the
            // handler.
            ADD_FAILURE() << b.text << " decoded";
        } catch (const plat::DecodingError& error) {
            EXPECT_EQ(error.kind(), b.kind) << b.text << ": " << error.what();
        }
    }
    // A set the decoder refused could never have reached the operations that stop on it.
    const auto ok = decoded(R"({"size":65,"words":[1,1]})");
    // Bits 0 and 64 are set and 1 to 63 are not. Inverting clears bit 64 and leaves the unused
    // bits of the second word at zero.
    EXPECT_FALSE(ok.all1());
    EXPECT_EQ((~ok).words()[1], 0u);
}

TEST(BitSetDeathTest, CallerErrorsStop) {
    EXPECT_DEATH(BitSet(0), "size of at least 1");
    BitSet s64(64);
    EXPECT_DEATH(s64.set(64), "outside 0..<64");
    EXPECT_DEATH((void)s64[-1], "outside 0..<64");
    // An empty code has zero digits and so asks for size 0.
    EXPECT_DEATH(BitSet::fromBitCoded(""), "size of at least 1");
    EXPECT_DEATH(tz::bitsToString(1, 0), "length of at least 1");
    EXPECT_DEATH(tz::splitJoined_bs("12", 0, " "), "group length other than 0");
}
