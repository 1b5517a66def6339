#include <gtest/gtest.h>

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSScreen.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/X11Presenter.hpp"
#include "platform/gpu/GpuWorker.hpp"
#include "platform/gpu/Metal.hpp"
#include "platform/graphics/Graphics.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/TextForms.hpp"
#include "support/DisabledTestChild.hpp"
// Last: it brings Xlib, whose macros would rename words of the headers above.
#include "host/XvfbSupport.hpp"

namespace plat {
namespace {

// Whether an earlier test of this process started the process's GPU device without the X
// display (offscreen): it then draws into no X window.
bool onlyOffscreen(const MTLDevice& device) {
    return device.worker().eglConfig() == nullptr;
}

class PaintedView : public NSView {
public:
    using NSView::NSView;
    void draw(const CGRect&) override {
        auto c = NSGraphicsContext::current()->cgContext();
        c->setFillColor(CGColor::rgb(1, 0.5, 0, 1));
        c->fill(CGRect(0, 0, bounds().size.width, bounds().size.height / 2));
    }
};

// The same tree in an X window and offscreen gives the same pixels.
TEST(X11Presenter, WindowShowsTheOffscreenPicture) {
    if (!std::getenv("DISPLAY")) {
        GTEST_SKIP() << "DISPLAY is not set";
    }
    auto connection = X11Connection::open();
    ASSERT_NE(connection, nullptr);
    auto device = MTLCreateSystemDefaultDevice();
    ASSERT_NE(device, nullptr);
    auto screens = connection->screens();
    ASSERT_FALSE(screens.empty());
    EXPECT_GT(screens[0]->frame().size.width, 0);

    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 160, 90));
    window->setBackingScaleFactor(1.0);
    auto layered = std::make_shared<NSView>(CGRect(0, 0, 80, 90));
    layered->setWantsLayer(true);
    layered->layer()->setBackgroundColor(CGColor::rgb(0.2, 0.4, 1, 1));
    window->contentView()->addSubview(layered);
    window->contentView()->addSubview(std::make_shared<PaintedView>(CGRect(90, 10, 60, 40)));

    if (onlyOffscreen(*device) && floxwyn_test::runThisTestInAProcessOfItsOwn()) {
        return;
    }
    auto x11 = X11WindowPresenter::make(window, device, connection);
    if (!x11) {
        GTEST_SKIP() << "the GPU device was started without this X display";
    }
    x11->present();
    auto offscreenWindow = std::make_shared<NSWindow>(CGRect(0, 0, 160, 90));
    offscreenWindow->setBackingScaleFactor(1.0);
    offscreenWindow->setContentView(window->contentView());
    auto offscreen = WindowPresenter::makeOffscreen(offscreenWindow, device);
    offscreen->present();
    auto expected = offscreen->frameImage();
    ASSERT_NE(expected, nullptr);

    auto* display = static_cast<Display*>(connection->display());
    XSync(display, False);
    XImage* shot =
        XGetImage(display, static_cast<Window>(x11->xWindow()), 0, 0, 160, 90, AllPlanes, ZPixmap);
    ASSERT_NE(shot, nullptr);
    int differing = 0;
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 160; ++x) {
            const unsigned long p = XGetPixel(shot, x, y);
            const auto want = expected->pixel(x, y);
            const int r = static_cast<int>((p >> 16) & 0xff), g = static_cast<int>((p >> 8) & 0xff),
                      b = static_cast<int>(p & 0xff);
            if (std::abs(r - want[0]) > 1 || std::abs(g - want[1]) > 1 ||
                std::abs(b - want[2]) > 1) {
                ++differing;
            }
        }
    }
    XDestroyImage(shot);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(expected->pixel(20, 20), (std::array<std::uint8_t, 4>{51, 102, 255, 255}));
    EXPECT_EQ(expected->pixel(100, 70), (std::array<std::uint8_t, 4>{255, 128, 0, 255}));
}

