// A drill on the release program where no GPU device can be made: Mesa finds no driver, or the
// address space left is too small for one. Every mode, headless or on an X display, ends with one
// line that says so and why, and status 1; the saver's own stop for want of a device (an abort)
// is never reached.

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/InstallSupport.hpp"
#include "host/XvfbSupport.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "saver/module/StoredSettings.hpp"
#include "support/Occurrences.hpp"

namespace floxwyn::host {
namespace {

namespace fs = std::filesystem;
using floxwyn::testing::occurrences;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;
using testing::releaseTree;

constexpr rlim_t mebibyte = rlim_t{1} << 20;

class NoGpuDeviceDrill : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code error;
        ASSERT_TRUE(fs::is_regular_file(program(), error) && fs::is_directory(bundle(), error))
            << "no release program and bundle in " << releaseTree()
            << "; build them first (scripts/test does)";
        floxwyn::testing::storeSettings(scratch.path() / "config",
                                        {{"repertoryCode", std::string("GooseVerySimple")}});
    }

    fs::path program() const { return releaseTree() / "src" / "host" / "floxwyn"; }
    fs::path bundle() const { return releaseTree() / "bundles" / "Floxwyn_Nimb.saver"; }

    // The program with the bundle and `arguments`, under the address-space limit when one is given.
    testing::MeasuredRun start(const std::vector<std::string>& arguments,
                               std::optional<rlim_t> limit = std::nullopt) const {
        std::vector<std::string> all{program().string(), "--bundle", bundle().string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return testing::runMeasured(
            all, scratch.path() / "log.txt",
            [limit] {
                if (!limit)
                    return;
                const rlimit addressSpace{*limit, *limit};
                if (::setrlimit(RLIMIT_AS, &addressSpace) != 0)
                    _exit(126);
            },
            std::chrono::seconds(60));
    }

    ScratchFolder scratch;
    ScopedEnvironment configHome{"XDG_CONFIG_HOME", (scratch.path() / "config").string()};
    ScopedEnvironment cacheHome{"XDG_CACHE_HOME", (scratch.path() / "cache").string()};
};

struct Mode {
    std::string name;
    std::vector<std::string> arguments;
};

// Every mode, the X ones on a virtual display of their own.
std::vector<Mode> everyMode(const fs::path& frames) {
    return {
        {"headless", {"--headless", "640x360", "--frames", "30"}},
        {"headless with --out",
         {"--headless", "640x360", "--frames", "30", "--out", frames.string()}},
        {"--window", {"--window", "640x360", "--frames", "30"}},
        {"--fullscreen", {"--fullscreen", "--frames", "30"}},
        {"--root", {"--root", "--frames", "30"}},
        {"--configure", {"--configure", "--frames", "30"}},
    };
}

TEST_F(NoGpuDeviceDrill, WithNoDriverToLoadEveryModeEndsWithOneLine) {
    testing::VirtualX x("1280x720");
    ASSERT_NE(x.display(), nullptr) << "no Xvfb";
    ScopedEnvironment display{"DISPLAY", x.name()};
    ScopedEnvironment drivers{"LIBGL_DRIVERS_PATH", "/nonexistent"};
    for (const Mode& mode : everyMode(scratch.path() / "frames")) {
        const auto run = start(mode.arguments);
        EXPECT_EQ(run.signal, 0) << mode.name << "\n" << run.log;
        EXPECT_EQ(run.status, std::optional<int>(1)) << mode.name << "\n" << run.log;
        EXPECT_EQ(occurrences(run.log, "floxwyn: no GPU device: eglInitialize failed (no driver "
                                       "could be loaded); the program ends\n"),
                  1u)
            << mode.name << "\n"
            << run.log;
        EXPECT_EQ(occurrences(run.log, "floxwyn: "), 1u) << mode.name << "\n" << run.log;
        EXPECT_EQ(occurrences(run.log, "Fatal error"), 0u) << mode.name << "\n" << run.log;
    }
}

// From 100 MiB (less does not load the program's libraries) to where the device is made: each
// start ends with one line (for want of memory: fonts, device, saver), and a line for the device
// names the want of memory.
TEST_F(NoGpuDeviceDrill, UnderAddressSpaceLimitsAStartEndsWithOneLineNeverOnASignal) {
    testing::VirtualX x("1280x720");
    ASSERT_NE(x.display(), nullptr) << "no Xvfb";
    ScopedEnvironment display{"DISPLAY", x.name()};
    for (const Mode& mode : {Mode{"headless", {"--headless", "640x360", "--frames", "30"}},
                             Mode{"--window", {"--window", "640x360", "--frames", "30"}}}) {
        std::size_t withoutDevice = 0;
        bool deviceMadeAtTheTop = false;
        // Every 4 MiB: fontconfig's first matches, the driver's libraries and the saver's set-up
        // each find their room or not within a few MiB.
        for (rlim_t limit = 100; limit <= 600; limit += limit < 500 ? 4 : 100) {
            const auto what = mode.name + " under " + std::to_string(limit) + " MiB";
            const auto run = start(mode.arguments, limit * mebibyte);
            const bool noDevice = occurrences(run.log, "floxwyn: no GPU device: ") == 1;
            std::printf("%s: %s\n", what.c_str(),
                        run.signal != 0   ? ("signal " + std::to_string(run.signal)).c_str()
                        : noDevice        ? "no GPU device, one line"
                        : run.status == 1 ? "ended with one line"
                                          : "ran");
            EXPECT_EQ(run.signal, 0) << what << "\n" << run.log;
            ASSERT_TRUE(run.status == 0 || run.status == 1) << what << "\n" << run.log;
            EXPECT_EQ(occurrences(run.log, "; the program ends\n"), *run.status == 1 ? 1u : 0u)
                << what << "\n"
                << run.log;
            EXPECT_EQ(occurrences(run.log, "Fatal error"), 0u) << what << "\n" << run.log;
            if (noDevice) {
                ++withoutDevice;
                EXPECT_NE(run.log.find("(too little memory); the program ends"), std::string::npos)
                    << what << "\n"
                    << run.log;
            }
            if (limit == 600)
                deviceMadeAtTheTop =
                    !noDevice && run.log.find("No GPU device") == std::string::npos;
        }
        EXPECT_GT(withoutDevice, 0u) << mode.name << ": no limit left the start without a device";
        EXPECT_TRUE(deviceMadeAtTheTop) << mode.name << ": the sweep ends below the device";
    }
}

} // namespace
} // namespace floxwyn::host
