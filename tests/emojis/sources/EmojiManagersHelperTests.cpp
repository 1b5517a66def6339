// The tools' factory of the managers bundle over the shipped catalogues.

#include "../rendering/RenderingTestSupport.hpp"
#include "emojis/sources/EmojiManagersHelper.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/log/Logger.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace emojis {
namespace {

using Optional = EmojiManagersHelper::OptionalManagers;

// The static is built on the first call and the tests share it by reference. The second argument
// marks the path as a folder without asking the disk.
const plat::URL& jsons() {
    static const plat::URL url = plat::URL::fileURLWithPath(FLOXWYN_EMOJIS_JSONS_DIR, true);
    return url;
}

TEST(EmojiManagersHelper, BuildsTheBundleWithoutOptionalManagersByDefault) {
    const auto managers =
        EmojiManagersHelper::createEmojiManagers(jsons(), EmojiTypeProviderContainer());
    ASSERT_NE(managers.eim, nullptr);
    // A lower bound, so that the shipped catalogue can grow without touching this test. The demos'
    // count further down is exact and has to be changed along with its catalogue.
    EXPECT_GE(managers.eim->all().size(), 3000u);
    ASSERT_NE(managers.tm, nullptr);
    // No provider: the placeholder type alone.
    ASSERT_EQ(managers.tm->types().size(), 1u);
    EXPECT_EQ(managers.tm->types().front().brand(), Brand::Vospel());
    ASSERT_NE(managers.bm, nullptr);
    EXPECT_GT(managers.bm->all_userFacing().size(), 40u);
    ASSERT_NE(managers.dm, nullptr);
    EXPECT_EQ(managers.dm->all().size(), 20u);
    ASSERT_NE(managers.metalManager, nullptr);
    EXPECT_FALSE(managers.metalManager->flag_useDiskCache());
    // With the placeholder as the sole type there is no Apple font to name, and NOAPPLE stands in
    // the field for its version. This value and the assets version are expected again in the
    // configuration test below, so a change affects both.
    EXPECT_EQ(managers.metalManager->emojisConfiguration().appleFontVersion, "NOAPPLE");
    EXPECT_EQ(managers.metalManager->emojisConfiguration().assetsVersions, 65);
    EXPECT_EQ(managers.metalManager->brand2source().size(), 1u);
    // Managers that were not asked for are null rather than empty objects, so a caller has to name
    // them in the third argument before using them.
    EXPECT_EQ(managers.fm, nullptr);
    EXPECT_EQ(managers.am, nullptr);
    EXPECT_EQ(managers.sm, nullptr);
}

TEST(EmojiManagersHelper, EachNamedOptionalManagerIsBuiltOnce) {
    // The repeated entry must be harmless: the result is the same as for one request, and the
    // other optional managers stay null.
    const auto sacksOnly =
        EmojiManagersHelper::createEmojiManagers(jsons(), {}, {Optional::sacks, Optional::sacks});
    ASSERT_NE(sacksOnly.sm, nullptr);
    EXPECT_EQ(sacksOnly.fm, nullptr);
    EXPECT_EQ(sacksOnly.am, nullptr);
    // The placeholder brand's sacks: only the bags holding its ten emojis.
    EXPECT_EQ(sacksOnly.sm->brands2masterTypes.size(), 1u);

    const auto all = EmojiManagersHelper::createEmojiManagers(
        jsons(), {}, {Optional::font, Optional::artwork, Optional::sacks});
    ASSERT_NE(all.fm, nullptr);
    EXPECT_EQ(all.fm->defaultFont.code(), "basefontbold");
    ASSERT_NE(all.am, nullptr);
    EXPECT_TRUE(all.am->name("heart"));
    ASSERT_NE(all.sm, nullptr);
}

TEST(EmojiManagersHelper, TheTextureConfigurationAndSources) {
    const auto tm = EmojiManagersHelper::createTypeManager({});
    const auto configuration = EmojiManagersHelper::emojisConfiguration(*tm);
    EXPECT_EQ(configuration.assetsVersions, 65);
    EXPECT_EQ(configuration.appleFontVersion, "NOAPPLE");
    // Compared as a vector, so the order counts as well. It is not ascending, as 1F915 stands
    // before 1F62D, which means that sorting the list would fail here.
    EXPECT_EQ(configuration.eids,
              (std::vector<EmojiIdentifier>{EmojiIdentifier({0x1F602}), EmojiIdentifier({0x1F915}),
                                            EmojiIdentifier({0x1F62D})}));
    const auto sources = EmojiManagersHelper::brand2source(*tm);
    ASSERT_EQ(sources.size(), 1u);
    // Sources are compared by their codes, which is enough to show that the placeholder brand is
    // served by its 160 type.
    EXPECT_EQ(sources.at(Brand::Vospel()).code(), EmojiType::Fallback_160().source().code());
    const auto metal = EmojiManagersHelper::createMetalManager(*tm);
    ASSERT_NE(metal, nullptr);
    EXPECT_EQ(metal->brand2source().size(), 1u);
    EXPECT_EQ(TestWorldBrands(),
              (std::vector<Brand>{Brand::Apple(), Brand::Twemoji(), Brand::NotoEmoji()}));
}

TEST(EmojiManagersHelper, TheArtworkFoldersMakeTypesAndDuplicatesAreWarnedAbout) {
    const auto assets = plat::URL::fileURLWithPath(FLOXWYN_EMOJI_ASSETS, true);
    // The folder is the one input, and each height folder in it becomes a type whose code joins
    // brand and height.
    const auto tm = EmojiManagersHelper::createTypeManager({assets});
    std::vector<std::string> codes;
    for (const auto& type : tm->types())
        codes.push_back(type.code().value());
    EXPECT_EQ(codes, (std::vector<std::string>{"NotoEmoji_64", "Twemoji_160"}));
    EXPECT_EQ(tm->brand_goodDefault(), Brand::NotoEmoji());

    ::testing::internal::CaptureStdout();
    // The same folder is given twice, so its two types arrive four times in total and the later
    // two are the duplicates. The warning is looked for on standard output and not in the log,
    // which is why the output is captured around this call.
    const auto managers =
        EmojiManagersHelper::createEmojiManagers(jsons(),
                                                 {EmojiTypeProvider::emojiAssetsDirectory(assets),
                                                  EmojiTypeProvider::emojiAssetsDirectory(assets)},
                                                 {Optional::sacks});
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // Looks for a part of the output, so that other lines printed while the bundle is built do not
    // matter.
    EXPECT_NE(printed.find("Found duplicate types: [NotoEmoji_64, Twemoji_160]"), std::string::npos)
        << printed;
    // Every shipped bag has a sack in both brands.
    for (const auto& brand : {Brand::NotoEmoji(), Brand::Twemoji()})
        EXPECT_EQ(managers.sm->brands2sacks.at(brand).size(), managers.bm->all_userFacing().size());
}

TEST(EmojiManagersHelper, AFolderWithoutTheMasterListFailsBeforeAnyManager) {
    rendering_test::ScratchFolder folder;
    plat::LogCapture capture;
    // The folder is empty, so reading the first catalogue fails. The exact type of the exception
    // is left open; what counts is that no half-built bundle is returned.
    EXPECT_THROW(
        EmojiManagersHelper::createEmojiManagers(folder.url(), EmojiTypeProviderContainer()),
        std::exception);
    // A line with "Types = " would show that the types had been set up before the failure. An
    // empty log passes as well.
    for (const auto& entry : capture.entries())
        EXPECT_EQ(entry.revealedMessage.find("Types = "), std::string::npos);
}

} // namespace
} // namespace emojis
