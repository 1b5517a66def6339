#include "emojis/database/SkinTone.hpp"
#include "platform/runtime/Random.hpp"

#include <gtest/gtest.h>

#include <set>

using emojis::Emoji;
using emojis::SkinTone;
using emojis::SkinToneInfo;
using V = std::vector<std::uint32_t>;

namespace {

TEST(SkinTones, TableOfTheSixTones) {
    struct Row {
        SkinTone tone;
        std::optional<std::uint32_t> modifier;
        const char* code;
        const char* shortName;
    };
    const Row rows[] = {
        {SkinTone::neutral, std::nullopt, "Neutral", "Neutral"},
        {SkinTone::type12, 0x1F3FB, "Type-1-2", "Light"},
        {SkinTone::type3, 0x1F3FC, "Type-3", "MediumLight"},
        {SkinTone::type4, 0x1F3FD, "Type-4", "Medium"},
        {SkinTone::type5, 0x1F3FE, "Type-5", "MediumDark"},
        {SkinTone::type6, 0x1F3FF, "Type-6", "Dark"},
    };
    ASSERT_EQ(SkinToneInfo::allCases().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(SkinToneInfo::allCases()[i], r.tone);
        EXPECT_EQ(SkinToneInfo::uint32(r.tone), r.modifier);
        EXPECT_EQ(SkinToneInfo::code(r.tone), r.code);
        EXPECT_EQ(SkinToneInfo::unicodeNameShort(r.tone), r.shortName);
        EXPECT_EQ(SkinToneInfo::fromCode(r.code), r.tone);
        if (r.modifier) {
            EXPECT_EQ(SkinToneInfo::from(*r.modifier), r.tone);
        }
    }
    EXPECT_EQ(SkinToneInfo::unicodeNameSuffix(SkinTone::neutral), "");
    EXPECT_EQ(SkinToneInfo::unicodeNameSuffix(SkinTone::type3), "MEDIUM-LIGHT SKIN TONE");
    EXPECT_EQ(SkinToneInfo::skinToneEmoji(SkinTone::neutral).uint32s(), V{0x1F7E8});
    EXPECT_EQ(SkinToneInfo::color(SkinTone::type6), (emojis::SkinToneColor{88, 69, 58}));
    EXPECT_EQ(emojis::dark, SkinTone::type6);
}

TEST(SkinTones, LookupsOutsideTheTableAreAbsent) {
    EXPECT_FALSE(SkinToneInfo::from(0x1F3FA).has_value());
    EXPECT_FALSE(SkinToneInfo::from(0x1F400).has_value());
    for (const char* code : {"type-3", "Type-1", "", "Neutral "})
        EXPECT_FALSE(SkinToneInfo::fromCode(code).has_value()) << code;
}

TEST(SkinTones, ReplacementAndComplementaries) {
    Emoji thumbs(V{0x1F44D, 0x1F3FD});
    EXPECT_EQ(thumbs.firstSkinTone(), SkinTone::type4);
    EXPECT_EQ(thumbs.skinTones(), std::vector<SkinTone>{SkinTone::type4});
    EXPECT_EQ(thumbs.emoji(SkinTone::type6).uint32s(), (V{0x1F44D, 0x1F3FF}));
    const auto all = thumbs.complementaryEmojis_allSkinTonesAndNeutral();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0].uint32s(), V{0x1F44D});
    for (std::size_t k = 1; k < 6; ++k)
        EXPECT_EQ(all[k].uint32s(), (V{0x1F44D, 0x1F3FB + std::uint32_t(k - 1)}));
    EXPECT_EQ(thumbs.ifContainsSkinTone_complementaryEmojis_allSkinTonesWithoutNeutral().size(),
              5u);

    Emoji plain(V{0x1F44D});
    EXPECT_FALSE(plain.firstSkinTone().has_value());
    EXPECT_TRUE(plain.skinTones().empty());
    EXPECT_EQ(plain.emoji(SkinTone::type3), plain);
    EXPECT_EQ(plain.emoji(SkinTone::neutral), plain);
    EXPECT_EQ(plain.ifContainsSkinTone_complementaryEmojis_allSkinTonesWithoutNeutral(),
              std::vector<Emoji>{plain});
    EXPECT_EQ(plain.complementaryEmojis_allSkinTonesWithoutNeutral(), std::vector<Emoji>(5, plain));

    Emoji couple(V{0x1F9D1, 0x1F3FB, 0x200D, 0x1F91D, 0x200D, 0x1F9D1, 0x1F3FF});
    EXPECT_EQ(couple.skinTones(), (std::vector<SkinTone>{SkinTone::type12, SkinTone::type6}));
    EXPECT_EQ(couple.emoji(SkinTone::type3).uint32s(),
              (V{0x1F9D1, 0x1F3FC, 0x200D, 0x1F91D, 0x200D, 0x1F9D1, 0x1F3FC}));
}

TEST(SkinTones, NeutralReplacementOnAToneIsAStop) {
    Emoji thumbs(V{0x1F44D, 0x1F3FD});
    EXPECT_DEATH((void)thumbs.emoji(SkinTone::neutral), "neutral on an emoji with a modifier");
}

TEST(SkinTones, RandomTonesAreDrawnPerModifier) {
    plat::SeededRandomNumberGenerator generator(7);
    plat::ScopedRandomOverride scoped(generator);
    Emoji couple(V{0x1F9D1, 0x1F3FB, 0x200D, 0x1F91D, 0x200D, 0x1F9D1, 0x1F3FB});
    std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
    for (int i = 0; i < 200; ++i) {
        Emoji r = couple.randomizedSkinTone();
        ASSERT_EQ(r.uint32s().size(), 7u);
        EXPECT_EQ(r.uint32s()[3], 0x1F91Du);
        seen.insert({r.uint32s()[1], r.uint32s()[6]});
    }
    // Both positions vary independently: more pairs than the five equal ones.
    EXPECT_GT(seen.size(), 5u);
    for (auto [a, b] : seen) {
        EXPECT_TRUE(a >= 0x1F3FB && a <= 0x1F3FF);
        EXPECT_TRUE(b >= 0x1F3FB && b <= 0x1F3FF);
    }
    Emoji plain(V{0x1F600});
    EXPECT_EQ(plain.ifContainsSkinTone_randomizedSkinTone(), plain);
}

TEST(SkinTones, NamesOfToneSequences) {
    using T = SkinTone;
    const std::pair<std::vector<T>, std::string> cases[] = {
        {{}, ""},
        {{T::type12}, " - Light"},
        {{T::type5, T::type5}, " - MediumDark"},
        {{T::type12, T::type6}, " - Light-Dark"},
        {{T::type12, T::type12, T::type12}, " - Light-Light-Light"},
    };
    for (const auto& [tones, name] : cases)
        EXPECT_EQ(emojis::skinToneName(tones), name);
}

} // namespace
