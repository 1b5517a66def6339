// The about window: its navigation table, its texts, and on a real X display (skipped without
// DISPLAY) the page in WebKit as a sheet over a window: title, user agent, dark style, links
// clicked with XTest, and the keys that close it. Snapshots and a screenshot go to
// FLOXWYN_SCREENSHOT_DIR.

#include <gtest/gtest.h>

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
// clang-format on

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/appkit/NSAppearance.hpp"
#include "platform/appkit/NSApplication.hpp"
#include "platform/appkit/NSEvent.hpp"
#include "platform/appkit/NSWorkspace.hpp"
#include "platform/appkit/X11Presenter.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/XInputLock.hpp"
#include "platform/gpu/MTLDevice.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/ImageCodecs.hpp"
#include "saver/sheet/SboutVoller.hpp"
#include "support/DisabledTestChild.hpp"
#include "tolvane/system/BundleTolvane.hpp"

namespace floxwyn {
namespace {

namespace fs = std::filesystem;
using namespace plat;

// The process id in the name keeps test runs going on at the same time apart, and a leftover
// folder of that name is emptied first. The caller removes the folder when it is done.
fs::path scratchFolder(const std::string& name) {
    auto path =
        fs::temp_directory_path() / ("floxwyn-about-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

// Missing parent folders are made on the way. The stream is a temporary, so the text is flushed
// and the file closed before this returns and a page can load it.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

std::shared_ptr<Bundle> nimbBundle() {
    return Bundle::forPath(FLOXWYN_NIMB_BUNDLE);
}

// The tree has the page's folder, Resources, and a sibling folder named outside. A file address
// loads in place when the file it really leads to exists within Resources; being a file address is
// not enough.
TEST(SboutNavigation, FollowsOnlyThePagesOwnFilesAndHandsOutsideLinksOn) {
    const auto root = scratchFolder("table");
    const auto base = root / "Resources";
    write(base / "en.lproj/About.html", "<p>about</p>");
    write(base / "Credits.html", "<p>credits</p>");
    write(root / "outside/secret.html", "<p>secret</p>");
    // Both links lie inside Resources but lead out of it. Their paths begin with the base path, so
    // comparing path text alone would let them through; the links have to be resolved first.
    fs::create_symlink(root / "outside/secret.html", base / "link.html");
    fs::create_directory_symlink(root / "outside", base / "linkedFolder");
    const URL baseUrl = URL::fileURLWithPath(base.string(), true);
    const std::string b = "file://" + base.string();
    struct Case {
        std::optional<std::string> url;
        SboutNavigation expected;
    } cases[] = {
        {"about:blank", SboutNavigation::loadInPlace},
        {b + "/en.lproj/About.html", SboutNavigation::loadInPlace},
        {b + "/Credits.html#licences", SboutNavigation::loadInPlace},
        {b + "/", SboutNavigation::loadInPlace},
        {"file://" + root.string() + "/outside/secret.html", SboutNavigation::refuse},
        {b + "/../outside/secret.html", SboutNavigation::refuse},
        {b + "/en.lproj/../../outside/secret.html", SboutNavigation::refuse},
        {b + "/link.html", SboutNavigation::refuse},
        {b + "/linkedFolder/secret.html", SboutNavigation::refuse},
        {b + "/missing.html", SboutNavigation::refuse},
        {"file:///etc/passwd", SboutNavigation::refuse},
        {"http://example.org/", SboutNavigation::openInWorkspace},
        {"https://example.org/floxwyn/", SboutNavigation::openInWorkspace},
        {"mailto:support@example.org", SboutNavigation::openInWorkspace},
        {"ftp://example.org/file", SboutNavigation::refuse},
        {"javascript:alert(1)", SboutNavigation::refuse},
        {"data:text/html,hi", SboutNavigation::refuse},
        {"Credits.html", SboutNavigation::refuse}, // no scheme
        {std::nullopt, SboutNavigation::refuse},   // no URL
    };
    for (const auto& c : cases) {
        // An empty optional stands for a navigation without an address, which has to be refused
        // like an unknown scheme.
        const auto url = c.url ? URL::fromString(*c.url) : std::nullopt;
        EXPECT_EQ(sboutNavigationFor(url, baseUrl), c.expected) << c.url.value_or("(none)");
    }
    fs::remove_all(root);
}

TEST(SboutTexts, TitleAndUserAgentComeFromTheSaverBundle) {
    // The texts come from the bundle of that identifier the process knows, which may be an
    // earlier test's.
    if (!floxwyn_test::runsOnlyTheCurrentTest() && floxwyn_test::runThisTestInAProcessOfItsOwn())
        return;
    auto bundle = nimbBundle();
    ASSERT_TRUE(bundle);
    const std::string version = tz::cfBundleShortVersionString(*bundle);
    const std::string build = std::to_string(tz::cfBundleVersion(*bundle));
    // The version and build are read from the same bundle instead of being written here, so a new
    // build number does not break the test. Version 1.2.0 with build 48 would give "Floxwyn Nimb
    // V1.2.0 (48)".
    EXPECT_EQ(sboutVersionedTitle(), "Floxwyn Nimb V" + version + " (" + build + ")");
    EXPECT_EQ(sboutApplicationNameForUserAgent(), "WombrelBrowser " + version + " -- " + build);
}

// The title ends up in a double-quoted JavaScript literal: double quotes, backslashes and the
// newline are escaped, while single quotes may stay. The slash of the closing script tag is
// escaped too, because an HTML parser ends a script at that tag even inside a string.
TEST(SboutTexts, TheTitleGoesInAsTextNotAsCode) {
    const std::string script = sboutTitleScript("A \"B\" 'C' </script><b>\\ \n");
    EXPECT_NE(script.find("textContent = \"A \\\"B\\\" 'C' <\\/script><b>\\\\ \\n\""),
              std::string::npos)
        << script;
    EXPECT_EQ(script.find("innerHTML"), std::string::npos);
}

TEST(SboutVollerDeathTest, ArchivesAndAMissingPageStop) {
    EXPECT_DEATH(SboutVoller::fromCoder(), "init\\(coder:\\) has not been implemented");
    EXPECT_DEATH(SboutVoller::fromNib(), "init\\(nibName:bundle:\\) has not been implemented");
    EXPECT_DEATH(AppearanceSensitiveWKWebView::fromCoder(),
                 "init\\(coder:\\) has not been implemented");
    // A folder with nothing in it still opens as a bundle, so the stop below comes from the search
    // for the page and not from opening the bundle.
    const auto folder = scratchFolder("nopage");
    auto empty = Bundle::forPath(folder);
    ASSERT_TRUE(empty);
    auto parent = std::make_shared<NSWindow>(CGRect(0, 0, 200, 200), NSWindowStyle::titled);
    EXPECT_DEATH(openAboutWindow(parent, *empty), "has no About.html");
    fs::remove_all(folder);
}

// On a real X display.
class SboutWindowTest : public ::testing::Test {
protected:
    // Each return before the connection is opened leaves it null, and TearDown takes that as the
    // sign that nothing global was replaced. The input lock comes before the connection, so no
    // window appears while another test holds the pointer.
    void SetUp() override {
        if (!std::getenv("DISPLAY")) {
            GTEST_SKIP() << "DISPLAY is not set";
        }
        // An earlier test of this process may have started the GPU device without the X
        // display, or opened a saver bundle of the same identifier.
        if (!floxwyn_test::runsOnlyTheCurrentTest() &&
            floxwyn_test::runThisTestInAProcessOfItsOwn()) {
            GTEST_SKIP() << "ran again in a process of its own";
        }
        // These tests move the display's one pointer and focus: one input test at a time.
        inputLock.emplace();
        connection = X11Connection::open();
        ASSERT_TRUE(connection);
        display = static_cast<Display*>(connection->display());
        device = MTLCreateSystemDefaultDevice();
        ASSERT_TRUE(device);
        // Windows made from here on are shown on the X display. The server it replaces is kept for
        // TearDown, since the installed one is shared by the whole process.
        previousServer =
            WindowServer::install(std::make_shared<X11WindowServer>(device, connection));
        // X events are delivered by the main run loop, so a test sees the effect of a click or key
        // only after running that loop.
        connection->dispatchEventsOn(RunLoop::main());
        // Links handed to the workspace are recorded here instead of starting a browser or a mail
        // program. Returning true reports them as opened.
        previousOpener = NSWorkspace::setOpener([this](const URL& url) {
            opened.push_back(url.absoluteString());
            return true;
        });
        ASSERT_TRUE(nimbBundle());
        parent = std::make_shared<NSWindow>(CGRect(200, 150, 720, 540), NSWindowStyle::titled);
        // At a scale of 1 a point is one pixel, so the frame size can serve as the pixel size of
        // the screenshot.
        parent->setBackingScaleFactor(1.0);
        parent->setTitle("Settings");
        parent->makeKeyAndOrderFront();
        RunLoop::main()->run(0.2);
    }

    // This also runs after a skipped SetUp, when there is no window to close and nothing to put
    // back.
    void TearDown() override {
        if (!connection) {
            return;
        }
        if (woller && woller->window()) {
            woller->window()->close();
        }
        woller.reset();
        if (parent) {
            parent->close();
        }
        // Closing takes effect through events, so the loop runs once more while the X window
        // server and its connection are still installed.
        RunLoop::main()->run(0.2);
        NSApplication::shared()->setAppearance(nullptr);
        NSWorkspace::setOpener(previousOpener);
        WindowServer::install(previousServer);
        // Released last, when the windows are gone and the globals are back, so the next test does
        // not meet this one's windows under its pointer.
        inputLock.reset(); // lets the next input test go
    }

    // The web view belongs to the window's content view controller and is looked up anew on each
    // call, so it follows whichever sheet is open. It is null if the controller is of another
    // type, but the woller itself must exist.
    std::shared_ptr<WKWebView> webView() const {
        auto controller =
            std::dynamic_pointer_cast<SboutVoller>(woller->window()->contentViewController());
        return controller ? controller->webView : nullptr;
    }

    // Opens the sheet over the parent and returns once its page has loaded. A pair gives the page
    // and the folder it may load from; without one, the saver bundle's own About page is used.
    void open(std::optional<std::pair<URL, URL>> page = std::nullopt) {
        // The code a sheet ends with is appended to endings, which the closing tests wait on and
        // compare.
        auto record = [this](NSModalResponse code) { endings.push_back(code); };
        if (page) {
            woller = beginAboutSheet(parent, page->first, page->second, record);
        } else {
            auto bundle = nimbBundle();
            const auto index = bundle->url("About", "html");
            ASSERT_TRUE(index);
            woller = beginAboutSheet(
                parent, *index,
                URL::fileURLWithPath(fs::path(index->path()).parent_path().parent_path().string(),
                                     true),
                record);
        }
        ASSERT_TRUE(woller);
        // The page's coordinates are used as X pixels in clickElement, which holds only at a scale
        // of 1.
        woller->window()->setBackingScaleFactor(1.0);
        waitLoaded();
    }

    // Not loading is also true before the load begins, so the page and its X window must exist as
    // well. clickElement needs that window to turn page positions into screen positions.
    void waitLoaded() {
        auto view = webView();
        ASSERT_TRUE(view);
        ASSERT_TRUE(RunLoop::main()->runUntil(
            [&] { return view->hasPage() && view->pageWindow() != 0 && !view->isLoading(); }, 60.0))
            << "the page did not load";
        ASSERT_EQ(eval("document.readyState"), "complete");
    }

    // Makes the asynchronous call synchronous by running the main loop until the answer comes. A
    // script error comes back as text starting with "error: " and an answer without a value as
    // "nil", so a comparison fails with something readable. Called from a runUntil condition, it
    // runs the loop within the loop.
    std::optional<std::string> eval(const std::string& script) {
        bool done = false;
        std::optional<std::string> answer;
        webView()->evaluateJavaScript(script, [&](const std::optional<std::string>& result,
                                                  const std::optional<std::string>& error) {
            answer = result ? result : (error ? "error: " + *error : std::string("nil"));
            done = true;
        });
        EXPECT_TRUE(RunLoop::main()->runUntil([&] { return done; }, 20.0)) << script;
        return answer;
    }

    // Takes the picture from the web view itself, so it shows the page without the window around
    // it; screenshot below reads the display instead.
    void snapshot(const std::string& name) {
        std::shared_ptr<CGImage> image;
        bool done = false;
        webView()->takeSnapshot([&](std::shared_ptr<CGImage> shot) {
            image = std::move(shot);
            done = true;
        });
        ASSERT_TRUE(RunLoop::main()->runUntil([&] { return done; }, 20.0));
        ASSERT_TRUE(image);
        save(*image, name);
    }

    void save(const CGImage& image, const std::string& name) {
        fs::create_directories(FLOXWYN_SCREENSHOT_DIR);
        auto png = detail::encodePNG(image, {});
        ASSERT_TRUE(png);
        std::ofstream(std::string(FLOXWYN_SCREENSHOT_DIR) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()),
                   static_cast<std::streamsize>(png->size()));
    }

    // The parent window and its sheet as the X server shows them.
    void screenshot(const std::string& name) {
        // Half a second lets the page and window finish drawing, and XSync then waits until the
        // server has carried out what was sent.
        RunLoop::main()->run(0.5);
        XSync(display, False);
        Window child = 0;
        int x = 0, y = 0;
        auto presenter = std::dynamic_pointer_cast<X11WindowPresenter>(parent->presenter());
        ASSERT_TRUE(presenter);
        // A window manager may put the window inside a frame of its own, so its position on the
        // screen is asked of the server and not taken from the frame.
        XTranslateCoordinates(display, static_cast<Window>(presenter->xWindow()),
                              DefaultRootWindow(display), 0, 0, &x, &y, &child);
        const int w = static_cast<int>(parent->frame().size.width);
        const int h = static_cast<int>(parent->frame().size.height);
        // The picture is cut from the root window because the sheet is an X window of its own
        // above the parent; this way both appear in one image.
        XImage* shot =
            XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(w),
                      static_cast<unsigned>(h), AllPlanes, ZPixmap);
        ASSERT_TRUE(shot);
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4));
        for (int row = 0; row < h; ++row) {
            for (int column = 0; column < w; ++column) {
                const unsigned long p = XGetPixel(shot, column, row);
                // Four bytes per pixel, row by row: with a width of 720, row 1 and column 2 start
                // at (720 + 2) * 4 = 2888. The shifts expect red in the high byte, so 0x2d2d2d
                // gives 45, 45, 45. With alpha fixed at 255, premultiplied and plain colours are
                // the same.
                auto* o = &rgba[static_cast<std::size_t>((row * w + column) * 4)];
                o[0] = static_cast<std::uint8_t>((p >> 16) & 0xff);
                o[1] = static_cast<std::uint8_t>((p >> 8) & 0xff);
                o[2] = static_cast<std::uint8_t>(p & 0xff);
                o[3] = 255;
            }
        }
        // Frees the pixel data along with the image, so it comes after the last XGetPixel.
        XDestroyImage(shot);
        save(*CGImage::fromPremultipliedRGBA(static_cast<std::size_t>(w),
                                             static_cast<std::size_t>(h), rgba),
             name);
    }

