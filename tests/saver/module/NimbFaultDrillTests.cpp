// Fault drills on the floxwyn program with the built bundle and its artwork: a damaged texture
// cache, settings file, catalogue or artwork folder, a program killed while it writes, one
// stopped during its start-up, and (the release program) a warm start's peak memory, starts
// under too little memory and first starts on a full disk. Each fault is named in one log line,
// the saver still shows emoji (or, short of memory, ends with one line), and no setting is lost.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "emojis/catalogues/EmojiBagManager.hpp"
#include "emojis/catalogues/EmojiDramaManager.hpp"
#include "emojis/rendering/BitmapFont.hpp"
#include "emojis/rendering/TextureCacheFiles.hpp"
#include "host/SaverTestSupport.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/PropertyList.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/foundation/UserDefaults.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/ImageIO.hpp"
#include "platform/runtime/Data.hpp"
#include "saver/module/StoredSettings.hpp"
#include "support/DisabledTestChild.hpp"
#include "support/FilesAsStored.hpp"
#include "support/HostileFiles.hpp"
#include "support/Occurrences.hpp"

namespace floxwyn {
namespace {

namespace fs = std::filesystem;
using floxwyn::testing::filesAsStored;
using floxwyn::testing::occurrences;
using host::testing::Outcome;
using host::testing::quoted;
using plat::testing::readWholeFile;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;

constexpr const char* settingsFile = "com.floxwyn.Nimb.plist";

// The number of times the text occurs in the output.
// The pixels of a frame (every other row and column) that pass the test.
template <class Test>
std::size_t sampledPixels(const fs::path& png, Test passes) {
    auto source = plat::CGImageSource::createWithURL(plat::URL::fileURLWithPath(png.string()));
    if (!source)
        return 0;
    auto image = source->createImageAtIndex(0);
    if (!image)
        return 0;
    std::size_t count = 0;
    for (std::size_t y = 0; y < image->height(); y += 2)
        for (std::size_t x = 0; x < image->width(); x += 2) {
            const auto px = image->pixel(x, y);
            count += passes(std::max({px[0], px[1], px[2]}), std::min({px[0], px[1], px[2]}));
        }
    return count;
}

// Sampled pixels of strong colour in a frame: emoji (the savers' backgrounds are grey or black).
std::size_t colouredPixels(const fs::path& png) {
    return sampledPixels(png, [](int high, int low) { return high - low > 80; });
}

// Sampled pixels that are not black: emoji of any colour, grey clock faces too, which the
// coloured count does not see.
std::size_t visiblePixels(const fs::path& png) {
    return sampledPixels(png, [](int high, int) { return high > 40; });
}

// The files directly in a folder by name, with their bytes.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = readWholeFile(entry.path());
    return files;
}

// The folder's files as hard links in another folder: the program only ever replaces its files
// (through a temporary and a rename), so a link keeps the bytes it had.
void linkFiles(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::remove_all(to, error);
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from))
        fs::create_hard_link(entry.path(), to / entry.path().filename());
}

// A new file of that size (its bytes zero): the old one may be a hard link.
void replaceWithSize(const fs::path& file, std::uintmax_t size) {
    fs::remove(file);
    std::ofstream{file, std::ios::binary};
    fs::resize_file(file, size);
}

void restore(const fs::path& folder, const std::map<std::string, std::string>& files) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files) {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    // A new file: the old one may be a hard link into the built bundle.
    std::error_code error;
    fs::remove(file, error);
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string noise(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7919 + seed * 104729 + 13) % 251);
    return bytes;
}

// A scratch home: settings, caches, the frames; the log shows info lines (and, by default, the
// values its lines mark private: the paths and reasons the drills look for).
class FaultDrill : public ::testing::Test {
protected:
    fs::path config() const { return scratch.path() / "config"; }
    fs::path preferences() const { return config() / "floxwyn" / "preferences"; }
    fs::path cacheDir() const { return scratch.path() / "cache" / "floxwyn" / "com.floxwyn.Nimb"; }
    fs::path frames() const { return scratch.path() / "frames"; }

    // The user's settings: the fruit speckles on one display, the rest as the sheet stores it.
    void storeUserSettings() const {
        testing::storeSettings(config(), {{"repertoryCode", std::string("Speckle")},
                                          {"multipleDisplayMode", 1L},
                                          {"effectChangeInterval", 36000L},
                                          {"ssld_Global_emojiBags", std::string("food_fruit")}});
    }

    plat::PropertyListValue storedSettings() const {
        return plat::PropertyListSerialization::propertyList(
            plat::Data::fromString(readWholeFile(preferences() / settingsFile)));
    }

    Outcome run(const fs::path& bundle, std::size_t frameCount = 30) const {
        std::error_code error;
        fs::remove_all(frames(), error);
        return host::testing::runProgram(
            FLOXWYN_PROGRAM, "--bundle " + quoted(bundle) + " --headless 320x240 --frames " +
                                 std::to_string(frameCount) + " --every 30 --out " +
                                 quoted(frames()));
    }

    std::size_t colouredInLastFrame(std::size_t frameCount = 30) const {
        char name[64];
        std::snprintf(name, sizeof name, "display-1-frame-%06zu.png", frameCount);
        return colouredPixels(frames() / name);
    }

    ScratchFolder scratch;
    ScopedEnvironment configHome{"XDG_CONFIG_HOME", config().string()};
    ScopedEnvironment cacheHome{"XDG_CACHE_HOME", (scratch.path() / "cache").string()};
    ScopedEnvironment level{"FLOXWYN_LOG_LEVEL", "info"};
    ScopedEnvironment reveal{"FLOXWYN_LOG_PRIVATE", std::nullopt};
};

TEST_F(FaultDrill, ADamagedTextureCacheIsNamedOnceAndBuiltAgain) {
    storeUserSettings();
    const auto first = run(FLOXWYN_NIMB_BUNDLE);
    ASSERT_EQ(first.status, 0) << first.output;
    const auto pristine = scratch.path() / "pristine";
    linkFiles(cacheDir(), pristine);
    const auto slice = cacheDir() / "sNotoEmoji_texture0.bin";
    const auto list = cacheDir() / "sNotoEmoji_textures.txt";
    ASSERT_TRUE(fs::exists(slice) && fs::exists(list)) << first.output;
    const auto sliceSize = fs::file_size(slice);
    const auto settings = storedSettings();

    struct Damage {
        const char* what;
        std::function<void()> apply;
        std::string logged; // the one line that names it
    };
    const std::string damaged = "The texture cache of NotoEmoji is damaged (";
    const std::string randomList = noise(4000, 1);
    const auto randomListLines = std::count(randomList.begin(), randomList.end(), '\n') + 1;
    const auto holds = [&](std::uintmax_t size) {
        return damaged + "slice file 0 holds " + std::to_string(size) + " bytes, not " +
               std::to_string(sliceSize) + ")";
    };
    const std::vector<Damage> damages{
        {"a truncated slice file", [&] { replaceWithSize(slice, sliceSize / 3); },
         holds(sliceSize / 3)},
        {"a slice file of the wrong size", [&] { replaceWithSize(slice, sliceSize + 1); },
         holds(sliceSize + 1)},
        {"another cache version",
         [&] {
             writeBytes(cacheDir() / "cache_version.txt",
                        "Floxwyn-V64-Count3-AppleNOAPPLE-Eids0000000000000000-Format2");
         },
         "Cleaaring cached texture data files, because currentVersion != neededVersion"},
        {"a list file of random bytes", [&] { writeBytes(list, randomList); },
         damaged + "the list file has " + std::to_string(randomListLines) + " lines, not three)"},
        // The right size, other bytes: only the digest tells.
        {"a slice file of random bytes", [&] { writeBytes(slice, noise(sliceSize, 4)); },
         damaged + "slice file 0 does not match its digest)"},
        {"a slice file of 0xFF bytes", [&] { writeBytes(slice, std::string(sliceSize, '\xFF')); },
         damaged + "slice file 0 does not match its digest)"},
    };
    for (const auto& damage : damages) {
        linkFiles(pristine, cacheDir());
        damage.apply();
        const auto outcome = run(FLOXWYN_NIMB_BUNDLE);
        ASSERT_EQ(outcome.status, 0) << damage.what << "\n" << outcome.output;
        EXPECT_EQ(occurrences(outcome.output, damage.logged), 1u) << damage.what << "\n"
                                                                  << outcome.output;
        EXPECT_EQ(occurrences(outcome.output, "damaged"), occurrences(damage.logged, "damaged"))
            << damage.what;
        EXPECT_GT(colouredInLastFrame(), 500u) << damage.what;
        // Built again as it was, and the user's settings as they were.
        EXPECT_EQ(readWholeFile(cacheDir() / "cache_version.txt"),
                  readWholeFile(pristine / "cache_version.txt"))
            << damage.what;
        EXPECT_EQ(readWholeFile(list), readWholeFile(pristine / "sNotoEmoji_textures.txt"))
            << damage.what;
        EXPECT_EQ(fs::file_size(slice), sliceSize) << damage.what;
        EXPECT_EQ(storedSettings(), settings) << damage.what;
    }
}

