// The texture manager: bundles, their numbering, and the disk cache between managers.

#include "emojis/rendering/MetalManager.hpp"
#include "emojis/rendering/TextureCacheFiles.hpp"
#include "emojis/sources/AssetSourzeDir.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/SHA512.hpp"
#include "platform/foundation/XXH3.hpp"

#include "TextureTestSupport.hpp"
#include "support/DisabledTestChild.hpp"
#include "support/HostileFiles.hpp"
#include "support/TestLocales.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <new>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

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

// The brand name goes into the file names and the log lines, so the literal expectations below
// such as sTest_texture0.bin and "Loading cached textures for Test" hold only while it stays
// "Test".
const Brand test("Test");

// A file that cannot be opened yields an empty string and no exception, so a missing file shows up
// as a failed text comparison. The extra parentheses round the first iterator keep the line from
// being parsed as a function declaration.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Overwrites in place: an existing file keeps its inode, unlike one replaced through a temporary.
// The folder must exist already, and a failed write is not reported.
void writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Builds the expected version text without the manager's help. For three identifiers and the
// defaults it reads Floxwyn-V82-Count3-AppleNOAPPLE-Eids, then the first 16 hex digits of the
// SHA-512 of the line "1f600 1f601 1f602", then -Format2. The digest is what tells two lists of
// equal length apart.
std::string versionFor(const std::vector<EmojiIdentifier>& list, std::int64_t assets = 82,
                       const std::string& font = "NOAPPLE") {
    return "Floxwyn-V" + std::to_string(assets) + "-Count" + std::to_string(list.size()) +
           "-Apple" + font + "-Eids" +
           plat::hexString(plat::sha512(TextureCacheFiles::listLine(list))).substr(0, 16) +
           "-Format2";
}

// The digest of a file as the list file writes it.
std::string digestOf(const fs::path& path) {
    const std::string bytes = readFile(path);
    // Sixteen hex digits and the terminating zero. The padding in the format keeps leading zeros,
    // without which a small digest would come out shorter than the list file's form allows.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx",
                  static_cast<unsigned long long>(plat::xxh3(std::span(
                      reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))));
    return text;
}

// Drops the seconds of the timing line.
std::vector<std::string> withoutSeconds(std::vector<std::string> lines) {
    // The searched text is 7 characters long, so cutting at + 7 keeps everything up to the figure:
    // a line ending in "Test" took and some time becomes "Test" took <seconds>. Lines without it
    // pass unchanged.
    for (auto& line : lines)
        if (const auto at = line.find("\" took "); at != std::string::npos)
            line = line.substr(0, at + 7) + "<seconds>";
    return lines;
}

// Adds nothing to the fixture; the derived type only gives these tests their own suite name. The
// helpers manager(), configuration(), cacheDir() and scratch come from the base.
class MetalManagerTest : public TextureCacheFixture {};

TEST_F(MetalManagerTest, ASecondManagerReadsWhatTheFirstWroteWithoutAskingTheSource) {
    const auto list = eids(3);
    // The second argument holds the identifiers the source has no picture for. Here that is 1F601,
    // which therefore appears in the log line and on the second line of the list file.
    const CountingSource source(list, {list[1]});
    plat::LogCapture capture;
    auto first = manager(configuration(list), {{test, AnyAssetSource(source)}});
    const auto built = first->textureBundle(test);
    // One call for each identifier, the one without a picture included; later counts rest on this.
    EXPECT_EQ(source.calls(), 3);
    const std::string dir = cacheDir().string();
    EXPECT_EQ(withoutSeconds(managerLines(capture)),
              (std::vector<std::string>{
                  "Cache dir url: " + dir, "No cache version found.",
                  "Cleaaring cached texture data files", "🍤 Generating cached textures for Test",
                  "🍤 Test has no picture of 1 of its 3 emoji (😁 [1F601]); they are left empty.",
                  "🍤 \"Test\" took <seconds>"}));
    // The exact listing also proves that no temporary was left behind by the write.
    EXPECT_EQ(namesIn(cacheDir()),
              (std::vector<std::string>{"cache_version.txt", "sTest_texture0.bin",
                                        "sTest_textures.txt"}));
    EXPECT_EQ(readFile(cacheDir() / "cache_version.txt"), versionFor(list));
    // Three lines joined by line feeds, with none at the end: the identifiers, the missing ones
    // among them, and one digest for each slice file.
    EXPECT_EQ(readFile(cacheDir() / "sTest_textures.txt"),
              "1f600 1f601 1f602\n1f601\n" + digestOf(cacheDir() / "sTest_texture0.bin"));
    // A slice takes 102400 bytes, 160 by 160 pixels of 4 bytes. The missing picture keeps its
    // slice, so three identifiers make 307200 bytes and not 204800.
    EXPECT_EQ(fs::file_size(cacheDir() / "sTest_texture0.bin"), 3u * 102400);
    EXPECT_FALSE(tz::TolvaneUserDefaults::boolForKey("CrashedOnCacheAccess"));

    capture.clear();
    auto second = manager(configuration(list), {{test, AnyAssetSource(source)}});
    const auto read = second->textureBundle(test);
    // Still the first manager's 3 calls: the second one drew nothing, though it was handed the
    // same source and could have.
    EXPECT_EQ(source.calls(), 3);
    EXPECT_EQ(withoutSeconds(managerLines(capture)),
              (std::vector<std::string>{
                  "Cache dir url: " + dir,
                  "Cache version \"" + versionFor(list) + "\" equals needed version!",
                  "🍤 Loading cached textures for Test", "🍤 \"Test\" took <seconds>"}));
    // Comparing the bundles guards against a warm read that succeeds but brings other content than
    // the cold build.
    EXPECT_TRUE(sameBundle(*built, *read));
    EXPECT_EQ(read->eids_missing(), std::unordered_set<EmojiIdentifier>{list[1]});
    EXPECT_FALSE(tz::TolvaneUserDefaults::boolForKey("CrashedOnCacheAccess"));
}

// The cache's text files (its version, the list file with its digests) and the settings
// beside it read and write alike in every locale: a cache written under one reads warm under
// another and in the C locale.
TEST_F(MetalManagerTest, ACacheWrittenInOneLocaleReadsWarmInAnother) {
    const auto list = eids(3);
    const CountingSource source(list, {list[1]});
    const auto start = [&](const char* name) {
        // Empty for the null name, which leaves the process in the C locale. Declared at the top
        // of the lambda, it spans the manager's creation, the build and the logging, so reading
        // and writing of all the text files happen under it.
        std::optional<plat::testing::ProcessLocale> locale;
        if (name) {
            locale.emplace(name);
            EXPECT_TRUE(locale->active()) << "localedef could not make " << name;
        }
        plat::LogCapture capture;
        // The manager is a temporary that dies with this statement, so no bundle is remembered in
        // memory and the next start depends on the disk alone.
        manager(configuration(list), {{test, AnyAssetSource(source)}})->textureBundle(test);
        return withoutSeconds(managerLines(capture));
    };
    const auto built = start(plat::testing::decimalSeparatorLocales[0]);
    EXPECT_EQ(source.calls(), 3);
    // The number of lines tells the kind of start. Cold gives six: folder, no version, clearing,
    // generating, the missing picture, the time. Warm gives four. The assertion here and the one
    // in the loop stop the test before it indexes a shorter list.
    ASSERT_EQ(built.size(), 6u) << "a cold build";
    EXPECT_EQ(readFile(cacheDir() / "cache_version.txt"), versionFor(list));
    EXPECT_EQ(readFile(cacheDir() / "sTest_textures.txt"),
              "1f600 1f601 1f602\n1f601\n" + digestOf(cacheDir() / "sTest_texture0.bin"));
    // The cast gives both elements the type const char*; a bare nullptr has a type of its own, and
    // the braced list could then not be deduced.
    for (const char* name :
         {static_cast<const char*>(nullptr), plat::testing::decimalSeparatorLocales[1]}) {
        SCOPED_TRACE(name ? name : "C");
        const auto lines = start(name);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[1], "Cache version \"" + versionFor(list) + "\" equals needed version!");
        EXPECT_EQ(lines[2], "🍤 Loading cached textures for Test");
    }
    EXPECT_EQ(source.calls(), 3) << "nothing drawn again";
}