// The lines of the X layer's logger.
std::vector<std::string> x11Lines(const LogCapture& capture) {
    std::vector<std::string> lines;
    for (const auto& entry : capture.entries()) {
        if (entry.category == "X11") {
            lines.push_back(entry.revealedMessage);
        }
    }
    return lines;
}

// Another client (a screen-saver daemon, its settings preview) destroys the window a presenter
// draws into: the presenter says it is gone, with one line, whichever news comes first.
TEST(X11Presenter, AWindowDestroyedByAnotherClientIsGoneWithOneLine) {
    if (!std::getenv("DISPLAY")) {
        GTEST_SKIP() << "DISPLAY is not set";
    }
    auto connection = X11Connection::open();
    ASSERT_NE(connection, nullptr);
    auto device = MTLCreateSystemDefaultDevice();
    ASSERT_NE(device, nullptr);
    if (onlyOffscreen(*device) && floxwyn_test::runThisTestInAProcessOfItsOwn()) {
        return;
    }
    auto* own = static_cast<Display*>(connection->display());
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    struct Case {
        const char* what;
        // What reaches the presenter's connection first after the window went.
        std::function<void(X11WindowPresenter&)> news;
        const char* line;
    };
    const Case cases[] = {
        // Read with the other events.
        {"the DestroyNotify", [](X11WindowPresenter&) {}, "(destroyed)"},
        // Frames drawn before the news: the driver's own requests on the window fail, and the
        // leak check holds nothing of that against us.
        {"frames drawn in between",
         [](X11WindowPresenter& presenter) {
             presenter.present();
             presenter.present();
         },
         "(destroyed)"},
        // A request of ours on the window fails before the event is read.
        {"a BadWindow",
         [&](X11WindowPresenter& presenter) {
             XSelectInput(own, static_cast<Window>(presenter.xWindow()), StructureNotifyMask);
             XSync(own, False);
         },
         "(BadWindow)"},
    };
    for (const auto& c : cases) {
        const Window foreign = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 64, 48, 0,
                                                   0, BlackPixel(other, DefaultScreen(other)));
        XMapWindow(other, foreign);
        XSync(other, False);
        auto window = std::make_shared<NSWindow>(CGRect(0, 0, 64, 48));
        window->setBackingScaleFactor(1.0);
        auto presenter = X11WindowPresenter::makeForWindow(window, device, connection, foreign);
        ASSERT_NE(presenter, nullptr) << c.what;
        presenter->present();
        EXPECT_FALSE(presenter->windowIsGone()) << c.what;

        LogCapture capture;
        XDestroyWindow(other, foreign);
        XSync(other, False);
        c.news(*presenter);
        for (int i = 0; i < 200 && !presenter->windowIsGone(); ++i) {
            connection->dispatchPendingEvents();
            usleep(5000);
        }
        EXPECT_TRUE(presenter->windowIsGone()) << c.what;
        // Both pieces of news have come by now; the line is written once.
        connection->dispatchPendingEvents();
        char expected[96];
        std::snprintf(expected, sizeof expected, "The X window 0x%lx is gone %s",
                      static_cast<unsigned long>(foreign), c.line);
        EXPECT_EQ(x11Lines(capture), std::vector<std::string>{expected}) << c.what;
        // Presenting on the gone window sends nothing and raises no error.
        presenter->present();
        XSync(own, False);
        EXPECT_EQ(x11Lines(capture).size(), 1u) << c.what;
        EXPECT_FALSE(connection->isLost()) << c.what;
    }
    XCloseDisplay(other);
}