    // Returns 0 when the window has no X11 presenter; takeTheScreen reads 0 as nothing to raise.
    Window xWindowOf(const std::shared_ptr<NSWindow>& window) const {
        auto presenter = std::dynamic_pointer_cast<X11WindowPresenter>(window->presenter());
        return presenter ? static_cast<Window>(presenter->xWindow()) : 0;
    }

    // Other display tests may run on the same X server at the same time: before a click or a
    // key, our windows go on top again and the sheet takes the focus back.
    void takeTheScreen() {
        // The parent is raised before the sheet, otherwise it would cover it.
        if (const Window p = xWindowOf(parent)) {
            XRaiseWindow(display, p);
        }
        // X answers a request to focus a window that is not viewable with an error, so a sheet
        // that has already closed is left alone.
        if (woller && woller->window()->isVisible()) {
            if (const Window s = xWindowOf(woller->window())) {
                XRaiseWindow(display, s);
                XSetInputFocus(display, s, RevertToParent, CurrentTime);
            }
        }
        // The server handles the raising and the focus first, then the loop gives the application
        // time to take in the resulting events before input is sent.
        XSync(display, False);
        RunLoop::main()->run(0.15);
    }

    // A real click at the centre of the page's element.
    void clickElement(const std::string& id) {
        takeTheScreen();
        // The centre is measured in the page's viewport and rounded to whole pixels for the
        // integer scan below: a left edge of 4 and a width of 61 give 34.5, sent as 35.
        const auto box = eval("(function() { var r = document.getElementById('" + id +
                              "').getBoundingClientRect(); return Math.round(r.left + r.width "
                              "/ 2) + ' ' + Math.round(r.top + r.height / 2); })()");
        ASSERT_TRUE(box);
        int ex = 0, ey = 0;
        // A missing element makes eval return an error text, which does not scan as two numbers;
        // the text is then shown with the failure.
        ASSERT_EQ(std::sscanf(box->c_str(), "%d %d", &ex, &ey), 2) << *box;
        Window child = 0;
        int x = 0, y = 0;
        // XTest moves the pointer in root window coordinates, so the page position is translated
        // from the page's own X window.
        XTranslateCoordinates(display, static_cast<Window>(webView()->pageWindow()),
                              DefaultRootWindow(display), ex, ey, &x, &y, &child);
        // The pointer moves first and the loop runs before the press, so the page already knows
        // which element is under it. Screen -1 stands for the screen the pointer is on.
        XTestFakeMotionEvent(display, -1, x, y, 0);
        XFlush(display);
        RunLoop::main()->run(0.2);
        // Press and release are sent apart with the loop running between them, so the page handles
        // them as two events.
        XTestFakeButtonEvent(display, 1, True, 0);
        XFlush(display);
        RunLoop::main()->run(0.1);
        XTestFakeButtonEvent(display, 1, False, 0);
        XFlush(display);
        RunLoop::main()->run(0.6); // and no double click with the next one
    }

