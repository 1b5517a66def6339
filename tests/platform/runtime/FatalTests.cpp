/*
 * Checks the ways in which the runtime ends the process: fatal errors, failed preconditions,
 * overflow in checked arithmetic, uncaught want of memory or threads, and an explicit resource
 * stop. Since each of these ends its process, it happens in a child, made by the death test macros
 * or, for the removal of files, by running a disabled test on its own. The parent then looks at
 * the exit status, the output and the files left on disk.
 */
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/RemovedAtResourceStop.hpp"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <new>
#include <optional>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
#include <thread>

#include "platform/foundation/ScratchFolder.hpp"
#include "support/DisabledTestChild.hpp"

extern char** environ;

namespace {

TEST(FatalDeathTest, FatalErrorWritesItsMessageAndLocation) {
    // The expected text is a regular expression, so the line number may change as this file is
    // edited.
    EXPECT_DEATH(plat::fatalError("Cannot find ei for 1F600"),
                 "FatalTests.cpp:[0-9]+: Fatal error: Cannot find ei for 1F600");
}

TEST(FatalDeathTest, PreconditionStopsOnlyWhenFalse) {
    plat::precondition(true, "never shown");
    EXPECT_DEATH(plat::precondition(false, "index out of range"),
                 "Precondition failed: index out of range");
}

TEST(FatalDeathTest, CheckedArithmeticStopsOnOverflow) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    // The sum lands exactly on the limit, which is not yet an overflow.
    EXPECT_EQ(plat::checkedAdd<std::int64_t>(max - 1, 1), max);
    EXPECT_EQ(plat::checkedMultiply<std::int64_t>(-3, 4), -12);
    EXPECT_DEATH(plat::checkedAdd<std::int64_t>(max, 1), "overflow in addition");
    EXPECT_DEATH(plat::checkedSubtract<std::int64_t>(min, 1), "overflow in subtraction");
    // max / 2 + 1 is 2^62, and twice that is 2^63, one more than max.
    EXPECT_DEATH(plat::checkedMultiply<std::int64_t>(max / 2 + 1, 2), "overflow in multiplication");
    // min is -2^63, and its opposite, 2^63, does not fit. Dividing min by -1 fails for the same
    // reason.
    EXPECT_DEATH(plat::checkedNegate<std::int64_t>(min), "overflow");
    EXPECT_DEATH(plat::checkedDivide<std::int64_t>(min, -1), "overflow in division");
    EXPECT_DEATH(plat::checkedDivide<std::int64_t>(1, 0), "division by zero");
    // 256 is one past the largest uint8_t. Plain C++ would add these as int without overflow, so
    // the check has to be against the range of the type itself.
    EXPECT_DEATH(plat::checkedAdd<std::uint8_t>(200, 56), "overflow");
}

