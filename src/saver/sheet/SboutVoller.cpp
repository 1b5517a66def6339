/*
 * Shows a local HTML page in a web view inside a sheet and decides what happens to the links
 * followed there. beginAboutSheet builds the controller, whose loadView assembles the web view,
 * its injected scripts and the button, then wraps it in a window and starts the sheet on the given
 * window. Each navigation passes through sboutNavigationFor, which compares real paths for file
 * links and sorts the rest by scheme. The Close button ends the sheet through its parent, while
 * Command-W and Escape go through closeAboutWindow, which closes the window first and then ends
 * the sheet with the cancel code.
 */
#include "saver/sheet/SboutVoller.hpp"

#include <filesystem>
#include <iostream>
#include <system_error>
#include <utility>

#include "platform/appkit/NSApplication.hpp"
#include "platform/appkit/NSBox.hpp"
#include "platform/appkit/NSEvent.hpp"
#include "platform/appkit/NSWorkspace.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/JSONCoding.hpp"
#include "saver/SaverIdentity.hpp"
#include "tolvane/layout/TolvaneAutolayout.hpp"
#include "tolvane/layout/ViewTolvane.hpp"
#include "tolvane/system/BundleTolvane.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"
#include "tolvane_macos/views/AlertTolvane.hpp"

namespace floxwyn {

namespace {

const plat::Logger& log() {
    static const plat::Logger l(std::string(SaverBundleIdentifier), "About");
    return l;
}

// The saver's own bundle, else the main bundle; and whether it was the saver's.
std::pair<std::shared_ptr<plat::Bundle>, bool> versionBundle() {
    // The flag travels with the bundle because sboutVersionedTitle picks the product name by it,
    // so name and version number come from the same lookup.
    if (auto bundle = plat::Bundle::withIdentifier(SaverBundleIdentifier)) {
        return {bundle, true};
    }
    return {plat::Bundle::main(), false};
}

// The resolved path, or nothing when it does not exist.
std::optional<std::filesystem::path> realPath(const std::filesystem::path& path) {
    std::error_code error;
    // canonical follows symbolic links and removes "..", and it reports a missing file through the
    // error code instead of throwing. A link to a file that does not exist therefore ends as a
    // refusal.
    auto resolved = std::filesystem::canonical(path, error);
    if (error) {
        return std::nullopt;
    }
    return resolved;
}

// Compares whole path components, not characters: with the folder /a/b, the path /a/b/c.html is
// inside, while /a/bc fails at "bc" against "b". The folder itself counts as inside. Both
// arguments should already be resolved, since a ".." would be compared as an ordinary name.
bool liesInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) {
            continue; // a trailing separator
        }
        if (p == path.end() || *p != *f) {
            return false;
        }
    }
    return true;
}

} // namespace

// A link is refused unless a branch accepts it, so a missing URL, an empty scheme or an unlisted
// one such as ftp ends at refuse. The function touches no view, only the file system for file
// URLs.
SboutNavigation sboutNavigationFor(const std::optional<plat::URL>& url, const plat::URL& baseUrl) {
    const auto scheme = url ? url->scheme() : std::nullopt;
    if (!scheme || scheme->empty()) {
        return SboutNavigation::refuse;
    }
    if (*scheme == "about") {
        return SboutNavigation::loadInPlace;
    }
    if (*scheme == "file") {
        // Only the page's own files: the real path must stay inside the real base folder.
        const auto target = realPath(url->path());
        const auto base = realPath(baseUrl.path());
        // Both paths must resolve: if the base folder itself is missing, there is nothing to
        // compare with and the link is refused.
        if (target && base && liesInside(*target, *base)) {
            return SboutNavigation::loadInPlace;
        }
        return SboutNavigation::refuse;
    }
    if (*scheme == "mailto" || *scheme == "http" || *scheme == "https") {
        return SboutNavigation::openInWorkspace;
    }
    return SboutNavigation::refuse;
}

std::string sboutVersionedTitle() {
    const auto [bundle, isSaver] = versionBundle();
    return std::string(isSaver ? "Floxwyn Nimb" : "Quenlark") + " V" +
           tz::cfBundleShortVersionString(*bundle) + " (" +
           std::to_string(tz::cfBundleVersion(*bundle)) + ")";
}

std::string sboutApplicationNameForUserAgent() {
    const auto bundle = versionBundle().first;
    return "WombrelBrowser " + tz::cfBundleShortVersionString(*bundle) + " -- " +
           std::to_string(tz::cfBundleVersion(*bundle));
}

