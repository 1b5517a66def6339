// Shortcut recorders in a real X11 window, driven by XTest as a user would: hovering the delete
// area, recording with held modifiers, light and dark screenshots; then a recorded combination
// becomes a global hot key that fires while another program's window has the focus. Skips
// without DISPLAY.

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
#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/X11Presenter.hpp"
#include "platform/carbon/KeyboardLayouts.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/foundation/XInputLock.hpp"
#include "platform/gpu/Metal.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/ImageCodecs.hpp"
#include "tolvane/layout/ViewTolvane.hpp"
#include "tolvane_macos/keys/HotKeyManager.hpp"
#include "tolvane_macos/keys/ShortcutView.hpp"
#include "tolvane_macos/keys/TolvaneInternalLocalization.hpp"

namespace tzmac {
namespace {

using namespace plat;
using F = ModifierFlags;

// Keeps only the assigned shortcuts, in order; removals are ignored.
struct Spy final : ShortcutViewDelegate {
    std::vector<Shortcut> assigned;
    void shortcutViewDidAssignShortcut(ShortcutView&, const Shortcut& s,
                                       const std::optional<Shortcut>&) override {
        assigned.push_back(s);
    }
    void shortcutViewDidRemoveShortcut(ShortcutView&, const std::optional<Shortcut>&) override {}
};

// Owns the X connection, the window and its presenter, and turns view coordinates into faked
// pointer and key events. The input lock is the first member, so it is destroyed last and held
// until the window and connection are gone. The test must set window and presenter before it calls
// any helper that pumps.
class X11Recorder : public ::testing::Test {
protected:
    // Taken first: one test at a time drives the display's pointer and keyboard.
    plat::testing::XInputLock inputLock_;
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "DISPLAY is not set";
        connection = X11Connection::open();
        ASSERT_TRUE(connection);
        device = MTLCreateSystemDefaultDevice();
        ASSERT_TRUE(device);
        display = static_cast<Display*>(connection->display());
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display, &event, &error, &major, &minor))
            GTEST_SKIP() << "no XTest on this display";
        // Layout and texts fixed for the pictures.
        setKeyboardLayoutByName("us");
        TolvaneInternalLocalization::replaceSharedForTesting(
            std::make_unique<TolvaneInternalLocalization>(std::string("en")));
    }
    // Runs even when SetUp skipped, so it touches only process-wide state and nothing that needs a
    // display.
    void TearDown() override {
        // The test's hot key handler refers to local variables of the test body, so no
        // registration may outlive it, even when an assertion ends the body early.
        HotKeyManager::si().unregisterAllShortcuts();
        setKeyboardLayoutByName("");
        TolvaneInternalLocalization::replaceSharedForTesting(nullptr);
    }

    // One round carries an event the whole way: XSync sends the faked input and waits until the
    // server has handled it, then the events are dispatched, the run loop drained, the layout
    // updated and the result presented. False keeps the queued events; True would throw them away.
    // The default of 6 rounds sleeps 90 ms in total.
    void pump(int rounds = 6) {
        for (int i = 0; i < rounds; ++i) {
            XSync(display, False);
            connection->dispatchPendingEvents();
            RunLoop::main()->runUntilIdle();
            window->layoutIfNeeded();
            presenter->present();
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }

    std::pair<int, int> onScreen(const NSView& view, CGPoint local) {
        // Window coordinates have y going up, X coordinates have it going down, so y is subtracted
        // from the height: in a window 250 high, y 20 becomes 230. The X server then adds the
        // window's place on the screen, because XTest moves the pointer in screen coordinates.
        const CGPoint w = view.convertPoint(local, nullptr);
        ::Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(display, static_cast<::Window>(presenter->xWindow()),
                              DefaultRootWindow(display), static_cast<int>(w.x),
                              static_cast<int>(window->frame().size.height - w.y), &x, &y, &child);
        return {x, y};
    }
    void moveTo(const NSView& view, CGPoint local) {
        const auto [x, y] = onScreen(view, local);
        // A screen number of -1 means the screen the pointer is already on.
        XTestFakeMotionEvent(display, -1, x, y, 0);
        pump(2);
    }
    void click(const NSView& view, CGPoint local) {
        moveTo(view, local);
        XTestFakeButtonEvent(display, 1, True, 0);
        pump(2);
        XTestFakeButtonEvent(display, 1, False, 0);
        pump(2);
        // Keeps the next click more than half a second away, so that two clicks in a row are not
        // taken for a double click.
        std::this_thread::sleep_for(std::chrono::milliseconds(550));
    }
    void hold(KeySym sym, bool down) {
        // XTest wants the server's key code, which depends on its keyboard mapping, so it is
        // looked up from the symbol each time.
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down ? True : False, 0);
        pump(2);
    }
    void press(const std::vector<KeySym>& keys) {
        for (KeySym k : keys)
            hold(k, true);
        // Releasing in reverse order lets the last key, the one that completes the combination, go
        // up while the modifiers are still held.
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            hold(*it, false);
    }
    // The centre of a recorder's hint area and of its shortcut area, flipped coordinates.
    static CGPoint hint(const ShortcutView& v) {
        // For a recorder 220 wide with a 25-point hint strip, the strip starts at 195 and its
        // centre is x 207.5.
        const CGRect r = v.getRects().second;
        return {r.origin.x + r.size.width / 2, r.size.height / 2};
    }
    static CGPoint body(const ShortcutView& v) {
        return {v.getRects().first.size.width / 2, v.bounds().size.height / 2};
    }

    std::shared_ptr<CGImage> screenshot() {
        // Brings the X window up to date first, so that a state set just before the call is in the
        // picture.
        pump(4);
        const int w = static_cast<int>(window->frame().size.width);
        const int h = static_cast<int>(window->frame().size.height);
        XImage* shot =
            XGetImage(display, static_cast<::Window>(presenter->xWindow()), 0, 0,
                      static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!shot)
            return nullptr;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned long p = XGetPixel(shot, x, y);
                // Rows are packed without padding, four bytes to a pixel.
                auto* o = &rgba[static_cast<std::size_t>((y * w + x) * 4)];
                // The pixel is read as 0xRRGGBB: 0x3060c0 gives 48, 96 and 192. With alpha fixed
                // at 255 the premultiplied values equal the plain ones.
                o[0] = static_cast<std::uint8_t>((p >> 16) & 0xff);
                o[1] = static_cast<std::uint8_t>((p >> 8) & 0xff);
                o[2] = static_cast<std::uint8_t>(p & 0xff);
                o[3] = 255;
            }
        XDestroyImage(shot);
        return CGImage::fromPremultipliedRGBA(static_cast<std::size_t>(w),
                                              static_cast<std::size_t>(h), rgba);
    }
    void save(const std::shared_ptr<CGImage>& image, const std::string& name) {
        // A failed assertion here leaves only save(); the test is marked as failed but runs on.
        ASSERT_TRUE(image);
        std::filesystem::create_directories(FLOXWYN_SCREENSHOT_DIR);
        auto png = detail::encodePNG(*image, {});
        ASSERT_TRUE(png);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement.
        std::ofstream(std::string(FLOXWYN_SCREENSHOT_DIR) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()),
                   static_cast<std::streamsize>(png->size()));
    }

    // Members are destroyed in reverse order, so the presenter goes before the connection it draws
    // through.
    std::shared_ptr<X11Connection> connection;
    std::shared_ptr<MTLDevice> device;
    // Borrowed from the connection, so it is never closed here and is valid only while the
    // connection lives.
    Display* display = nullptr;
    std::shared_ptr<NSWindow> window;
    std::shared_ptr<X11WindowPresenter> presenter;
};