    // Another test's pointer or focus may take an input away: try again a few times.
    bool clickUntil(const std::string& id, const std::function<bool()>& done) {
        // Each attempt waits up to five seconds for the condition before clicking again. The
        // condition has to stay true once met, as the lists and page titles used here do. A link
        // meant to do nothing is clicked once with clickElement instead.
        for (int attempt = 0; attempt < 4; ++attempt) {
            clickElement(id);
            if (RunLoop::main()->runUntil(done, 5.0)) {
                return true;
            }
        }
        return false;
    }
    // Works as clickUntil does, for a key with an optional modifier held down.
    bool keyUntil(KeySym sym, std::optional<KeySym> modifier, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            key(sym, modifier);
            if (RunLoop::main()->runUntil(done, 5.0)) {
                return true;
            }
        }
        return false;
    }

    void key(KeySym sym, std::optional<KeySym> modifier = std::nullopt) {
        takeTheScreen();
        // The modifier goes down before the key and up after it. Leaving it down would turn later
        // keys on this display into shortcuts, in other tests too.
        if (modifier) {
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, *modifier), True, 0);
        }
        // XTest takes key codes, so the symbol is looked up in the display's current keyboard
        // mapping.
        const KeyCode code = XKeysymToKeycode(display, sym);
        XTestFakeKeyEvent(display, code, True, 0);
        XTestFakeKeyEvent(display, code, False, 0);
        if (modifier) {
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, *modifier), False, 0);
        }
        XFlush(display);
    }

    // Optional so that SetUp can take the lock late and TearDown can give it back at a chosen
    // moment. As the first member it is destroyed last, which keeps the order right after an early
    // return as well.
    std::optional<plat::testing::XInputLock> inputLock;
    std::shared_ptr<X11Connection> connection;
    Display* display = nullptr;
    std::shared_ptr<MTLDevice> device;
    std::shared_ptr<WindowServer> previousServer;
    // The opener that was set before the test, put back by TearDown because it is shared by the
    // process.
    NSWorkspace::Opener previousOpener;
    // Addresses given to the workspace, in order. Tests clear it between clicks so that a
    // comparison covers one link.
    std::vector<std::string> opened;
    std::vector<NSModalResponse> endings;
    std::shared_ptr<NSWindow> parent;
    std::shared_ptr<SboutWoller> woller;
};

