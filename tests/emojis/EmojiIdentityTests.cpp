/*
 * Pins down when two emoji count as the same. An Emoji keeps its values as given and is compared
 * by them, while its identifier normally leaves out the variation selectors and the joiner, so
 * different spellings share one key. Further tests cover order, text forms, hex parsing and JSON
 * coding. For values that are no Unicode scalar, the way the emoji is made decides whether the
 * values are kept or replaced.
 */
#include "emojis/database/Emoji.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

using emojis::Emoji;
using emojis::EmojiIdentifier;
using V = std::vector<std::uint32_t>;

namespace {

// Holds the values passed in, the identifier expected from them, and that identifier's file name
// in lowercase hex without padding.
struct IdentityCase {
    V values;
    V eid;
    const char* filename;
};

// Skin tones, the keycap mark 20E3 and the tag characters of flags stay in the identifier, because
// dropping them would merge emoji that differ. The empty sequence is allowed and gives an empty
// file name.
TEST(EmojiIdentity, OnlyTheSelectorsAndTheJoinerAreDropped) {
    const IdentityCase cases[] = {
        {{0x2764, 0xFE0F}, {0x2764}, "2764"},
        {{0x2764, 0xFE0E}, {0x2764}, "2764"},
        {{0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467},
         {0x1F468, 0x1F469, 0x1F467},
         "1f468-1f469-1f467"},
        {{0x23, 0xFE0F, 0x20E3}, {0x23, 0x20E3}, "23-20e3"},
        {{0x1F44D, 0x1F3FD}, {0x1F44D, 0x1F3FD}, "1f44d-1f3fd"},
        {{0x1F3F4, 0xE0067, 0xE0062, 0xE007F},
         {0x1F3F4, 0xE0067, 0xE0062, 0xE007F},
         "1f3f4-e0067-e0062-e007f"},
        {{0xA9}, {0xA9}, "a9"},
        {{}, {}, ""},
    };
    for (const auto& c : cases) {
        Emoji e(c.values);
        SCOPED_TRACE(c.filename);
        EXPECT_EQ(e.uint32s(), c.values);
        EXPECT_EQ(e.eid().uint32s(), c.eid);
        EXPECT_EQ(e.eid().filename(), c.filename);
        // Normalized means that nothing was dropped, so 2764 alone is normalized and 2764 FE0F is
        // not.
        EXPECT_EQ(e.isNormalized(), c.values == c.eid);
        EXPECT_EQ(e.uint32sSet_filterCacheField(),
                  std::unordered_set<std::uint32_t>(c.values.begin(), c.values.end()));
        EXPECT_EQ(Emoji::fromString(e.string()), e);
    }
}

TEST(EmojiIdentity, EmojiEqualityIsByValuesAndIdentifiersShareTheKey) {
    Emoji withSelector = Emoji::fromString("\u2764\uFE0F");
    Emoji plain = Emoji::fromString("\u2764");
    EXPECT_NE(withSelector, plain);
    EXPECT_EQ(withSelector.eid(), plain.eid());
    EXPECT_EQ(withSelector.hex(), "2764-fe0f");
    EXPECT_EQ(withSelector.eid().hex(), "2764");
    EXPECT_EQ(std::hash<EmojiIdentifier>{}(withSelector.eid()),
              std::hash<EmojiIdentifier>{}(plain.eid()));
    // The raw identifier of a text keeps the selector.
    EXPECT_EQ(EmojiIdentifier::fromString("\u2764\uFE0F").uint32s(), (V{0x2764, 0xFE0F}));
    // Setting the identifier changes nothing else, and equality ignores it.
    Emoji changed = plain;
    // 1 and 2 have nothing to do with the heart's values, so a comparison or text that used the
    // identifier would show up below.
    changed.setEid(EmojiIdentifier(V{1, 2}));
    EXPECT_EQ(changed, plain);
    EXPECT_EQ(changed.string(), plain.string());
}

// A sequence sorts before its own extensions. 0xFFFFFFFF comes last only if values are compared as
// unsigned; as a signed number it would be -1 and sort before 0x1F600.
TEST(EmojiIdentity, OrderIsLexicographicOverUnsignedValues) {
    const std::vector<V> sorted = {{}, {0x1F600}, {0x1F600, 0x1F3FB}, {0x1F601}, {0xFFFFFFFF}};
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
        EXPECT_LT(EmojiIdentifier(sorted[i]), EmojiIdentifier(sorted[i + 1]));
        EXPECT_LT(Emoji(sorted[i]), Emoji(sorted[i + 1]));
        EXPECT_GT(Emoji(sorted[i + 1]), Emoji(sorted[i]));
    }
}

// The constructor keeps a bad value in both the values and the identifier and replaces it in the
// text alone. fromInteger replaces the value itself, also for negative numbers, so the original
// number is lost there.
TEST(EmojiIdentity, ValuesThatAreNoScalarShowAsLadyBeetle) {
    for (std::uint32_t bad : {0xD800u, 0xDFFFu, 0x110000u, 0xFFFFFFFFu}) {
        Emoji e(V{bad});
        EXPECT_EQ(e.string(), "\U0001F41E");
        EXPECT_EQ(e.uint32s(), V{bad});
        EXPECT_EQ(e.eid().uint32s(), V{bad});
        EXPECT_EQ(EmojiIdentifier(V{bad}).string(), "\U0001F41E");
    }
    EXPECT_EQ(Emoji::fromInteger(0x110000).uint32s(), V{0x1F41E});
    EXPECT_EQ(Emoji::fromInteger(-1).uint32s(), V{0x1F41E});
    EXPECT_EQ(Emoji::fromInteger(0xD800).uint32s(), V{0x1F41E});
    EXPECT_EQ(Emoji::fromInteger(0x1F600).uint32s(), V{0x1F600});
}