TEST_F(X11Recorder, StatesLightAndDarkThenAHotKeyWhileAnotherWindowHasTheFocus) {
    window = std::make_shared<NSWindow>(CGRect(40, 40, 420, 250), NSWindowStyle::titled);
    // At scale 1 a point is a pixel. onScreen() and screenshot() rely on this when they use the
    // frame's size as X coordinates.
    window->setBackingScaleFactor(1.0);
    window->setTitle("Shortcut recorders");
    auto content = window->contentView();
    const std::vector<std::string> captions{
        "Idle:", "With a shortcut:", "Hovering delete:", "Recording:"};
    std::vector<std::shared_ptr<ShortcutView>> views;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        auto label = NSTextField::labelWithString(captions[i]);
        // The rows sit at y 200, 155, 110 and 65, which leaves the bottom of the window to the
        // status line.
        label->setFrame(CGRect(20, 200 - 45 * static_cast<CGFloat>(i), 140, 20));
        content->addSubview(label);
        auto v = ShortcutView::make(
            i == 0 || i == 3
                ? std::nullopt
                : std::optional<Shortcut>(Shortcut(0, {F::control | F::shift | F::command})));
        content->addSubview(v);
        tz::tzbConstrainWidth(*v, 220);
        tz::tzbPlaceInCenterY(*content, v, label, 0, 1);
        tz::tzbAttach(*content, v, tz::LayoutAttribute::left, 170);
        views.push_back(v);
    }
    auto status = NSTextField::labelWithString("Hot key: not fired");
    status->setFrame(CGRect(20, 15, 380, 20));
    content->addSubview(status);
    // This provides the X window that the helpers use, so it must come before the first pump(),
    // click or screenshot.
    presenter = X11WindowPresenter::make(window, device, connection);
    ASSERT_TRUE(presenter);
    window->makeKeyAndOrderFront();
    pump();

    // Hovering the delete area of the third; recording on the fourth with command and shift held.
    click(*views[3], body(*views[3]));
    ASSERT_TRUE(views[3]->recording());
    // Moving the pointer over another recorder does not stop the fourth one, so one picture can
    // show both states.
    moveTo(*views[2], hint(*views[2]));
    EXPECT_TRUE(views[2]->hinting());
    hold(XK_Super_L, true);
    hold(XK_Shift_L, true);
    // The Super key arrives as command. The key code is that of shift, the modifier pressed last,
    // just as a flags change reports it.
    EXPECT_EQ(views[3]->currentlyPressedShortcut(), Shortcut(56, {F::command | F::shift}));
    save(screenshot(), "shortcut-recorder-light.png");
    auto app = NSApplication::shared();
    auto previous = app->appearance();
    // The appearance is set for the whole application, and screenshot() pumps before it reads the
    // window, so the views have redrawn by then. The earlier value is put back afterwards.
    app->setAppearance(NSAppearance::named(NSAppearance::darkAqua));
    save(screenshot(), "shortcut-recorder-dark.png");
    app->setAppearance(previous);
    // Both keys must be up before the next combination, or command and shift would be recorded
    // with it. Letting go of modifiers alone assigns nothing.
    hold(XK_Shift_L, false);
    hold(XK_Super_L, false);
    EXPECT_TRUE(views[3]->recording());

    // Record control-option-R with the keyboard.
    auto spy = std::make_shared<Spy>();
    // The delegate is set only now, so the list can hold nothing but the combination typed next.
    views[3]->setDelegate(spy);
    press({XK_Control_L, XK_Alt_L, XK_r});
    ASSERT_EQ(spy->assigned, (std::vector<Shortcut>{Shortcut(15, {F::control | F::option})}));
    EXPECT_FALSE(views[3]->recording());

    // Register it; another program takes the focus; the combination still reaches us.
    int fired = 0;
    // Reading the assigned shortcut is valid here because the assertion above has shown that one
    // was assigned. The handler captures locals by reference and runs while the loop is pumped.
    auto token =
        HotKeyManager::si().registerShortcut(*views[3]->assignedShortcut(), std::nullopt, [&] {
            ++fired;
            status->setStringValue("Hot key " + views[3]->assignedShortcut()->asStringSymbols() +
                                   " fired " + std::to_string(fired) + "x, another window focused");
        });
    ASSERT_TRUE(token);
    // A second connection is a separate client to the X server, which is what makes its window
    // count as another program's.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_TRUE(other);
    // Our window covers x 40 to 460 and reaches 290 above the bottom of the screen. X counts y
    // from the top, so the other window opens at x 480 and screenHeight - 290, level with ours.
    const auto screens = connection->screens();
    ASSERT_FALSE(screens.empty());
    // Beside ours (whose frame is y up from the bottom of the screen).
    const int screenHeight = static_cast<int>(screens.front()->frame().size.height);
    ::Window otherWindow = XCreateSimpleWindow(other, DefaultRootWindow(other), 480,
                                               screenHeight - 290, 300, 250, 0, 0, 0x3060c0);
    XStoreName(other, otherWindow, "another program");
    XMapRaised(other, otherWindow);
    XSync(other, False);
    // X refuses the focus to a window that is not yet viewable, so the window manager gets time to
    // map it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XSetInputFocus(other, otherWindow, RevertToParent, CurrentTime);
    XSync(other, False);
    pump();
    EXPECT_FALSE(window->isKeyWindow()) << "our window lost the focus";
    press({XK_Control_L, XK_Alt_L, XK_r});
    // Waits for the handler, but gives up after the time limit, so a hot key that never arrives
    // fails the test rather than hanging it.
    EXPECT_TRUE(RunLoop::main()->runUntil([&] { return fired == 1; }, 3));
    pump();
    ::Window focus = 0;
    int revert = 0;
    // The hot key has to fire without pulling the focus back, so the server itself is asked who
    // holds it.
    XGetInputFocus(other, &focus, &revert);
    EXPECT_EQ(focus, otherWindow);
    auto whole = connection->captureScreen(*screens.front());
    ASSERT_TRUE(whole);
    // Cuts out the bottom 330 rows, which hold both windows with 40 to spare above them; the width
    // of 820 reaches past the other window's edge at 780.
    auto part = whole->cropping(CGRect(0, screenHeight - 330, 820, 330));
    // If the crop yields nothing, the picture of the whole screen is saved instead.
    save(part ? part : whole, "hot-key-fired.png");
    XDestroyWindow(other, otherWindow);
    XCloseDisplay(other);
}

} // namespace
} // namespace tzmac
