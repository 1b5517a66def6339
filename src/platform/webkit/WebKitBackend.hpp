#pragma once
// The seam between the web view and the engine behind it, a library of its own
// (libplat_webkit_gtk.so, WebKitGTK) that is loaded when the first web view needs a page, so a
// process that never shows one never maps GTK. Only standard types cross it: both sides are
// built together by the same compiler.
//
// Everything here runs on the main thread; the engine's own main loop is pumped by pump().

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::webkit {

struct UserScript {
    std::string source;
    bool atDocumentEnd = true;
    bool mainFrameOnly = true;
};

struct PageSetup {
    // Our X window the page's plug goes into.
    std::uint64_t parentWindow = 0;
    int width = 1;
    int height = 1;
    // Appended, after a space, to the engine's default user agent.
    std::string applicationNameForUserAgent;
    std::vector<UserScript> userScripts;
};

// What the page tells its owner.
class PageClient {
public:
    virtual ~PageClient() = default;
    // A navigation (or a request for a new window) wants to go to the URL; call decide once.
    virtual void decidePolicy(const std::string& url, std::function<void(bool allow)> decide) = 0;
    // A key pressed or released while the pointer was over the page (X delivers it there): the
    // X key code, the X modifier state and the server time. The page itself takes no keys.
    virtual void keyFromPage(bool press, unsigned keycode, unsigned state, std::uint32_t time) = 0;
};

struct Snapshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> premultipliedRGBA; // rows from the top
};

class Page {
public:
    virtual ~Page() = default;
    // The plug's X window (a child of the parent window once realised), 0 before.
    virtual std::uint64_t plugWindow() const = 0;
    virtual void setSize(int width, int height) = 0;
    virtual void loadURI(const std::string& uri) = 0;
    virtual bool isLoading() const = 0;
    virtual std::optional<std::string> uri() const = 0;
    virtual std::optional<std::string> title() const = 0;
    // The result as its text (strings as they are, others as JavaScript prints them); nothing
    // for undefined and null; or the error's message.
    using EvaluationHandler =
        std::function<void(std::optional<std::string> result, std::optional<std::string> error)>;
    virtual void evaluate(const std::string& script, EvaluationHandler handler) = 0;
    // The visible part as the engine renders it; an empty snapshot on failure.
    virtual void snapshot(std::function<void(Snapshot)> handler) = 0;
};

class Engine {
public:
    virtual ~Engine() = default;
    virtual std::unique_ptr<Page> makePage(const PageSetup& setup, PageClient& client) = 0;
    // Runs what the engine's main loop has ready; never blocks.
    virtual void pump() = 0;
};

// The library's one entry point: the engine on that X display, or nullptr (with the reason in
// *error) when it cannot start there.
extern "C" {
using MakeEngineFunction = Engine* (*)(const char* displayName, std::string* error);
}
inline constexpr const char* makeEngineSymbol = "floxwyn_webkit_make_engine";

} // namespace plat::webkit
