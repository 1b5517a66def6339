// The texture manager: bundles, their numbering, and the disk cache between managers.

#include "emojis/rendering/MetalManager.hpp"
#include "emojis/rendering/TextureCacheFiles.hpp"
#include "platform/foundation/SHA512.hpp"

#include "TextureTestSupport.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace emojis {
namespace {

using testing::CountingSource;
using testing::eid;
using testing::eids;
using testing::sameBundle;
using testing::ScopedEnvironment;
using testing::slicesOf;
using testing::TextureCacheFixture;
namespace fs = std::filesystem;

const Brand test("Test");

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string versionFor(const std::vector<EmojiIdentifier>& list, std::int64_t assets = 82,
                       const std::string& font = "NOAPPLE") {
    return "Floxwyn-V" + std::to_string(assets) + "-Count" + std::to_string(list.size()) +
           "-Apple" + font + "-Eids" +
           plat::hexString(plat::sha512(TextureCacheFiles::listLine(list))).substr(0, 16);
}

// Drops the seconds of the timing line.
std::vector<std::string> withoutSeconds(std::vector<std::string> lines) {
    for (auto& line : lines)
        if (const auto at = line.find("\" took "); at != std::string::npos)
            line = line.substr(0, at + 7) + "<seconds>";
    return lines;
}

class MetalManagerTest : public TextureCacheFixture {};

TEST_F(MetalManagerTest, ASecondManagerReadsWhatTheFirstWroteWithoutAskingTheSource) {
    const auto list = eids(3);
    const CountingSource source(list, {list[1]});
    plat::LogCapture capture;
    auto first = manager(configuration(list), {{test, AnyAssetSource(source)}});
    const auto built = first->textureBundle(test);
    EXPECT_EQ(source.calls(), 3);
    const std::string dir = cacheDir().string();
    EXPECT_EQ(withoutSeconds(managerLines(capture)),
              (std::vector<std::string>{"Cache dir url: " + dir, "No cache version found.",
                                        "Cleaaring cached texture data files",
                                        "🍤 Generating cached textures for Test",
                                        "🍤 \"Test\" took <seconds>"}));
    EXPECT_EQ(namesIn(cacheDir()),
              (std::vector<std::string>{"cache_version.txt", "sTest_texture0.bin",
                                        "sTest_textures.txt"}));
    EXPECT_EQ(readFile(cacheDir() / "cache_version.txt"), versionFor(list));
    EXPECT_EQ(readFile(cacheDir() / "sTest_textures.txt"), "😀 😁 😂\n😁");
    EXPECT_EQ(fs::file_size(cacheDir() / "sTest_texture0.bin"), 3u * 102400);
    EXPECT_FALSE(tz::TolvaneUserDefaults::boolForKey("CrashedOnCacheAccess"));

    capture.clear();
    auto second = manager(configuration(list), {{test, AnyAssetSource(source)}});
    const auto read = second->textureBundle(test);
    EXPECT_EQ(source.calls(), 3);
    EXPECT_EQ(withoutSeconds(managerLines(capture)),
              (std::vector<std::string>{
                  "Cache dir url: " + dir,
                  "Cache version \"" + versionFor(list) + "\" equals needed version!",
                  "🍤 Loading cached textures for Test", "🍤 \"Test\" took <seconds>"}));
    EXPECT_TRUE(sameBundle(*built, *read));
    EXPECT_EQ(read->eids_missing(), std::unordered_set<EmojiIdentifier>{list[1]});
    EXPECT_FALSE(tz::TolvaneUserDefaults::boolForKey("CrashedOnCacheAccess"));
}

TEST_F(MetalManagerTest, BundlesNumberTheirIdentifiersByTheListRule) {
    // The configured list; the source lacks two of it and has one it does not list.
    const auto list = eids(5);
    const CountingSource source({list[0], list[2], list[4], eid(0x1F433)}, {});
    auto m = manager(configuration(list), {{test, AnyAssetSource(source)}}, false);
    const auto bundle = m->textureBundle(test);
    EXPECT_EQ(bundle->brand(), test);
    EXPECT_EQ(bundle->eids(), list);
    EXPECT_EQ(bundle->eids_missing(), (std::unordered_set<EmojiIdentifier>{list[1], list[3]}));
    EXPECT_EQ(bundle->eids_notMissing(), (std::vector<EmojiIdentifier>{list[0], list[2], list[4]}));
    EXPECT_EQ(bundle->emojiNumber(list[3]), std::optional<std::int16_t>(3));
    EXPECT_EQ(bundle->emojiNumber(eid(0x1F433)), std::nullopt);
    EXPECT_EQ(bundle->totalEmojisCount(), 5);
    const auto slices = slicesOf(bundle->metalTextures());
    ASSERT_EQ(slices.size(), 5u);
    EXPECT_TRUE(testing::allZero(slices[1]));
    EXPECT_FALSE(testing::allZero(slices[2]));
    // One object per brand, whatever a later request brings.
    EXPECT_EQ(m->textureBundle(test), bundle);
    EXPECT_EQ(m->textureBundle(AnyAssetSource(CountingSource({eid(0x1F601)})), test, false),
              bundle);

    // The source's own identifiers, sorted, a proper prefix first.
    const Brand other("Other");
    const CountingSource own({eid(0x1F601), EmojiIdentifier({0x1F600, 0x1F3FB}), eid(0x1F600)});
    const auto sorted = m->textureBundle(AnyAssetSource(own), other, false);
    EXPECT_EQ(sorted->emojiNumber(eid(0x1F600)), std::optional<std::int16_t>(0));
    EXPECT_EQ(sorted->emojiNumber(EmojiIdentifier({0x1F600, 0x1F3FB})),
              std::optional<std::int16_t>(1));
    EXPECT_EQ(sorted->emojiNumber(eid(0x1F601)), std::optional<std::int16_t>(2));
    EXPECT_TRUE(sorted->eids_missing().empty());
    EXPECT_EQ(m->textureBundleCache().size(), 2u);
}

TEST(MtlEmojiBrandTextureBundle, PositionsAbove32767GetNoNumber) {
    const auto list = eids(32770, 0x10000);
    const MtlEmojiBrandTextureBundle bundle({}, test, list, {});
    EXPECT_EQ(bundle.emojiNumber(list[32767]), std::optional<std::int16_t>(32767));
    EXPECT_EQ(bundle.emojiNumber(list[32768]), std::nullopt);
    EXPECT_EQ(bundle.totalEmojisCount(), 32770);
}

TEST(MtlEmojiBrandTextureBundleDeathTest, ARepeatedIdentifierStops) {
    EXPECT_DEATH(MtlEmojiBrandTextureBundle({}, test, {eid(1), eid(2), eid(1)}, {}),
                 "listed twice");
}

TEST_F(MetalManagerTest, WithTheCacheOffNothingIsReadOrWritten) {
    const auto list = eids(2);
    const CountingSource source(list);
    // Files that would be read with the cache on.
    {
        auto on = manager(configuration(list), {{test, AnyAssetSource(source)}});
        on->textureBundle(test);
    }
    const auto before = namesIn(cacheDir());
    const auto written = fs::last_write_time(cacheDir() / "sTest_textures.txt");
    plat::LogCapture capture;
    auto off = manager(configuration(list), {{test, AnyAssetSource(source)}}, false);
    off->textureBundle(test);
    EXPECT_EQ(source.calls(), 4);
    EXPECT_EQ(withoutSeconds(managerLines(capture)),
              std::vector<std::string>{"🍤 \"Test\" took <seconds>"});
    EXPECT_EQ(namesIn(cacheDir()), before);
    EXPECT_EQ(fs::last_write_time(cacheDir() / "sTest_textures.txt"), written);
    // The folder is made all the same.
    auto fresh = manager(configuration(list), {}, false, "com.floxwyn.Other");
    EXPECT_TRUE(fs::is_directory(cacheDir("com.floxwyn.Other")));
    EXPECT_TRUE(namesIn(cacheDir("com.floxwyn.Other")).empty());
}

TEST_F(MetalManagerTest, AnotherVersionEmptiesOnlyTheCachesOwnFiles) {
    const auto list = eids(3);
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        bool emptied;
    };
    const std::vector<Case> cases{
        {"same version", versionFor(list), false},
        {"assets version", versionFor(list, 81), true},
        {"count", versionFor(eids(4)), true},
        {"font text", versionFor(list, 82, "2023-01-01_00-00-00"), true},
        {"same count, other list", versionFor(eids(3, 0x1F680)), true},
        {"the text without a digest", "Floxwyn-V82-Count3-AppleNOAPPLE", true},
        {"no version file", std::nullopt, true},
    };
    // Temporaries of a process that runs (pid 1) stay unless the folder is emptied.
    const std::vector<std::string> own{"sTest_textures.txt", "sTest_texture0.bin",
                                       "sOther_texture12.bin", "sTest_texture0.bin.tmp-1",
                                       "cache_version.txt.tmp-1"};
    const std::vector<std::string> others{"notes.txt", "data.bin", "sTest_texture01.bin",
                                          "sTest_textures.txt.old", "cache_version.txt~"};
    for (const Case& c : cases) {
        fs::remove_all(cacheDir());
        fs::create_directories(cacheDir() / "sub");
        for (const auto& name : own)
            writeFile(cacheDir() / name, "x");
        for (const auto& name : others)
            writeFile(cacheDir() / name, "x");
        writeFile(cacheDir() / "sub" / "sTest_textures.txt", "x");
        if (c.stored)
            writeFile(cacheDir() / "cache_version.txt", *c.stored);
        auto m = manager(configuration(list), {});
        EXPECT_TRUE(m->flag_useDiskCache()) << c.what;
        std::vector<std::string> expected = others;
        expected.push_back("cache_version.txt");
        expected.push_back("sub");
        if (!c.emptied)
            expected.insert(expected.end(), own.begin(), own.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesIn(cacheDir()), expected) << c.what;
        EXPECT_EQ(readFile(cacheDir() / "cache_version.txt"), versionFor(list)) << c.what;
        EXPECT_TRUE(fs::exists(cacheDir() / "sub" / "sTest_textures.txt")) << c.what;
    }
}

