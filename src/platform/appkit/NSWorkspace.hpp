#pragma once
// The workspace: opening URLs in the user's default programs and the running applications.
//
// - open(url) hands the URL to xdg-open as its one argument, started by posix_spawn (never
//   through a shell), and answers whether it could be started. An opener hook, when set,
//   receives the URL instead (tests record what would be opened).
// - runningApplications: this process and the other processes of the same user found in
//   /proc, ordered by process id. A process's localized name is its command name, its
//   executable URL the file /proc/<pid>/exe names, its launch date from its start time. Only
//   the current application has a bundle identifier and bundle URL (the main bundle's).
// - frontmostApplication: the process of the window the window manager names active (through
//   the installed frontmost-process provider, the X11 connection's); none without one. There
//   is no menu bar: menuBarOwningApplication is the frontmost application.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/runtime/Date.hpp"

namespace plat {

class NSRunningApplication final : public NSObject {
public:
    NSRunningApplication(std::int64_t pid, std::optional<std::string> localizedName,
                         std::optional<std::string> bundleIdentifier, std::optional<URL> bundleURL,
                         std::optional<URL> executableURL, std::optional<Date> launchDate);

    static std::shared_ptr<NSRunningApplication> current();
    // The process, or nullptr when it does not exist (or is not readable).
    static std::shared_ptr<NSRunningApplication> withProcessIdentifier(std::int64_t pid);

    std::int64_t processIdentifier() const { return pid_; }
    const std::optional<std::string>& localizedName() const { return localizedName_; }
    const std::optional<std::string>& bundleIdentifier() const { return bundleIdentifier_; }
    const std::optional<URL>& bundleURL() const { return bundleURL_; }
    const std::optional<URL>& executableURL() const { return executableURL_; }
    const std::optional<Date>& launchDate() const { return launchDate_; }

    // "<NSRunningApplication: pid=12, name>".
    std::string description() const override;

private:
    std::int64_t pid_;
    std::optional<std::string> localizedName_;
    std::optional<std::string> bundleIdentifier_;
    std::optional<URL> bundleURL_;
    std::optional<URL> executableURL_;
    std::optional<Date> launchDate_;
};

using NSRunningApplicationRef = std::shared_ptr<NSRunningApplication>;

class NSWorkspace final : public NSObject {
public:
    static std::shared_ptr<NSWorkspace> shared();

    bool open(const URL& url);
    using Opener = std::function<bool(const URL&)>;
    // Returns the previous hook.
    static Opener setOpener(Opener opener);

    std::vector<NSRunningApplicationRef> runningApplications() const;
    NSRunningApplicationRef frontmostApplication() const;
    NSRunningApplicationRef menuBarOwningApplication() const { return frontmostApplication(); }

    using ProcessProvider = std::function<std::optional<std::int64_t>()>;
    static void setFrontmostProcessProvider(ProcessProvider provider);
};

using NSWorkspaceRef = std::shared_ptr<NSWorkspace>;

// "2026-12-26 19:30:00 +0000", as dates describe themselves.
std::string describeDate(const Date& date);

} // namespace plat
