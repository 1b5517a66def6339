// Drills on the release program with pictures of one's own of 8000 x 8000 pixels in a copy of
// the bundle: they cost a cold start little more memory than the shipped ones; on one CPU the
// pictures are drawn one at a time; under a memory limit a build ends with one line, leaving no
// file of its own, or writes the cache an unlimited one writes.

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/InstallSupport.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/ImageIO.hpp"
#include "saver/module/StoredSettings.hpp"
#include "support/AllowedCpus.hpp"

namespace floxwyn::host {
namespace {

namespace fs = std::filesystem;
using floxwyn::testing::allowedCpus;
using plat::testing::readWholeFile;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;
using testing::releaseTree;

constexpr std::size_t side = 8000;
constexpr std::size_t slicePixels = 160;
constexpr double MiB = 1024.0 * 1024.0;

// Magenta above, cyan below: a simple picture, which compresses well.
void writeLargePicture(const fs::path& path) {
    std::vector<std::uint8_t> pixels(side * side * 4, 255);
    for (std::size_t i = 0; i < side * side; ++i)
        pixels[i * 4 + (i < side * side / 2 ? 1 : 0)] = 0;
    auto destination = plat::CGImageDestination::createWithURL(
        plat::URL::fileURLWithPath(path.string(), false), plat::kUTTypePNG, 1);
    ASSERT_NE(destination, nullptr);
    destination->addImage(plat::CGImage::fromPremultipliedRGBA(side, side, std::move(pixels)));
    ASSERT_TRUE(destination->finalize());
}

// The names of the files directly in a folder, sorted.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Whether two files hold the same bytes, compared a piece at a time: slice files are hundreds
// of megabytes.
bool sameBytes(const fs::path& a, const fs::path& b) {
    std::error_code error;
    if (fs::file_size(a, error) != fs::file_size(b, error) || error)
        return false;
    std::ifstream one(a, std::ios::binary), other(b, std::ios::binary);
    std::vector<char> x(1 << 20), y(1 << 20);
    while (one && other) {
        one.read(x.data(), static_cast<std::streamsize>(x.size()));
        other.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (one.gcount() != other.gcount() ||
            !std::equal(x.begin(), x.begin() + one.gcount(), y.begin()))
            return false;
    }
    return true;
}

// The files of a folder that differ from those of the reference folder, or that only one of
// them holds.
std::vector<std::string> differingFiles(const fs::path& folder, const fs::path& reference) {
    const auto names = namesIn(folder), referenceNames = namesIn(reference);
    std::vector<std::string> differing;
    std::set_symmetric_difference(names.begin(), names.end(), referenceNames.begin(),
                                  referenceNames.end(), std::back_inserter(differing));
    for (const auto& name : names)
        if (std::binary_search(referenceNames.begin(), referenceNames.end(), name) &&
            !sameBytes(folder / name, reference / name))
            differing.push_back(name);
    return differing;
}

struct Start {
    std::optional<int> status; // of a normal end
    int signal = 0;            // that ended it otherwise
    double peakMiB = 0;        // the peak resident memory
    double seconds = 0;
    std::string log;
};

class LargePicturesDrill : public ::testing::Test {
protected:
    fs::path program() const { return releaseTree() / "src" / "host" / "floxwyn"; }
    fs::path builtBundle() const { return releaseTree() / "bundles" / "Floxwyn_Nimb.saver"; }
    fs::path cacheDir() const { return scratch.path() / "cache" / "floxwyn" / "com.floxwyn.Nimb"; }

    // The built bundle as links, the shipped pictures kept.
    fs::path copyBundle(const std::string& name) const {
        const fs::path copy = scratch.path() / name / "Floxwyn_Nimb.saver";
        testing::linkedCopy(builtBundle(), copy);
        return copy;
    }

