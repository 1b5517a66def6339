/*
 * Pins down how an emoji type is identified by its code, a brand name and a pixel height joined by
 * an underscore. The tests first take the code alone, from text to value and back, with its order
 * and hash. They then wrap codes in emoji types whose placeholder sources differ, to show that the
 * source plays no part in identity. The shared fallback type comes last, with its fixed emojis and
 * the texts derived from them.
 */
#include "emojis/sources/AssetSourzeVospel.hpp"
#include "emojis/sources/EmojiType.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

namespace emojis {
namespace {

using Code = EmojiType::Code;

TEST(EmojiTypeCode, ParsesBrandAndHeight) {
    struct Case {
        const char* text;
        const char* brand;
        std::int64_t heidth;
    };
    // Blanks and tabs around either part are dropped, while blanks inside the name stay. The
    // height is read as a signed decimal number, so "+72" gives 72 and "064" gives 64, not an
    // octal 52. An empty brand is accepted.
    const Case cases[] = {
        {"Apple_160", "Apple", 160},
        {"  Apple \t_ 160  ", "Apple", 160},
        {"_160", "", 160},
        {"Twemoji_+72", "Twemoji", 72},
        {"Twemoji_-1", "Twemoji", -1},
        {"Noto Emoji_064", "Noto Emoji", 64},
    };
    for (const auto& c : cases) {
        const Code code = Code::fromString(c.text);
        EXPECT_EQ(code.brand().name(), c.brand) << c.text;
        EXPECT_EQ(code.heidth(), c.heidth) << c.text;
    }
}

TEST(EmojiTypeCode, InvalidTextsThrowCarryingTheWholeText) {
    // Either a second underscore or a blank inside the number spoils the text, and twenty nines
    // overflow 64 bits. A newline is not trimmed the way a tab is.
    for (const char* text : {"Apple160", "Apple_", "Apple_1_60", "Apple_16o", "Apple_1 60",
                             " Apple_ ", "Apple_99999999999999999999", "Apple_+", "Apple_\n160"}) {
        try {
            (void)Code::fromString(text);
            // Without this line a text that parsed by mistake would pass unnoticed, since the
            // checks sit in the handler.
            ADD_FAILURE() << "parsed: " << text;
        } catch (const Code::Lrror& error) {
            EXPECT_EQ(error.kind(), Code::Lrror::Case::invalid);
            EXPECT_EQ(error.text(), text);
        }
    }
}

TEST(EmojiTypeCode, ValueRoundTripsAndOrdersByNameThenHeight) {
    for (const Code& code :
         {Code(Brand::Apple(), 160), Code(Brand("Noto"), -3), Code(Brand(""), 0)})
        EXPECT_EQ(Code::fromString(code.value()), code) << code.value();
    EXPECT_EQ(Code(Brand::Apple(), 160).value(), "Apple_160");
    EXPECT_EQ(Code(Brand::Apple(), 160).description(), "Apple_160");

    std::vector<Code> codes = {Code(Brand::Twemoji(), 72), Code(Brand::Apple(), 160),
                               Code(Brand::Apple(), 40)};
    // Heights compare as numbers: 40 comes before 160, although "Apple_160" sorts before
    // "Apple_40" as text.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<Code>{Code(Brand::Apple(), 40), Code(Brand::Apple(), 160),
                                        Code(Brand::Twemoji(), 72)}));
    EXPECT_GT(Code(Brand::Apple(), 160), Code(Brand::Apple(), 40));
    EXPECT_LE(Code(Brand::Apple(), 40), Code(Brand::Apple(), 40));
    std::unordered_set<Code> set{Code(Brand::Apple(), 40), Code(Brand("Apple"), 40)};
    EXPECT_EQ(set.size(), 1u);
}

TEST(EmojiType, EqualityOrderAndHashUseTheCodeAlone) {
    // Same code, but different emojis and a different source height, so equality below can come
    // only from the code.
    const EmojiType a(Code(Brand::Twemoji(), 72),
                      AssetSourze::Vospel({Emoji::fromString("😀")}, 72));
    const EmojiType b(Code(Brand::Twemoji(), 72),
                      AssetSourze::Vospel({Emoji::fromString("🍅"), Emoji::fromString("🐳")}, 40));
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<EmojiType>{}(a), std::hash<EmojiType>{}(b));
    EXPECT_EQ(b.size(), (plat::CGSize{72, 72})); // the source's own height is not looked at
    EXPECT_EQ(b.pixelHeidth(), 72);
    EXPECT_EQ(b.brand(), Brand::Twemoji());
    EXPECT_EQ(b.description(), "EmojiType(Twemoji_72)");
    // The number after # is the count of emojis in the source, two for b.
    EXPECT_EQ(b.desc(), "Twemoji_72-#2");

    std::vector<EmojiType> types = {b, EmojiType::Fallback_160(),
                                    EmojiType::vospel(160, {Emoji::fromString("😀")}),
                                    EmojiType::vospel(40, {Emoji::fromString("😀")})};
    std::sort(types.begin(), types.end(), EmojiType::Sort::byBrandAndSize);
    std::vector<std::string> order;
    for (const auto& t : types)
        order.push_back(t.code().value());
    EXPECT_EQ(order,
              (std::vector<std::string>{"Twemoji_72", "Vospel_40", "Vospel_160", "Vospel_160"}));
}

TEST(EmojiType, FallbackIsTenPlaceholdersAt160) {
    const EmojiType& fallback = EmojiType::Fallback_160();
    EXPECT_EQ(fallback.code().value(), "Vospel_160");
    // Comparing addresses shows that repeated calls hand out one shared object.
    EXPECT_EQ(&fallback, &EmojiType::Fallback_160());
    EXPECT_EQ(fallback.source().count(), 10);
    std::string texts;
    for (const auto& eid : fallback.source().eids())
        texts += eid.string();
    EXPECT_EQ(texts, "🥳🏊🥘🐳🐄🍅🔟📖🔸🚿");
    // The count covers ten emojis, but both texts spell out just the first five.
    EXPECT_EQ(fallback.source().info(), "Vospel 10 emojis: 🥳, 🏊, 🥘, 🐳, 🐄");
    EXPECT_EQ(fallback.source().code(), "vospel_10_🥳, 🏊, 🥘, 🐳, 🐄");
    EXPECT_FALSE(fallback.source().isStoredAsIndividualFiles());
}

} // namespace
} // namespace emojis
