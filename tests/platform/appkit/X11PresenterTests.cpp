#include <gtest/gtest.h>

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#include <cstdlib>
#include <memory>

#include "platform/appkit/NSScreen.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/X11Presenter.hpp"
#include "platform/gpu/Metal.hpp"
#include "platform/graphics/Graphics.hpp"

namespace plat {
namespace {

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

} // namespace
} // namespace plat