TEST_F(SboutWindowTest, ThePageHasTheVersionedTitleAndTheUserAgent) {
    open();
    EXPECT_TRUE(woller->window()->isSheet());
    EXPECT_EQ(woller->window()->title(), "Sbout");
    EXPECT_EQ(eval("document.getElementById('versionedTitle').textContent"), sboutVersionedTitle());
    const auto agent = eval("navigator.userAgent");
    ASSERT_TRUE(agent);
    // The name is added at the end of the engine's own user agent, so only the ending is compared
    // and the engine's version may change.
    EXPECT_TRUE(agent->ends_with(" " + sboutApplicationNameForUserAgent())) << *agent;
    EXPECT_EQ(eval("document.getElementById('darkModeStyles') === null"), "true");
    // An alpha of 0 means the light page paints no background, so what lies behind it shows
    // through.
    EXPECT_EQ(eval("getComputedStyle(document.body).backgroundColor"), "rgba(0, 0, 0, 0)");
    snapshot("about-light.png");
    screenshot("about-over-window.png");

    // The bundle's page links to this build's site and mail address, and to its credits.
    const auto site = eval("document.getElementById('siteLink').href");
    ASSERT_TRUE(site);
    EXPECT_TRUE(site->starts_with("https://")) << *site;
    EXPECT_EQ(site->find('@'), std::string::npos) << *site;
    EXPECT_TRUE(clickUntil("siteLink", [&] { return !opened.empty(); }));
    // Comparing the whole list also shows that the click opened one address and not several.
    EXPECT_EQ(opened, std::vector<std::string>{*site});
    opened.clear();
    const auto mail = eval("document.getElementById('mailLink').href");
    ASSERT_TRUE(mail);
    EXPECT_TRUE(mail->starts_with("mailto:support@")) << *mail;
    EXPECT_TRUE(clickUntil("mailLink", [&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string>{*mail});
    // The credits page loads in the same view, so its title is the sign that it arrived. This
    // comes last because it replaces the page with the links above.
    EXPECT_TRUE(clickUntil("creditsLink", [&] { return eval("document.title") == "Credits"; }));
    snapshot("about-credits.png");
}

TEST_F(SboutWindowTest, DarkFromTheFirstRenderingAndFollowingTheAppearance) {
    // Set before opening, so the style has to be in place for the first rendering and not be added
    // by a later change.
    NSApplication::shared()->setAppearance(NSAppearance::named(NSAppearance::darkAqua));
    open();
    EXPECT_EQ(eval("document.getElementById('darkModeStyles') !== null"), "true");
    // As the first child of the head, the style comes before the page's own, whose later rules of
    // equal weight win over it.
    EXPECT_EQ(eval("document.head.firstChild.id"), "darkModeStyles");
    EXPECT_EQ(eval("getComputedStyle(document.body).backgroundColor"), "rgb(45, 45, 45)");
    EXPECT_EQ(eval("getComputedStyle(document.body).color"), "rgb(210, 210, 210)");
    snapshot("about-dark.png");
    screenshot("about-over-window-dark.png");

    NSApplication::shared()->setAppearance(NSAppearance::named(NSAppearance::aqua));
    // The change of appearance reaches the page through scripts that finish later, so the page is
    // asked repeatedly until the style is gone.
    EXPECT_TRUE(RunLoop::main()->runUntil(
        [&] { return eval("document.getElementById('darkModeStyles') === null") == "true"; },
        10.0));
    EXPECT_EQ(eval("document.getElementById('versionedTitle').textContent"), sboutVersionedTitle());
    NSApplication::shared()->setAppearance(NSAppearance::named(NSAppearance::darkAqua));
    // Counting the elements shows that going dark again adds one style and does not pile up
    // copies. The title is read after each change to show that the page kept its edited content.
    EXPECT_TRUE(RunLoop::main()->runUntil(
        [&] { return eval("document.querySelectorAll('#darkModeStyles').length") == "1"; }, 10.0));
    EXPECT_EQ(eval("document.getElementById('versionedTitle').textContent"), sboutVersionedTitle());
}

TEST_F(SboutWindowTest, TheTitleScriptWritesQuotesAndTagsAsText) {
    open();
    // If this were inserted as markup, the page would gain an element with the id bold. As text,
    // it reads back character for character and no such element exists.
    const std::string title = "Q \"double\" 'single' </script><b id=\"bold\">x</b> \\ end";
    eval(sboutTitleScript(title));
    EXPECT_EQ(eval("document.getElementById('versionedTitle').textContent"), title);
    EXPECT_EQ(eval("document.getElementById('bold') === null"), "true");
}

TEST_F(SboutWindowTest, ClickedLinksLoadInPlaceGoToTheWorkspaceOrDoNothing) {
    const auto root = scratchFolder("links");
    const auto base = root / "Resources";
    // This file lies beside Resources, outside the folder given to open, so a link to it must be
    // refused although the file exists.
    write(root / "outside.html", "<title>outside</title>");
    write(base / "second.html", "<title>second</title><p>second page</p>");
    auto link = [](const std::string& id, const std::string& href) {
        return "<p style='margin:4px'><a id='" + id + "' href='" + href +
               "' style='font-size:22px'>" + id + "</a></p>";
    };
    write(base / "en.lproj/index.html",
          "<title>links</title><body>" + link("local", "../second.html") +
              link("site", "https://example.org/floxwyn/") +
              link("mail", "mailto:support@example.org") + link("ftp", "ftp://example.org/x") +
              link("outside", "file://" + (root / "outside.html").string()) +
              link("script", "data:text/html,<p>x</p>") + "</body>");
    const URL index = URL::fileURLWithPath((base / "en.lproj/index.html").string());
    // The page sits in en.lproj while the readable folder is Resources, so "../second.html" leads
    // to Resources/second.html and stays inside.
    open(std::make_pair(index, URL::fileURLWithPath(base.string(), true)));

    struct Case {
        std::string id;
        std::optional<std::string> opened;
    } refusedOrOpened[] = {
        {"site", "https://example.org/floxwyn/"},
        {"mail", "mailto:support@example.org"},
        {"ftp", std::nullopt},
        {"outside", std::nullopt},
        {"script", std::nullopt},
    };
    for (const auto& c : refusedOrOpened) {
        opened.clear();
        if (c.opened) {
            EXPECT_TRUE(clickUntil(c.id, [&] { return !opened.empty(); })) << c.id;
            EXPECT_EQ(opened, std::vector<std::string>{*c.opened}) << c.id;
        } else {
            // A refused link gives no event to wait for, so it is clicked once and the loop runs a
            // little longer before the list is found empty.
            clickElement(c.id);
            RunLoop::main()->run(0.5);
            EXPECT_TRUE(opened.empty()) << c.id;
        }
        // The page must still be the one with the links, or the next case would have nothing to
        // click.
        EXPECT_EQ(eval("document.title"), "links") << c.id << " left the page";
    }

    // Clicked last, because loading the second page in place takes the other links away.
    EXPECT_TRUE(clickUntil("local", [&] { return eval("document.title") == "second"; }));
    EXPECT_TRUE(opened.empty());
    fs::remove_all(root);
}

TEST_F(SboutWindowTest, ReturnPressesClose) {
    open();
    EXPECT_TRUE(keyUntil(XK_Return, std::nullopt, [&] { return !endings.empty(); }));
    // One ending with code 1 shows that Return went through the close button; the keys in the next
    // test end the sheet with cancel instead.
    EXPECT_EQ(endings, std::vector<NSModalResponse>{1});
    EXPECT_FALSE(woller->window()->isVisible());
    EXPECT_TRUE(parent->acceptsInput());
}

TEST_F(SboutWindowTest, EscapeAndCommandWCloseTheSheet) {
    for (const auto& [sym, modifier] :
         {std::pair<KeySym, std::optional<KeySym>>{XK_Escape, {}}, {XK_w, XK_Super_L}}) {
        // Each pass opens a new sheet on the same parent, so the ending of the first key must not
        // satisfy the wait for the second.
        endings.clear();
        open();
        EXPECT_TRUE(keyUntil(sym, modifier, [&] { return !endings.empty(); }));
        EXPECT_EQ(endings, std::vector<NSModalResponse>{NSModalResponses::cancel});
        EXPECT_FALSE(woller->window()->isVisible());
        // Closing also lets go of the page, not just of the window, and the parent is left without
        // a sheet, ready for input and for the next pass.
        EXPECT_FALSE(webView()->hasPage());
        EXPECT_TRUE(parent->acceptsInput());
        EXPECT_EQ(parent->attachedSheet(), nullptr);
    }
}

TEST_F(SboutWindowTest, CloseOutsideASheetClosesTheWindow) {
    open();
    auto window = woller->window();
    // Ending the sheet from the parent and showing its window again leaves a plain window. The
    // close action then has no sheet to end and must close the window itself.
    parent->endSheet(window, 5);
    window->makeKeyAndOrderFront();
    RunLoop::main()->run(0.3);
    auto controller = std::dynamic_pointer_cast<SboutVoller>(window->contentViewController());
    controller->closeAction(nullptr);
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace floxwyn
