// Global hot keys on a real X display (skipped without DISPLAY): XTest presses the keys while a
// window this test makes has the focus, as a user would in another program. Control-Alt with a
// function key switches consoles in the server's keymap and never reaches a client, so the
// combinations here use letters or shift too.

#include <gtest/gtest.h>

// clang-format off
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
// clang-format on

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/carbon/CarbonEvents.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/MainThread.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/foundation/XInputLock.hpp"
#include "tolvane_macos/keys/HotKeyHelper.hpp"
#include "tolvane_macos/keys/HotKeyManager.hpp"

namespace tzmac {
namespace {

using F = ModifierFlags;

// Another client: a focused window of its own, and the keyboard through XTest.
class OtherProgram {
public:
    // Opens a connection of its own, so the server sees a separate client. If that fails, display
    // stays null and no window is made; the fixture checks for this before a test uses it.
    OtherProgram() {
        display = XOpenDisplay(nullptr);
        if (!display)
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 200, 100, 0, 0,
                                     0xffffff);
        XStoreName(display, window, "other program");
        XMapRaised(display, window);
        // The server must have mapped the window before it gets the focus: XSetInputFocus on a
        // window that is not viewable is an X error.
        XSync(display, False);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
    }
    ~OtherProgram() {
        // The object is also made for skipped tests, where there is no display to close.
        if (!display)
            return;
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    // Asks the server which window has the focus now, so a grab or window that took it would show.
    bool focused() const {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        return focus == window;
    }
    // Presses the keys in the given order and releases them in reverse, so modifiers listed first
    // are held while the last key goes down and up.
    void press(const std::vector<KeySym>& keys) {
        for (KeySym k : keys)
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, k), True, 0);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, *it), False, 0);
        // Makes sure the server has handled all the events before this returns. The manager still
        // has to receive them, which takes a turn of the run loop.
        XSync(display, False);
    }
    Display* display = nullptr;
    ::Window window = 0;
};

// Runs the main run loop until the condition holds or the time is up, and tells which it was. A
// plain sleep would not do, because the closures of the hot keys run from the main queue.
bool runUntil(const std::function<bool()>& condition, double seconds = 3) {
    return plat::RunLoop::main()->runUntil(condition, seconds);
}

// Lets presses that should not fire arrive first.
void settle() {
    // There is no event to wait for when nothing should happen, so this runs the loop for a fixed
    // time.
    plat::RunLoop::main()->run(0.3);
}

class HotKeys : public testing::Test {
protected:
    // Taken first: one test at a time drives the display's pointer and keyboard.
    plat::testing::XInputLock inputLock_;
    // A missing DISPLAY skips the test, while a DISPLAY that cannot be opened fails it.
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        ASSERT_NE(other.display, nullptr);
    }
    // The shared manager outlives each test. Registrations left in it would change the ids and
    // counts the next test expects.
    void TearDown() override { HotKeyManager::si().unregisterAllShortcuts(); }
    // Declared after the lock, so it is made once the lock is held and destroyed before the lock
    // is released.
    OtherProgram other;
};

TEST_F(HotKeys, ARegisteredCombinationFiresWhileAnotherWindowHasTheFocus) {
    // Without this, the later check that the focus has not moved would say nothing.
    ASSERT_TRUE(other.focused());
    int fired = 0;
    bool onMain = false;
    // Key code 40 is the K key, pressed below as XK_k. No token name is given, so the manager
    // makes one of ten characters.
    auto token = HotKeyManager::si().registerShortcut(Shortcut(40, {F::control | F::option}),
                                                      std::nullopt, [&] {
                                                          ++fired;
                                                          onMain = plat::isMainThread();
                                                      });
    ASSERT_TRUE(token);
    EXPECT_EQ(token->value.size(), 10u);
    other.press({XK_Control_L, XK_Alt_L, XK_k});
    ASSERT_TRUE(runUntil([&] { return fired == 1; }));
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(other.focused()) << "the grab leaves the focus where it was";

    // Other modifiers are another combination.
    other.press({XK_Control_L, XK_k});
    settle();
    EXPECT_EQ(fired, 1);

    // Num Lock on: the key still fires.
    other.press({XK_Num_Lock});
    // X counts Num Lock as a modifier of its own, and a grab matches the exact modifier state. The
    // combination must therefore be found with and without it.
    other.press({XK_Control_L, XK_Alt_L, XK_k});
    // The result is kept and checked after Num Lock has been switched off again. A failed
    // assertion at this point would leave it on for whatever uses the display next.
    const bool firedWithNumLock = runUntil([&] { return fired == 2; });
    other.press({XK_Num_Lock});
    EXPECT_TRUE(firedWithNumLock);

    HotKeyManager::si().unregisterShortcutByToken(*token);
    other.press({XK_Control_L, XK_Alt_L, XK_k});
    settle();
    EXPECT_EQ(fired, 2) << "no longer fires once unregistered";
}

