#pragma once
// Child processes of a test program, made with posix_spawn: another program, one disabled test
// of this test program run in a process of its own (for what ends the process, such as a stop for
// want of memory, or what another process must do), or the current test run again alone. Tests
// never fork: earlier tests of the binary leave threads behind (the dispatch pools), and a forked
// copy of a threaded process deadlocks in a lock another thread held, or ends with
// LeakSanitizer's report of threads it does not have.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace floxwyn_test {

// Variables set on top of this process's environment, replacing those of the same name; one
// without a value is removed.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct SpawnOptions {
    Environment environment;
    // Files for standard output and standard error (one file when both name the same path),
    // truncated unless `append`; an empty path keeps this process's.
    std::filesystem::path standardOutput;
    std::filesystem::path standardError;
    bool append = false;
    // When not -1, standard output and standard error both go to this descriptor instead.
    int outputDescriptor = -1;
};

// This process's environment with `changes` made.
inline std::vector<std::string> environmentWith(const Environment& changes) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view entry(*variable);
        const std::string_view name = entry.substr(0, entry.find('='));
        bool changed = false;
        for (const auto& change : changes)
            changed |= change.first == name;
        if (!changed)
            variables.emplace_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (value)
            variables.push_back(name + "=" + *value);
    return variables;
}

// Starts argv[0] (looked up in PATH when it holds no slash) with the arguments; the child's pid,
// or -1 when it could not be started.
inline pid_t spawnChild(const std::vector<std::string>& argv, const SpawnOptions& options = {}) {
    if (argv.empty())
        return -1;
    std::vector<char*> arguments;
    for (const auto& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    std::vector<std::string> variables = environmentWith(options.environment);
    std::vector<char*> environment;
    for (auto& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int flags = O_WRONLY | O_CREAT | (options.append ? O_APPEND : O_TRUNC);
    if (options.outputDescriptor != -1) {
        posix_spawn_file_actions_adddup2(&actions, options.outputDescriptor, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, options.outputDescriptor, STDERR_FILENO);
    } else {
        if (!options.standardOutput.empty())
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                             options.standardOutput.c_str(), flags, 0644);
        if (!options.standardError.empty() && options.standardError == options.standardOutput)
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        else if (!options.standardError.empty())
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.standardError.c_str(),
                                             flags, 0644);
    }
    pid_t pid = -1;
    const int error =
        ::posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Waits for a child; its status as waitpid gives it, or none when it cannot be waited for.
inline std::optional<int> waitForChild(pid_t pid) {
    int status = 0;
    pid_t waited = -1;
    do
        waited = ::waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    return waited == pid ? std::optional<int>(status) : std::nullopt;
}

struct ChildRun {
    bool started = false;
    int status = 0; // as waitpid gives it
    std::string output;
};

// Starts the disabled test `test` ("Suite.DISABLED_Name") of this test program in a child, with
// `environment` set; its standard output and error go to `log` unless that is empty. The child's
// pid, or -1. A sharded run's variables are not passed on: the one test is to run, not a shard.
inline pid_t startDisabledTestInChild(const std::string& test, const std::filesystem::path& log,
                                      const Environment& environment = {}) {
    SpawnOptions options;
    options.environment = {{"GTEST_TOTAL_SHARDS", std::nullopt},
                           {"GTEST_SHARD_INDEX", std::nullopt},
                           {"GTEST_SHARD_STATUS_FILE", std::nullopt}};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    options.standardOutput = log;
    options.standardError = log;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    return spawnChild({self, "--gtest_filter=" + test, "--gtest_also_run_disabled_tests"}, options);
}

// Waits for a child that startDisabledTestInChild started and reads its log.
inline ChildRun finishDisabledTestChild(pid_t pid, const std::filesystem::path& log) {
    ChildRun run;
    if (pid > 0) {
        const auto status = waitForChild(pid);
        run.started = status.has_value();
        run.status = status.value_or(0);
    }
    if (!log.empty()) {
        std::ifstream in(log);
        run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return run;
}

// Runs the disabled test `test` in a child to its end; see startDisabledTestInChild.
inline ChildRun runDisabledTestInChild(const std::string& test, const std::filesystem::path& log,
                                       const Environment& environment = {}) {
    return finishDisabledTestChild(startDisabledTestInChild(test, log, environment), log);
}

// Whether this process runs only the current test, as CTest runs each (and a death test's or
// runThisTestInAProcessOfItsOwn's child): nothing an earlier test opened is known in it.
inline bool runsOnlyTheCurrentTest() {
    return ::testing::UnitTest::GetInstance()->test_to_run_count() == 1;
}

// Set in the child that runThisTestInAProcessOfItsOwn starts.
constexpr const char* ownProcessVariable = "FLOXWYN_TEST_IN_A_PROCESS_OF_ITS_OWN";

// For a test that needs what an earlier test of this process took for the process (a GPU
// device started without the X display, say), as when the binary runs whole: runs the current
// test again, alone, in a child, and records the child's failure or skip as this test's. False
// in such a child itself, where the test has to run as it is.
inline bool runThisTestInAProcessOfItsOwn() {
    if (std::getenv(ownProcessVariable))
        return false;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    const auto log = std::filesystem::temp_directory_path() /
                     ("floxwyn-own-process-" + std::to_string(::getpid()) + ".txt");
    // Plain output, whose lines say whether the test ran.
    const auto run = runDisabledTestInChild(
        name, log,
        {{ownProcessVariable, "1"}, {"GTEST_BRIEF", std::nullopt}, {"GTEST_COLOR", std::nullopt}});
    std::error_code error;
    std::filesystem::remove(log, error);
    // A child that ran no test (a filter that matched none) passes nothing.
    const auto skippedAt = run.output.find("[  SKIPPED ] " + name + " (");
    const bool ran = run.output.find("[       OK ] " + name + " (") != std::string::npos ||
                     skippedAt != std::string::npos;
    const bool passed = run.started && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0 && ran;
    if (!passed) {
        ADD_FAILURE() << name << " in a process of its own: status " << run.status << "\n"
                      << run.output;
    } else if (skippedAt != std::string::npos) {
        const auto reason = run.output.rfind(": Skipped\n", skippedAt);
        [&] {
            GTEST_SKIP() << "in a process of its own: "
                         << (reason == std::string::npos
                                 ? std::string()
                                 : run.output.substr(reason + 10, skippedAt - reason - 10));
        }();
    }
    return true;
}

} // namespace floxwyn_test