    // A cold start (no cache) of the release program, on the given CPUs alone when some are
    // given, with the address space limited when asked (setrlimit in the child, as prlimit --as
    // does).
    Start coldStart(const fs::path& bundle, const std::vector<int>& cpus = {},
                    std::optional<rlim_t> addressSpace = std::nullopt) const {
        std::error_code error;
        fs::remove_all(scratch.path() / "cache", error);
        fs::remove_all(scratch.path() / "frames", error);
        const auto measured = testing::runMeasured(
            {program().string(), "--bundle", bundle.string(), "--headless", "320x240", "--frames",
             "3", "--every", "30", "--out", (scratch.path() / "frames").string()},
            scratch.path() / "log.txt", [&cpus, addressSpace] {
                if (!cpus.empty()) {
                    cpu_set_t set;
                    CPU_ZERO(&set);
                    for (const int cpu : cpus)
                        CPU_SET(cpu, &set);
                    if (::sched_setaffinity(0, sizeof set, &set) != 0)
                        _exit(126);
                }
                if (addressSpace) {
                    const rlimit limit{*addressSpace, *addressSpace};
                    if (::setrlimit(RLIMIT_AS, &limit) != 0)
                        _exit(126);
                }
            });
        Start run;
        run.status = measured.status;
        run.signal = measured.signal;
        run.seconds = measured.seconds;
        run.peakMiB = static_cast<double>(measured.peakKilobytes) * 1024 / MiB;
        run.log = measured.log;
        return run;
    }

    // The centre pixel of a quarter (top or bottom) of the cached slice of an identifier.
    std::optional<std::array<std::uint8_t, 4>>
    cachedPixel(const std::string& brand, const std::string& identifier, bool top) const {
        const std::string list = readWholeFile(cacheDir() / ("s" + brand + "_textures.txt"));
        std::istringstream eids(list.substr(0, list.find('\n')));
        std::size_t position = 0;
        for (std::string eid; eids >> eid; ++position) {
            if (eid != identifier)
                continue;
            const auto file =
                cacheDir() / ("s" + brand + "_texture" + std::to_string(position / 1875) + ".bin");
            const std::size_t y = top ? slicePixels / 4 : slicePixels * 3 / 4;
            std::ifstream in(file, std::ios::binary);
            in.seekg(static_cast<std::streamoff>((position % 1875) * slicePixels * slicePixels * 4 +
                                                 (y * slicePixels + slicePixels / 2) * 4));
            std::array<char, 4> pixel{};
            if (!in.read(pixel.data(), 4))
                return std::nullopt;
            return std::array<std::uint8_t, 4>{
                static_cast<std::uint8_t>(pixel[0]), static_cast<std::uint8_t>(pixel[1]),
                static_cast<std::uint8_t>(pixel[2]), static_cast<std::uint8_t>(pixel[3])};
        }
        return std::nullopt;
    }

    // A copy of the bundle whose first ten Twemoji pictures of the cache's list (the list of a
    // build with the shipped ones) from a position on are 8000 x 8000 pixels, and those
    // identifiers.
    std::pair<fs::path, std::vector<std::string>> largeBundle(std::size_t from = 0) const {
        const fs::path large = copyBundle("large-" + std::to_string(from));
        const fs::path pictures =
            large / "Contents" / "Resources" / "EmojiAssets" / "Twemoji" / "160";
        const fs::path picture = scratch.path() / "large.png";
        writeLargePicture(picture);
        const std::string list = readWholeFile(cacheDir() / "sTwemoji_textures.txt");
        std::istringstream listed(list.substr(0, list.find('\n')));
        std::vector<std::string> replaced;
        std::size_t position = 0;
        for (std::string eid; replaced.size() < 10 && listed >> eid;) {
            if (position++ < from || !fs::is_regular_file(pictures / (eid + ".png")))
                continue;
            fs::remove(pictures / (eid + ".png"));
            fs::create_hard_link(picture, pictures / (eid + ".png"));
            replaced.push_back(eid);
        }
        EXPECT_EQ(replaced.size(), 10u) << list.substr(0, 200);
        return {large, replaced};
    }

    // One saver over the style whose pictures the drills replace.
    void storeSpeckleOnTwemoji() const {
        floxwyn::testing::storeSettings(scratch.path() / "config",
                                        {{"repertoryCode", std::string("Speckle")},
                                         {"multipleDisplayMode", 1L},
                                         {"effectChangeInterval", 36000L},
                                         {"ssld_Global_brandName", std::string("Twemoji")}});
    }

