#pragma once
// Conveniences on view controllers, windows, window controllers and the workspace: an ancestor
// controller by type, a retina test, pinning a view to the content layout guide, centring,
// showing and hiding, opening a link, and two developer reports (the key-view loop, the running
// applications). Main thread only.

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/NSViewController.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/NSWindowController.hpp"
#include "platform/appkit/NSWorkspace.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/layout/TolvaneAutolayout.hpp"

namespace tzmac {

// The nearest ancestor (from the parent up) of type T; never the receiver.
template <class T>
std::shared_ptr<T> firstParent(const plat::NSViewController& controller) {
    for (auto p = controller.parent(); p; p = p->parent()) {
        if (auto match = std::dynamic_pointer_cast<T>(p)) {
            return match;
        }
    }
    return nullptr;
}

bool isRetina(const plat::NSWindow& window);

// Top, then bottom, each only when given; activated.
tz::LayoutConstraints tzbAttachView(plat::NSWindow& window, const plat::NSViewRef& view,
                                    std::optional<plat::CGFloat> topLayoutGuide,
                                    std::optional<plat::CGFloat> bottomLayoutGuide);

// Centres the window on its screen, the screen's origin added (a window on a second screen
// stays there); nothing without a screen.
void setFrameOriginToPositionWindowInCenterOfScreen(plat::NSWindow& window);

// The values' texts with the separator between them, then the terminator.
void sprintValues(const std::vector<std::string>& values, const std::string& separator,
                  const std::string& terminator);
template <class... Values>
void sprint(const plat::NSWindow&, const std::string& separator, const std::string& terminator,
            const Values&... values) {
    sprintValues({plat::describe(values)...}, separator, terminator);
}

// The class name and the frame in window coordinates for a view; the class name and the
// description for other responders.
std::string responderText(const plat::NSResponder& responder);
void tzPrintKeyLoop(plat::NSWindow& window);

void toggleWindow(plat::NSWindowController& controller);
void showWindow(plat::NSWindowController& controller);
void closeWindow(plat::NSWindowController& controller);

bool tzOpenUrl(plat::NSWorkspace& workspace, const plat::URL& url);
std::vector<std::string>
processInfoAsLines(const plat::NSWorkspace& workspace, const std::string& sortKey,
                   const std::optional<std::string>& filterBundleIdentifier);

} // namespace tzmac
