/*
 * Checks the register of screen savers from registration through to lookup. Descriptions enter
 * with registerWithDescription, concludeRegistration appends the Blank and Random entries, and the
 * subscript operator then finds them by code. Random's candidates come from the savers registered
 * before the conclusion, so the tests register first and conclude last. The stub descriptions
 * carry only a code and options, which lets order and filtering be checked without building a
 * canvas. The option set and the abstract operations of the base are tested on their own, the
 * latter as process deaths.
 */
#include "saver/canvas/BlankView_ScreenSaverDescription.hpp"
#include "saver/canvas/Repertory.hpp"
#include "saver/canvas/ScreenSaverDescription.hpp"
#include "saver/canvas/ScreenSaverDescription_Random.hpp"

#include "CanvasTestSupport.hpp"

#include "platform/log/Logger.hpp"
#include "saver/settings/SaverSettingsLinesData.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using floxwyn::Repertory;
using floxwyn::ScreenSaverDescription;
using Options = floxwyn::ScreenSaverDescription::Options;

// A saver description that only has a code and options.
class NamedDescription final : public ScreenSaverDescription {
public:
    using ScreenSaverDescription::ScreenSaverDescription;
    // Must be overridden even for an empty result, because the base version ends the process.
    std::vector<floxwyn::SettingsLine> settingsLines(const emojis::EmojiManagers&) const override {
        return {};
    }
    using ScreenSaverDescription::viewFactory;
    // The using declaration above matters: without it this override would hide the base's other
    // viewFactory, the one taking a size and a scale.
    floxwyn::CanvasViewRef viewFactory(const floxwyn::CanvasViewDescription&,
                                       const emojis::EmojiManagers&,
                                       const floxwyn::SaverSettingsLinesData&,
                                       bool) const override {
        return nullptr;
    }
};

// Nothing overridden: the abstract operations of the base.
class BareDescription final : public ScreenSaverDescription {
public:
    using ScreenSaverDescription::ScreenSaverDescription;
};

std::shared_ptr<NamedDescription> saver(const std::string& code, Options options = {}) {
    return std::make_shared<NamedDescription>(code, options);
}

// Keeps the list order, so comparing the result with a vector checks order and number as well as
// membership.
std::vector<std::string> codesOf(const Repertory& repertory) {
    std::vector<std::string> codes;
    for (const auto& description : repertory.screenSaverDescriptions())
        codes.push_back(description->code);
    return codes;
}

using RepertoryTest = floxwyn::testing::CanvasTestBundle;

// The two options are separate bits, 1 and 2, so a union is 1 | 2 = 3 and each bit can be tested
// or removed without touching the other.
TEST(ScreenSaverDescriptionOptionsTest, SetOperationsOverTheRawValue) {
    const Options both{Options::hiddenFromSaverChoice, Options::excludedFromRandom};
    EXPECT_EQ(Options::hiddenFromSaverChoice.rawValue, 1);
    EXPECT_EQ(Options::excludedFromRandom.rawValue, 2);
    EXPECT_EQ(both.rawValue, 3);
    EXPECT_TRUE(both.contains(Options::excludedFromRandom));
    EXPECT_FALSE(Options().contains(Options::excludedFromRandom));
    EXPECT_TRUE(Options().isEmpty());
    EXPECT_EQ(Options::hiddenFromSaverChoice.unionWith(Options::excludedFromRandom), both);
    EXPECT_EQ(both.intersection(Options::excludedFromRandom), Options::excludedFromRandom);
    // 3 xor 2 leaves 1: the shared bit drops out and the bit that only one side has remains.
    EXPECT_EQ(both.symmetricDifference(Options::excludedFromRandom),
              Options::hiddenFromSaverChoice);
    EXPECT_TRUE(Options::excludedFromRandom.isSubset(both));
    EXPECT_FALSE(both.isSubset(Options::excludedFromRandom));
    EXPECT_TRUE(both.isSuperset(Options::hiddenFromSaverChoice));
    Options changed = Options::hiddenFromSaverChoice;
    changed.insert(Options::excludedFromRandom);
    EXPECT_EQ(changed, both);
    changed.remove(Options::hiddenFromSaverChoice);
    EXPECT_EQ(changed, Options::excludedFromRandom);
}

