#pragma once
// The about window: the bundle's page "About.html" in a web view, with the product's name and
// version written into it, dark colours while the appearance is dark, and a Close button. It
// opens as a sheet over the settings sheet.
//
// Links: about: URLs, and file URLs whose real path (symbolic links followed) lies inside the
// page's base folder, load in place; http, https and mailto go to the user's default programs;
// everything else is refused with a log line.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/NSButton.hpp"
#include "platform/appkit/NSViewController.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/NSWindowController.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/webkit/WKWebView.hpp"

namespace floxwyn {

// What the about page does with a link.
enum class SboutNavigation { loadInPlace, openInWorkspace, refuse };
SboutNavigation sboutNavigationFor(const std::optional<plat::URL>& url, const plat::URL& baseUrl);

// "Floxwyn Nimb V1.0.0 (48)", from the saver's bundle; "Quenlark ..." from the main bundle
// when the saver's is not found.
std::string sboutVersionedTitle();
// "WombrelBrowser 1.0.0 -- 48" of the same bundle.
std::string sboutApplicationNameForUserAgent();
// The script that writes the title into the element "versionedTitle".
std::string sboutTitleScript(const std::string& versionedTitle);
// Defines darkModeStylesNodeID, addStyleString, switchToDarkMode and switchToLightMode.
extern const char* const sboutAppearanceScript;

class AppearanceSensitiveWKWebView final : public plat::WKWebView {
public:
    AppearanceSensitiveWKWebView(const plat::CGRect& frame,
                                 std::shared_ptr<plat::WKWebViewConfiguration> configuration);
    [[noreturn]] static std::shared_ptr<AppearanceSensitiveWKWebView> fromCoder();

    // False while the web view's own initialiser runs.
    bool didInitialize = false;

    void viewDidChangeEffectiveAppearance() override;
    // Switches the loaded page to the dark or light style of the view's appearance.
    void updateContentForEffectiveAppearance();
};

class SboutVoller final : public plat::NSViewController, public plat::WKNavigationDelegate {
public:
    SboutVoller(plat::URL indexHtmlUrl, plat::URL baseUrl);
    [[noreturn]] static std::shared_ptr<SboutVoller> fromCoder();
    [[noreturn]] static std::shared_ptr<SboutVoller> fromNib();

    const plat::URL indexHtmlUrl;
    const plat::URL baseUrl;
    std::shared_ptr<AppearanceSensitiveWKWebView> webView;
    const std::shared_ptr<plat::NSButton> closeButton;

    void loadView() override;
    void closeAction(const std::shared_ptr<plat::NSObject>& sender);
    void webViewDecidePolicyFor(
        plat::WKWebView& webView, const plat::WKNavigationAction& action,
        std::function<void(plat::WKNavigationActionPolicy)> decisionHandler) override;
};

class SboutWindow final : public plat::NSWindow {
public:
    using plat::NSWindow::NSWindow;
    // Command-W closes, Escape closes soon after; other keys go on as usual.
    bool performKeyEquivalent(const plat::NSEvent& event) override;
};

class SboutWoller final : public plat::NSWindowController {};

// The settings sheet's About button: the about window of the saver's bundle (else the main
// bundle), begun as a critical sheet on that window. The page must exist: a bundle without
// "About.html" stops the program. The sheet keeps the controller until it ends.
std::shared_ptr<SboutWoller> openAboutWindow(const std::shared_ptr<plat::NSWindow>& sheetWindow);
// The same from a given bundle.
std::shared_ptr<SboutWoller> openAboutWindow(const std::shared_ptr<plat::NSWindow>& sheetWindow,
                                             const plat::Bundle& bundle);
// The about window of any page and base folder; `ended` hears the sheet's return code.
std::shared_ptr<SboutWoller> beginAboutSheet(const std::shared_ptr<plat::NSWindow>& sheetWindow,
                                             const plat::URL& indexHtmlUrl,
                                             const plat::URL& baseUrl,
                                             std::function<void(plat::NSModalResponse)> ended = {});
// Command-W and Escape: closes the window and ends its sheet (with the cancel code), so the
// window below takes input again.
void closeAboutWindow(plat::NSWindow& window);

} // namespace floxwyn