TEST_F(MetalManagerTest, BundlesNumberTheirIdentifiersByTheListRule) {
    // The configured list; the source lacks two of it and has one it does not list.
    const auto list = eids(5);
    // Offers pictures 0, 2 and 4 of the list and 1F433, which is not configured. The configured
    // list must win in both directions: 1 and 3 become missing, and 1F433 gets no number.
    const CountingSource source({list[0], list[2], list[4], eid(0x1F433)}, {});
    auto m = manager(configuration(list), {{test, AnyAssetSource(source)}}, false);
    const auto bundle = m->textureBundle(test);
    EXPECT_EQ(bundle->brand(), test);
    EXPECT_EQ(bundle->eids(), list);
    EXPECT_EQ(bundle->eids_missing(), (std::unordered_set<EmojiIdentifier>{list[1], list[3]}));
    EXPECT_EQ(bundle->eids_notMissing(), (std::vector<EmojiIdentifier>{list[0], list[2], list[4]}));
    // The number is the position in the configured list, counted with the missing ones. Numbering
    // only the pictures present would make list[4] number 2 and shift every later slice.
    EXPECT_EQ(bundle->emojiNumber(list[3]), std::optional<std::int16_t>(3));
    EXPECT_EQ(bundle->emojiNumber(eid(0x1F433)), std::nullopt);
    EXPECT_EQ(bundle->totalEmojisCount(), 5);
    const auto slices = slicesOf(bundle->metalTextures());
    // One slice for each number, so a number can index the slices directly; slice 1 is all zero
    // because its picture is missing.
    ASSERT_EQ(slices.size(), 5u);
    EXPECT_TRUE(testing::allZero(slices[1]));
    EXPECT_FALSE(testing::allZero(slices[2]));
    // One object per brand, whatever a later request brings.
    EXPECT_EQ(m->textureBundle(test), bundle);
    // The second request brings a source with a different identifier, yet the remembered bundle
    // comes back. A caller cannot refresh a brand in a living manager by passing another source.
    EXPECT_EQ(m->textureBundle(AnyAssetSource(CountingSource({eid(0x1F601)})), test, false),
              bundle);

    // The source's own identifiers, sorted, a proper prefix first.
    const Brand other("Other");
    // Given out of order on purpose. Values are compared one after another: 1F600 comes first as a
    // prefix of 1F600-1F3FB, and both precede 1F601 because their first value is smaller, giving
    // the numbers 0, 1 and 2.
    const CountingSource own({eid(0x1F601), EmojiIdentifier({0x1F600, 0x1F3FB}), eid(0x1F600)});
    const auto sorted = m->textureBundle(AnyAssetSource(own), other, false);
    EXPECT_EQ(sorted->emojiNumber(eid(0x1F600)), std::optional<std::int16_t>(0));
    EXPECT_EQ(sorted->emojiNumber(EmojiIdentifier({0x1F600, 0x1F3FB})),
              std::optional<std::int16_t>(1));
    EXPECT_EQ(sorted->emojiNumber(eid(0x1F601)), std::optional<std::int16_t>(2));
    EXPECT_TRUE(sorted->eids_missing().empty());
    // Test and Other: the repeated requests for Test above added no further entry.
    EXPECT_EQ(m->textureBundleCache().size(), 2u);
}

// A brand folder of three pictures: the other identifiers are asked for nothing but whether
// there is a picture, and the build says so in one line, not one per picture.
TEST_F(MetalManagerTest, AFolderOfFewPicturesIsNamedInOneLine) {
    const fs::path artwork = fs::path(FLOXWYN_EMOJI_ASSETS) / "Twemoji" / "160";
    // Eighty identifiers run from 1F600 to 1F64F. The three pictures copied below are the first,
    // the second and the last, so 77 are missing and the first five named in the message start at
    // 1F602.
    const auto list = eids(80);
    fs::create_directories(scratch.path() / "Few" / "160");
    for (const char* name : {"1f600.png", "1f601.png", "1f64f.png"})
        fs::copy_file(artwork / name, scratch.path() / "Few" / "160" / name);
    const AnyAssetSource few(AssetSourze::Dir(
        plat::URL::fileURLWithPath((scratch.path() / "Few" / "160").string(), true)));
    const Brand brand("Few");
    // With the cache on and off the build takes different paths, and the message must be the same
    // single line on both.
    for (const bool cacheOn : {true, false}) {
        plat::LogCapture capture;
        const auto bundle =
            manager(configuration(list), {{brand, few}}, cacheOn)->textureBundle(brand);
        EXPECT_EQ(bundle->eids_missing().size(), 77u);
        std::vector<std::string> errors;
        // Takes errors of the folder source as well as the manager's: a line per missing picture
        // would come from the source, and looking at the manager alone would not notice it.
        for (const auto& entry : capture.entries())
            if (entry.level >= plat::LogLevel::error &&
                (entry.category == "MetalManager" || entry.category == "AssetSourze.Dir"))
                errors.push_back(entry.revealedMessage);
        EXPECT_EQ(errors, std::vector<std::string>{"🍤 Few has no picture of 77 of its 80 emoji (😂 "
                                                   "[1F602], 😃 [1F603], 😄 [1F604], 😅 [1F605], 😆 "
                                                   "[1F606], ...); they are left empty."})
            << cacheOn;
    }
}

// Numbers are 16 bits wide and signed, so 32767 is the highest one. Position 32768 answers with no
// number instead of wrapping to a negative one, while the total still counts all 32770.
TEST(MtlEmojiBrandTextureBundle, PositionsAbove32767GetNoNumber) {
    const auto list = eids(32770, 0x10000);
    const MtlEmojiBrandTextureBundle bundle({}, test, list, {});
    EXPECT_EQ(bundle.emojiNumber(list[32767]), std::optional<std::int16_t>(32767));
    EXPECT_EQ(bundle.emojiNumber(list[32768]), std::nullopt);
    EXPECT_EQ(bundle.totalEmojisCount(), 32770);
}

// The constructor ends the process on a repeated identifier, so a caller must hand it a list
// without repeats. The manager drops repeats from the configured list beforehand, as
// ARepeatedConfiguredIdentifierKeepsItsFirstPlace shows.
TEST(MtlEmojiBrandTextureBundleDeathTest, ARepeatedIdentifierStops) {
    EXPECT_DEATH(MtlEmojiBrandTextureBundle({}, test, {eid(1), eid(2), eid(1)}, {}),
                 "listed twice");
}

TEST_F(MetalManagerTest, WithTheCacheOffNothingIsReadOrWritten) {
    const auto list = eids(2);
    const CountingSource source(list);
    // Files that would be read with the cache on.
    {
        // The inner scope ends this manager before the other starts, so what is compared below is
        // only what it left on disk.
        auto on = manager(configuration(list), {{test, AnyAssetSource(source)}});
        on->textureBundle(test);
    }
    const auto before = namesIn(cacheDir());
    // The names alone would not reveal a file rewritten under the same name, so the time is kept
    // too.
    const auto written = fs::last_write_time(cacheDir() / "sTest_textures.txt");
    plat::LogCapture capture;
    auto off = manager(configuration(list), {{test, AnyAssetSource(source)}}, false);
    off->textureBundle(test);
    // Two calls for the build with the cache and two for this one, although valid files for the
    // same list lie in the folder.
    EXPECT_EQ(source.calls(), 4);
    // Even the lines about the folder and the version are absent, as neither is looked at with the
    // cache off.
    EXPECT_EQ(withoutSeconds(managerLines(capture)),
              std::vector<std::string>{"🍤 \"Test\" took <seconds>"});
    EXPECT_EQ(namesIn(cacheDir()), before);
    EXPECT_EQ(fs::last_write_time(cacheDir() / "sTest_textures.txt"), written);
    // The folder is made all the same.
    auto fresh = manager(configuration(list), {}, false, "com.floxwyn.Other");
    EXPECT_TRUE(fs::is_directory(cacheDir("com.floxwyn.Other")));
    EXPECT_TRUE(namesIn(cacheDir("com.floxwyn.Other")).empty());
}

// The inode of a file: a file replaced through a temporary gets another one.
ino_t inodeOf(const fs::path& path) {
    // The word struct is needed because the function stat hides the type of the same name.
    struct stat status {};
    // Zero stands for a file that does not exist, so a file written where none stood counts as
    // changed.
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Each case fills the folder anew with four groups of names, creates a manager without any brand,
// and compares the listing. That the files go at creation, before a build, is part of what is
// tested.
TEST_F(MetalManagerTest, AnotherVersionEmptiesOnlyTheCachesOwnFiles) {
    const auto list = eids(3);
    const std::string current = versionFor(list);
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        bool emptied;
    };
    // Every case but the first departs from the current text in one respect. The former form is
    // the text less its last 8 characters, the length of -Format2. The case of equal count and
    // another list differs in the digest alone.
    const std::vector<Case> cases{
        {"same version", current, false},
        {"assets version", versionFor(list, 81), true},
        {"count", versionFor(eids(4)), true},
        {"font text", versionFor(list, 82, "2023-01-01_00-00-00"), true},
        {"same count, other list", versionFor(eids(3, 0x1F680)), true},
        {"the former file form", current.substr(0, current.size() - 8), true},
        {"the text without a digest", "Floxwyn-V82-Count3-AppleNOAPPLE", true},
        {"no version file", std::nullopt, true},
    };
    // Other is no configured brand here, and 12 is no slice of a list of three: ownership goes by
    // the form of the name, not by what this manager would write.
    const std::vector<std::string> own{"sTest_textures.txt", "sTest_texture0.bin",
                                       "sOther_texture12.bin"};
    // Temporaries of processes that run (pid 1, the parent, this one) are being written: they
    // stay even when the folder is emptied.
    const std::vector<std::string> living{
        "sTest_texture0.bin.tmp-1", "cache_version.txt.tmp-1",
        TextureCacheFiles::temporaryName("sTest_textures.txt", ::getppid()),
        TextureCacheFiles::temporaryName("sTest_texture1.bin", ::getpid())};
    // Near misses that must survive: a slice number with a leading zero, and suffixes behind an
    // otherwise proper name. Looser matching would delete files that are not the cache's.
    const std::vector<std::string> others{"notes.txt", "data.bin", "sTest_texture01.bin",
                                          "sTest_textures.txt.old", "cache_version.txt~"};
    for (const Case& c : cases) {
        fs::remove_all(cacheDir());
        fs::create_directories(cacheDir() / "sub");
        for (const auto* names : {&own, &living, &others})
            for (const auto& name : *names)
                writeFile(cacheDir() / name, "x");
        writeFile(cacheDir() / "sub" / "sTest_textures.txt", "x");
        // A second link outside the folder keeps the old file's inode from being reused by a
        // new version file, so a changed inode means the file was written.
        const fs::path keep = cacheDir().parent_path() / "cache_version.kept";
        // The link lies beside the cache folder, so emptying that folder does not remove the one
        // of the previous case, and creating a hard link over an existing name fails.
        fs::remove(keep);
        if (c.stored) {
            writeFile(cacheDir() / "cache_version.txt", *c.stored);
            fs::create_hard_link(cacheDir() / "cache_version.txt", keep);
        }
        const ino_t before = inodeOf(cacheDir() / "cache_version.txt");
        auto m = manager(configuration(list), {});
        EXPECT_TRUE(m->flag_useDiskCache()) << c.what;
        std::vector<std::string> expected = others;
        // Whether the cache is emptied or kept, the foreign files and the living processes'
        // temporaries stay, so they are expected in every case; only the own files depend on the
        // case.
        expected.insert(expected.end(), living.begin(), living.end());
        expected.push_back("cache_version.txt");
        expected.push_back("sub");
        if (!c.emptied)
            expected.insert(expected.end(), own.begin(), own.end());
        // The listing comes back sorted by name, so the expected names must be brought into the
        // same order.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesIn(cacheDir()), expected) << c.what;
        EXPECT_EQ(readFile(cacheDir() / "cache_version.txt"), current) << c.what;
        // Written only when it differs.
        EXPECT_EQ(inodeOf(cacheDir() / "cache_version.txt") == before, !c.emptied) << c.what;
        EXPECT_TRUE(fs::exists(cacheDir() / "sub" / "sTest_textures.txt")) << c.what;
    }
}

