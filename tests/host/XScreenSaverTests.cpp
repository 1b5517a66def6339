// The installed program as the only hack of the xscreensaver daemon, on a virtual X server of the
// test's own. The daemon starts no hacks for root, so it runs as a user the test makes and removes.

#include <gtest/gtest.h>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/InstallSupport.hpp"
#include "host/SaverTestSupport.hpp"
#include "host/XvfbSupport.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/ImageIO.hpp"

namespace floxwyn::host {
namespace {

namespace fs = std::filesystem;
using testing::countOf;
using testing::endChild;
using testing::readLines;
using testing::spawn;
using testing::VirtualX;
using testing::waitFor;
using testing::waitForExit;

// A user of the test's own; removed with its home, after every process it still runs has ended,
// however the test ends.
class TestUser {
public:
    // nullptr with the reason when users cannot be made here.
    static std::unique_ptr<TestUser> make(std::string* why) {
        if (geteuid() != 0) {
            *why = "making a user needs root";
            return nullptr;
        }
        const std::string name = "flxtest" + std::to_string(getpid());
        const std::string command = "useradd -m -s /bin/sh " + name + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            *why = "this machine does not allow useradd";
            return nullptr;
        }
        auto user = std::unique_ptr<TestUser>(new TestUser(name));
        const passwd* entry = getpwnam(name.c_str());
        if (!entry) {
            *why = "the new user has no passwd entry";
            return nullptr;
        }
        user->uid_ = entry->pw_uid;
        user->gid_ = entry->pw_gid;
        user->home_ = entry->pw_dir;
        return user;
    }
    ~TestUser() {
        endProcesses();
        const std::string command = "userdel -r -f " + name_ + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "could not remove the test user %s\n", name_.c_str());
        }
    }
    TestUser(const TestUser&) = delete;
    TestUser& operator=(const TestUser&) = delete;

    const std::string& name() const { return name_; }
    const fs::path& home() const { return home_; }
    void own(const fs::path& path) const {
        if (chown(path.c_str(), uid_, gid_) != 0) {
            ADD_FAILURE() << "cannot give " << path << " to the test user";
        }
    }
    // Ends the processes the test started as this user, by their ids.
    void endProcesses() const {
        for (int round = 0; round < 50; ++round) {
            const auto pids = processes();
            if (pids.empty()) {
                return;
            }
            for (pid_t pid : pids) {
                kill(pid, round < 10 ? SIGTERM : SIGKILL);
            }
            usleep(100 * 1000);
        }
    }

private:
    explicit TestUser(std::string name)
        : name_(std::move(name)) {}
    std::vector<pid_t> processes() const {
        std::vector<pid_t> result;
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string id = entry.path().filename().string();
            if (id.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            struct stat info {};
            if (stat(entry.path().c_str(), &info) == 0 && info.st_uid == uid_) {
                result.push_back(static_cast<pid_t>(std::stol(id)));
            }
        }
        return result;
    }

    std::string name_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    fs::path home_;
};

// The release program installed into a prefix any user can read, with the release tree's test
// saver beside it: the build trees need not be readable by the test user, and the daemon runs
// the program as a user runs an installed one, on its own run paths.
struct InstalledProgram {
    fs::path root, prefix, program, bundle;
    bool ready = false;

    explicit InstalledProgram(const fs::path& folder)
        : root(folder)
        , prefix(folder / "prefix")
        , program(prefix / "bin" / "floxwyn")
        , bundle(folder / "FloxwynTestSaver.saver") {
        if (!testing::installRelease(prefix)) {
            return;
        }
        // Sanitized code cannot load into the release program: the release tree's test saver.
        const fs::path built = testing::releaseTree() / "bundles" / "FloxwynTestSaver.saver";
        if (!fs::is_directory(built / "Contents")) {
            ADD_FAILURE() << "no test saver in the release tree at " << built
                          << "; configure it with -DFLOXWYN_TEST_SAVER=ON (scripts/test does)";
            return;
        }
        fs::copy(built, bundle, fs::copy_options::recursive);
        const auto readable = [](const fs::path& path) {
            const auto perms = fs::status(path).permissions();
            auto added = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
            if ((perms & fs::perms::owner_exec) != fs::perms::none) {
                added |= fs::perms::group_exec | fs::perms::others_exec;
            }
            fs::permissions(path, added, fs::perm_options::add);
        };
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            readable(entry.path());
        }
        readable(root);
        ready = true;
    }
};