TEST_F(FaultDrill, ADamagedSettingsFileIsNamedKeptAsideAndTheSaverRuns) {
    storeUserSettings();
    const auto first = run(FLOXWYN_NIMB_BUNDLE);
    ASSERT_EQ(first.status, 0) << first.output;
    const auto files = filesIn(preferences());
    ASSERT_TRUE(files.contains(settingsFile));
    const std::string good = files.at(settingsFile);
    struct Damage {
        const char* what;
        std::string bytes;
    };
    const Damage damages[] = {
        {"random bytes", noise(3000, 2)},
        {"a file cut in the middle", good.substr(0, good.size() / 2)},
        {"a list instead of a dictionary",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array>"
         "</plist>"},
    };
    for (const auto& damage : damages) {
        restore(preferences(), files);
        writeBytes(preferences() / settingsFile, damage.bytes);
        // Ten seconds: the defaults draw any saver with any bag, and some start slowly.
        const auto outcome = run(FLOXWYN_NIMB_BUNDLE, 300);
        ASSERT_EQ(outcome.status, 0) << damage.what << "\n" << outcome.output;
        EXPECT_EQ(occurrences(outcome.output, "The defaults file " +
                                                  (preferences() / settingsFile).string() +
                                                  " is damaged"),
                  1u)
            << damage.what << "\n"
            << outcome.output;
        // The saver chosen by default shows emoji.
        EXPECT_EQ(occurrences(outcome.output, "Next up saver"), 1u) << damage.what;
        std::size_t visible = 0;
        for (int frame = 30; frame <= 300; frame += 30) {
            char name[64];
            std::snprintf(name, sizeof name, "display-1-frame-%06d.png", frame);
            visible += visiblePixels(frames() / name);
        }
        EXPECT_GT(visible, 100u) << damage.what << "\n" << outcome.output;
        // The damaged file is kept as it was, the other settings files are untouched.
        std::size_t kept = 0;
        for (const auto& [name, bytes] : filesIn(preferences())) {
            if (name.starts_with(std::string(settingsFile) + ".damaged-")) {
                ++kept;
                EXPECT_EQ(bytes, damage.bytes) << damage.what;
            } else if (name != settingsFile) {
                ASSERT_TRUE(files.contains(name)) << damage.what << ": " << name;
                EXPECT_EQ(bytes, files.at(name)) << damage.what << ": " << name;
            }
        }
        EXPECT_EQ(kept, 1u) << damage.what;
        // What the saver writes instead is a settings file again.
        EXPECT_TRUE(storedSettings().isDictionary()) << damage.what;
    }
}

// A settings file an editor saved with a byte-order mark and CR LF line ends holds the user's
// settings: the saver reads them, keeps nothing aside and resets nothing.
TEST_F(FaultDrill, ASettingsFileSavedWithAByteOrderMarkIsTheUsersSettings) {
    storeUserSettings();
    const fs::path file = preferences() / settingsFile;
    std::string edited = "\xEF\xBB\xBF";
    for (const char c : readWholeFile(file))
        edited += c == '\n' ? std::string("\r\n") : std::string(1, c);
    writeBytes(file, edited);
    const auto outcome = run(FLOXWYN_NIMB_BUNDLE);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(occurrences(outcome.output, "damaged"), 0u) << outcome.output;
    EXPECT_EQ(occurrences(outcome.output, "Resetting"), 0u) << outcome.output;
    EXPECT_EQ(occurrences(outcome.output, "Next up saver \"Speckle\""), 1u) << outcome.output;
    for (const auto& [name, bytes] : filesIn(preferences()))
        EXPECT_EQ(name.find(".damaged-"), std::string::npos) << name;
    const auto settings = storedSettings();
    const auto& stored = *settings.dictionary();
    EXPECT_EQ(stored.at("repertoryCode"), plat::PropertyListValue("Speckle"));
    EXPECT_EQ(stored.at("multipleDisplayMode"), plat::PropertyListValue(1));
    EXPECT_EQ(stored.at("effectChangeInterval"), plat::PropertyListValue(36000));
    EXPECT_EQ(stored.at("ssld_Global_emojiBags"), plat::PropertyListValue("food_fruit"));
}

// The built bundle as hard links (the build's files are never written), with files replaced.
class BundleCopy {
public:
    explicit BundleCopy(const fs::path& folder)
        : path_(folder / "Floxwyn_Nimb.saver") {
        host::testing::linkedCopy(FLOXWYN_NIMB_BUNDLE, path_);
    }
    const fs::path& path() const { return path_; }
    fs::path resources() const { return path_ / "Contents" / "Resources"; }
    fs::path jsons() const { return resources() / "Emojis_Emojis.bundle" / "jsons"; }

private:
    fs::path path_;
};

TEST_F(FaultDrill, ADamagedBagOrDramaIsSkippedWithOneLineEach) {
    storeUserSettings();
    const auto settings = storedSettings();
    BundleCopy bundle(scratch.path());
    const auto bag = bundle.jsons() / "bags" / "clock_faces.json";
    const auto drama = bundle.jsons() / "dramas" / "cats.json";
    writeBytes(bag, readWholeFile(bag).substr(0, 30));
    writeBytes(drama, noise(500, 3));
    const auto outcome = run(bundle.path());
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(occurrences(outcome.output, "☢️ Bag file " + bag.string() + " skipped: "), 1u)
        << outcome.output;
    EXPECT_EQ(occurrences(outcome.output, "☢️ Drama file " + drama.string() + " skipped: "), 1u)
        << outcome.output;
    EXPECT_NE(outcome.output.find("Emoji catalogues: 49 bags (47 user-facing), 19 dramas"),
              std::string::npos)
        << outcome.output;
    EXPECT_GT(colouredInLastFrame(), 500u);
    EXPECT_EQ(storedSettings(), settings);
}

TEST_F(FaultDrill, AMissingOrUnreadableArtworkFolderIsNamedAndEmojiStillShow) {
    storeUserSettings();
    const auto settings = storedSettings();
    struct Damage {
        const char* what;
        std::function<void(const BundleCopy&)> apply;
        std::function<std::string(const BundleCopy&)> logged;
        std::size_t coloured; // at least, in the last frame
    };
    const auto assets = [](const BundleCopy& b) { return b.resources() / "EmojiAssets"; };
    const auto noto = [&](const BundleCopy& b) { return assets(b) / "NotoEmoji"; };
    const Damage damages[] = {
        // The other brand's artwork stands in.
        {"a brand's pictures that are a file, not a folder",
         [&](const BundleCopy& b) {
             fs::remove_all(noto(b) / "64");
             writeBytes(noto(b) / "64", "not a folder");
         },
         [&](const BundleCopy& b) {
             return "☢️ Brand dir does not contain any subdirs: " + noto(b).string();
         },
         500},
        // Placeholder tiles, each with its emoji drawn by the system's emoji font.
        {"no artwork folder", [&](const BundleCopy& b) { fs::remove_all(assets(b)); },
         [&](const BundleCopy& b) {
             return "☢️ The emoji artwork folder " + assets(b).string() +
                    " is missing or not a folder";
         },
         100},
        {"an artwork folder that is a file",
         [&](const BundleCopy& b) {
             fs::remove_all(assets(b));
             writeBytes(assets(b), "not a folder");
         },
         [&](const BundleCopy& b) {
             return "☢️ The emoji artwork folder " + assets(b).string() +
                    " is missing or not a folder";
         },
         100},
    };
    for (const auto& damage : damages) {
        ScratchFolder folder;
        BundleCopy bundle(folder.path());
        damage.apply(bundle);
        const auto outcome = run(bundle.path());
        ASSERT_EQ(outcome.status, 0) << damage.what << "\n" << outcome.output;
        EXPECT_EQ(occurrences(outcome.output, damage.logged(bundle)), 1u) << damage.what << "\n"
                                                                          << outcome.output;
        EXPECT_GT(colouredInLastFrame(), damage.coloured) << damage.what;
        EXPECT_EQ(storedSettings(), settings) << damage.what;
    }
}

