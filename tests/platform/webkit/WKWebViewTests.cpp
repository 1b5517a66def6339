// A web view outside any window on an X display: it keeps its load for later, runs no script
// and makes no page (the engine is loaded only for a shown window; the about window's tests
// show it on X).

#include <gtest/gtest.h>

#include "platform/webkit/WKWebView.hpp"

namespace plat {
namespace {

TEST(WKWebView, WithoutAShownWindowTheLoadWaitsAndScriptsFail) {
    auto configuration = std::make_shared<WKWebViewConfiguration>();
    configuration->setApplicationNameForUserAgent("Tester 1 -- 2");
    configuration->userContentController()->addUserScript(
        std::make_shared<WKUserScript>("1 + 1", WKUserScriptInjectionTime::atDocumentEnd, true));
    auto view = std::make_shared<WKWebView>(CGRect(0, 0, 300, 200), configuration);
    EXPECT_FALSE(view->isLoading());
    const URL page = URL::fileURLWithPath("/tmp/page.html");
    view->loadFileURL(page, URL::fileURLWithPath("/tmp", true));
    EXPECT_TRUE(view->isLoading());
    EXPECT_EQ(view->url(), std::optional<URL>(page));
    EXPECT_FALSE(view->hasPage());
    EXPECT_EQ(view->pageWindow(), 0u);
    EXPECT_EQ(view->title(), std::nullopt);

    std::optional<std::string> error;
    view->evaluateJavaScript(
        "1", [&](const std::optional<std::string>& result, const std::optional<std::string>& e) {
            EXPECT_FALSE(result);
            error = e;
        });
    EXPECT_EQ(error, std::optional<std::string>("The web view has no page"));
    bool called = false;
    view->takeSnapshot([&](std::shared_ptr<CGImage> image) {
        EXPECT_FALSE(image);
        called = true;
    });
    EXPECT_TRUE(called);
}

TEST(WKWebView, WithoutADelegateNavigationsAreAllowed) {
    WKNavigationDelegate fallback;
    WKWebView view(CGRect::zero, nullptr);
    std::optional<WKNavigationActionPolicy> policy;
    fallback.webViewDecidePolicyFor(view, {URL::fromString("https://example.org/"), ""},
                                    [&](WKNavigationActionPolicy p) { policy = p; });
    EXPECT_EQ(policy, std::optional<WKNavigationActionPolicy>(WKNavigationActionPolicy::allow));
    EXPECT_TRUE(view.configuration());
}

} // namespace
} // namespace plat
