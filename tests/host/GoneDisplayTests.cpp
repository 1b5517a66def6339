// What the program draws on goes away under it: the window it was given is destroyed by another
// client, or the X server ends. The program ends normally within a second, with one line.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/SaverTestSupport.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "support/Occurrences.hpp"
// Last: it brings Xlib, whose macros would rename words of the headers above.
#include "host/XvfbSupport.hpp"

namespace floxwyn::host {
namespace {

using floxwyn::testing::occurrences;
using plat::testing::readWholeFile;
using plat::testing::ScratchFolder;
using testing::countOf;
using testing::readLines;

// The number of times the text occurs in the output.
// The seconds until the child ends, and its exit status; nothing when it is still running
// after `seconds`.
struct End {
    std::optional<int> status;
    double seconds = 0;
};
End timeTheEnd(pid_t child, double seconds) {
    const auto from = std::chrono::steady_clock::now();
    End end;
    end.status = testing::waitForExit(child, seconds);
    end.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    return end;
}

class GoneDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.display()) {
            GTEST_SKIP() << "no Xvfb";
        }
    }
    void TearDown() override {
        for (const pid_t child : children) {
            testing::endChild(child);
        }
    }
    pid_t start(const std::vector<std::string>& arguments, const std::string& name) {
        std::vector<std::string> argv{FLOXWYN_PROGRAM, "--bundle", FLOXWYN_TEST_BUNDLE};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const pid_t child =
            testing::spawn(argv,
                           {{"DISPLAY", x.name()},
                            {"FLOXWYN_TEST_SAVER_LOG", calls(name)},
                            {"XDG_CONFIG_HOME", (scratch.path() / "config").string()}},
                           output(name));
        children.push_back(child);
        return child;
    }
    std::string calls(const std::string& name) const {
        return (scratch.path() / (name + "-calls.log")).string();
    }
    std::string output(const std::string& name) const {
        return (scratch.path() / (name + "-output.txt")).string();
    }
    bool hasDrawn(const std::string& name, std::size_t frames) const {
        return countOf(readLines(calls(name)), "frame 1") >= frames;
    }

    testing::VirtualX x{"640x480"};
    ScratchFolder scratch;
    std::vector<pid_t> children;
};

// As xscreensaver's settings preview does while one browses: a second program draws into the
// window of the first, and the first ends, which destroys its window.
TEST_F(GoneDisplay, AProgramWhoseGivenWindowIsDestroyedEnds) {
    const pid_t first = start({"--window", "200x150"}, "first");
    std::vector<Window> windows;
    ASSERT_TRUE(testing::waitFor([&] {
        windows = x.topLevelWindows();
        return windows.size() == 1 && hasDrawn("first", 3);
    }));
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(windows[0]));
    const pid_t second = start({"--window-id", id}, "second");
    ASSERT_TRUE(testing::waitFor([&] { return hasDrawn("second", 5); }))
        << readWholeFile(output("second"));

    ASSERT_EQ(kill(first, SIGTERM), 0);
    ASSERT_EQ(testing::waitForExit(first, 10), std::optional<int>(0));
    const auto end = timeTheEnd(second, 10);
    const auto text = readWholeFile(output("second"));
    ASSERT_EQ(end.status, std::optional<int>(0)) << text;
    EXPECT_LT(end.seconds, 1.0) << text;
    EXPECT_EQ(occurrences(text, "The X window " + std::string(id) + " is gone (destroyed)"), 1u)
        << text;
    EXPECT_EQ(occurrences(text, "X error"), 0u) << text;
    const auto lines = readLines(calls("second"));
    EXPECT_EQ(countOf(lines, "stop 1"), 1u);
    EXPECT_EQ(countOf(lines, "destroy 1"), 1u);
}

// A window of the program's own making that another client destroys (as a window manager's
// kill does): the program ends within a second, and the window it knows gone is the one line.
TEST_F(GoneDisplay, AProgramWhoseOwnWindowIsDestroyedEndsWithOneLine) {
    const std::vector<std::vector<std::string>> modes{{"--window", "200x150"}, {"--fullscreen"}};
    for (const auto& arguments : modes) {
        SCOPED_TRACE(arguments[0]);
        const std::string name = arguments[0].substr(2);
        const pid_t program = start(arguments, name);
        std::vector<Window> windows;
        ASSERT_TRUE(testing::waitFor([&] {
            windows = x.topLevelWindows();
            return windows.size() == 1 && hasDrawn(name, 3);
        })) << readWholeFile(output(name));
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(windows[0]));

        XDestroyWindow(x.display(), windows[0]);
        XSync(x.display(), False);
        const auto end = timeTheEnd(program, 10);
        const auto text = readWholeFile(output(name));
        ASSERT_EQ(end.status, std::optional<int>(0)) << text;
        EXPECT_LT(end.seconds, 1.0) << text;
        EXPECT_EQ(occurrences(text, "The X window " + std::string(id) + " is gone ("), 1u) << text;
        EXPECT_EQ(occurrences(text, "X error"), 0u) << text;
        const auto lines = readLines(calls(name));
        EXPECT_EQ(countOf(lines, "stop 1"), 1u);
        EXPECT_EQ(countOf(lines, "destroy 1"), 1u);
    }
}

// A logout or a crash of the X server under a saver on the root window, as xscreensaver runs it:
// no thread is left waiting on the dead connection, and the program ends.
TEST_F(GoneDisplay, AProgramOnTheRootWindowEndsWithItsXServer) {
    const pid_t saver = start({"--root"}, "root");
    ASSERT_TRUE(testing::waitFor([&] { return hasDrawn("root", 10); }))
        << readWholeFile(output("root"));
    const std::string name = x.name();
    x.end();
    const auto end = timeTheEnd(saver, 10);
    const auto text = readWholeFile(output("root"));
    // Ended by the program (1: its display went), not by a signal or Xlib's exit.
    ASSERT_EQ(end.status, std::optional<int>(1)) << text;
    EXPECT_LT(end.seconds, 1.0) << text;
    EXPECT_EQ(occurrences(text, "The connection to the X display " + name + " is lost"), 1u)
        << text;
    EXPECT_EQ(occurrences(text, "X connection to"), 0u) << "Xlib's own exit\n" << text;
    const auto lines = readLines(calls("root"));
    EXPECT_EQ(countOf(lines, "stop 1"), 1u);
    EXPECT_EQ(countOf(lines, "destroy 1"), 1u);
}

} // namespace
} // namespace floxwyn::host