TEST_F(RepertoryTest, ASecondRegistrationOfACodeIsLoggedAndTheFirstStays) {
    Repertory repertory;
    plat::LogCapture capture;
    auto first = saver("Drama");
    repertory.registerWithDescription(first);
    repertory.registerWithDescription(saver("Speckle"));
    repertory.registerWithDescription(saver("Drama", Options::excludedFromRandom));
    EXPECT_EQ(codesOf(repertory), (std::vector<std::string>{"Drama", "Speckle"}));
    // Compares pointers, since the rejected saver has the same code and only the identity of the
    // object tells which of the two was kept.
    EXPECT_EQ(repertory["Drama"], first);

    int errors = 0;
    // Level and whole text must both match, so the message at another level or about another code
    // is not counted.
    for (const auto& entry : capture.entries())
        if (entry.level == plat::LogLevel::error &&
            entry.message == "already registered saver: Drama")
            ++errors;
    EXPECT_EQ(errors, 1);
}

TEST_F(RepertoryTest, ConcludingAppendsBlankThenRandomAndTheAdvancingListSkipsBoth) {
    Repertory repertory;
    // Before the conclusion there is no Random entry, and the accessor answers null instead of
    // failing.
    EXPECT_EQ(repertory.screenSaverDescription_random(), nullptr);
    for (const char* code : {"BucketParty", "Speckle", "Drama"})
        repertory.registerWithDescription(saver(code));
    repertory.registerWithDescription(saver("FloxwynCommercial", Options::excludedFromRandom));
    repertory.concludeRegistration();

    EXPECT_EQ(codesOf(repertory),
              (std::vector<std::string>{"BucketParty", "Speckle", "Drama", "FloxwynCommercial",
                                        "Blank", "Random"}));
    // The excluded saver still advances with ","; its bit only matters on the Random page.
    EXPECT_EQ(repertory.codes_forAdvancingAndDefaultRandomAll(),
              (std::vector<std::string>{"BucketParty", "Speckle", "Drama", "FloxwynCommercial"}));

    const auto blank = repertory["Blank"];
    ASSERT_NE(blank, nullptr);
    // Both bits, raw value 3: Blank is neither offered in the choice nor drawn by Random.
    EXPECT_EQ(blank->options,
              (Options{Options::hiddenFromSaverChoice, Options::excludedFromRandom}));
    const auto random = repertory.screenSaverDescription_random();
    ASSERT_NE(random, nullptr);
    EXPECT_EQ(random, repertory["Random"]);
    // Random is kept out of its own candidates but lacks the hidden bit, unlike Blank.
    EXPECT_EQ(random->options, Options::excludedFromRandom);
}

TEST_F(RepertoryTest, CodesCompareExactly) {
    Repertory repertory;
    repertory.registerWithDescription(saver("Drama"));
    repertory.concludeRegistration();
    EXPECT_NE(repertory["Random"], nullptr);
    // Lookup neither folds case nor trims: a near match such as a trailing space gives null, which
    // callers have to expect.
    EXPECT_EQ(repertory["random"], nullptr);
    EXPECT_EQ(repertory["drama"], nullptr);
    EXPECT_EQ(repertory["Drama "], nullptr);
    EXPECT_EQ(repertory[""], nullptr);
}

