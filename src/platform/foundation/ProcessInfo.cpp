/*
 * Answers questions about the process and its machine by asking the kernel, the C library or /proc
 * at each call, with a fallback value where most of those sources can fail. The object itself
 * holds no state: the termination flag, the stored arguments and the counter for unique strings
 * are shared by the whole process. processName() builds on arguments(), which prefers what
 * setArguments stored over /proc.
 */
#include "platform/foundation/ProcessInfo.hpp"

#include "platform/runtime/Random.hpp"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

extern char** environ;

namespace plat {

namespace {

std::atomic<bool> terminationRequested{false};
// A signal handler may store to this flag, and an atomic that used a lock inside could deadlock
// there, so the build fails if it isn't lock-free.
static_assert(std::atomic<bool>::is_always_lock_free);

struct StoredArguments {
    std::mutex mutex;
    std::optional<std::vector<std::string>> values;
};

StoredArguments& storedArguments() {
    // Allocated once and not deleted, so the arguments stay readable while static objects are
    // being destroyed at exit.
    static StoredArguments* stored = new StoredArguments();
    return *stored;
}

// The kernel separates the arguments with NUL bytes. "a\0\0b\0" gives "a", "" and "b": empty
// arguments are kept, and the final NUL adds no extra one. A file that can't be opened reads as
// empty and gives an empty list.
std::vector<std::string> commandLineFromProc() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        out.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string lastPathComponent(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void ProcessInfo::setTerminationRequested(bool requested) {
    terminationRequested.store(requested);
}

bool ProcessInfo::isTerminationRequested() {
    return terminationRequested.load();
}

ProcessInfo& ProcessInfo::processInfo() {
    static ProcessInfo* shared = new ProcessInfo();
    return *shared;
}

// The list is built before the lock is taken, so the lock covers just the move. A null argv stores
// an empty list, which still counts as set and keeps arguments() from reading /proc.
void ProcessInfo::setArguments(int argc, const char* const* argv) {
    std::vector<std::string> values;
    for (int i = 0; i < argc && argv; ++i)
        values.emplace_back(argv[i] ? argv[i] : "");
    auto& stored = storedArguments();
    std::lock_guard lock(stored.mutex);
    stored.values = std::move(values);
}

std::map<std::string, std::string> ProcessInfo::environment() const {
    std::map<std::string, std::string> out;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        std::size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        // The first of duplicate names is the one getenv sees.
        out.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return out;
}

std::vector<std::string> ProcessInfo::arguments() const {
    {
        auto& stored = storedArguments();
        std::lock_guard lock(stored.mutex);
        if (stored.values)
            return *stored.values;
    }
    return commandLineFromProc();
}

int ProcessInfo::processIdentifier() const {
    return static_cast<int>(::getpid());
}

std::string ProcessInfo::hostName() const {
    char name[256] = {};
    // One byte less than the buffer is offered, so the zero-filled last byte ends the string even
    // if the name is cut off.
    if (::gethostname(name, sizeof name - 1) != 0)
        return "localhost";
    return name;
}

std::string ProcessInfo::processName() const {
    auto args = arguments();
    // An empty first argument is possible, as a program can be started with any argv; the link to
    // the executable then supplies the name.
    if (!args.empty() && !args.front().empty())
        return lastPathComponent(args.front());
    char path[4096];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink writes no terminating NUL, so the string is built from the returned length.
    if (n > 0)
        return lastPathComponent(std::string(path, static_cast<std::size_t>(n)));
    return {};
}

std::string ProcessInfo::operatingSystemVersionString() const {
    utsname names{};
    if (::uname(&names) != 0)
        return "Linux";
    return std::string(names.sysname) + " " + names.release + " " + names.version;
}

unsigned ProcessInfo::activeProcessorCount() const {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask can be smaller than the machine, for example in a process pinned to 2 of 8
    // processors, which gets 2. If the call fails, the count of online processors is used, and at
    // least 1 is returned.
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
    long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1u;
}

std::uint64_t ProcessInfo::physicalMemory() const {
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

double ProcessInfo::systemUptime() const {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string ProcessInfo::globallyUniqueString() const {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t high = systemRandom().next();
    std::uint64_t low = systemRandom().next();
    // Only the top four bits of the third group change: ABCD becomes 4BCD.
    high = (high & ~std::uint64_t{0xF000}) | 0x4000;                        // version 4
    // The top two bits become 10, so the fourth group starts with 8, 9, A or B; a leading F
    // becomes B.
    low = (low & ~(std::uint64_t{0xC} << 60)) | (std::uint64_t{0x8} << 60); // RFC 4122 variant
    // The longest text is 36 characters of UUID, then "-" with up to 8 digits and "-" with 16, 62
    // in all plus the NUL.
    char text[96];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX-%X-%016llX",
                  static_cast<unsigned>(high >> 32), static_cast<unsigned>((high >> 16) & 0xFFFF),
                  static_cast<unsigned>(high & 0xFFFF), static_cast<unsigned>(low >> 48),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull),
                  static_cast<unsigned>(processIdentifier()),
                  static_cast<unsigned long long>(counter.fetch_add(1) + 1));
    return text;
}

} // namespace plat
