/*
 * Shows web pages from a separately loaded engine library by placing each page in an X child
 * window laid over the view. A load before there is a page only records the address; one repeating
 * timer shared by the views then calls sync on each of them, which makes the page once the window
 * has an X11 presenter, and afterwards pumps the engine. Sync also embeds the engine's plug window
 * and follows the view's frame and visibility. Teardown keeps the current address, so a view moved
 * to another window gets a new page there. The list of views, the timer and the engine pointer
 * have no locks and are used from the main run loop, so views belong on its thread.
 */
#include "platform/webkit/WKWebView.hpp"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/X11Presenter.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/dispatch/Timer.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/log/Logger.hpp"
#include "platform/webkit/WebKitBackend.hpp"

namespace plat {

namespace {

const Logger& log() {
    static const Logger l("plat.webkit", "WKWebView");
    return l;
}

// Null until engineOn succeeds. Tick reads it directly, so pumping does not by itself load the
// library.
webkit::Engine*& loadedEngine() {
    static webkit::Engine* engine = nullptr;
    return engine;
}

// The engine library, loaded once per process; nullptr when it cannot start.
webkit::Engine* engineOn(const std::string& displayName) {
    static bool tried = false;
    webkit::Engine*& engine = loadedEngine();
    if (tried) {
        return engine;
    }
    // Set before the attempt, so a failure is neither retried nor logged again. Later calls return
    // the first result, whatever display they name.
    tried = true;
    // Looking up this function's own address gives the path of the binary that contains it; the
    // engine library is expected in the same directory.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&engineOn), &info) == 0 || !info.dli_fname) {
        log().error("cannot find the web view's own library");
        return nullptr;
    }
    const auto path = std::filesystem::path(info.dli_fname).parent_path() / "libplat_webkit_gtk.so";
    // RTLD_NOW makes unresolved symbols fail here, where it can be logged, and not at a later
    // call. RTLD_LOCAL keeps the library's symbols from serving libraries loaded after it. The
    // handle is not closed, so the engine's code stays mapped.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        log().error("cannot load the web engine %{public}s: %{public}s", path.string(),
                    std::string(dlerror()));
        return nullptr;
    }
    auto make =
        reinterpret_cast<webkit::MakeEngineFunction>(dlsym(handle, webkit::makeEngineSymbol));
    if (!make) {
        log().error("the web engine %{public}s has no entry point", path.string());
        return nullptr;
    }
    std::string error;
    engine = make(displayName.c_str(), &error);
    if (!engine) {
        log().error("the web engine does not start: %{public}s", error);
    }
    return engine;
}

// Our child windows may already have gone with their parent: such errors are expected.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

// Swallows X errors for the length of a scope. Errors arrive some time after the request that
// caused them, so the first XSync lets earlier ones reach the previous handler, and the last
// collects ours before that handler returns. The handler is global to the process, so errors from
// its other displays are swallowed meanwhile too.
class IgnoredXErrors {
public:
    explicit IgnoredXErrors(Display* display)
        : display_(display) {
        XSync(display_, False);
        previous_ = XSetErrorHandler(ignoreXError);
    }
    ~IgnoredXErrors() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    IgnoredXErrors(const IgnoredXErrors&) = delete;
    IgnoredXErrors& operator=(const IgnoredXErrors&) = delete;

private:
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

// XEmbed messages to the plug: it is embedded in our window, which is active.
void sendXEmbed(Display* display, Window plug, long message, long detail, long data1, long data2) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = plug;
    event.xclient.message_type = XInternAtom(display, "_XEMBED", False);
    // Format 32 has the data read as five longs; XEmbed puts them in the order time, message,
    // detail, data1, data2.
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = message;
    event.xclient.data.l[2] = detail;
    event.xclient.data.l[3] = data1;
    event.xclient.data.l[4] = data2;
    // With no event mask the server sends the event to the client that created the plug.
    XSendEvent(display, plug, False, NoEventMask, &event);
}
constexpr long xembedEmbeddedNotify = 0;
constexpr long xembedWindowActivate = 1;
constexpr long xembedVersion = 0;

} // namespace

// A delegate that does not override this allows the navigation, and the answer is given before the
// call returns.
void WKNavigationDelegate::webViewDecidePolicyFor(
    WKWebView&, const WKNavigationAction&, std::function<void(WKNavigationActionPolicy)> handler) {
    handler(WKNavigationActionPolicy::allow);
}

// While there is a page, child, connection and presenter belong to it: makePage sets them and
// teardown clears them. The page holds a reference to this object as its client and so must be
// destroyed first.
struct WKWebView::Impl final : webkit::PageClient {
    explicit Impl(WKWebView& owner)
        : owner(owner) {}