TEST_F(MetalManagerTest, ARepeatedConfiguredIdentifierKeepsItsFirstPlace) {
    const auto list = eids(3);
    plat::LogCapture capture;
    auto m = manager(configuration({list[0], list[1], list[0], list[2]}),
                     {{test, AnyAssetSource(CountingSource(list))}});
    EXPECT_EQ(m->emojisConfiguration().eids, list);
    EXPECT_EQ(m->neededVersionString(), versionFor(list));
    EXPECT_EQ(m->textureBundle(test)->eids(), list);
    const auto lines = managerLines(capture);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "The configured identifiers list EID[1F600] more than once; it keeps "
                        "its first place."),
              lines.end());
}

TEST_F(MetalManagerTest, RefusedSubfolderNamesTurnTheCacheOff) {
    const auto list = eids(2);
    for (const std::string name : {"", ".", "..", "/tmp/x", "a/b"}) {
        plat::LogCapture capture;
        const CountingSource source(list);
        auto m = manager(configuration(list), {{test, AnyAssetSource(source)}}, true, name);
        EXPECT_FALSE(m->flag_useDiskCache()) << name;
        const auto bundle = m->textureBundle(test);
        EXPECT_EQ(bundle->eids(), list);
        EXPECT_EQ(source.calls(), 2);
        const auto lines = managerLines(capture);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0],
                  "The cache subfolder name \"" + name + "\" is refused; the disk cache is off.");
        EXPECT_FALSE(fs::exists(scratch.path() / "cache" / "floxwyn")) << name;
        EXPECT_FALSE(fs::exists("/tmp/x/cache_version.txt"));
    }
}

