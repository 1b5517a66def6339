// Runs the floxwyn program itself on the test bundle, headless.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/SaverTestSupport.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/ImageIO.hpp"
// Last: it brings Xlib, whose macros would rename words of the headers above.
#include "host/XvfbSupport.hpp"

namespace floxwyn::host {
namespace {

namespace fs = std::filesystem;
using plat::testing::readWholeFile;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;
using testing::countOf;
using testing::Outcome;
using testing::readLines;

using testing::quoted;

// Binds the shared helper to the built program. The arguments reach a shell as one text, so paths
// must go through quoted, and standard error comes back mixed into the output.
Outcome runProgram(const std::string& arguments) {
    return testing::runProgram(FLOXWYN_PROGRAM, arguments);
}

TEST(Program, HeadlessRunWritesThePatternFramesOfEveryDisplay) {
    ScratchFolder scratch;
    const auto logPath = scratch.path() / "calls.log";
    // The program inherits this process's environment, so the variable has to be set before the
    // run starts.
    ScopedEnvironment log{"FLOXWYN_TEST_SAVER_LOG", logPath.string()};
    const auto out = scratch.path() / "frames";
    const auto outcome = runProgram("--bundle " + quoted(FLOXWYN_TEST_BUNDLE) +
                                    " --headless 64x48,40x30 --preview --frames 4 --every 2"
                                    " --out " +
                                    quoted(out));
    ASSERT_EQ(outcome.status, 0) << outcome.output;

    const auto lines = readLines(logPath.string());
    // All three views are made before the first one starts, since the inits fill the first three
    // log lines. Serials follow the order of creation: the displays as listed, then the preview.
    const std::vector<std::string> inits(lines.begin(), lines.begin() + 3);
    EXPECT_EQ(inits, (std::vector<std::string>{"init 1 64x48 preview=0", "init 2 40x30 preview=0",
                                               "init 3 320x200 preview=1"}));
    for (const char* serial : {"1", "2", "3"}) {
        EXPECT_EQ(countOf(lines, std::string("start ") + serial), 1u);
        EXPECT_EQ(countOf(lines, std::string("frame ") + serial), 4u);
        EXPECT_EQ(countOf(lines, std::string("stop ") + serial), 1u);
        EXPECT_EQ(countOf(lines, std::string("destroy ") + serial), 1u);
    }
    // Views are released in turn and the preview goes last, with nothing logged after it.
    EXPECT_EQ(lines.back(), "destroy 3");

    struct Frame {
        const char* name;
        std::size_t width, height;
    };
    // The preview has no size on the command line; 320x200 is the size its init line reports.
    const Frame frames[] = {{"display-1", 64, 48}, {"display-2", 40, 30}, {"preview", 320, 200}};
    for (const auto& f : frames) {
        // With four frames and --every 2, only frames 2 and 4 become files. The number is padded
        // to six digits, and the checks after this loop make sure that 1 and 3 were not written.
        for (const char* number : {"000002", "000004"}) {
            const auto file = out / (std::string(f.name) + "-frame-" + number + ".png");
            auto source =
                plat::CGImageSource::createWithURL(plat::URL::fileURLWithPath(file.string()));
            ASSERT_NE(source, nullptr) << file;
            auto image = source->createImageAtIndex(0);
            ASSERT_NE(image, nullptr) << file;
            EXPECT_EQ(image->width(), f.width);
            EXPECT_EQ(image->height(), f.height);
            const std::array<std::uint8_t, 4> red{255, 0, 0, 255}, blue{0, 0, 255, 255};
            // One sample in the middle of each half: a 64x48 picture is read at (16, 24) for red
            // and at (48, 24) for blue. A mirrored picture or swapped colour channels would fail
            // here.
            EXPECT_EQ(image->pixel(f.width / 4, f.height / 2), red) << file;
            EXPECT_EQ(image->pixel(3 * f.width / 4, f.height / 2), blue) << file;
        }
        EXPECT_FALSE(fs::exists(out / (std::string(f.name) + "-frame-000001.png")));
        EXPECT_FALSE(fs::exists(out / (std::string(f.name) + "-frame-000003.png")));
    }
}

TEST(Program, WindowRunUnderTheXDisplayGivesTheWindowAndPreviewViews) {
    if (!std::getenv("DISPLAY")) {
        GTEST_SKIP() << "DISPLAY is not set";
    }
    ScratchFolder scratch;
    const auto logPath = scratch.path() / "calls.log";
    ScopedEnvironment log{"FLOXWYN_TEST_SAVER_LOG", logPath.string()};
    const auto outcome = runProgram("--bundle " + quoted(FLOXWYN_TEST_BUNDLE) +
                                    " --window 64x48 --preview --frames 3");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    const auto lines = readLines(logPath.string());
    ASSERT_GE(lines.size(), 2u);
    // The window's view is made first and gets serial 1, so the preview is serial 2 here and not 3
    // as in the headless run.
    EXPECT_EQ(lines[0], "init 1 64x48 preview=0");
    EXPECT_EQ(lines[1], "init 2 320x200 preview=1");
    for (const char* serial : {"1", "2"}) {
        EXPECT_EQ(countOf(lines, std::string("start ") + serial), 1u);
        EXPECT_EQ(countOf(lines, std::string("frame ") + serial), 3u);
        // The frame count is fixed by --frames, but the number of draws is not, so one draw is
        // enough.
        EXPECT_GE(countOf(lines, std::string("draw ") + serial), 1u);
        EXPECT_EQ(countOf(lines, std::string("stop ") + serial), 1u);
    }
}

// SIGTERM (how xscreensaver ends a hack), SIGINT and SIGHUP stop the views and end the program
// normally, with the frames each display drew in the log.
TEST(Program, ATerminationSignalStopsTheViewsAndTheProgramEndsNormally) {
    // Each signal gets its own folder, log and child, so the counts below start from zero every
    // time.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ScratchFolder scratch;
        const auto logPath = scratch.path() / "calls.log";
        const auto outputPath = scratch.path() / "output.txt";
        ScopedEnvironment log{"FLOXWYN_TEST_SAVER_LOG", logPath.string()};
        floxwyn_test::SpawnOptions options;
        // The summary of drawn frames is read back from this file, apart from the saver's own call
        // log.
        options.standardError = outputPath;
        // No --frames is given, so the run has no set length and it is the signal that has to end
        // it.
        const pid_t child = floxwyn_test::spawnChild(
            {FLOXWYN_PROGRAM, "--bundle", FLOXWYN_TEST_BUNDLE, "--headless", "64x48,40x30"},
            options);
        ASSERT_GT(child, 0);
        // Until both views have drawn a few frames.
        for (int i = 0; i < 600; ++i) {
            const auto lines = readLines(logPath.string());
            // Waits on the second view; the first view's count is checked after the run. If the
            // frames never come, the loop gives up and that later check fails.
            if (countOf(lines, "frame 2") >= 3) {
                break;
            }
            // 600 rounds of 20 ms bound the wait to about 12 seconds, plus the time spent reading
            // the log.
            usleep(20 * 1000);
        }
        ASSERT_EQ(kill(child, signal), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Read only after waitpid has returned, when the child can add nothing more to either
        // file.
        const auto output = readLines(outputPath.string());
        std::string text;
        for (const auto& line : output) {
            text += line + "\n";
        }
        // A signal left to its default action would end the child as signalled, not exited, so
        // this shows that the program handled it.
        ASSERT_TRUE(WIFEXITED(status)) << signal << " " << status << "\n" << text;
        EXPECT_EQ(WEXITSTATUS(status), 0) << text;
        const auto lines = readLines(logPath.string());
        for (const char* serial : {"1", "2"}) {
            EXPECT_EQ(countOf(lines, std::string("stop ") + serial), 1u) << signal;
            EXPECT_EQ(countOf(lines, std::string("destroy ") + serial), 1u) << signal;
        }
        // Each frame of the test saver is composited once, after the first picture.
        const auto drawn = [&](const std::string& name) -> std::size_t {
            // Takes the number behind a display's name, looking only after the summary's heading
            // so that an earlier mention of the name does not count. "frames drawn: display-1 5"
            // gives 5 for display-1; a missing heading or name gives 0, which fails the lower
            // bounds below.
            const auto summary = text.find("frames drawn: ");
            const auto at = summary == std::string::npos ? summary : text.find(name + " ", summary);
            return at == std::string::npos ? 0 : std::stoul(text.substr(at + name.size() + 1));
        };
        EXPECT_GE(countOf(lines, "frame 1"), 3u);
        EXPECT_GE(drawn("display-1"), countOf(lines, "frame 1")) << text;
        EXPECT_GE(drawn("display-2"), countOf(lines, "frame 2")) << text;
        // The slack of 2 leaves room for pictures beyond the logged frames, such as the first one:
        // with 5 "frame 2" lines, 5 to 7 drawn frames pass.
        EXPECT_LE(drawn("display-2"), countOf(lines, "frame 2") + 2) << text;
    }
}

// A stop signal while the first view is still being made (a saver building its textures): that
// view is finished and released, no further display is set up, no view starts, and the program
// ends normally at once.
TEST(Program, AStopSignalDuringStartUpSetsUpNoFurtherDisplay) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        ScratchFolder scratch;
        const auto logPath = scratch.path() / "calls.log";
        const auto outputPath = scratch.path() / "output.txt";
        // The variables go to the child alone. The long init holds the first view in its making,
        // which gives the signal time to arrive there.
        const pid_t child = testing::spawn(
            {FLOXWYN_PROGRAM, "--bundle", FLOXWYN_TEST_BUNDLE, "--headless", "64x48,40x30"},
            {{"FLOXWYN_TEST_SAVER_LOG", logPath.string()},
             {"FLOXWYN_TEST_SAVER_INIT_SECONDS", "1.5"}},
            outputPath.string());
        ASSERT_GT(child, 0);
        // The init line shows that the first view has been begun. A signal sent before it could
        // end the program with no view at all, which is another case.
        ASSERT_TRUE(testing::waitFor(
            [&] { return countOf(readLines(logPath.string()), "init 1 64x48 preview=0") == 1; }));
        ASSERT_EQ(kill(child, signal), 0);
        const auto status = testing::waitForExit(child, 10);
        // No status means that the child is still running after the wait. It has to be ended here,
        // because the assertion below leaves the test.
        if (!status) {
            testing::endChild(child);
        }
        const auto output = readWholeFile(outputPath);
        // An empty optional never equals 0, so a child that had to be ended fails here too.
        ASSERT_EQ(status, std::optional<int>(0)) << signal << "\n" << output;
        // The whole log is compared, so an "init 2", "start 1" or "stop 1" line would fail: a view
        // that never started is destroyed without a stop.
        EXPECT_EQ(readLines(logPath.string()),
                  (std::vector<std::string>{"init 1 64x48 preview=0", "destroy 1"}))
            << signal;
        // sigabbrev_np leaves out the prefix and gives "TERM" for SIGTERM, so the text sought is
        // "Ending on SIGTERM".
        EXPECT_NE(output.find(std::string("Ending on SIG") + sigabbrev_np(signal)),
                  std::string::npos)
            << output;
    }
}