// The slice files of the folder by name, with what tells a rewritten file: its inode and time.
std::map<std::string, std::pair<ino_t, std::int64_t>> sliceFilesIn(const fs::path& folder) {
    std::map<std::string, std::pair<ino_t, std::int64_t>> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        struct stat status {};
        const std::string name = entry.path().filename().string();
        if (name.find(".bin") != std::string::npos && ::stat(entry.path().c_str(), &status) == 0)
            files[name] = {status.st_ino,
                           static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 +
                               status.st_mtim.tv_nsec};
    }
    return files;
}

// The keycap set holds the space keycap: its list must hold it, so a second start reads it.
TEST_F(FaultDrill, ASecondStartOfAGridSaverReadsItsKeycapsFromTheCache) {
    testing::storeSettings(config(), {{"repertoryCode", std::string("UnicodeSubcategories")},
                                      {"multipleDisplayMode", 1L},
                                      {"effectChangeInterval", 36000L}});
    const auto first = run(FLOXWYN_NIMB_BUNDLE);
    ASSERT_EQ(first.status, 0) << first.output;
    const auto list = readWholeFile(cacheDir() / "sFeskCodeBlue_textures.txt");
    const auto eids = list.substr(0, list.find('\n'));
    EXPECT_NE((" " + eids + " ").find(" 20-20e3 "), std::string::npos) << eids.substr(0, 200);
    const auto written = sliceFilesIn(cacheDir());
    ASSERT_TRUE(written.contains("sFeskCodeBlue_texture0.bin")) << first.output;

    // Three seconds: on a loaded machine the first second may show only part of the title.
    const auto second = run(FLOXWYN_NIMB_BUNDLE, 90);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(occurrences(second.output, "damaged"), 0u) << second.output;
    EXPECT_EQ(occurrences(second.output, "Generating cached textures"), 0u) << second.output;
    EXPECT_EQ(occurrences(second.output, "Loading cached textures for FeskCodeBlue"), 1u)
        << second.output;
    EXPECT_EQ(sliceFilesIn(cacheDir()), written);
    EXPECT_GT(std::max({colouredInLastFrame(30), colouredInLastFrame(60), colouredInLastFrame(90)}),
              500u);
}

// A small emoji font whose sbix table lists one strike 16,000 times, saved where the saver
// looks for a replacement emoji font: refused in one line, the saver runs on the artwork.
TEST_F(FaultDrill, AnAmplifiedEmojiFontIsRefusedAndTheSaverRuns) {
    storeUserSettings();
    const auto home = scratch.path() / "home";
    fs::create_directories(home / "Downloads");
    fs::copy_file(fs::path(FLOXWYN_TEST_FONTS_DIR) / "sbix-amplified.ttf",
                  home / "Downloads" / "Apple Color Emoji.ttc");
    ScopedEnvironment homeFolder{"HOME", home.string()};
    const auto outcome = run(FLOXWYN_NIMB_BUNDLE);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(
        occurrences(outcome.output, "☢️ Cannot read the emoji font " +
                                        (home / "Downloads" / "Apple Color Emoji.ttc").string() +
                                        ": \"sbix\" table: strikes 0 and 1 share the offset"),
        1u)
        << outcome.output;
    EXPECT_GT(colouredInLastFrame(), 500u);
}

// Artwork a user changed: a sprite-map sheet without its metadata whose brand sorts first, and
// a brand folder of three pictures.
TEST_F(FaultDrill, ABrokenSheetIsNoBrandAndAFolderOfFewPicturesIsNamedOnce) {
    storeUserSettings();
    BundleCopy bundle(scratch.path());
    const auto assets = bundle.resources() / "EmojiAssets";
    writeBytes(assets / "MoAaa_160.0.png", readWholeFile(assets / "Twemoji" / "160" / "1f600.png"));
    const auto noto = assets / "NotoEmoji" / "64";
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(noto))
        kept.push_back(entry.path().filename().string());
    std::sort(kept.begin(), kept.end());
    kept.resize(3);
    for (const auto& entry : fs::directory_iterator(noto))
        if (std::find(kept.begin(), kept.end(), entry.path().filename().string()) == kept.end())
            fs::remove(entry.path());
    const auto outcome = run(bundle.path());
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(occurrences(outcome.output, "☢️ The type Aaa_160 has no picture (SpriteMap " +
                                              (assets / "MoAaa_160.0.png").string() +
                                              "); it is not registered."),
              1u)
        << outcome.output;
    // Neither a brand nor a type.
    const auto brands = outcome.output.find(" Brands = ");
    ASSERT_NE(brands, std::string::npos) << outcome.output;
    const auto types = outcome.output.find(" Types = ", brands);
    ASSERT_NE(types, std::string::npos) << outcome.output;
    const auto listed = outcome.output.substr(brands, outcome.output.find('\n', types) - brands);
    EXPECT_EQ(listed.find("Aaa"), std::string::npos) << listed;
    EXPECT_FALSE(fs::exists(cacheDir() / "sAaa_textures.txt"));
    EXPECT_EQ(occurrences(outcome.output, "🍤 NotoEmoji has no picture of "), 1u) << outcome.output;
    EXPECT_EQ(occurrences(outcome.output, "Could not load"), 0u) << outcome.output;
}

// The program on the built bundle, headless, with its standard error in `log`; its pid, or -1.
pid_t startProgram(const fs::path& log) {
    floxwyn_test::SpawnOptions options;
    options.standardError = log;
    return floxwyn_test::spawnChild(
        {FLOXWYN_PROGRAM, "--bundle", FLOXWYN_NIMB_BUNDLE, "--headless", "320x240"}, options);
}

// A temporary of the texture cache's writers in the folder.
bool holdsATemporary(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            return true;
    return false;
}

// SIGKILL at three moments of the first start's texture cache (while it draws the pictures,
// while a file is being written, once the list stands): the next start reads what stands as
// complete or builds it again, and the settings are as they were.
TEST_F(FaultDrill, AProgramKilledWhileWritingLeavesFilesTheNextStartReads) {
    storeUserSettings();
    const auto settings = storedSettings();
    const auto log = scratch.path() / "killed.txt";
    struct Moment {
        const char* what;
        std::function<bool()> reached;
    };
    const Moment moments[] = {
        {"while drawing",
         [&] {
             return readWholeFile(log).find("Generating cached textures for NotoEmoji") !=
                    std::string::npos;
         }},
        {"while writing a file", [&] { return holdsATemporary(cacheDir()); }},
        {"once the list stands",
         [&] { return fs::exists(cacheDir() / "sNotoEmoji_textures.txt"); }},
    };
    for (const auto& moment : moments) {
        fs::remove_all(scratch.path() / "cache");
        const pid_t child = startProgram(log);
        ASSERT_GT(child, 0);
        bool reached = false;
        for (int i = 0; i < 120000 && !reached; ++i) {
            reached = moment.reached();
            if (!reached)
                ::usleep(1000);
        }
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(reached) << moment.what << "\n" << readWholeFile(log);
        ASSERT_TRUE(WIFSIGNALED(status)) << moment.what << "\n" << readWholeFile(log);

        const auto outcome = run(FLOXWYN_NIMB_BUNDLE);
        ASSERT_EQ(outcome.status, 0) << moment.what << "\n" << outcome.output;
        EXPECT_EQ(outcome.output.find("damaged"), std::string::npos) << moment.what << "\n"
                                                                     << outcome.output;
        EXPECT_GT(colouredInLastFrame(), 500u) << moment.what;
        EXPECT_EQ(storedSettings(), settings) << moment.what;
        // Complete afterwards: nothing of the killed process is left.
        EXPECT_TRUE(fs::exists(cacheDir() / "sNotoEmoji_textures.txt")) << moment.what;
        EXPECT_FALSE(holdsATemporary(cacheDir())) << moment.what;
    }
}

// The lines of the output that hold every one of the texts.
std::size_t linesHolding(const std::string& output, const std::vector<std::string>& texts) {
    std::size_t n = 0;
    std::size_t start = 0;
    while (start < output.size()) {
        const auto end = std::min(output.find('\n', start), output.size());
        const std::string_view line(output.data() + start, end - start);
        n += std::all_of(texts.begin(), texts.end(), [&](const std::string& text) {
            return line.find(text) != std::string_view::npos;
        });
        start = end + 1;
    }
    return n;
}

// Every folder below the top open to everyone, so that the program run as the unprivileged
// user can write its settings, caches and frames; files keep their modes (some are links into
// the build).
void openFoldersToEveryone(const fs::path& top) {
    fs::permissions(top, fs::perms::all);
    for (const auto& entry : fs::recursive_directory_iterator(top))
        if (entry.is_directory() && !entry.is_symlink())
            fs::permissions(entry.path(), fs::perms::all);
}

