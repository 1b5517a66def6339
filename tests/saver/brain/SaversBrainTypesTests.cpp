// The start-up's emoji types: the bundle's asset tree, a replacement font in the Downloads
// folder or an installed emoji font, the type manager in the managers bundle, and the brand
// lines built from it.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "saver/brain/BrainTestSupport.hpp"
#include "saver/canvas/Repertory.hpp"
#include "saver/canvas/ScreenSaverDescription_Random.hpp"
#include "saver/settings/CommonSaverSettingsLineTypes.hpp"

namespace floxwyn::testing {
namespace {

// The situations a start can meet when it looks for emoji pictures. prepare() turns each into
// files on disk.
enum class Fixture { bundleOnly, downloadedFont, installedFont, undecodableDownload, nothing };

// What one situation must yield: the type codes in the type manager's order, the brand used as
// default, whether a font bridge exists and whether the lookup reports that it found no font.
struct TypesCase {
    const char* name;
    Fixture fixture;
    std::vector<std::string> codes;
    std::string goodDefault;
    bool bridge;
    // The line of a font lookup that found none.
    bool noFontLine;

    friend void PrintTo(const TypesCase& c, std::ostream* os) { *os << c.name; }
};

class SaversBrainTypesTest : public BrainTest, public ::testing::WithParamInterface<TypesCase> {
protected:
    // Must run before startBrain(), since the start reads these folders. The bundle's assets are
    // already there, so the first case has nothing to do.
    void prepare(Fixture fixture) {
        const auto downloaded = homeFolder() / "Downloads" / "Apple Color Emoji.ttc";
        switch (fixture) {
        case Fixture::bundleOnly:
            break;
        case Fixture::downloadedFont:
            // The collection's second face is the fixture of strikes 20, 40 and 64.
            std::filesystem::copy_file(testFont("collection.ttc"), downloaded);
            break;
        case Fixture::installedFont:
            installFonts({"fixture.ttf"});
            break;
        case Fixture::undecodableDownload:
            // scratch.write() is given a path relative to the scratch folder, whereas the home
            // folder's path is a full one, hence the conversion.
            scratch.write(downloaded.lexically_relative(scratch.path()), "no font at all");
            break;
        case Fixture::nothing:
            // With the assets gone and no font supplied, no real pictures are left, which brings
            // out the placeholder type.
            std::filesystem::remove_all(scratch.path() /
                                        "Floxwyn_Nimb.saver/Contents/Resources/EmojiAssets");
            break;
        }
    }
};

// The codes in the type manager's order, which is also the order the log line is expected to show.
std::vector<std::string> codesOf(const emojis::TypeManager& tm) {
    std::vector<std::string> codes;
    for (const auto& type : tm.types())
        codes.push_back(type.code().value());
    return codes;
}

// Builds the list as the log writes it: A and B become ["A", "B"]. The opening bracket comes with
// the first text, so there has to be at least one.
std::string listed(const std::vector<std::string>& texts) {
    std::string list;
    for (const auto& text : texts)
        list += (list.empty() ? "[\"" : ", \"") + text + "\"";
    return list + "]";
}

TEST_P(SaversBrainTypesTest, TheTypeManagerHoldsTheTypesOfTheFontAndTheAssetFolder) {
    const auto& c = GetParam();
    prepare(c.fixture);
    auto& brain = startBrain();
    ASSERT_TRUE(brain.emojiManagers);
    const auto tm = brain.emojiManagers->tm;
    ASSERT_NE(tm, nullptr);
    EXPECT_EQ(codesOf(*tm), c.codes);
    EXPECT_EQ(tm->brand_goodDefault().name(), c.goodDefault);
    EXPECT_EQ(tm->appleColorEmojiFontBridge().has_value(), c.bridge);

    // Gathered once from the type manager and then used as the yardstick for the log line, the
    // pop-up and the multiple selection, so all three must agree in content and order.
    std::vector<std::string> brands;
    for (const auto& brand : tm->brands())
        brands.push_back(brand.name());
    EXPECT_EQ(countLogged(std::to_string(brands.size()) + " Brands = " + listed(brands)), 1u);
    // With the bundle alone this is 2 Types = ["NotoEmoji_64", "Twemoji_72"]. The number comes
    // from the list's size, so count and contents are checked together.
    EXPECT_EQ(countLogged(std::to_string(c.codes.size()) + " Types = " + listed(c.codes)), 1u);
    EXPECT_EQ(countLogged("No \"Apple Color Emoji\" font with an sbix table is installed."),
              c.noFontLine ? 1u : 0u);
    // An undecodable download logs this line and the one above: the file is reported first as
    // unreadable, and the search for an installed font then finds none either.
    EXPECT_EQ(countLogged("holds no font that can be read."),
              c.fixture == Fixture::undecodableDownload ? 1u : 0u);

    // Both brand lines offer exactly the brands there are pictures of.
    const auto brandLine = CommonSaverSettingsLineTypes::factory(
        CommonSaverSettingsLineTypes::brand(), *brain.emojiManagers);
    std::vector<std::string> offered;
    for (const auto& element : brandLine.popUpButton_StringBacked_values)
        offered.push_back(element.value);
    EXPECT_EQ(offered, brands);
    EXPECT_EQ(brandLine.popUpButton_StringBacked_defaultValue, c.goodDefault);
    const auto randomLines =
        brain.repertory->screenSaverDescription_random()->settingsLines(*brain.emojiManagers);
    // The brand line is reached by its position, so inserting a line before it in the Random
    // settings would break this check. All brands are selected there by default, unlike the
    // pop-up, which has one default.
    EXPECT_EQ(randomLines[2].multiSelect_defaultValues, brands);
}

// A downloaded and an installed font give the same five types, with the font's sizes ahead of the
// bundled ones. The default brand is Apple where its font exists, else NotoEmoji, and Vospel only
// when nothing else is left.
INSTANTIATE_TEST_SUITE_P(
    Sources, SaversBrainTypesTest,
    ::testing::Values(TypesCase{"BundleOnly",
                                Fixture::bundleOnly,
                                {"NotoEmoji_64", "Twemoji_72"},
                                "NotoEmoji",
                                false,
                                true},
                      TypesCase{"DownloadedFont",
                                Fixture::downloadedFont,
                                {"Apple_20", "Apple_40", "Apple_64", "NotoEmoji_64", "Twemoji_72"},
                                "Apple",
                                true,
                                false},
                      TypesCase{"InstalledFont",
                                Fixture::installedFont,
                                {"Apple_20", "Apple_40", "Apple_64", "NotoEmoji_64", "Twemoji_72"},
                                "Apple",
                                true,
                                false},
                      // A file that is no font is passed over for the installed font (none here).
                      TypesCase{"UndecodableDownload",
                                Fixture::undecodableDownload,
                                {"NotoEmoji_64", "Twemoji_72"},
                                "NotoEmoji",
                                false,
                                true},
                      TypesCase{
                          "Nothing", Fixture::nothing, {"Vospel_160"}, "Vospel", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaversBrainTypesTest, TheTypesComeAfterTheDatabaseAndBeforeTheGpu) {
    startBrain();
    const auto lines = loggedLines();
    // A line that is not found keeps lines.size(). For the first three that fails the comparison
    // expecting them to be smaller than the next.
    std::size_t databaseAt = lines.size(), typesAt = lines.size(), waitingAt = lines.size(),
                gpuAt = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with("Emoji database: "))
            databaseAt = i;
        // The 2 fits a start with the bundled assets and no font. Another number of types would
        // leave this position unset and fail the test.
        if (lines[i].starts_with("2 Types = "))
            typesAt = i;
        if (lines[i].starts_with("Emoji catalogues: "))
            waitingAt = i;
        if (lines[i].starts_with("Chosen GPU: "))
            gpuAt = i;
    }
    EXPECT_LT(databaseAt, typesAt);
    EXPECT_LT(typesAt, waitingAt);
    EXPECT_LT(waitingAt, gpuAt);
    EXPECT_FALSE(logged("Emoji image sources"));
}

TEST_F(SaversBrainTypesTest, TheAssetFolderIsReadWhereTheBundleIsAndNothingIsCreated) {
    const auto resources = scratch.path() / "Floxwyn_Nimb.saver/Contents/Resources";
    // Removed before the start, so the check below can tell whether the start puts the folder
    // back.
    std::filesystem::remove_all(resources / "EmojiAssets");
    auto& brain = startBrain();
    EXPECT_FALSE(std::filesystem::exists(resources / "EmojiAssets"));
    // front() needs at least one type, which the placeholder supplies when there are no assets and
    // no font.
    const auto source = brain.emojiManagers->tm->types().front().source();
    // Only the beginning of the description is fixed, and the full text is printed if it differs.
    EXPECT_EQ(source.info().rfind("Vospel 10 emojis", 0), 0u) << source.info();
}

} // namespace
} // namespace floxwyn::testing