    WKWebView& owner;
    std::unique_ptr<webkit::Page> page;
    // Shared, so the display can still be used to destroy the child after the window has let go of
    // its presenter.
    std::shared_ptr<X11Connection> connection;
    // Weak, so the view does not keep the presenter alive; sync compares it with the window's
    // current one to notice a change.
    std::weak_ptr<WindowPresenter> presenter;
    Window child = 0;
    // The plug may not exist yet when the page is made, so sync asks again on each tick until this
    // is set.
    bool plugEmbedded = false;
    bool childMapped = false;
    // The child's last frame sent to the X server, in pixels from the top left of the window.
    int x = 0, y = 0, width = 0, height = 0;
    // The address to load once a page can be made. While it is empty, sync makes none.
    std::optional<std::string> pendingURI;
    std::optional<NotificationObserverToken> closeObservation;

    static std::vector<WKWebView*>& live() {
        static std::vector<WKWebView*> views;
        return views;
    }
    static std::shared_ptr<Timer>& pumpTimer() {
        static std::shared_ptr<Timer> timer;
        return timer;
    }

    static void tick() {
        // Runs over a copy, so the loop stays valid if a view is created or destroyed during a
        // sync. The lookup below skips pointers whose view has gone since.
        const auto views = live();
        for (WKWebView* view : views) {
            if (std::find(live().begin(), live().end(), view) != live().end()) {
                view->impl_->sync();
            }
        }
        if (auto* engine = loadedEngine()) {
            engine->pump();
        }
    }

    void decidePolicy(const std::string& url, std::function<void(bool)> decide) override {
        WKNavigationAction action{URL::fromString(url), url};
        auto delegate = owner.navigationDelegate();
        if (!delegate) {
            decide(true);
            return;
        }
        // The delegate may copy its handler, so the copies share one decision. It is emptied
        // before it is called, which makes a second answer, even one given during the first, do
        // nothing.
        auto once = std::make_shared<std::function<void(bool)>>(std::move(decide));
        delegate->webViewDecidePolicyFor(owner, action, [once](WKNavigationActionPolicy policy) {
            if (*once) {
                auto decideNow = std::exchange(*once, nullptr);
                decideNow(policy == WKNavigationActionPolicy::allow);
            }
        });
    }

    // Hands a key event from the page to the window by rebuilding it as an X event on the window's
    // own X window, so that it takes the usual path through keyEvent and sendEvent. Dropped when
    // the view has no window, presenter or display.
    void keyFromPage(bool press, unsigned keycode, unsigned state, std::uint32_t time) override {
        auto window = owner.window();
        auto x11 = presenter.lock();
        Display* d = display();
        if (!window || !x11 || !d) {
            return;
        }
        XEvent event{};
        event.xkey.type = press ? KeyPress : KeyRelease;
        event.xkey.display = d;
        event.xkey.window =
            static_cast<Window>(std::static_pointer_cast<X11WindowPresenter>(x11)->xWindow());
        event.xkey.root = DefaultRootWindow(d);
        event.xkey.time = time;
        event.xkey.keycode = keycode;
        event.xkey.state = state & 0x1fffu; // the X modifier and button bits, not GTK's own
        event.xkey.same_screen = True;
        if (auto key = connection->keyEvent(&event.xkey)) {
            window->sendEvent(key);
        }
    }

    Display* display() const {
        return connection ? static_cast<Display*>(connection->display()) : nullptr;
    }

