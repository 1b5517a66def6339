// The consistency report: its summary, the per-type image test with the images known to be
// missing, unknown type codes, users that miss everything and emojis without a database row.

#include "emojis/sources/Truth.hpp"

#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/database/EmojiHelper.hpp"
#include "emojis/sources/AssetSourzeVospel.hpp"
#include "platform/foundation/URL.hpp"
#include "tolvane/console/ConsolePrint.hpp"
#include "tolvane/system/ErrorTypes.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace emojis {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Bags given directly, in place of the catalogue folder.
class GivenBags final : public EmojiBagManager {
public:
    // The base class wants a folder URL, but all() is overridden to answer from bags_, so the bags
    // of a test do not depend on that path.
    explicit GivenBags(std::vector<EmojiBag> bags)
        : EmojiBagManager(plat::URL::fileURLWithPath("/nonexistent-bags", true))
        , bags_(std::move(bags)) {}
    const std::vector<EmojiBag>& all() const override { return bags_; }

private:
    std::vector<EmojiBag> bags_;
};

EmojiBag bag(const std::string& code, const char* emojis) {
    return EmojiBag(EmojiBagCode(code), makeEmojis(emojis), std::nullopt,
                    EmojiBagSkinToneHandling::nune, false);
}

// Makes a type that has images for exactly the given emojis. The height goes into both the code
// and the image source, and the code gives names such as Apple_160.
EmojiTypeProvider typeOf(const Brand& brand, std::int64_t heidth, const char* emojis) {
    return EmojiTypeProvider::existingEmojiType(
        EmojiType(EmojiType::Code(brand, heidth), AssetSourze::Vospel(makeEmojis(emojis), heidth)));
}

// Built on first use and then shared by all tests in this program; it is const, so one test cannot
// change it for another.
const std::shared_ptr<const EmojiInfoManager>& database() {
    static const auto eim = std::make_shared<const EmojiInfoManager>(builtInEmojiInfos());
    return eim;
}

// Only the types and bags vary between tests. There are no dramas and no extra brands, so every
// miss comes from a bag.
EmojiManagers managers(const std::vector<EmojiTypeProvider>& types, std::vector<EmojiBag> bags) {
    EmojiManagers m;
    m.eim = database();
    m.tm = std::make_shared<const TypeManager>(types, std::vector<Brand>{}, Brand::Apple());
    m.bm = std::make_shared<const GivenBags>(std::move(bags));
    m.dm = std::make_shared<const EmojiDramaManager>();
    return m;
}

// The lines written to standard output while the action runs.
template <class F>
std::string output(F&& action) {
    ::testing::internal::CaptureStdout();
    // The action must not let an exception out, or the capture would stay open; a test that
    // expects one catches it inside the action.
    action();
    // Text still held in the console buffer would be missing from the captured string, so it is
    // flushed before the capture ends.
    tz::flushStandardOutput();
    return ::testing::internal::GetCapturedStdout();
}

TEST(Truth, SummaryNamesTypesBagsAndDramas) {
    const Truth truth(
        managers({typeOf(Brand::Apple(), 160, "😀,🐳"), typeOf(Brand::Twemoji(), 72, "😀")},
                 {bag("animals", "🐳"), bag("faces", "😀")}));
    const std::string out = output([&] { truth.printInfo(); });
    EXPECT_THAT(out, HasSubstr("🔵 🔵 🔵 🔵 🔵 🔵 Emoji Truth:\n🔵 🔵 2 Types:\n"
                               "🔵 🔵 [Apple_160, Twemoji_72]\n🔵 🔵  Apple_160 ("));
    EXPECT_THAT(out, HasSubstr("\n🔵 🔵  Twemoji_72 ("));
    EXPECT_THAT(out, HasSubstr("\n🔵 🔵\n🔵 🔵 2 Bags: [animals, faces]\n🔵 🔵\n"
                               "🔵 🔵 0 Dramas: []\n"));
    // The closing row is 24 circles with single spaces between them and none at either end.
    std::string circles;
    for (int i = 0; i < 24; ++i)
        circles += i ? " 🔵" : "🔵";
    EXPECT_THAT(out, HasSubstr("\n" + circles + "\n"));
    EXPECT_FALSE(truth.verbose());
    EXPECT_FALSE(truth.verbose2());
}

TEST(Truth, WithoutUsersEveryTypePasses) {
    const Truth truth(
        managers({typeOf(Brand::Apple(), 160, "😀"), typeOf(Brand::Twemoji(), 72, "😀")},
                 {bag("whales", "🐳")}));
    bool result = false;
    // The whale is missing from both types, yet the test passes: the second argument is false,
    // which leaves the bags out, so no user can miss an image.
    const std::string out =
        output([&] { result = truth.testImageAvailability(std::nullopt, false, false); });
    EXPECT_TRUE(result);
    EXPECT_THAT(out, HasSubstr("Testing for hasImage for types [Apple_160, Twemoji_72]"));
    EXPECT_THAT(out, HasSubstr("* Available Types = Apple_160, Twemoji_72\n"
                               "* Testing Types = Apple_160, Twemoji_72"));
    for (const char* name : {"Apple_160", "Twemoji_72"}) {
        EXPECT_THAT(out,
                    HasSubstr("🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸  Type " + std::string(name) + " with 1 images:"));
        EXPECT_THAT(out, HasSubstr("✅ ✅ ✅ ✅ TYPE RESULT \"" + std::string(name) +
                                   "\": All utilizers have all images."));
        EXPECT_THAT(out, HasSubstr(std::string(name) + " ✅: None missing unknownly."));
    }
}