// The script runs inside a function of its own, so its variable e does not become a global of the
// page, and a page without the element is left as it is. The escaped title stands between the
// quotes written here; without the escaping, a quote in it would end the string early.
std::string sboutTitleScript(const std::string& versionedTitle) {
    // The title is data: a JSON string given to textContent, never markup or code.
    return "(function() { var e = document.getElementById('versionedTitle'); if (e) { "
           "e.textContent = \"" +
           plat::jsonEscaped(versionedTitle, true) + "\"; } })();";
}

// The style node's fixed id doubles as the record of the current mode: switching to dark twice
// adds one node, and switching to light without a node does nothing. The functions stay global in
// the page so that later calls from updateContentForEffectiveAppearance can find them by name.
const char* const sboutAppearanceScript = R"JS(
var darkModeStylesNodeID = "darkModeStyles";

function addStyleString(str, nodeID) {
    var node = document.createElement('style');
    node.id = nodeID;
    node.textContent = str;
    // First in the head: the page's own rules of equal specificity win over it.
    document.head.insertBefore(node, document.head.firstChild);
}

function switchToDarkMode() {
    if (!document.getElementById(darkModeStylesNodeID)) {
        addStyleString("body { color: #d2d2d2; background-color: #2d2d2d; } body a:link { color: #4490e2; }", darkModeStylesNodeID);
    }
}

function switchToLightMode() {
    var node = document.getElementById(darkModeStylesNodeID);
    if (node) {
        node.parentNode.removeChild(node);
    }
}
)JS";

// AppearanceSensitiveWKWebView

AppearanceSensitiveWKWebView::AppearanceSensitiveWKWebView(
    const plat::CGRect& frame, std::shared_ptr<plat::WKWebViewConfiguration> configuration)
    : plat::WKWebView(frame, std::move(configuration)) {
    didInitialize = true;
}

std::shared_ptr<AppearanceSensitiveWKWebView> AppearanceSensitiveWKWebView::fromCoder() {
    plat::fatalError("init(coder:) has not been implemented");
}

// The page is restyled before the base class handles the same change.
void AppearanceSensitiveWKWebView::viewDidChangeEffectiveAppearance() {
    updateContentForEffectiveAppearance();
    plat::WKWebView::viewDidChangeEffectiveAppearance();
}

void AppearanceSensitiveWKWebView::updateContentForEffectiveAppearance() {
    // While the page loads, its injected scripts choose the style; without a page (the window
    // is closed or not shown) there is nothing to switch.
    if (!didInitialize || isLoading() || !hasPage()) {
        return;
    }
    const auto appearance = effectiveAppearance();
    // A view without an appearance counts as light.
    const std::string name =
        appearance && tzmac::isDarkMode(*appearance) ? "switchToDarkMode" : "switchToLightMode";
    // The typeof test turns the call into a no-op on a page where the appearance script has not
    // defined the function, instead of raising a script error.
    evaluateJavaScript(
        "if (typeof(" + name + ") == 'function') { " + name + "(); }",
        [](const std::optional<std::string>& result, const std::optional<std::string>& error) {
            if (result) {
                std::cout << "Javascript Result = " << *result << std::endl;
            }
            if (error) {
                std::cout << "📮📮📮 Javascript error: " << *error << std::endl;
            }
        });
}

// SboutVoller

SboutVoller::SboutVoller(plat::URL indexHtmlUrl, plat::URL baseUrl)
    : indexHtmlUrl(std::move(indexHtmlUrl))
    , baseUrl(std::move(baseUrl))
    , closeButton(std::make_shared<plat::NSButton>()) {
    setTitle("Sbout");
}

std::shared_ptr<SboutVoller> SboutVoller::fromCoder() {
    plat::fatalError("init(coder:) has not been implemented");
}

std::shared_ptr<SboutVoller> SboutVoller::fromNib() {
    plat::fatalError("init(nibName:bundle:) has not been implemented");
}

