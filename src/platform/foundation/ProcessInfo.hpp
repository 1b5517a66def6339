#pragma once
// Facts about the running process and its machine.
//
// - environment() reads the process environment at each call, so it sees setenv and unsetenv.
// - arguments() are those the host's main hands to setArguments; before that (or in a program
//   that never calls it) they are read from /proc/self/cmdline.
// - Every ProcessInfo object answers for the same process; processInfo() is the shared one.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace plat {

class ProcessInfo final {
public:
    ProcessInfo() = default;

    static ProcessInfo& processInfo();

    // Called once by main with its arguments.
    static void setArguments(int argc, const char* const* argv);

    // The program has been asked to end (the host's stop signals): long work such as a texture
    // build may give up early, keeping nothing half-done. Safe in a signal handler; it stays
    // asked for the rest of the process (tests take it back with false).
    static void setTerminationRequested(bool requested = true);
    static bool isTerminationRequested();

    std::map<std::string, std::string> environment() const;
    std::vector<std::string> arguments() const;
    int processIdentifier() const;
    std::string hostName() const;
    // The last path component of the executable as started ("floxwyn").
    std::string processName() const;
    // The kernel's name, release and version, e.g. "Linux 6.1.0-18-amd64 #1 SMP ...".
    std::string operatingSystemVersionString() const;
    // The processors this process may run on.
    unsigned activeProcessorCount() const;
    // In bytes.
    std::uint64_t physicalMemory() const;
    // Seconds since the machine started, not counting time asleep.
    double systemUptime() const;
    // Different at each call, in this process and any other: a random UUID, the process
    // identifier and a counter.
    std::string globallyUniqueString() const;
};

} // namespace plat
