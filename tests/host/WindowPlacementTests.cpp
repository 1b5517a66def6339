// Where --window puts its window, on screens and monitors from a netbook's to a large one: in
// the middle of the main monitor and never larger than it, a log line saying when it was cut
// down.

#include <gtest/gtest.h>

// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <array>
#include <string>
#include <vector>

#include "host/SaverTestSupport.hpp"
#include "host/XvfbSupport.hpp"
#include "platform/foundation/ScratchFolder.hpp"

namespace floxwyn::host {
namespace {

using plat::testing::ScratchFolder;
using testing::endChild;
using testing::readLines;
using testing::spawn;
using testing::VirtualX;
using testing::waitFor;

using Monitor = testing::MonitorSpec;

// Runs the program once for each row of a table, on a fresh virtual X server each time, and
// compares what X and the logs report with the row. A row gives the screen, monitors, arguments
// and scale that go in, and the window frame, view line and cut-down flag expected back. The order
// matters: monitors are set before the program starts, the window is measured while it runs, and
// the checks come after it has ended.
struct Case {
    const char* what;
    const char* screen;
    // Empty leaves the server's own monitor, which covers the whole screen.
    std::vector<Monitor> monitors;
    std::vector<std::string> arguments;
    const char* scale;         // FLOXWYN_SCALE, or nullptr
    std::array<int, 4> window; // left, top, width, height in pixels
    const char* view;          // the test saver's line for its view
    bool cutDown;              // the log says the window was made smaller
};

// The first row shows the centring: 1280x720 leaves 640 by 360 pixels free on 1920x1080, and half
// of each gives left 320, top 180. At scale 2 the same default needs 2560x1440 pixels, so it is
// cut to 1920x1080, which the view sees as 960x540.
const Case cases[] = {
    {"the default size on a large screen",
     "1920x1080",
     {},
     {"--window"},
     nullptr,
     {320, 180, 1280, 720},
     "init 1 1280x720 preview=0",
     false},
    {"the default size on a netbook",
     "1024x600",
     {},
     {"--window"},
     nullptr,
     {0, 0, 1024, 600},
     "init 1 1024x600 preview=0",
     true},
    {"the default size on 800 x 600",
     "800x600",
     {},
     {},
     nullptr,
     {0, 0, 800, 600},
     "init 1 800x600 preview=0",
     true},
    {"a size that fits",
     "800x600",
     {},
     {"--window", "640x480"},
     nullptr,
     {80, 60, 640, 480},
     "init 1 640x480 preview=0",
     false},
    {"a size larger than the screen",
     "800x600",
     {},
     {"--window", "1920x1080"},
     nullptr,
     {0, 0, 800, 600},
     "init 1 800x600 preview=0",
     true},
    {"the primary monitor, not the screen",
     "2304x1024",
     {{"large", 0, 0, 1280, 1024, false}, {"netbook", 1280, 0, 1024, 600, true}},
     {"--window"},
     nullptr,
     {1280, 0, 1024, 600},
     "init 1 1024x600 preview=0",
     true},
    {"points, not pixels",
     "1920x1080",
     {},
     {"--window"},
     "2",
     {0, 0, 1920, 1080},
     "init 1 960x540 preview=0",
     true},
};

TEST(WindowPlacement, TheWindowOpensInTheMiddleOfTheMainMonitorAndNoLargerThanIt) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualX x(c.screen);
        // A skip returns from the whole test, so the rows after this one do not run either.
        if (!x.display())
            GTEST_SKIP() << "cannot start Xvfb";
        for (const auto& m : c.monitors)
            x.addMonitor(m);
        ScratchFolder scratch;
        const std::string logPath = (scratch.path() / "calls.log").string();
        const std::string outputPath = (scratch.path() / "output.txt").string();
        std::vector<std::string> arguments{FLOXWYN_PROGRAM, "--bundle", FLOXWYN_TEST_BUNDLE};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::vector<std::pair<std::string, std::string>> environment{
            {"DISPLAY", x.name()}, {"FLOXWYN_TEST_SAVER_LOG", logPath}};
        if (c.scale)
            environment.emplace_back("FLOXWYN_SCALE", c.scale);
        const pid_t program = spawn(arguments, environment, outputPath);
        ASSERT_GT(program, 0);
        const auto output = [&] {
            std::string text;
            for (const auto& line : readLines(outputPath))
                text += line + "\n";
            return text;
        };
        // The window, and the test saver's view in it.
        const auto viewLines = [&] {
            // The log also takes other calls, such as frames, so only lines that begin with "init
            // " are kept.
            std::vector<std::string> found;
            for (const auto& line : readLines(logPath))
                if (line.rfind("init ", 0) == 0)
                    found.push_back(line);
            return found;
        };
        // The window and the log line come from different processes, so both are awaited together,
        // for up to 20 seconds.
        const bool shown =
            waitFor([&] { return x.topLevelWindows().size() == 1 && !viewLines().empty(); });
        // Stays all zeros when nothing appeared, which matches no row.
        std::array<int, 4> window{};
        if (shown) {
            XWindowAttributes a{};
            // The parent of a top-level window is the root, so x and y are already screen pixels.
            if (XGetWindowAttributes(x.display(), x.topLevelWindows().front(), &a))
                window = {a.x, a.y, a.width, a.height};
        }
        const std::string text = output();
        // Ended before the log is read for the checks, so a second init line written at any time
        // in the run fails the comparison.
        endChild(program);
        EXPECT_TRUE(shown) << text;
        EXPECT_EQ(viewLines(), std::vector<std::string>{c.view}) << text;
        EXPECT_EQ(window, c.window) << text;
        EXPECT_EQ(text.find("is larger than the monitor") != std::string::npos, c.cutDown) << text;
    }
}

} // namespace
} // namespace floxwyn::host
