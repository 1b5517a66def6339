/*
 * Covers four small groups of helpers: random strings drawn from a pool of characters, integer
 * loads from unaligned bytes, quoting and length guards for substrings, and localized comparison
 * of optional strings. Lengths of text are counted in whole characters, so flags and combining
 * marks serve as test data. The raw-pointer loads take the offset as given, while the forms taking
 * a byte container return an empty optional when the value would not fit.
 */
#include "tolvane/text/RandomStrings.hpp"
#include "tolvane/text/SubstringHelpers.hpp"
#include "tolvane/text/UnalignedLoads.hpp"

#include "platform/runtime/Random.hpp"
#include "platform/runtime/Unicode.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using plat::ComparisonResult;
using Strings = std::vector<std::string>;

TEST(RandomStrings, DrawsFromThePool) {
    // A fixed seed makes the counts below the same on each run. The generator is declared before
    // the override that refers to it and is therefore destroyed after it.
    plat::SeededRandomNumberGenerator generator(42);
    plat::ScopedRandomOverride seeded(generator);
    const std::string pool = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    const std::string text = tz::randomBase32(32000);
    ASSERT_EQ(text.size(), 32000u);
    std::map<char, int> counts;
    for (const char c : text) {
        ASSERT_NE(pool.find(c), std::string::npos) << c;
        ++counts[c];
    }
    // A letter that was never drawn would have no entry in the map, and the loop below would pass
    // over it, so the number of entries is checked first.
    ASSERT_EQ(counts.size(), 32u);
    // The deviation is the square root of 32000 * 1/32 * 31/32, about 31.1, and six of those are
    // about 187, rounded up to 190.
    for (const auto& [c, n] : counts) // 1000 expected each; six standard deviations
        EXPECT_NEAR(n, 1000, 190) << c;
    // The cast matters because isalnum is undefined for a negative char value.
    for (const char c : tz::tzRandomAlphanumericString(500))
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
    for (const char c : tz::tzRandomLowercaseString(200))
        EXPECT_TRUE(c >= 'a' && c <= 'z');
    for (const char c : tz::tzRandomUpperaseString(200))
        EXPECT_TRUE(c >= 'A' && c <= 'Z');
}

TEST(RandomStrings, LengthsAndWholeCharacters) {
    EXPECT_EQ(tz::tzRandomAlphanumericString("x", 5), "xxxxx");
    // An empty pool is accepted only as long as nothing has to be drawn from it.
    EXPECT_EQ(tz::tzRandomAlphanumericString("", 0), "");
    EXPECT_EQ(tz::randomBase32(0), "");
    // A pool of two characters: a flag made of two scalars, and an e with a combining accent.
    // Drawing single scalars would tear them apart, and the count of 50 characters would no longer
    // hold.
    const std::string flags = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"
                              "e\xCC\x81";
    const std::string drawn = tz::tzRandomAlphanumericString(flags, 50);
    EXPECT_EQ(plat::unicode::characterCount(drawn), 50u);
    EXPECT_EQ(tz::tzRandomAlphanumericString(10).size(), 10u);
}

TEST(RandomStringsDeathTest, BadArgumentsStop) {
    EXPECT_DEATH(tz::tzRandomAlphanumericString("", 1), "the letter pool must not be empty");
    EXPECT_DEATH(tz::randomBase32(-1), "length must not be negative");
}