TEST_F(MetalManagerTest, ACrashFlagLeftSetEmptiesTheCacheAtTheNextBuild) {
    const auto list = eids(2);
    for (const bool cacheOn : {true, false}) {
        fs::remove_all(cacheDir());
        {
            auto writer =
                manager(configuration(list), {{test, AnyAssetSource(CountingSource(list))}});
            writer->textureBundle(test);
        }
        writeFile(cacheDir() / "notes.txt", "x");
        tz::TolvaneUserDefaults::setBool(true, "CrashedOnCacheAccess");
        const CountingSource source(list);
        plat::LogCapture capture;
        auto m = manager(configuration(list), {{test, AnyAssetSource(source)}}, cacheOn);
        // Nothing happens before a build.
        EXPECT_TRUE(fs::exists(cacheDir() / "sTest_textures.txt"));
        m->textureBundle(test);
        EXPECT_EQ(source.calls(), 2) << cacheOn;
        EXPECT_FALSE(tz::TolvaneUserDefaults::boolForKey("CrashedOnCacheAccess"));
        const auto lines = managerLines(capture);
        EXPECT_NE(
            std::find(lines.begin(), lines.end(), "Crash on last cache read, emptying cache dir"),
            lines.end());
        if (cacheOn) {
            // Written again from the source, under the version.
            EXPECT_EQ(namesIn(cacheDir()),
                      (std::vector<std::string>{"cache_version.txt", "notes.txt",
                                                "sTest_texture0.bin", "sTest_textures.txt"}));
            EXPECT_EQ(readFile(cacheDir() / "cache_version.txt"), versionFor(list));
        } else {
            EXPECT_EQ(namesIn(cacheDir()), std::vector<std::string>{"notes.txt"});
        }
    }
}

