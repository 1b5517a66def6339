// A window of the library's controls on a real X display, driven by XTest as a user would:
// clicks, an Alt-click, the wheel, typing, Tab and Return; screenshots light and dark, and the
// same window offscreen. Skips without DISPLAY.

#include <gtest/gtest.h>

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
// clang-format on

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/appkit/NSAppearance.hpp"
#include "platform/appkit/NSApplication.hpp"
#include "platform/appkit/NSScreen.hpp"
#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSTextView.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/X11Presenter.hpp"
#include "platform/foundation/XInputLock.hpp"
#include "platform/gpu/Metal.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/ImageCodecs.hpp"
#include "tolvane/layout/TolvaneAutolayout.hpp"
#include "tolvane/layout/ViewTolvane.hpp"
#include "tolvane_macos/views/DiagnosticRenderers.hpp"
#include "tolvane_macos/views/MultiSelectView.hpp"

namespace tzmac {
namespace {

using namespace plat;

struct Counter final : NSObject {
    std::vector<std::string> pressed;
    void ok(const std::shared_ptr<NSButton>&) { pressed.push_back("OK"); }
    void cancel(const std::shared_ptr<NSButton>&) { pressed.push_back("Cancel"); }
};

struct Spy final : MultiSelectViewDelegate {
    std::vector<std::string> calls;
    void multiSelectViewDidSelectIndex(MultiSelectView&, std::int64_t i) override {
        calls.push_back("select " + std::to_string(i));
    }
    void multiSelectViewDidDeselectIndex(MultiSelectView&, std::int64_t i) override {
        calls.push_back("deselect " + std::to_string(i));
    }
    void multiSelectViewDidSelectAll(MultiSelectView&) override { calls.push_back("all"); }
    void multiSelectViewDidSelectNone(MultiSelectView&) override { calls.push_back("none"); }
};

class WalkThrough : public ::testing::Test {
protected:
    // Taken first: one test at a time drives the display's pointer and keyboard.
    plat::testing::XInputLock inputLock_;
    void SetUp() override {
        if (!std::getenv("DISPLAY")) {
            GTEST_SKIP() << "DISPLAY is not set";
        }
        connection = X11Connection::open();
        ASSERT_TRUE(connection);
        device = MTLCreateSystemDefaultDevice();
        ASSERT_TRUE(device);
        display = static_cast<Display*>(connection->display());
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
            GTEST_SKIP() << "no XTest on this display";
        }
    }

    // The test window: 30 entries (every fifth disabled), a field, a text view, two checkboxes,
    // OK (Return) and Cancel (Escape).
    void build() {
        window = std::make_shared<NSWindow>(CGRect(40, 40, 460, 300), NSWindowStyle::titled);
        window->setBackingScaleFactor(1.0);
        window->setTitle("Controls");
        auto content = window->contentView();
        std::vector<MultiSelectViewEntry> entries;
        for (int i = 0; i < 30; ++i) {
            entries.emplace_back(
                "e" + std::to_string(i), i % 7 == 0,
                NSAttributedString("Entry " + std::to_string(i) + (i % 5 == 4 ? " (locked)" : "")),
                i % 5 == 4);
        }
        list = MultiSelectView::make(entries);
        list->setDelegate(spy);
        content->addSubview(list);
        tz::tzbPlace(*content, list, tz::PlaceInsets{20, 20, 20, std::nullopt});
        tz::tzbConstrainWidth({list}, 200);
        field = NSTextField::withString("");
        field->setPlaceholderString("Name");
        field->setFrame(CGRect(240, 248, 200, 24));
        content->addSubview(field);
        text = std::make_shared<NSTextView>(CGRect(240, 150, 200, 80));
        text->setVerticallyResizable(false);
        content->addSubview(text);
        first = NSButton::checkbox("Shuffle", nullptr, Selector());
        first->setFrameOrigin(CGPoint{240, 120});
        second = NSButton::checkbox("Repeat", nullptr, Selector());
        second->setFrameOrigin(CGPoint{240, 95});
        second->setState(NSControlStateValueOn);
        content->addSubview(first);
        content->addSubview(second);
        ok = NSButton::withTitle("OK", counter, Selector("ok:", &Counter::ok));
        ok->setKeyEquivalent("\r");
        ok->setFrame(CGRect(360, 20, 80, 24));
        cancel = NSButton::withTitle("Cancel", counter, Selector("cancel:", &Counter::cancel));
        cancel->setKeyEquivalent("\x1b");
        cancel->setFrame(CGRect(270, 20, 80, 24));
        content->addSubview(cancel);
        content->addSubview(ok);
        field->setNextKeyView(text);
        text->setNextKeyView(first);
        first->setNextKeyView(second);
        second->setNextKeyView(cancel);
        cancel->setNextKeyView(ok);
        ok->setNextKeyView(field);
        presenter = X11WindowPresenter::make(window, device, connection);
        ASSERT_TRUE(presenter);
        window->makeKeyAndOrderFront();
        pump();
    }

