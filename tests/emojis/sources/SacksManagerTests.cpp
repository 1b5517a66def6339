// Sacks: per brand the identifiers of each bag the brand has images for, the all-images
// fallback, unknown brands and the line naming what no brand shows.

#include "emojis/database/EmojiHelper.hpp"
#include "emojis/sources/AssetSourzeVospel.hpp"
#include "emojis/sources/SacksManager.hpp"
#include "platform/log/Logger.hpp"

#include <gtest/gtest.h>

namespace emojis {
namespace {

// emojis is a comma-separated list whose order and repeats matter to the tests. The skin-tone
// handling is the same for all bags here, so it plays no part in the differences they check.
EmojiBag bag(const std::string& code, const char* emojis, bool ordered = false) {
    return EmojiBag(EmojiBagCode(code), makeEmojis(emojis), std::nullopt,
                    EmojiBagSkinToneHandling::nune, ordered);
}

// A type of the brand whose source has images for exactly the emojis.
EmojiType typeOf(const std::string& brand, const char* emojis) {
    return EmojiType(EmojiType::Code(Brand(brand), 40),
                     AssetSourze::Vospel(makeEmojis(emojis), 40));
}

// Keeps order and repeats, so a sack's eids can be compared with it directly.
std::vector<EmojiIdentifier> eidsOf(const char* emojis) {
    std::vector<EmojiIdentifier> eids;
    for (const auto& emoji : makeEmojis(emojis))
        eids.push_back(emoji.eid());
    return eids;
}

// Keeps the order of the sacks, which the tests of the asked order depend on.
std::vector<std::string> codesOf(const std::vector<EmojiSack>& sacks) {
    std::vector<std::string> codes;
    for (const auto& sack : sacks)
        codes.push_back(sack.code.rawValue);
    return codes;
}

// Counts log entries that contain the text, not occurrences within one entry. It searches the
// revealed form of the message, in which the logged values can be read.
std::size_t countLines(const plat::LogCapture& capture, const std::string& text) {
    std::size_t count = 0;
    for (const auto& entry : capture.entries())
        if (entry.revealedMessage.find(text) != std::string::npos)
            ++count;
    return count;
}

// Two brands whose images overlap in one emoji, and four bags that share three codes. Each test
// builds its own SacksManager from them, because the sacks and the log lines about them come from
// its constructor.
class SacksManagerTest : public ::testing::Test {
protected:
    // Declared first, so it is already recording when the members below and the manager in the
    // test are built.
    plat::LogCapture capture;
    const Brand alpha{"Alpha"}, beta{"Beta"}, stranger{"Stranger"};
    // Alpha shows A, C, D (🍎 🍒 🍩); Beta shows B and D (🍌 🍩).
    const std::vector<EmojiType> types{typeOf("Alpha", "🍎,🍒,🍩"), typeOf("Beta", "🍌,🍩")};
    // "mixed" appears twice on purpose. The second one holds 🍩, which both brands show, so a sack
    // made from the wrong bag would be noticed.
    const std::vector<EmojiBag> bags{bag("mixed", "🍎,🍌,🍎,🍒"), bag("bananas", "🍌,🍌"),
                                     bag("ordered", "🍩,🍎", true), bag("mixed", "🍩")};
};

TEST_F(SacksManagerTest, ASackKeepsTheBagsOrderAndRepeatsOfWhatTheBrandShows) {
    const SacksManager sm(bags, types);
    const auto& alphaSacks = sm.brands2sacks.at(alpha);
    // The first of two bags with one code is used; "bananas" keeps nothing for Alpha.
    ASSERT_EQ(alphaSacks.size(), 2u);
    // The bag 🍎,🍌,🍎,🍒 loses 🍌, which Alpha has no image for, and keeps both apples in place.
    EXPECT_EQ(alphaSacks.at(EmojiBagCode("mixed")).eids, eidsOf("🍎,🍎,🍒"));
    EXPECT_FALSE(alphaSacks.at(EmojiBagCode("mixed")).hasOrder);
    EXPECT_EQ(alphaSacks.at(EmojiBagCode("ordered")).eids, eidsOf("🍩,🍎"));
    EXPECT_TRUE(alphaSacks.at(EmojiBagCode("ordered")).hasOrder);
    EXPECT_EQ(alphaSacks.at(EmojiBagCode("ordered")).brand, alpha);
    const auto& betaSacks = sm.brands2sacks.at(beta);
    // Beta shows 🍌 and 🍩, so each of the three codes keeps something: one 🍌, two 🍌 and one 🍩.
    ASSERT_EQ(betaSacks.size(), 3u);
    EXPECT_EQ(betaSacks.at(EmojiBagCode("mixed")).eids, eidsOf("🍌"));
    EXPECT_EQ(betaSacks.at(EmojiBagCode("bananas")).eids, eidsOf("🍌,🍌"));
    EXPECT_EQ(sm.brands2masterTypes.at(beta), types[1]);
    // Four bags went in, but the total is 3 because the repeated code is not counted again.
    EXPECT_EQ(countLines(capture, "Sacks for Alpha: 2 of 3 bags"), 1u);
    EXPECT_EQ(countLines(capture, "Sacks for Beta: 3 of 3 bags"), 1u);
}

// One question to sacksAtLeastAllSack: the bag codes asked for, the brand, the codes expected back
// in order, and how many log lines about an unknown brand it may cause.
struct AskCase {
    const char* name;
    std::vector<std::string> bags;
    std::string brand;
    std::vector<std::string> codes;
    std::size_t unknownBrandLines;
    // Makes a failing case print its name instead of the raw bytes of the struct.
    friend void PrintTo(const AskCase& c, std::ostream* os) { *os << c.name; }
};

// Joins the fixture's brands and bags with the parameter, so the cases below run against the same
// data as the plain tests.
class SacksAskTest : public SacksManagerTest, public ::testing::WithParamInterface<AskCase> {};

TEST_P(SacksAskTest, SacksOrTheAllImagesSack) {
    const auto& c = GetParam();
    const SacksManager sm(bags, types);
    std::vector<EmojiBag> asked;
    // The asked bags hold nothing but 🍎, whatever their code. "bananas" asked of Alpha therefore
    // contains an emoji Alpha shows and still yields no sack: the code decides, not the contents
    // of the asked bag.
    for (const auto& code : c.bags)
        asked.push_back(bag(code, "🍎"));
    // A known brand falls back to the all-images sack when none of the codes has a sack. An
    // unknown brand has no images to fall back on and gives an empty list.
    EXPECT_EQ(codesOf(sm.sacksAtLeastAllSack(asked, Brand(c.brand))), c.codes);
    EXPECT_EQ(countLines(capture, "SacksManager subscript for unknown brand: Brand(Stranger)"),
              c.unknownBrandLines);
}

// The last argument turns the case name into the test name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Asks, SacksAskTest,
    ::testing::Values(
        AskCase{"InTheOrderAsked", {"ordered", "mixed"}, "Alpha", {"ordered", "mixed"}, 0},
        AskCase{"RepeatsOnce", {"mixed", "ordered", "mixed"}, "Alpha", {"mixed", "ordered"}, 0},
        AskCase{"WithoutSackSkipped", {"bananas", "mixed"}, "Alpha", {"mixed"}, 0},
        AskCase{"NothingGivesAllSack", {"bananas"}, "Alpha", {"all-sack"}, 0},
        AskCase{"NoBagsGiveAllSack", {}, "Beta", {"all-sack"}, 0},
        AskCase{"UnknownCodeGivesAllSack", {"xyz"}, "Beta", {"all-sack"}, 0},
        AskCase{"UnknownBrand", {"mixed"}, "Stranger", {}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SacksManagerTest, TheAllImagesSackHoldsEverythingTheSourceHas) {
    const SacksManager sm(bags, types);
    const auto all = sm._allImagesSack(alpha);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->code.rawValue, "all-sack");
    EXPECT_EQ(all->brand, alpha);
    // The source's images come from no ordered bag, so the sack must not claim an order.
    EXPECT_FALSE(all->hasOrder);
    EXPECT_EQ(all->eids, eidsOf("🍎,🍒,🍩"));
    EXPECT_EQ(all->description(), "EmojiSack(code:all-sack, eids:🍎,🍒,🍩)");
    // Each call logs for an unknown brand.
    EXPECT_FALSE(sm._allImagesSack(stranger));
    EXPECT_FALSE(sm._allImagesSack(stranger));
    EXPECT_TRUE(sm._sacks({bags[0]}, stranger).empty());
    // The two calls of _allImagesSack account for both lines; _sacks returns an empty list for the
    // stranger without adding a third.
    EXPECT_EQ(countLines(capture, "SacksManager subscript for unknown brand: Brand(Stranger)"), 2u);
}

TEST_F(SacksManagerTest, SacksAreEqualByCode) {
    const SacksManager sm(bags, types);
    const auto& a = sm.brands2sacks.at(alpha).at(EmojiBagCode("mixed"));
    const auto& b = sm.brands2sacks.at(beta).at(EmojiBagCode("mixed"));
    // The sacks differ in contents, 🍎,🍎,🍒 against 🍌, yet count as equal, so their hashes have to
    // agree too. A set of sacks would therefore keep one per code, whatever the brand.
    EXPECT_NE(a.eids, b.eids);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<EmojiSack>{}(a), std::hash<EmojiSack>{}(b));
    EXPECT_NE(a, sm.brands2sacks.at(alpha).at(EmojiBagCode("ordered")));
    // A value past U+10FFFF is written as the ladybird.
    const EmojiSack odd{
        EmojiBagCode("odd"), alpha, {EmojiIdentifier({0x110000}), eidsOf("🍎")[0]}, false};
    EXPECT_EQ(odd.description(), "EmojiSack(code:odd, eids:🐞,🍎)");
}

// Checks the warning about emojis for which neither brand has an image.
TEST_F(SacksManagerTest, EmojisNoBrandShowsAreNamedOncePerBag) {
    std::string many;
    for (const char* emoji :
         {"🦀", "🦁", "🦂", "🦃", "🦄", "🦅", "🦆", "🦇", "🦈", "🦉", "🦊"})
        many += std::string(many.empty() ? "" : ",") + emoji;
    const std::vector<EmojiBag> withUnshown{bag("fruit", "🍎,🥝,🥝,🍇"),
                                            bag("zoo", many.c_str()), bag("fine", "🍩")};
    const SacksManager sm(withUnshown, types);
    // 🍎 is shown by Alpha and 🥝 is counted once despite its repeat, which leaves 2.
    EXPECT_EQ(countLines(capture, "☢️ Bag fruit: 2 emojis no brand shows: 🥝 🍇"), 1u);
    // Eleven are missing, but the line names the first ten in bag order and ends with an ellipsis.
    // The count still gives the full number.
    EXPECT_EQ(countLines(capture, "☢️ Bag zoo: 11 emojis no brand shows: 🦀 🦁 🦂 🦃 "
                                  "🦄 🦅 🦆 🦇 🦈 🦉 …"),
              1u);
    EXPECT_EQ(countLines(capture, "Bag fine"), 0u);
    EXPECT_FALSE(sm.brands2sacks.at(alpha).contains(EmojiBagCode("zoo")));
    // 🍩 from the bag "fine" is enough to give Beta a sack.
    EXPECT_FALSE(sm.brands2sacks.at(beta).empty());
}

TEST_F(SacksManagerTest, WithOnlyThePlaceholderTypeNothingIsNamed) {
    // The placeholder source has neither 🦀 nor 🦁, so the warning would be due if this type counted
    // like the others.
    const SacksManager sm({bag("zoo", "🦀,🦁")}, {EmojiType::Fallback_160()});
    EXPECT_EQ(countLines(capture, "no brand shows"), 0u);
    // The brand has an entry even though no bag left it a sack; at() would throw otherwise.
    EXPECT_TRUE(sm.brands2sacks.at(Brand::Vospel()).empty());
    EXPECT_EQ(codesOf(sm.sacksAtLeastAllSack({bag("zoo", "🦀")}, Brand::Vospel())),
              std::vector<std::string>{"all-sack"});
}

} // namespace
} // namespace emojis
