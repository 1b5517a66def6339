/*
 * Runs the command line main loop, the signal waiting and the helpers that start other programs
 * against the real system, and checks timing, printed text and exit status. The loop and signal
 * cases are death tests: a child process captures its own standard output, a detached thread
 * provokes the ending, and the verdict travels back as the code given to std::_Exit. The program
 * cases run in the test process itself, where outputOf and statusOf flatten a Result, either text
 * or a Lrror, so that successes and failures fit one table.
 */
#include "tolvane/system/CommandLineMainLoop.hpp"
#include "tolvane/system/TolvaneMacOs.hpp"

#include "tolvane/console/ConsolePrint.hpp"

#include "platform/foundation/ScratchFolder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using tz::TolvaneMacOs;

// Sends the signal to this process after the delay, from another thread.
void signalLater(int signal, std::chrono::milliseconds delay) {
    // Detached, since the child processes that use it leave through std::_Exit without joining.
    // The lambda copies both values because this call has returned long before the thread wakes.
    std::thread([signal, delay] {
        std::this_thread::sleep_for(delay);
        ::kill(::getpid(), signal);
    }).detach();
}

// Takes a steady clock so that an adjustment of the wall clock cannot upset the time bounds.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each case runs in a child of its own: the signal handling stays installed for the process.
TEST(CommandLineMainLoopDeathTest, SigintEndsTheLoopWithinOneSliceAndRunsOnEndingOnce) {
    // In this style the child starts the test program afresh and runs the test body up to its own
    // death statement, instead of going on from a fork of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The interrupt comes after 0.2 s, so a time above 0.15 s shows that the loop really waited,
    // and one below 3.0 s that it did not use up the 5.0 it was given. The ending handler counts 2
    // because it runs once for each of the two runAndWait calls. Measured values go to standard
    // error, which the test framework shows when the exit code is not 0.
    EXPECT_EXIT(
        {
            int endings = 0;
            tz::CommandLineMainLoop::setOnEnding([&] { ++endings; });
            testing::internal::CaptureStdout();
            signalLater(SIGINT, 200ms);
            const auto start = std::chrono::steady_clock::now();
            tz::CommandLineMainLoop::runAndWait(5.0, false);
            const double took = secondsSince(start);
            // Stopped: a later call prints its line and ends at once.
            tz::CommandLineMainLoop::runAndWait(5.0, true);
            const double again = secondsSince(start) - took;
            tz::flushStandardOutput();
            const std::string out = testing::internal::GetCapturedStdout();
            const bool ok = took > 0.15 && took < 3.0 && again < 0.5 && endings == 2 &&
                            out == "Running RunLoop and waiting for SIGINT (ctrl-c) ...\n"
                                   "Caught interrupt, stopping...\n";
            if (!ok)
                std::fprintf(stderr, "took %f, again %f, endings %d, out [%s]\n", took, again,
                             endings, out.c_str());
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(CommandLineMainLoopDeathTest, StopEndsTheLoopAndShutdownWaitsForItsFinish) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both calls must be back within 3 s although 5.0 was passed, and nothing may be printed,
    // neither a start line nor an interrupt line.
    EXPECT_EXIT(
        {
            testing::internal::CaptureStdout();
            std::thread([] {
                // The stop comes at about 0.1 s and the finish at about 0.2 s. The gap gives the
                // main thread time to leave the loop and reach waitForShutdown before
                // finishShutdown is called.
                std::this_thread::sleep_for(100ms);
                tz::CommandLineMainLoop::stop();
                std::this_thread::sleep_for(100ms);
                tz::CommandLineMainLoop::finishShutdown();
            }).detach();
            const auto start = std::chrono::steady_clock::now();
            tz::CommandLineMainLoop::runAndWait(5.0, true);
            tz::CommandLineMainLoop::waitForShutdown();
            const double took = secondsSince(start);
            tz::flushStandardOutput();
            const std::string out = testing::internal::GetCapturedStdout();
            std::_Exit(out.empty() && took < 3.0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(SignalWaitingDeathTest, ForeverReturnsAboutASecondAfterSigtermOrSigint) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& [signal, line] :
         {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}}) {
        // The signal after 0.2 s plus the announced second gives about 1.2 s. The lower bound of
        // 1.1 s therefore fails if forever returns straight on the signal, and 4.0 s leaves room
        // for a slow machine.
        EXPECT_EXIT(
            {
                testing::internal::CaptureStdout();
                signalLater(signal, 200ms);
                const auto start = std::chrono::steady_clock::now();
                tz::SignalWaiting::forever(false);
                const double took = secondsSince(start);
                tz::flushStandardOutput();
                const std::string out = testing::internal::GetCapturedStdout();
                const bool ok = took > 1.1 && took < 4.0 &&
                                out == "Running RunLoop and waiting for SIGINT (ctrl-c) ...\n" +
                                           std::string(line) +
                                           " caught, cancelling task in 1 second...\n";
                if (!ok)
                    std::fprintf(stderr, "took %f, out [%s]\n", took, out.c_str());
                std::_Exit(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << line;
    }
}

std::string outputOf(const TolvaneMacOs::Result& result) {
    return std::holds_alternative<std::string>(result)
               ? std::get<std::string>(result)
               : std::get<TolvaneMacOs::Lrror>(result).output().value_or("<none>");
}
int statusOf(const TolvaneMacOs::Result& result) {
    return std::holds_alternative<std::string>(result)
               ? 0
               : std::get<TolvaneMacOs::Lrror>(result).status();
}

TEST(TolvaneMacOs, RunsProgramsAndReportsStatusAndOutput) {
    struct Case {
        const char* name;
        TolvaneMacOs::Result result;
        int status;
        std::string output;
    };
    // The programs run while this array is being filled, before the first check. Both output
    // streams land in one text in the order written. Bytes that are not UTF-8 come back as hex
    // digits, so FF FE 41 reads "fffe41". A program that cannot be started has status -1 with the
    // reason as output, and one killed by a signal has 128 plus the signal number, here 128 + 9 =
    // 137.
    const Case cases[] = {
        {"exit 3, no output", TolvaneMacOs::shell_bash("exit 3"), 3, ""},
        {"standard error only", TolvaneMacOs::shell_bash("echo oops >&2"), 0, "oops\n"},
        {"both, in order", TolvaneMacOs::shell_bash("echo a; echo b >&2; echo c"), 0, "a\nb\nc\n"},
        {"not UTF-8", TolvaneMacOs::shell_bash("printf '\\377\\376A'"), 0, "fffe41"},
        {"no arguments", TolvaneMacOs::shell("/bin/echo", std::nullopt), 0, "\n"},
        {"one argument", TolvaneMacOs::shell("/bin/echo", std::string("x y")), 0, "x y\n"},
        {"missing program", TolvaneMacOs::shell("/no/such/program", std::nullopt), -1,
         "/no/such/program: No such file or directory"},
        {"killed", TolvaneMacOs::shell_bash("kill -KILL $$"), 128 + SIGKILL, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statusOf(c.result), c.status) << c.name;
        EXPECT_EQ(outputOf(c.result), c.output) << c.name;
    }
}

TEST(TolvaneMacOs, ArgumentsArriveLiterallyAndRunNothingElse) {
    plat::testing::ScratchFolder scratch;
    const std::string marker = (scratch.path() / "ran").string();
    // Three of these would create the marker file if a shell ever parsed them; the star and $HOME
    // would be expanded, and the empty one would vanish.
    const std::vector<std::string> arguments = {"two words",
                                                "it's \"quoted\"",
                                                "a; touch " + marker,
                                                "$(touch " + marker + ")",
                                                "`touch " + marker + "`",
                                                "*",
                                                "",
                                                "$HOME"};
    // printf repeats its format until the arguments are used up, so one bracketed line per
    // argument shows where it began and ended, and an empty one still shows as [].
    const auto result = TolvaneMacOs::shell("/usr/bin/printf", [&] {
        std::vector<std::string> withFormat{"[%s]\\n"};
        withFormat.insert(withFormat.end(), arguments.begin(), arguments.end());
        return withFormat;
    }());
    std::string expected;
    for (const auto& a : arguments)
        expected += "[" + a + "]\n";
    EXPECT_EQ(outputOf(result), expected);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(TolvaneMacOs, TheProgramGetsNoOtherDescriptorsOfThisProcess) {
    // Such a descriptor survives exec, so it would be listed as an extra number if the helper let
    // it through.
    const int fd = ::open("/dev/null", O_RDONLY); // without close-on-exec
    ASSERT_GE(fd, 0);
    // The path /proc/self stands for the process that reads it, so the listing shows what the
    // started program holds, not this test.
    const auto result = TolvaneMacOs::shell_bash("ls /proc/self/fd");
    ::close(fd);
    // 0, 1, 2 and the descriptor ls opens to list the folder.
    EXPECT_EQ(outputOf(result), "0\n1\n2\n3\n");
}

} // namespace