// The lines that hold the text and the reason.
std::size_t linesNaming(const std::vector<std::string>& lines, const std::string& text,
                        const char* reason) {
    // Both texts must stand in the same line. The callers demand a count of exactly 1, which fails
    // both when the reason is missing and when the fault is reported twice.
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
        return l.find(text) != std::string::npos && l.find(reason) != std::string::npos;
    }));
}

// The cache folder open to the unprivileged reader of the unreadable rows.
void openToEveryone(const fs::path& top, const fs::path& folder) {
    floxwyn::testing::AsUnprivilegedUser::openFolders(top, folder);
    // The folder gets write permission as well, since the unprivileged process must be able to
    // remove and replace files in it. Only the hostile file itself may then stand in its way.
    fs::permissions(folder, fs::perms::all);
}

// A version file that is no small regular file: one line names it with the reason, and the
// cache starts afresh as without a version, at once.
TEST_F(MetalManagerTest, AHostileVersionFileIsNamedAndTheCacheStartsAfresh) {
    using floxwyn::testing::AsUnprivilegedUser;
    using floxwyn::testing::HostileKind;
    const auto list = eids(3);
    const fs::path version = cacheDir() / "cache_version.txt";
    for (const auto& hostile : floxwyn::testing::hostileFiles()) {
        fs::remove_all(cacheDir());
        fs::create_directories(cacheDir());
        // A file with an owned name, whose disappearance shows that the cache was really emptied.
        writeFile(cacheDir() / "sTest_texture0.bin", "x");
        floxwyn::testing::makeHostileFile(hostile.kind, version,
                                          TextureCacheFiles::maximumVersionFileSize);
        openToEveryone(scratch.path(), cacheDir());
        plat::LogCapture capture;
        // Declared outside the inner scope so that it outlives the change of user: only the
        // creation runs without privileges, the checks after it with the usual rights.
        std::unique_ptr<MetalManager> m;
        {
            // Root may read any file whatever its permissions, so the unreadable case would not
            // fail at all without the change of user. The other kinds fail for root too and need
            // none.
            AsUnprivilegedUser unprivileged(hostile.kind == HostileKind::unreadable);
            m = manager(configuration(list), {});
        }
        const auto lines = managerLines(capture);
        EXPECT_EQ(linesNaming(lines, "🍤 The cache version is unusable: Couldn't ", hostile.reason),
                  1u)
            << hostile.name << ": " << ::testing::PrintToString(lines);
        // Together with the check before it this proves a single line that holds the message, the
        // path and the reason.
        EXPECT_EQ(linesNaming(lines, version.string(), hostile.reason), 1u) << hostile.name;
        EXPECT_FALSE(fs::exists(cacheDir() / "sTest_texture0.bin")) << hostile.name;
        if (hostile.kind == HostileKind::folder) {
            // Nothing of ours can take its place: no cache this time.
            EXPECT_FALSE(m->flag_useDiskCache());
            // A folder with something in it cannot be replaced by renaming a file over it, so no
            // version can be stored. The folder's content must survive the attempt, and the cache
            // stays off for this manager.
            EXPECT_TRUE(fs::is_directory(version / "inside"));
            continue;
        }
        EXPECT_TRUE(m->flag_useDiskCache()) << hostile.name;
        EXPECT_EQ(readFile(version), versionFor(list)) << hostile.name;
    }
}

// A list file that is no small regular file: the brand's cache is damaged, named with the
// reason, and the brand is built again.
TEST_F(MetalManagerTest, AHostileListFileIsNamedAndTheBrandBuiltAgain) {
    using floxwyn::testing::AsUnprivilegedUser;
    using floxwyn::testing::HostileKind;
    const auto list = eids(3);
    const CountingSource source(list, {});
    const fs::path listFile = cacheDir() / "sTest_textures.txt";
    for (const auto& hostile : floxwyn::testing::hostileFiles()) {
        fs::remove_all(cacheDir());
        (void)manager(configuration(list), {{test, AnyAssetSource(source)}})->textureBundle(test);
        // Makes sure there was a complete entry to spoil; otherwise the rebuild below would be an
        // ordinary cold build and prove nothing.
        ASSERT_TRUE(fs::is_regular_file(listFile));
        floxwyn::testing::makeHostileFile(hostile.kind, listFile,
                                          TextureCacheFiles::maximumListFileSize);
        openToEveryone(scratch.path(), cacheDir());
        const int before = source.calls();
        plat::LogCapture capture;
        {
            AsUnprivilegedUser unprivileged(hostile.kind == HostileKind::unreadable);
            const auto bundle =
                manager(configuration(list), {{test, AnyAssetSource(source)}})->textureBundle(test);
            ASSERT_NE(bundle, nullptr) << hostile.name;
        }
        // Three identifiers, three calls: the whole brand is drawn again, not only what could not
        // be read.
        EXPECT_EQ(source.calls(), before + 3) << hostile.name;
        const auto lines = managerLines(capture);
        EXPECT_EQ(linesNaming(lines,
                              "🍤 The texture cache of Test is damaged (the list file cannot be "
                              "read: Couldn't ",
                              hostile.reason),
                  1u)
            << hostile.name << ": " << ::testing::PrintToString(lines);
        EXPECT_EQ(linesNaming(lines, listFile.string(), hostile.reason), 1u) << hostile.name;
        // The state is taken without following links, so a link that still stands in place of the
        // list file fails here even if it leads to a regular file. A folder is left out, as it
        // cannot be replaced by a file.
        if (hostile.kind != HostileKind::folder) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(listFile))) << hostile.name;
        }
    }
}

TEST_F(MetalManagerTest, ARepeatedConfiguredIdentifierKeepsItsFirstPlace) {
    const auto list = eids(3);
    plat::LogCapture capture;
    // Four entries with list[0] at positions 0 and 2. The second one goes, so list[2] moves up to
    // number 2.
    auto m = manager(configuration({list[0], list[1], list[0], list[2]}),
                     {{test, AnyAssetSource(CountingSource(list))}});
    EXPECT_EQ(m->emojisConfiguration().eids, list);
    // The version is computed after the repeat is dropped, with Count3 and not Count4, so a
    // configuration with the repeat and one without share the same cache.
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
    // The empty name and the dots would mean the parent folders themselves, an absolute path would
    // leave the cache root altogether, and a slash would nest. Emptying such a folder could reach
    // files outside the manager's own.
    for (const std::string name : {"", ".", "..", "/tmp/x", "a/b"}) {
        plat::LogCapture capture;
        const CountingSource source(list);
        auto m = manager(configuration(list), {{test, AnyAssetSource(source)}}, true, name);
        EXPECT_FALSE(m->flag_useDiskCache()) << name;
        const auto bundle = m->textureBundle(test);
        EXPECT_EQ(bundle->eids(), list);
        // The refusal costs only the disk cache: the brand is still built from its source.
        EXPECT_EQ(source.calls(), 2);
        const auto lines = managerLines(capture);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0],
                  "The cache subfolder name \"" + name + "\" is refused; the disk cache is off.");
        // Refusing comes before any folder is made, so not even the common parent appears.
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
        // A foreign file, to show that the emptying caused by the flag spares it just as a change
        // of version does.
        writeFile(cacheDir() / "notes.txt", "x");
        // Set by hand, this imitates a process that died while reading the cache. A normal build
        // leaves the flag false, so a true value at the next build means the last one never
        // finished.
        tz::TolvaneUserDefaults::setBool(true, "CrashedOnCacheAccess");
        const CountingSource source(list);
        plat::LogCapture capture;
        auto m = manager(configuration(list), {{test, AnyAssetSource(source)}}, cacheOn);
        // Nothing happens before a build.
        EXPECT_TRUE(fs::exists(cacheDir() / "sTest_textures.txt"));
        // The flag is acted on here and not at creation. The files, valid by every other test, are
        // removed first, so the two calls below come from a full build.
        m->textureBundle(test);
        EXPECT_EQ(source.calls(), 2) << cacheOn;
        // Cleared in the same build; left set, it would empty the cache at every start.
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
            // With the cache off the emptying still takes place, the version file included, but
            // nothing is written afterwards.
            EXPECT_EQ(namesIn(cacheDir()), std::vector<std::string>{"notes.txt"});
        }
    }
}

