// Key presses on a virtual X display reach the window's first responder as NSEvents. The
// presses are sent to the test's own window, so that tests sharing the display (and its input
// focus) cannot take each other's keys.

#include <gtest/gtest.h>

// clang-format off
#include <X11/Xlib.h>
#include <X11/keysym.h>
// clang-format on

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/appkit/NSEvent.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/X11Keys.hpp"
#include "platform/appkit/X11Presenter.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/gpu/Metal.hpp"
#include "support/DisabledTestChild.hpp"

namespace plat {
namespace {

using Flags = NSEvent::ModifierFlags;

// Keeps a copy of each key event in arrival order, so a test can send several keys, dispatch them
// together and then check the whole sequence by index.
class KeyRecorder : public NSView {
public:
    using NSView::NSView;
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const NSEvent& event) override { events.push_back(copy(event)); }
    void keyUp(const NSEvent& event) override { events.push_back(copy(event)); }
    void flagsChanged(const NSEvent& event) override { events.push_back(copy(event)); }
    std::vector<NSEvent> events;

private:
    // Builds a new event from the values the accessors return. Whatever else an NSEvent holds is
    // not recorded, so a test that needs another property must add it here first.
    static NSEvent copy(const NSEvent& e) {
        return NSEvent(e.type(), e.modifierFlags(), e.characters(), e.charactersIgnoringModifiers(),
                       e.isARepeat(), e.keyCode(), e.timestamp());
    }
};

// Every test gets its own window, recorder and presenter. A test calls key() to send events, then
// await() or the main run loop to have them dispatched, and only then reads recorder->events.
class X11KeyTest : public testing::Test {
protected:
    void SetUp() override {
        // A skip or a failed ASSERT in SetUp also keeps the test body from running, so the tests
        // can use the members without null checks.
        if (!std::getenv("DISPLAY")) {
            GTEST_SKIP() << "DISPLAY is not set";
        }
        // One connection for the process: the GPU device stays on the first display it saw.
        static const auto shared = X11Connection::open();
        // The static is set by the first test that gets here. If opening failed then, the null
        // stays and each later test of the process stops at the assertion below.
        connection = shared;
        ASSERT_NE(connection, nullptr);
        display = static_cast<Display*>(connection->display());
        device = MTLCreateSystemDefaultDevice();
        ASSERT_NE(device, nullptr);
        // Out of the way of the windows other display tests look at.
        window = std::make_shared<NSWindow>(CGRect(1500, 700, 32, 32));
        window->setBackingScaleFactor(1.0);
        recorder = std::make_shared<KeyRecorder>(CGRect(0, 0, 32, 32));
        window->contentView()->addSubview(recorder);
        // The presses are expected at the first responder, so the recorder must hold that role
        // before a test sends anything.
        ASSERT_TRUE(window->makeFirstResponder(recorder));
        presenter = X11WindowPresenter::make(window, device, connection);
        if (!presenter) {
            if (floxwyn_test::runThisTestInAProcessOfItsOwn())
                GTEST_SKIP() << "ran again in a process of its own";
            GTEST_SKIP() << "the GPU device was started without this X display";
        }
        xWindow = static_cast<Window>(presenter->xWindow());
        presenter->present();
        // Waits until the server has handled the requests so far. False keeps the events that came
        // back, and the next line dispatches them, so the test starts with that backlog handled.
        XSync(display, False);
        connection->dispatchPendingEvents();
    }

    // The event the server makes for a key of the display's keymap; state holds the modifiers
    // down before it.
    void key(KeySym keysym, bool down, unsigned state = 0) {
        // Zero means that no key of the display's keymap gives this keysym. The assertion then
        // leaves only this function: the calling test runs on and fails later at its event count.
        const KeyCode code = XKeysymToKeycode(display, keysym);
        ASSERT_NE(code, 0) << "no key for keysym " << keysym;
        // Zeroed first, so the fields not set below, such as the pointer position and subwindow,
        // have defined values.
        XEvent event{};
        XKeyEvent& k = event.xkey;
        k.type = down ? KeyPress : KeyRelease;
        k.display = display;
        k.window = xWindow;
        k.root = DefaultRootWindow(display);
        // Each event gets a later timestamp than the one before it: 1001 for the first of a test,
        // then 1002.
        k.time = ++time;
        k.same_screen = True;
        k.keycode = code;
        k.state = state;
        // A nonzero result means only that Xlib could encode the event, not that it was delivered.
        // The request may also still sit in the output buffer, so the caller has to follow with
        // XSync, XFlush or await().
        ASSERT_NE(XSendEvent(display, xWindow, True, down ? KeyPressMask : KeyReleaseMask, &event),
                  0);
    }