TEST_F(HotKeys, ACombinationAnotherClientGrabbedIsRefused) {
    auto& manager = HotKeyManager::si();
    int first = 0;
    // Made first, to show that a refused registration leaves an existing one working.
    auto kept =
        manager.registerShortcut(Shortcut(38, {F::control | F::option}), "kept", [&] { ++first; });
    ASSERT_TRUE(kept);
    // The other program holds control-option-L.
    XGrabKey(other.display, XKeysymToKeycode(other.display, XK_l), ControlMask | Mod1Mask,
             DefaultRootWindow(other.display), True, GrabModeAsync, GrabModeAsync);
    // The grab has to reach the server before the manager asks for the same key on its own
    // connection. X lets one client at a time hold a given key and modifier combination.
    XSync(other.display, False);
    testing::internal::CaptureStdout();
    auto refused =
        manager.registerShortcut(Shortcut(37, {F::control | F::option}), "refused", [] {});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(refused);
    EXPECT_NE(out.find("Could not RegisterEventHotKey() for Shortcut("), std::string::npos);
    // Just "kept" is listed: the refused shortcut left no entry behind.
    EXPECT_EQ(manager.shortcutTokens2installedHotKeys().size(), 1u);
    other.press({XK_Control_L, XK_Alt_L, XK_j});
    EXPECT_TRUE(runUntil([&] { return first == 1; })) << "the other registration stays";
    XUngrabKey(other.display, XKeysymToKeycode(other.display, XK_l), ControlMask | Mod1Mask,
               DefaultRootWindow(other.display));
    XSync(other.display, False);
}

