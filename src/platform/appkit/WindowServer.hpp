#pragma once
// Where the windows the application shows get their presenters: a window ordered front without
// a presenter asks the installed server for one (an X11 window, or an offscreen target), owns
// it and is presented from the main run loop from then on. Without a server such windows keep
// their state but draw nowhere.

#include <memory>

namespace plat {

class MTLDevice;
class NSWindow;
class WindowPresenter;

class WindowServer {
public:
    virtual ~WindowServer() = default;
    // nullptr when the window cannot be shown.
    virtual std::shared_ptr<WindowPresenter>
    makePresenter(const std::shared_ptr<NSWindow>& window) = 0;

    // The installed server, or nullptr.
    static std::shared_ptr<WindowServer> shared();
    // Returns the previous one.
    static std::shared_ptr<WindowServer> install(std::shared_ptr<WindowServer> server);

    // Offscreen presenters on the device (frames read back with WindowPresenter::frameImage).
    static std::shared_ptr<WindowServer> offscreen(std::shared_ptr<MTLDevice> device);
};

} // namespace plat