TEST_F(MetalManagerTest, ABrandWithoutASourceGetsTheFirstBrandsBundle) {
    const auto list = eids(2);
    // B is listed before A on purpose: the first brand is the first by name, not by the order
    // given.
    const Brand b("B"), a("A"), asked("Nowhere");
    auto m = manager(
        configuration(list),
        {{b, AnyAssetSource(CountingSource(list))}, {a, AnyAssetSource(CountingSource(list))}},
        false);
    plat::LogCapture capture;
    const auto bundle = m->textureBundle(asked);
    EXPECT_EQ(bundle->brand(), a);
    // Asking for A yields the same object as asking for Nowhere, so the replacement builds no
    // second set of textures.
    EXPECT_EQ(m->textureBundle(a), bundle);
    EXPECT_EQ(m->textureBundle(asked), bundle);
    const auto lines = managerLines(capture);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "No image source for Brand(Nowhere); it gets the textures of Brand(A).");
}

TEST_F(MetalManagerTest, ABrandNameThatCannotNameAFileIsBuiltWithoutTheCache) {
    const auto list = eids(2);
    // The brand name is part of the file names, so a slash in it would turn the name into a path.
    // Such a brand is built from its source each time, and the folder holds only the version file.
    const Brand slashed("../x");
    const CountingSource source(list);
    auto m = manager(configuration(list), {{slashed, AnyAssetSource(source)}});
    EXPECT_EQ(m->textureBundle(slashed)->eids(), list);
    EXPECT_EQ(namesIn(cacheDir()), std::vector<std::string>{"cache_version.txt"});
    EXPECT_FALSE(fs::exists(cacheDir().parent_path() / "x_textures.txt"));
}

// One line names the failure, and the run goes on without the cache: the next brand is
// neither written nor reported again.
TEST_F(MetalManagerTest, AFileThatCannotBeWrittenLeavesNoCacheFilesBehind) {
    const auto list = eids(2);
    const Brand other("Other");
    auto m = manager(configuration(list), {{test, AnyAssetSource(CountingSource(list))},
                                           {other, AnyAssetSource(CountingSource(list))}});
    // A folder where the slice file's temporary would go; it is not the cache's to remove.
    const std::string obstacle = TextureCacheFiles::temporaryName("sTest_texture0.bin", ::getpid());
    // Temporary names carry the pid, so this is the very name the build will try to open for
    // writing, and opening a folder for writing fails. It is made after the manager so that
    // creation finds an ordinary folder.
    fs::create_directories(cacheDir() / obstacle);
    plat::LogCapture capture;
    const auto bundle = m->textureBundle(test);
    // The failed write does not harm the result: both brands have all their slices in memory.
    EXPECT_EQ(slicesOf(bundle->metalTextures()).size(), 2u);
    EXPECT_EQ(slicesOf(m->textureBundle(other)->metalTextures()).size(), 2u);
    EXPECT_EQ(namesIn(cacheDir()), (std::vector<std::string>{"cache_version.txt", obstacle}));
    std::vector<std::string> errors;
    for (const auto& entry : capture.entries())
        if (entry.level == plat::LogLevel::error)
            errors.push_back(entry.revealedMessage);
    // The first failure turned the cache off, so Other makes no attempt and no second line. Errors
    // of any category count here.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("🍤 The texture cache of Test is not written (slice file " +
                                      (cacheDir() / obstacle).string() + ": Couldn't"))
        << errors[0];
    EXPECT_TRUE(errors[0].ends_with("; the disk cache is off.")) << errors[0];
}

constexpr std::uint64_t KiB = 1024;
// Mesa's shader cache on a file system with 4 KiB pages.
constexpr std::uint64_t shaderCacheRoom = 2308 * KiB;
// 102400 bytes: a square picture of 160 pixels with 4 bytes each.
constexpr std::uint64_t sliceBytes = 160 * 160 * 4;

// The manager's error lines in the capture, private values shown.
std::vector<std::string> errorLines(const plat::LogCapture& capture) {
    std::vector<std::string> errors;
    for (const auto& entry : capture.entries())
        if (entry.category == "MetalManager" && entry.level == plat::LogLevel::error)
            errors.push_back(entry.revealedMessage);
    return errors;
}

// Before a brand's files are written, the file system must take them and still leave Mesa's
// shader cache its room: otherwise the brand is built whole without them, with one line, and
// the cache is off for the rest of the run. A room that cannot be examined writes as before.
TEST_F(MetalManagerTest, ABrandIsNotWrittenWhereItWouldLeaveMesasShaderCacheShort) {
    const auto list = eids(3);
    const CountingSource source(list);
    // Built with the cache off, so it does not depend on room and can serve every row as the
    // complete result to compare with.
    const auto reference =
        manager(configuration(list), {{test, AnyAssetSource(source)}}, false)->textureBundle(test);
    const std::uint64_t slices = 3 * sliceBytes;
    struct Row {
        const char* what;
        std::optional<plat::gpu::FolderRoom> room;
        bool written;
    };
    // The three values are the free bytes, a block size of 4096 and the bytes to leave for Mesa's
    // cache. Zero for the last means that cache lies on another file system.
    const auto room = [](std::uint64_t free, std::uint64_t shaderCache) {
        return std::optional<plat::gpu::FolderRoom>({free, 4096, shaderCache});
    };
    // The slices take 300 KiB and Mesa's cache 2308. With 64 KiB to spare, 2672 KiB suffice, but
    // 2608 do not, because the list file needs room as well. With Mesa's cache elsewhere the same
    // holds for 364 KiB against 300.
    const Row rows[] = {
        {"a room that cannot be examined", std::nullopt, true},
        {"plenty of room beside Mesa's cache", room(std::uint64_t{1} << 30, shaderCacheRoom), true},
        {"the files and Mesa's room", room(slices + 64 * KiB + shaderCacheRoom, shaderCacheRoom),
         true},
        {"the files' room, less than Mesa's beside",
         room(slices + shaderCacheRoom, shaderCacheRoom), false},
        {"the files' room, Mesa's cache elsewhere", room(slices + 64 * KiB, 0), true},
        {"the slices' bytes alone, Mesa's cache elsewhere", room(slices, 0), false},
    };
    for (const Row& row : rows) {
        fs::remove_all(cacheDir());
        auto m = manager(configuration(list), {{test, AnyAssetSource(source)}});
        std::vector<std::string> asked;
        // Replaces the look at the real file system, so the result does not depend on the machine.
        // It must be set before the first build, which is when the room is asked for.
        m->_setRoomLookup([&](const std::string& folder) {
            asked.push_back(folder);
            return row.room;
        });
        plat::LogCapture capture;
        const auto bundle = m->textureBundle(test);
        EXPECT_TRUE(sameBundle(*bundle, *reference)) << row.what;
        // Asked exactly once, and about the folder that will hold the files: another folder might
        // lie on another file system.
        EXPECT_EQ(asked, std::vector<std::string>{cacheDir().string()}) << row.what;
        // The flag stays off after a refusal, while an unknown room counts as enough, so a file
        // system that cannot be examined does not cost the cache.
        EXPECT_EQ(m->flag_useDiskCache(), row.written) << row.what;
        const auto errors = errorLines(capture);
        if (row.written) {
            EXPECT_EQ(namesIn(cacheDir()),
                      (std::vector<std::string>{"cache_version.txt", "sTest_texture0.bin",
                                                "sTest_textures.txt"}))
                << row.what;
            EXPECT_EQ(errors, std::vector<std::string>{}) << row.what;
            continue;
        }
        EXPECT_EQ(namesIn(cacheDir()), std::vector<std::string>{"cache_version.txt"}) << row.what;
        ASSERT_EQ(errors.size(), 1u) << row.what << ": " << ::testing::PrintToString(errors);
        const std::string expected = "🍤 The texture cache of Test is not written (the file "
                                     "system of " +
                                     cacheDir().string() + " has " +
                                     std::to_string(row.room->freeBytes / KiB) +
                                     " KiB free, less than the ";
        EXPECT_TRUE(errors[0].starts_with(expected)) << errors[0];
        // Mesa is mentioned only where its cache shares the file system; in the last row it would
        // be a false explanation. The row without a room is a written one and has left the loop
        // before its value is used here.
        EXPECT_EQ(errors[0].find("2308 KiB Mesa's shader cache needs there") != std::string::npos,
                  row.room->shaderCacheBytes > 0)
            << errors[0];
        EXPECT_TRUE(errors[0].ends_with("); the disk cache is off.")) << errors[0];
        const auto lines = managerLines(capture);
        // The line belongs to a build that writes. Its absence shows that the room was judged
        // before any file was begun.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "🍤 Generating cached textures for Test"),
                  0)
            << row.what;
    }
}

// Random changing to a second style later in the run: the first style's files took room, and
// the second's, looked at when it is built, would leave Mesa's cache short. The second is
// built without writing, with its one line; the first's files stay and read warm next time.
TEST_F(MetalManagerTest, ASecondBrandLaterInTheRunLeavesMesasShaderCacheItsRoomToo) {
    const auto list = eids(3);
    const Brand other("Other");
    const CountingSource first(list), second(list);
    const std::unordered_map<Brand, AnyAssetSource> sources{{test, AnyAssetSource(first)},
                                                            {other, AnyAssetSource(second)}};
    // A file system of room for one brand beside Mesa's cache, less the cache folder's files.
    const std::uint64_t capacity = shaderCacheRoom + 3 * sliceBytes * 3 / 2;
    // Capacity is 2758 KiB. The version file takes one page, leaving 2754 for Test, which needs a
    // little over 2608. Test's 75 pages of slices and one page of list then leave 2450, too little
    // for Other.
    const auto filling = [&](const std::string& folder) {
        std::uint64_t used = 0;
        // Each file is rounded up to whole pages of 4096 bytes, as a file system charges it: a
        // list file of a few dozen bytes costs a full page.
        for (const auto& name : namesIn(folder))
            used += (fs::file_size(fs::path(folder) / name) + 4095) / 4096 * 4096;
        return std::optional<plat::gpu::FolderRoom>({capacity - used, 4096, shaderCacheRoom});
    };
    auto m = manager(configuration(list), sources);
    m->_setRoomLookup(filling);
    plat::LogCapture capture;
    m->textureBundle(test);
    const auto written = namesIn(cacheDir());
    EXPECT_EQ(written, (std::vector<std::string>{"cache_version.txt", "sTest_texture0.bin",
                                                 "sTest_textures.txt"}));
    EXPECT_EQ(errorLines(capture), std::vector<std::string>{});
    m->textureBundle(other);
    // Other is drawn completely in spite of the refusal.
    EXPECT_EQ(second.calls(), 3);
    // Nothing of Other was added, and nothing of Test was removed to make room for it.
    EXPECT_EQ(namesIn(cacheDir()), written);
    const auto errors = errorLines(capture);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_TRUE(errors[0].starts_with("🍤 The texture cache of Other is not written (the file "
                                      "system of "))
        << errors[0];
    EXPECT_NE(errors[0].find("2308 KiB Mesa's shader cache needs there"), std::string::npos)
        << errors[0];

    // The cache was turned off only in the manager that met the shortage; a new one starts with it
    // on. Reading needs no room, so Test comes from the disk though the file system is as full as
    // before.
    auto next = manager(configuration(list), sources);
    next->_setRoomLookup(filling);
    next->textureBundle(test);
    EXPECT_EQ(first.calls(), 3) << "read from the cache";
}