    // Follows the view's window and frame; makes the page once the window is on an X display.
    void sync() {
        auto window = owner.window();
        auto x11 =
            window ? std::dynamic_pointer_cast<X11WindowPresenter>(window->presenter()) : nullptr;
        // The window has lost its X11 presenter or has another one, so the child belongs to the
        // wrong X window. Teardown puts the address in pendingURI, and the page can be made again
        // further down in this same call.
        if (page && (!x11 || x11 != presenter.lock())) {
            teardown();
        }
        if (!page) {
            // A view that was never asked to load anything gets no page and no X window, and does
            // not cause the engine to be loaded.
            if (!x11 || !pendingURI) {
                return;
            }
            makePage(*window, *x11);
            if (!page) {
                return;
            }
        }
        Display* d = display();
        if (!plugEmbedded) {
            // Zero means that the plug is not there yet. Once it is, it is mapped, told which
            // window embeds it, and then told that this window is active.
            if (const auto plug = static_cast<Window>(page->plugWindow())) {
                XMapWindow(d, plug);
                sendXEmbed(d, plug, xembedEmbeddedNotify, 0, static_cast<long>(child),
                           xembedVersion);
                sendXEmbed(d, plug, xembedWindowActivate, 0, 0, 0);
                plugEmbedded = true;
                XFlush(d);
            }
        }
        const bool shown = !owner.isHiddenOrHasHiddenAncestor();
        const auto [nx, ny, nw, nh] = pixelFrame(*window);
        // Runs on every tick, so requests are sent only for a change. The flush is needed because
        // nothing here waits for a reply that would push them out.
        if (nx != x || ny != y || nw != width || nh != height) {
            x = nx, y = ny, width = nw, height = nh;
            XMoveResizeWindow(d, child, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height));
            page->setSize(width, height);
            XFlush(d);
        }
        // A hidden view only has its child unmapped; the page stays and goes on being pumped.
        if (shown != childMapped) {
            childMapped = shown;
            shown ? XMapWindow(d, child) : XUnmapWindow(d, child);
            XFlush(d);
        }
    }

    // Turns the view's bounds into pixels counted from the top, as X does, while the window counts
    // from the bottom. In a window 600 high at scale 2, a view at (10, 100) sized 300 by 200 has
    // its top at 600 - 100 - 200 = 300, which gives 20, 600, 600, 400. Sizes are at least 1
    // because X refuses windows of size zero.
    std::tuple<int, int, int, int> pixelFrame(const NSWindow& window) const {
        const CGRect r = owner.convertRect(owner.bounds(), nullptr);
        const CGFloat scale = window.backingScaleFactor();
        const CGFloat top = window.frame().size.height - r.origin.y - r.size.height;
        return {static_cast<int>(std::lround(r.origin.x * scale)),
                static_cast<int>(std::lround(top * scale)),
                std::max(1, static_cast<int>(std::lround(r.size.width * scale))),
                std::max(1, static_cast<int>(std::lround(r.size.height * scale)))};
    }

    // Called only by sync, with no page and with pendingURI set. Leaves page null when there is no
    // engine.
    void makePage(const NSWindow& window, X11WindowPresenter& x11) {
        connection = x11.connection();
        Display* d = display();
        auto* engine = engineOn(DisplayString(d));
        if (!engine) {
            // Without an address sync returns early, so the attempt is not repeated on every tick;
            // isLoading turns false as well.
            pendingURI.reset(); // logged once by engineOn
            return;
        }
        std::tie(x, y, width, height) = pixelFrame(window);
        child = XCreateSimpleWindow(d, static_cast<Window>(x11.xWindow()), x, y,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                    0, WhitePixel(d, DefaultScreen(d)));
        childMapped = !owner.isHiddenOrHasHiddenAncestor();
        if (childMapped) {
            XMapWindow(d, child);
        }
        // The engine was started with a display name and not with our connection, so its requests
        // may not be ordered after ours. The child must exist on the server before its number is
        // handed over.
        XSync(d, False);
        presenter = std::static_pointer_cast<WindowPresenter>(x11.shared_from_this());

        webkit::PageSetup setup;
        setup.parentWindow = child;
        setup.width = width;
        setup.height = height;
        // The configuration is read when a page is made, so a page made after a move picks up the
        // scripts present at that time.
        setup.applicationNameForUserAgent =
            owner.configuration_->applicationNameForUserAgent().value_or("");
        for (const auto& script : owner.configuration_->userContentController()->userScripts()) {
            setup.userScripts.push_back(
                {script->source(),
                 script->injectionTime() == WKUserScriptInjectionTime::atDocumentEnd,
                 script->isForMainFrameOnly()});
        }
        page = engine->makePage(setup, *this);
        // pendingURI is emptied before the load starts; from here on the page is the source of the
        // address.
        page->loadURI(*std::exchange(pendingURI, std::nullopt));
    }

    void teardown() {
        if (!page) {
            return;
        }
        // The order matters: the address is read while the page exists, the page goes before the
        // window it is embedded in, and the connection is dropped last because display() needs it.
        // Only the address is carried over to the next page.
        pendingURI = page->uri();
        page.reset();
        if (Display* d = display()) {
            IgnoredXErrors ignored(d);
            XDestroyWindow(d, child);
        }
        child = 0;
        plugEmbedded = false;
        childMapped = false;
        x = y = width = height = 0;
        presenter.reset();
        connection.reset();
    }

    void observeClose(const std::shared_ptr<NSWindow>& window) {
        // Keeps at most one observation, that of the current window. The block holds a plain
        // pointer to this object, so the observation must be removed before the object goes.
        stopObservingClose();
        if (!window) {
            return;
        }
        // The window's X window goes when it closes: the page must go first.
        closeObservation = NotificationCenter::defaultCenter().addObserver(
            NSWindow::willCloseNotification, window.get(), [this](const Notification&) {
                teardown();
                // Teardown has just saved the address; left there, it would let the next tick make
                // a page again in the closing window.
                pendingURI.reset();
            });
    }

    void stopObservingClose() {
        if (closeObservation) {
            NotificationCenter::defaultCenter().removeObserver(*closeObservation);
            closeObservation.reset();
        }
    }
};