// The program on the built bundle behind a command prefix (a limit, another user), bounded in
// time.
Outcome runBehind(const std::string& prefix, const std::string& arguments) {
    return host::testing::runProgram(
        "/bin/sh", "-c " + host::testing::quoted(prefix + " timeout -k 10 240 " + FLOXWYN_PROGRAM +
                                                 " --bundle " + FLOXWYN_NIMB_BUNDLE +
                                                 " --headless 320x240 " + arguments));
}

std::string fileSizeLimit(std::uintmax_t bytes) {
    return "prlimit --fsize=" + std::to_string(bytes);
}

// Under a file-size limit the writes past it fail with EFBIG: the saver runs on without the
// disk cache, one line names the cause, no temporary stays, and the next start without the
// limit builds the cache.
TEST_F(FaultDrill, AFileSizeLimitCostsTheDiskCacheWithOneLine) {
    storeUserSettings();
    const auto settings = storedSettings();
    struct Limit {
        const char* what;
        std::uintmax_t bytes;
        bool frames;
    };
    for (const Limit& limit : {Limit{"100 MiB", 100u << 20, true}, Limit{"1 KiB", 1024, false}}) {
        std::error_code error;
        fs::remove_all(scratch.path() / "cache", error);
        fs::remove_all(frames(), error);
        const auto outcome =
            runBehind(fileSizeLimit(limit.bytes),
                      limit.frames ? "--frames 30 --every 30 --out " + frames().string()
                                   : std::string("--frames 30"));
        ASSERT_EQ(outcome.status, 0) << limit.what << "\n" << outcome.output;
        EXPECT_EQ(linesHolding(outcome.output, {"The texture cache of", "is not written",
                                                "File too large", "the disk cache is off."}),
                  1u)
            << limit.what << "\n"
            << outcome.output;
        // Each file that could not be written is named once.
        for (const char* file : {settingsFile, "floxwyn.plist"})
            EXPECT_LE(
                linesHolding(outcome.output, {"Could not write", (preferences() / file).string()}),
                1u)
                << limit.what << ": " << file << "\n"
                << outcome.output;
        EXPECT_EQ(occurrences(outcome.output, "The texture cache of"), 1u) << limit.what;
        EXPECT_FALSE(holdsATemporary(cacheDir())) << limit.what;
        EXPECT_FALSE(holdsATemporary(preferences())) << limit.what;
        EXPECT_FALSE(fs::exists(cacheDir() / "sNotoEmoji_textures.txt")) << limit.what;
        EXPECT_FALSE(fs::exists(cacheDir() / "sNotoEmoji_texture0.bin")) << limit.what;
        if (limit.frames) {
            EXPECT_GT(colouredInLastFrame(), 500u) << limit.what;
        }
    }
    // A frame past the limit is no frame: the run ends on it, with one line and no short file.
    const auto framesPastTheLimit =
        runBehind(fileSizeLimit(1024), "--frames 30 --every 30 --out " + frames().string());
    EXPECT_EQ(framesPastTheLimit.status, 1) << framesPastTheLimit.output;
    EXPECT_EQ(
        linesHolding(framesPastTheLimit.output, {"Cannot write a PNG file at", "File too large"}),
        1u)
        << framesPastTheLimit.output;
    EXPECT_TRUE(fs::is_empty(frames())) << framesPastTheLimit.output;

    const auto next = run(FLOXWYN_NIMB_BUNDLE);
    ASSERT_EQ(next.status, 0) << next.output;
    EXPECT_EQ(occurrences(next.output, "File too large"), 0u) << next.output;
    EXPECT_EQ(occurrences(next.output, "Generating cached textures for NotoEmoji"), 1u)
        << next.output;
    EXPECT_TRUE(fs::exists(cacheDir() / "sNotoEmoji_textures.txt")) << next.output;
    EXPECT_FALSE(holdsATemporary(cacheDir()));
    EXPECT_GT(colouredInLastFrame(), 500u);
    EXPECT_EQ(storedSettings(), settings);
}

// A settings folder the saver may not write: however often the saver stores a value, each
// settings file names the cause once in the run, and the files stay as they were.
TEST_F(FaultDrill, AReadOnlySettingsFolderIsNamedOncePerFile) {
    storeUserSettings();
    const auto first = run(FLOXWYN_NIMB_BUNDLE);
    ASSERT_EQ(first.status, 0) << first.output;
    const auto files = filesIn(preferences());
    std::error_code error;
    fs::remove_all(frames(), error);
    openFoldersToEveryone(scratch.path());
    for (const auto& [name, bytes] : files)
        fs::permissions(preferences() / name, fs::perms::group_read | fs::perms::others_read,
                        fs::perm_options::add);
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(preferences(), readOnly);
    // Root writes anywhere: the run is the unprivileged user's then.
    const std::string user =
        ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    const auto outcome = runBehind(user, "--frames 90 --every 30 --out " + frames().string());
    fs::permissions(preferences(), fs::perms::all);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    std::size_t named = 0;
    for (const auto& [name, bytes] : files) {
        const auto lines =
            linesHolding(outcome.output, {"Could not write", (preferences() / name).string()});
        EXPECT_LE(lines, 1u) << name << "\n" << outcome.output;
        named += lines;
    }
    EXPECT_GE(named, 1u) << outcome.output;
    EXPECT_EQ(occurrences(outcome.output, "Could not write"), named) << outcome.output;
    EXPECT_EQ(filesIn(preferences()), files);
    EXPECT_GT(colouredInLastFrame(90), 500u) << outcome.output;
}

// A file a user's folders can hold in the place of one the program reads: the program neither
// hangs nor swells nor stops, names the file with the reason in one line, shows emoji, and
// writes nothing over what is at the settings path.
class HostileFileDrill : public FaultDrill {
protected:
    // The run is bounded in time: a reader that waited on a FIFO would hold it for good. The
    // unreadable rows run as the unprivileged user, for whom the read permission counts.
    Outcome runBounded(const fs::path& bundle, bool unprivileged) const {
        std::error_code error;
        fs::remove_all(frames(), error);
        if (unprivileged)
            openFoldersToEveryone(scratch.path());
        const std::string user = unprivileged && ::geteuid() == 0
                                     ? "setpriv --reuid=65534 --regid=65534 --clear-groups "
                                     : "";
        return host::testing::runProgram(
            "/bin/sh",
            "-c " + host::testing::quoted(user + "timeout -k 10 240 " + FLOXWYN_PROGRAM +
                                          " --bundle " + bundle.string() +
                                          " --headless 320x240 --frames 90 --every 30 --out " +
                                          frames().string()));
    }

    std::size_t colouredInFrames() const {
        std::size_t coloured = 0;
        for (const char* number : {"000030", "000060", "000090"})
            coloured +=
                colouredPixels(frames() / (std::string("display-1-frame-") + number + ".png"));
        return coloured;
    }
};

// A folder, a FIFO, a device link, an unreadable file or a failing read at the settings path:
// the saver runs on its defaults and nothing replaces what is there; a file past the limit is
// kept aside as a damaged one.
TEST_F(HostileFileDrill, AHostileSettingsPathIsNamedAndLeftAsItIs) {
    using testing::HostileKind;
    const fs::path settings = preferences() / settingsFile;
    for (const auto& hostile : testing::hostileFiles()) {
        fs::remove_all(preferences());
        testing::makeHostileFile(hostile.kind, settings, plat::UserDefaults::maximumFileSize);
        const auto kind = fs::symlink_status(settings).type();
        const auto outcome =
            runBounded(FLOXWYN_NIMB_BUNDLE, hostile.kind == HostileKind::unreadable);
        ASSERT_EQ(outcome.status, 0) << hostile.name << "\n" << outcome.output;
        EXPECT_EQ(linesHolding(outcome.output, {settings.string(), hostile.reason}), 1u)
            << hostile.name << "\n"
            << outcome.output;
        // The saver chosen by default runs.
        EXPECT_EQ(occurrences(outcome.output, "Next up saver"), 1u) << hostile.name;
        EXPECT_TRUE(fs::exists(frames() / "display-1-frame-000090.png")) << hostile.name;
        std::size_t kept = 0;
        for (const auto& entry : fs::directory_iterator(preferences()))
            kept += entry.path().filename().string().starts_with(settingsFile + std::string("."));
        if (hostile.kind == HostileKind::oversized) {
            EXPECT_EQ(kept, 1u) << hostile.name;
            EXPECT_TRUE(storedSettings().isDictionary()) << hostile.name;
        } else {
            EXPECT_EQ(kept, 0u) << hostile.name;
            EXPECT_EQ(fs::symlink_status(settings).type(), kind) << hostile.name;
        }
    }
}

