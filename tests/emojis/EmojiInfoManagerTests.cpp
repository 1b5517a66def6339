#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/database/EmojiInfoManager.hpp"
#include "platform/log/Logger.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using emojis::Emoji;
using emojis::EmojiIdentifier;
using emojis::EmojiInfo3;
using emojis::EmojiInfoManager;
using emojis::SkinTone;
using Fundort = EmojiInfoManager::Fundort;
using V = std::vector<std::uint32_t>;

namespace {

const EmojiInfoManager& builtIn() {
    static const EmojiInfoManager manager(emojis::builtInEmojiInfos());
    return manager;
}

EmojiInfo3 row(V values, std::int64_t sortIndex, std::string subgroup = "sub",
               std::vector<SkinTone> tones = {}, std::string name = "Row") {
    return EmojiInfo3(Emoji(std::move(values)), EmojiInfo3::Status::fullyQualified, std::move(name),
                      sortIndex, std::move(tones), "Group", std::move(subgroup));
}

TEST(EmojiInfoManager, BuiltInDataAnswersLookups) {
    const auto& m = builtIn();
    EXPECT_EQ(m.all().size(), m.eids_set().size());
    EXPECT_EQ(m.eids().size(), m.all().size());
    EXPECT_EQ(m.subgroups().size(), 99u);
    EXPECT_EQ(m.subgroupsMap().size(), 99u);
    EXPECT_TRUE(std::is_sorted(m.subgroups().begin(), m.subgroups().end()));
    EXPECT_EQ(m.fallBackEmojiInfo().emoji().uint32s(), V{0x1F600});
    EXPECT_EQ(m.fallBackEmojiInfo().sortIndex(), 0);
    for (const EmojiInfo3& r : m.all()) {
        ASSERT_TRUE(m.isAvailable(r.emoji()));
        ASSERT_TRUE(m.isAvailable(r.emoji().eid()));
        ASSERT_EQ(m.forced(r.emoji()), r);
        ASSERT_EQ(m.forced(r.emoji().eid()), r);
        ASSERT_EQ(m.classify(r.emoji()), Fundort::truth);
    }
    std::size_t members = 0;
    for (const auto& g : m.subgroups())
        members += g.emojis.size();
    EXPECT_EQ(members, m.all().size());
    std::printf("manager: %zu rows, %zu subgroups\n", m.all().size(), m.subgroups().size());
}

TEST(EmojiInfoManager, EmojiAndIdentifierLookupsDiffer) {
    const auto& m = builtIn();
    Emoji red = Emoji::fromString("\u2764\uFE0F");
    Emoji bare = Emoji::fromString("\u2764");
    ASSERT_TRUE(m[red].has_value());
    EXPECT_FALSE(m[bare].has_value());
    EXPECT_EQ(m[bare.eid()], m[red]);
    EXPECT_FALSE(m.isAvailable(EmojiIdentifier::fromString("\u2764\uFE0F")));
    EXPECT_FALSE(m[std::optional<Emoji>()].has_value());
    EXPECT_FALSE(m[std::optional<EmojiIdentifier>()].has_value());
    EXPECT_EQ(m[std::optional<Emoji>(red)], m[red]);
    EXPECT_FALSE(m[EmojiIdentifier(V{0x41})].has_value());
}

TEST(EmojiInfoManager, Classification) {
    const auto& m = builtIn();
    Emoji red = Emoji::fromString("\u2764\uFE0F");
    Emoji textStyle = Emoji::knownToBeNormalizedUint32s({0x2764, 0xFE0E});
    Emoji wrongEid = red;
    wrongEid.setEid(EmojiIdentifier(V{0x1}));
    const std::pair<Emoji, Fundort> cases[] = {
        {red, Fundort::truth},
        {Emoji::fromString("\u2764"), Fundort::identifiers},
        {textStyle, Fundort::broken},
        {wrongEid, Fundort::truth}, // the exact values are a row
        {Emoji::fromString("A"), Fundort::notFound},
        {Emoji(), Fundort::notFound},
    };
    for (const auto& [emoji, expected] : cases)
        EXPECT_EQ(m.classify(emoji), expected) << emoji.description_more();

    Emoji grin(V{0x1F600});
    auto sets = m.classify(std::vector<Emoji>{grin, grin, Emoji::fromString("A"),
                                              Emoji::fromString("\u2764"), textStyle});
    EXPECT_EQ(sets.reals.size(), 1u);
    EXPECT_EQ(sets.inEids.size(), 1u);
    EXPECT_EQ(sets.brokens.size(), 1u);
    EXPECT_EQ(sets.notFounds.size(), 1u);
}

TEST(EmojiInfoManager, EveryToneOfEveryTonedEmojiFindsItsRow) {
    const auto& m = builtIn();
    std::size_t conversions = 0;
    for (std::size_t i = 0; i < m.all().size(); ++i) {
        const EmojiInfo3& neutral = m.all()[i];
        if (neutral.skinTone() != SkinTone::neutral)
            continue;
        for (std::size_t from = 0; from < 6; ++from) {
            const EmojiInfo3& source = m.all()[i + from];
            for (std::size_t to = 0; to < 6; ++to) {
                SkinTone tone = emojis::SkinToneInfo::allCases()[to];
                EmojiInfo3 got = m.get(source, tone);
                ASSERT_EQ(got, m.all()[i + to]) << source.description() << " to " << to;
                ASSERT_EQ(got.skinTone(), tone);
                if (from != to)
                    ++conversions;
            }
        }
    }
    EXPECT_GT(conversions, 0u);
    std::printf("skin-tone conversions: %zu\n", conversions);
}

TEST(EmojiInfoManager, ToneConversionOfAPersonRow) {
    const auto& m = builtIn();
    // Waving hand: neutral, then the five tones.
    const EmojiInfo3& neutral = m.forced(Emoji(V{0x1F44B}));
    EmojiInfo3 medium = m.get(neutral, SkinTone::type4);
    EXPECT_EQ(medium.emoji().eid().uint32s(), (V{0x1F44B, 0x1F3FD}));
    EXPECT_EQ(m.get(medium, SkinTone::neutral), neutral);
    EXPECT_EQ(m.get(medium, SkinTone::type6).emoji().uint32s(), (V{0x1F44B, 0x1F3FF}));
    EXPECT_EQ(m.get(medium, SkinTone::type4), medium);
}

TEST(EmojiInfoManager, RowsWithoutOneToneAreLoggedAndReturned) {
    EmojiInfoManager m({row({0x1F600}, 0)});
    plat::LogCapture capture;
    const EmojiInfo3 none = row({0x1F600}, 0);
    const EmojiInfo3 two = row({0x1F600}, 0, "sub", {SkinTone::type12, SkinTone::type6});
    const EmojiInfo3 three =
        row({0x1F600}, 0, "sub", {SkinTone::type12, SkinTone::type6, SkinTone::type3});
    EXPECT_TRUE(m.get(none, SkinTone::type3).tzIsEqualTo(none));
    EXPECT_EQ(capture.entries().size(), 1u);
    capture.clear();
    EXPECT_TRUE(m.get(two, SkinTone::type3).tzIsEqualTo(two));
    EXPECT_EQ(capture.entries().size(), 2u);
    capture.clear();
    EXPECT_TRUE(m.get(three, SkinTone::type3).tzIsEqualTo(three));
    auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, plat::LogLevel::error);
    EXPECT_EQ(entries[0].subsystem, "com.floxwyn.emojis");
    EXPECT_EQ(entries[0].category, "EmojiInfoManager");
    EXPECT_EQ(entries[0].revealedMessage,
              "Tried to convert emojiInfo with multiple skintone: " + three.description());
}