    bool releaseBuilt() const {
        std::error_code error;
        if (fs::is_regular_file(program(), error) && fs::is_directory(builtBundle(), error))
            return true;
        ADD_FAILURE() << "no release program and bundle in " << releaseTree()
                      << "; build them first (scripts/test does)";
        return false;
    }

    ScratchFolder scratch;
    ScopedEnvironment configHome{"XDG_CONFIG_HOME", (scratch.path() / "config").string()};
    ScopedEnvironment cacheHome{"XDG_CACHE_HOME", (scratch.path() / "cache").string()};
    ScopedEnvironment level{"FLOXWYN_LOG_LEVEL", "info"};
};

// The pictures are the first ten of the brand's list, so that the old draw, a whole decoded
// picture on each of the machine's cores, held them all at once.
TEST_F(LargePicturesDrill, TenPicturesOf8000PixelsCostLittleMoreThanTheShippedOnes) {
    ASSERT_TRUE(releaseBuilt());
    storeSpeckleOnTwemoji();
    const fs::path shipped = copyBundle("shipped");
    const Start before = coldStart(shipped);
    ASSERT_EQ(before.status, std::optional<int>(0)) << before.log;
    ASSERT_NE(before.log.find("Generating cached textures for Twemoji"), std::string::npos)
        << before.log;
    // Every CPU the test may use draws.
    EXPECT_NE(before.log.find(", " + std::to_string(allowedCpus().size()) + " side by side,"),
              std::string::npos)
        << before.log;

    const auto [large, replaced] = largeBundle();
    ASSERT_EQ(replaced.size(), 10u);

    const Start after = coldStart(large);
    ASSERT_EQ(after.status, std::optional<int>(0)) << after.log;
    EXPECT_EQ(after.log.find("Could not load"), std::string::npos) << after.log;
    std::printf("Peak resident memory of a cold start: shipped pictures %.0f MiB (%.1f s), with "
                "ten of 8000 x 8000 pixels %.0f MiB (%.1f s)\n",
                before.peakMiB, before.seconds, after.peakMiB, after.seconds);
    EXPECT_LT(after.peakMiB - before.peakMiB, 1024.0)
        << "shipped " << before.peakMiB << " MiB, large " << after.peakMiB << " MiB";
    // Each large picture was drawn into its slice whole, not left out.
    for (const auto& eid : replaced) {
        EXPECT_EQ(cachedPixel("Twemoji", eid, true),
                  (std::optional<std::array<std::uint8_t, 4>>{{255, 0, 255, 255}}))
            << eid;
        EXPECT_EQ(cachedPixel("Twemoji", eid, false),
                  (std::optional<std::array<std::uint8_t, 4>>{{0, 255, 255, 255}}))
            << eid;
    }

    // Started on one CPU, as taskset -c starts it, the program draws on one worker.
    const auto cpus = allowedCpus();
    ASSERT_FALSE(cpus.empty());
    const Start oneCpu = coldStart(shipped, {cpus.front()});
    ASSERT_EQ(oneCpu.status, std::optional<int>(0)) << oneCpu.log;
    EXPECT_NE(oneCpu.log.find(", 1 side by side,"), std::string::npos) << oneCpu.log;
}

// A cold build with the ten large pictures, on four CPUs (four-core machines are common;
// more CPUs draw more pictures at once), under address-space limits across the range where it
// runs short: each start either ends with one line and status 1, writing no cache file, or
// writes the very files an unlimited build writes. A picture short of memory for its drawing
// used to end with status 0, its slice holding the picture drawn before it, for good; an end
// with one line used to leave the build's partial slice files behind.
TEST_F(LargePicturesDrill, UnderAMemoryLimitABuildEndsWithOneLineOrWritesTheUnlimitedCache) {
    ASSERT_TRUE(releaseBuilt());
    storeSpeckleOnTwemoji();
    const Start listing = coldStart(copyBundle("shipped"));
    ASSERT_EQ(listing.status, std::optional<int>(0)) << listing.log;
    const auto [large, replaced] = largeBundle();
    ASSERT_EQ(replaced.size(), 10u);
    auto cpus = allowedCpus();
    ASSERT_FALSE(cpus.empty());
    cpus.resize(std::min<std::size_t>(cpus.size(), 4));

    const Start unlimited = coldStart(large, cpus);
    ASSERT_EQ(unlimited.status, std::optional<int>(0)) << unlimited.log;
    const fs::path reference = scratch.path() / "reference";
    fs::rename(cacheDir(), reference);
    ASSERT_TRUE(fs::is_regular_file(reference / "sTwemoji_textures.txt")) << unlimited.log;

    const rlim_t mebibyte = 1 << 20;
    const rlim_t limits[] = {1792 * mebibyte, 1920 * mebibyte, 1984 * mebibyte,
                             2048 * mebibyte, 2176 * mebibyte, 2560 * mebibyte};
    std::size_t ended = 0;
    std::string outcomes;
    for (const rlim_t limit : limits) {
        const std::string what = "under " + std::to_string(limit / mebibyte) + " MiB";
        const Start limited = coldStart(large, cpus, limit);
        EXPECT_EQ(limited.signal, 0) << what << "\n" << limited.log;
        ASSERT_TRUE(limited.status == 0 || limited.status == 1) << what << "\n" << limited.log;
        std::size_t lines = 0;
        for (auto at = limited.log.find("; the program ends"); at != std::string::npos;
             at = limited.log.find("; the program ends", at + 1))
            ++lines;
        if (*limited.status == 1) {
            ++ended;
            EXPECT_EQ(lines, 1u) << what << "\n" << limited.log;
            // Only the version: the end removed the build's temporaries (hundreds of megabytes
            // of partial slice files used to wait for the next start).
            for (const auto& name : namesIn(cacheDir())) {
                std::error_code error;
                EXPECT_EQ(name, "cache_version.txt")
                    << what << ": " << fs::file_size(cacheDir() / name, error) << " bytes";
            }
            const auto end = limited.log.rfind('\n', limited.log.size() - 2);
            outcomes += "  " + what + ": status 1, " +
                        limited.log.substr(end == std::string::npos ? 0 : end + 1);
        } else {
            EXPECT_EQ(lines, 0u) << what << "\n" << limited.log;
            const auto differing = differingFiles(cacheDir(), reference);
            EXPECT_EQ(differing, std::vector<std::string>{}) << what << "\n" << limited.log;
            outcomes += "  " + what + ": status 0, " +
                        (differing.empty() ? "the cache of an unlimited build\n"
                                           : std::to_string(differing.size()) +
                                                 " cache files not those of an unlimited build\n");
        }
    }
    std::printf("Cold builds with ten pictures of 8000 x 8000 pixels on %zu CPUs:\n%s", cpus.size(),
                outcomes.c_str());
    // The limits reach down to where a build runs short.
    EXPECT_GE(ended, 1u);

    // The pictures past the first slice file: the end comes with that file written whole and
    // the second begun (192 MB and some 43 MB stayed), and removes both.
    fs::remove_all(cacheDir());
    fs::create_directories(cacheDir());
    fs::copy_file(reference / "sTwemoji_textures.txt", cacheDir() / "sTwemoji_textures.txt");
    const auto late = largeBundle(2300).first;
    const Start lateEnd = coldStart(late, cpus, 1792 * mebibyte);
    EXPECT_EQ(lateEnd.signal, 0) << lateEnd.log;
    ASSERT_EQ(lateEnd.status, std::optional<int>(1)) << lateEnd.log;
    EXPECT_NE(lateEnd.log.find("out of memory in the texture build, at image 23"),
              std::string::npos)
        << lateEnd.log;
    EXPECT_EQ(namesIn(cacheDir()), std::vector<std::string>{"cache_version.txt"}) << lateEnd.log;
}

} // namespace
} // namespace floxwyn::host