    // Dispatches until the recorder has `count` events or a second has passed.
    void await(std::size_t count) {
        // Running out of time is not reported here, so callers check the size themselves before
        // they index into events.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        XSync(display, False);
        while (recorder->events.size() < count && std::chrono::steady_clock::now() < deadline) {
            // Repeated in each round to send buffered requests and read what the server has
            // returned, since the events make a round trip before they can be dispatched.
            XSync(display, False);
            connection->dispatchPendingEvents();
            if (recorder->events.size() < count) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
    }

    // Members are destroyed in reverse order, so the presenter goes first and the window, device
    // and connection it was made with are released after it.
    std::shared_ptr<X11Connection> connection;
    Display* display = nullptr;
    std::shared_ptr<MTLDevice> device;
    std::shared_ptr<NSWindow> window;
    std::shared_ptr<KeyRecorder> recorder;
    std::shared_ptr<X11WindowPresenter> presenter;
    Window xWindow = 0;
    Time time = 1000;
};

// One key press and release with what was sent and what is expected. modifierMask goes out in the
// X state, while flags is compared with the resulting event.
struct KeyCase {
    const char* what;
    KeySym modifier; // NoSymbol: none
    unsigned modifierMask;
    KeySym keysym;
    const char* characters;
    // Shift still counts here but control does not: "shift r" expects "R" in both strings, while
    // "control a" expects "\x01" above and "a" here.
    const char* ignoringModifiers;
    std::uint16_t keyCode;
    std::uint64_t flags;
};

TEST_F(X11KeyTest, KeysGiveThePlatformsCharactersCodesAndFlags) {
    const KeyCase cases[] = {
        {"r", NoSymbol, 0, XK_r, "r", "r", 15, 0},
        {"shift r", XK_Shift_L, ShiftMask, XK_r, "R", "R", 15, Flags::shift},
        {"s", NoSymbol, 0, XK_s, "s", "s", 1, 0},
        {"x", NoSymbol, 0, XK_x, "x", "x", 7, 0},
        {"p", NoSymbol, 0, XK_p, "p", "p", 35, 0},
        {"d", NoSymbol, 0, XK_d, "d", "d", 2, 0},
        {"comma", NoSymbol, 0, XK_comma, ",", ",", 43, 0},
        {"digit 1", NoSymbol, 0, XK_1, "1", "1", 18, 0},
        {"digit 5", NoSymbol, 0, XK_5, "5", "5", 23, 0},
        {"digit 0", NoSymbol, 0, XK_0, "0", "0", 29, 0},
        {"space", NoSymbol, 0, XK_space, " ", " ", 49, 0},
        {"return", NoSymbol, 0, XK_Return, "\r", "\r", 36, 0},
        {"escape", NoSymbol, 0, XK_Escape, "\x1b", "\x1b", 53, 0},
        {"up", NoSymbol, 0, XK_Up, "\uF700", "\uF700", 126, Flags::function | Flags::numericPad},
        {"down", NoSymbol, 0, XK_Down, "\uF701", "\uF701", 125,
         Flags::function | Flags::numericPad},
        {"left", NoSymbol, 0, XK_Left, "\uF702", "\uF702", 123,
         Flags::function | Flags::numericPad},
        {"right", NoSymbol, 0, XK_Right, "\uF703", "\uF703", 124,
         Flags::function | Flags::numericPad},
        {"F12", NoSymbol, 0, XK_F12, "\uF70F", "\uF70F", 111, Flags::function},
        {"control a", XK_Control_L, ControlMask, XK_a, "\x01", "a", 0, Flags::control},
        {"alt s", XK_Alt_L, Mod1Mask, XK_s, "s", "s", 1, Flags::option},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder is shared by all cases, so the counts and indexes below hold only if it
        // starts empty.
        recorder->events.clear();
        // A modifier adds its own press and release: a plain key gives 2 events, "control a" gives
        // 4.
        const std::size_t modifierEvents = c.modifier == NoSymbol ? 0 : 2;
        if (c.modifier != NoSymbol) {
            key(c.modifier, true);
        }
        key(c.keysym, true, c.modifierMask);
        key(c.keysym, false, c.modifierMask);
        if (c.modifier != NoSymbol) {
            // The state tells what was down before the event, so the modifier's release still
            // carries its mask, while its press above was sent with 0.
            key(c.modifier, false, c.modifierMask);
        }
        await(2 + modifierEvents);
        ASSERT_EQ(recorder->events.size(), 2 + modifierEvents);
        // With a modifier the order is on, key down, key up, off, so the key's pair is at 1 and 2
        // instead of 0 and 1.
        const std::size_t first = c.modifier == NoSymbol ? 0 : 1;
        const NSEvent& down = recorder->events[first];
        const NSEvent& up = recorder->events[first + 1];
        EXPECT_EQ(down.type(), NSEvent::EventType::keyDown);
        EXPECT_EQ(up.type(), NSEvent::EventType::keyUp);
        for (const NSEvent* e : {&down, &up}) {
            EXPECT_EQ(e->characters(), std::optional<std::string>(c.characters));
            EXPECT_EQ(e->charactersIgnoringModifiers(),
                      std::optional<std::string>(c.ignoringModifiers));
            EXPECT_EQ(e->keyCode(), c.keyCode);
            // Compares the whole value, so an extra flag fails as well as a missing one: the
            // arrows need function and numericPad, F12 function alone.
            EXPECT_EQ(e->modifierFlags().rawValue, c.flags);
            EXPECT_FALSE(e->isARepeat());
        }
        if (c.modifier != NoSymbol) {
            // The modifier key itself: flags changed on, then off.
            const NSEvent& on = recorder->events.front();
            const NSEvent& off = recorder->events.back();
            EXPECT_EQ(on.type(), NSEvent::EventType::flagsChanged);
            EXPECT_EQ(on.modifierFlags().rawValue, c.flags);
            // A flagsChanged event has no characters at all, which is different from an empty
            // string.
            EXPECT_FALSE(on.characters().has_value());
            EXPECT_EQ(off.type(), NSEvent::EventType::flagsChanged);
            EXPECT_EQ(off.modifierFlags().rawValue, 0u);
        }
    }
}

// The X events sent here have no repeat mark. The second press counts as a repeat because no
// release of the same key came between the two.
TEST_F(X11KeyTest, SecondPressWithoutReleaseIsARepeat) {
    key(XK_d, true);
    key(XK_d, true);
    key(XK_d, false);
    await(3);
    ASSERT_EQ(recorder->events.size(), 3u);
    EXPECT_FALSE(recorder->events[0].isARepeat());
    EXPECT_TRUE(recorder->events[1].isARepeat());
    EXPECT_EQ(recorder->events[1].type(), NSEvent::EventType::keyDown);
    EXPECT_EQ(recorder->events[2].type(), NSEvent::EventType::keyUp);
}

// Both Caps Lock releases are sent with LockMask, yet the first must leave the flag on and the
// last must clear it. The state alone cannot tell them apart; the presses before them matter.
TEST_F(X11KeyTest, CapsLockIsOnFromTheFirstPressUntilTheSecondRelease) {
    key(XK_Caps_Lock, true, 0);
    key(XK_Caps_Lock, false, LockMask);
    key(XK_a, true, LockMask);
    key(XK_Caps_Lock, true, LockMask);
    key(XK_Caps_Lock, false, LockMask);
    await(5);
    ASSERT_EQ(recorder->events.size(), 5u);
    const std::uint64_t expected[] = {Flags::capsLock, Flags::capsLock, Flags::capsLock,
                                      Flags::capsLock, 0};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(recorder->events[i].modifierFlags().rawValue, expected[i]) << i;
    }
    EXPECT_EQ(recorder->events[2].type(), NSEvent::EventType::keyDown);
    // Caps Lock acts like shift on the letter: it stays applied in the string without modifiers
    // too.
    EXPECT_EQ(recorder->events[2].characters(), std::optional<std::string>("A"));
    EXPECT_EQ(recorder->events[2].charactersIgnoringModifiers(), std::optional<std::string>("A"));
    EXPECT_EQ(recorder->events[4].type(), NSEvent::EventType::flagsChanged);
    // The a key is still down at this point. The connection outlives the test, so the release is
    // sent and awaited while the presenter still exists.
    key(XK_a, false, 0);
    await(6);
}

TEST_F(X11KeyTest, MainRunLoopDeliversKeysAndGonePresentersNone) {
    // From here the run loop delivers the events, with no call to dispatchPendingEvents in the
    // first half of the test.
    connection->dispatchEventsOn(RunLoop::main());
    key(XK_comma, true);
    key(XK_comma, false);
    // key() only buffers its requests and await() is not used here, so without this flush they
    // might never leave the process.
    XFlush(display);
    EXPECT_TRUE(RunLoop::main()->runUntil([&] { return recorder->events.size() >= 2; }, 2.0));
    ASSERT_EQ(recorder->events.size(), 2u);
    EXPECT_EQ(recorder->events[0].charactersIgnoringModifiers(), std::optional<std::string>(","));

    // Keys already queued when the presenter goes are dropped.
    recorder->events.clear();
    key(XK_r, true);
    key(XK_r, false);
    // Brings both events into the connection's queue before the presenter goes. Otherwise the test
    // could pass just because they had not arrived yet.
    XSync(display, False);
    presenter.reset();
    EXPECT_EQ(connection->dispatchPendingEvents(), 0u);
    // Gives the attached run loop a chance to deliver something late. The fixture still holds the
    // recorder, so a stray event would show in the next check.
    RunLoop::main()->run(0.02);
    EXPECT_TRUE(recorder->events.empty());
}

// Positions without a server: the XKB names of a US keyboard and the US fallback agree.
TEST(X11Keys, NamesAndKeysymsGiveTheSameCodes) {
    const struct {
        const char* name;
        unsigned long keysym;
        std::uint16_t code;
    } rows[] = {{"AC01", XK_a, 0},       {"AD04", XK_r, 15},     {"AB08", XK_comma, 43},
                {"AE10", XK_0, 29},      {"SPCE", XK_space, 49}, {"RTRN", XK_Return, 36},
                {"ESC", XK_Escape, 53},  {"UP", XK_Up, 126},     {"LEFT", XK_Left, 123},
                {"FK12", XK_F12, 111},   {"FK01", XK_F1, 122},   {"KPSU", XK_KP_Subtract, 78},
                {"LFSH", XK_Shift_L, 56}};
    // Both lookups must give the row's code, so "AD04" and XK_r each have to yield 15.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(x11::virtualKeyCodeForKeyName(row.name), row.code);
        EXPECT_EQ(x11::virtualKeyCodeForKeysym(row.keysym), row.code);
    }
    EXPECT_EQ(x11::virtualKeyCodeForKeysym(XK_R), 15) << "shifted letters are the same key";
    // Unknown keys give nullopt and not 0, because 0 is a real code: that of "AC01", the a key.
    EXPECT_EQ(x11::virtualKeyCodeForKeyName("ZZZZ"), std::nullopt);
    EXPECT_EQ(x11::virtualKeyCodeForKeysym(XK_Greek_alpha), std::nullopt);
    EXPECT_EQ(x11::keysymText(XK_eacute), std::optional<std::string>("\u00e9"));
    // Keysyms from 0x01000000 up hold a Unicode code point: 0x0101F600 less that base is 0x1F600,
    // expected here as UTF-8.
    EXPECT_EQ(x11::keysymText(0x0101F600), std::optional<std::string>("\U0001F600"));
    EXPECT_EQ(x11::keysymText(XK_Shift_L), std::nullopt);
    // An ordinary letter has no special characters, so the result is empty and its text has to
    // come from elsewhere, such as keysymText.
    EXPECT_EQ(x11::specialKeyCharacters(XK_a), std::nullopt);
}

} // namespace
} // namespace plat
