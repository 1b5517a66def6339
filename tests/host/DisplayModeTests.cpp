// The program's X displays on a virtual X server of the test's own: full screen on two XRandR
// monitors, the root window, and windows that change size.

#include <gtest/gtest.h>

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
// clang-format on

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/SaverTestSupport.hpp"
#include "host/XvfbSupport.hpp"
#include "platform/foundation/ScratchFolder.hpp"

namespace floxwyn::host {
namespace {

using plat::testing::ScratchFolder;
using testing::countOf;
using testing::endChild;
using testing::readLines;
using testing::spawn;
using testing::VirtualX;
using testing::waitFor;
using testing::waitForExit;

// Written as 0xRRGGBB, the form in which pixelAt returns a pixel. The test bundle paints its left
// half red and its right half blue.
constexpr unsigned long red = 0xff0000, blue = 0x0000ff;

// Gives every test its own X server, scratch folder and program, so monitors, windows and call
// logs do not carry over. A test starts the program, waits for its pixels to appear on the server,
// and then reads the call log for what the saver was told. The program is ended in TearDown,
// before the members, and with them the server, are destroyed.
class DisplayModes : public ::testing::Test {
protected:
    // A machine without Xvfb skips these tests instead of failing them. The skip keeps the test
    // body from running, but TearDown still runs, with program at -1.
    void SetUp() override {
        if (!x || !x->display()) {
            GTEST_SKIP() << "cannot start Xvfb";
        }
    }
    void TearDown() override {
        // Tests that have already waited for the exit set program to -1, so that no process id is
        // used after its process is gone.
        endChild(program);
        program = -1;
    }

    // The program on the test's server, with the test bundle and the call log.
    void start(std::vector<std::string> arguments,
               std::vector<std::pair<std::string, std::string>> environment = {}) {
        // The program and its bundle go in front, so the options of the test follow them on the
        // command line.
        arguments.insert(arguments.begin(), {FLOXWYN_PROGRAM, "--bundle", FLOXWYN_TEST_BUNDLE});
        environment.emplace_back("DISPLAY", x->name());
        environment.emplace_back("FLOXWYN_TEST_SAVER_LOG", logPath);
        program = spawn(arguments, environment, outputPath);
        // The process id is kept in program and not returned, because a fatal assertion needs a
        // function that returns void.
        ASSERT_GT(program, 0);
    }
    // Mostly used as the message of a failed check. While the program runs, it holds what has been
    // written so far.
    std::string output() const {
        const auto lines = readLines(outputPath);
        std::string text;
        for (const auto& line : lines) {
            text += line + "\n";
        }
        return text;
    }
    std::vector<std::string> lines() const { return readLines(logPath); }
    // The lines keep the order in which the views were made. Each reads "init", the view's number,
    // its size in points and whether it is a preview.
    std::vector<std::string> initLines() const {
        std::vector<std::string> result;
        for (const auto& line : lines()) {
            if (line.rfind("init ", 0) == 0) {
                result.push_back(line);
            }
        }
        return result;
    }
    bool hasLine(const std::string& line) const { return countOf(lines(), line) > 0; }
    // Red in the left half and blue in the right half of the rectangle, in root coordinates.
    bool showsPattern(int x0, int y0, int width, int height) const {
        // Samples the middle of each half: for 1600 x 1024 at the origin, the pixels (400, 512)
        // and (1200, 512). Only these two are read, so a true result does not vouch for the edges.
        const int y = y0 + height / 2;
        return x->pixelAt(x0 + width / 4, y) == red && x->pixelAt(x0 + 3 * width / 4, y) == blue;
    }
    void pressKey(KeySym keysym) {
        // The fake event needs a key code of this server's keyboard, not a symbol. It takes the
        // path of a real key press, so the window with the focus gets it.
        const KeyCode code = XKeysymToKeycode(x->display(), keysym);
        XTestFakeKeyEvent(x->display(), code, True, 0);
        // The release follows at once; without it the server would treat the key as held down.
        XTestFakeKeyEvent(x->display(), code, False, 0);
        // Returns only after the server has handled both events, so a caller can start waiting for
        // their effect.
        XSync(x->display(), False);
    }
    // The top-level windows the program made (the test's own are left out).
    std::vector<Window> programWindows(const std::vector<Window>& ours = {}) const {
        std::vector<Window> result;
        for (Window w : x->topLevelWindows()) {
            if (std::find(ours.begin(), ours.end(), w) == ours.end()) {
                result.push_back(w);
            }
        }
        return result;
    }