// This factory takes the caller's word and uses the values unchanged as the identifier. The
// ordinary constructor would give 2764 here, so passing values with a selector yields a key that
// doesn't match the normalized one.
TEST(EmojiIdentity, KnownNormalizedKeepsTheSelectorInTheIdentifier) {
    Emoji e = Emoji::knownToBeNormalizedUint32s({0x2764, 0xFE0F});
    EXPECT_EQ(e.eid().uint32s(), (V{0x2764, 0xFE0F}));
    EXPECT_TRUE(e.isNormalized());
}

// Plain hex is lowercase with hyphens, the bracketed form uppercase with spaces. description_more
// puts the identifier after the slash, or N when the emoji is normalized and the identifier would
// only repeat the values.
TEST(EmojiIdentity, TextFormsOfEmojiAndIdentifier) {
    Emoji family(V{0x1F468, 0x200D, 0x1F469});
    EXPECT_EQ(family.hex(), "1f468-200d-1f469");
    EXPECT_EQ(family.hex_bracketed(), "[1F468 200D 1F469]");
    EXPECT_EQ(family.desc(), family.string() + " [1F468 200D 1F469]");
    EXPECT_EQ(family.description(), "Emoji(" + family.string() + ", 1f468-200d-1f469)");
    EXPECT_EQ(Emoji::fromString("\u2764\uFE0F").description_more(),
              "Emoji(\"\u2764\uFE0F\", 2764-fe0f/2764)");
    EXPECT_EQ(Emoji::fromString("\u2764").description_more(), "Emoji(\"\u2764\", 2764/N)");
    EmojiIdentifier grin(V{0x1F600});
    EXPECT_EQ(grin.description(), "EID[1F600]");
    EXPECT_EQ(grin.desc(), "\U0001F600 [1F600]");
    EXPECT_EQ(EmojiIdentifier::goodFallback().filename(), "1f490");
}

// Text is neither checked nor split: two letters make one emoji with two values.
TEST(EmojiIdentity, TextIsKeptAsGiven) {
    Emoji empty = Emoji::fromString("");
    EXPECT_TRUE(empty.uint32s().empty());
    EXPECT_TRUE(empty.eid().uint32s().empty());
    EXPECT_TRUE(empty.string().empty());
    EXPECT_TRUE(empty.uint32sSet_filterCacheField().empty());
    EXPECT_EQ(Emoji::fromString("ab").uint32s(), (V{0x61, 0x62}));
}

// Hyphens are the only separator accepted, and an empty part, as after the last hyphen of
// "1f600-", fails the whole text. A surrogate does parse but gives an emoji without values, so a
// result that is present may still be empty.
TEST(EmojiIdentity, FromHexString) {
    ASSERT_TRUE(Emoji::fromHexString("1f600").has_value());
    EXPECT_EQ(Emoji::fromHexString("1f600")->uint32s(), V{0x1F600});
    EXPECT_EQ(Emoji::fromHexString("1f468-200d-1f469")->eid().uint32s(), (V{0x1F468, 0x1F469}));
    for (const char* bad : {"zz", "", "1f600-", "1f600 1f601"})
        EXPECT_FALSE(Emoji::fromHexString(bad).has_value()) << bad;
    auto surrogate = Emoji::fromHexString("d800");
    ASSERT_TRUE(surrogate.has_value());
    EXPECT_TRUE(surrogate->uint32s().empty());
    EXPECT_TRUE(surrogate->string().empty());
    EXPECT_EQ(EmojiIdentifier::fromHexString("2764-fe0f")->uint32s(), (V{0x2764, 0xFE0F}));
    EXPECT_FALSE(EmojiIdentifier::fromHexString("x").has_value());
}

} // namespace

#include "platform/runtime/JSONCoding.hpp"

namespace {

TEST(EmojiCoding, KeysAndVerbatimDecoding) {
    plat::JSONEncoder encoder;
    plat::JSONDecoder decoder;
    Emoji red = Emoji::fromString("\u2764\uFE0F");
    // Copied into a string because the encoded data is a temporary and a view into it would not
    // outlive this statement.
    const std::string json(encoder.encode(red).asStringView());
    EXPECT_NE(json.find("\"uint32s\":[10084,65039]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"eid\":{\"uint32s\":[10084]}"), std::string::npos) << json;
    Emoji back = decoder.decode<Emoji>(encoder.encode(red));
    // Equality ignores the identifier, so the other stored parts need the separate checks that
    // follow.
    EXPECT_EQ(back, red);
    EXPECT_EQ(back.eid(), red.eid());
    EXPECT_EQ(back.string(), red.string());
    EXPECT_EQ(back.uint32sSet_filterCacheField(), red.uint32sSet_filterCacheField());
    // A stored identifier that disagrees with the values is kept.
    const std::string odd = R"({"uint32s":[65],"string":"A","eid":{"uint32s":[66]},)"
                            R"("uint32sSet_filterCacheField":[65]})";
    // Decoding takes the identifier from the JSON and does not derive it again: value 65 keeps
    // identifier 66.
    EXPECT_EQ(decoder.decode<Emoji>(plat::Data::fromString(odd)).eid().uint32s(), V{66});
    // The missing keys are not filled in from uint32s; decoding throws.
    EXPECT_THROW((void)decoder.decode<Emoji>(plat::Data::fromString(R"({"uint32s":[65]})")),
                 plat::DecodingError);
    EXPECT_EQ(decoder.decode<EmojiIdentifier>(plat::Data::fromString(R"({"uint32s":[1,2]})")),
              EmojiIdentifier(V{1, 2}));
}

} // namespace
