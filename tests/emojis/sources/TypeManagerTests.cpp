// The type manager over ready-made placeholder types: brands, representatives, lookups, the
// good default, the fallback type, its log lines and its report.

#include "emojis/sources/TypeManager.hpp"

#include "emojis/database/EmojiHelper.hpp"
#include "emojis/rendering/SpriteMapMruCache.hpp"
#include "emojis/sources/AssetSourzeVospel.hpp"
#include "emojis/sources/FontTestSupport.hpp"
#include "support/HiddenPrivateValues.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace emojis {
namespace {

using namespace emojis::testing;
using Codes = std::vector<std::string>;
using Pairs = std::vector<std::pair<std::string, std::int64_t>>;

// The names are out of alphabetical order, so the sorted list expected of brands_all cannot simply
// be the order given here. The static lives until the program ends, which keeps the returned
// reference valid.
const std::vector<Brand>& worldBrands() {
    static const std::vector<Brand> brands{Brand::Apple(), Brand::OpenMoji(), Brand::JoyPixels(),
                                           Brand::Twemoji(), Brand::NotoEmoji()};
    return brands;
}

// The height goes into both the code and the source, so the two agree: "Apple" and 160 give the
// code "Apple_160" over a source of three emojis.
EmojiType placeholderType(const std::string& brand, std::int64_t heidth) {
    return EmojiType(
        EmojiType::Code(Brand(brand), heidth),
        AssetSourze::Vospel(EmojiHelper::emojisFrom_seperatedString("😀,🐳,🍅", ","), heidth));
}

// Hands the pairs over in the order given, repeated ones included, so sorting and the choice of a
// fallback are left to the manager under test. An empty list gives a manager without providers.
TypeManager managerOf(const Pairs& codes, const Brand& defaultBrand = Brand::Apple()) {
    std::vector<EmojiTypeProvider> providers;
    for (const auto& [brand, heidth] : codes)
        providers.push_back(EmojiTypeProvider::existingEmojiType(placeholderType(brand, heidth)));
    return TypeManager(providers, worldBrands(), defaultBrand);
}

// Keeps the order of the types, so a comparison with the result checks the sorting as well as the
// content.
Codes codesOf(const std::vector<EmojiType>& types) {
    Codes codes;
    for (const auto& type : types)
        codes.push_back(type.code().value());
    return codes;
}

Codes namesOf(const std::vector<Brand>& brands) {
    Codes names;
    for (const auto& brand : brands)
        names.push_back(brand.name());
    return names;
}

// An empty optional becomes "none", which lets a table of cases expect a missing type with a plain
// string.
std::string codeOf(const std::optional<EmojiType>& type) {
    return type ? type->code().value() : "none";
}

TEST(TypeManager, BrandsRepresentativesAndLookups) {
    // Given out of order: the manager holds them sorted.
    const auto tm = managerOf({{"Twemoji", 72}, {"Apple", 160}, {"Apple", 72}});
    // Heights are ordered as numbers: 72 comes before 160, where comparing the codes as text would
    // put "Apple_160" first.
    EXPECT_EQ(codesOf(tm.types()), (Codes{"Apple_72", "Apple_160", "Twemoji_72"}));
    EXPECT_EQ(namesOf(tm.brands()), (Codes{"Apple", "Twemoji"}));
    // One type stands for each brand, and it is the largest: Apple_160, not Apple_72.
    EXPECT_EQ(codesOf(tm.types_brandRepresentatives()), (Codes{"Apple_160", "Twemoji_72"}));
    // Lookups by height or code need an exact match: 150 finds nothing although Apple has 160. A
    // brand without types and an empty code give an empty result, not a substitute.
    const struct {
        const char* what;
        std::optional<EmojiType> found;
        const char* expected;
    } cases[] = {
        {"smallest Apple", tm.typeSmallestOfBrand(Brand::Apple()), "Apple_72"},
        {"largest Apple", tm.typeLargestOfBrand(Brand::Apple()), "Apple_160"},
        {"largest Twemoji", tm.typeLargestOfBrand(Brand::Twemoji()), "Twemoji_72"},
        {"Apple in 160", tm.typeOfBrand(Brand::Apple(), 160), "Apple_160"},
        {"Apple in 150", tm.typeOfBrand(Brand::Apple(), 150), "none"},
        {"JoyPixels largest", tm.typeLargestOfBrand(Brand::JoyPixels()), "none"},
        {"JoyPixels smallest", tm.typeSmallestOfBrand(Brand::JoyPixels()), "none"},
        {"code Apple_72", tm[EmojiType::Code(Brand::Apple(), 72)], "Apple_72"},
        {"code Apple_40", tm[EmojiType::Code(Brand::Apple(), 40)], "none"},
        {"no code", tm[std::nullopt], "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codeOf(c.found), c.expected) << c.what;
    // Only the types of the brand asked for come back, smallest first. Twemoji_72 is left out.
    EXPECT_EQ(codesOf(tm.typesSortedWith(Brand::Apple())), (Codes{"Apple_72", "Apple_160"}));
    EXPECT_TRUE(tm.typesSortedWith(Brand::NotoEmoji()).empty());
}

// brand compares the name as written, while brandByName ignores case and returns the registered
// spelling: "TWEMOJI" finds "Twemoji". Both search only brands that have a type.
TEST(TypeManager, BrandsAreFoundByExactNameOrIgnoringCaseButNeverAmongWorldBrands) {
    const auto tm = managerOf({{"Apple", 160}, {"Twemoji", 72}});
    const struct {
        const char* name;
        std::optional<std::string> exact;
        std::optional<std::string> byName;
    } cases[] = {
        {"Apple", "Apple", "Apple"},
        {"apple", std::nullopt, "Apple"},
        {"TWEMOJI", std::nullopt, "Twemoji"},
        // A world brand without a type.
        {"OpenMoji", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto exact = tm.brand(c.name);
        const auto byName = tm.brandByName(c.name);
        // Comparing optionals checks presence and name in one step: a brand found where none is
        // expected fails just as a wrong name does.
        EXPECT_EQ(exact ? std::optional(exact->name()) : std::nullopt, c.exact) << c.name;
        EXPECT_EQ(byName ? std::optional(byName->name()) : std::nullopt, c.byName) << c.name;
    }
}

TEST(TypeManager, AllBrandsAreTheRegisteredAndTheWorldBrandsSorted) {
    const auto tm = managerOf({{"Apple", 160}, {"Vospel", 160}});
    // Apple is both registered and a world brand but is listed once. Vospel is registered only, so
    // five world brands and one more make six.
    EXPECT_EQ(namesOf(tm.brands_all()),
              (Codes{"Apple", "JoyPixels", "NotoEmoji", "OpenMoji", "Twemoji", "Vospel"}));
    EXPECT_EQ(tm.brands_world().size(), 5u);
}

TEST(TypeManager, TheGoodDefaultIsTheGivenBrandWhenItHasATypeElseTheFirstBrand) {
    // In "artwork only" Apple has no type, so the first brand in sorted order wins: NotoEmoji,
    // although Twemoji was handed over first. With no types at all, the manager's own fallback
    // type supplies the brand Vospel.
    const struct {
        const char* name;
        Pairs codes;
        Brand given;
        const char* goodDefault;
    } cases[] = {
        {"with the font", {{"Apple", 160}, {"Twemoji", 160}}, Brand::Apple(), "Apple"},
        {"artwork only", {{"Twemoji", 160}, {"NotoEmoji", 64}}, Brand::Apple(), "NotoEmoji"},
        {"nothing", {}, Brand::Apple(), "Vospel"},
        {"another default", {{"Apple", 160}, {"Twemoji", 160}}, Brand::Twemoji(), "Twemoji"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(managerOf(c.codes, c.given).brand_goodDefault().name(), c.goodDefault) << c.name;
}

TEST(TypeManager, WithoutTypesThePlaceholderIsTheOnlyOne) {
    const auto tm = TypeManager({}, worldBrands(), Brand::Apple());
    // The fallback is an ordinary entry of the list, so callers may take the first type without
    // checking for an empty list. The given default, Apple, gets no type by this.
    EXPECT_EQ(codesOf(tm.types()), (Codes{"Vospel_160"}));
    EXPECT_EQ(tm.types().front().source().count(), 10);
    EXPECT_EQ(namesOf(tm.brands()), (Codes{"Vospel"}));
    EXPECT_FALSE(tm.appleColorEmojiFontBridge());
    EXPECT_TRUE(tm._duplicateTypeCodesFoundWhileParsing().empty());
}

TEST(TypeManager, KeepsTheDuplicatesTheBridgeAndSetsTheSharedCaches) {
    // The cache is shared by the whole process, and a manager built by an earlier test may have
    // set its limit already. Starting from 0 makes sure that the 3 below was set by this
    // constructor.
    SpriteMapMruCache::si().setMaximumNumberOfCachedSpriteMaps(0);
    const TypeManager tm({EmojiTypeProvider::appleColorEmoji(faceOf("fixture.ttf")),
                          EmojiTypeProvider::existingEmojiType(placeholderType("Apple", 40)),
                          EmojiTypeProvider::existingEmojiType(placeholderType("Apple", 40))},
                         worldBrands(), Brand::Apple());
    EXPECT_EQ(SpriteMapMruCache::si().maximumNumberOfCachedSpriteMaps(), 3);
    // The fixture font supplies the sizes 20, 40 and 64, so both placeholders of size 40 clash
    // with a type that is already there.
    EXPECT_EQ(codesOf(tm.types()), (Codes{"Apple_20", "Apple_40", "Apple_64"}));
    // The source code "ace_40" belongs to the font: on a clash the type from the earlier provider
    // stays and the later one is dropped.
    EXPECT_EQ(tm.types()[1].source().code(), "ace_40");
    Codes duplicates;
    for (const auto& code : tm._duplicateTypeCodesFoundWhileParsing())
        duplicates.push_back(code.value());
    // One entry is kept for each dropped type, not for each distinct code, so two clashes on
    // Apple_40 give two entries.
    EXPECT_EQ(duplicates, (Codes{"Apple_40", "Apple_40"}));
    ASSERT_TRUE(tm.appleColorEmojiFontBridge());
    EXPECT_EQ(tm.appleColorEmojiFontBridge()->ace().ppems(),
              (std::vector<std::int64_t>{20, 40, 64}));
    ASSERT_NE(tm.emojiImageCacher(), nullptr);
    // The manager makes its own image cacher the current one for the process, so both pointers
    // must be the same object.
    EXPECT_EQ(EmojiImageCacher::current(), tm.emojiImageCacher());
}

TEST(TypeManager, LogsItsBrandsAndTypes) {
    plat::testing::HiddenPrivateValues hidden;
    // The capture has to exist before the manager is built, because the lines are logged during
    // construction.
    plat::LogCapture capture;
    const auto tm = managerOf({{"Twemoji", 160}, {"NotoEmoji", 64}});
    EXPECT_EQ(linesOf(capture, "TypeManager", plat::LogLevel::notice),
              (Codes{"2 Brands = [\"NotoEmoji\", \"Twemoji\"]",
                     "2 Types = [\"NotoEmoji_64\", \"Twemoji_160\"]"}));
    // The same lines in their hidden form: the lists become <private>, while the counts in front
    // of them stay readable.
    EXPECT_EQ(linesOf(capture, "TypeManager", plat::LogLevel::notice, false),
              (Codes{"2 Brands = <private>", "2 Types = <private>"}));
}

TEST(TypeManager, RendersItsBrandsAndTypes) {
    const auto tm = managerOf({{"Twemoji", 72}, {"Apple", 160}});
    // The strings are compared byte for byte, so the length of the rule, the number of arrows and
    // the selector U+FE0F after each arrow all have to match.
    const std::string rule(81, '-');
    std::string arrows;
    for (int i = 0; i < 38; ++i)
        arrows += "\u2B06\uFE0F";
    // Both types are built from the same three emojis and the source text carries no height, so
    // the same text ends both lines.
    const std::string source = "AnyAssetSource(3 eids, Vospel 3 emojis: 😀, 🐳, 🍅)";
    EXPECT_EQ(tm.render(), (Codes{rule, "Brands:", "   Apple", "   Twemoji", rule,
                                  "EmojiTypes:", "   Apple_160-#3, " + source,
                                  "   Twemoji_72-#3, " + source, arrows}));
}

} // namespace
} // namespace emojis