// The same files where the texture cache's list, a bag, a drama and a font are: each costs only
// itself, named with its reason, and the user's saver shows its emoji.
TEST_F(HostileFileDrill, AHostileCacheOrCatalogueFileCostsOnlyItself) {
    using testing::HostileKind;
    storeUserSettings();
    const auto settings = storedSettings();
    const auto first = run(FLOXWYN_NIMB_BUNDLE);
    ASSERT_EQ(first.status, 0) << first.output;
    const auto pristine = scratch.path() / "pristine";
    linkFiles(cacheDir(), pristine);
    for (const auto& hostile : testing::hostileFiles()) {
        const fs::path copy = scratch.path() / "copy";
        fs::remove_all(copy);
        fs::create_directories(copy);
        BundleCopy bundle(copy);
        linkFiles(pristine, cacheDir());
        struct Place {
            fs::path path;
            std::uint64_t limit;
            bool listed = false; // found by listing a folder, which passes folders over
        };
        const Place places[] = {
            {cacheDir() / "sNotoEmoji_textures.txt",
             emojis::TextureCacheFiles::maximumListFileSize},
            {bundle.jsons() / "bags" / "clock_faces.json",
             emojis::EmojiBagManager::maximumBagFileSize, true},
            {bundle.jsons() / "dramas" / "cats.json",
             emojis::EmojiDramaManager::maximumDramaFileSize, true},
            {bundle.jsons() / "fonts" / "SmallFont.json", emojis::BitmapFont::maximumFileSize,
             true},
        };
        for (const auto& place : places)
            testing::makeHostileFile(hostile.kind, place.path, place.limit);
        const auto outcome = runBounded(bundle.path(), hostile.kind == HostileKind::unreadable);
        ASSERT_EQ(outcome.status, 0) << hostile.name << "\n" << outcome.output;
        for (const auto& place : places)
            EXPECT_EQ(linesHolding(outcome.output, {place.path.string(), hostile.reason}),
                      place.listed && hostile.kind == HostileKind::folder ? 0u : 1u)
                << hostile.name << ": " << place.path << "\n"
                << outcome.output;
        EXPECT_GT(colouredInFrames(), 1500u) << hostile.name << "\n" << outcome.output;
        EXPECT_EQ(storedSettings(), settings) << hostile.name;
    }
}

TEST_F(HostileFileDrill, AHostileCacheVersionFileStartsTheCacheAfresh) {
    using testing::HostileKind;
    storeUserSettings();
    const auto settings = storedSettings();
    const fs::path version = cacheDir() / "cache_version.txt";
    for (const auto& hostile : testing::hostileFiles()) {
        testing::makeHostileFile(hostile.kind, version,
                                 emojis::TextureCacheFiles::maximumVersionFileSize);
        const auto outcome =
            runBounded(FLOXWYN_NIMB_BUNDLE, hostile.kind == HostileKind::unreadable);
        ASSERT_EQ(outcome.status, 0) << hostile.name << "\n" << outcome.output;
        EXPECT_EQ(linesHolding(outcome.output, {"🍤 The cache version is unusable: ",
                                                version.string(), hostile.reason}),
                  1u)
            << hostile.name << "\n"
            << outcome.output;
        EXPECT_GT(colouredInFrames(), 10u) << hostile.name;
        EXPECT_EQ(storedSettings(), settings) << hostile.name;
        if (hostile.kind != HostileKind::folder) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(version))) << hostile.name;
        }
    }
}

// The host checks what the saver reads of its Info.plist before it loads the module: a damaged
// Info.plist ends the program with the damaged-bundle message and status 1, never an abort.
TEST_F(HostileFileDrill, AHostileOrMisversionedInfoPlistIsADamagedBundle) {
    using testing::HostileKind;
    BundleCopy bundle(scratch.path());
    const fs::path info = bundle.path() / "Contents" / "Info.plist";
    const std::string good = readWholeFile(FLOXWYN_NIMB_BUNDLE / fs::path("Contents/Info.plist"));
    const auto replaced = [&](const std::string& key, const std::optional<std::string>& value) {
        plat::PropertyListValue root =
            plat::PropertyListSerialization::propertyList(plat::Data::fromString(good));
        auto dictionary = *root.dictionary();
        if (value)
            dictionary.insert_or_assign(key, plat::PropertyListValue(*value));
        else
            dictionary.erase(key);
        return std::string(plat::PropertyListSerialization::data(
                               plat::PropertyListValue(dictionary), plat::PropertyListFormat::xml)
                               .asStringView());
    };
    struct Row {
        std::string what;
        std::function<void()> apply;
        std::vector<std::string> named; // in the one line
        bool unprivileged = false;
    };
    std::vector<Row> rows;
    for (const auto& hostile : testing::hostileFiles())
        rows.push_back({hostile.name,
                        [&, kind = hostile.kind] {
                            testing::makeHostileFile(kind, info, plat::Bundle::maximumInfoFileSize);
                        },
                        {info.string(), hostile.reason},
                        hostile.kind == HostileKind::unreadable});
    const std::pair<std::string, std::optional<std::string>> versions[] = {
        {"CFBundleVersion", "forty-eight"},
        {"CFBundleVersion", "100000000000000000000000"},
        {"CFBundleShortVersionString", std::nullopt},
        {"CFBundleShortVersionString", "1.0"},
        {"CFBundleIdentifier", "com.example.Changed"},
    };
    for (const auto& [key, value] : versions)
        rows.push_back({key + " " + value.value_or("(none)"),
                        [&, key = key, value = value] { writeBytes(info, replaced(key, value)); },
                        {key + " " + (value ? "\"" + *value + "\"" : std::string("(none)"))}});
    for (const auto& row : rows) {
        row.apply();
        const auto outcome = runBounded(bundle.path(), row.unprivileged);
        EXPECT_EQ(outcome.status, 1) << row.what << "\n" << outcome.output;
        auto named = row.named;
        named.push_back("floxwyn: damaged bundle " + bundle.path().string() + ": ");
        EXPECT_EQ(linesHolding(outcome.output, named), 1u) << row.what << "\n" << outcome.output;
    }
}

// A settings file without a usable build number (hand-written, or of another build) resets the
// settings, and what it held is kept where the log line says.
TEST_F(HostileFileDrill, AResetKeepsTheSettingsFileAside) {
    const std::string handWritten =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>repertoryCode</key><string>Speckle</string>\n"
        "<key>buildNumber</key><string>48</string>\n"
        "<key>ssld_Global_emojiBags</key><string>food_fruit</string>\n</dict>\n</plist>\n";
    fs::create_directories(preferences());
    writeBytes(preferences() / settingsFile, handWritten);
    const auto outcome = run(FLOXWYN_NIMB_BUNDLE);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(preferences()))
        if (entry.path().filename().string().starts_with(settingsFile + std::string(".damaged-")))
            kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u) << outcome.output;
    EXPECT_EQ(readWholeFile(kept[0]), handWritten);
    EXPECT_EQ(occurrences(outcome.output, "Found buildNumber nil saver in settings. Resetting. "
                                          "The settings are kept in " +
                                              kept[0].string() + "."),
              1u)
        << outcome.output;
    const auto stored = storedSettings();
    EXPECT_FALSE(stored.dictionary()->contains("repertoryCode"));
    EXPECT_EQ(stored.dictionary()->at("buildNumber"), plat::PropertyListValue(std::int64_t{48}));
}

// Whether the process has a handler of its own for the signal (SigCgt of /proc/<pid>/status).
bool catches(pid_t pid, int signal) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("SigCgt:"))
            return ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) != 0;
    return false;
}

// The brand files of the cache by name, with their sizes and times.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>>
brandFiles(const fs::path& folder) {
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const auto name = entry.path().filename().string();
        if (name.starts_with("s"))
            files[name] = {entry.file_size(), entry.last_write_time()};
    }
    return files;
}

// A stop signal at a dozen moments of a cold and of a warm start: xscreensaver ends a saver
// dismissed early so, and its preview starts and stops savers as one browses. Each start ends
// normally soon after, keeps nothing half-built and leaves the cache as it was.
class StopDrill : public FaultDrill {
protected:
    // Over the first 8 s from the program's start; never before it handles SIGTERM (before its
    // main it has done nothing to keep).
    static constexpr double moments[] = {0.1, 0.25, 0.5, 0.8, 1.2, 1.7,
                                         2.3, 3.0,  4.0, 5.0, 6.5, 8.0};
    // A normal end within this much of the signal; the program's own deadline is 10 s.
    static constexpr double soon = 6;

