// A drill on the release program: starts under address-space limits (as `prlimit --as` sets
// them) from 100 MiB to 4 GiB, cold and warm, and every MiB over a span of glibc's thread arenas.
// Wherever the limit lets the start run out (the saver's set-up, the GPU, the texture build, the
// font machinery, the first frames), it ends with one line and status 1 or runs on; never on a
// signal.

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "host/InstallSupport.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "saver/module/StoredSettings.hpp"
#include "support/AllowedCpus.hpp"
#include "support/FilesAsStored.hpp"
#include "support/Occurrences.hpp"

namespace floxwyn::host {
namespace {

namespace fs = std::filesystem;
using floxwyn::testing::filesAsStored;
using floxwyn::testing::occurrences;
using plat::testing::readWholeFile;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;
using testing::releaseTree;

constexpr rlim_t mebibyte = rlim_t{1} << 20;

class AddressSpaceSweep : public ::testing::Test {
protected:
    fs::path program() const { return releaseTree() / "src" / "host" / "floxwyn"; }
    fs::path bundle() const { return releaseTree() / "bundles" / "Floxwyn_Nimb.saver"; }
    fs::path cacheDir() const { return scratch.path() / "cache" / "floxwyn" / "com.floxwyn.Nimb"; }

    // A headless start of one GPU saver over two seconds, on the given CPUs, under the limit
    // when one is given.
    testing::MeasuredRun start(std::optional<rlim_t> limit = std::nullopt) const {
        std::error_code error;
        fs::remove_all(scratch.path() / "frames", error);
        const std::vector<int> cpus = pinned;
        return testing::runMeasured({program().string(), "--bundle", bundle().string(),
                                     "--headless", "1280x720", "--frames", "60", "--every", "60",
                                     "--out", (scratch.path() / "frames").string()},
                                    scratch.path() / "log.txt", [cpus, limit] {
                                        cpu_set_t set;
                                        CPU_ZERO(&set);
                                        for (const int cpu : cpus)
                                            CPU_SET(cpu, &set);
                                        if (::sched_setaffinity(0, sizeof set, &set) != 0)
                                            _exit(126);
                                        if (!limit)
                                            return;
                                        const rlimit addressSpace{*limit, *limit};
                                        if (::setrlimit(RLIMIT_AS, &addressSpace) != 0)
                                            _exit(126);
                                    });
    }

    void storeTheSettings() const {
        floxwyn::testing::storeSettings(scratch.path() / "config",
                                        {{"repertoryCode", std::string("GooseVerySimple")},
                                         {"multipleDisplayMode", 1L},
                                         {"effectChangeInterval", 36000L}});
    }

    // Status 0, or 1 with one "; the program ends" line; never a signal.
    void expectOneEnd(const testing::MeasuredRun& run, const std::string& what) {
        const std::string outcome = run.signal != 0   ? "signal " + std::to_string(run.signal)
                                    : run.status == 0 ? "ran"
                                    : run.status == 1 ? "ended with one line"
                                                      : "another end";
        std::printf("%s: %s\n", what.c_str(), outcome.c_str());
        ++outcomes[run.signal != 0 ? "signal" : outcome];
        EXPECT_EQ(run.signal, 0) << what << "\n" << run.log;
        ASSERT_TRUE(run.status == 0 || run.status == 1) << what << "\n" << run.log;
        EXPECT_EQ(occurrences(run.log, "; the program ends"), *run.status == 1 ? 1u : 0u)
            << what << "\n"
            << run.log;
    }

    void printOutcomes() {
        std::printf("Outcomes: %zu ran, %zu ended with one line, %zu on a signal\n",
                    outcomes["ran"], outcomes["ended with one line"], outcomes["signal"]);
    }

    bool haveTheProgram() const {
        std::error_code error;
        return fs::is_regular_file(program(), error) && fs::is_directory(bundle(), error);
    }