// Runs when the view is first asked for, not in the constructor, because the navigation delegate
// and the button's target need shared_from_this, which works only once a shared pointer owns the
// controller.
void SboutVoller::loadView() {
    auto root = std::make_shared<plat::NSView>();
    setView(root);
    tz::tzbRequireMinSize(*root, plat::CGSize(340, 170));

    auto configuration = std::make_shared<plat::WKWebViewConfiguration>();
    configuration->setApplicationNameForUserAgent(sboutApplicationNameForUserAgent());
    auto content = configuration->userContentController();
    const auto atEnd = plat::WKUserScriptInjectionTime::atDocumentEnd;
    // Scripts with the same injection time run in the order they are added, so the definitions in
    // sboutAppearanceScript must come before the call of switchToDarkMode below.
    content->addUserScript(
        std::make_shared<plat::WKUserScript>(sboutTitleScript(sboutVersionedTitle()), atEnd, true));
    content->addUserScript(
        std::make_shared<plat::WKUserScript>(sboutAppearanceScript, atEnd, true));
    // The first style follows the application's appearance, as the web view does not exist yet.
    // Later changes follow the view's own appearance.
    if (tzmac::isDarkMode(*plat::NSApplication::shared())) {
        content->addUserScript(
            std::make_shared<plat::WKUserScript>("switchToDarkMode();", atEnd, true));
    }
    webView = std::make_shared<AppearanceSensitiveWKWebView>(plat::CGRect::zero, configuration);
    webView->setTranslatesAutoresizingMaskIntoConstraints(false);
    webView->loadFileURL(indexHtmlUrl, baseUrl);
    webView->setNavigationDelegate(std::static_pointer_cast<SboutVoller>(shared_from_this()));

    closeButton->setTitle(tz::localize("Close"));
    closeButton->setBezelStyle(plat::NSBezelStyle::rounded);
    closeButton->setButtonType(plat::NSButtonType::momentaryPushIn);
    // Return presses the button.
    closeButton->setKeyEquivalent("\r");

    auto separator = std::make_shared<plat::NSBox>();
    separator->setBoxType(plat::NSBoxType::separator);

    tz::addSubviews(*root, {webView, closeButton, separator});
    tz::disableAutoresizingMasks(closeButton);
    tz::disableAutoresizingMasks(separator);

    // The side left without an inset is settled by the vertical connections: the separator touches
    // the web view (distance 0) and the button sits 10 below it, so the web view takes up the
    // remaining height when the window is resized.
    tz::tzbPlace(*root, webView, tz::PlaceInsets{1, 1, std::nullopt, 1});
    tz::tzbPlaceHorizontal(*root, separator, tz::HorizontalInsets{0, 0});
    tz::tzbConnectVertically(*root, webView, separator, 0);
    tz::tzbConnectVertically(*root, webView, closeButton, 10);
    tz::tzbPlace(*root, closeButton, tz::PlaceInsets{std::nullopt, std::nullopt, 10, 10});

    closeButton->setTarget(shared_from_this());
    closeButton->setAction(plat::Selector("closeAction:", &SboutVoller::closeAction));
}

void SboutVoller::closeAction(const std::shared_ptr<plat::NSObject>&) {
    auto window = view()->window();
    if (!window) {
        log().error("Close: the about view is in no window");
        return;
    }
    if (auto parent = window->sheetParent()) {
        // The code 1 is what the `ended` callback of beginAboutSheet hears for the button; the
        // keyboard route reports cancel instead.
        parent->endSheet(window, 1);
        return;
    }
    // Shown on its own, the window closes rather than ending the program.
    window->close();
}

// WebKit expects the decision handler to be called exactly once for each request, so every case
// calls it and returns. A new SboutNavigation value needs its own case with such a call.
void SboutVoller::webViewDecidePolicyFor(
    plat::WKWebView&, const plat::WKNavigationAction& action,
    std::function<void(plat::WKNavigationActionPolicy)> decisionHandler) {
    switch (sboutNavigationFor(action.requestURL, baseUrl)) {
    case SboutNavigation::loadInPlace:
        decisionHandler(plat::WKNavigationActionPolicy::allow);
        return;
    case SboutNavigation::openInWorkspace:
        // The URL has a value here, because sboutNavigationFor returns openInWorkspace only after
        // reading a scheme from it. The navigation is then cancelled so that the page stays in the
        // web view.
        plat::NSWorkspace::shared()->open(*action.requestURL);
        decisionHandler(plat::WKNavigationActionPolicy::cancel);
        return;
    case SboutNavigation::refuse:
        log().error("The about page does not follow %{private}s", action.requestText);
        decisionHandler(plat::WKNavigationActionPolicy::cancel);
        return;
    }
}

// SboutWindow