    struct Stopped {
        std::optional<int> status; // the exit status of a normal end
        double seconds = 0;        // from the signal to the end
        std::string log;
    };

    Stopped startAndStop(double moment) const {
        const auto logFile = scratch.path() / "stopped.txt";
        const pid_t child = startProgram(logFile);
        Stopped stopped;
        if (child < 0)
            return stopped;
        const auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < 20000 && !catches(child, SIGTERM); ++i)
            ::usleep(1000);
        std::this_thread::sleep_until(started + std::chrono::duration<double>(moment));
        const auto signalled = std::chrono::steady_clock::now();
        ::kill(child, SIGTERM);
        int raw = 0;
        bool ended = false;
        while (!ended && std::chrono::steady_clock::now() - signalled < std::chrono::seconds(30)) {
            ended = ::waitpid(child, &raw, WNOHANG) == child;
            if (!ended)
                ::usleep(10000);
        }
        stopped.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &raw, 0);
        } else if (WIFEXITED(raw)) {
            stopped.status = WEXITSTATUS(raw);
        }
        stopped.log = readWholeFile(logFile);
        return stopped;
    }

    // What every stopped start shows: a normal end, soon, and no fault of the cache.
    void expectAGoodEnd(const Stopped& stopped, const std::string& what) const {
        EXPECT_EQ(stopped.status, std::optional<int>(0)) << what << "\n" << stopped.log;
        EXPECT_LT(stopped.seconds, soon) << what << "\n" << stopped.log;
        EXPECT_EQ(occurrences(stopped.log, "Ending on SIGTERM"), 1u) << what << "\n" << stopped.log;
        for (const char* fault : {"damaged", "Crash on last cache read", "because currentVersion"})
            EXPECT_EQ(occurrences(stopped.log, fault), 0u) << what << ": " << fault << "\n"
                                                           << stopped.log;
        EXPECT_FALSE(holdsATemporary(cacheDir())) << what;
        // The crash flag lives in the host's own defaults; no read is left unfinished.
        EXPECT_EQ(readWholeFile(preferences() / "floxwyn.plist").find("CrashedOnCacheAccess"),
                  std::string::npos)
            << what;
    }

    // Stops that came before any view started: the start-up, which the drill is about.
    static bool duringStartUp(const Stopped& stopped) {
        return occurrences(stopped.log, "startAnim") == 0;
    }

    static std::string momentName(const char* start, double moment) {
        return std::string(start) + " start, stopped at " + std::to_string(moment) + " s";
    }
};

TEST_F(StopDrill, AColdStartStoppedAtAnyMomentKeepsNothingHalfBuilt) {
    storeUserSettings();
    const auto full = run(FLOXWYN_NIMB_BUNDLE);
    ASSERT_EQ(full.status, 0) << full.output;
    const auto list = cacheDir() / "sNotoEmoji_textures.txt";
    const std::string pristineList = readWholeFile(list);
    ASSERT_FALSE(pristineList.empty()) << full.output;
    std::map<std::string, std::uintmax_t> pristineSizes;
    for (const auto& [name, file] : brandFiles(cacheDir()))
        pristineSizes[name] = file.first;

    const auto complete = [&] {
        std::map<std::string, std::uintmax_t> sizes;
        for (const auto& [name, file] : brandFiles(cacheDir()))
            sizes[name] = file.first;
        return sizes.empty() || (sizes == pristineSizes && readWholeFile(list) == pristineList);
    };
    std::size_t inStartUp = 0;
    for (const double moment : moments) {
        const auto what = momentName("cold", moment);
        fs::remove_all(scratch.path() / "cache");
        const auto stopped = startAndStop(moment);
        expectAGoodEnd(stopped, what);
        inStartUp += duringStartUp(stopped);
        // Either nothing of the brand, or all of it.
        EXPECT_TRUE(complete()) << what << "\n" << stopped.log;
    }
    EXPECT_GE(inStartUp, 4u) << "stops before the first view started";
    // What the last stop left is read or built without a fault, and complete afterwards.
    const auto after = run(FLOXWYN_NIMB_BUNDLE);
    ASSERT_EQ(after.status, 0) << after.output;
    for (const char* fault : {"damaged", "Crash on last cache read", "because currentVersion"})
        EXPECT_EQ(occurrences(after.output, fault), 0u) << fault << "\n" << after.output;
    EXPECT_EQ(readWholeFile(list), pristineList);
    EXPECT_GT(colouredInLastFrame(), 500u);
}

TEST_F(StopDrill, AWarmStartStoppedAtAnyMomentLeavesTheCacheAsItWas) {
    storeUserSettings();
    const auto full = run(FLOXWYN_NIMB_BUNDLE);
    ASSERT_EQ(full.status, 0) << full.output;
    const auto pristine = brandFiles(cacheDir());
    ASSERT_TRUE(pristine.contains("sNotoEmoji_textures.txt")) << full.output;
    const auto settings = storedSettings();
    std::size_t inStartUp = 0;
    for (const double moment : moments) {
        const auto what = momentName("warm", moment);
        const auto stopped = startAndStop(moment);
        expectAGoodEnd(stopped, what);
        inStartUp += duringStartUp(stopped);
        EXPECT_EQ(occurrences(stopped.log, "Generating cached textures"), 0u) << what << "\n"
                                                                              << stopped.log;
        EXPECT_EQ(brandFiles(cacheDir()), pristine) << what;
    }
    EXPECT_GE(inStartUp, 3u) << "stops before the first view started";
    // The start after them reads the cache warm.
    const auto after = run(FLOXWYN_NIMB_BUNDLE);
    ASSERT_EQ(after.status, 0) << after.output;
    EXPECT_EQ(occurrences(after.output, "Loading cached textures for NotoEmoji"), 1u)
        << after.output;
    for (const char* rebuild : {"Generating cached textures", "Crash on last cache read",
                                "Cleaaring cached texture data files", "damaged"})
        EXPECT_EQ(occurrences(after.output, rebuild), 0u) << rebuild << "\n" << after.output;
    EXPECT_EQ(brandFiles(cacheDir()), pristine);
    EXPECT_GT(colouredInLastFrame(), 500u);
    EXPECT_EQ(storedSettings(), settings);
}

// Drills on the release program, whose memory is what a user's is: the sanitizers' shadow
// memory and quarantine would swamp the resident figures and reserve far more address space
// than any limit allows.
class ReleaseDrill : public FaultDrill {
protected:
    static fs::path program() { return fs::path(FLOXWYN_RELEASE_TREE) / "src/host/floxwyn"; }
    static fs::path bundle() {
        return fs::path(FLOXWYN_RELEASE_TREE) / "bundles/Floxwyn_Nimb.saver";
    }

    void SetUp() override {
        if (!fs::is_regular_file(program()) || !fs::is_directory(bundle()))
            FAIL() << "no release program at " << program() << "; build it first (scripts/test "
                   << "does)";
        // The saver of the peaks the drills compare: one GPU saver over a whole style.
        testing::storeSettings(config(), {{"repertoryCode", std::string("GooseVerySimple")},
                                          {"multipleDisplayMode", 1L},
                                          {"effectChangeInterval", 36000L}});
    }

    using Measured = host::testing::MeasuredRun;

    // A headless start at 1280 x 720 over two seconds, behind a command when given (its
    // arguments first).
    std::vector<std::string> startCommand(std::vector<std::string> before = {}) const {
        std::error_code error;
        fs::remove_all(frames(), error);
        before.insert(before.end(),
                      {program().string(), "--bundle", bundle().string(), "--headless", "1280x720",
                       "--frames", "60", "--every", "60", "--out", frames().string()});
        return before;
    }

    // A start with the address space limited when asked (setrlimit in the child, as prlimit
    // --as does).
    Measured start(std::optional<rlim_t> addressSpace = std::nullopt) const {
        return host::testing::runMeasured(startCommand(), scratch.path() / "release.txt",
                                          [addressSpace] {
                                              if (!addressSpace)
                                                  return;
                                              const rlimit limit{*addressSpace, *addressSpace};
                                              if (::setrlimit(RLIMIT_AS, &limit) != 0)
                                                  _exit(126);
                                          });
    }
};