// A cache folder that cannot be made (here a file stands where a parent folder would go; a
// full ext4 refuses the folders alike) is named as such in the cache's one line, not as a
// listing that fails after it. With the cache off it costs no line of the manager's.
TEST_F(MetalManagerTest, ACacheFolderThatCannotBeMadeIsNamedOnceForWhatItIs) {
    const auto list = eids(2);
    fs::create_directories(scratch.path() / "cache");
    // The cache folder lies below this path, so creating it must fail on a component in the middle
    // and not on the last one.
    writeFile(scratch.path() / "cache" / "floxwyn", "a file");
    const CountingSource source(list);
    plat::LogCapture capture;
    auto m = manager(configuration(list), {{test, AnyAssetSource(source)}});
    EXPECT_FALSE(m->flag_useDiskCache());
    EXPECT_EQ(slicesOf(m->textureBundle(test)->metalTextures()).size(), 2u);
    // Comparing the whole list proves that this is the only error. The message gives both the
    // folder wanted and the component that stands in the way, since the first alone would not tell
    // what to remove.
    EXPECT_EQ(errorLines(capture),
              std::vector<std::string>{"The cache folder " + cacheDir().string() +
                                       " cannot be made (Couldn't create the folder “" +
                                       (scratch.path() / "cache" / "floxwyn").string() +
                                       "”: Not a directory.); the disk cache is off."});

    capture.clear();
    auto off = manager(configuration(list), {{test, AnyAssetSource(source)}}, false);
    off->textureBundle(test);
    EXPECT_EQ(withoutSeconds(managerLines(capture)),
              std::vector<std::string>{"🍤 \"Test\" took <seconds>"});
}

// The soft limit of open files for a scope: at the number of descriptors open now, no file
// can be opened until the scope ends.
class NoFreeDescriptors {
public:
    // New descriptors get the lowest free number, and numbers must be below the soft limit. With 0
    // to 6 open, dup gives 7, and a limit of 7 leaves no number to hand out. Files already open go
    // on working.
    NoFreeDescriptors() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        rlimit tight = saved_;
        // Only the soft limit goes down. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        tight.rlim_cur = static_cast<rlim_t>(lowestFree);
        ::setrlimit(RLIMIT_NOFILE, &tight);
    }
    ~NoFreeDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    // A copy would restore the limit when it is destroyed, possibly while the original's scope
    // still runs.
    NoFreeDescriptors(const NoFreeDescriptors&) = delete;
    NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

private:
    rlimit saved_{};
};

// The brand files as stored: inode, size, modification time and bytes.
std::map<std::string, std::tuple<ino_t, off_t, std::int64_t, std::string>>
storedFiles(const fs::path& folder) {
    // The inode reveals a file replaced by one with equal bytes, the time one rewritten in place,
    // the bytes any other change. Comparing two such maps therefore proves that nothing was
    // touched.
    std::map<std::string, std::tuple<ino_t, off_t, std::int64_t, std::string>> files;
    for (const auto& name : TextureCacheFixture::namesIn(folder)) {
        struct stat status {};
        ::stat((folder / name).c_str(), &status);
        // Seconds and nanoseconds are joined into one number, so two writes within the same second
        // still differ.
        files[name] = {status.st_ino, status.st_size,
                       std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec,
                       readFile(folder / name)};
    }
    return files;
}

// A system out of descriptors while the cache is read says nothing about the files: named in
// one line, they stay as they are (the crash flag too), the brand is built from its source
// without writing, and the next manager reads them.
TEST_F(MetalManagerTest, AWantOfDescriptorsWhileReadingLeavesTheCacheForTheNextStart) {
    const auto list = eids(3);
    const CountingSource source(list);
    const auto built =
        manager(configuration(list), {{test, AnyAssetSource(source)}})->textureBundle(test);
    const auto stored = storedFiles(cacheDir());
    // Without a stored entry the comparison of the files below would hold for an empty cache too.
    ASSERT_TRUE(stored.contains("sTest_texture0.bin"));

    // Created before the limit falls: it reads the version file normally and has the cache on.
    // Only the reading of the brand then meets the shortage.
    auto starved = manager(configuration(list), {{test, AnyAssetSource(source)}});
    plat::LogCapture capture;
    // Kept outside the inner scope so that comparing and reading files happen after the
    // descriptors are back.
    MetalManager::Bundle bundle;
    {
        NoFreeDescriptors none;
        bundle = starved->textureBundle(test);
    }
    EXPECT_TRUE(sameBundle(*built, *bundle));
    // Three calls for the first build and three for this one: the manager turned to the source
    // instead of failing the request.
    EXPECT_EQ(source.calls(), 6);
    const auto lines = managerLines(capture);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.starts_with("🍤 The texture cache of Test cannot be "
                                                        "read now (the list file cannot be "
                                                        "read: ") &&
                                       line.find("Too many open files") != std::string::npos &&
                                       line.ends_with("it is left as it is, and the textures "
                                                      "are built without it.");
                            }),
              1)
        << ::testing::PrintToString(lines);
    // "Damaged" would mean the entry is to be replaced, "Generating" that it is being written.
    // Either would destroy a valid cache over a passing shortage.
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("damaged"), std::string::npos) << line;
        EXPECT_EQ(line.find("Generating"), std::string::npos) << line;
    }
    EXPECT_EQ(storedFiles(cacheDir()), stored);
    EXPECT_FALSE(tz::TolvaneUserDefaults::boolForKey("CrashedOnCacheAccess"));

    capture.clear();
    const auto read =
        manager(configuration(list), {{test, AnyAssetSource(source)}})->textureBundle(test);
    // The count has not moved, so this manager read the very files the starved one left alone.
    EXPECT_EQ(source.calls(), 6);
    EXPECT_TRUE(sameBundle(*built, *read));
    const auto after = managerLines(capture);
    EXPECT_NE(std::find(after.begin(), after.end(), "🍤 Loading cached textures for Test"),
              after.end());
    EXPECT_EQ(storedFiles(cacheDir()), stored);
}

// A stop signal during a cold start: the build gives up, nothing of it stays in the cache, and
// what the cache held before is read as it was.
TEST_F(MetalManagerTest, ABuildGivenUpForTheProgramsEndKeepsNothingOfIt) {
    // The request to end is a static state of the process, so left set it would stop the builds of
    // later tests too.
    testing::TerminationRequestReset reset;
    const Brand other("Other");
    // Enough pictures to have most of the work still ahead when the request comes, and to make two
    // slice files.
    const auto list = eids(2000);
    const CountingSource built(list);
    CountingSource stopping(list);
    // The callback acts only when the count is exactly 50. The same source is used again for the
    // next start, where the count runs on from a higher value and the stop does not repeat.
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
    // The list file and two slice files of Other; Test has nothing stored at this point.
    ASSERT_EQ(before.size(), 3u);

    plat::LogCapture capture;
    auto m = manager(configuration(list), sources);
    m->textureBundle(test);
    // The bound is loose because images already under way may still be asked for after the 50th. A
    // build that ignored the request would reach 2000.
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
    // Other was drawn once, in the first build, and has been read from disk since.
    EXPECT_EQ(built.calls(), 2000);
    // The count includes the calls of the abandoned build, so it exceeds 2000. The abandoned build
    // left nothing to continue from.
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
    const pid_t ended = floxwyn_test::spawnChild({"true"});
    ASSERT_GT(ended, 0);
    // Only waiting for it removes the ended child from the process table; until then its pid would
    // still exist.
    ASSERT_TRUE(floxwyn_test::waitForChild(ended));
    const std::string gone = TextureCacheFiles::temporaryName("sTest_texture0.bin", ended);
    const std::string mine = TextureCacheFiles::temporaryName("sTest_texture0.bin", ::getpid());
    const std::string parent = TextureCacheFiles::temporaryName("sTest_textures.txt", ::getppid());
    for (const auto& name : {gone, mine, parent})
        writeFile(cacheDir() / name, "x");
    // The version already fits, so creation has no reason to empty the folder. The temporary that
    // goes does so only because its process has ended.
    writeFile(cacheDir() / "cache_version.txt", versionFor(eids(1)));
    auto m = manager(configuration(eids(1)), {});
    const auto names = namesIn(cacheDir());
    EXPECT_EQ(std::count(names.begin(), names.end(), gone), 0);
    // This process and its parent both live, so their temporaries may still be in the making and
    // must stay.
    EXPECT_EQ(std::count(names.begin(), names.end(), mine), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), parent), 1);
}