TEST(EmojiInfoManager, SortedRowsAndSubgroupsInInputOrder) {
    std::vector<EmojiInfo3> input = {
        row({0x30}, 300, "b"),
        row({0x31}, 200, "a", {SkinTone::neutral}),
        row({0x32}, 100, "b"),
        row({0x33}, 200, "a"),
    };
    EmojiInfoManager m(input);
    std::vector<std::int64_t> indexes;
    for (const auto& r : m.all())
        indexes.push_back(r.sortIndex());
    EXPECT_EQ(indexes, (std::vector<std::int64_t>{100, 200, 200, 300}));
    // Equal sort indexes keep the input order.
    EXPECT_EQ(m.all()[1].emoji().uint32s(), V{0x31});
    EXPECT_EQ(m.all()[2].emoji().uint32s(), V{0x33});
    ASSERT_EQ(m.subgroups().size(), 2u);
    EXPECT_EQ(m.subgroups()[0].code(), "a");
    const auto& b = m.subgroupsMap().at("b");
    EXPECT_EQ(b.emojis, (std::vector<Emoji>{Emoji(V{0x30}), Emoji(V{0x32})}));
    EXPECT_EQ(b.eids,
              (std::vector<EmojiIdentifier>{EmojiIdentifier(V{0x30}), EmojiIdentifier(V{0x32})}));
    EXPECT_FALSE(b.hasAtLeastOneSkinToneSupportingEmoji);
    // The toned row came first in "a"; the later plain row does not clear the flag.
    EXPECT_TRUE(m.subgroupsMap().at("a").hasAtLeastOneSkinToneSupportingEmoji);
    EXPECT_EQ(m.fallBackEmojiInfo().sortIndex(), 100);
}

TEST(EmojiInfoManager, DuplicateRowsKeepTheLaterInTheMaps) {
    EmojiInfoManager m({row({0x1F600}, 0, "s", {}, "First"), row({0x1F600}, 5, "s", {}, "Second")});
    EXPECT_EQ(m.all().size(), 2u);
    EXPECT_EQ(m.eids().size(), 2u);
    EXPECT_EQ(m.eids_set().size(), 1u);
    EXPECT_EQ(m[Emoji(V{0x1F600})]->unicodeName(), "Second");
    EXPECT_EQ(m[EmojiIdentifier(V{0x1F600})]->unicodeName(), "Second");
}

TEST(EmojiInfoManagerDeathTest, ForcedLookupsStopWithTheMissingKey) {
    const auto& m = builtIn();
    EXPECT_DEATH((void)m.forced(Emoji::fromString("A")), "Cannot find ei for Emoji\\(A, 41\\)");
    EXPECT_DEATH((void)m.forced(EmojiIdentifier(V{0x41})), "Cannod find ei for A \\[41\\]");
    // A toned row whose other forms are missing.
    EmojiInfoManager lonely({row({0x1F44B}, 0, "s", {SkinTone::neutral})});
    EXPECT_DEATH((void)lonely.get(lonely.all()[0], SkinTone::type3),
                 "Cannod find ei for .* \\[1F44B 1F3FC\\]");
}

} // namespace
