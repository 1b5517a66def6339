/*
 * Checks the helpers on plain sequences of Unicode values and the struct that wraps such a
 * sequence. The helpers strip selectors, joiners and skin tones, and the predicates behind them
 * are tested at the edges of their ranges. The struct is read from hexadecimal or ordinary text,
 * written back in several forms, ordered, hashed and coded as JSON. Values that are not valid
 * characters get special attention, because reading and writing treat them differently.
 */
#include "emojis/sources/UInt32sHelpers.hpp"
#include "emojis/sources/UInt32sStruct.hpp"
#include "platform/runtime/JSONCoding.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

namespace emojis {
namespace {

using V = std::vector<std::uint32_t>;

TEST(ScalarSequences, NormalizeAndBannedTests) {
    struct Case {
        V input;
        V normalized;
    };
    // Covers both selectors, FE0E and FE0F, the joiner 200D, a sequence with nothing to remove and
    // the empty one.
    const Case cases[] = {
        {{0x2764, 0xFE0F}, {0x2764}},
        {{0x1F468, 0x200D, 0x1F4BB}, {0x1F468, 0x1F4BB}},
        {{0x263A, 0xFE0E}, {0x263A}},
        {{0x1F600}, {0x1F600}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalize(c.input), c.normalized);
        // The three helpers must agree: a sequence is normalized exactly when it has no banned
        // value, which is when normalize returns it unchanged. The empty sequence counts as
        // normalized.
        const bool changed = c.input != c.normalized;
        EXPECT_EQ(isNormalized(c.input), !changed);
        EXPECT_EQ(anyBanned(c.input), changed);
    }
}

TEST(ScalarSequences, SkinTonesAndRegionalIndicators) {
    EXPECT_EQ(removeSkinTones({0x1F44D, 0x1F3FD}), V{0x1F44D});
    // The skin tones run from 1F3FB to 1F3FF. Their direct neighbours 1F3FA and 1F400 must stay,
    // so an off-by-one at either end shows up.
    EXPECT_EQ(removeSkinTones({0x1F3FA, 0x1F3FB, 0x1F3FF, 0x1F400}), (V{0x1F3FA, 0x1F400}));
    struct Case {
        std::uint32_t value;
        bool skinTone;
        bool regional;
    };
    // The first and last value of each range, with the value just outside on both sides.
    const Case cases[] = {
        {0x1F3FA, false, false}, {0x1F3FB, true, false},  {0x1F3FF, true, false},
        {0x1F400, false, false}, {0x1F1E5, false, false}, {0x1F1E6, false, true},
        {0x1F1FF, false, true},  {0x1F200, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UInt32Predicate::isSkinTone(c.value), c.skinTone) << std::hex << c.value;
        EXPECT_EQ(UInt32Predicate::isNotSkinTone(c.value), !c.skinTone) << std::hex << c.value;
        EXPECT_EQ(UInt32Predicate::isRegionalIndicator(c.value), c.regional) << std::hex << c.value;
    }
}

TEST(UInt32sStruct, ReadsHexadecimalText) {
    EXPECT_EQ(UInt32sStruct::fromHex("1F600"), UInt32sStruct::fromHex("1f600"));
    EXPECT_EQ(UInt32sStruct::fromHex("1f600")->uint32s(), V{0x1F600});
    EXPECT_EQ(UInt32sStruct::fromHex("1f468-200d-1f4bb")->uint32s(), (V{0x1F468, 0x200D, 0x1F4BB}));
    // Empty text, an empty part between two dashes, a digit that is not hexadecimal and a leading
    // dash each refuse the whole text.
    for (const char* bad : {"", "1f600--1f601", "1f60g", "-1f600"})
        EXPECT_FALSE(UInt32sStruct::fromHex(bad)) << bad;
    ASSERT_TRUE(UInt32sStruct::fromHex("d800"));
    // D800 is a surrogate and no character. The text is well formed, so reading succeeds, but the
    // value is dropped and an empty sequence remains.
    EXPECT_TRUE(UInt32sStruct::fromHex("d800")->uint32s().empty());
    EXPECT_EQ(UInt32sStruct::fromString("❤️").uint32s(), (V{0x2764, 0xFE0F}));
}

TEST(UInt32sStruct, TextFormsKeepEveryValue) {
    const UInt32sStruct coder({0x1F468, 0x200D, 0x1F4BB});
    EXPECT_EQ(coder.hex(), "1f468-200d-1f4bb");
    EXPECT_EQ(coder.hex_bracketed(), "[1F468 200D 1F4BB]");
    EXPECT_EQ(coder.description(), "EID[1F468 200D 1F4BB]");
    EXPECT_EQ(coder.string(), "👨‍💻");
    EXPECT_EQ(coder.desc(), "👨‍💻 [1F468 200D 1F4BB]");
    // Built directly from values, the struct keeps a surrogate or a value past 10FFFF, and
    // string() writes one ladybird for each.
    EXPECT_EQ(UInt32sStruct({0xD83D, 0x110000}).string(), "🐞🐞");
    EXPECT_EQ(emojisStringCS({UInt32sStruct({0x1F600}), UInt32sStruct({0x2764, 0xFE0F})}),
              "😀, ❤️");
}

TEST(UInt32sStruct, OrderEqualityAndHashing) {
    const UInt32sStruct a({0x1F600}), b({0x1F600, 0xFE0F}), c({0x1F601});
    EXPECT_LT(a, b);
    // The first differing value decides before length does: b is longer than c but starts with
    // 1F600 against 1F601. Length counts when one sequence begins the other, as with a and b.
    EXPECT_LT(b, c);
    EXPECT_LT(a, c);
    EXPECT_FALSE(a < UInt32sStruct({0x1F600}));
    EXPECT_EQ(a, UInt32sStruct({0x1F600}));
    std::unordered_set<UInt32sStruct> set{a, b, c, UInt32sStruct({0x1F600})};
    // Four go in, but the last equals a, so equality and hash together must fold them into three.
    EXPECT_EQ(set.size(), 3u);
}

TEST(UInt32sStruct, CodesUnderOneKey) {
    plat::JSONEncoder encoder;
    plat::JSONDecoder decoder;
    const UInt32sStruct value({0x1F468, 0x200D, 0x1F4BB});
    const plat::Data json = encoder.encode(value);
    // JSON numbers are decimal: 1F468 is 128104, 200D is 8205 and 1F4BB is 128187.
    EXPECT_EQ(std::string(json.asStringView()), R"({"uint32s":[128104,8205,128187]})");
    EXPECT_EQ(decoder.decode<UInt32sStruct>(json), value);
    // An object without the key uint32s has to throw instead of decoding to an empty sequence.
    EXPECT_ANY_THROW((void)decoder.decode<UInt32sStruct>(plat::Data::fromString(R"({"v":[1]})")));
}

} // namespace
} // namespace emojis