    void pump(int rounds = 8) {
        for (int i = 0; i < rounds; ++i) {
            XSync(display, False);
            connection->dispatchPendingEvents();
            window->layoutIfNeeded();
            presenter->present();
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }

    // A point of a view in root-window pixels.
    std::pair<int, int> onScreen(const NSView& view, CGPoint local) {
        const CGPoint w = view.convertPoint(local, nullptr);
        Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(display, static_cast<Window>(presenter->xWindow()),
                              DefaultRootWindow(display), static_cast<int>(w.x),
                              static_cast<int>(window->frame().size.height - w.y), &x, &y, &child);
        return {x, y};
    }

    void clickAt(const NSView& view, CGPoint local, bool alt = false) {
        const auto [x, y] = onScreen(view, local);
        const KeyCode altKey = XKeysymToKeycode(display, XK_Alt_L);
        XTestFakeMotionEvent(display, -1, x, y, 0);
        pump(2);
        if (alt) {
            XTestFakeKeyEvent(display, altKey, True, 0);
            pump(2);
        }
        XTestFakeButtonEvent(display, 1, True, 0);
        pump(2);
        XTestFakeButtonEvent(display, 1, False, 0);
        pump(2);
        if (alt) {
            XTestFakeKeyEvent(display, altKey, False, 0);
        }
        // A second click soon after would count as a double click.
        std::this_thread::sleep_for(std::chrono::milliseconds(550));
        pump(2);
    }

    void clickCentre(const NSView& view, bool alt = false) {
        clickAt(view, CGPoint{view.bounds().size.width / 2, view.bounds().size.height / 2}, alt);
    }

    void key(KeySym sym, bool shift = false) {
        const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
        if (shift) {
            XTestFakeKeyEvent(display, shiftKey, True, 0);
        }
        const KeyCode code = XKeysymToKeycode(display, sym);
        XTestFakeKeyEvent(display, code, True, 0);
        XTestFakeKeyEvent(display, code, False, 0);
        if (shift) {
            XTestFakeKeyEvent(display, shiftKey, False, 0);
        }
        pump(2);
    }

    void type(const std::string& ascii) {
        for (char c : ascii) {
            const bool upper = c >= 'A' && c <= 'Z';
            key(XStringToKeysym(
                    std::string(1, upper ? static_cast<char>(c - 'A' + 'a') : c).c_str()),
                upper);
        }
    }

    std::shared_ptr<CGImage> screenshot() {
        pump(4);
        const int w = static_cast<int>(window->frame().size.width);
        const int h = static_cast<int>(window->frame().size.height);
        XImage* shot =
            XGetImage(display, static_cast<Window>(presenter->xWindow()), 0, 0,
                      static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!shot) {
            return nullptr;
        }
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const unsigned long p = XGetPixel(shot, x, y);
                auto* o = &rgba[static_cast<std::size_t>((y * w + x) * 4)];
                o[0] = static_cast<std::uint8_t>((p >> 16) & 0xff);
                o[1] = static_cast<std::uint8_t>((p >> 8) & 0xff);
                o[2] = static_cast<std::uint8_t>(p & 0xff);
                o[3] = 255;
            }
        }
        XDestroyImage(shot);
        return CGImage::fromPremultipliedRGBA(static_cast<std::size_t>(w),
                                              static_cast<std::size_t>(h), rgba);
    }

    void save(const std::shared_ptr<CGImage>& image, const std::string& name) {
        ASSERT_TRUE(image);
        std::filesystem::create_directories(FLOXWYN_SCREENSHOT_DIR);
        auto png = detail::encodePNG(*image, {});
        ASSERT_TRUE(png);
        std::ofstream(std::string(FLOXWYN_SCREENSHOT_DIR) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()),
                   static_cast<std::streamsize>(png->size()));
    }

    std::shared_ptr<MultiSelectCell> cell(std::int64_t row) {
        return std::dynamic_pointer_cast<MultiSelectCell>(list->tableView()->view(0, row, false));
    }

    std::shared_ptr<X11Connection> connection;
    std::shared_ptr<MTLDevice> device;
    Display* display = nullptr;
    std::shared_ptr<NSWindow> window;
    std::shared_ptr<X11WindowPresenter> presenter;
    std::shared_ptr<MultiSelectView> list;
    std::shared_ptr<Spy> spy = std::make_shared<Spy>();
    std::shared_ptr<Counter> counter = std::make_shared<Counter>();
    NSTextFieldRef field;
    NSTextViewRef text;
    NSButtonRef first, second, ok, cancel;
};

