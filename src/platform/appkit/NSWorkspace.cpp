/*
 * Reads process details from /proc and starts xdg-open for URLs. The helpers in the unnamed
 * namespace turn /proc entries into optional values, and withProcessIdentifier joins them into a
 * snapshot that does not follow the process afterwards. runningApplications and
 * frontmostApplication only find process ids and leave the rest to that function. The opener hook
 * and the frontmost provider live in function-local statics, so they belong to the whole program
 * and not to one NSWorkspace instance.
 */
#include "platform/appkit/NSWorkspace.hpp"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/foundation/Bundle.hpp"
#include "platform/log/Logger.hpp"

extern char** environ;

namespace plat {

namespace {

const Logger& log() {
    static const Logger l("plat.appkit", "NSWorkspace");
    return l;
}

// Hands out a reference to the one stored hook, so setOpener can swap it in place and open sees
// the change at its next call.
NSWorkspace::Opener& opener() {
    static NSWorkspace::Opener hook;
    return hook;
}

NSWorkspace::ProcessProvider& frontmostProvider() {
    static NSWorkspace::ProcessProvider provider;
    return provider;
}

// Empty when the file cannot be opened or holds nothing; a file that begins with a line feed gives
// an empty string instead.
std::optional<std::string> readFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) {
        return std::nullopt;
    }
    return line;
}

// Seconds since the epoch at which the system booted.
std::optional<double> bootTime() {
    std::ifstream in("/proc/stat");
    std::string key;
    while (in >> key) {
        if (key == "btime") {
            double t = 0;
            if (in >> t) {
                return t;
            }
            return std::nullopt;
        }
        // Drops the rest of the line, so that the next word read is the first of a line and can be
        // compared with the key.
        in.ignore(1 << 20, '\n');
    }
    return std::nullopt;
}

