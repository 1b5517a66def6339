// The floxwyn program with the Floxwyn_Nimb bundle on a virtual X server of the test's own: full
// screen on two monitors, and in a window that gets keys.

// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
// clang-format on

#include <string>
#include <vector>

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

// Stored settings that choose the blank saver, so that only black can come from the saver.
void storeBlankSaver(ScratchFolder& scratch) {
    scratch.write("config/floxwyn/preferences/com.floxwyn.Nimb.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<plist version=\"1.0\"><dict>"
                  "<key>buildNumber</key><integer>48</integer>"
                  "<key>repertoryCode</key><string>Blank</string>"
                  "</dict></plist>\n");
}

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
    storeBlankSaver(scratch);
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
    storeBlankSaver(scratch);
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

} // namespace
} // namespace floxwyn