// Monitors set by a client of an X server of the test's own: a laptop mirrored to a projector,
// the server's whole-screen monitor beside monitors a user defined, monitors that overlap. A
// monitor within another's shows part of that one's picture and is no screen of its own.
TEST(X11Connection, AMonitorWithinAnotherIsLeftOutAsItsMirror) {
    using Monitor = floxwyn::host::testing::MonitorSpec;
    struct Case {
        const char* what;
        const char* size;
        bool keepsWholeScreen; // the server's own monitor, "screen", stays beside them
        std::vector<Monitor> monitors;
        std::vector<std::string> screens; // main first: name, then the frame y up
        std::vector<std::string> lines;
    };
    const auto within = [](const char* inner, const char* outer) {
        return std::string("The XRandR monitor ") + inner + " lies within " + outer +
               ": left out as its mirror";
    };
    const Case cases[] = {
        {"two alike",
         "1280x720",
         false,
         {{"laptop", 0, 0, 1280, 720, false}, {"projector", 0, 0, 1280, 720, false}},
         {"laptop 0,0 1280x720"},
         {within("\"projector\" 1280x720+0+0", "\"laptop\" 1280x720+0+0")}},
        {"two alike, the second primary",
         "1280x720",
         false,
         {{"laptop", 0, 0, 1280, 720, false}, {"projector", 0, 0, 1280, 720, true}},
         {"projector 0,0 1280x720"},
         {within("\"laptop\" 1280x720+0+0", "\"projector\" 1280x720+0+0")}},
        {"the whole screen beside two halves",
         "1280x720",
         true,
         {{"left", 0, 0, 640, 720, true}, {"right", 640, 0, 640, 720, false}},
         {"screen 0,0 1280x720"},
         {within("\"left\" 640x720+0+0", "\"screen\" 1280x720+0+0"),
          within("\"right\" 640x720+640+0", "\"screen\" 1280x720+0+0")}},
        {"the primary within the second of two",
         "1920x720",
         false,
         {{"side", 1280, 0, 640, 720, false},
          {"wide", 0, 0, 1280, 720, false},
          {"inner", 0, 0, 640, 360, true}},
         {"wide 0,0 1280x720", "side 1280,0 640x720"},
         {within("\"inner\" 640x360+0+0", "\"wide\" 1280x720+0+0")}},
        {"two that overlap by half",
         "1920x720",
         false,
         {{"left", 0, 0, 1280, 720, false}, {"right", 640, 0, 1280, 720, true}},
         {"right 640,0 1280x720", "left 0,0 1280x720"},
         {}},
        {"one below the other",
         "1280x1080",
         false,
         {{"top", 0, 0, 1280, 720, true}, {"bottom", 0, 720, 1280, 360, false}},
         {"top 0,360 1280x720", "bottom 0,0 1280x360"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        floxwyn::host::testing::VirtualX x(c.size);
        if (!x.display()) {
            GTEST_SKIP() << "cannot start Xvfb";
        }
        if (c.keepsWholeScreen) {
            x.keepWholeScreenMonitor();
        }
        for (const auto& m : c.monitors) {
            x.addMonitor(m);
        }
        LogCapture capture;
        X11Connection connection(x.display());
        std::vector<std::string> screens;
        for (const auto& screen : connection.screens()) {
            const CGRect f = screen->frame();
            screens.push_back(
                screen->localizedName() + " " +
                format("%g,%g %gx%g", f.origin.x, f.origin.y, f.size.width, f.size.height));
        }
        EXPECT_EQ(screens, c.screens);
        EXPECT_EQ(x11Lines(capture), c.lines);
    }
}

// Xlib's default for an X error is to end the process; here it is a line and the program goes on.
TEST(X11Presenter, OtherXErrorsAreLoggedAndTheProgramGoesOn) {
    if (!std::getenv("DISPLAY")) {
        GTEST_SKIP() << "DISPLAY is not set";
    }
    auto connection = X11Connection::open();
    ASSERT_NE(connection, nullptr);
    auto* display = static_cast<Display*>(connection->display());
    LogCapture capture;
    XFreePixmap(display, 0x7ffffff0);
    XSync(display, False);
    const auto lines = x11Lines(capture);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("X error BadPixmap")) << lines[0];
    EXPECT_NE(lines[0].find("on 0x7ffffff0"), std::string::npos) << lines[0];
    EXPECT_FALSE(connection->isLost());
}

} // namespace
} // namespace plat