TEST_F(MetalManagerTest, ABrandWithoutASourceGetsTheFirstBrandsBundle) {
    const auto list = eids(2);
    const Brand b("B"), a("A"), asked("Nowhere");
    auto m = manager(
        configuration(list),
        {{b, AnyAssetSource(CountingSource(list))}, {a, AnyAssetSource(CountingSource(list))}},
        false);
    plat::LogCapture capture;
    const auto bundle = m->textureBundle(asked);
    EXPECT_EQ(bundle->brand(), a);
    EXPECT_EQ(m->textureBundle(a), bundle);
    EXPECT_EQ(m->textureBundle(asked), bundle);
    const auto lines = managerLines(capture);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "No image source for Brand(Nowhere); it gets the textures of Brand(A).");
}

TEST_F(MetalManagerTest, ABrandNameThatCannotNameAFileIsBuiltWithoutTheCache) {
    const auto list = eids(2);
    const Brand slashed("../x");
    const CountingSource source(list);
    auto m = manager(configuration(list), {{slashed, AnyAssetSource(source)}});
    EXPECT_EQ(m->textureBundle(slashed)->eids(), list);
    EXPECT_EQ(namesIn(cacheDir()), std::vector<std::string>{"cache_version.txt"});
    EXPECT_FALSE(fs::exists(cacheDir().parent_path() / "x_textures.txt"));
}

TEST_F(MetalManagerTest, AFileThatCannotBeWrittenLeavesNoCacheFilesBehind) {
    const auto list = eids(2);
    auto m = manager(configuration(list), {{test, AnyAssetSource(CountingSource(list))}});
    // A folder where the slice file's temporary would go; it is not the cache's to remove.
    const std::string obstacle = TextureCacheFiles::temporaryName("sTest_texture0.bin", ::getpid());
    fs::create_directories(cacheDir() / obstacle);
    plat::LogCapture capture;
    const auto bundle = m->textureBundle(test);
    EXPECT_EQ(slicesOf(bundle->metalTextures()).size(), 2u);
    EXPECT_EQ(namesIn(cacheDir()), (std::vector<std::string>{"cache_version.txt", obstacle}));
    bool logged = false;
    for (const auto& line : managerLines(capture))
        logged |= line.starts_with("🍤 The texture cache of Test is not written: slice file");
    EXPECT_TRUE(logged);
}

