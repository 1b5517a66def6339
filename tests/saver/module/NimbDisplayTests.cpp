// The floxwyn program with the Floxwyn_Nimb bundle on a virtual X server of the test's own: full
// screen on two monitors, and in a window that gets keys.

// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
// clang-format on

#include <string>
#include <vector>

#include "host/SaverTestSupport.hpp"
#include "host/XvfbSupport.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "saver/module/StoredSettings.hpp"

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
    testing::storeBlankSaver(scratch.path() / "config");
    const std::string outputPath = (scratch.path() / "output.txt").string();
    const pid_t program = spawn({FLOXWYN_PROGRAM, "--bundle", FLOXWYN_NIMB_BUNDLE, "--fullscreen"},
                                {{"DISPLAY", x.name()},
                                 {"XDG_CONFIG_HOME", (scratch.path() / "config").string()},
                                 {"XDG_CACHE_HOME", (scratch.path() / "cache").string()},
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

TEST(NimbDisplays, TheSaversKeysKeepItRunningThroughTheirReleaseAndAnUnusedKeyEndsIt) {
    VirtualX x("1280x1024");
    if (!x.display())
        GTEST_SKIP() << "cannot start Xvfb";
    Display* d = x.display();
    ScratchFolder scratch;
    testing::storeBlankSaver(scratch.path() / "config");
    const std::string outputPath = (scratch.path() / "output.txt").string();
    const pid_t program =
        spawn({FLOXWYN_PROGRAM, "--bundle", FLOXWYN_NIMB_BUNDLE, "--window", "640x480"},
              {{"DISPLAY", x.name()},
               {"XDG_CONFIG_HOME", (scratch.path() / "config").string()},
               {"XDG_CACHE_HOME", (scratch.path() / "cache").string()},
               {"FLOXWYN_LOG_LEVEL", "info"}},
              outputPath);
    ASSERT_GT(program, 0);
    const auto output = [&] {
        std::string text;
        for (const auto& line : readLines(outputPath))
            text += line + "\n";
        return text;
    };
    const auto count = [&](const std::string& text) {
        const std::string log = output();
        std::size_t n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    };
    struct Ender {
        pid_t pid;
        ~Ender() { endChild(pid); }
    } ender{program};

    std::vector<Window> windows;
    ASSERT_TRUE(waitFor([&] {
        windows = x.topLevelWindows();
        return windows.size() == 1 && count("Next up saver \"Blank\"") == 1 &&
               count("startAnim") == 1;
    })) << output();
    // No window manager: the test gives the window the focus, as one would.
    XSetInputFocus(d, windows[0], RevertToParent, CurrentTime);
    const auto tap = [&](KeySym keysym) {
        const KeyCode code = XKeysymToKeycode(d, keysym);
        XTestFakeKeyEvent(d, code, True, 0);
        XTestFakeKeyEvent(d, code, False, 0);
        XSync(d, False);
    };

    tap(XK_p);
    EXPECT_TRUE(waitFor([&] { return count("toggleRunningPKey() ") == 1; })) << output();
    tap(XK_comma);
    EXPECT_TRUE(waitFor([&] { return count("pauseAll") == 1; })) << output();
    // Both releases have arrived by now; give them time to do harm.
    EXPECT_EQ(waitForExit(program, 1.0), std::nullopt) << "a key's release ended the saver\n"
                                                       << output();
    EXPECT_EQ(count("stopAnim"), 0u) << output();

    tap(XK_q);
    const auto status = waitForExit(program, 20);
    ASSERT_TRUE(status.has_value()) << "a key no one uses did not end the saver\n" << output();
    ender.pid = -1;
    EXPECT_EQ(*status, 0) << output();
    EXPECT_EQ(count("stopAnim"), 1u) << output();
}

// A --window that the user resizes shows the saver at its new size: the canvas follows the
// window (its information label moves to the new lower right corner) and so does its GPU view
// (the starfield draws where the window has grown, round the new centre).
TEST(NimbDisplays, AResizedWindowShowsTheSaverAtItsNewSize) {
    VirtualX x("1280x1024");
    if (!x.display())
        GTEST_SKIP() << "cannot start Xvfb";
    Display* d = x.display();
    ScratchFolder scratch;
    testing::storeSettings(
        scratch.path() / "config",
        {{"repertoryCode", std::string("DuckStarfield")}, {"updateCheck", false}});
    const std::string outputPath = (scratch.path() / "output.txt").string();
    const pid_t program =
        spawn({FLOXWYN_PROGRAM, "--bundle", FLOXWYN_NIMB_BUNDLE, "--window", "320x240"},
              {{"DISPLAY", x.name()},
               {"XDG_CONFIG_HOME", (scratch.path() / "config").string()},
               {"XDG_CACHE_HOME", (scratch.path() / "cache").string()},
               {"FLOXWYN_LOG_LEVEL", "info"}},
              outputPath);
    ASSERT_GT(program, 0);
    struct Ender {
        pid_t pid;
        ~Ender() { endChild(pid); }
    } ender{program};
    const auto output = [&] {
        std::string text;
        for (const auto& line : readLines(outputPath))
            text += line + "\n";
        return text;
    };
    std::vector<Window> windows;
    ASSERT_TRUE(waitFor([&] {
        windows = x.topLevelWindows();
        return windows.size() == 1 && output().find("startAnim") != std::string::npos;
    })) << output();
    const Window window = windows[0];
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    const KeyCode key = XKeysymToKeycode(d, XK_d);
    XTestFakeKeyEvent(d, key, True, 0);
    XTestFakeKeyEvent(d, key, False, 0);
    XSync(d, False);
    // "d" shows the information label, yellow, in the canvas's lower right corner.
    constexpr unsigned long label = 0xF3C04E;
    ASSERT_TRUE(waitFor([&] { return x.pixelAt(318, 238, window) == label; })) << output();

    // Its size hints let a window manager resize it.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(d, window, &hints, &supplied));
    EXPECT_FALSE((hints.flags & PMaxSize) && hints.max_width == hints.min_width &&
                 hints.max_height == hints.min_height);

    XResizeWindow(d, window, 640, 400);
    XSync(d, False);
    EXPECT_TRUE(waitFor([&] { return x.pixelAt(638, 398, window) == label; }))
        << "the label stayed where the canvas was\n"
        << output();
    EXPECT_NE(x.pixelAt(318, 238, window), label);
    // Right of the old width, above the label: only the saver's picture can light a pixel.
    const auto litBeyondTheOldWidth = [&] {
        XSync(d, False);
        XImage* shot = XGetImage(d, window, 330, 0, 310, 360, AllPlanes, ZPixmap);
        if (!shot)
            return false;
        bool lit = false;
        for (int py = 0; py < 360 && !lit; py += 2)
            for (int px = 0; px < 310 && !lit; px += 2)
                lit = (XGetPixel(shot, px, py) & 0xffffff) != 0;
        XDestroyImage(shot);
        return lit;
    };
    EXPECT_TRUE(waitFor(litBeyondTheOldWidth, 15)) << "nothing drawn where the window grew\n"
                                                   << output();
}

} // namespace
} // namespace floxwyn