// A closed standard error (a terminal gone, a log reader that ended) costs the log, not the
// saver: it runs its frames and ends normally.
TEST(Program, AClosedStandardErrorDoesNotEndTheSaver) {
    ScratchFolder scratch;
    const auto logPath = scratch.path() / "calls.log";
    ScopedEnvironment log{"FLOXWYN_TEST_SAVER_LOG", logPath.string()};
    // Debug logging gives the run reason to write to the broken pipe.
    ScopedEnvironment level{"FLOXWYN_LOG_LEVEL", "debug"};
    // Standard output and error on a pipe whose reading end is closed.
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    // With no reader left, a write fails with EPIPE and raises SIGPIPE, whose default action ends
    // a process. Closing this end before the child starts means that its first write already meets
    // that state.
    close(fds[0]);
    floxwyn_test::SpawnOptions options;
    options.outputDescriptor = fds[1];
    const pid_t child = floxwyn_test::spawnChild(
        {FLOXWYN_PROGRAM, "--bundle", FLOXWYN_TEST_BUNDLE, "--headless", "64x48", "--frames", "20"},
        options);
    // The child has its own copy of the writing end by now; this one is no longer needed.
    close(fds[1]);
    ASSERT_GT(child, 0);
    const auto status = testing::waitForExit(child, 60);
    if (!status) {
        testing::endChild(child);
    }
    EXPECT_EQ(status, std::optional<int>(0));
    const auto lines = readLines(logPath.string());
    // The saver's calls go to a file of their own, so they can be counted although the program's
    // output is lost.
    EXPECT_EQ(countOf(lines, "frame 1"), 20u);
    EXPECT_EQ(countOf(lines, "stop 1"), 1u);
}