// A stop signal during a cold start: the build gives up, nothing of it stays in the cache, and
// what the cache held before is read as it was.
TEST_F(MetalManagerTest, ABuildGivenUpForTheProgramsEndKeepsNothingOfIt) {
    testing::TerminationRequestReset reset;
    const Brand other("Other");
    const auto list = eids(2000);
    const CountingSource built(list);
    CountingSource stopping(list);
    stopping.whenCalled([](std::int64_t calls) {
        if (calls == 50)
            plat::ProcessInfo::setTerminationRequested();
    });
    const std::unordered_map<Brand, AnyAssetSource> sources{{other, AnyAssetSource(built)},
                                                            {test, AnyAssetSource(stopping)}};
    manager(configuration(list), sources)->textureBundle(other);
    // The brand files by name with their times (the version file is another matter).
    const auto brandFiles = [&] {
        std::map<std::string, fs::file_time_type> files;
        for (const auto& name : namesIn(cacheDir()))
            if (name != "cache_version.txt")
                files[name] = fs::last_write_time(cacheDir() / name);
        return files;
    };
    const auto before = brandFiles();
    ASSERT_EQ(before.size(), 3u);

    plat::LogCapture capture;
    auto m = manager(configuration(list), sources);
    m->textureBundle(test);
    EXPECT_LT(stopping.calls(), 1000);
    EXPECT_EQ(brandFiles(), before) << "no file of Test, nothing of Other rewritten";
    const auto lines = managerLines(capture);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "🍤 The textures of Test are not built: the program ends"),
              1);
    EXPECT_FALSE(tz::TolvaneUserDefaults::boolForKey("CrashedOnCacheAccess"));

    // The next start reads Other and builds Test whole.
    plat::ProcessInfo::setTerminationRequested(false);
    capture.clear();
    auto next = manager(configuration(list), sources);
    next->textureBundle(other);
    next->textureBundle(test);
    EXPECT_EQ(built.calls(), 2000);
    EXPECT_GE(stopping.calls(), 2000);
    EXPECT_EQ(withoutSeconds(managerLines(capture)),
              (std::vector<std::string>{
                  "Cache dir url: " + cacheDir().string(),
                  "Cache version \"" + versionFor(list) + "\" equals needed version!",
                  "🍤 Loading cached textures for Other", "🍤 \"Other\" took <seconds>",
                  "🍤 Generating cached textures for Test", "🍤 \"Test\" took <seconds>"}));
    EXPECT_TRUE(fs::exists(cacheDir() / "sTest_textures.txt"));
}

TEST_F(MetalManagerTest, TemporariesOfEndedProcessesAreRemovedAtCreation) {
    fs::create_directories(cacheDir());
    // A pid that has ended: a child that has been waited for.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string gone = TextureCacheFiles::temporaryName("sTest_texture0.bin", ended);
    const std::string mine = TextureCacheFiles::temporaryName("sTest_texture0.bin", ::getpid());
    const std::string parent = TextureCacheFiles::temporaryName("sTest_textures.txt", ::getppid());
    for (const auto& name : {gone, mine, parent})
        writeFile(cacheDir() / name, "x");
    writeFile(cacheDir() / "cache_version.txt", versionFor(eids(1)));
    auto m = manager(configuration(eids(1)), {});
    const auto names = namesIn(cacheDir());
    EXPECT_EQ(std::count(names.begin(), names.end(), gone), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), mine), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), parent), 1);
}

TEST(TextureCacheFiles, ListFilesWriteScalarsAsCharactersAndReadThemBack) {
    const EmojiIdentifier germany({0x1F1E9, 0x1F1EA});
    EXPECT_EQ(TextureCacheFiles::listFileText({germany, eid(0x1F600)}, {}), "🇩🇪 😀\n");
    const auto back = TextureCacheFiles::parseListFile("🇩🇪 😀\n");
    ASSERT_TRUE(back.list);
    EXPECT_EQ(back.list->eids, (std::vector<EmojiIdentifier>{germany, eid(0x1F600)}));
    EXPECT_TRUE(back.list->missing.empty());
    // A value that is no scalar is written as U+1F41E and reads back as another identifier.
    const EmojiIdentifier surrogate({0x1F600, 0xD800});
    EXPECT_EQ(TextureCacheFiles::listFileText({surrogate}, {surrogate}), "😀🐞\n😀🐞");
    const auto other = TextureCacheFiles::parseListFile("😀🐞\n😀🐞");
    ASSERT_TRUE(other.list);
    EXPECT_EQ(other.list->eids, std::vector<EmojiIdentifier>{EmojiIdentifier({0x1F600, 0x1F41E})});
    // One line, and an empty list.
    EXPECT_TRUE(TextureCacheFiles::parseListFile("😀").list);
    const auto empty = TextureCacheFiles::parseListFile("\n");
    ASSERT_TRUE(empty.list);
    EXPECT_TRUE(empty.list->eids.empty());
}

TEST(TextureCacheFiles, DamagedListsAreRefusedWithTheirReason) {
    struct Case {
        std::string text;
        std::string fault;
    };
    for (const Case& c : std::vector<Case>{
             {"😀\n\n", "the list file has 3 lines, not two"},
             {"😀 \xF0\x9F\n", "the list file is not UTF-8"},
             {"😀 😁 😀\n", "line 1 lists EID[1F600] twice"},
             {"😀 😁\n😂", "the missing EID[1F602] is not among the identifiers"},
             {"😀 😁\n😁 😁", "line 2 lists EID[1F601] twice"},
             {"😀  😁\n", "line 1 has an empty identifier"},
         }) {
        const auto parsed = TextureCacheFiles::parseListFile(c.text);
        EXPECT_FALSE(parsed.list) << c.text;
        EXPECT_EQ(parsed.fault, c.fault) << c.text;
    }
}