// A start that reads the textures from the cache peaks no higher than the one that built them
// (each slice file's pages go back as its pieces are uploaded). The bound is 1.1 times it,
// far from the 1.47 of a read that kept the files mapped beside the textures, and above the
// 0.95 measured, so that the noise of a loaded machine (a few per cent) does not trip it.
TEST_F(ReleaseDrill, AWarmStartPeaksNoHigherThanTheColdStartThatBuiltTheCache) {
    const auto cold = start();
    ASSERT_EQ(cold.status, std::optional<int>(0)) << cold.log;
    ASSERT_EQ(occurrences(cold.log, "Generating cached textures for NotoEmoji"), 1u) << cold.log;
    const auto warm = start();
    ASSERT_EQ(warm.status, std::optional<int>(0)) << warm.log;
    ASSERT_EQ(occurrences(warm.log, "Loading cached textures for NotoEmoji"), 1u) << warm.log;
    EXPECT_EQ(occurrences(warm.log, "Generating cached textures"), 0u) << warm.log;
    EXPECT_LE(static_cast<double>(warm.peakKilobytes), 1.1 * cold.peakKilobytes)
        << "cold " << cold.peakKilobytes / 1024 << " MiB, warm " << warm.peakKilobytes / 1024
        << " MiB";
}

// Address-space limits from 1 GiB to about the program's own peak: where the start
// runs out depends on the limit (the shader compiler, the textures, a slice file's mapping, a
// thread), the outcome must not. A want of memory is no damage: the cache stays as it is,
// crash flag included; the program runs on or ends with one line and status 1, never on a
// signal; and the next start with enough memory reads the cache warm.
TEST_F(ReleaseDrill, ALowMemoryLimitLeavesAValidCacheAsItWasAndEndsWithOneLine) {
    const auto built = start();
    ASSERT_EQ(built.status, std::optional<int>(0)) << built.log;
    const auto stored = filesAsStored(cacheDir());
    ASSERT_TRUE(stored.contains("sNotoEmoji_texture1.bin")) << built.log;
    const rlim_t mebibyte = 1 << 20;
    const rlim_t limits[] = {1024 * mebibyte, 1536 * mebibyte, 2048 * mebibyte, 2560 * mebibyte,
                             2816 * mebibyte, 3072 * mebibyte, 3328 * mebibyte};
    const auto expectOneEnd = [&](const Measured& run, const std::string& what) {
        EXPECT_EQ(run.signal, 0) << what << "\n" << run.log;
        ASSERT_TRUE(run.status == 0 || run.status == 1) << what << "\n" << run.log;
        EXPECT_EQ(occurrences(run.log, "; the program ends"), *run.status == 1 ? 1u : 0u)
            << what << "\n"
            << run.log;
    };
    std::size_t ended = 0;
    for (const rlim_t limit : limits) {
        const auto what = "warm under " + std::to_string(limit / mebibyte) + " MiB";
        const auto limited = start(limit);
        expectOneEnd(limited, what);
        ended += limited.status == 1;
        for (const char* fault : {"damaged", "Cleaaring cached texture data files",
                                  "Generating cached textures for NotoEmoji"})
            EXPECT_EQ(occurrences(limited.log, fault), 0u) << what << ": " << fault << "\n"
                                                           << limited.log;
        EXPECT_LE(occurrences(limited.log, "cannot be read now"), 1u) << what << "\n"
                                                                      << limited.log;
        EXPECT_EQ(filesAsStored(cacheDir()), stored) << what << "\n" << limited.log;
        EXPECT_EQ(readWholeFile(preferences() / "floxwyn.plist").find("CrashedOnCacheAccess"),
                  std::string::npos)
            << what;
    }
    // A gibibyte is far below what a start needs: that one at least ends.
    EXPECT_GE(ended, 1u);
    const auto after = start();
    ASSERT_EQ(after.status, std::optional<int>(0)) << after.log;
    EXPECT_EQ(occurrences(after.log, "Loading cached textures for NotoEmoji"), 1u) << after.log;
    for (const char* rebuild : {"Generating cached textures", "Crash on last cache read",
                                "Cleaaring cached texture data files", "damaged"})
        EXPECT_EQ(occurrences(after.log, rebuild), 0u) << rebuild << "\n" << after.log;
    EXPECT_EQ(filesAsStored(cacheDir()), stored);

    // Cold: ended with one line or built whole; what a stop left is never read as good.
    for (const rlim_t limit : limits) {
        const auto what = "cold under " + std::to_string(limit / mebibyte) + " MiB";
        fs::remove_all(scratch.path() / "cache");
        const auto limited = start(limit);
        expectOneEnd(limited, what);
        const auto next = start();
        ASSERT_EQ(next.status, std::optional<int>(0)) << what << "\n" << next.log;
        for (const char* fault : {"damaged", "Crash on last cache read"})
            EXPECT_EQ(occurrences(next.log, fault), 0u) << what << ": " << fault << "\n"
                                                        << next.log;
        EXPECT_EQ(occurrences(next.log, "Loading cached textures for NotoEmoji") +
                      occurrences(next.log, "Generating cached textures for NotoEmoji"),
                  1u)
            << what << "\n"
            << next.log;
    }
}

// First starts (no GPU shader cache yet) whose cache folder, $XDG_CACHE_HOME, is a file system
// of its own, mounted and filled in a mount namespace of the run's own, which the mount goes
// with. Not as root, the namespace is a user namespace's too: it mounts a tmpfs, but no ext4
// image (a loop device needs root).
class FullDiskDrill : public ReleaseDrill {
protected:
    void SetUp() override {
        ReleaseDrill::SetUp();
        if (HasFatalFailure())
            return;
        if (::geteuid() == 0)
            namespaces_ = {"/usr/bin/unshare", "--mount"};
        else if (host::testing::runProgram("/usr/bin/unshare", "--map-root-user --mount true")
                     .status == 0)
            namespaces_ = {"/usr/bin/unshare", "--map-root-user", "--mount"};
        else
            GTEST_SKIP() << "NOT RUN: no file system can be mounted for the full-disk starts "
                            "(not root, and unshare --map-root-user --mount fails)";
        fs::create_directories(cacheMount());
    }

    // $XDG_CACHE_HOME of the runs, where their file system is mounted.
    fs::path cacheMount() const { return scratch.path() / "cache"; }

    static std::string tmpfs(const char* size) {
        return std::string("mount -t tmpfs -o size=") + size + " tmpfs";
    }

    // A new 16 MiB ext4 file system in an image file, and the command that mounts it.
    std::string newExt4() const {
        const fs::path image = scratch.path() / "ext4.img";
        const std::string path = image.string();
        const auto made = host::testing::runProgram(
            "/bin/sh", "-c " + host::testing::quoted("PATH=$PATH:/usr/sbin:/sbin; rm -f " + path +
                                                     " && truncate -s 16M " + path +
                                                     " && mkfs.ext4 -q -F " + path));
        EXPECT_EQ(made.status, 0) << made.output;
        return "mount -o loop " + quoted(image);
    }

    // Shell lines that fill the mounted file system ("$0"): to its last block; and then the
    // room ext4 keeps for folders too, which folders take.
    static constexpr const char* toTheLastBlock = "cat /dev/zero >\"$0/filler\" 2>/dev/null\n";
    static std::string foldersToo() {
        return std::string(toTheLastBlock) +
               "mkdir \"$0/folders\" && i=0 && while mkdir \"$0/folders/$i\" 2>/dev/null; do "
               "i=$((i+1)); done\n";
    }
    // Leaving that much free, as an unprivileged writer counts it. Status 124: it cannot.
    static std::string leaving(std::uint64_t kib) {
        return "fallocate -l $(( $(stat -f -c '%a * %S' \"$0\") - " + std::to_string(kib * 1024) +
               " )) \"$0/filler\" || exit 124\n";
    }

    // A start with the cache folder mounted by the command and filled as asked. Status 125: the
    // mount failed. Measuring, the log ends with what the start wrote there, "wrote N KiB".
    Measured startOn(const std::string& mount, const std::string& fill,
                     bool measuring = false) const {
        const std::string free = "$(stat -f -c '%a * %S / 1024' \"$0\")";
        const std::string script =
            mount + " \"$0\" || { echo \"cannot mount $0\" >&2; exit 125; }\n" + fill +
            (measuring ? "before=$((" + free + "))\n\"$@\"\nstatus=$?\necho \"wrote $((before - " +
                             free + ")) KiB\" >&2\nexit $status\n"
                       : "exec \"$@\"\n");
        auto command = namespaces_;
        command.insert(command.end(), {"/bin/sh", "-c", script, cacheMount().string()});
        return host::testing::runMeasured(startCommand(command), scratch.path() / "release.txt");
    }

