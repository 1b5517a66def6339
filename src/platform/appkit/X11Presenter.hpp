#pragma once
// The X11 target of the window presenter: an X window with an EGL window surface in the GPU
// device's own context, swapped after every composite. The connection must be opened before
// the device starts (the device's EGL display is made on the X11 platform of this connection).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/WindowPresenter.hpp"

namespace plat {

class NSScreen;

class X11Connection final {
public:
    // nullptr (with a log line) when the display cannot be opened; "" means $DISPLAY.
    static std::shared_ptr<X11Connection> open(const std::string& displayName = "");
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    void* display() const { return display_; }
    // One screen per XRandR monitor (the whole root window when XRandR reports none), the
    // primary first, frames y up from the lower-left corner of the root window, scale 1.
    std::vector<std::shared_ptr<NSScreen>> screens() const;

    explicit X11Connection(void* display)
        : display_(display) {}

private:
    void* display_;
};

class X11WindowPresenter final : public WindowPresenter {
public:
    // A new mapped X window of the window's pixel size; nullptr when the device is not on this
    // connection or the window cannot be made.
    static std::shared_ptr<X11WindowPresenter> make(const std::shared_ptr<NSWindow>& window,
                                                    std::shared_ptr<MTLDevice> device,
                                                    std::shared_ptr<X11Connection> connection);
    ~X11WindowPresenter() override;

    std::uint64_t xWindow() const { return xWindow_; }

    X11WindowPresenter(const std::shared_ptr<NSWindow>& window, std::shared_ptr<MTLDevice> device,
                       std::unique_ptr<presenter::Compositor> compositor,
                       std::shared_ptr<X11Connection> connection, std::uint64_t xWindow);

private:
    std::shared_ptr<X11Connection> connection_;
    std::uint64_t xWindow_;
};

} // namespace plat
