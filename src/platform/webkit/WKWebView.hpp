#pragma once
// The web view: a view whose page is a WebKitGTK web view, shown in an X child window of the
// view's window that follows the view's frame.
//
// - The engine (WebKitBackend.hpp) is loaded when the first page is made: once the view is in
//   a window shown on an X display. Until then loads wait; scripts evaluated before fail with
//   an error. Without X the view shows nothing and never loads.
// - The engine's main loop is pumped from the main run loop every 10 ms while a web view lives.
// - The page's X window lies over the view: it takes the pointer (clicks on links, the wheel)
//   itself. Keys stay with our window and its responders: those X delivers to the page, while
//   the pointer is over it, come back to the window as if it had them.
// - A page's user agent is the engine's default with the configuration's application name
//   appended after a space. User scripts run in the order added.
// - Every navigation of the main frame, and every request for a new window, asks the
//   navigation delegate; without one, navigations are allowed. New windows are never opened:
//   an allowed one is refused all the same.
// - The page goes when the view leaves its window or the window closes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/NSView.hpp"
#include "platform/foundation/NSObject.hpp"
#include "platform/foundation/URL.hpp"

namespace plat {

class CGImage;
class WKWebView;

enum class WKUserScriptInjectionTime { atDocumentStart = 0, atDocumentEnd = 1 };

class WKUserScript final : public NSObject {
public:
    WKUserScript(std::string source, WKUserScriptInjectionTime injectionTime, bool forMainFrameOnly)
        : source_(std::move(source))
        , injectionTime_(injectionTime)
        , forMainFrameOnly_(forMainFrameOnly) {}
    const std::string& source() const { return source_; }
    WKUserScriptInjectionTime injectionTime() const { return injectionTime_; }
    bool isForMainFrameOnly() const { return forMainFrameOnly_; }

private:
    std::string source_;
    WKUserScriptInjectionTime injectionTime_;
    bool forMainFrameOnly_;
};

class WKUserContentController final : public NSObject {
public:
    void addUserScript(const std::shared_ptr<WKUserScript>& script) {
        userScripts_.push_back(script);
    }
    const std::vector<std::shared_ptr<WKUserScript>>& userScripts() const { return userScripts_; }

private:
    std::vector<std::shared_ptr<WKUserScript>> userScripts_;
};

class WKWebViewConfiguration final : public NSObject {
public:
    const std::optional<std::string>& applicationNameForUserAgent() const {
        return applicationNameForUserAgent_;
    }
    void setApplicationNameForUserAgent(std::optional<std::string> name) {
        applicationNameForUserAgent_ = std::move(name);
    }
    const std::shared_ptr<WKUserContentController>& userContentController() const {
        return userContentController_;
    }
    void setUserContentController(std::shared_ptr<WKUserContentController> controller) {
        userContentController_ = std::move(controller);
    }

private:
    std::optional<std::string> applicationNameForUserAgent_;
    std::shared_ptr<WKUserContentController> userContentController_ =
        std::make_shared<WKUserContentController>();
};

enum class WKNavigationActionPolicy { cancel = 0, allow = 1 };

struct WKNavigationAction {
    // The request's URL; nothing when the engine's text is no URL.
    std::optional<URL> requestURL;
    std::string requestText;
};

class WKNavigationDelegate {
public:
    virtual ~WKNavigationDelegate() = default;
    // webView(_:decidePolicyFor:decisionHandler:); call the handler once.
    virtual void webViewDecidePolicyFor(WKWebView& webView, const WKNavigationAction& action,
                                        std::function<void(WKNavigationActionPolicy)> handler);
};

class WKWebView : public NSView {
public:
    WKWebView(const CGRect& frame, std::shared_ptr<WKWebViewConfiguration> configuration);
    ~WKWebView() override;

    const std::shared_ptr<WKWebViewConfiguration>& configuration() const { return configuration_; }
    std::shared_ptr<WKNavigationDelegate> navigationDelegate() const {
        return navigationDelegate_.lock();
    }
    void setNavigationDelegate(const std::shared_ptr<WKNavigationDelegate>& delegate) {
        navigationDelegate_ = delegate;
    }

    // loadFileURL(_:allowingReadAccessTo:): the navigation delegate decides what else the page
    // may reach.
    void loadFileURL(const URL& url, const URL& readAccessURL);
    void load(const URL& url);
    // A load is running (or waits for the page).
    bool isLoading() const;
    std::optional<URL> url() const;
    std::optional<std::string> title() const;
    const std::optional<URL>& readAccessURL() const { return readAccessURL_; }

    // The completion gets the result as text (nothing for undefined or null) or the error's
    // message.
    using JavaScriptCompletion = std::function<void(const std::optional<std::string>& result,
                                                    const std::optional<std::string>& error)>;
    void evaluateJavaScript(const std::string& script, JavaScriptCompletion completion = nullptr);
    // The page as the engine renders it (its pixel size); nullptr without a page or on failure.
    void takeSnapshot(std::function<void(std::shared_ptr<CGImage>)> completion);

    // Whether the engine runs a page for this view.
    bool hasPage() const;
    // The X window of the page's plug, 0 without one.
    std::uint64_t pageWindow() const;

    void viewWillMoveToWindow(const std::shared_ptr<NSWindow>& newWindow) override;
    void viewDidMoveToWindow() override;

    struct Impl;

private:
    std::shared_ptr<WKWebViewConfiguration> configuration_;
    std::weak_ptr<WKNavigationDelegate> navigationDelegate_;
    std::optional<URL> readAccessURL_;
    std::unique_ptr<Impl> impl_;
};

using WKWebViewRef = std::shared_ptr<WKWebView>;

} // namespace plat