TEST(TextureCacheFiles, ListFilesHoldAnyIdentifierAndReadItBack) {
    struct Case {
        EmojiIdentifier eid;
        std::string written;
    };
    // Each value is written in lower-case hex without leading zeros, and the values of one
    // identifier are joined by hyphens. Written as characters, the space and the line feed would
    // be mistaken for the separators of entries and lines. An identifier without values becomes a
    // lone hyphen, so that it still takes up an entry.
    const Case cases[] = {
        {EmojiIdentifier({0x1F1E9, 0x1F1EA}), "1f1e9-1f1ea"},
        // The keycaps of the space and of the line feed.
        {EmojiIdentifier({0x20, 0x20E3}), "20-20e3"},
        {EmojiIdentifier({0x0A, 0x20E3}), "a-20e3"},
        {EmojiIdentifier({0x20}), "20"},
        {EmojiIdentifier({0x0A}), "a"},
        // Values that are no scalar keep their place.
        {EmojiIdentifier({0x1F600, 0xD800, 0x110000}), "1f600-d800-110000"},
        {EmojiIdentifier({0xFFFFFFFF, 0}), "ffffffff-0"},
        {EmojiIdentifier(), "-"},
    };
    std::vector<EmojiIdentifier> all;
    std::string line;
    for (const auto& c : cases) {
        EXPECT_EQ(TextureCacheFiles::listLine({c.eid}), c.written) << c.eid.description();
        all.push_back(c.eid);
        line += (line.empty() ? "" : " ") + c.written;
    }
    // Chosen for the awkward forms: the keycap of the space, the bare line feed and the empty
    // identifier.
    const std::vector<EmojiIdentifier> missing{all[1], all[4], all[7]};
    // The zero in the middle must come out as sixteen zeros, since a shorter digest is refused on
    // reading.
    const std::vector<std::uint64_t> digests{0x0123456789ABCDEF, 0, 0xFFFFFFFFFFFFFFFF};
    const std::string text = TextureCacheFiles::listFileText(all, missing, digests);
    EXPECT_EQ(text, line + "\n20-20e3 a -\n0123456789abcdef 0000000000000000 ffffffffffffffff");
    const auto back = TextureCacheFiles::parseListFile(text);
    ASSERT_TRUE(back.list) << back.fault;
    EXPECT_EQ(back.list->eids, all);
    EXPECT_EQ(back.list->missing, missing);
    EXPECT_EQ(back.list->digests, digests);
    // Empty lists are empty lines.
    EXPECT_EQ(TextureCacheFiles::listFileText({}, {}, {}), "\n\n");
    // Two line feeds make three empty lines. An empty line is a list of no entries, whereas two
    // spaces in a row within a line are an empty entry and an error.
    const auto empty = TextureCacheFiles::parseListFile("\n\n");
    ASSERT_TRUE(empty.list);
    EXPECT_TRUE(empty.list->eids.empty() && empty.list->missing.empty() &&
                empty.list->digests.empty());
}

TEST(TextureCacheFiles, DamagedListsAreRefusedWithTheirReason) {
    struct Case {
        std::string text;
        std::string fault;
    };
    for (const Case& c : std::vector<Case>{
             {"1f600\n", "the list file has 2 lines, not three"},
             {"1f600\n\n\n", "the list file has 4 lines, not three"},
             {"1f600  1f601\n\n", "line 1 has an empty entry"},
             {"1f600 \n\n", "line 1 has an empty entry"},
             {"1f600 1F601\n\n", "line 1 holds \"1F601\", no identifier"},
             {"1f600 01f601\n\n", "line 1 holds \"01f601\", no identifier"},
             {"1f600-\n\n", "line 1 holds \"1f600-\", no identifier"},
             {"1f600--20e3\n\n", "line 1 holds \"1f600--20e3\", no identifier"},
             {"123456789\n\n", "line 1 holds \"123456789\", no identifier"},
             // Text of the former list form.
             {"😀 😁\n😁\n", "line 1 holds \"????\", no identifier"},
             {"1f600 1f601 1f600\n\n", "line 1 lists EID[1F600] twice"},
             {"1f600 1f601\n1f602\n", "the missing EID[1F602] is not among the identifiers"},
             {"1f600 1f601\n1f601 1f601\n", "line 2 lists EID[1F601] twice"},
             {"1f600\n\n0123", "line 3 holds \"0123\", no digest"},
             {"1f600\n\n0123456789ABCDEF", "line 3 holds \"0123456789ABCDEF\", no digest"},
             {"1f600\n\n0123456789abcdef ", "line 3 holds \"\", no digest"},
         }) {
        const auto parsed = TextureCacheFiles::parseListFile(c.text);
        // A refused text gives no partial list, so a caller cannot go on with the lines that were
        // still good.
        EXPECT_FALSE(parsed.list) << c.text;
        EXPECT_EQ(parsed.fault, c.fault) << c.text;
    }
}

TEST(TextureCacheFiles, OwnNamesAndTemporaries) {
    // An owned name is the version file, or an s, the brand and _textures.txt or _texture with a
    // number and .bin. Behind either, .tmp- and a pid may follow. The brand may hold spaces or be
    // empty.
    for (const std::string name :
         {"cache_version.txt", "sApple_textures.txt", "sApple_texture0.bin", "s_textures.txt",
          "sA B_texture1875.bin", "sApple_texture3.bin.tmp-42", "cache_version.txt.tmp-7"})
        EXPECT_TRUE(TextureCacheFiles::isOwnName(name)) << name;
    // What is refused matters most, because owned names are deleted when the cache is emptied: a
    // missing s, a missing, negative or zero-padded number, a pid that is no number, and a
    // temporary of a foreign file.
    for (const std::string name :
         {"notes.txt", "Apple_textures.txt", "sApple_texture.bin", "sApple_texture01.bin",
          "sApple_texture0.bin.tmp-", "sApple_texture0.bin.tmp-x1", "other.txt.tmp-3",
          "cache_version.txt.bak", "sApple_texture-1.bin"})
        EXPECT_FALSE(TextureCacheFiles::isOwnName(name)) << name;
    // The number behind .tmp- is the pid that decides whether a temporary may be removed; a
    // finished file has no owner.
    EXPECT_EQ(TextureCacheFiles::temporaryOwner("sA_textures.txt.tmp-123"), 123);
    EXPECT_EQ(TextureCacheFiles::temporaryOwner("sA_textures.txt"), std::nullopt);
    EXPECT_EQ(TextureCacheFiles::sliceFileName("Apple", 1), "sApple_texture1.bin");
    EXPECT_EQ(TextureCacheFiles::listFileName("Apple"), "sApple_textures.txt");
}

// Damage done to the complete cache of brand Test with 4 identifiers (one missing).
struct Damage {
    const char* what;
    // Runs on a complete cache after the manager that wrote it is gone and before the next one is
    // created.
    std::function<void(const fs::path& dir)> apply;
    plat::LogLevel level;
    std::string logged; // part of a line at that level
    // False where the folder itself cannot be used, so that the rebuilt brand cannot be stored
    // again and the cache stays off.
    bool cachedAgain = true;
};

// The whole sentence is built in one place, so the rows hold only the reason and the wording is
// tested together with it.
std::string damaged(const std::string& reason) {
    return "🍤 The texture cache of Test is damaged (" + reason + "); it is built again.";
}

class DamagedCacheTest : public TextureCacheFixture {};