// A want of memory or threads that nothing catches, on any thread, ends the process with one
// line and status 1, without an abort; any other uncaught exception still aborts.
TEST(FatalDeathTest, AnUncaughtWantOfResourcesEndsWithOneLineAndStatusOne) {
    struct Case {
        const char* what;
        std::function<void()> fault;
        const char* line;
    };
    // On threads of their own: the death test would catch what the statement throws itself.
    const auto onAThread = [](std::function<void()> fault) {
        // The result, when called, runs fault on a new thread and waits for it. An exception that
        // leaves a thread's function calls std::terminate, so the process ends during the join.
        return [fault] { std::thread(fault).join(); };
    };
    const auto throwsBadAlloc = [] { throw std::bad_alloc(); };
    // The second case needs no thread: a throw that leaves a noexcept function calls
    // std::terminate by itself.
    const Case cases[] = {
        {"an allocation on a thread", onAThread(throwsBadAlloc),
         "out of memory in a thread of the program, where nothing caught it; the program ends"},
        {"an allocation in a function that may not throw", [&]() noexcept { throwsBadAlloc(); },
         "out of memory in a thread of the program, where nothing caught it; the program ends"},
        {"a thread that cannot be started",
         onAThread([] { throw std::system_error(EAGAIN, std::generic_category(), "no thread"); }),
         "out of resources \\(no thread: Resource temporarily unavailable\\) in a thread"},
    };
    // The statement runs in a child process, so the setup made by stopCleanlyWhenOutOfMemory does
    // not reach this one or the next case.
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                plat::stopCleanlyWhenOutOfMemory();
                c.fault();
            },
            ::testing::ExitedWithCode(1), c.line)
            << c.what;
    // The () after onAThread(...) calls the function it returns; without it nothing would be
    // thrown.
    EXPECT_EXIT(
        {
            plat::stopCleanlyWhenOutOfMemory();
            onAThread([] { throw std::runtime_error("a bad frame"); })();
        },
        ::testing::KilledBySignal(SIGABRT), "a bad frame");
    // The pattern is anchored at both ends and allows a line break only as the last character, so
    // the whole output must be one line.
    EXPECT_EXIT(plat::resourceStop("the device cannot make the textures", " of Test"),
                ::testing::ExitedWithCode(1),
                "^[^\n]*: the device cannot make the textures of Test; the program ends\n$");
}

// The files of the guards alive at a stop are removed by it; a guard that has ended takes its
// files off the list, wherever it stood in it.
constexpr const char* removalsSwitch = "FLOXWYN_STOP_REMOVALS";

// Runs only as a child of the test below, in its folder.
TEST(FatalStop, DISABLED_RemovalsChild) {
    // The parent passes its scratch folder in this variable. When it is unset, as in a plain run
    // that includes disabled tests, the test skips rather than ending the whole program.
    const char* folder = std::getenv(removalsSwitch);
    if (folder == nullptr)
        GTEST_SKIP();
    const std::filesystem::path at(folder);
    const plat::RemovedAtResourceStop first({(at / "first").string()});
    // An optional lets a guard end before its scope does: middle goes from between two live
    // guards, newest from the end.
    std::optional<plat::RemovedAtResourceStop> middle;
    middle.emplace(std::vector<std::string>{(at / "ended").string()});
    // A listed file may not exist; the stop must still remove the others and end with status 1.
    const plat::RemovedAtResourceStop last({(at / "last").string(), (at / "never made").string()});
    middle.reset();
    std::optional<plat::RemovedAtResourceStop> newest;
    newest.emplace(std::vector<std::string>{(at / "ended too").string()});
    newest.reset();
    // first and last are still alive here, so the files named by them are the ones to go.
    plat::resourceStop("out of memory in a drill");
}

TEST(FatalStop, AStopRemovesTheFilesOfTheGuardsAliveThen) {
    const plat::testing::ScratchFolder scratch;
    // Each stream is a temporary that closes at the end of its statement, so the files are written
    // before the child starts. "other" belongs to no guard.
    for (const char* name : {"first", "ended", "last", "ended too", "other"})
        std::ofstream(scratch.path() / name) << name;
    // Set before the child starts, since the child finds its folder through the environment.
    const plat::testing::ScopedEnvironment child(removalsSwitch, scratch.path().string());
    const auto run = floxwyn_test::runDisabledTestInChild("FatalStop.DISABLED_RemovalsChild",
                                                          scratch.path() / "child.txt");
    ASSERT_TRUE(run.started);
    const int status = run.status;
    const std::string& output = run.output;
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is asked first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << output;
    EXPECT_NE(output.find("out of memory in a drill; the program ends"), std::string::npos)
        << output;
    for (const char* gone : {"first", "last"})
        EXPECT_FALSE(std::filesystem::exists(scratch.path() / gone)) << gone;
    // A guard that ends leaves its files where they are; it only gives up their removal at a stop.
    for (const char* kept : {"ended", "ended too", "other"})
        EXPECT_TRUE(std::filesystem::exists(scratch.path() / kept)) << kept;
}

} // namespace
