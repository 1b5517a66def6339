// The sack provider: stretched sacks in order or shuffled on every visit, and the provider a
// canvas gets from its sacks.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/database/EmojiHelper.hpp"
#include "emojis/sources/AssetSourzeVospel.hpp"
#include "emojis/sources/SacksManager.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/metal/LeggedSacksProvider.hpp"
#include "saver/metal/RandomEmojiProvider.hpp"

using namespace floxwyn;

namespace {

// Checks the order in which a provider hands out emoji, using tiny sacks whose whole walk can be
// listed. The helpers build identifiers and sacks, and the tests then pull identifiers one at a
// time and compare the sequence. A position inside the current sack and the index of that sack are
// the state being followed: nextEmojiIdentifier moves the first, advanceToNextSack moves the
// second and restarts the first. The last tests go through providerForSacks, which decides what
// kind of provider a canvas gets.
emojis::EmojiIdentifier eid(std::uint32_t v) {
    return emojis::EmojiIdentifier({v});
}

emojis::EmojiSack sack(std::vector<emojis::EmojiIdentifier> eids, bool hasOrder) {
    // The bag code and the brand are the same for each sack, so only the emoji and the order flag
    // can make a difference.
    return emojis::EmojiSack{emojis::EmojiBagCode("bag"), emojis::Brand("Twemoji"), std::move(eids),
                             hasOrder};
}

TEST(StretchedArray, RepeatsEveryElementFactorTimes) {
    const StretchedArray<int> s{{7, 8}, 3};
    // Two elements times factor 3.
    EXPECT_EQ(s.count(), 6u);
    std::vector<int> seen;
    for (std::size_t i = 0; i < 8; ++i)
        seen.push_back(s[i]);
    // Element i is array[(i / 3) mod 2], so reading past the count wraps: i = 6 gives 6 / 3 = 2,
    // which is 0 mod 2, the 7 again.
    EXPECT_EQ(seen, (std::vector<int>{7, 7, 7, 8, 8, 8, 7, 7}));
}

TEST(LeggedSacks, OrderedSacksAreWalkedThickAndWrapToTheFirstSack) {
    LeggedSacksProvider p({sack({eid(1), eid(2)}, true), sack({eid(3)}, true)}, 3);
    std::vector<emojis::EmojiIdentifier> seen;
    for (int i = 0; i < 7; ++i)
        seen.push_back(p.nextEmojiIdentifier());
    // The seventh call starts the same sack over. Only advanceToNextSack moves on to another sack,
    // never running off the end.
    EXPECT_EQ(seen, (std::vector{eid(1), eid(1), eid(1), eid(2), eid(2), eid(2), eid(1)}));
    EXPECT_EQ(p.queue0EmojiIdentifier(), eid(1));
    EXPECT_EQ(p.queue0EmojiIdentifier(), eid(1)) << "queue0 does not move";
    p.advanceToNextSack();
    EXPECT_EQ(p._currentSackIndex(), 1u);
    EXPECT_EQ(p.nextEmojiIdentifier(), eid(3));
    p.advanceToNextSack();
    // The index wraps from the last sack, 1, back to 0.
    EXPECT_EQ(p._currentSackIndex(), 0u);
    // The position starts again at 0, although an emoji was taken from the sack before.
    EXPECT_EQ(p._currentIndex(), 0u);
    EXPECT_EQ(p.queue0EmojiIdentifier(), eid(1));
}

TEST(LeggedSacks, AnUnorderedSackIsShuffledAnewOnEveryVisit) {
    std::vector<emojis::EmojiIdentifier> ids;
    for (std::uint32_t i = 0; i < 40; ++i)
        ids.push_back(eid(0x1F600 + i));
    plat::SeededRandomNumberGenerator seeded(7);
    // The override must be in place before the provider is built, because the first visit already
    // shuffles. It is declared after the generator it refers to and so ends before it.
    plat::ScopedRandomOverride fixed(seeded);
    LeggedSacksProvider p({sack(ids, false)}, 0);
    EXPECT_EQ(p._currentEmojis().factor, 1u) << "thickness 0 counts as 1";
    // This is a copy, so the shuffle of the next visit cannot change it.
    const auto first = p._currentEmojis().array;
    // With a single sack this returns to the same one, which still counts as a new visit.
    p.advanceToNextSack();
    const auto second = p._currentEmojis().array;
    EXPECT_NE(first, ids);
    EXPECT_NE(first, second);
    // Shuffling may neither lose nor repeat an emoji.
    EXPECT_TRUE(std::is_permutation(first.begin(), first.end(), ids.begin()));
}

TEST(LeggedSacksDeathTest, NoSackOrAnEmptySackStops) {
    // Either case would leave the provider with nothing to hand out. A good sack beside the empty
    // one does not help.
    EXPECT_DEATH(LeggedSacksProvider({}, 1), "needs a sack");
    EXPECT_DEATH(LeggedSacksProvider({sack({eid(1)}, true), sack({}, true)}, 1),
                 "sacks with emoji");
}

TEST(CanvasProvider, EmptySacksAreDroppedAndNoneLeftGivesRandomEmoji) {
    const auto infos =
        std::make_shared<const emojis::EmojiInfoManager>(emojis::builtInEmojiInfos());
    const auto sacks = providerForSacks({sack({}, true), sack({eid(5)}, true)}, 1, infos,
                                        emojis::Brand("Twemoji"));
    auto* legged = dynamic_cast<LeggedSacksProvider*>(sacks.get());
    // A null pointer here means another kind of provider was chosen; the assertion stops the test
    // before it is dereferenced.
    ASSERT_NE(legged, nullptr);
    EXPECT_EQ(legged->sacks.size(), 1u);
    EXPECT_EQ(legged->queue0EmojiIdentifier(), eid(5));

    // The capture has to exist before the provider is made, since the message is logged during
    // that call.
    plat::LogCapture capture;
    const auto random = providerForSacks({sack({}, false)}, 1, infos, emojis::Brand("Twemoji"));
    EXPECT_NE(dynamic_cast<RandomEmojiProvider*>(random.get()), nullptr);
    const auto messages = capture.messages();
    // It is enough that some message names the brand; its wording is left open.
    EXPECT_NE(
        std::find_if(messages.begin(), messages.end(),
                     [](const std::string& m) { return m.find("Twemoji") != std::string::npos; }),
        messages.end());
}

TEST(CanvasProvider, WalksTheSacksOfTheSackManager) {
    // The brand shows 🍎 and 🍩 but not 🍌; the ordered bag keeps its order in the walk.
    const std::vector<emojis::EmojiType> types{
        emojis::EmojiType(emojis::EmojiType::Code(emojis::Brand("Alpha"), 40),
                          emojis::AssetSourze::Vospel(emojis::makeEmojis("🍎,🍩"), 40))};
    // The bag lists the doughnut before the apple and the brand the other way round, so the walk
    // shows which order wins.
    const std::vector<emojis::EmojiBag> bags{
        emojis::EmojiBag(emojis::EmojiBagCode("ordered"), emojis::makeEmojis("🍩,🍌,🍎"), std::nullopt,
                         emojis::EmojiBagSkinToneHandling::nune, true)};
    const emojis::SacksManager sm(bags, types);
    const auto infos =
        std::make_shared<const emojis::EmojiInfoManager>(emojis::builtInEmojiInfos());
    // The bag keeps two emoji after the banana is dropped, so its sack is the only one. Thickness
    // 2 gives each emoji twice before the walk wraps to the doughnut.
    const auto provider = providerForSacks(sm.sacksAtLeastAllSack(bags, emojis::Brand("Alpha")), 2,
                                           infos, emojis::Brand("Alpha"));
    auto* legged = dynamic_cast<LeggedSacksProvider*>(provider.get());
    ASSERT_NE(legged, nullptr);
    ASSERT_EQ(legged->sacks.size(), 1u);
    EXPECT_EQ(legged->sacks[0].code, emojis::EmojiBagCode("ordered"));
    std::vector<emojis::EmojiIdentifier> seen;
    for (int i = 0; i < 5; ++i)
        seen.push_back(legged->nextEmojiIdentifier());
    const auto apple = emojis::makeEmoji("🍎").eid();
    const auto doughnut = emojis::makeEmoji("🍩").eid();
    EXPECT_EQ(seen, (std::vector{doughnut, doughnut, apple, apple, doughnut}));
}

} // namespace