TEST_F(DamagedCacheTest, EveryDamageIsLoggedAndRebuiltInTheRequest) {
    const auto list = eids(4);
    const auto slices = [](const fs::path& dir) { return dir / "sTest_texture0.bin"; };
    const auto listFile = [](const fs::path& dir) { return dir / "sTest_textures.txt"; };
    // The list file with other first two lines, its digest kept.
    const auto listWith = [&](const fs::path& d, const std::string& lines) {
        // Cuts from the last line feed on, so the kept part is that line feed and the digest line.
        // The given text must therefore be two lines without a line feed at the end. With the
        // digest still right, only the changed identifiers can cause the refusal.
        const std::string text = readFile(listFile(d));
        writeFile(listFile(d), lines + text.substr(text.rfind('\n')));
    };
    // The slice file with other bytes of the same size.
    const auto rewriteSlices = [&](const fs::path& d,
                                   const std::function<void(std::string&)>& change) {
        // The callers keep the number of bytes, which gets the file past the check of its length
        // and leaves it to the digest to notice the change.
        std::string bytes = readFile(slices(d));
        change(bytes);
        writeFile(slices(d), bytes);
    };
    const auto error = plat::LogLevel::error;
    // Four identifiers make one slice file of 409600 bytes, so the first two rows are one byte
    // short and one byte long. The rows go on through digests, list text and unusual files to the
    // version file and the folder itself.
    const std::vector<Damage> damages{
        {"slice file truncated",
         [&](const fs::path& d) { fs::resize_file(slices(d), 4 * 102400 - 1); }, error,
         damaged("slice file 0 holds 409599 bytes, not 409600")},
        {"a byte too long", [&](const fs::path& d) { fs::resize_file(slices(d), 4 * 102400 + 1); },
         error, damaged("slice file 0 holds 409601 bytes, not 409600")},
        {"slice file missing", [&](const fs::path& d) { fs::remove(slices(d)); }, error,
         damaged("slice file 0 is missing")},
        {"slice file of random bytes",
         [&](const fs::path& d) {
             rewriteSlices(d, [](std::string& bytes) {
                 // Looks like noise but is the same in every run, so a failure can be repeated.
                 for (std::size_t i = 0; i < bytes.size(); ++i)
                     bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
             });
         },
         error, damaged("slice file 0 does not match its digest")},
        {"slice file of 0xFF bytes",
         [&](const fs::path& d) {
             rewriteSlices(d, [](std::string& bytes) { bytes.assign(bytes.size(), '\xFF'); });
         },
         error, damaged("slice file 0 does not match its digest")},
        {"one byte of the last slice changed",
         [&](const fs::path& d) {
             // Flips a single bit in the last byte of the file, which a digest over only the
             // beginning would miss.
             rewriteSlices(d, [](std::string& bytes) { bytes.back() ^= 1; });
         },
         error, damaged("slice file 0 does not match its digest")},
        {"no digest",
         [&](const fs::path& d) {
             // Keeps the last line feed, so the file still has three lines and passes the line
             // count. It is the empty third line that fails, with no digest for the one slice
             // file.
             const std::string text = readFile(listFile(d));
             writeFile(listFile(d), text.substr(0, text.rfind('\n') + 1));
         },
         error, damaged("the list holds 0 digests for 1 slice files")},
        {"a digest too many",
         [&](const fs::path& d) {
             // The list file has no line feed at its end, so the added text joins the digest line
             // as a second entry.
             writeFile(listFile(d), readFile(listFile(d)) + " 0123456789abcdef");
         },
         error, damaged("the list holds 2 digests for 1 slice files")},
        {"four lines",
         [&](const fs::path& d) { writeFile(listFile(d), readFile(listFile(d)) + "\n"); }, error,
         damaged("the list file has 4 lines, not three")},
        {"the former list form", [&](const fs::path& d) { writeFile(listFile(d), "😀 😁 😂 😃\n😁"); },
         error, damaged("the list file has 2 lines, not three")},
        {"a duplicate", [&](const fs::path& d) { listWith(d, "1f600 1f601 1f602 1f600\n1f601"); },
         error, damaged("line 1 lists EID[1F600] twice")},
        {"an unlisted missing one",
         [&](const fs::path& d) { listWith(d, "1f600 1f601 1f602 1f603\n1f433"); }, error,
         damaged("the missing EID[1F433] is not among the identifiers")},
        {"a count the files disagree with",
         [&](const fs::path& d) { writeFile(d / "sTest_texture1.bin", std::string(102400, 0)); },
         error, damaged("slice file 1 is one more than the list needs")},
        {"a stale list", [&](const fs::path& d) { listWith(d, "1f600 1f601 1f602 1f433\n1f601"); },
         error, damaged("the list is not the configured identifiers")},
        {"a list file that is a folder",
         [&](const fs::path& d) {
             fs::remove(listFile(d));
             fs::create_directories(listFile(d));
         },
         error, "🍤 The texture cache of Test is damaged (the list file cannot be read: "},
        // Never waited for.
        {"a slice file that is a pipe",
         [&](const fs::path& d) {
             // Opening a pipe for reading normally blocks until a writer comes, and here none
             // does. A reader that opened it carelessly would hang the test instead of failing it.
             fs::remove(slices(d));
             ASSERT_EQ(::mkfifo(slices(d).c_str(), 0600), 0);
         },
         error, "🍤 The texture cache of Test is damaged (slice file 0 cannot be read: "},
        {"a version file of random bytes",
         [&](const fs::path& d) {
             // Covers bytes that are no valid text, among them zeros and line feeds. Such a
             // version counts as none: the cache is emptied with an ordinary information line, and
             // no damage is reported.
             std::string noise(200, '\0');
             for (std::size_t i = 0; i < noise.size(); ++i)
                 noise[i] = static_cast<char>((i * 7919 + 13) % 256);
             writeFile(d / "cache_version.txt", noise);
         },
         plat::LogLevel::info, "No cache version found."},
        {"a cache folder that is a file",
         [&](const fs::path& d) {
             // The folder is gone and a file has its name, so the manager can neither read nor
             // store anything, and only the build from the source remains.
             fs::remove_all(d);
             writeFile(d, "not a folder");
         },
         error,
         "The cache folder " + cacheDir().string() +
             " cannot be made (Couldn't create the folder “" + cacheDir().string() +
             "”: Not a directory.)",
         false},
    };
    const CountingSource source(list, {list[1]});
    const auto fresh =
        manager(configuration(list), {{test, AnyAssetSource(source)}}, false)->textureBundle(test);
    for (const auto& damage : damages) {
        // Every row starts from a complete cache of its own, so the traces of one damage cannot
        // hide or cause the next.
        fs::remove_all(cacheDir());
        manager(configuration(list), {{test, AnyAssetSource(source)}})->textureBundle(test);
        damage.apply(cacheDir());
        const std::int64_t callsBefore = source.calls();
        plat::LogCapture capture;
        auto m = manager(configuration(list), {{test, AnyAssetSource(source)}});
        const auto rebuilt = m->textureBundle(test);
        // All four identifiers, the one without a picture too, are asked for within the request
        // that found the damage; the caller needs no second attempt.
        EXPECT_EQ(source.calls() - callsBefore, 4) << damage.what;
        EXPECT_TRUE(sameBundle(*rebuilt, *fresh)) << damage.what;
        EXPECT_FALSE(tz::TolvaneUserDefaults::boolForKey("CrashedOnCacheAccess"));
        bool logged = false;
        for (const auto& entry : capture.entries())
            logged |= entry.level == damage.level &&
                      entry.revealedMessage.find(damage.logged) != std::string::npos;
        EXPECT_TRUE(logged) << damage.what;
        // One line names the damage.
        std::size_t damageLines = 0;
        for (const auto& line : managerLines(capture))
            damageLines += line.find("is damaged") != std::string::npos;
        // The version file and the folder are not damage to a brand's entry, so their rows expect
        // no such line; every other row expects exactly one.
        EXPECT_EQ(damageLines, damage.logged.find("is damaged") != std::string::npos ? 1u : 0u)
            << damage.what;
        EXPECT_EQ(m->flag_useDiskCache(), damage.cachedAgain) << damage.what;
        if (!damage.cachedAgain)
            continue;
        // Written again: the next manager reads it.
        EXPECT_EQ(readFile(cacheDir() / "cache_version.txt"), versionFor(list)) << damage.what;
        const std::int64_t callsAfter = source.calls();
        const auto again =
            manager(configuration(list), {{test, AnyAssetSource(source)}})->textureBundle(test);
        // Reading without a call proves that the rebuilt files are complete and carry the right
        // digests, not merely that they exist.
        EXPECT_EQ(source.calls(), callsAfter) << damage.what;
        EXPECT_TRUE(sameBundle(*again, *fresh)) << damage.what;
    }
}

// Two processes build one brand into one folder at the same time.
constexpr const char* childSwitch = "FLOXWYN_TEXTURE_CACHE_CHILD";

// Runs only as a child of the test below, in its folders.
TEST(TextureCacheProcesses, DISABLED_Child) {
    // The prefix DISABLED_ keeps the test out of ordinary runs. The variable guards the case where
    // somebody runs the disabled tests too, without the folders the parent sets up.
    if (!std::getenv(childSwitch))
        GTEST_SKIP();
    // The list, the missing identifier, the versions and the subfolder must equal the parent's.
    // Any difference would give another version text, and the child would empty the folder.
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
    std::vector<pid_t> children;
    // Set before the children start, since they take their environment from this process at that
    // moment.
    ScopedEnvironment child(childSwitch, "1");
    // Both are started before either is waited for; otherwise they would run one after the other
    // and never meet in the folder.
    for (int i = 0; i < 2; ++i) {
        const pid_t pid =
            floxwyn_test::startDisabledTestInChild("TextureCacheProcesses.DISABLED_Child", {});
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The child's exit status is the result of its own test run, so zero also means that its
        // checks held.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(namesIn(cacheDir()),
              (std::vector<std::string>{"cache_version.txt", "sTest_texture0.bin",
                                        "sTest_textures.txt"}));
    plat::LogCapture capture;
    const auto read =
        manager(configuration(list), {{test, AnyAssetSource(source)}})->textureBundle(test);
    // This source has not been used before, so zero calls mean that everything came from the files
    // the two children wrote, whichever of them finished last.
    EXPECT_EQ(source.calls(), 0);
    const auto fresh =
        manager(configuration(list), {{test, AnyAssetSource(source)}}, false)->textureBundle(test);
    EXPECT_TRUE(sameBundle(*read, *fresh));
    const auto lines = managerLines(capture);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "🍤 Loading cached textures for Test"),
              lines.end());
}

// A cache another user made, valid, in a folder this process may not write to.
constexpr const char* readerSwitch = "FLOXWYN_TEXTURE_CACHE_READER";

// Runs only as a child of the test below.
TEST(TextureCacheProcesses, DISABLED_ReadOnlyReader) {
    if (!std::getenv(readerSwitch))
        GTEST_SKIP();
    const auto list = eids(6);
    const fs::path dir = fs::path(std::getenv("XDG_CACHE_HOME")) / "floxwyn" / "com.floxwyn.Test";
    // Checks the premise first: if the folder were writable, as it is for root, the rest would
    // pass without testing anything.
    ASSERT_NE(::access(dir.c_str(), W_OK), 0) << "the cache folder is writable";
    const CountingSource source(list, {list[2]});
    plat::LogCapture capture;
    MetalManager m(testing::device(), nullptr, {82, "NOAPPLE", list},
                   {{test, AnyAssetSource(source)}}, true, "com.floxwyn.Test");
    const auto bundle = m.textureBundle(test);
    // Not being able to write is no reason to give up a cache that can be read.
    EXPECT_TRUE(m.flag_useDiskCache());
    EXPECT_EQ(source.calls(), 0);
    EXPECT_EQ(bundle->eids(), list);
    EXPECT_EQ(bundle->eids_missing(), std::unordered_set<EmojiIdentifier>{list[2]});
    bool loaded = false;
    for (const auto& entry : capture.entries()) {
        if (entry.category != "MetalManager")
            continue;
        loaded |= entry.revealedMessage == "🍤 Loading cached textures for Test";
        // An attempt to write that failed would log an error, so this shows that reading the entry
        // does not depend on write access.
        EXPECT_LT(entry.level, plat::LogLevel::error) << entry.revealedMessage;
    }
    EXPECT_TRUE(loaded);
}