    // The screen is as wide as the two monitors of the tests together: 1600 + 960 = 2560.
    std::unique_ptr<VirtualX> x = std::make_unique<VirtualX>("2560x1024");
    // Has to stay above the two paths, which are built from it when the fixture is constructed.
    ScratchFolder scratch;
    std::string logPath = (scratch.path() / "calls.log").string();
    std::string outputPath = (scratch.path() / "output.txt").string();
    pid_t program = -1;
};

TEST_F(DisplayModes, FullScreenCoversEveryMonitorAndTheMainOneTakesTheKeys) {
    Display* d = x->display();
    // A window of another program under both monitors.
    const Window other = XCreateSimpleWindow(d, x->root(), 100, 100, 2400, 800, 0, 0,
                                             WhitePixel(d, DefaultScreen(d)));
    XMapWindow(d, other);
    // The primary monitor is listed second by position but is the main display.
    x->addMonitor("left", 0, 0, 1600, 1024, false);
    x->addMonitor("right", 1600, 0, 960, 1024, true);

    start({"--fullscreen"});
    // The program starts in its own time, so the test polls. One picture stretched over both
    // monitors would not pass: its colours would meet at x 1280, and the pixel at 1200 would be
    // red instead of blue.
    ASSERT_TRUE(waitFor([&] {
        return showsPattern(0, 0, 1600, 1024) && showsPattern(1600, 0, 960, 1024);
    })) << output();
    // The main display becomes view 1 although it lies to the right and was added second. The key
    // lines further down rely on this number.
    EXPECT_EQ(initLines(), (std::vector<std::string>{"init 1 960x1024 preview=0",
                                                     "init 2 1600x1024 preview=0"}));

    // Two borderless windows on top of the other program's, exactly on the monitors.
    const auto windows = programWindows({other});
    ASSERT_EQ(windows.size(), 2u);
    // Keyed by the left edge, so the order of the windows does not matter. Two windows at the same
    // place would leave one entry and fail the comparison.
    std::map<int, std::pair<int, int>> geometry; // x -> width, height
    for (Window w : windows) {
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(d, w, &attributes));
        // A window with this flag is left alone by window managers, which could otherwise move it
        // or give it a frame.
        EXPECT_TRUE(attributes.override_redirect);
        EXPECT_EQ(attributes.y, 0);
        geometry[attributes.x] = {attributes.width, attributes.height};
    }
    EXPECT_EQ(geometry,
              (std::map<int, std::pair<int, int>>{{0, {1600, 1024}}, {1600, {960, 1024}}}));
    // Relies on the list being in stacking order with the topmost window last.
    EXPECT_NE(x->topLevelWindows().back(), other);

    // The pointer over either window shows no pixel.
    int eventBase = 0, errorBase = 0;
    ASSERT_TRUE(XFixesQueryExtension(d, &eventBase, &errorBase));
    // The right monitor comes first and the left one last, so the pointer rests over view 2 when
    // the keys are pressed. They must reach view 1 all the same.
    for (int px : {2000, 800}) {
        XWarpPointer(d, None, x->root(), 0, 0, 0, 0, px, 500);
        XSync(d, False);
        XFixesCursorImage* cursor = XFixesGetCursorImage(d);
        ASSERT_NE(cursor, nullptr);
        unsigned long opaque = 0;
        for (int i = 0; i < cursor->width * cursor->height; ++i) {
            // The top byte of a cursor pixel is its alpha. A hidden pointer still has an image, so
            // the test counts pixels that are not fully transparent.
            opaque += (cursor->pixels[i] >> 24) != 0 ? 1 : 0;
        }
        EXPECT_EQ(opaque, 0u) << "pointer at x " << px;
        XFree(cursor);
    }

