#include "emojis/database/Brand.hpp"
#include "emojis/database/EmojiGroup.hpp"
#include "emojis/database/EmojiInfo3.hpp"
#include "emojis/database/NamedUnicodeScalar.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using emojis::Brand;
using emojis::Emoji;
using emojis::EmojiGroup;
using emojis::EmojiInfo3;
using emojis::SkinTone;
using V = std::vector<std::uint32_t>;
using Sort = EmojiInfo3::Sort;

namespace {

EmojiInfo3 info(V values, std::int64_t sortIndex, std::string name = "Name",
                std::vector<SkinTone> tones = {}, std::string group = "G",
                std::string subgroup = "s") {
    return EmojiInfo3(Emoji(std::move(values)), EmojiInfo3::Status::fullyQualified, std::move(name),
                      sortIndex, std::move(tones), std::move(group), std::move(subgroup));
}

TEST(EmojiInfo3, LowercaseNameFollowsTheName) {
    EmojiInfo3 r = info({0x1F600}, 0, "Grinning FACE");
    EXPECT_EQ(r.unicodeName_cachedInLowercase(), "grinning face");
    r.setUnicodeName("ÉTÉ");
    EXPECT_EQ(r.unicodeName_cachedInLowercase(), "été");
    r.modifyUnicodeName([](std::string& n) { n += " - Light"; });
    EXPECT_EQ(r.unicodeName_cachedInLowercase(), "été - light");
    r.setUnicodeName_cachedInLowercase("x");
    EXPECT_EQ(r.unicodeName_cachedInLowercase(), "x");
}

TEST(EmojiInfo3, EqualityBySortIndexAndValues) {
    EmojiInfo3 a = info({0x1F600}, 5, "A", {}, "G1");
    EmojiInfo3 b = info({0x1F600}, 5, "B", {SkinTone::type3}, "G2");
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<EmojiInfo3>{}(a), std::hash<EmojiInfo3>{}(b));
    EXPECT_FALSE(a.tzIsEqualTo(b));
    EXPECT_NE(a, info({0x1F600}, 6));
    EXPECT_TRUE(a.tzIsEqualTo(info({0x1F600}, 5, "A", {}, "other", "other")));
}

TEST(EmojiInfo3, TonesStatusAndTexts) {
    EmojiInfo3 plain = info({0x1F600}, 0, "Grinning Face", {}, "Smileys", "face-smiling");
    EXPECT_FALSE(plain.skinTone().has_value());
    EXPECT_FALSE(plain.supportsSkinTones());
    EXPECT_TRUE(info({0x1F44B}, 0, "x", {SkinTone::neutral}).supportsSkinTones());
    EXPECT_EQ(plain.description(),
              "EmojiInfo(\U0001F600, [], EID[1F600], \"Grinning Face\", \"Smileys\", "
              "\"face-smiling\")");
    EXPECT_NE(info({0x1F44B}, 0, "x", {SkinTone::type3}).description().find("[type3]"),
              std::string::npos);
    EXPECT_EQ(plain.desc(), "\U0001F600 - 1f600 Grinning Face");
    EXPECT_FALSE(EmojiInfo3::statusFromRawValue(2).has_value());
    EXPECT_FALSE(EmojiInfo3::statusFromRawValue(-1).has_value());
    EXPECT_EQ(EmojiInfo3::statusFromRawValue(1), EmojiInfo3::Status::component);
    EXPECT_EQ(EmojiInfo3::desc(EmojiInfo3::Status::component), ".component");
}

TEST(EmojiInfo3, Comparators) {
    EmojiInfo3 a = info({0x1F600}, 2, "Beta", {}, "people", "x");
    EmojiInfo3 b = info({0x1F600, 0xFE0F}, 1, "Alpha", {SkinTone::neutral}, "People", "y");
    EmojiInfo3 c = info({0x1F601}, 0, "Alpha", {}, "Animals", "z");
    EXPECT_TRUE(Sort::emoji(a, b));
    EXPECT_FALSE(Sort::byEid(a, b));
    EXPECT_FALSE(Sort::byEid(b, a));
    // Same identifier: the name decides.
    EXPECT_TRUE(Sort::byScalars(b, a));
    EXPECT_FALSE(Sort::byScalars(a, b));
    EXPECT_TRUE(Sort::byScalars(a, c));
    EXPECT_FALSE(Sort::byScalars(c, a));
    EXPECT_TRUE(Sort::byScalarCount(b, a));
    EXPECT_TRUE(Sort::bySortIndex(c, a));
    EXPECT_FALSE(Sort::byUnicodeName(b, c));
    EXPECT_FALSE(Sort::byUnicodeNameOptional(b, c).has_value());
    EXPECT_EQ(Sort::byUnicodeNameOptional(b, a), true);
    // Groups differing only in case are the same group: the subgroup decides.
    EXPECT_TRUE(Sort::byGroupSubgroup(a, b));
    EXPECT_FALSE(Sort::byGroupSubgroup(b, a));
    EXPECT_TRUE(Sort::byGroupSubgroup(c, a));
    EXPECT_TRUE(Sort::byGroup(b, a)); // "People" < "people"
    EXPECT_FALSE(Sort::byGroupOptional(a, info({1}, 0, "n", {}, "people")).has_value());
    EXPECT_FALSE(Sort::bySupportsSkinTones(a, c).has_value());
    EXPECT_EQ(Sort::bySupportsSkinTones(a, b), true);
    EXPECT_EQ(Sort::bySupportsSkinTones(b, a), false);
}

