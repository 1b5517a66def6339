/*
 * Starts a program with posix_spawn, collects its output through a pipe until end of file, then
 * waits for it and turns its status into a result. The other two forms build an argument list and
 * end in the first shell, so descriptors and errors are handled in one place.
 */
#include "tolvane/system/TolvaneMacOs.hpp"

#include "tolvane/text/HexString.hpp"

#include "platform/runtime/Unicode.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tz {

std::string TolvaneMacOs::Lrror::textualForm() const {
    return "failedWithCode(" + std::to_string(status_) + ", " +
           (output_ ? "\"" + *output_ + "\"" : std::string("nil")) + ")";
}

TolvaneMacOs::Result TolvaneMacOs::shell(const std::string& path,
                                         const std::optional<std::vector<std::string>>& arguments) {
    // The program's path is its own first argument. argv points into these strings, so argv0 must
    // not change once the pointers are taken.
    std::vector<std::string> argv0{path};
    if (arguments)
        argv0.insert(argv0.end(), arguments->begin(), arguments->end());
    std::vector<char*> argv;
    for (auto& a : argv0)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return Lrror::failedWithCode(-1, path + ": " + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    // Must follow the two dup2 actions: they need the pipe's write end, which this closes in the
    // child.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    // The write end must be closed here before reading; while this process held it, read would
    // never report end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        // posix_spawn returns its error number, so the message comes from that and not from errno.
        return Lrror::failedWithCode(-1, path + ": " + std::strerror(spawned));
    }

    std::string bytes;
    char buffer[65536];
    // Reading comes before waitpid: a program that fills the pipe blocks until someone reads, and
    // waiting first would hang both.
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Exit status 3 gives 3; a kill by signal 9 gives 137.
    const int code = WIFEXITED(status)     ? WEXITSTATUS(status)
                     : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                           : -1;

    std::string output;
    if (plat::unicode::isValidUtf8(bytes))
        output = std::move(bytes);
    else
        output = makeHexString(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (code != 0)
        return Lrror::failedWithCode(code, std::move(output));
    return output;
}

// The argument stays whole: "a b" reaches the program as one argument.
TolvaneMacOs::Result TolvaneMacOs::shell(const std::string& path, const std::string& argument) {
    return shell(path, std::vector<std::string>{argument});
}

TolvaneMacOs::Result TolvaneMacOs::shell_bash(const std::string& commandLine) {
    return shell("/bin/bash", std::vector<std::string>{"-c", commandLine});
}

} // namespace tz
