// The transmitter's progress rules over a counting provider, the random provider and the
// progress intervals.

#include <gtest/gtest.h>

#include <set>

#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/database/EmojiInfoManager.hpp"
#include "saver/metal/RandomEmojiProvider.hpp"
#include "saver/metal/Transmitter.hpp"

using namespace floxwyn;
using emojis::EmojiIdentifier;

namespace {

// Tests when the transmitter moves to another emoji or sack. A fixture joins it to a provider
// whose counters show up in the emoji it hands out, so a test can tell from an emoji, or from the
// counters, how often the transmitter advanced. Frames are simulated by taking emoji and then
// calling endFrame with a frame number; the take comes first, so a step made at the end of a frame
// is seen in the next one. The last tests cover the tick conversion and the random provider
// without a transmitter.
EmojiIdentifier eid(std::uint32_t scalar) {
    return EmojiIdentifier(std::vector<std::uint32_t>{scalar});
}

// Emoji 1000 + sack × 100 + step; records the calls.
class CountingProvider final : public EmojiProvider {
public:
    // Reads the current emoji before stepping, so the caller gets 1000 on the first call while the
    // provider already stands at 1001.
    EmojiIdentifier nextEmojiIdentifier() override {
        const auto current = queue0EmojiIdentifier();
        advanceToNextEmoji();
        return current;
    }
    // The numbers stay unambiguous only while step is below 100: sack 0 at step 100 would equal
    // sack 1 at step 0, both 1100.
    EmojiIdentifier queue0EmojiIdentifier() override {
        return eid(static_cast<std::uint32_t>(1000 + sack * 100 + step));
    }
    void advanceToNextEmoji() override { ++step; }
    void advanceToNextSack() override {
        ++sack;
        // A new sack starts at its first emoji, so sack 1 begins at 1100 whatever step the old one
        // had reached.
        step = 0;
    }
    int sack = 0;
    int step = 0;
};

std::shared_ptr<const emojis::MtlEmojiBrandTextureBundle>
bundleOf(std::vector<EmojiIdentifier> eids) {
    // No textures are supplied, as the tests look only at the identifiers and their numbers.
    return std::make_shared<emojis::MtlEmojiBrandTextureBundle>(
        std::vector<std::shared_ptr<plat::MTLTexture>>{}, emojis::Brand("Test"), std::move(eids),
        std::unordered_set<EmojiIdentifier>{});
}

struct Fixture {
    explicit Fixture(TransmitterSettings settings)
        : provider(std::make_shared<CountingProvider>())
        , transmitter(provider, bundleOf({eid(1000), eid(1001), eid(1100), eid(1101)}), settings) {}

    // One frame as the canvas runs it: flag cleared, the model takes `takes` emoji, endFrame.
    std::vector<Transmitter::Taken> frame(std::int64_t n, int takes, bool one) {
        // Must come before the takes: under eachActiveFrame a flag left over from an earlier frame
        // would make an idle one count as active.
        transmitter.flag_didTakeOneInThisFrame = false;
        std::vector<Transmitter::Taken> taken;
        for (int i = 0; i < takes; ++i) {
            taken.push_back(one ? transmitter.transmitOne() : transmitter.transmitCurrent());
        }
        transmitter.endFrame(n);
        return taken;
    }