bool SboutWindow::performKeyEquivalent(const plat::NSEvent& event) {
    // Other event types go straight to the base class. A key event without characters becomes an
    // empty string, which matches neither test below.
    if (event.type() == plat::NSEvent::EventType::keyDown) {
        const std::string characters = event.charactersIgnoringModifiers().value_or("");
        const bool command = event.modifierFlags().contains(plat::NSEventModifierFlags::command);
        if (command && characters.starts_with("w")) {
            closeAboutWindow(*this);
            return true;
        }
        if (characters.starts_with("\x1b")) {
            // Closing waits for a later turn of the main queue, after this event has been handled.
            // The weak pointer keeps the delay from prolonging the window's life, and a window
            // that is gone or has lost its controller by then is left alone.
            std::weak_ptr<plat::NSWindow> weak =
                std::static_pointer_cast<plat::NSWindow>(shared_from_this());
            plat::DispatchQueue::main()->async([weak] {
                if (auto window = weak.lock(); window && window->windowController()) {
                    closeAboutWindow(*window);
                }
            });
            return true;
        }
    }
    return plat::NSWindow::performKeyEquivalent(event);
}

// Opening

void closeAboutWindow(plat::NSWindow& window) {
    // The extra reference keeps the window alive through the whole function, since closing may
    // release its other owners. The parent is read before closing for a similar reason: afterwards
    // the window may no longer know it.
    auto keep = std::static_pointer_cast<plat::NSWindow>(window.shared_from_this());
    auto parent = window.sheetParent();
    if (auto controller = window.windowController()) {
        controller->close();
    } else {
        window.close();
    }
    // A sheet closed on its own would leave the settings sheet waiting for it.
    if (parent) {
        parent->endSheet(keep, plat::NSModalResponses::cancel);
    }
}

std::shared_ptr<SboutWoller> openAboutWindow(const std::shared_ptr<plat::NSWindow>& sheetWindow) {
    return openAboutWindow(sheetWindow, *versionBundle().first);
}

std::shared_ptr<SboutWoller> openAboutWindow(const std::shared_ptr<plat::NSWindow>& sheetWindow,
                                             const plat::Bundle& bundle) {
    const auto page = bundle.url("About", "html");
    if (!page) {
        plat::fatalError("The bundle " + bundle.bundlePath() + " has no About.html");
    }
    // The base is two levels above the page: for /X/Contents/Resources/About.html it is
    // /X/Contents. Links to files elsewhere in that folder therefore load in place, and the web
    // view receives the same folder as its read access.
    const auto base = std::filesystem::path(page->path()).parent_path().parent_path();
    return beginAboutSheet(sheetWindow, *page, plat::URL::fileURLWithPath(base.string(), true));
}

std::shared_ptr<SboutWoller> beginAboutSheet(const std::shared_ptr<plat::NSWindow>& sheetWindow,
                                             const plat::URL& indexHtmlUrl,
                                             const plat::URL& baseUrl,
                                             std::function<void(plat::NSModalResponse)> ended) {
    auto controller = std::make_shared<SboutVoller>(indexHtmlUrl, baseUrl);
    // Asking for the view triggers loadView, so the constraints exist before the fitting size is
    // measured. Each dimension is raised separately to its minimum: a fitting size of 340 by 400
    // opens a window of 480 by 400.
    auto view = controller->view();
    const plat::CGSize size = view->fittingSize();
    auto window =
        std::make_shared<SboutWindow>(plat::CGRect(0, 0, std::max<plat::CGFloat>(size.width, 480),
                                                   std::max<plat::CGFloat>(size.height, 360)),
                                      plat::NSWindowStyle::titled | plat::NSWindowStyle::closable |
                                          plat::NSWindowStyle::resizable);
    window->setContentViewController(controller);
    if (auto title = controller->title()) {
        window->setTitle(*title);
    }
    window->setCollectionBehavior(1u << 0); // joins all spaces
    window->setMovableByWindowBackground(true);
    window->center();

    auto woller = std::make_shared<SboutWoller>();
    woller->setWindow(window);
    // The sheet keeps its controller until it has ended, and a little longer: the end may
    // come from inside the window's own event handling.
    sheetWindow->beginCriticalSheet(window,
                                    [woller, ended = std::move(ended)](plat::NSModalResponse code) {
                                        // An empty std::function would throw when called, and the
                                        // default argument is empty.
                                        if (ended) {
                                            ended(code);
                                        }
                                        // The empty block matters for its capture: it holds the
                                        // window controller until the main queue runs it, after
                                        // this handler has returned.
                                        plat::DispatchQueue::main()->async([woller] {});
                                    });
    return woller;
}

} // namespace floxwyn
