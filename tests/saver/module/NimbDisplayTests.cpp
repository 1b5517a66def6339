// The floxwyn program with the Floxwyn_Nimb bundle, full screen on two monitors of a virtual X
// server of the test's own.

// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
// clang-format on

#include <string>

#include "host/SaverTestSupport.hpp"
#include "host/XvfbSupport.hpp"
#include "platform/foundation/ScratchFolder.hpp"

namespace floxwyn {
namespace {

using floxwyn::host::testing::endChild;
using floxwyn::host::testing::readLines;
using floxwyn::host::testing::spawn;
using floxwyn::host::testing::VirtualX;
using floxwyn::host::testing::waitFor;
using floxwyn::host::testing::waitForExit;
using plat::testing::ScratchFolder;

TEST(NimbDisplays, FullScreenOnTwoMonitorsShowsBlackOnBothAndEndsOnAKey) {
    VirtualX x("2560x1024");
    if (!x.display())
        GTEST_SKIP() << "cannot start Xvfb";
    Display* d = x.display();
    // A white window of another program under both monitors: black can only come from us.
    const Window other =
        XCreateSimpleWindow(d, x.root(), 0, 0, 2560, 1024, 0, 0, WhitePixel(d, DefaultScreen(d)));
    XMapWindow(d, other);
    x.addMonitor("left", 0, 0, 1600, 1024, true);
    x.addMonitor("right", 1600, 0, 960, 1024, false);
    ASSERT_TRUE(waitFor([&] { return x.pixelAt(800, 500) == 0xffffffu; }));

    ScratchFolder scratch;
    const std::string outputPath = (scratch.path() / "output.txt").string();
    const pid_t program = spawn({FLOXWYN_PROGRAM, "--bundle", FLOXWYN_NIMB_BUNDLE, "--fullscreen"},
                                {{"DISPLAY", x.name()},
                                 {"XDG_CONFIG_HOME", (scratch.path() / "config").string()},
                                 {"FLOXWYN_LOG_LEVEL", "info"}},
                                outputPath);
    ASSERT_GT(program, 0);
    const auto output = [&] {
        std::string text;
        for (const auto& line : readLines(outputPath))
            text += line + "\n";
        return text;
    };
    const auto black = [&](int px, int py) { return x.pixelAt(px, py) == 0; };
    const bool covered = waitFor([&] {
        return black(10, 10) && black(800, 500) && black(1590, 1010) && black(1610, 10) &&
               black(2100, 500) && black(2550, 1010);
    });
    if (!covered)
        endChild(program);
    ASSERT_TRUE(covered) << output();

    // "q" is no key of the saver: default handling ends the program.
    const KeyCode q = XKeysymToKeycode(d, XK_q);
    XTestFakeKeyEvent(d, q, True, 0);
    XTestFakeKeyEvent(d, q, False, 0);
    XSync(d, False);
    const auto status = waitForExit(program, 20);
    if (!status)
        endChild(program);
    ASSERT_TRUE(status.has_value()) << output();
    EXPECT_EQ(*status, 0) << output();
    const std::string log = output();
    std::size_t blankCanvases = 0;
    for (auto at = log.find("Next up saver \"Blank\""); at != std::string::npos;
         at = log.find("Next up saver \"Blank\"", at + 1))
        ++blankCanvases;
    EXPECT_EQ(blankCanvases, 2u) << log;
    EXPECT_TRUE(waitFor([&] { return x.pixelAt(800, 500) == 0xffffffu; })) << "windows stayed";
}

} // namespace
} // namespace floxwyn
