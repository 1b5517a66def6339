#pragma once
// Alerts: a message, an informative text, an optional accessory view and buttons, shown in a
// window of their own, modally (runModal) or as a sheet.
//
// - The buttons answer 1000, 1001, ... in the order they were added; the first is the default
//   button (Return), a button titled "Cancel" answers Escape. An alert without buttons gets one
//   "OK" button when it is shown.
// - The window is laid out when the alert is shown: the message in the bold system font and the
//   informative text below it, wrapped at 380 points (or the accessory view's width), the
//   accessory view under them, the buttons in a row at the bottom right, the first one
//   rightmost. The accessory view is the window's initial first responder when it takes the
//   focus.
// - runModal shows the window through NSApplication::runModal (so a modal hook can answer it)
//   and returns the pressed button's response. beginSheetModal attaches the window as a sheet
//   of the given window; the handler gets the response when a button ends it, or the cancel
//   code when the sheet is closed from the window manager. The alert stays alive while it is
//   shown.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSButton.hpp"
#include "platform/appkit/NSWindow.hpp"

namespace plat {

enum class NSAlertStyle { warning = 0, informational = 1, critical = 2 };

namespace NSAlertResponse {
inline constexpr NSModalResponse firstButtonReturn = 1000;
inline constexpr NSModalResponse secondButtonReturn = 1001;
inline constexpr NSModalResponse thirdButtonReturn = 1002;
} // namespace NSAlertResponse

class NSAlert final : public NSObject {
public:
    NSAlert();

    const std::string& messageText() const { return messageText_; }
    void setMessageText(std::string text) { messageText_ = std::move(text); }
    const std::string& informativeText() const { return informativeText_; }
    void setInformativeText(std::string text) { informativeText_ = std::move(text); }
    NSAlertStyle alertStyle() const { return style_; }
    void setAlertStyle(NSAlertStyle style) { style_ = style; }
    const std::shared_ptr<NSView>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<NSView> view) { accessoryView_ = std::move(view); }

    const std::vector<NSButtonRef>& buttons() const { return buttons_; }
    NSButtonRef addButton(const std::string& title);

    // The alert's window, made on first use.
    const std::shared_ptr<NSWindow>& window();
    // Lays the window out again (after a change of the texts, buttons or accessory view).
    void layout();

    NSModalResponse runModal();
    using CompletionHandler = std::function<void(NSModalResponse)>;
    void beginSheetModal(const std::shared_ptr<NSWindow>& window,
                         CompletionHandler handler = nullptr);

    // A button's action.
    void buttonPressed(const std::shared_ptr<NSButton>& sender);

private:
    std::string messageText_;
    std::string informativeText_;
    NSAlertStyle style_ = NSAlertStyle::warning;
    std::shared_ptr<NSView> accessoryView_;
    std::vector<NSButtonRef> buttons_;
    std::shared_ptr<NSWindow> window_;
    bool modal_ = false;
};

using NSAlertRef = std::shared_ptr<NSAlert>;

} // namespace plat