TEST(UnalignedLoads, BothByteOrdersAtOddAddresses) {
    // The array is aligned to 8 bytes, so the address one past its start is certain to be odd.
    alignas(8) const std::uint8_t storage[] = {0xFF, 0x12, 0x34, 0x56, 0x78, 0x9A};
    const std::uint8_t* odd = storage + 1;
    EXPECT_EQ(tz::load_unaligned_bigEndian<std::uint32_t>(odd, 0), 0x12345678u);
    EXPECT_EQ(tz::load_unaligned<std::uint32_t>(odd, 0), 0x78563412u);
    EXPECT_EQ(tz::load_unaligned_bigEndian<std::uint16_t>(odd, 2), 0x5678u);
    EXPECT_EQ(tz::load_unaligned<std::uint16_t>(odd, 2), 0x7856u);
    // The bytes FF 12 form 65298 unsigned, and as a signed 16-bit value that is 65298 - 65536 =
    // -238.
    EXPECT_EQ(tz::load_unaligned_bigEndian<std::int16_t>(storage, 0), std::int16_t(-238));
    // Offset 4 from the odd address is the last byte of the array. With one byte there is no order
    // to choose.
    EXPECT_EQ(tz::load_unaligned<std::uint8_t>(odd, 4), 0x9Au);
    const std::uint8_t eight[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(tz::load_unaligned_bigEndian<std::uint64_t>(eight, 0), 0x0102030405060708u);
    EXPECT_EQ(tz::load_unaligned<std::uint64_t>(eight, 0), 0x0807060504030201u);
}

TEST(UnalignedLoads, CheckedFormsStayInsideTheBytes) {
    const std::vector<std::uint8_t> bytes{0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(tz::load_unaligned_bigEndian<std::uint32_t>(bytes, 0), 0x12345678u);
    EXPECT_EQ(tz::load_unaligned<std::uint16_t>(bytes, 2), 0x7856u);
    // Four bytes from offset 1 would end at 5, past the 4 available, so nothing is read.
    EXPECT_EQ(tz::load_unaligned_bigEndian<std::uint32_t>(bytes, 1), std::nullopt);
    EXPECT_EQ(tz::load_unaligned<std::uint16_t>(bytes, 3), std::nullopt);
    EXPECT_EQ(tz::load_unaligned<std::uint8_t>(bytes, 4), std::nullopt);
    EXPECT_EQ(tz::load_unaligned<std::uint8_t>(bytes, -1), std::nullopt);
    // Adding the size of the value to this offset would overflow, so a bounds check must not rely
    // on that sum.
    EXPECT_EQ(tz::load_unaligned<std::uint64_t>(bytes, INT64_MAX), std::nullopt);
    EXPECT_EQ(tz::load_unaligned<std::uint8_t>(std::span<const std::uint8_t>{}, 0), std::nullopt);
}

TEST(SubstringHelpers, QuotingAndGuards) {
    EXPECT_EQ(tz::q("abc"), "\"abc\"");
    EXPECT_EQ(tz::wrapInQuotes("abc"), "\"abc\"");
    EXPECT_EQ(tz::j("abc"), "'abc'");
    EXPECT_EQ(tz::wrapIn("abc", "*"), "*abc*");
    EXPECT_EQ(tz::wrapIn("abc", "(", ")"), "(abc)");
    // The limit itself is enough: three characters pass a limit of 3, two do not.
    EXPECT_EQ(tz::substringWhenMoreThan("abc", 3), "abc");
    EXPECT_EQ(tz::substringWhenMoreThan("ab", 3), std::nullopt);
    // The flag is eight bytes and two scalars but one character, so it falls short of 2.
    EXPECT_EQ(tz::substringWhenMoreThan("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 2), std::nullopt);
    EXPECT_EQ(tz::substringWhenNotEmpty(""), std::nullopt);
    EXPECT_EQ(tz::substringWhenNotEmpty("x"), "x");
}

TEST(SubstringHelpers, LozengeSplitAndCopies) {
    // Holds two symbols that differ only in their middle byte, 97 against 96. The split cuts at
    // the first kind, drops the empty pieces at the start and between the doubled ones, and leaves
    // the other inside its piece.
    const std::string text = "\xE2\x97\x8A"
                             "a\xE2\x97\x8A\xE2\x97\x8A"
                             "b\xE2\x96\x8A"
                             "c";
    EXPECT_EQ(tz::makeStrings(tz::substringSplitByD(text)), (Strings{"a", "b\xE2\x96\x8A"
                                                                          "c"}));
    EXPECT_EQ(tz::makeStrings({}), Strings{});
}

TEST(SubstringHelpers, OptionalComparisons) {
    using Opt = std::optional<std::string>;
    const Opt none;
    EXPECT_EQ(tz::localizedCompare(none, none), ComparisonResult::orderedSame);
    // An absent string sorts before a present one, and two absent ones are equal. The yes-or-no
    // helpers below follow the same order.
    EXPECT_EQ(tz::localizedCompare(none, Opt("a")), ComparisonResult::orderedAscending);
    EXPECT_EQ(tz::localizedCompare(Opt("a"), none), ComparisonResult::orderedDescending);
    EXPECT_EQ(tz::localizedCompare(Opt("a"), Opt("b")), ComparisonResult::orderedAscending);
    EXPECT_TRUE(tz::isLocalizedSame(none, none));
    EXPECT_FALSE(tz::isLocalizedSame(none, Opt("a")));
    EXPECT_TRUE(tz::isLocalizedAscending(none, Opt("a")));
    EXPECT_FALSE(tz::isLocalizedAscending(none, none));
    EXPECT_TRUE(tz::isLocalizedDescending(Opt("a"), none));
    EXPECT_FALSE(tz::isLocalizedDescending(none, Opt("a")));
    EXPECT_TRUE(tz::isLocalizedCaseInsensitiveSame(Opt("Apple"), Opt("apple")));
    EXPECT_FALSE(tz::isLocalizedSame(Opt("Apple"), Opt("apple")));
    // By byte value "B" comes before "a", so this holds only because case is ignored.
    EXPECT_TRUE(tz::isLocalizedCaseInsensitiveAscending(Opt("apple"), Opt("Banana")));
    EXPECT_TRUE(tz::isLocalizedCaseInsensitiveDescending(Opt("x"), none));
    EXPECT_EQ(tz::localizedCaseInsensitiveCompare(none, none), ComparisonResult::orderedSame);
}

} // namespace
