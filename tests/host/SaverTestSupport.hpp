#pragma once
// The test saver's call log, read by the host tests, and a run of the floxwyn program.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace floxwyn::host::testing {

inline std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

inline std::size_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == line) {
            return i;
        }
    }
    return lines.size();
}

inline std::size_t countOf(const std::vector<std::string>& lines, const std::string& line) {
    std::size_t n = 0;
    for (const auto& l : lines) {
        n += l == line ? 1 : 0;
    }
    return n;
}

struct Outcome {
    int status = -1;
    std::string output;
};

// Runs the program (its path from the build) with the arguments, which come from the build and
// the test's scratch folder; standard error joins the output.
inline Outcome runProgram(const std::string& program, const std::string& arguments) {
    const std::string command = "'" + program + "' " + arguments + " 2>&1";
    Outcome outcome;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return outcome;
    }
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) {
        outcome.output.append(buffer, n);
    }
    const int raw = pclose(pipe);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return outcome;
}

// A path quoted for the shell.
inline std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// A copy of a folder made of hard links, so that a test may replace files in it but never writes
// the original's; a real copy where links cannot be made (another file system).
inline void linkedCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links, error);
    if (error) {
        fs::remove_all(to);
        fs::copy(from, to, fs::copy_options::recursive);
    }
}

// A run of a program measured by wait4.
struct MeasuredRun {
    std::optional<int> status; // of a normal end; none after a signal or the timeout
    int signal = 0;            // the signal that ended it (SIGKILL after the timeout)
    long peakKilobytes = 0;    // its peak resident size, ru_maxrss
    double seconds = 0;
    std::string log; // its standard output and error
};

// Runs `arguments` (the program first) with standard output and error in `logFile`. `inChild`
// runs in the child before the program starts (limits, CPU affinity; _exit(126) when it
// fails); the program is killed once `timeout` has passed. The child is a fork of this threaded
// process, so it and `inChild` make only system calls (setrlimit, sched_setaffinity, open,
// dup2) before execv: no allocation, no code of ours, no return.
inline MeasuredRun runMeasured(const std::vector<std::string>& arguments,
                               const std::filesystem::path& logFile,
                               const std::function<void()>& inChild = {},
                               std::chrono::seconds timeout = std::chrono::seconds(240)) {
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string log = logFile.string();
    MeasuredRun run;
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        if (inChild)
            inChild();
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0 && ::dup2(fd, STDOUT_FILENO) >= 0 && ::dup2(fd, STDERR_FILENO) >= 0)
            ::execv(argv[0], argv.data());
        _exit(127);
    }
    if (child < 0)
        return run;
    int raw = 0;
    rusage usage{};
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() - started < timeout) {
        ended = ::wait4(child, &raw, WNOHANG, &usage) == child;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
        ::kill(child, SIGKILL);
        ::wait4(child, &raw, 0, &usage);
    }
    if (WIFEXITED(raw))
        run.status = WEXITSTATUS(raw);
    else if (WIFSIGNALED(raw))
        run.signal = WTERMSIG(raw);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.peakKilobytes = usage.ru_maxrss;
    std::ifstream in(logFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    run.log = text.str();
    return run;
}

} // namespace floxwyn::host::testing