TEST_F(RepertoryTest, WithOnlyBlankAndRandomTheAdvancingListIsEmpty) {
    Repertory repertory;
    repertory.concludeRegistration();
    EXPECT_EQ(codesOf(repertory), (std::vector<std::string>{"Blank", "Random"}));
    EXPECT_TRUE(repertory.codes_forAdvancingAndDefaultRandomAll().empty());
    // The lookup returns the base type, and the candidate list exists only on the derived one,
    // hence the cast.
    auto random =
        std::dynamic_pointer_cast<floxwyn::ScreenSaverDescription_Random>(repertory["Random"]);
    ASSERT_NE(random, nullptr);
    EXPECT_TRUE(random->codes.empty()) << "Blank is excluded from Random";
}

TEST_F(RepertoryTest, RandomCandidatesAreTheNonExcludedCodesInPlainTextOrder) {
    Repertory repertory;
    // Registered out of order on purpose, so that the expected order can only come from sorting.
    // Without composition the last-but-one code would start with a plain "A" and land between "Az"
    // and "Drama".
    for (const char* code : {"Zoomer", "Drama", "alphabet", "Alphabet", "A\u0308rger", "Az"})
        repertory.registerWithDescription(saver(code));
    repertory.registerWithDescription(saver("FloxwynCommercial", Options::excludedFromRandom));
    // The hidden bit alone does not exclude a saver from Random; the two options act
    // independently.
    repertory.registerWithDescription(saver("Hidden", Options::hiddenFromSaverChoice));
    repertory.concludeRegistration();
    auto random =
        std::dynamic_pointer_cast<floxwyn::ScreenSaverDescription_Random>(repertory["Random"]);
    ASSERT_NE(random, nullptr);
    // Case-sensitive scalar order after composition: "A" + U+0308 is "Ä", after "Z" and "a".
    EXPECT_EQ(random->codes, (std::vector<std::string>{"Alphabet", "Az", "Drama", "Hidden",
                                                       "Zoomer", "alphabet", "A\u0308rger"}));
}

TEST_F(RepertoryTest, TheBlankDescriptionOffersTheBrandLineOnly) {
    floxwyn::BlankView_ScreenSaverDescription blank;
    EXPECT_EQ(blank.code, "Blank");
    const auto lines = blank.settingsLines(emojis::EmojiManagers{});
    // Ends the test here on a wrong size, before lines[0] could read past an empty list.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].lineKey(), "Global_brandName");
}

// EXPECT_DEATH runs its statement in a child process and matches the error output, so several
// fatal calls can be checked in one test.
TEST(ScreenSaverDescriptionDeathTest, TheAbstractOperationsStop) {
    const BareDescription bare("Bare");
    const floxwyn::SaverSettingsLinesData data("Bare_");
    EXPECT_DEATH(bare.settingsLines(emojis::EmojiManagers{}), "abstract method called");
    EXPECT_DEATH(
        bare.viewFactory(floxwyn::CanvasViewDescription{}, emojis::EmojiManagers{}, data, false),
        "abstract method called");
    // The overload with size and scale has to stop as well, whichever of the two a caller picks.
    EXPECT_DEATH(bare.viewFactory(plat::CGSize(10, 10), 1.0,
                                  floxwyn::CanvasViewType::screenSaverRegular,
                                  emojis::EmojiManagers{}, data, false),
                 "abstract method called");
}

TEST(ScreenSaverDescriptionDeathTest, TheRandomFactoryStops) {
    const floxwyn::ScreenSaverDescription_Random random({});
    // The pattern repeats the program's message letter by letter, spelling included, so the two
    // have to change together.
    EXPECT_DEATH(random.viewFactory(floxwyn::CanvasViewDescription{}, emojis::EmojiManagers{},
                                    floxwyn::SaverSettingsLinesData("Random_"), true),
                 "Can not be instanciated, RandomSaver is only used in settings");
}

TEST(ScreenSaverDescriptionTest, ACodeAloneGivesNoOptions) {
    const NamedDescription plain("Plain");
    EXPECT_TRUE(plain.options.isEmpty());
    // The description prints the raw value of the options, which is 0 for the empty set.
    EXPECT_EQ(plain.desc(), "ScreenSaverDescription(Plain, options: 0)");
}

} // namespace
