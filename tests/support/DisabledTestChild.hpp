#pragma once
// Runs one disabled test of this test program in a child process of its own (for what ends the
// process, such as a stop for want of memory), its standard error written to a file.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern char** environ;

namespace floxwyn_test {

struct ChildRun {
    bool started = false;
    int status = 0; // as waitpid gives it
    std::string output;
};

// `test` is the child's full name, "Suite.DISABLED_Name".
inline ChildRun runDisabledTestInChild(const std::string& test, const std::filesystem::path& log) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string filter = "--gtest_filter=" + test;
    const char* argv[] = {self.c_str(), filter.c_str(), "--gtest_also_run_disabled_tests", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ChildRun run;
    pid_t pid = 0;
    run.started = ::posix_spawn(&pid, self.c_str(), &actions, nullptr,
                                const_cast<char* const*>(argv), environ) == 0 &&
                  ::waitpid(pid, &run.status, 0) == pid;
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(log);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

} // namespace floxwyn_test
