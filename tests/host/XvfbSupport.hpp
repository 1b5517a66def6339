#pragma once
// A virtual X server of the test's own (so that its monitors and windows are nobody else's),
// the floxwyn program started on it, and the screen read back.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Before Xlib, whose macros would rename words of these headers.
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/ImageCodecs.hpp"
#include "support/DisabledTestChild.hpp"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
// clang-format on

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace floxwyn::host::testing {

// Polls `done` every 20 ms for up to `seconds`.
inline bool waitFor(const std::function<bool()>& done, double seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The exit status of a child, or std::nullopt when it has not ended within `seconds` (or was
// never started).
inline std::optional<int> waitForExit(pid_t pid, double seconds) {
    std::optional<int> status;
    if (pid <= 0) {
        return status;
    }
    waitFor(
        [&] {
            int raw = 0;
            if (waitpid(pid, &raw, WNOHANG) == pid) {
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            }
            return status.has_value();
        },
        seconds);
    return status;
}

// Ends a child that is still running and reaps it.
inline void endChild(pid_t pid) {
    if (pid <= 0) {
        return;
    }
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG) == pid) {
        return;
    }
    kill(pid, SIGTERM);
    if (!waitForExit(pid, 5)) {
        kill(pid, SIGKILL);
        waitpid(pid, &raw, 0);
    }
}

// Starts a program (looked up in PATH) with extra environment variables; its output is appended
// to `outputPath`. Its pid, or -1 when it could not be started.
inline pid_t spawn(const std::vector<std::string>& argv,
                   const std::vector<std::pair<std::string, std::string>>& environment,
                   const std::string& outputPath) {
    floxwyn_test::SpawnOptions options;
    for (const auto& [name, value] : environment) {
        options.environment.emplace_back(name, value);
    }
    options.standardOutput = outputPath;
    options.standardError = outputPath;
    options.append = true;
    return floxwyn_test::spawnChild(argv, options);
}

// The whole screen of the display written as a PNG file; false when it cannot be read or written.
inline bool saveScreenPNG(Display* display, const std::filesystem::path& file) {
    const int w = DisplayWidth(display, DefaultScreen(display));
    const int h = DisplayHeight(display, DefaultScreen(display));
    XImage* shot = XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(w),
                             static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!shot) {
        return false;
    }
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned long p = XGetPixel(shot, x, y);
            auto* o = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                             static_cast<std::size_t>(x)) *
                            4];
            o[0] = static_cast<std::uint8_t>((p >> 16) & 0xff);
            o[1] = static_cast<std::uint8_t>((p >> 8) & 0xff);
            o[2] = static_cast<std::uint8_t>(p & 0xff);
            o[3] = 255;
        }
    }
    XDestroyImage(shot);
    auto image = plat::CGImage::fromPremultipliedRGBA(static_cast<std::size_t>(w),
                                                      static_cast<std::size_t>(h), rgba);
    auto png = image ? plat::detail::encodePNG(*image, {}) : std::nullopt;
    if (!png) {
        return false;
    }
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png->data()),
              static_cast<std::streamsize>(png->size()));
    return static_cast<bool>(out);
}

// A monitor a test sets on its server: the frame in pixels and whether it is the primary one.
struct MonitorSpec {
    const char* name;
    int x, y, width, height;
    bool primary;
};

class VirtualX {
public:
    // "2560x1024"; check display() for success.
    explicit VirtualX(const std::string& size = "1280x1024") {
        // The server picks a free display number and writes it to the pipe, whose reading end
        // it does not get.
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        floxwyn_test::SpawnOptions options;
        options.standardOutput = "/dev/null";
        options.standardError = "/dev/null";
        pid_ = floxwyn_test::spawnChild({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",
                                         "0", size + "x24", "-nolisten", "tcp"},
                                        options);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
            number.push_back(c);
        }
        close(fds[0]);
        if (pid_ < 0 || number.empty()) {
            return;
        }
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.c_str());
    }
    ~VirtualX() {
        if (display_) {
            XCloseDisplay(display_);
        }
        endChild(pid_);
    }
    VirtualX(const VirtualX&) = delete;
    VirtualX& operator=(const VirtualX&) = delete;

    Display* display() const { return display_; }
    const std::string& name() const { return name_; }
    // Ends the server now (as a logout or a crash would), this connection first.
    void end() {
        if (display_) {
            XCloseDisplay(display_);
            display_ = nullptr;
        }
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    Window root() const { return DefaultRootWindow(display_); }

    // Monitors added from now on leave the server's own monitor (the whole screen) beside them,
    // as `xrandr --setmonitor NAME GEOMETRY none` does.
    void keepWholeScreenMonitor() { outputTaken_ = true; }

    // An XRandR monitor; it lasts as long as this connection. The first one takes the server's
    // one output, so that the output's own monitor (the whole screen) goes away.
    void addMonitor(const MonitorSpec& m) {
        addMonitor(m.name, m.x, m.y, m.width, m.height, m.primary);
    }

    void addMonitor(const std::string& name, int x, int y, int width, int height, bool primary) {
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display_, root());
        const bool takesOutput = !outputTaken_ && resources && resources->noutput > 0;
        XRRMonitorInfo* monitor = XRRAllocateMonitor(display_, takesOutput ? 1 : 0);
        if (takesOutput) {
            monitor->outputs[0] = resources->outputs[0];
            outputTaken_ = true;
        }
        if (resources) {
            XRRFreeScreenResources(resources);
        }
        monitor->name = XInternAtom(display_, name.c_str(), False);
        monitor->primary = primary ? True : False;
        monitor->automatic = False;
        monitor->x = x;
        monitor->y = y;
        monitor->width = width;
        monitor->height = height;
        monitor->mwidth = width * 254 / 960;
        monitor->mheight = height * 254 / 960;
        XRRSetMonitor(display_, root(), monitor);
        XRRFreeMonitors(monitor);
        XSync(display_, False);
    }

    // 0xRRGGBB of a pixel of a window (the root by default).
    unsigned long pixelAt(int x, int y, Window window = 0) const {
        XSync(display_, False);
        XImage* shot =
            XGetImage(display_, window ? window : root(), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!shot) {
            return 0xdeadbeef;
        }
        const unsigned long p = XGetPixel(shot, 0, 0) & 0xffffff;
        XDestroyImage(shot);
        return p;
    }

    // The mapped top-level windows, bottom to top.
    std::vector<Window> topLevelWindows() const {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::vector<Window> result;
        if (XQueryTree(display_, root(), &rootReturn, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display_, children[i], &attributes) &&
                    attributes.map_state == IsViewable) {
                    result.push_back(children[i]);
                }
            }
            XFree(children);
        }
        return result;
    }

private:
    pid_t pid_ = -1;
    bool outputTaken_ = false;
    std::string name_;
    Display* display_ = nullptr;
};

} // namespace floxwyn::host::testing