    // Declared before the transmitter because members are initialised in this order and the
    // transmitter is built from it. Keeping it here also lets tests read sack and step.
    std::shared_ptr<CountingProvider> provider;
    Transmitter transmitter;
};

// An emoji's number is its position in the bundle's list, so 1000 gives 0 and 1001 gives 1.
TEST(Transmitter, NumbersComeFromTheBundleAndAnEmojiItLacksIsNoImage) {
    Fixture f(TransmitterSettings{std::nullopt, EmojiProgressInterval::eachEmoji});
    EXPECT_EQ(f.transmitter.transmitOne(), (Transmitter::Taken{eid(1000), 0}));
    EXPECT_EQ(f.transmitter.transmitOne(), (Transmitter::Taken{eid(1001), 1}));
    // 1002 is not in the bundle.
    EXPECT_EQ(f.transmitter.transmitOne(), (Transmitter::Taken{eid(1002), 32767}));
}

TEST(Transmitter, EachEmojiGivesANewOneOnlyToTransmitOne) {
    Fixture f(TransmitterSettings{std::nullopt, EmojiProgressInterval::eachEmoji});
    const auto a = f.transmitter.transmitCurrent();
    EXPECT_EQ(f.transmitter.transmitCurrent(), a);
    // transmitOne hands out the current emoji and steps afterwards, so this call still returns a
    // and only the next one differs.
    EXPECT_EQ(f.transmitter.transmitOne(), a);
    EXPECT_NE(f.transmitter.transmitOne(), a);
    EXPECT_TRUE(f.transmitter.flag_didTakeOneInThisFrame);
}

TEST(Transmitter, EachActiveFrameMovesOnOnlyAfterFramesThatTookOne) {
    Fixture f(TransmitterSettings{std::nullopt, EmojiProgressInterval::eachActiveFrame});
    const auto first = f.frame(0, 3, true);
    // Several takes within one frame share an emoji, as the step waits for endFrame.
    EXPECT_EQ(first[0], first[2]);
    f.frame(1, 0, true); // nothing taken: no step
    EXPECT_EQ(f.provider->step, 1);
    EXPECT_EQ(f.frame(2, 1, false)[0].first, eid(1001));
}

TEST(Transmitter, PeriodicIntervalsChangeAtTheFrameAfterEachPeriod) {
    Fixture f(TransmitterSettings{std::nullopt, EmojiProgressInterval::second});
    std::set<std::int64_t> changes;
    // transmitCurrent leaves the provider where it is, so frame 0 is not recorded as a change.
    EmojiIdentifier last = f.transmitter.transmitCurrent().first;
    for (std::int64_t n = 0; n < 200; ++n) {
        const auto taken = f.frame(n, 1, false)[0].first;
        if (taken != last) {
            changes.insert(n);
        }
        last = taken;
    }
    // The change seen in frame 60 was made by endFrame(59), after that frame's take.
    EXPECT_EQ(changes, (std::set<std::int64_t>{60, 120, 180}));
}

TEST(Transmitter, SacksChangeAfterEachSetPeriodAndNeverWithout) {
    Fixture f(TransmitterSettings{3600, EmojiProgressInterval::off});
    for (std::int64_t n = 0; n < 7200; ++n) {
        f.frame(n, 1, true);
        // Checked after endFrame, so the new sack already shows at 3599, the last of the 3600
        // frames counted from 0.
        EXPECT_EQ(f.provider->sack, n < 3599 ? 0 : (n < 7199 ? 1 : 2)) << n;
    }
    EXPECT_EQ(f.provider->step, 0); // off: the emoji changes only with the sack
    Fixture never(TransmitterSettings::noProgressSettings);
    for (std::int64_t n = 0; n < 8000; ++n) {
        never.transmitter.endFrame(n);
    }
    EXPECT_EQ(never.provider->sack, 0);
    EXPECT_EQ(never.provider->step, 0);
}

TEST(Transmitter, ASackChangeAndAnEmojiChangeOnOneFrameTakeTheNewSacksSecondEmoji) {
    Fixture f(TransmitterSettings{3600, EmojiProgressInterval::second});
    for (std::int64_t n = 0; n < 3600; ++n) {
        f.frame(n, 1, false);
    }
    // endFrame(3599) completes both periods. The sack moves first, giving 1100, then the emoji,
    // giving 1101; in the opposite order the step would be reset and 1100 would remain.
    EXPECT_EQ(f.transmitter.transmitCurrent().first, eid(1101));
}

TEST(TransmitterDeathTest, ASetIntervalOfZeroStops) {
    Fixture f(TransmitterSettings{0, EmojiProgressInterval::off});
    // EXPECT_DEATH runs the call in a child process and matches the text against its error output.
    EXPECT_DEATH(f.transmitter.endFrame(1), "set progress interval of 0");
}

TEST(ProgressInterval, FromTicks) {
    EXPECT_EQ(EmojiProgressIntervals::from(60), EmojiProgressInterval::second);
    EXPECT_EQ(EmojiProgressIntervals::from(-2000), EmojiProgressInterval::eachActiveFrame);
    // Ticks that match no interval give nullopt instead of the nearest one.
    EXPECT_EQ(EmojiProgressIntervals::from(61), std::nullopt);
    EXPECT_EQ(EmojiProgressIntervals::from(std::nullopt), std::nullopt);
    EXPECT_EQ(EmojiProgressIntervals::allCases.front(), EmojiProgressInterval::eachEmoji);
    EXPECT_EQ(EmojiProgressIntervals::allCases.back(), EmojiProgressInterval::off);
}

TEST(RandomProvider, DrawsIndependentlyFromTheWholeDatabase) {
    auto eim = std::make_shared<const emojis::EmojiInfoManager>(emojis::builtInEmojiInfos());
    RandomEmojiProvider provider(eim);
    std::set<EmojiIdentifier> seen;
    for (int i = 0; i < 200; ++i) {
        const auto a = provider.queue0EmojiIdentifier();
        EXPECT_TRUE(eim->isAvailable(a));
        seen.insert(a);
        seen.insert(provider.nextEmojiIdentifier());
        provider.advanceToNextEmoji();
        provider.advanceToNextSack();
    }
    // Up to 400 identifiers go in, two per round. If nextEmojiIdentifier merely repeated the one
    // just read, at most 200 could be distinct; the margin below 400 allows for chance repeats.
    EXPECT_GT(seen.size(), 300u);
}

} // namespace