    // The test decides what Mesa's cache settings are.
    ScopedEnvironment disable{"MESA_SHADER_CACHE_DISABLE", std::nullopt};
    ScopedEnvironment olderDisable{"MESA_GLSL_CACHE_DISABLE", std::nullopt};
    ScopedEnvironment folder{"MESA_SHADER_CACHE_DIR", std::nullopt};
    ScopedEnvironment olderFolder{"MESA_GLSL_CACHE_DIR", std::nullopt};

private:
    std::vector<std::string> namespaces_;
};

constexpr const char* shaderCacheOff = "Mesa's shader cache is off for this run";

constexpr const char* textureCacheShort = "🍤 The texture cache of NotoEmoji is not written (the "
                                          "file system of ";

// Mesa maps the index of a new shader cache as a hole and writes through the mapping: on a full
// disk that ended the start by SIGBUS right after "Chosen GPU". Now the shader cache is off with
// one line, the texture cache costs its own one line, naming its cause, and the saver runs; a
// small file system with room for the shader cache (but not the textures) keeps it on. Where
// ext4's room for folders is taken too, the cache folder cannot be made: that is the line's
// cause (it was the listing that failed after it, "No such file or directory").
TEST_F(FullDiskDrill, AFirstStartOnAFullDiskCostsOneLinePerCacheAndNoSignal) {
    struct Row {
        const char* what;
        const char* tmpfsSize; // none: an ext4 image
        std::string fill;
        bool shaderCacheOff;
        std::string cause; // of the texture cache's line
    };
    const std::string notMade = "The cache folder " + cacheDir().string() +
                                " cannot be made (Couldn't create the folder “" +
                                cacheDir().parent_path().string() +
                                "”: No space left on device.); the disk cache is off.";
    const std::string versionNotWritten = "The cache version cannot be written to " +
                                          (cacheDir() / "cache_version.txt").string() +
                                          ": Couldn't write to the file “";
    const Row rows[] = {
        {"a filled 1 MiB tmpfs", "1m", toTheLastBlock, true, versionNotWritten},
        {"a filled 16 MiB ext4", nullptr, toTheLastBlock, true, textureCacheShort},
        {"a 16 MiB ext4 filled, its folders' room too", nullptr, foldersToo(), true, notMade},
        {"an empty 4 MiB tmpfs", "4m", "", false, textureCacheShort}};
    std::vector<std::string> notRun;
    for (const Row& row : rows) {
        if (!row.tmpfsSize && ::geteuid() != 0) {
            notRun.emplace_back(row.what);
            continue;
        }
        const auto run = startOn(row.tmpfsSize ? tmpfs(row.tmpfsSize) : newExt4(), row.fill);
        ASSERT_NE(run.status, std::optional<int>(125)) << row.what << "\n" << run.log;
        EXPECT_EQ(run.signal, 0) << row.what << "\n" << run.log;
        EXPECT_EQ(run.status, std::optional<int>(0)) << row.what << "\n" << run.log;
        EXPECT_EQ(occurrences(run.log, shaderCacheOff), row.shaderCacheOff ? 1u : 0u)
            << row.what << "\n"
            << run.log;
        EXPECT_EQ(occurrences(run.log, "the disk cache is off."), 1u) << row.what << "\n"
                                                                      << run.log;
        EXPECT_EQ(occurrences(run.log, row.cause), 1u) << row.what << "\n" << run.log;
        EXPECT_EQ(occurrences(run.log, "cannot be listed"), 0u) << row.what << "\n" << run.log;
        EXPECT_EQ(occurrences(run.log, "Ran 60 frames"), 1u) << row.what << "\n" << run.log;
        EXPECT_GT(visiblePixels(frames() / "display-1-frame-000060.png"), 500u) << row.what;
    }
    if (!notRun.empty())
        GTEST_SKIP() << "NOT RUN without root (a loop device mounts the image): " << notRun[0];
}

// A user's own settings of Mesa's cache on the same full disk: a folder of one's own is the one
// looked at, so one elsewhere keeps the cache on (Mesa writes it there) and one on the full disk
// is turned off all the same; a MESA_SHADER_CACHE_DISABLE of one's own is left to decide.
TEST_F(FullDiskDrill, AUsersOwnShaderCacheSettingsDecideOnAFullDisk) {
    const fs::path own = scratch.path() / "own-shaders";
    struct Row {
        const char* variable;
        std::string value;
        bool shaderCacheOff;
        bool writtenToOwn;
    };
    const Row rows[] = {{"MESA_SHADER_CACHE_DIR", own.string(), false, true},
                        {"MESA_GLSL_CACHE_DIR", own.string(), false, true},
                        {"MESA_SHADER_CACHE_DIR", (cacheMount() / "shaders").string(), true, false},
                        {"MESA_SHADER_CACHE_DISABLE", "true", false, false}};
    for (const Row& row : rows) {
        const std::string what = std::string(row.variable) + "=" + row.value;
        std::error_code error;
        fs::remove_all(own, error);
        fs::create_directories(own);
        const ScopedEnvironment user{row.variable, row.value};
        const auto run = startOn(tmpfs("1m"), toTheLastBlock);
        ASSERT_NE(run.status, std::optional<int>(125)) << what << "\n" << run.log;
        EXPECT_EQ(run.signal, 0) << what << "\n" << run.log;
        EXPECT_EQ(run.status, std::optional<int>(0)) << what << "\n" << run.log;
        EXPECT_EQ(occurrences(run.log, shaderCacheOff), row.shaderCacheOff ? 1u : 0u)
            << what << "\n"
            << run.log;
        EXPECT_EQ(fs::exists(own / "mesa_shader_cache" / "index"), row.writtenToOwn) << what;
        EXPECT_EQ(occurrences(run.log, "the disk cache is off."), 1u) << what << "\n" << run.log;
    }
}

// A first start writes the texture cache (336,000 KiB of slices for the style), its list and
// Mesa's shader cache. Where the free room lay just under that, the texture cache took the pages
// Mesa's index still needed after the start-up check had kept its cache on, and Mesa's next
// compile ended the start by SIGBUS (5 of 31 starts every 8 KiB from 200 KiB below to 40 above,
// those 16 to 48 KiB short). Now the texture cache is not written where it would leave Mesa's
// cache short of its room: each start runs, with that one line, and Mesa's cache stays on.
TEST_F(FullDiskDrill, AFirstStartJustShortOfWhatItWritesRunsWithoutTheTextureCache) {
    const auto large = startOn(tmpfs("400m"), "", true);
    ASSERT_EQ(large.status, std::optional<int>(0)) << large.log;
    ASSERT_EQ(occurrences(large.log, "the disk cache is off."), 0u) << large.log;
    const auto at = large.log.rfind("wrote ");
    ASSERT_NE(at, std::string::npos) << large.log;
    const std::uint64_t written = std::stoull(large.log.substr(at + 6));
    ASSERT_GT(written, 336'000u) << large.log;

    std::string outcomes;
    for (const int below : {200, 104, 64, 56, 48, 40, 32, 24, 16, 8, -40}) {
        const std::uint64_t room = written - below;
        const std::string what = std::to_string(room) + " KiB free";
        const auto run = startOn(tmpfs("400m"), leaving(room));
        ASSERT_NE(run.status, std::optional<int>(125)) << what << "\n" << run.log;
        ASSERT_NE(run.status, std::optional<int>(124)) << what << "\n" << run.log;
        EXPECT_EQ(run.signal, 0) << what << "\n" << run.log;
        EXPECT_EQ(run.status, std::optional<int>(0)) << what << "\n" << run.log;
        EXPECT_EQ(occurrences(run.log, "Ran 60 frames"), 1u) << what << "\n" << run.log;
        EXPECT_GT(visiblePixels(frames() / "display-1-frame-000060.png"), 500u) << what;
        EXPECT_EQ(occurrences(run.log, textureCacheShort), 1u) << what << "\n" << run.log;
        EXPECT_EQ(occurrences(run.log, "the disk cache is off."), 1u) << what << "\n" << run.log;
        EXPECT_EQ(occurrences(run.log, shaderCacheOff), 0u) << what << "\n" << run.log;
        outcomes += "  " + what + ": " +
                    (run.signal != 0 ? "signal " + std::to_string(run.signal)
                                     : "status " + std::to_string(run.status.value_or(-1))) +
                    "\n";
    }
    std::printf("A first start wrote %llu KiB; starts with less room or a little more:\n%s",
                static_cast<unsigned long long>(written), outcomes.c_str());
}

} // namespace
} // namespace floxwyn