// A value from the environment that the program cannot use is echoed in its line cut to 200
// characters and marked as cut: a value of any length costs one short line.
TEST(Program, ALongEnvironmentValueIsEchoedCut) {
    ScratchFolder scratch;
    // Points the configuration at a folder that the test does not create, so that settings of the
    // user running the tests play no part.
    ScopedEnvironment config{"XDG_CONFIG_HOME", (scratch.path() / "config").string()};
    const std::string huge(100000, 'x');
    const std::string headless =
        "--bundle " + quoted(FLOXWYN_TEST_BUNDLE) + " --headless 64x48 --frames 2";
    struct Case {
        const char* variable;
        std::string arguments;
        int status;
        const char* line;
    };
    // The first three variables are optional settings: the bad value is reported and the run still
    // ends with 0. The last two name something the run depends on, so it ends with 2 or 1.
    const Case cases[] = {
        {"FLOXWYN_LOG_PRIVATE", headless, 0, "floxwyn: FLOXWYN_LOG_PRIVATE \""},
        {"FLOXWYN_LOG_LEVEL", headless, 0, "floxwyn: FLOXWYN_LOG_LEVEL \""},
        {"FLOXWYN_SCALE", headless, 0, "floxwyn: FLOXWYN_SCALE \""},
        {"XSCREENSAVER_WINDOW", "--root", 2, "floxwyn: XSCREENSAVER_WINDOW \""},
        {"DISPLAY", "--bundle " + quoted(FLOXWYN_TEST_BUNDLE) + " --window 64x48", 1,
         "floxwyn: cannot open the X display \""},
    };
    for (const Case& c : cases) {
        ScopedEnvironment value{c.variable, huge};
        const auto outcome = runProgram(c.arguments);
        // Failure messages are cut as well, or a full echo would flood the test report with 100000
        // characters.
        EXPECT_EQ(outcome.status, c.status) << c.variable << "\n" << outcome.output.substr(0, 2000);
        const auto start = outcome.output.find(c.line);
        ASSERT_NE(start, std::string::npos) << c.variable << "\n" << outcome.output.substr(0, 2000);
        // If no newline follows, find gives npos and the length becomes huge; substr then stops at
        // the end of the output.
        const std::string line =
            outcome.output.substr(start, outcome.output.find('\n', start) - start);
        EXPECT_LT(line.size(), 400u) << c.variable;
        // The three bytes are the UTF-8 form of the ellipsis. With the quote directly before the
        // 200 characters and the ellipsis directly after them, 199 or 201 would not match.
        EXPECT_NE(line.find("\"" + std::string(200, 'x') + "\xE2\x80\xA6\""), std::string::npos)
            << c.variable << ": " << line;
        // Bounds everything the program wrote, so a full echo in some other line is caught too.
        EXPECT_LT(outcome.output.size(), 20000u) << c.variable;
    }
}