// The screen as a PNG file.
bool writeScreen(Display* display, const fs::path& path) {
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
    XImage* shot =
        XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!shot) {
        return false;
    }
    auto image = plat::CGImage::create(
        static_cast<std::size_t>(width), static_cast<std::size_t>(height), 8, 32,
        static_cast<std::size_t>(shot->bytes_per_line), plat::CGColorSpace::sRGB(),
        plat::kCGBitmapByteOrder32Little | plat::kCGImageAlphaNoneSkipFirst,
        reinterpret_cast<const std::uint8_t*>(shot->data),
        static_cast<std::size_t>(shot->bytes_per_line) * static_cast<std::size_t>(height));
    XDestroyImage(shot);
    auto destination = plat::CGImageDestination::createWithURL(
        plat::URL::fileURLWithPath(path.string()), plat::kUTTypePNG, 1);
    if (!image || !destination) {
        return false;
    }
    destination->addImage(image);
    return destination->finalize();
}

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The daemon of a test user on a virtual X server, with the installed program as its one hack.
class XScreenSaver : public ::testing::Test {
protected:
    void SetUp() override {
        if (access("/usr/bin/xscreensaver", X_OK) != 0 ||
            access("/usr/bin/xscreensaver-command", X_OK) != 0) {
            GTEST_SKIP() << "xscreensaver is not installed (scripts/setup installs it)";
        }
        std::string why;
        user = TestUser::make(&why);
        if (!user) {
            GTEST_SKIP() << "no test user for the daemon, which starts no hacks as root: " << why;
        }
        x = std::make_unique<VirtualX>("1280x1024");
        ASSERT_NE(x->display(), nullptr) << "cannot start Xvfb";
        char folderTemplate[] = "/tmp/floxwyn-xscreensaver-XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        folder = folderTemplate;
        fs::create_directories(folder / "installed");
        installed = std::make_unique<InstalledProgram>(folder / "installed");
        ASSERT_TRUE(installed->ready);
        // What the hack writes goes to a folder of the user's.
        out = folder / "out";
        fs::create_directories(out);
        user->own(out);
        fs::permissions(folder,
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        callLog = out / "calls.log";
        hackOutput = out / "hack.txt";
        daemonOutput = folder / "daemon.txt";
    }

    void TearDown() override {
        if (user) {
            user->endProcesses();
        }
        endChild(daemon);
        if (!folder.empty()) {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    }

    std::vector<std::string> asUser(const std::vector<std::string>& command) const {
        std::vector<std::string> argv = {"runuser",
                                         "-u",
                                         user->name(),
                                         "--",
                                         "env",
                                         "HOME=" + user->home().string(),
                                         "DISPLAY=" + x->name()};
        for (const auto& [name, value] : environment) {
            argv.push_back(name + "=" + value);
        }
        argv.insert(argv.end(), command.begin(), command.end());
        return argv;
    }

    // The exit status of an xscreensaver-command, its output in command.txt.
    int command(const char* what) const {
        const pid_t pid =
            spawn(asUser({"xscreensaver-command", what}), {}, (folder / "command.txt").string());
        return waitForExit(pid, 10).value_or(-1);
    }

    // The program is the only hack, picked at once, with no fading, locking or splash; the
    // daemon runs and the screen saver is on.
    void startAndActivate() {
        const fs::path settings = user->home() / ".xscreensaver";
        {
            std::ofstream file(settings);
            file << "timeout: 0:30:00\n"
                    "lock: False\n"
                    "fade: False\n"
                    "unfade: False\n"
                    "splash: False\n"
                    "mode: one\n"
                    "selected: 0\n"
                    "programs: \"Floxwyn\" "
                 << installed->program.string() << " --bundle " << installed->bundle.string()
                 << " --root 2>>" << hackOutput.string() << " \\n\\\n\n";
        }
        user->own(settings);
        environment.emplace_back("FLOXWYN_TEST_SAVER_LOG", callLog.string());
        daemon = spawn(asUser({"xscreensaver", "-no-splash"}), {}, daemonOutput.string());
        ASSERT_GT(daemon, 0);
        ASSERT_TRUE(waitFor([&] { return command("-version") == 0; }, 30))
            << "the daemon did not start:\n"
            << readText(daemonOutput);
        ASSERT_EQ(command("-activate"), 0) << readText(folder / "command.txt");
    }

    std::unique_ptr<TestUser> user;
    std::unique_ptr<VirtualX> x;
    fs::path folder, out, callLog, hackOutput, daemonOutput;
    std::unique_ptr<InstalledProgram> installed;
    std::vector<std::pair<std::string, std::string>> environment;
    pid_t daemon = -1;
};

TEST_F(XScreenSaver, TheDaemonRunsTheProgramAsItsHackInItsWindow) {
    ASSERT_NO_FATAL_FAILURE(startAndActivate());
    const auto showsPattern = [&] {
        return x->pixelAt(320, 512) == 0xff0000ul && x->pixelAt(960, 512) == 0x0000fful;
    };
    const bool shown = waitFor(showsPattern, 30);
    const fs::path screenshot =
        fs::path(FLOXWYN_PROGRAM).parent_path().parent_path().parent_path() /
        "xscreensaver-screen.png";
    EXPECT_TRUE(writeScreen(x->display(), screenshot)) << screenshot;
    ASSERT_TRUE(shown) << "daemon:\n"
                       << readText(daemonOutput) << "hack:\n"
                       << readText(hackOutput);
    // Drawn into the daemon's window, the top one, not onto the root beneath it.
    const auto windows = x->topLevelWindows();
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(x->pixelAt(320, 512, windows.back()), 0xff0000ul);
    EXPECT_EQ(x->pixelAt(960, 512, windows.back()), 0x0000fful);
    // One view, of the daemon's full-screen window, animated.
    const auto calls = readLines(callLog.string());
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "init 1 1280x1024 preview=0");
    EXPECT_EQ(countOf(calls, "start 1"), 1u);
    EXPECT_GT(countOf(calls, "frame 1"), 0u);
}

// A saver that crashes ends its own process only: the daemon still answers and keeps the screen
// saver on, and the X server still serves.
TEST_F(XScreenSaver, ASaverThatCrashesEndsOnlyTheHack) {
    environment.emplace_back("FLOXWYN_TEST_SAVER_ABORT_AFTER", "20");
    ASSERT_NO_FATAL_FAILURE(startAndActivate());
    const bool aborted =
        waitFor([&] { return countOf(readLines(callLog.string()), "abort 1") > 0; }, 30);
    ASSERT_TRUE(aborted) << "daemon:\n"
                         << readText(daemonOutput) << "hack:\n"
                         << readText(hackOutput);
    // The aborted process is gone (the daemon may start the hack again: each one aborts too).
    const auto calls = readLines(callLog.string());
    EXPECT_EQ(calls.front(), "init 1 1280x1024 preview=0");
    EXPECT_EQ(countOf(calls, "frame 1"), 20u);
    EXPECT_EQ(countOf(calls, "stop 1"), 0u);
    // The daemon lives on and still has the screen saver on.
    ::usleep(500 * 1000);
    int status = 0;
    EXPECT_EQ(waitpid(daemon, &status, WNOHANG), 0) << "the daemon ended: " << status;
    EXPECT_EQ(command("-version"), 0) << readText(folder / "command.txt");
    EXPECT_EQ(command("-time"), 0);
    EXPECT_NE(readText(folder / "command.txt").find("blanked"), std::string::npos)
        << readText(folder / "command.txt");
    // The X server serves a new connection and the daemon's window is still up.
    Display* again = XOpenDisplay(x->name().c_str());
    EXPECT_NE(again, nullptr);
    if (again) {
        XCloseDisplay(again);
    }
    EXPECT_FALSE(x->topLevelWindows().empty());
}

} // namespace
} // namespace floxwyn::host
