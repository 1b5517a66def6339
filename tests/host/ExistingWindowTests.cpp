// The program drawing into an X window that the test made, as a screen-saver daemon would.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "host/SaverTestSupport.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "support/DisabledTestChild.hpp"

namespace floxwyn::host {
namespace {

using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;
using testing::countOf;
using testing::readLines;

// The command goes through a shell, so callers quote whatever in `arguments` may hold spaces, and
// 2>&1 puts standard error into the captured text too. Text is appended to `output`. The result is
// the exit status, or -1 when the pipe does not open or the shell does not exit normally.
int runQuietly(const std::string& arguments, std::string* output) {
    const std::string command = "'" FLOXWYN_PROGRAM "' " + arguments + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return -1;
    }
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) {
        output->append(buffer, n);
    }
    // pclose gives a wait status, not an exit code, so the code has to be taken out of it with the
    // macros.
    const int raw = pclose(pipe);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

class ExistingWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) {
            GTEST_SKIP() << "DISPLAY is not set";
        }
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        // In the lower right corner, away from the other display tests' windows.
        const int screen = DefaultScreen(display);
        window = XCreateSimpleWindow(display, DefaultRootWindow(display),
                                     DisplayWidth(display, screen) - 96,
                                     DisplayHeight(display, screen) - 64, 96, 64, 0, 0,
                                     WhitePixel(display, DefaultScreen(display)));
        XMapWindow(display, window);
        // The program reaches the server over its own connection, so the window must exist there
        // before its id is handed out; XSync waits until the server has handled the requests.
        XSync(display, False);
    }
    void TearDown() override {
        // TearDown runs after a skipped SetUp as well, and `display` is then still null.
        if (display) {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }
    unsigned long pixelAt(int x, int y) {
        XSync(display, False);
        XImage* shot = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!shot) {
            // Wider than 24 bits, so it can equal no masked pixel returned below.
            return 0xdeadbeef;
        }
        const unsigned long p = XGetPixel(shot, 0, 0) & 0xffffff;
        XDestroyImage(shot);
        return p;
    }

    Display* display = nullptr;
    Window window = 0;
    // Declaration order matters: `logPath` is built from `scratch`, and `log` from `logPath`.
    ScratchFolder scratch;
    std::string logPath = (scratch.path() / "calls.log").string();
    ScopedEnvironment log{"FLOXWYN_TEST_SAVER_LOG", logPath};
};

TEST_F(ExistingWindow, TheViewDrawsIntoTheGivenWindowAtItsSize) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(window));
    struct Case {
        std::string arguments;
        std::optional<std::string> screensaverWindow;
    };
    // The id arrives by option in the first case and by environment variable in the second, so
    // each way in is tried alone.
    const Case cases[] = {
        {std::string("--window-id ") + id, std::nullopt},
        {"", std::string(id)},
    };
    for (const auto& c : cases) {
        // Both cases log to one path; with the earlier file gone, the exact counts below can only
        // come from this run.
        std::remove(logPath.c_str());
        ScopedEnvironment daemonWindow{"XSCREENSAVER_WINDOW", c.screensaverWindow};
        std::string output;
        ASSERT_EQ(
            runQuietly("--bundle '" FLOXWYN_TEST_BUNDLE "' --frames 3 " + c.arguments, &output), 0)
            << output;
        const auto lines = readLines(logPath);
        ASSERT_FALSE(lines.empty()) << output;
        // No size is passed to the program: 96x64 is what SetUp gave the window.
        EXPECT_EQ(lines[0], "init 1 96x64 preview=0");
        EXPECT_EQ(countOf(lines, "frame 1"), 3u);
        EXPECT_EQ(countOf(lines, "stop 1"), 1u);
    }
    // The pattern shows in the window while the program runs.
    const pid_t child = floxwyn_test::spawnChild(
        {FLOXWYN_PROGRAM, "--bundle", FLOXWYN_TEST_BUNDLE, "--window-id", id});
    ASSERT_GT(child, 0);
    bool seen = false;
    // At most 200 tries with 50 ms after each, about 10 seconds. In a window 96 wide the middle is
    // 48, so x = 20 samples the left half and x = 76 the right.
    for (int i = 0; i < 200 && !seen; ++i) {
        seen = pixelAt(20, 32) == 0xff0000ul && pixelAt(76, 32) == 0x0000fful;
        if (!seen) {
            usleep(50 * 1000);
        }
    }
    // The child is ended and reaped before the result is checked, so a pattern that never showed
    // leaves no process behind.
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(seen) << "red left and blue right, got " << std::hex << pixelAt(20, 32) << " and "
                      << pixelAt(76, 32);
    // The window is the test's: it is still there.
    XWindowAttributes attributes{};
    EXPECT_NE(XGetWindowAttributes(display, window, &attributes), 0);
}

TEST_F(ExistingWindow, AnIdThatNamesNoWindowIsAnError) {
    std::string output;
    EXPECT_EQ(runQuietly("--bundle '" FLOXWYN_TEST_BUNDLE "' --window-id 0x7ffffff0", &output), 1);
    EXPECT_NE(output.find("there is no X window 0x7ffffff0"), std::string::npos) << output;
}

} // namespace
} // namespace floxwyn::host
