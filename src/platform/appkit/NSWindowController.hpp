#pragma once
// Window controllers: own their window (which knows its controller weakly), show and close it,
// and keep its frame under an autosave name.

#include <memory>
#include <string>

#include "platform/appkit/NSResponder.hpp"

namespace plat {

class NSViewController;
class NSWindow;

class NSWindowController : public NSResponder {
public:
    // Give the window with setWindow once the controller is owned by a shared pointer.
    NSWindowController() = default;

    const std::shared_ptr<NSWindow>& window() const { return window_; }
    void setWindow(const std::shared_ptr<NSWindow>& window);
    bool isWindowLoaded() const { return window_ != nullptr; }
    virtual void windowDidLoad() {}

    // Makes the window key and orders it front (a window that cannot be key is only shown).
    void showWindow(const NSObjectRef& sender);
    void close();

    const std::string& windowFrameAutosaveName() const { return autosaveName_; }
    void setWindowFrameAutosaveName(const std::string& name);

    std::shared_ptr<NSViewController> contentViewController() const;
    void setContentViewController(const std::shared_ptr<NSViewController>& controller);

private:
    std::shared_ptr<NSWindow> window_;
    std::string autosaveName_;
};

using NSWindowControllerRef = std::shared_ptr<NSWindowController>;

} // namespace plat