    // The main display has the focus: its view gets the keys, wherever the pointer is.
    pressKey(XK_h);
    EXPECT_TRUE(waitFor([&] { return hasLine("key 1 h handled"); })) << output();
    // An empty result means that the program was still running after 0.3 seconds.
    EXPECT_TRUE(waitForExit(program, 0.3) == std::nullopt) << "a handled key ended the program";
    pressKey(XK_q);
    const auto status = waitForExit(program, 20);
    // The exit has been collected, or the wait has run out; from here on TearDown has no process
    // to end.
    program = -1;
    ASSERT_TRUE(status.has_value()) << "a default-handled key did not end the program";
    EXPECT_EQ(*status, 0) << output();
    const auto calls = lines();
    EXPECT_EQ(countOf(calls, "key 1 q default"), 1u);
    // Neither key may reach the second view, whether handled or left to the default.
    EXPECT_EQ(countOf(calls, "key 2 h handled") + countOf(calls, "key 2 q default"), 0u);
    EXPECT_EQ(countOf(calls, "stop 1"), 1u);
    EXPECT_EQ(countOf(calls, "stop 2"), 1u);
    // Both views are taken down before the program ends, and the second one's destruction is the
    // last call in the log.
    EXPECT_EQ(calls.back(), "destroy 2");
    // Gone again: the other program's window shows.
    EXPECT_EQ(programWindows({other}).size(), 0u);
    // The point lies inside the other window, which spans x 100 to 2500 and y 100 to 900 and is
    // plain white.
    EXPECT_EQ(x->pixelAt(800, 500), 0xffffffu);
}

TEST_F(DisplayModes, TheScaleFactorMakesTheViewsSmallerInPointsNotInPixels) {
    x->addMonitor("left", 0, 0, 1600, 1024, true);
    x->addMonitor("right", 1600, 0, 960, 1024, false);
    start({"--fullscreen", "--preview"}, {{"FLOXWYN_SCALE", "2"}});
    ASSERT_TRUE(waitFor([&] {
        return showsPattern(0, 0, 1600, 1024) && showsPattern(1600, 0, 960, 1024);
    })) << output();
    // At scale 2, 1600 x 1024 pixels become 800 x 512 points and 960 becomes 480. The pattern
    // above is still found at full pixel size. This time the left monitor is the main one and so
    // has view 1.
    EXPECT_EQ(initLines(),
              (std::vector<std::string>{"init 1 800x512 preview=0", "init 2 480x512 preview=0",
                                        "init 3 320x200 preview=1"}));
    // The preview is 640 x 400 pixels in the main monitor's upper right corner, above it.
    EXPECT_TRUE(waitFor([&] { return showsPattern(960, 0, 640, 400); }, 5))
        << std::hex << x->pixelAt(1120, 200) << " " << x->pixelAt(1440, 200);
}

TEST_F(DisplayModes, AnUnusableScaleIsReportedAndOneIsUsed) {
    // With a frame limit the program ends by itself, so the test waits for the exit and not for
    // pixels.
    start({"--fullscreen", "--frames", "2"}, {{"FLOXWYN_SCALE", "zero"}});
    const auto status = waitForExit(program, 30);
    program = -1;
    // The status is optional, and an empty one, after 30 seconds without an exit, fails here too.
    ASSERT_EQ(status, 0) << output();
    EXPECT_NE(output().find("FLOXWYN_SCALE \"zero\" is no number from 1 to 4; using 1"),
              std::string::npos)
        << output();
    // Without monitors of the test's making, the server's one monitor is the whole screen.
    EXPECT_EQ(initLines(), (std::vector<std::string>{"init 1 2560x1024 preview=0"}));
}

TEST_F(DisplayModes, RootDrawsOnTheRootWindowOfTheScreen) {
    start({"--root"});
    ASSERT_TRUE(waitFor([&] { return showsPattern(0, 0, 2560, 1024); })) << output();
    EXPECT_EQ(initLines(), (std::vector<std::string>{"init 1 2560x1024 preview=0"}));
    // The pattern was read from the root itself, and no top-level window may exist that could have
    // shown it instead.
    EXPECT_EQ(programWindows().size(), 0u) << "the root needs no window of ours";
}

TEST_F(DisplayModes, AResizedWindowResizesTheView) {
    Display* d = x->display();
    // An existing window (as a screen-saver daemon's) and the program's own window.
    const Window existing =
        XCreateSimpleWindow(d, x->root(), 2000, 800, 96, 64, 0, 0, WhitePixel(d, DefaultScreen(d)));
    XMapWindow(d, existing);
    // The program uses a connection of its own, so the window must exist on the server before its
    // id is passed on.
    XSync(d, False);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(existing));
    struct Case {
        std::vector<std::string> arguments;
        int width, height;
    };
    // The first case draws into a window that belongs to the test, the second into one the program
    // makes itself. Both must follow a change of size.
    const Case cases[] = {{{"--window-id", id}, 96, 64}, {{"--window", "200x100"}, 200, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        // Removes the calls of the previous round, so that the count of init lines below covers
        // this program only.
        std::remove(logPath.c_str());
        start(c.arguments);
        Window target = existing;
        if (c.arguments[0] == "--window") {
            // The id of the program's own window is not known beforehand. It is the one top-level
            // window besides the test's.
            ASSERT_TRUE(waitFor([&] { return programWindows({existing}).size() == 1; }));
            target = programWindows({existing}).front();
        }
        // Coordinates here are relative to the target window, so its place on the screen does not
        // matter.
        const auto inWindow = [&](int px, int py) { return x->pixelAt(px, py, target); };
        ASSERT_TRUE(waitFor([&] {
            return inWindow(c.width / 4, c.height / 2) == red &&
                   inWindow(3 * c.width / 4, c.height / 2) == blue;
        })) << output();
        // Wider: the red half now reaches past the old right edge's quarter.
        const int width = c.width * 2 + 40, height = c.height + 20;
        // 96 x 64 becomes 232 x 84, and 200 x 100 becomes 440 x 120.
        XResizeWindow(d, target, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(d, False);
        // Pixels just left and right of the new middle, near the bottom edge, show that the
        // picture fills the new size. For 232 x 84 the colours meet at x 116, beyond the old width
        // of 96, so a picture left at its old size cannot pass.
        EXPECT_TRUE(waitFor([&] {
            return inWindow(width / 4, height / 2) == red &&
                   inWindow(width / 2 - 4, height - 4) == red &&
                   inWindow(width / 2 + 4, height - 4) == blue &&
                   inWindow(width - 4, height / 2) == blue;
        })) << output();
        EXPECT_EQ(initLines().size(), 1u) << "the view is resized, not made again";
        // Ends this round's program before the next one starts, and leaves -1 for TearDown.
        endChild(program);
        program = -1;
    }
}

// Uses no fixture, because no server is needed: the test also runs where Xvfb is missing.
TEST(DisplayModesWithoutServer, TheXDisplaysFailClearly) {
    ScratchFolder scratch;
    const std::string outputPath = (scratch.path() / "output.txt").string();
    // No server listens on this display number.
    const std::string name = ":65000";
    for (const char* mode : {"--fullscreen", "--root"}) {
        // Each mode must produce the message itself, so the output of the one before is removed.
        std::remove(outputPath.c_str());
        const pid_t pid = spawn({FLOXWYN_PROGRAM, "--bundle", FLOXWYN_TEST_BUNDLE, mode},
                                {{"DISPLAY", name}}, outputPath);
        // The program has to give up with status 1 within 20 seconds; an empty result would mean
        // that it was still running.
        EXPECT_EQ(waitForExit(pid, 20), 1) << mode;
        std::string text;
        for (const auto& line : readLines(outputPath)) {
            text += line + "\n";
        }
        EXPECT_NE(text.find("cannot open the X display \"" + name + "\""), std::string::npos)
            << text;
    }
}

TEST(DisplayModesWithoutServer, WithoutDisplayTheLinesSayItIsNotSet) {
    ScratchFolder scratch;
    const std::string outputPath = (scratch.path() / "output.txt").string();
    // An unset variable and an empty one must lead to the same lines.
    for (const std::optional<std::string>& display :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        // Set in the test's own environment, which the child inherits, because the list given to
        // spawn below is empty. The value holds for one pass of the loop.
        plat::testing::ScopedEnvironment value{"DISPLAY", display};
        for (const char* mode : {"--window", "--fullscreen", "--root"}) {
            std::remove(outputPath.c_str());
            const pid_t pid =
                spawn({FLOXWYN_PROGRAM, "--bundle", FLOXWYN_TEST_BUNDLE, mode}, {}, outputPath);
            EXPECT_EQ(waitForExit(pid, 20), 1) << mode;
            std::string text;
            for (const auto& line : readLines(outputPath)) {
                text += line + "\n";
            }
            // Counts whole lines, so the message has to stand alone with its prefix and appear
            // exactly once in each mode.
            EXPECT_EQ(countOf(readLines(outputPath),
                              "floxwyn: cannot open the X display: DISPLAY is not set"),
                      1u)
                << mode << "\n"
                << text;
            // The search is case-sensitive: the capital letter makes this a second text, which the
            // prefixed line above cannot satisfy.
            EXPECT_NE(text.find("Cannot open the X display: DISPLAY is not set"), std::string::npos)
                << mode << "\n"
                << text;
            EXPECT_EQ(text.find("$DISPLAY"), std::string::npos) << mode << "\n" << text;
        }
    }
}

} // namespace
} // namespace floxwyn::host