TEST(TextureCacheFiles, OwnNamesAndTemporaries) {
    for (const std::string name :
         {"cache_version.txt", "sApple_textures.txt", "sApple_texture0.bin", "s_textures.txt",
          "sA B_texture1875.bin", "sApple_texture3.bin.tmp-42", "cache_version.txt.tmp-7"})
        EXPECT_TRUE(TextureCacheFiles::isOwnName(name)) << name;
    for (const std::string name :
         {"notes.txt", "Apple_textures.txt", "sApple_texture.bin", "sApple_texture01.bin",
          "sApple_texture0.bin.tmp-", "sApple_texture0.bin.tmp-x1", "other.txt.tmp-3",
          "cache_version.txt.bak", "sApple_texture-1.bin"})
        EXPECT_FALSE(TextureCacheFiles::isOwnName(name)) << name;
    EXPECT_EQ(TextureCacheFiles::temporaryOwner("sA_textures.txt.tmp-123"), 123);
    EXPECT_EQ(TextureCacheFiles::temporaryOwner("sA_textures.txt"), std::nullopt);
    EXPECT_EQ(TextureCacheFiles::sliceFileName("Apple", 1), "sApple_texture1.bin");
    EXPECT_EQ(TextureCacheFiles::listFileName("Apple"), "sApple_textures.txt");
}

// Damage done to the complete cache of brand Test with 4 identifiers (one missing).
struct Damage {
    const char* what;
    std::function<void(const fs::path& dir)> apply;
    plat::LogLevel level;
    std::string logged; // part of a line at that level
    bool cachedAgain = true;
};

std::string damaged(const std::string& reason) {
    return "🍤 The texture cache of Test is damaged (" + reason + "); it is built again.";
}

class DamagedCacheTest : public TextureCacheFixture {};

