// The start-up's texture manager: the chosen GPU and shader library, the identity of its disk
// cache (the fully-qualified emojis, the font's date or "NOAPPLE", the assets version), the
// source of every brand, the disk-cache switch and the cache folder of the saver.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/runtime/Data.hpp"
#include "saver/brain/BrainTestSupport.hpp"
#include "tolvane/coding/DateStamps.hpp"
#include "tolvane/system/UserDefaultsTolvane.hpp"

namespace floxwyn::testing {
namespace {

namespace fs = std::filesystem;

// The brands expected with and without a downloaded font. Each brand has one source here, even
// where the font offers several sizes.
struct SourcesCase {
    const char* name;
    bool downloadedFont;
    // Brand name to the code of its representative's source.
    std::map<std::string, std::string> sources;

    // GoogleTest finds this through argument-dependent lookup and prints the name when a case
    // fails.
    friend void PrintTo(const SourcesCase& c, std::ostream* os) { *os << c.name; }
};

class SaversBrainTexturesTest : public BrainTest,
                                public ::testing::WithParamInterface<SourcesCase> {};

// Works out the expected list straight from the built-in table, keeping its row order, so the
// configuration is compared with something that does not pass through the texture manager.
std::vector<emojis::EmojiIdentifier> fullyQualifiedInDatabaseOrder() {
    std::vector<emojis::EmojiIdentifier> eids;
    for (const auto& info : emojis::builtInEmojiInfos())
        if (info.status() == emojis::EmojiInfo3::Status::fullyQualified)
            eids.push_back(info.emoji().eid());
    return eids;
}

// "yyyy-MM-dd_HH-mm-ss".
bool isDateStamp(const std::string& text) {
    // A zero stands for any digit and every other character for itself. Only the shape is checked:
    // "9999-99-99_99-99-99" would pass.
    const std::string shape = "0000-00-00_00-00-00";
    // Equal lengths come first, because the loop uses one index for both strings.
    if (text.size() != shape.size())
        return false;
    // The condition is true for a character that does not fit. The cast is needed because isdigit
    // is undefined for negative values, which a plain char can hold.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (shape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(text[i]))
                            : text[i] != shape[i])
            return false;
    return true;
}

TEST_P(SaversBrainTexturesTest, TheTextureManagerGetsTheGpuTheCacheIdentityAndTheBrandsSources) {
    const auto& c = GetParam();
    // The font has to be in place before the start, because that is when the fonts are looked up
    // and the cache identity is formed.
    if (c.downloadedFont)
        fs::copy_file(testFont("collection.ttc"),
                      homeFolder() / "Downloads" / "Apple Color Emoji.ttc");
    auto& brain = startBrain();
    ASSERT_TRUE(brain.emojiManagers);
    const auto& mm = brain.emojiManagers->metalManager;
    ASSERT_NE(mm, nullptr);
    const auto& tm = *brain.emojiManagers->tm;

    ASSERT_NE(mm->config().device, nullptr);
    EXPECT_EQ(countLogged("Chosen GPU: " + mm->config().device->name()), 1u);
    EXPECT_NE(mm->config().library, nullptr);

    const auto& configuration = mm->emojisConfiguration();
    EXPECT_EQ(configuration.assetsVersions, 82);
    // Every fully-qualified row of the database, in its order: two textures of 1,875 and 1,485.
    EXPECT_EQ(configuration.eids, fullyQualifiedInDatabaseOrder());
    // 1,875 and 1,485 make 3,360. The comparison above follows the table wherever it goes, while
    // this fixed number notices when the table itself changes.
    EXPECT_EQ(configuration.eids.size(), 3360u);
    // The word used when no Apple font was found. With the downloaded font it is replaced by a
    // stamp of the font's modification date.
    std::string fontVersion = "NOAPPLE";
    if (c.downloadedFont) {
        ASSERT_TRUE(tm.appleColorEmojiFontBridge());
        // The date is taken from the font that the type manager actually opened, so the
        // expectation does not depend on what copying does to the file's time.
        fontVersion = tz::qYyyyMmDdHhMmSs(tm.appleColorEmojiFontBridge()->ace().modificationDate());
        EXPECT_TRUE(isDateStamp(fontVersion)) << fontVersion;
    }
    EXPECT_EQ(configuration.appleFontVersion, fontVersion);
    // rfind from position 0 yields 0 only for a prefix. With the bundle alone the string must
    // begin "Floxwyn-V82-Count3360-AppleNOAPPLE-", and what follows the last dash is left open.
    EXPECT_EQ(mm->neededVersionString().rfind("Floxwyn-V82-Count3360-Apple" + fontVersion + "-", 0),
              0u)
        << mm->neededVersionString();

    // Reduces brands and sources to plain strings, so that the whole map is compared at once and
    // an unexpected brand fails as surely as a missing one.
    std::map<std::string, std::string> sources;
    for (const auto& [brand, source] : mm->brand2source())
        sources[brand.name()] = source.code();
    EXPECT_EQ(sources, c.sources);
    EXPECT_EQ(mm->cacheDirUrl().path(), textureCacheFolder().string());
    EXPECT_TRUE(mm->flag_useDiskCache());
    // Textures are built when a canvas first asks for a brand, not at start-up.
    EXPECT_TRUE(mm->textureBundleCache().empty());
}

// The downloaded font adds Apple and leaves the two bundled brands as they were.
INSTANTIATE_TEST_SUITE_P(Fonts, SaversBrainTexturesTest,
                         ::testing::Values(SourcesCase{"BundleOnly",
                                                       false,
                                                       {{"NotoEmoji", "dir_NotoEmoji_64"},
                                                        {"Twemoji", "dir_Twemoji_72"}}},
                                           // The largest strike of the font stands for Apple.
                                           SourcesCase{"DownloadedFont",
                                                       true,
                                                       {{"Apple", "ace_64"},
                                                        {"NotoEmoji", "dir_NotoEmoji_64"},
                                                        {"Twemoji", "dir_Twemoji_72"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain test on a parameterised fixture, so GetParam() must not be called here. Removing the
// assets before the start, with no font supplied, leaves only the placeholder brand.
TEST_F(SaversBrainTexturesTest, WithoutTypesThePlaceholderIsTheOnlyBrandsSource) {
    fs::remove_all(scratch.path() / "Floxwyn_Nimb.saver/Contents/Resources/EmojiAssets");
    auto& brain = startBrain();
    const auto& mm = *brain.emojiManagers->metalManager;
    // Exactly one entry is required before begin() is dereferenced.
    ASSERT_EQ(mm.brand2source().size(), 1u);
    EXPECT_EQ(mm.brand2source().begin()->first.name(), "Vospel");
    EXPECT_EQ(mm.emojisConfiguration().appleFontVersion, "NOAPPLE");
}

TEST_F(SaversBrainTexturesTest, TheSecondStartFindsTheVersionTheFirstWrote) {
    auto& first = startBrain();
    // An own copy of the string, so the checks after the second start do not depend on the first
    // brain.
    const std::string needed = first.emojiManagers->metalManager->neededVersionString();
    EXPECT_EQ(countLogged("No cache version found."), 1u);
    const auto versionFile = textureCacheFolder() / "cache_version.txt";
    ASSERT_TRUE(fs::exists(versionFile));
    EXPECT_EQ(plat::readString(plat::URL::fileURLWithPath(versionFile.string(), false), 4096),
              needed);

    // The log is not cleared in between. The count of "No cache version found." staying at 1
    // therefore means that the second start did not add another, and the "equals" line can be
    // credited to it.
    startBrain();
    EXPECT_EQ(countLogged("No cache version found."), 1u);
    EXPECT_EQ(countLogged("Cache version \"" + needed + "\" equals needed version!"), 1u);
    EXPECT_FALSE(logged("Cleaaring cached texture data files, because"));
}

// One combination of the environment variable and the stored switch. An empty stored value writes
// nothing at all, not even the build number.
struct SwitchCase {
    const char* name;
    std::optional<std::string> environment;
    std::optional<bool> stored;
    bool useDiskCache;

    friend void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }
};

class SaversBrainDiskCacheSwitchTest : public BrainTest,
                                       public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SaversBrainDiskCacheSwitchTest, TheSwitchIsOnUnlessItSaysOff) {
    const auto& c = GetParam();
    // Named so that it lasts to the end of the test and covers the start. An unnamed temporary
    // would be destroyed at the end of this statement.
    plat::testing::ScopedEnvironment environment("FLOXWYNENV_DISKCACHE", c.environment);
    if (c.stored) {
        // With build 48, so that the start-up keeps the stored switch.
        auto stored = defaults();
        tz::tzSetInt(*stored, 48, "buildNumber");
        tz::tzSetBool(*stored, *c.stored, "floxwynenv_diskcache");
        stored->synchronize();
    }
    auto& brain = startBrain();
    const auto& mm = *brain.emojiManagers->metalManager;
    // The flag alone could be right while the cache is still used, so the version file and the log
    // line are checked with it. With the cache off, the start does not even report a missing
    // version.
    EXPECT_EQ(mm.flag_useDiskCache(), c.useDiskCache);
    EXPECT_EQ(fs::exists(textureCacheFolder() / "cache_version.txt"), c.useDiskCache);
    EXPECT_EQ(countLogged("No cache version found."), c.useDiskCache ? 1u : 0u);
    if (!c.useDiskCache) {
        // Nothing of ours is written with the cache off (fontconfig keeps its own cache there).
        std::vector<std::string> files;
        // The recursive iterator throws on a missing folder, which is a valid outcome here. Empty
        // folders are allowed; only files count.
        if (fs::exists(scratch.path() / "cache" / "floxwyn"))
            for (const auto& entry :
                 fs::recursive_directory_iterator(scratch.path() / "cache" / "floxwyn"))
                if (!entry.is_directory())
                    files.push_back(entry.path().string());
        EXPECT_TRUE(files.empty()) << ::testing::PrintToString(files);
    }
}

// The cache is on when neither place speaks. Each of the two off cases uses one place alone, which
// shows that either is enough to turn it off.
INSTANTIATE_TEST_SUITE_P(Switches, SaversBrainDiskCacheSwitchTest,
                         ::testing::Values(SwitchCase{"Absent", std::nullopt, std::nullopt, true},
                                           SwitchCase{"EnvironmentOff", std::string("false"),
                                                      std::nullopt, false},
                                           SwitchCase{"StoredOff", std::nullopt, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace floxwyn::testing