struct KnownCase {
    const char* brand;
    bool result;
    const char* summary;
};

class TruthKnownToFail : public ::testing::TestWithParam<KnownCase> {};

// The type has only 😀, so the symbol is missing for every brand and is printed as an error each
// time. Being known changes only the returned result and the summary line.
TEST_P(TruthKnownToFail, TheMedicalSymbolIsOnlyForgivenWhereKnown) {
    const KnownCase c = GetParam();
    const Brand brand(c.brand);
    const Truth truth(managers({typeOf(brand, 64, "😀")}, {bag("medical", "⚕️")}));
    // Starts as the opposite of the expected value, so the check cannot pass unless the call
    // assigns it.
    bool result = !c.result;
    const std::string out = output([&] {
        result = truth.testImageAvailability(
            std::vector<EmojiType::Code>{EmojiType::Code(brand, 64)}, true, false);
    });
    EXPECT_EQ(result, c.result);
    const std::string name = std::string(c.brand) + "_64";
    EXPECT_THAT(out,
                HasSubstr("❌❌❌ Error: \"Bag medical\" in type " + name + " misses 1/1 images:"));
    // The bare ⚕ matches whether or not a variation selector follows it in the output.
    EXPECT_THAT(out, HasSubstr("❌ ❌ ❌ ❌ TYPE RESULT \"" + name + "\": Has 1 missing images: ⚕"));
    EXPECT_THAT(out, HasSubstr(name + c.summary));
}

// Both Apple brands forgive the symbol. A brand name made up for the test is treated like Twemoji,
// so forgiveness has to be listed and is not the default.
INSTANTIATE_TEST_SUITE_P(
    Brands, TruthKnownToFail,
    ::testing::Values(KnownCase{"Apple", true, " ✅: None missing unknownly."},
                      KnownCase{"AppleFiles", true, " ✅: None missing unknownly."},
                      KnownCase{"Twemoji", false, " ❌: 1 missing unknownly: ⚕"},
                      KnownCase{"Someone", false, " ❌: 1 missing unknownly: ⚕"}));

// The first code exists and only the second does not. Empty output therefore shows that all codes
// are looked up before the first type is reported.
TEST(Truth, AnUnknownTypeCodeThrowsBeforePrinting) {
    const Truth truth(managers({typeOf(Brand::Apple(), 160, "😀")}, {}));
    const std::string out = output([&] {
        try {
            (void)truth.testImageAvailability(
                std::vector<EmojiType::Code>{EmojiType::Code(Brand::Apple(), 160),
                                             EmojiType::Code(Brand::Apple(), 999)},
                true, true);
            ADD_FAILURE() << "no error";
        } catch (const tz::SimpleError& error) {
            EXPECT_EQ(error, tz::SimpleError::error("Cannot find type Apple_999"));
        }
    });
    EXPECT_EQ(out, "");
}

TEST(Truth, AUserMissingEverythingIsMarkedAllAndRowlessEmojisAreNamed) {
    // 🐳 has an image, 🍅 has not; "🫠🫠" (two emojis as one cluster) has no database row.
    const std::vector<Emoji> rowless{Emoji(std::vector<std::uint32_t>{0x1FAE0, 0x1FAE0})};
    EmojiManagers m =
        managers({typeOf(Brand::Twemoji(), 72, "🐳")}, {bag("half", "🐳,🍅"), bag("none", "🍅")});
    // Replaces the two bags with three, because bag() builds its emojis from text and the third
    // needs one given by its code points.
    auto bags = std::make_shared<GivenBags>(
        std::vector<EmojiBag>{bag("half", "🐳,🍅"), bag("none", "🍅"),
                              EmojiBag(EmojiBagCode("odd"), rowless, std::nullopt,
                                       EmojiBagSkinToneHandling::nune, false)});
    m.bm = bags;
    Truth truth(m);
    truth.setVerbose2(true);
    bool result = true;
    const std::string out =
        output([&] { result = truth.testImageAvailability(std::nullopt, true, false); });
    EXPECT_FALSE(result);
    // The whale is found, so this bag misses one of two and its line has no (ALL) mark, unlike the
    // bag below that has nothing left.
    EXPECT_THAT(out, HasSubstr("\"Bag half\" in type Twemoji_72 misses 1/2 images:\n🍅\n"));
    EXPECT_THAT(out, HasSubstr("\"Bag none\" in type Twemoji_72 misses 1/1 images:\n(ALL): 🍅\n"));
    EXPECT_THAT(out, HasSubstr("(ALL): 🫠🫠 [1FAE0 1FAE0] (no database row)"));
    EXPECT_THAT(out, Not(HasSubstr("(ALL): 🐳")));
    // The tables of the misses.
    EXPECT_THAT(out, HasSubstr("1 Missing EmojiInfos:"));
    EXPECT_THAT(out, HasSubstr("| Tomato | 🍅 [1F345] |"));
    EXPECT_THAT(out, HasSubstr("| (no database row) | 🫠🫠 [1FAE0 1FAE0] |"));
    // The tomato is missing from two bags but counts once, so the total for the type is 2: the
    // tomato and the double emoji.
    EXPECT_THAT(out, HasSubstr("❌ ❌ ❌ ❌ TYPE RESULT \"Twemoji_72\": Has 2 missing images: "));
    // Neither miss is a known one for Twemoji, so both count against the result, which is false.
    EXPECT_THAT(out, HasSubstr("Twemoji_72 ❌: 2 missing unknownly: "));
}

} // namespace
} // namespace emojis