TEST_F(DamagedCacheTest, EveryDamageIsLoggedAndRebuiltInTheRequest) {
    const auto list = eids(4);
    const auto slices = [](const fs::path& dir) { return dir / "sTest_texture0.bin"; };
    const auto listFile = [](const fs::path& dir) { return dir / "sTest_textures.txt"; };
    const auto error = plat::LogLevel::error;
    const std::vector<Damage> damages{
        {"slice file truncated",
         [&](const fs::path& d) { fs::resize_file(slices(d), 4 * 102400 - 1); }, error,
         damaged("slice file 0 holds 409599 bytes, not 409600")},
        {"a byte too long", [&](const fs::path& d) { fs::resize_file(slices(d), 4 * 102400 + 1); },
         error, damaged("slice file 0 holds 409601 bytes, not 409600")},
        {"slice file missing", [&](const fs::path& d) { fs::remove(slices(d)); }, error,
         damaged("slice file 0 is missing")},
        {"three lines", [&](const fs::path& d) { writeFile(listFile(d), "😀 😁 😂 😃\n😁\n"); }, error,
         damaged("the list file has 3 lines, not two")},
        {"bad UTF-8", [&](const fs::path& d) { writeFile(listFile(d), "😀 😁 😂 \xF0\x9F\n😁"); },
         error, damaged("the list file is not UTF-8")},
        {"a duplicate", [&](const fs::path& d) { writeFile(listFile(d), "😀 😁 😂 😀\n😁"); }, error,
         damaged("line 1 lists EID[1F600] twice")},
        {"an unlisted missing one",
         [&](const fs::path& d) { writeFile(listFile(d), "😀 😁 😂 😃\n🐳"); }, error,
         damaged("the missing EID[1F433] is not among the identifiers")},
        {"a count the files disagree with",
         [&](const fs::path& d) { writeFile(d / "sTest_texture1.bin", std::string(102400, 0)); },
         error, damaged("slice file 1 is one more than the list needs")},
        {"a stale list", [&](const fs::path& d) { writeFile(listFile(d), "😀 😁 😂 🐳\n😁"); }, error,
         damaged("the list is not the configured identifiers")},
        {"a list file that is a folder",
         [&](const fs::path& d) {
             fs::remove(listFile(d));
             fs::create_directories(listFile(d));
         },
         error, "🍤 The texture cache of Test is damaged (the list file cannot be read: "},
        {"a version file of random bytes",
         [&](const fs::path& d) {
             std::string noise(200, '\0');
             for (std::size_t i = 0; i < noise.size(); ++i)
                 noise[i] = static_cast<char>((i * 7919 + 13) % 256);
             writeFile(d / "cache_version.txt", noise);
         },
         plat::LogLevel::info, "No cache version found."},
        {"a cache folder that is a file",
         [&](const fs::path& d) {
             fs::remove_all(d);
             writeFile(d, "not a folder");
         },
         error, "The cache folder " + cacheDir().string() + " cannot be listed (", false},
    };
    const CountingSource source(list, {list[1]});
    const auto fresh =
        manager(configuration(list), {{test, AnyAssetSource(source)}}, false)->textureBundle(test);
    for (const auto& damage : damages) {
        fs::remove_all(cacheDir());
        manager(configuration(list), {{test, AnyAssetSource(source)}})->textureBundle(test);
        damage.apply(cacheDir());
        const std::int64_t callsBefore = source.calls();
        plat::LogCapture capture;
        auto m = manager(configuration(list), {{test, AnyAssetSource(source)}});
        const auto rebuilt = m->textureBundle(test);
        EXPECT_EQ(source.calls() - callsBefore, 4) << damage.what;
        EXPECT_TRUE(sameBundle(*rebuilt, *fresh)) << damage.what;
        EXPECT_FALSE(tz::TolvaneUserDefaults::boolForKey("CrashedOnCacheAccess"));
        bool logged = false;
        for (const auto& entry : capture.entries())
            logged |= entry.level == damage.level &&
                      entry.revealedMessage.find(damage.logged) != std::string::npos;
        EXPECT_TRUE(logged) << damage.what;
        EXPECT_EQ(m->flag_useDiskCache(), damage.cachedAgain) << damage.what;
        if (!damage.cachedAgain)
            continue;
        // Written again: the next manager reads it.
        EXPECT_EQ(readFile(cacheDir() / "cache_version.txt"), versionFor(list)) << damage.what;
        const std::int64_t callsAfter = source.calls();
        const auto again =
            manager(configuration(list), {{test, AnyAssetSource(source)}})->textureBundle(test);
        EXPECT_EQ(source.calls(), callsAfter) << damage.what;
        EXPECT_TRUE(sameBundle(*again, *fresh)) << damage.what;
    }
}

// Two processes build one brand into one folder at the same time.
constexpr const char* childSwitch = "FLOXWYN_TEXTURE_CACHE_CHILD";

// Runs only as a child of the test below, in its folders.
TEST(TextureCacheProcesses, DISABLED_Child) {
    if (!std::getenv(childSwitch))
        GTEST_SKIP();
    const auto list = eids(40);
    MetalManager m(testing::device(), nullptr, {82, "NOAPPLE", list},
                   {{test, AnyAssetSource(CountingSource(list, {list[5]}))}}, true,
                   "com.floxwyn.Test");
    m.textureBundle(test);
}

TEST_F(MetalManagerTest, TwoProcessesBuildingOneBrandLeaveACompleteEntry) {
    const auto list = eids(40);
    const CountingSource source(list, {list[5]});
    // The version is in place, so neither child empties the folder under the other.
    manager(configuration(list), {});
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<pid_t> children;
    ScopedEnvironment child(childSwitch, "1");
    for (int i = 0; i < 2; ++i) {
        const char* argv[] = {self.c_str(), "--gtest_filter=TextureCacheProcesses.DISABLED_Child",
                              "--gtest_also_run_disabled_tests", nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, self.c_str(), nullptr, nullptr,
                                const_cast<char* const*>(argv), environ),
                  0);
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(namesIn(cacheDir()),
              (std::vector<std::string>{"cache_version.txt", "sTest_texture0.bin",
                                        "sTest_textures.txt"}));
    plat::LogCapture capture;
    const auto read =
        manager(configuration(list), {{test, AnyAssetSource(source)}})->textureBundle(test);
    EXPECT_EQ(source.calls(), 0);
    const auto fresh =
        manager(configuration(list), {{test, AnyAssetSource(source)}}, false)->textureBundle(test);
    EXPECT_TRUE(sameBundle(*read, *fresh));
    const auto lines = managerLines(capture);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "🍤 Loading cached textures for Test"),
              lines.end());
}