TEST_F(MetalManagerTest, AValidCacheThatIsReadOnlyIsRead) {
    const auto list = eids(6);
    const CountingSource source(list, {list[2]});
    const auto built =
        manager(configuration(list), {{test, AnyAssetSource(source)}})->textureBundle(test);
    std::map<std::string, ino_t> before;
    for (const auto& name : namesIn(cacheDir()))
        before[name] = inodeOf(cacheDir() / name);
    // As root every folder is writable: the reader runs as nobody, in folders of its own but
    // the cache's.
    const bool root = ::geteuid() == 0;
    // The customary number of the user without privileges on Linux.
    constexpr uid_t nobody = 65534;
    // The child keeps its settings and temporary files in these, so they must belong to the user
    // it becomes. The cache folder is left with its owner, which is what makes it read-only for
    // the child.
    for (const auto& own : {scratch.path() / "config", scratch.path() / "tmp"}) {
        fs::create_directories(own);
        if (root) {
            ASSERT_EQ(::chown(own.c_str(), nobody, nobody), 0);
        }
    }
    // Others need execute permission on the scratch folder to pass through it to the cache below,
    // besides read permission to list it.
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    // Without root there is no other user to become, so the folder loses its write permission
    // instead. It is given back after the child ends, or the files in it could not be removed.
    if (!root)
        fs::permissions(cacheDir(), fs::perms::owner_write, fs::perm_options::remove);
    // Resolved before the fork, because the child must not allocate memory or run other code
    // before it is replaced.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    ScopedEnvironment reader(readerSwitch, "1");
    // The child only changes its user and starts this program again: no code of ours runs in the
    // copy of this threaded process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group must change first: once the user is no longer root, the process may not change
        // its group. 126 reports a failure here and 127 one of execl, so neither passes for a
        // result of the test, and _exit leaves the parent's buffered output alone.
        if (root && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(126);
        ::execl(self.c_str(), self.c_str(),
                "--gtest_filter=TextureCacheProcesses.DISABLED_ReadOnlyReader",
                "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (!root)
        fs::permissions(cacheDir(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Nothing was written, and the bundle was the cache's.
    std::map<std::string, ino_t> after;
    for (const auto& name : namesIn(cacheDir()))
        after[name] = inodeOf(cacheDir() / name);
    EXPECT_EQ(after, before);
    // The six calls of the first build. The child works with a source of its own, whose count it
    // checks itself.
    EXPECT_EQ(source.calls(), 6);
    EXPECT_EQ(built->eids(), list);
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
    // Made once, outside the loop, so that more of the loop's time goes into building and writing,
    // where the kill is meant to strike.
    const auto device = testing::device();
    // Ends only by the parent's signal. Every turn needs a new manager, because an old one would
    // return the bundle it remembers and write nothing.
    for (;;) {
        MetalManager m(device, nullptr, {82, "NOAPPLE", list},
                       {{test, AnyAssetSource(CountingSource(list, {list[7]}))}}, true,
                       "com.floxwyn.Test");
        m.textureBundle(test);
        std::error_code error;
        // The list file goes first. In the other order a kill between the two removals would leave
        // a list without its slices, which is the state the parent's test takes as proof of a
        // fault. The error argument keeps a failed removal from throwing.
        fs::remove(dir / TextureCacheFiles::listFileName("Test"), error);
        fs::remove(dir / TextureCacheFiles::sliceFileName("Test", 0), error);
    }
}

// A build that ends the program for want of memory.
constexpr const char* starvedSwitch = "FLOXWYN_TEXTURE_CACHE_STARVED";

// Runs only as a child of the test below: two slice files, the second being written when an
// image cannot be had for want of memory. Status 2: the first slice file's temporary was not
// there to be left.
TEST(TextureCacheProcesses, DISABLED_StarvedBuilder) {
    if (!std::getenv(starvedSwitch))
        GTEST_SKIP();
    const auto list = eids(2000);
    const fs::path dir = fs::path(std::getenv("XDG_CACHE_HOME")) / "floxwyn" / "com.floxwyn.Test";
    // The name under which this process writes the first slice file until it is complete.
    const fs::path partial = dir / TextureCacheFiles::temporaryName(
                                       TextureCacheFiles::sliceFileName("Test", 0), ::getpid());
    CountingSource source(list);
    source.whenCalled([&](std::int64_t calls) {
        // Near the end of 2000 pictures, when the second slice file is under way and much has been
        // written already.
        if (calls != 1950)
            return;
        // Leaves at once with a status of its own, so the parent can tell a test that missed its
        // moment from the expected status 1.
        if (!fs::exists(partial))
            std::_Exit(2);
        throw std::bad_alloc();
    });
    // Two workers at most, so the 1950th call comes close to the 1950th picture of the list and
    // not from some far part of it.
    plat::DispatchQueue::setConcurrentPerformWidth(2);
    MetalManager m(testing::device(), nullptr, {82, "NOAPPLE", list},
                   {{test, AnyAssetSource(source)}}, true, "com.floxwyn.Test");
    m.textureBundle(test);
}

// The end for want of memory, with its one line and status 1, removes the partial slice files
// of the build: they used to stay (hundreds of megabytes) until the next start.
TEST_F(MetalManagerTest, AnEndForWantOfMemoryDuringABuildLeavesNoPartialFiles) {
    // Stores the version for the same 2000 identifiers, so that the listing at the end can be
    // compared with that file alone.
    manager(configuration(eids(2000)), {});
    ScopedEnvironment starved(starvedSwitch, "1");
    const auto child = floxwyn_test::runDisabledTestInChild(
        "TextureCacheProcesses.DISABLED_StarvedBuilder", scratch.path() / "child.txt");
    ASSERT_TRUE(child.started);
    const int status = child.status;
    const std::string& output = child.output;
    ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << output;
    // Checked before the status of interest: with 2 there was no partial file, and an empty folder
    // would prove nothing about its removal.
    ASSERT_NE(WEXITSTATUS(status), 2) << "the first slice file was not being written";
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find("out of memory in the texture build, at image "), std::string::npos)
        << output;
    // No temporary of either slice file is left, and no list file that would vouch for an
    // unfinished entry.
    EXPECT_EQ(namesIn(cacheDir()), std::vector<std::string>{"cache_version.txt"});
}

TEST_F(MetalManagerTest, AWriterKilledAtAnyMomentLeavesNoFileReadAsGood) {
    // The same 120 identifiers and the same missing one as in the writer; otherwise each manager
    // here would find another version and empty what the writer left.
    const auto list = eids(120);
    const CountingSource source(list, {list[7]});
    const auto fresh =
        manager(configuration(list), {{test, AnyAssetSource(source)}}, false)->textureBundle(test);
    ScopedEnvironment writer(writerSwitch, "1");
    const fs::path listFile = cacheDir() / TextureCacheFiles::listFileName("Test");
    // Tallies over all rounds. They show at the end whether the kills really came at the moments
    // the test is about.
    int readFromCache = 0, rebuilt = 0, temporariesLeft = 0, midWrite = 0;
    for (int round = 0; round < 12; ++round) {
        const pid_t pid =
            floxwyn_test::startDisabledTestInChild("TextureCacheProcesses.DISABLED_Writer", {});
        ASSERT_GT(pid, 0);
        // Once the writer has written an entry; then on even rounds the moment a temporary
        // stands (a file half written), on odd ones a different moment of its loop.
        for (int i = 0; i < 3000 && !fs::exists(listFile); ++i)
            ::usleep(2000);
        // Even rounds look every tenth of a millisecond until a temporary appears. Odd rounds
        // sleep a length that changes with the round: round 1 gives 1000 + 7919, so 8919
        // microseconds, and round 7 gives 1000 + 15433, since 55433 is taken modulo 40000.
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
        // This signal cannot be caught, so the writer gets no chance to clean up, just as in a
        // real crash.
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        // A killed child keeps its pid until it is waited for. Without this the next manager could
        // take its temporaries for those of a running process and leave them.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own: " << status;
        for (const auto& name : namesIn(cacheDir()))
            temporariesLeft += TextureCacheFiles::temporaryOwner(name).has_value();

        // Noted before the manager is created, as that one may write a list file of its own.
        const bool listStands = fs::exists(listFile);
        const std::int64_t callsBefore = source.calls();
        plat::LogCapture capture;
        const auto read =
            manager(configuration(list), {{test, AnyAssetSource(source)}})->textureBundle(test);
        // Whether read or rebuilt, the outcome must be the complete brand; which of the two
        // happens depends on the moment of the kill.
        EXPECT_TRUE(sameBundle(*read, *fresh)) << "round " << round;
        const bool fromCache = source.calls() == callsBefore;
        // A list file stands only for complete slices: it is read, not rebuilt.
        if (listStands) {
            // Demanded in this direction only: where no list file stands, a rebuild is the rule
            // and nothing more is asked.
            EXPECT_TRUE(fromCache) << "round " << round;
        }
        // An interrupted write leaves a missing entry, not a damaged one, so the word must not
        // appear in any round.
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
    // How the rounds divide depends on timing, so the numbers are printed for the reader and not
    // checked.
    std::printf("kills: %d in the middle of a write, %d read from the cache, %d rebuilt, %d "
                "temporaries left behind\n",
                midWrite, readFromCache, rebuilt, temporariesLeft);
}

} // namespace
} // namespace emojis