    std::map<std::string, std::size_t> outcomes;
    ScratchFolder scratch;
    ScopedEnvironment configHome{"XDG_CONFIG_HOME", (scratch.path() / "config").string()};
    ScopedEnvironment cacheHome{"XDG_CACHE_HOME", (scratch.path() / "cache").string()};
    ScopedEnvironment level{"FLOXWYN_LOG_LEVEL", "info"};
    // Four CPUs (or fewer, when the test has fewer): the program's workers and the software
    // renderer's threads follow the CPUs it may use, and with them the address space a start
    // needs, so the limits below cross the same stages of the start on any machine.
    std::vector<int> pinned = [] {
        auto cpus = floxwyn::testing::allowedCpus();
        if (cpus.size() > 4)
            cpus.resize(4);
        return cpus;
    }();
};

// Limits from 100 MiB (the fonts' set-up, the GPU device, the saver's) to 4 GiB, every 256 MiB
// from 768 MiB up to 2 GiB, then every 16 MiB in the 256 MiB below the lowest of them at which
// a cold start ran: there the texture build fits and what comes after it (the first text, the
// first frames) finds the address space all but full.
TEST_F(AddressSpaceSweep, AStartUnderAnyLimitEndsWithOneLineOrRunsOnNeverOnASignal) {
    std::error_code error;
    ASSERT_TRUE(haveTheProgram()) << "no release program and bundle in " << releaseTree()
                                  << "; build them first (scripts/test does)";
    ASSERT_FALSE(pinned.empty());
    storeTheSettings();

    std::vector<rlim_t> limits;
    for (rlim_t limit = 100; limit < 600; limit += 25)
        limits.push_back(limit * mebibyte);
    for (const rlim_t limit : {600, 768, 1024, 1280, 1536, 1792, 2048, 2560, 3072, 4096})
        limits.push_back(limit * mebibyte);
    const auto coldUnder = [&](rlim_t limit) {
        fs::remove_all(scratch.path() / "cache", error);
        const auto run = start(limit);
        expectOneEnd(run, "cold under " + std::to_string(limit / mebibyte) + " MiB");
        return run.status == 0;
    };
    std::optional<rlim_t> lowestThatRan;
    for (const rlim_t limit : limits)
        if (coldUnder(limit) && !lowestThatRan)
            lowestThatRan = limit;
    ASSERT_TRUE(lowestThatRan) << "no cold start ran under 4 GiB";
    for (rlim_t limit = *lowestThatRan - 240 * mebibyte; limit < *lowestThatRan;
         limit += 16 * mebibyte) {
        coldUnder(limit);
        limits.push_back(limit);
    }

    // Warm: the same limits over a cache built without one, which stays as it was.
    fs::remove_all(scratch.path() / "cache", error);
    const auto built = start();
    ASSERT_EQ(built.status, std::optional<int>(0)) << built.log;
    const auto stored = filesAsStored(cacheDir());
    ASSERT_TRUE(stored.contains("sNotoEmoji_texture1.bin")) << built.log;
    for (const rlim_t limit : limits) {
        const auto what = "warm under " + std::to_string(limit / mebibyte) + " MiB";
        const auto run = start(limit);
        expectOneEnd(run, what);
        EXPECT_EQ(occurrences(run.log, "Generating cached textures"), 0u) << what << "\n"
                                                                          << run.log;
        EXPECT_EQ(filesAsStored(cacheDir()), stored) << what << "\n" << run.log;
        // Nor is the next start told to distrust it.
        EXPECT_EQ(
            readWholeFile(scratch.path() / "config" / "floxwyn" / "preferences" / "floxwyn.plist")
                .find("CrashedOnCacheAccess"),
            std::string::npos)
            << what;
    }
    printOutcomes();
}

// Pango matches a font on threads of its own, each with a malloc arena of 64 MiB, and
// fontconfig does not check its allocations: a limit that leaves a match just short of room
// crashed it, in windows about 1 MiB wide every 64 MiB. Every MiB over one such span, cold and
// warm, with the software renderer on three threads (as a smaller machine has it).
TEST_F(AddressSpaceSweep, EveryMebibyteOverAnArenaSpanEndsWithOneLineOrRunsOn) {
    ASSERT_TRUE(haveTheProgram()) << "no release program and bundle in " << releaseTree()
                                  << "; build them first (scripts/test does)";
    ASSERT_FALSE(pinned.empty());
    storeTheSettings();
    ScopedEnvironment renderThreads{"LP_NUM_THREADS", "3"};
    std::error_code error;
    const auto built = start();
    ASSERT_EQ(built.status, std::optional<int>(0)) << built.log;
    const auto stored = filesAsStored(cacheDir());
    for (rlim_t limit = 840; limit <= 904; ++limit) {
        const auto what = "warm under " + std::to_string(limit) + " MiB";
        const auto run = start(limit * mebibyte);
        expectOneEnd(run, what);
        EXPECT_EQ(filesAsStored(cacheDir()), stored) << what << "\n" << run.log;
    }
    for (rlim_t limit = 840; limit <= 904; ++limit) {
        fs::remove_all(scratch.path() / "cache", error);
        expectOneEnd(start(limit * mebibyte), "cold under " + std::to_string(limit) + " MiB");
    }
    printOutcomes();
}

} // namespace
} // namespace floxwyn::host
