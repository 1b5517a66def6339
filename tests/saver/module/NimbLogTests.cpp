// The release program's log as a user keeps it (a terminal, the file xscreensaver's line sends
// it to): a saver that pauses does not flood it, and no other line is lost.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/SaverTestSupport.hpp"
#include "platform/foundation/ScratchFolder.hpp"

namespace floxwyn {
namespace {

namespace fs = std::filesystem;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::size_t linesHolding(const std::vector<std::string>& lines, const std::string& text) {
    std::size_t n = 0;
    for (const auto& line : lines)
        n += line.find(text) != std::string::npos;
    return n;
}

// The release program headless on settings of its own (the entries of the settings file's
// dictionary), with the log as a user has it: the default filter.
struct ReleaseRun {
    std::optional<int> status;
    std::string log;
};

ReleaseRun runRelease(const std::string& settings, const std::vector<std::string>& arguments) {
    const fs::path tree(FLOXWYN_RELEASE_TREE);
    const fs::path program = tree / "src/host/floxwyn";
    const fs::path bundle = tree / "bundles/Floxwyn_Nimb.saver";
    if (!fs::is_regular_file(program) || !fs::is_directory(bundle)) {
        ADD_FAILURE() << "no release program at " << program
                      << "; build it first (scripts/test does)";
        return {};
    }
    ScratchFolder scratch;
    const fs::path preferences = scratch.path() / "config" / "floxwyn" / "preferences";
    fs::create_directories(preferences);
    std::ofstream(preferences / "com.floxwyn.Nimb.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "<key>buildNumber</key><integer>48</integer>\n"
        << settings << "</dict>\n</plist>\n";
    ScopedEnvironment config{"XDG_CONFIG_HOME", (scratch.path() / "config").string()};
    ScopedEnvironment cache{"XDG_CACHE_HOME", (scratch.path() / "cache").string()};
    ScopedEnvironment level{"FLOXWYN_LOG_LEVEL", std::nullopt};
    ScopedEnvironment reveal{"FLOXWYN_LOG_PRIVATE", std::nullopt};
    std::vector<std::string> command{program.string(), "--bundle", bundle.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto run = host::testing::runMeasured(command, scratch.path() / "log.txt");
    return {run.status, run.log};
}

// "Random" drawing only from Speckle gives Speckle's random settings: a 5 s scene, then a 10 s
// pause in which the easel skips every frame (60 a second), each skip a default-level line. A
// quarter of a minute holds that one pause: its frames are consecutive, so the first skip line
// and the counts after it must add up to the frames from the first to the last one named.
TEST(ReleaseLog, APausingSaverLogsItsSkippedFramesInAFewLinesAndEveryOtherLine) {
    const auto run = runRelease("<key>repertoryCode</key><string>Random</string>\n"
                                "<key>selectedCodesForRandomSaver</key><array><string>Speckle"
                                "</string></array>\n",
                                {"--headless", "1280x720", "--frames", "450"});
    ASSERT_EQ(run.status, std::optional<int>(0)) << run.log;
    const auto lines = linesOf(run.log);

    long firstFrame = -1;
    long lastFrame = -1;
    long represented = 0;
    std::size_t skipLines = 0;
    for (const auto& line : lines) {
        const auto at = line.find("Skipping frame #");
        if (at == std::string::npos)
            continue;
        ++skipLines;
        long frame = -1;
        long repeats = 0;
        const std::string rest = line.substr(at);
        ASSERT_GE(std::sscanf(rest.c_str(), "Skipping frame #%ld (repeated %ld", &frame, &repeats),
                  1)
            << line;
        represented += rest.find(" (repeated ") == std::string::npos ? 1 : repeats;
        if (firstFrame < 0)
            firstFrame = frame;
        lastFrame = frame;
    }
    EXPECT_GE(skipLines, 2u) << run.log;
    EXPECT_LE(skipLines, 20u) << run.log;
    EXPECT_EQ(represented, lastFrame - firstFrame + 1) << run.log;
    EXPECT_GE(lastFrame - firstFrame, 60) << "the pause was not seen\n" << run.log;

    // Nothing else repeats here: every other line is shown as it came.
    EXPECT_EQ(linesHolding(lines, " (repeated "), skipLines - 1) << run.log;
    for (const char* once : {"Floxwyn Nimb started", "Emoji database: 3360 rows", "Chosen GPU: ",
                             "Next up saver \"Speckle\"", "startAnim", "Ran 450 frames", "stopAnim",
                             "Sacks for NotoEmoji", "Sacks for Twemoji"})
        EXPECT_EQ(linesHolding(lines, once), 1u) << once << "\n" << run.log;
    EXPECT_EQ(linesHolding(lines, " deinit "), 2u) << run.log;
}

// A grid saver sprinkling its emoji fills the grid at many steps, each full step an info line
// naming its range; the ranges differ only in their numbers, so the fold takes them.
TEST(ReleaseLog, AGridSaverSprinklingLogsItsFullStepsInAFewLines) {
    const auto run = runRelease("<key>repertoryCode</key><string>UnicodeSubcategories</string>\n"
                                "<key>ssld_UnicodeSubcategories_mode</key><integer>2</integer>\n",
                                {"--headless", "640x360", "--frames", "900"});
    ASSERT_EQ(run.status, std::optional<int>(0)) << run.log;
    const auto lines = linesOf(run.log);
    std::size_t shown = 0;
    long represented = 0;
    for (const auto& line : lines) {
        const auto at = line.find("matrix is full: range=");
        if (at == std::string::npos)
            continue;
        ++shown;
        long repeats = 1;
        if (const auto count = line.find(" (repeated "); count != std::string::npos)
            repeats = std::strtol(line.c_str() + count + 11, nullptr, 10);
        represented += repeats;
    }
    // 30 s: the first line, one count every 10 s and the one written at the end.
    EXPECT_GE(shown, 2u) << run.log;
    EXPECT_LE(shown, 5u) << run.log;
    EXPECT_GT(represented, static_cast<long>(shown)) << "no full step was folded\n" << run.log;
}

} // namespace
} // namespace floxwyn