std::optional<Date> startDate(std::int64_t pid) {
    auto stat = readFirstLine("/proc/" + std::to_string(pid) + "/stat");
    auto boot = bootTime();
    if (!stat || !boot) {
        return std::nullopt;
    }
    // The command name may hold spaces and parentheses: count fields after its last ')'.
    const auto close = stat->rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    // Steps over the ')' and the space behind it: the first word read is then field 3, and the
    // 20th is field 3 + 19 = 22.
    std::istringstream fields(stat->substr(close + 2));
    std::string field;
    // Field 22 of the whole line (starttime) is the 20th after the command.
    for (int i = 0; i < 20 && fields >> field; ++i) {
    }
    try {
        const double ticks = std::stod(field);
        // The start time counts clock ticks since boot: with a boot time of 1000 and 100 ticks a
        // second, 250 ticks give 1002.5.
        return Date::fromTimeIntervalSince1970(*boot +
                                               ticks / static_cast<double>(sysconf(_SC_CLK_TCK)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<URL> executable(std::int64_t pid) {
    std::error_code error;
    auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    // A link that cannot be read costs only the executable URL; the caller still builds the
    // application without it.
    if (error) {
        return std::nullopt;
    }
    return URL::fileURLWithPath(target.string());
}

} // namespace

NSRunningApplication::NSRunningApplication(std::int64_t pid,
                                           std::optional<std::string> localizedName,
                                           std::optional<std::string> bundleIdentifier,
                                           std::optional<URL> bundleURL,
                                           std::optional<URL> executableURL,
                                           std::optional<Date> launchDate)
    : pid_(pid)
    , localizedName_(std::move(localizedName))
    , bundleIdentifier_(std::move(bundleIdentifier))
    , bundleURL_(std::move(bundleURL))
    , executableURL_(std::move(executableURL))
    , launchDate_(launchDate) {}

std::shared_ptr<NSRunningApplication>
NSRunningApplication::withProcessIdentifier(std::int64_t pid) {
    auto name = readFirstLine("/proc/" + std::to_string(pid) + "/comm");
    // The command name alone decides whether the process counts as existing. The executable and
    // the launch date may still come out empty, for instance when the process ends between two
    // reads.
    if (!name) {
        return nullptr;
    }
    std::optional<std::string> identifier;
    std::optional<URL> bundleURL;
    if (pid == static_cast<std::int64_t>(getpid())) {
        if (auto bundle = Bundle::main()) {
            identifier = bundle->bundleIdentifier();
            bundleURL = bundle->bundleURL();
        }
    }
    return std::make_shared<NSRunningApplication>(pid, name, identifier, bundleURL, executable(pid),
                                                  startDate(pid));
}

std::shared_ptr<NSRunningApplication> NSRunningApplication::current() {
    auto app = withProcessIdentifier(getpid());
    // Falls back to an object with nothing but the pid, so that callers get one even where /proc
    // cannot be read.
    if (!app) {
        app = std::make_shared<NSRunningApplication>(getpid(), std::nullopt, std::nullopt,
                                                     std::nullopt, std::nullopt, std::nullopt);
    }
    return app;
}

std::string NSRunningApplication::description() const {
    return "<NSRunningApplication: pid=" + std::to_string(pid_) + ", " +
           localizedName_.value_or("") + ">";
}

std::shared_ptr<NSWorkspace> NSWorkspace::shared() {
    static auto workspace = std::make_shared<NSWorkspace>();
    return workspace;
}

NSWorkspace::Opener NSWorkspace::setOpener(Opener hook) {
    // The old hook goes back to the caller, who can install it again later; an empty function
    // makes open use xdg-open.
    return std::exchange(opener(), std::move(hook));
}

void NSWorkspace::setFrontmostProcessProvider(ProcessProvider provider) {
    frontmostProvider() = std::move(provider);
}

bool NSWorkspace::open(const URL& url) {
    if (opener()) {
        return opener()(url);
    }
    const std::string text = url.absoluteString();
    std::string program = "xdg-open";
    // The argument list holds bare pointers into program and text, so both strings must outlive
    // the spawn call. The null pointer ends the list.
    std::vector<char*> argv{program.data(), const_cast<char*>(text.c_str()), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns its error number instead of setting errno. Success means that the
    // program was started, not that the URL was opened.
    if (error != 0) {
        log().error("cannot start xdg-open for " + text + ": " + std::to_string(error));
        return false;
    }
    // xdg-open hands the URL on and ends soon: collect it off the main thread's way.
    std::thread([pid] {
        int status = 0;
        // Without this wait the ended child would remain as a zombie. Its exit status is not
        // looked at.
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

std::vector<NSRunningApplicationRef> NSWorkspace::runningApplications() const {
    std::vector<NSRunningApplicationRef> apps;
    const uid_t me = getuid();
    std::error_code error;
    std::vector<std::int64_t> pids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Process directories have purely numeric names; this passes over entries such as "self"
        // and "meminfo", and keeps std::stoll below from meeting other text.
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) {
            continue;
        }
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) != 0 || info.st_uid != me) {
            continue;
        }
        pids.push_back(std::stoll(name));
    }
    // Directory order is unspecified. Sorting numbers and not names puts 9 before 10.
    std::sort(pids.begin(), pids.end());
    for (auto pid : pids) {
        // A process may have ended since its directory was listed; it is then left out.
        if (auto app = NSRunningApplication::withProcessIdentifier(pid)) {
            apps.push_back(app);
        }
    }
    return apps;
}

NSRunningApplicationRef NSWorkspace::frontmostApplication() const {
    if (!frontmostProvider()) {
        return nullptr;
    }
    auto pid = frontmostProvider()();
    return pid ? NSRunningApplication::withProcessIdentifier(*pid) : nullptr;
}

std::string describeDate(const Date& date) {
    // Rounds down and not towards zero, which matters before 1970: -0.5 becomes -1, shown as
    // 23:59:59 of the day before, where a plain cast would give 0.
    const auto seconds = static_cast<std::time_t>(std::floor(date.timeIntervalSince1970()));
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return buffer;
}

} // namespace plat