TEST(Program, AnswersVersionHelpAndRefusesBadInput) {
    ScratchFolder scratch;
    fs::create_directories(scratch.path() / "Broken.saver" / "Contents");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the program runs. Missing.saver is never made.
    std::ofstream(scratch.path() / "Broken.saver" / "Contents" / "Info.plist") << "garbage";
    struct Case {
        std::string arguments;
        int status;
        const char* output;
    };
    // Status 0 is an answered question, 2 an option value that cannot be parsed, and 1 a
    // well-formed request that cannot be carried out.
    const Case cases[] = {
        {"--version", 0, "floxwyn 1.0.0"},
        {"--help", 0, "--headless WxH[,WxH...]"},
        {"--headless 10x10 --bundle " + quoted(scratch.path() / "Missing.saver"), 1,
         "no screen-saver bundle at"},
        {"--headless 10x10 --bundle " + quoted(scratch.path() / "Broken.saver"), 1,
         "damaged bundle"},
        {"--frames none", 2, "--frames needs a count"},
        {"--configure --headless 10x10", 1, "--configure shows the sheet on an X window"},
    };
    for (const auto& c : cases) {
        const auto outcome = runProgram(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.output), std::string::npos) << c.arguments << "\n"
                                                                    << outcome.output;
    }
}

} // namespace
} // namespace floxwyn::host
