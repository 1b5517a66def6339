// The floxwyn program with the Floxwyn_Nimb bundle on a virtual X server of the test's own: full
// screen on two monitors, and in a window that gets keys.

// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
// clang-format on

#include <algorithm>
#include <filesystem>
#include <optional>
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
using plat::testing::ScratchFolder;

// The program with the bundle on the test's X display, its settings and caches in the scratch
// folder and its log in a file there; ended, if it still runs, when the test is over.
class Program {
public:
    Program(const VirtualX& x, const ScratchFolder& scratch, std::vector<std::string> options)
        : outputPath_((scratch.path() / "output.txt").string()) {
        std::vector<std::string> argv{FLOXWYN_PROGRAM, "--bundle", FLOXWYN_NIMB_BUNDLE};
        argv.insert(argv.end(), options.begin(), options.end());
        pid_ = spawn(argv,
                     {{"DISPLAY", x.name()},
                      {"XDG_CONFIG_HOME", (scratch.path() / "config").string()},
                      {"XDG_CACHE_HOME", (scratch.path() / "cache").string()},
                      {"FLOXWYN_LOG_LEVEL", "info"}},
                     outputPath_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() { endChild(pid_); }

    pid_t pid() const { return pid_; }
    // Its exit status within that many seconds; an ended program is not ended again.
    std::optional<int> waitForExit(double seconds) {
        auto status = host::testing::waitForExit(pid_, seconds);
        if (status)
            pid_ = -1;
        return status;
    }
    std::string output() const {
        std::string text;
        for (const auto& line : readLines(outputPath_))
            text += line + "\n";
        return text;
    }
    std::size_t count(const std::string& text) const {
        const std::string log = output();
        std::size_t n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }

private:
    std::string outputPath_;
    pid_t pid_ = -1;
};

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
    Program program(x, scratch, {"--fullscreen"});
    ASSERT_GT(program.pid(), 0);
    const auto black = [&](int px, int py) { return x.pixelAt(px, py) == 0; };
    const bool covered = waitFor([&] {
        return black(10, 10) && black(800, 500) && black(1590, 1010) && black(1610, 10) &&
               black(2100, 500) && black(2550, 1010);
    });
    ASSERT_TRUE(covered) << program.output();

    // "q" is no key of the saver: default handling ends the program.
    const KeyCode q = XKeysymToKeycode(d, XK_q);
    XTestFakeKeyEvent(d, q, True, 0);
    XTestFakeKeyEvent(d, q, False, 0);
    XSync(d, False);
    const auto status = program.waitForExit(20);
    ASSERT_TRUE(status.has_value()) << program.output();
    EXPECT_EQ(*status, 0) << program.output();
    EXPECT_EQ(program.count("Next up saver \"Blank\""), 2u) << program.output();
    EXPECT_TRUE(waitFor([&] { return x.pixelAt(800, 500) == 0xffffffu; })) << "windows stayed";
}

// Mirrored and overlapping XRandR monitors in the default display mode, the saver on the main
// display and black on the others: a mirror's black window never lies over the saver, and where
// two monitors overlap the main display's window stays on top, also after another client raises
// the other one.
TEST(NimbDisplays, MirroredAndOverlappingMonitorsShowTheSaverWhereTheMainDisplayIs) {
    using Monitor = floxwyn::host::testing::MonitorSpec;
    struct Case {
        const char* what; // the screen grab's name too
        const char* size;
        bool keepsWholeScreen; // the server's own monitor stays beside the test's
        std::vector<Monitor> monitors;
        int mainX, mainWidth; // where the main monitor is, the screen's height tall
        std::size_t windows;
        std::size_t mirrors;    // monitors left out, each named in a line
        const char* mirrorLine; // the start of one of those lines
        int blackX, blackWidth; // where another display's black shows
    };
    const Case cases[] = {
        {"monitors-two-alike",
         "1280x720",
         false,
         {{"laptop", 0, 0, 1280, 720, false}, {"projector", 0, 0, 1280, 720, false}},
         0,
         1280,
         1,
         1,
         "The XRandR monitor \"projector\" 1280x720+0+0 lies within \"laptop\"",
         0,
         0},
        {"monitors-whole-screen-and-halves",
         "1280x720",
         true,
         {{"left", 0, 0, 640, 720, true}, {"right", 640, 0, 640, 720, false}},
         0,
         640,
         1,
         2,
         "The XRandR monitor \"left\" 640x720+0+0 lies within \"screen\"",
         0,
         0},
        {"monitors-overlapping-by-half",
         "1920x720",
         false,
         {{"left", 0, 0, 1280, 720, true}, {"right", 640, 0, 1280, 720, false}},
         0,
         1280,
         2,
         0,
         nullptr,
         1280,
         640},
    };
    // The textures built for the first case serve the others.
    ScratchFolder scratch;
    testing::storeSettings(scratch.path() / "config",
                           {{"repertoryCode", std::string("Speckle")},
                            {"ssld_Global_emojiBags", std::string("food_fruit")},
                            {"updateCheck", false}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualX x(c.size);
        if (!x.display())
            GTEST_SKIP() << "cannot start Xvfb";
        Display* d = x.display();
        const int height = DisplayHeight(d, DefaultScreen(d));
        // A white window of another program under the monitors: black can only come from us.
        const Window other = XCreateSimpleWindow(d, x.root(), 0, 0, 1920, 1080, 0, 0,
                                                 WhitePixel(d, DefaultScreen(d)));
        XMapWindow(d, other);
        if (c.keepsWholeScreen)
            x.keepWholeScreenMonitor();
        for (const auto& m : c.monitors)
            x.addMonitor(m);

        std::filesystem::remove(scratch.path() / "output.txt");
        Program program(x, scratch, {"--fullscreen"});
        ASSERT_GT(program.pid(), 0);
        // Sampled pixels of strong colour (fruit; the saver's background is black) and of other
        // colours than black in a stripe the screen's height tall.
        const auto count = [&](int x0, int width, bool coloured) {
            XSync(d, False);
            XImage* shot = XGetImage(d, x.root(), x0, 0, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), AllPlanes, ZPixmap);
            if (!shot)
                return std::size_t{0};
            std::size_t n = 0;
            for (int py = 0; py < height; py += 4)
                for (int px = 0; px < width; px += 4) {
                    const unsigned long p = XGetPixel(shot, px, py);
                    const int r = static_cast<int>((p >> 16) & 0xff);
                    const int g = static_cast<int>((p >> 8) & 0xff);
                    const int b = static_cast<int>(p & 0xff);
                    n += coloured ? std::max({r, g, b}) - std::min({r, g, b}) > 80
                                  : (r | g | b) != 0;
                }
            XDestroyImage(shot);
            return n;
        };
        // The saver shows in either half of the main display: the right half of an overlapping
        // one is where the other monitor's window lies.
        const auto saverShows = [&] {
            const int half = c.mainWidth / 2;
            return count(c.mainX, half, true) > 30 && count(c.mainX + half, half, true) > 30;
        };
        ASSERT_TRUE(waitFor(saverShows, 90)) << program.output();
        ASSERT_TRUE(host::testing::saveScreenPNG(d, std::filesystem::path(FLOXWYN_SCREENSHOT_DIR) /
                                                        (std::string(c.what) + ".png")));

        std::vector<Window> windows;
        for (Window w : x.topLevelWindows())
            if (w != other)
                windows.push_back(w);
        ASSERT_EQ(windows.size(), c.windows) << program.output();
        // Another client raises the lowest of them; the main display's comes back on top.
        XRaiseWindow(d, windows.front());
        XSync(d, False);
        const auto mainOnTop = [&] {
            XWindowAttributes top{};
            return XGetWindowAttributes(d, x.topLevelWindows().back(), &top) && top.x <= c.mainX &&
                   top.x + top.width >= c.mainX + c.mainWidth;
        };
        EXPECT_TRUE(waitFor(mainOnTop, 5)) << program.output();
        EXPECT_TRUE(waitFor(saverShows, 10)) << program.output();
        ASSERT_TRUE(
            host::testing::saveScreenPNG(d, std::filesystem::path(FLOXWYN_SCREENSHOT_DIR) /
                                                (std::string(c.what) + "-after-a-raise.png")));
        // A display that really is another screen keeps its black.
        if (c.blackWidth > 0) {
            EXPECT_EQ(count(c.blackX, c.blackWidth, false), 0u);
        }

        const auto output = program.output();
        EXPECT_EQ(program.count("Next up saver \"Speckle\""), 1u) << output;
        EXPECT_EQ(program.count("Next up saver \"Blank\""), c.windows - 1) << output;
        if (c.mirrorLine) {
            EXPECT_EQ(program.count(c.mirrorLine), 1u) << output;
        }
        EXPECT_EQ(program.count("lies within"), c.mirrors) << output;
    }
}

TEST(NimbDisplays, TheSaversKeysKeepItRunningThroughTheirReleaseAndAnUnusedKeyEndsIt) {
    VirtualX x("1280x1024");
    if (!x.display())
        GTEST_SKIP() << "cannot start Xvfb";
    Display* d = x.display();
    ScratchFolder scratch;
    testing::storeBlankSaver(scratch.path() / "config");
    Program program(x, scratch, {"--window", "640x480"});
    ASSERT_GT(program.pid(), 0);

    std::vector<Window> windows;
    ASSERT_TRUE(waitFor([&] {
        windows = x.topLevelWindows();
        return windows.size() == 1 && program.count("Next up saver \"Blank\"") == 1 &&
               program.count("startAnim") == 1;
    })) << program.output();
    // No window manager: the test gives the window the focus, as one would.
    XSetInputFocus(d, windows[0], RevertToParent, CurrentTime);
    const auto tap = [&](KeySym keysym) {
        const KeyCode code = XKeysymToKeycode(d, keysym);
        XTestFakeKeyEvent(d, code, True, 0);
        XTestFakeKeyEvent(d, code, False, 0);
        XSync(d, False);
    };

    tap(XK_p);
    EXPECT_TRUE(waitFor([&] { return program.count("toggleRunningPKey() ") == 1; }))
        << program.output();
    tap(XK_comma);
    EXPECT_TRUE(waitFor([&] { return program.count("pauseAll") == 1; })) << program.output();
    // Both releases have arrived by now; give them time to do harm.
    EXPECT_EQ(program.waitForExit(1.0), std::nullopt) << "a key's release ended the saver\n"
                                                      << program.output();
    EXPECT_EQ(program.count("stopAnim"), 0u) << program.output();

    tap(XK_q);
    const auto status = program.waitForExit(20);
    ASSERT_TRUE(status.has_value()) << "a key no one uses did not end the saver\n"
                                    << program.output();
    EXPECT_EQ(*status, 0) << program.output();
    EXPECT_EQ(program.count("stopAnim"), 1u) << program.output();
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
    Program program(x, scratch, {"--window", "320x240"});
    ASSERT_GT(program.pid(), 0);
    std::vector<Window> windows;
    ASSERT_TRUE(waitFor([&] {
        windows = x.topLevelWindows();
        return windows.size() == 1 && program.output().find("startAnim") != std::string::npos;
    })) << program.output();
    const Window window = windows[0];
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    const KeyCode key = XKeysymToKeycode(d, XK_d);
    XTestFakeKeyEvent(d, key, True, 0);
    XTestFakeKeyEvent(d, key, False, 0);
    XSync(d, False);
    // "d" shows the information label, yellow, in the canvas's lower right corner.
    constexpr unsigned long label = 0xF3C04E;
    ASSERT_TRUE(waitFor([&] { return x.pixelAt(318, 238, window) == label; })) << program.output();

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
        << program.output();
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
                                                   << program.output();
}

} // namespace
} // namespace floxwyn