TEST(EmojiGroup, MembersOrderAndText) {
    EmojiGroup g("face-smiling", {Emoji::fromString("\u2764\uFE0F"), Emoji(V{0x1F600})}, false);
    ASSERT_EQ(g.eids.size(), 2u);
    EXPECT_EQ(g.eids[0].uint32s(), V{0x2764});
    EXPECT_FALSE(g.highlightLetter.has_value());
    EXPECT_EQ(g, EmojiGroup("face-smiling", {}, true));
    EXPECT_LT(EmojiGroup("face-affection", {}, false), g);
    EXPECT_EQ(EmojiGroup("A", std::vector<Emoji>(12, Emoji(V{0x41})), false).description(),
              "Subcategory(code=A, emojis count=12)");
    EXPECT_FALSE(EmojiGroup::Sort::byEmojiCount(g, g));
    EXPECT_TRUE(EmojiGroup::Sort::byEmojiCount(EmojiGroup("x", {}, false), g));
}

TEST(Brand, IdentityAndOrderByName) {
    EXPECT_EQ(Brand("Apple"), Brand::Apple());
    EXPECT_NE(Brand("apple"), Brand::Apple());
    std::vector<Brand> brands{Brand::Twemoji(), Brand::Apple(), Brand::AppleFiles(),
                              Brand::FeskCode()};
    std::sort(brands.begin(), brands.end());
    std::vector<std::string> names;
    for (const auto& b : brands)
        names.push_back(b.name());
    EXPECT_EQ(names, (std::vector<std::string>{"Apple", "AppleFiles", "FeskCode", "Twemoji"}));
    EXPECT_EQ(Brand::FeskCode("blue").name(), "FeskCodeblue");
    EXPECT_NE(Brand::FeskCode("blue"), Brand::FeskCodeBlue());
    EXPECT_EQ(Brand::FeskCode(""), Brand::FeskCode());
    EXPECT_EQ(Brand::Vospel().description(), "Brand(Vospel)");
}

TEST(NamedUnicodeScalar, NamesAndValues) {
    const auto& s = emojis::NamedUnicodeScalar::skinToneMediumDark;
    EXPECT_EQ(s.name(), "skinToneMediumDark");
    EXPECT_EQ(s.value(), U'\U0001F3FE');
    EXPECT_EQ(s.description(), "NamedUnicodeScalar(\"skinToneMediumDark\", 1f3fe)");
    EXPECT_EQ(emojis::NamedUnicodeScalar::zeroWidthJoiner.description(),
              "NamedUnicodeScalar(\"zeroWidthJoiner\", 200d)");
    EXPECT_EQ(emojis::UnicodeScalars::handshake, U'\U0001F91D');
}

TEST(NamedUnicodeScalarDeathTest, NoScalarStops) {
    EXPECT_DEATH(emojis::NamedUnicodeScalar(0xD800, "x"), "not a Unicode scalar value");
}

} // namespace

#include "platform/runtime/JSONCoding.hpp"

namespace {

TEST(EmojiInfo3Coding, StatusIsItsRawInteger) {
    plat::JSONEncoder encoder;
    plat::JSONDecoder decoder;
    using S = EmojiInfo3::Status;
    const std::vector<S> statuses{S::component, S::fullyQualified};
    EXPECT_EQ(std::string(encoder.encode(statuses).asStringView()), "[1,0]");
    EXPECT_EQ(decoder.decode<std::vector<S>>(plat::Data::fromString("[0,1]")),
              (std::vector<S>{S::fullyQualified, S::component}));
    try {
        (void)decoder.decode<std::vector<S>>(plat::Data::fromString("[2]"));
        ADD_FAILURE() << "2 decoded";
    } catch (const plat::DecodingError& error) {
        EXPECT_EQ(error.kind(), plat::DecodingError::Kind::dataCorrupted);
    }
}

} // namespace