TEST_F(WalkThrough, MouseAndKeyboardDriveTheControlsLightAndDark) {
    build();
    ASSERT_TRUE(cell(1));
    clickCentre(*cell(1)->checkbox());
    EXPECT_EQ(spy->calls, (std::vector<std::string>{"select 1"}));
    clickCentre(*cell(2)->checkbox(), true);
    EXPECT_EQ(spy->calls.back(), "all") << "Alt-click";
    EXPECT_TRUE(list->entries()[3].selected);
    EXPECT_FALSE(list->entries()[4].selected) << "locked entries keep their state";
    // The wheel, then a click on a row that scrolled in.
    const auto [lx, ly] = onScreen(*list, CGPoint{100, 100});
    XTestFakeMotionEvent(display, -1, lx, ly, 0);
    for (int i = 0; i < 4; ++i) {
        XTestFakeButtonEvent(display, 5, True, 0);
        XTestFakeButtonEvent(display, 5, False, 0);
        pump(2);
    }
    ASSERT_TRUE(cell(12)) << "scrolled down by the wheel";
    EXPECT_FALSE(cell(0));
    clickCentre(*cell(12)->checkbox());
    EXPECT_EQ(spy->calls.back(), "deselect 12");

    clickCentre(*field);
    type("Ada");
    EXPECT_EQ(field->stringValue(), "Ada");
    key(XK_Tab);
    EXPECT_EQ(window->firstResponder(), text);
    type("one");
    key(XK_Return);
    type("two");
    EXPECT_EQ(text->string(), "one\ntwo") << "Return in a text view is a new line";
    key(XK_Tab);
    EXPECT_EQ(window->firstResponder(), first);
    key(XK_space);
    EXPECT_EQ(first->state(), NSControlStateValueOn) << "Space clicks the focused checkbox";
    clickCentre(*second);
    EXPECT_EQ(second->state(), NSControlStateValueOff);
    clickCentre(*field);
    key(XK_Return);
    EXPECT_EQ(counter->pressed, (std::vector<std::string>{"OK"})) << "Return presses OK";
    key(XK_Escape);
    EXPECT_EQ(counter->pressed.back(), "Cancel");

    auto light = screenshot();
    save(light, "controls-light.png");
    // The same window offscreen gives the same picture.
    auto offscreen = WindowPresenter::makeOffscreen(window, device);
    window->setPresenter(offscreen);
    offscreen->present();
    auto expected = offscreen->frameImage();
    window->setPresenter(presenter);
    ASSERT_TRUE(expected);
    save(expected, "controls-offscreen.png");
    int differing = 0;
    for (std::size_t y = 0; y < light->height(); ++y) {
        for (std::size_t x = 0; x < light->width(); ++x) {
            const auto a = light->pixel(x, y), b = expected->pixel(x, y);
            if (std::abs(a[0] - b[0]) > 2 || std::abs(a[1] - b[1]) > 2 ||
                std::abs(a[2] - b[2]) > 2) {
                ++differing;
            }
        }
    }
    EXPECT_LT(differing, static_cast<int>(light->width() * light->height() / 200))
        << "X11 and offscreen agree";

    auto app = NSApplication::shared();
    auto previous = app->appearance();
    app->setAppearance(NSAppearance::named(NSAppearance::darkAqua));
    auto dark = screenshot();
    save(dark, "controls-dark.png");
    app->setAppearance(previous);
    // The whole screen through the display's pixels, in points.
    const auto saved = NSScreen::screens();
    NSScreen::setScreens(connection->screens());
    auto whole = capture(*NSScreen::screens().at(0));
    ASSERT_TRUE(whole);
    EXPECT_EQ((*whole)->size(), NSScreen::screens()[0]->frame().size);
    NSScreen::setScreens(saved);
    // The window background darkens.
    const auto l = light->pixel(450, 150), d = dark->pixel(450, 150);
    EXPECT_GT(l[0] + l[1] + l[2], d[0] + d[1] + d[2] + 200);
    window->close();
}

} // namespace
} // namespace tzmac