WKWebView::WKWebView(const CGRect& frame, std::shared_ptr<WKWebViewConfiguration> configuration)
    : NSView(frame)
    , configuration_(configuration ? std::move(configuration)
                                   : std::make_shared<WKWebViewConfiguration>())
    , impl_(std::make_unique<Impl>(*this)) {
    Impl::live().push_back(this);
    // The first view starts the timer, which fires every hundredth of a second for all views; a
    // view created after the last one has gone starts a new timer.
    if (!Impl::pumpTimer()) {
        auto timer = Timer::make(0.01, true, [](Timer&) { Impl::tick(); });
        RunLoop::main()->add(timer);
        Impl::pumpTimer() = timer;
    }
}

WKWebView::~WKWebView() {
    // Removed first, so that a closing window can no longer call into this object; the page is
    // then destroyed while the view it reports to is still whole.
    impl_->stopObservingClose();
    impl_->teardown();
    auto& views = Impl::live();
    // Tick relies on this removal to tell destroyed views from live ones.
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    if (views.empty() && Impl::pumpTimer()) {
        Impl::pumpTimer()->invalidate();
        Impl::pumpTimer().reset();
    }
}

void WKWebView::loadFileURL(const URL& url, const URL& readAccessURL) {
    readAccessURL_ = readAccessURL;
    load(url);
}

// Without a page the address waits for a later tick, and a second call before then replaces the
// first.
void WKWebView::load(const URL& url) {
    if (impl_->page) {
        impl_->page->loadURI(url.absoluteString());
    } else {
        impl_->pendingURI = url.absoluteString();
    }
}

// An address still waiting for its page counts as loading.
bool WKWebView::isLoading() const {
    return impl_->page ? impl_->page->isLoading() : impl_->pendingURI.has_value();
}

std::optional<URL> WKWebView::url() const {
    if (!impl_->page) {
        return impl_->pendingURI ? URL::fromString(*impl_->pendingURI) : std::nullopt;
    }
    const auto text = impl_->page->uri();
    return text ? URL::fromString(*text) : std::nullopt;
}

std::optional<std::string> WKWebView::title() const {
    return impl_->page ? impl_->page->title() : std::nullopt;
}

void WKWebView::evaluateJavaScript(const std::string& script, JavaScriptCompletion completion) {
    // Fails at once when there is no page, even if an address is waiting; the script is not kept
    // for later.
    if (!impl_->page) {
        if (completion) {
            completion(std::nullopt, std::string("The web view has no page"));
        }
        return;
    }
    impl_->page->evaluate(script,
                          [completion = std::move(completion)](std::optional<std::string> result,
                                                               std::optional<std::string> error) {
                              if (completion) {
                                  completion(result, error);
                              }
                          });
}

// The completion must be callable, as it is not tested here. It gets nullptr when there is no page
// or the picture is empty.
void WKWebView::takeSnapshot(std::function<void(std::shared_ptr<CGImage>)> completion) {
    if (!impl_->page) {
        completion(nullptr);
        return;
    }
    impl_->page->snapshot([completion = std::move(completion)](webkit::Snapshot shot) {
        // Must come before the casts below, which would turn a negative size into a huge one.
        if (shot.width <= 0 || shot.height <= 0) {
            completion(nullptr);
            return;
        }
        completion(CGImage::fromPremultipliedRGBA(static_cast<std::size_t>(shot.width),
                                                  static_cast<std::size_t>(shot.height),
                                                  std::move(shot.premultipliedRGBA)));
    });
}

bool WKWebView::hasPage() const {
    return impl_->page != nullptr;
}

std::uint64_t WKWebView::pageWindow() const {
    return impl_->page ? impl_->page->plugWindow() : 0;
}

void WKWebView::viewWillMoveToWindow(const std::shared_ptr<NSWindow>& newWindow) {
    NSView::viewWillMoveToWindow(newWindow);
    // The page is taken down before the move, and its address stays in pendingURI for sync to load
    // in the new window. Moving to the same window leaves the page alone.
    if (newWindow != window()) {
        impl_->teardown();
    }
}

void WKWebView::viewDidMoveToWindow() {
    NSView::viewDidMoveToWindow();
    // Follows the new window's closing in place of the old one's; with no window the old
    // observation is just removed.
    impl_->observeClose(window());
}

} // namespace plat