// A process killed while it writes the cache: the next manager reads what stands as complete or
// builds it again, never a file in part.
constexpr const char* writerSwitch = "FLOXWYN_TEXTURE_CACHE_WRITER";

// Runs only as a child of the test below: writes the entry of Test again and again.
TEST(TextureCacheProcesses, DISABLED_Writer) {
    if (!std::getenv(writerSwitch))
        GTEST_SKIP();
    const auto list = eids(120);
    const fs::path dir = fs::path(std::getenv("XDG_CACHE_HOME")) / "floxwyn" / "com.floxwyn.Test";
    const auto device = testing::device();
    for (;;) {
        MetalManager m(device, nullptr, {82, "NOAPPLE", list},
                       {{test, AnyAssetSource(CountingSource(list, {list[7]}))}}, true,
                       "com.floxwyn.Test");
        m.textureBundle(test);
        std::error_code error;
        fs::remove(dir / TextureCacheFiles::listFileName("Test"), error);
        fs::remove(dir / TextureCacheFiles::sliceFileName("Test", 0), error);
    }
}

TEST_F(MetalManagerTest, AWriterKilledAtAnyMomentLeavesNoFileReadAsGood) {
    const auto list = eids(120);
    const CountingSource source(list, {list[7]});
    const auto fresh =
        manager(configuration(list), {{test, AnyAssetSource(source)}}, false)->textureBundle(test);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    ScopedEnvironment writer(writerSwitch, "1");
    const fs::path listFile = cacheDir() / TextureCacheFiles::listFileName("Test");
    int readFromCache = 0, rebuilt = 0, temporariesLeft = 0, midWrite = 0;
    for (int round = 0; round < 12; ++round) {
        const char* argv[] = {self.c_str(), "--gtest_filter=TextureCacheProcesses.DISABLED_Writer",
                              "--gtest_also_run_disabled_tests", nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, self.c_str(), nullptr, nullptr,
                                const_cast<char* const*>(argv), environ),
                  0);
        // Once the writer has written an entry; then on even rounds the moment a temporary
        // stands (a file half written), on odd ones a different moment of its loop.
        for (int i = 0; i < 3000 && !fs::exists(listFile); ++i)
            ::usleep(2000);
        if (round % 2 == 0) {
            bool writing = false;
            for (int i = 0; i < 50000 && !writing; ++i) {
                for (const auto& name : namesIn(cacheDir()))
                    writing |= TextureCacheFiles::temporaryOwner(name).has_value();
                if (!writing)
                    ::usleep(100);
            }
            midWrite += writing;
        } else {
            ::usleep(static_cast<useconds_t>(1000 + round * 7919 % 40000));
        }
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own: " << status;
        for (const auto& name : namesIn(cacheDir()))
            temporariesLeft += TextureCacheFiles::temporaryOwner(name).has_value();

        const bool listStands = fs::exists(listFile);
        const std::int64_t callsBefore = source.calls();
        plat::LogCapture capture;
        const auto read =
            manager(configuration(list), {{test, AnyAssetSource(source)}})->textureBundle(test);
        EXPECT_TRUE(sameBundle(*read, *fresh)) << "round " << round;
        const bool fromCache = source.calls() == callsBefore;
        // A list file stands only for complete slices: it is read, not rebuilt.
        if (listStands) {
            EXPECT_TRUE(fromCache) << "round " << round;
        }
        for (const auto& line : managerLines(capture))
            EXPECT_EQ(line.find("damaged"), std::string::npos) << "round " << round << ": " << line;
        (fromCache ? readFromCache : rebuilt) += 1;
        // Temporaries of the killed writer are gone after the next manager's start.
        for (const auto& name : namesIn(cacheDir()))
            EXPECT_FALSE(TextureCacheFiles::temporaryOwner(name).has_value()) << name;
    }
    // Kills came in the middle of writes, and the killed writers' temporaries were left.
    EXPECT_GT(midWrite, 0);
    EXPECT_GT(temporariesLeft, 0);
    std::printf("kills: %d in the middle of a write, %d read from the cache, %d rebuilt, %d "
                "temporaries left behind\n",
                midWrite, readFromCache, rebuilt, temporariesLeft);
}

} // namespace
} // namespace emojis
