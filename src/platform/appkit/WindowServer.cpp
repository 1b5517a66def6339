/*
 * Keeps one process-wide window server in a function-local static, which install() swaps and
 * shared() hands out by shared pointer. It also supplies a server whose presenters render
 * offscreen on the one device it holds.
 */
#include "platform/appkit/WindowServer.hpp"

#include <utility>

#include "platform/appkit/WindowPresenter.hpp"

namespace plat {

namespace {

std::shared_ptr<WindowServer>& installed() {
    static std::shared_ptr<WindowServer> server;
    return server;
}

class OffscreenWindowServer final : public WindowServer {
public:
    explicit OffscreenWindowServer(std::shared_ptr<MTLDevice> device)
        : device_(std::move(device)) {}
    std::shared_ptr<WindowPresenter>
    makePresenter(const std::shared_ptr<NSWindow>& window) override {
        return WindowPresenter::makeOffscreen(window, device_);
    }

private:
    std::shared_ptr<MTLDevice> device_;
};

} // namespace

std::shared_ptr<WindowServer> WindowServer::shared() {
    return installed();
}

std::shared_ptr<WindowServer> WindowServer::install(std::shared_ptr<WindowServer> server) {
    // Passing nullptr uninstalls. The previous server goes to the caller, whose pointer may be the
    // last one keeping it alive.
    return std::exchange(installed(), std::move(server));
}

std::shared_ptr<WindowServer> WindowServer::offscreen(std::shared_ptr<MTLDevice> device) {
    if (!device) {
        return nullptr;
    }
    return std::make_shared<OffscreenWindowServer>(std::move(device));
}

} // namespace plat