TEST_F(HotKeys, IdsTokensAndTwoRegistrationsOfOneCombination) {
    auto& manager = HotKeyManager::si();
    int a = 0, b = 0;
    // Key code 100 is F8. Shift is part of it because Control-Alt-F8 alone would switch the
    // console.
    const Shortcut shortcut(100, {F::control | F::option | F::shift});
    auto first = manager.registerShortcut(shortcut, "a", [&] { ++a; });
    auto second = manager.registerShortcut(shortcut, "b", [&] { ++b; });
    ASSERT_TRUE(first && second);
    // Looks up the id of a token. A token that is not registered makes at() throw, which fails the
    // test.
    auto id = [&](const char* token) {
        return manager.shortcutTokens2installedHotKeys()
            .at(ShortcutToken{token})
            .eventHotKeyIntegerId;
    };
    // Ids start at 1 in an empty table and the next registration gets 2. Both belong to the same
    // key combination, so the id tells them apart.
    EXPECT_EQ(id("a"), 1u);
    EXPECT_EQ(id("b"), 2u);
    testing::internal::CaptureStdout();
    // The token "a" is taken, so this is refused although the shortcut itself is free. The message
    // names the new shortcut, not the one that holds the token.
    EXPECT_FALSE(manager.registerShortcut(Shortcut(101, {F::control}), "a", [] {}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "already added = Shortcut(\u2303F9, keyCode=101)\n");
    EXPECT_EQ(manager.shortcutTokens2installedHotKeys().size(), 2u);

    other.press({XK_Control_L, XK_Alt_L, XK_Shift_L, XK_F8});
    EXPECT_TRUE(runUntil([&] { return a == 1 && b == 1; })) << "both fire";

    // Removing one keeps the other's grab; the highest id is used again.
    manager.unregisterShortcutByTokenValue("b");
    // If removing "b" had released the key at the server, "a" would no longer fire here.
    other.press({XK_Control_L, XK_Alt_L, XK_Shift_L, XK_F8});
    EXPECT_TRUE(runUntil([&] { return a == 2; }));
    EXPECT_EQ(b, 1);
    auto third = manager.registerShortcut(shortcut, "c", [] {});
    ASSERT_TRUE(third);
    // With id 1 left in the table, the next registration gets 2 again. An id is thus unique among
    // current registrations but not over time.
    EXPECT_EQ(id("c"), 2u);
    // Removing an unknown token changes nothing.
    manager.unregisterShortcutByTokenValue("not registered");
    EXPECT_EQ(manager.shortcutTokens2installedHotKeys().size(), 2u);
}

TEST_F(HotKeys, KeyCodesOutsideTheVirtualKeysAreRefused) {
    // Virtual key codes run from 0 to 127, so 128 and -1 are the nearest values outside. Both are
    // refused without leaving an entry.
    EXPECT_FALSE(HotKeyManager::si().registerShortcut(Shortcut(128, {F::control}), "x", [] {}));
    EXPECT_FALSE(HotKeyManager::si().registerShortcut(Shortcut(-1, {F::control}), "y", [] {}));
    EXPECT_TRUE(HotKeyManager::si().shortcutTokens2installedHotKeys().empty());
}

// Without a display: the closure runs from the main queue, after the handler returned.
TEST(HotKeyManager, ClosuresRunOnTheMainQueueAfterTheCallback) {
    // Uses no fixture, so that its first part also runs where there is no display.
    auto& manager = HotKeyManager::si();
    ASSERT_TRUE(manager.eventHandler().has_value());
    int fired = 0;
    // An id that belongs to no registration must be harmless.
    manager.hotKeyPressed(1);
    // A registration needs a display; the handler's walk does not.
    if (!std::getenv("DISPLAY")) {
        EXPECT_FALSE(manager.registerShortcut(Shortcut(96, {F::control}), "x", [] {}));
        return;
    }
    auto token =
        manager.registerShortcut(Shortcut(109, {F::control | F::option}), "t", [&] { ++fired; });
    ASSERT_TRUE(token);
    // An event names its hot key by signature and id, so the id the manager chose has to be read
    // from its table.
    const auto id = manager.shortcutTokens2installedHotKeys().at(*token).eventHotKeyIntegerId;
    testing::internal::CaptureStdout();
    // Calls the application's handlers directly, without any key press. The line the handler
    // prints is therefore captured before the run loop has turned.
    plat::SendHotKeyEventToApplication(plat::kEventHotKeyPressed, {HotKeyManager::signature(), id});
    // Another signature is not ours.
    plat::SendHotKeyEventToApplication(plat::kEventHotKeyPressed,
                                       {plat::carbonFourCharCode("abcd"), id});
    // Exactly one line: the second event carried the same id, but its signature did not match.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "EventId " + std::to_string(id) + "\n");
    // The handler has queued the closure on the main queue and returned; the closure runs once the
    // loop does.
    EXPECT_EQ(fired, 0) << "not inside the callback";
    EXPECT_TRUE(runUntil([&] { return fired == 1; }));
    // Empties the queue, so that a closure queued twice would raise the count.
    plat::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(fired, 1);
}

// The shared manager is never stopped here: a manager of its own.
TEST_F(HotKeys, StopRemovesTheRegistrationsAndTheHandler) {
    int fired = 0;
    {
        // In a scope of its own, so that the manager is gone before the key is pressed. The checks
        // after stop() come while it still exists, which shows that stop() itself does the work
        // and not the destructor.
        HotKeyManager manager;
        manager.setup();
        ASSERT_TRUE(manager.eventHandler().has_value());
        ASSERT_TRUE(manager.registerShortcut(Shortcut(31, {F::control | F::option}), "o",
                                             [&] { ++fired; }));
        manager.stop();
        EXPECT_FALSE(manager.eventHandler().has_value());
        EXPECT_TRUE(manager.shortcutTokens2installedHotKeys().empty());
    }
    // Key code 31 is the O key; neither the grab nor the closure may be left.
    other.press({XK_Control_L, XK_Alt_L, XK_o});
    settle();
    EXPECT_EQ(fired, 0);
}

TEST(HotKeyHelper, SystemHotKeysFromTheHook) {
    using V = plat::PropertyListValue;
    // Builds one item in the form of the system's list: key code, Carbon modifiers and whether it
    // is enabled.
    auto entry = [](std::int64_t code, std::int64_t modifiers, bool enabled) {
        V::Dictionary d;
        d[plat::kHISymbolicHotKeyCode] = V(code);
        d[plat::kHISymbolicHotKeyModifiers] = V(modifiers);
        d[plat::kHISymbolicHotKeyEnabled] = V(enabled);
        return V(d);
    };
    // Linux has none.
    EXPECT_EQ(HotKeyHelper::isShortcutAlreadyTakenBySystem(Shortcut(49, {F::command})),
              std::nullopt);
    // The key code is text instead of a number and the other two values are absent. Such an item
    // must be passed over without stopping the search.
    V::Dictionary misshapen;
    misshapen[plat::kHISymbolicHotKeyCode] = V(std::string("49"));
    // The items are out of order and mix usable ones with a disabled one, a misshapen one and a
    // plain text. The modifiers are Carbon bits: 256 is command, 4096 is control, and 0x1100
    // (4352) is both.
    auto previous = plat::setSymbolicHotKeysHook([&](std::optional<V::Array>* out) {
        *out = V::Array{entry(49, 256, true),   entry(48, 256, false),
                        V(misshapen),           V(std::string("no dictionary")),
                        entry(0, 0x1100, true), entry(0, 4096, true)};
        return plat::noErr;
    });
    // Cocoa flags are compared with Carbon bits here, so the helper has to convert one into the
    // other first.
    EXPECT_EQ(HotKeyHelper::isShortcutAlreadyTakenBySystem(Shortcut(49, {F::command})),
              HotKeyHelperError::alreadyUsed);
    EXPECT_EQ(HotKeyHelper::isShortcutAlreadyTakenBySystem(Shortcut(48, {F::command})),
              std::nullopt)
        << "disabled";
    // Caps Lock has no part in the system's item, yet it prevents the match: the whole set of
    // flags is compared, not just the four standard ones.
    EXPECT_EQ(
        HotKeyHelper::isShortcutAlreadyTakenBySystem(Shortcut(49, {F::command | F::capsLock})),
        std::nullopt)
        << "exact flags";
    // Two items have key code 0. The first also needs command, so the search has to go on to the
    // second.
    EXPECT_EQ(HotKeyHelper::isShortcutAlreadyTakenBySystem(Shortcut(0, {F::control})),
              HotKeyHelperError::alreadyUsed);
    testing::internal::CaptureStdout();
    HotKeyHelper::debug_printAllSystemHotKeys();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ctrl-cmd-"), std::string::npos);
    // Sorted by code; equal codes keep the system's order.
    EXPECT_LT(out.find("rawModifiers: 4352, rawKeyCode: 0"),
              out.find("rawModifiers: 4096, rawKeyCode: 0"));
    EXPECT_LT(out.find("rawModifiers: 4096, rawKeyCode: 0"), out.find("rawKeyCode: 49"));
    EXPECT_NE(out.find("sc = cmd-SPACE -> rawModifiers: 256, rawKeyCode: 49\n"), std::string::npos);
    // Three of the six items are printed; the disabled one, the misshapen one and the text are
    // left out.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3);

    // A failing list is logged and counts as empty.
    plat::setSymbolicHotKeysHook([](std::optional<V::Array>*) { return plat::OSStatus(-1); });
    EXPECT_EQ(HotKeyHelper::isShortcutAlreadyTakenBySystem(Shortcut(49, {F::command})),
              std::nullopt);
    // Success without a list is a case of its own and counts as empty too.
    plat::setSymbolicHotKeysHook([](std::optional<V::Array>* out) {
        out->reset();
        return plat::noErr;
    });
    EXPECT_EQ(HotKeyHelper::isShortcutAlreadyTakenBySystem(Shortcut(49, {F::command})),
              std::nullopt);
    // The hook holds for the whole process, so later tests would otherwise still get this list.
    plat::setSymbolicHotKeysHook(previous);
}

} // namespace
} // namespace tzmac
