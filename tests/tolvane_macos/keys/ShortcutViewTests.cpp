// The shortcut recorder driven by synthesised events in a window without a display.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSApplication.hpp"
#include "platform/appkit/NSBeep.hpp"
#include "platform/appkit/NSEventMonitor.hpp"
#include "platform/appkit/NSTextInputContext.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/carbon/CarbonEvents.hpp"
#include "platform/carbon/KeyboardLayouts.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "tolvane/layout/ViewTolvane.hpp"
#include "tolvane_macos/keys/ShortcutView.hpp"
#include "tolvane_macos/keys/TolvaneInternalLocalization.hpp"

namespace tzmac {
namespace {

using namespace plat;
using F = ModifierFlags;

// Writes each delegate call as one line of text in order of arrival, so a test can compare order
// and arguments together, as in "assign ctrl,0 was ,96".
struct Spy final : ShortcutViewDelegate {
    std::vector<std::string> calls;
    void shortcutViewDidAssignShortcut(ShortcutView&, const Shortcut& s,
                                       const std::optional<Shortcut>& previous) override {
        calls.push_back("assign " + s.rawString() + " was " +
                        (previous ? previous->rawString() : "none"));
    }
    void shortcutViewDidRemoveShortcut(ShortcutView&, const std::optional<Shortcut>& s) override {
        calls.push_back("remove " + (s ? s->rawString() : "none"));
    }
};

// Records every part the view draws.
class DrawnView final : public ShortcutView {
public:
    using ShortcutView::ShortcutView;
    struct Part {
        std::string title;
        NSTextAlignment alignment;
        NSControlStateValue state;
        bool enabled;
        CGRect frame;
    };
    std::vector<Part> parts;
    void drawInRect(const CGRect& frame, const std::string& title, NSTextAlignment alignment,
                    bool light) override {
        // The base class must run first: it loads the view's one cell with this part's title,
        // alignment and state. The next part overwrites the same cell, so the values have to be
        // copied here, after each part.
        ShortcutView::drawInRect(frame, title, alignment, light);
        parts.push_back(
            {cell()->title(), cell()->alignment(), cell()->state(), cell()->isEnabled(), frame});
    }
    // Draws into a bitmap at once, so no display or run loop is needed. Clearing first means the
    // result holds the parts of this pass only.
    std::vector<Part> drawn() {
        parts.clear();
        auto rep = bitmapImageRepForCachingDisplay(bounds());
        cacheDisplay(bounds(), rep);
        return parts;
    }
};

// Gives each test a fresh recorder 200 points wide in its own window, with the US layout and
// English texts fixed so that titles can be compared literally. Layout and texts are process-wide,
// so TearDown puts both back.
class Recorder : public testing::Test {
protected:
    void SetUp() override {
        setKeyboardLayoutByName("us");
        TolvaneInternalLocalization::replaceSharedForTesting(
            std::make_unique<TolvaneInternalLocalization>(std::string("en")));
        view = make();
        spy = std::make_shared<Spy>();
        view->setDelegate(spy);
        // Sees what the recorder lets through.
        passed = addLocalMonitorForEvents(~NSEventMask(0), [this](const NSEventRef& e) {
            // A key the recorder consumes never gets this far, so an empty list proves that it was
            // swallowed. Returning the event unchanged lets it travel on to the window.
            if (e->type() == NSEvent::EventType::keyDown)
                through.push_back(e->keyCode());
            return e;
        });
    }
    void TearDown() override {
        // The monitor's closure holds a pointer to this fixture, so it must be gone before the
        // fixture is destroyed.
        removeMonitor(passed);
        // The check is required because stopRecording() aborts the process when nothing is being
        // recorded.
        if (view->recording())
            view->stopRecording();
        setKeyboardLayoutByName("");
        TolvaneInternalLocalization::replaceSharedForTesting(nullptr);
    }
    // Layout runs before the view is returned, because click() works out its points from the
    // frame. The window is stored in windows, since the caller receives only the view.
    std::shared_ptr<DrawnView> make(std::optional<Shortcut> shortcut = std::nullopt) {
        auto window = std::make_shared<NSWindow>(CGRect(0, 0, 300, 100), NSWindowStyle::titled);
        auto v = ShortcutView::make<DrawnView>(shortcut);
        window->contentView()->addSubview(v);
        tz::tzbPlaceInCenter(*window->contentView(), v, CGPoint{0, 0});
        tz::tzbConstrainWidth(*v, 200);
        window->contentView()->layoutSubtreeIfNeeded();
        windows.push_back(window);
        return v;
    }
    // The view is centred in a window 300 wide, so it spans x 50 to 250. A hint click lands at x
    // 245, inside the 25-point strip at the right, and any other click at x 70, inside the
    // shortcut area.
    void click(const std::shared_ptr<ShortcutView>& v, bool inHint) {
        auto window = v->window();
        const CGRect f = v->frame();
        const CGPoint p{inHint ? f.origin.x + f.size.width - 5 : f.origin.x + 20,
                        f.origin.y + f.size.height / 2};
        window->sendEvent(NSEvent::mouseEvent(NSEvent::EventType::leftMouseDown, p));
        window->sendEvent(NSEvent::mouseEvent(NSEvent::EventType::leftMouseUp, p));
    }
    // The characters are left empty, so the recorder has only the key code and the flags to go by.
    // Events go to the window of view; tests that use another recorder must send their own.
    void key(std::uint16_t code, std::uint64_t flags = 0,
             NSEvent::EventType type = NSEvent::EventType::keyDown) {
        view->window()->sendEvent(
            NSEvent::keyEvent(type, {flags}, std::string(), std::string(), false, code));
    }
    // Entry 0 belongs to the view made in SetUp, and later make() calls append theirs.
    std::vector<std::shared_ptr<NSWindow>> windows;
    std::shared_ptr<DrawnView> view;
    std::shared_ptr<Spy> spy;
    std::shared_ptr<NSEventMonitor> passed;
    std::vector<int> through;
};

TEST_F(Recorder, AClickRecordsAndAValidCombinationIsAssigned) {
    EXPECT_EQ(view->frame().size, (CGSize{200, 25}));
    click(view, false);
    ASSERT_TRUE(view->recording());
    EXPECT_EQ(ShortcutView::recordingView(), view);
    key(96); // F5 alone
    EXPECT_FALSE(view->recording());
    EXPECT_EQ(view->assignedShortcut(), Shortcut(96, {}));
    EXPECT_EQ(spy->calls, (std::vector<std::string>{"assign ,96 was none"}));
    EXPECT_TRUE(through.empty()) << "consumed";
    EXPECT_EQ(ShortcutView::recordingView(), nullptr);

    click(view, false);
    // Caps lock is on but does not become part of the assigned shortcut. This matters because
    // equality compares all flags, so a shortcut that kept it would differ from plain control-A.
    key(0, F::control | F::capsLock);
    EXPECT_EQ(view->assignedShortcut(), Shortcut(0, {F::control}));
    EXPECT_EQ(spy->calls.back(), "assign ctrl,0 was ,96");
    click(view, false);
    key(96, F::option);
    EXPECT_EQ(view->assignedShortcut(), Shortcut(96, {F::option}));
}

TEST_F(Recorder, InvalidCombinationsBeepAndKeepRecording) {
    int beeps = 0;
    // Counts beeps for as long as the hook is in scope; the two rejected keys below must give one
    // each.
    ScopedBeepHook hook([&] { ++beeps; });
    click(view, false);
    key(0);
    key(0, F::shift);
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(view->recording());
    // Key 0 was rejected, so its code is not kept. A modifier key's code, 55, takes its place,
    // which lets shift show without a letter after it.
    EXPECT_EQ(view->currentlyPressedShortcut(), Shortcut(55, {F::shift}))
        << "only the held modifiers stay on display";
    EXPECT_TRUE(spy->calls.empty());
    EXPECT_TRUE(through.empty());
}

// Every key here ends recording without assigning anything. Tab, command-Q and command-W still go
// on to the window, so focus movement, quitting and closing keep working, while Escape and the two
// delete keys are consumed.
TEST_F(Recorder, KeysThatStopRecording) {
    struct Case {
        std::uint16_t code;
        std::uint64_t flags;
        bool passesThrough;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases{
        {48, 0, true, {}},                     // Tab
        {48, F::shift | F::command, true, {}}, // Tab with any modifiers
        {12, F::command, true, {}},            // command-Q
        {13, F::command, true, {}},            // command-W
        {53, 0, false, {}},                    // Escape
        {51, 0, false, {"remove none"}},       // Delete, even without a shortcut
        {117, 0, false, {"remove none"}},      // Forward Delete
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // One view serves all the cases, so what the previous case recorded has to be cleared
        // first.
        spy->calls.clear();
        through.clear();
        click(view, false);
        ASSERT_TRUE(view->recording());
        key(c.code, c.flags);
        EXPECT_FALSE(view->recording());
        EXPECT_EQ(!through.empty(), c.passesThrough);
        EXPECT_EQ(spy->calls, c.calls);
        EXPECT_EQ(view->assignedShortcut(), std::nullopt);
        // The one monitor left is the fixture's own. A recorder that kept its monitor after
        // stopping would make this 2 and go on intercepting keys.
        EXPECT_EQ(localMonitorCount(), 1u) << "the recorder's monitor is gone";
    }
    // Escape with control is a shortcut like any other.
    click(view, false);
    key(53, F::control);
    EXPECT_EQ(view->assignedShortcut(), Shortcut(53, {F::control}));
}

TEST_F(Recorder, TheDeleteAreaRemovesAndCancels) {
    view->setAssignedShortcut(Shortcut(0, {F::command}));
    click(view, true);
    EXPECT_FALSE(view->recording());
    EXPECT_EQ(view->assignedShortcut(), std::nullopt);
    // Only the click is reported: the shortcut set from code at the top of the test produced no
    // "assign" entry.
    EXPECT_EQ(spy->calls, (std::vector<std::string>{"remove cmd,0"}));
    // The same area has three meanings: it removes an assigned shortcut, starts recording when
    // there is none, and cancels while recording.
    click(view, true); // without a shortcut: records
    EXPECT_TRUE(view->recording());
    click(view, false);
    EXPECT_TRUE(view->recording()) << "other clicks do nothing while recording";
    click(view, true);
    EXPECT_FALSE(view->recording());

    view->setEnabled(false);
    // A disabled recorder has no hover area at all. Enabling it must create the area again, over
    // exactly the hint rectangle that getRects() reports.
    EXPECT_EQ(view->hintArea(), nullptr);
    click(view, false);
    EXPECT_FALSE(view->recording()) << "disabled";
    view->setEnabled(true);
    ASSERT_NE(view->hintArea(), nullptr);
    EXPECT_EQ(view->hintArea()->rect(), view->getRects().second);
}

TEST_F(Recorder, ASecondRecorderOrAWindowResigningStopsRecording) {
    // Its window becomes windows[1], which the second half of the test uses.
    auto other = make();
    click(view, false);
    click(other, false);
    // At most one of the two records at a time: starting the second ends the first, and
    // recordingView() then names the second.
    EXPECT_FALSE(view->recording());
    EXPECT_TRUE(other->recording());
    EXPECT_EQ(ShortcutView::recordingView(), other);
    other->stopRecording();

    windows[0]->makeKeyAndOrderFront();
    click(view, false);
    ASSERT_TRUE(view->recording());
    // Making the other window key takes that status from the first window, and this alone ends the
    // recording there.
    windows[1]->makeKeyAndOrderFront();
    EXPECT_FALSE(view->recording());
}

TEST_F(Recorder, ACombinationTheSystemUsesEndsWithTheAlert) {
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        TolvaneInternalLocalization::replaceSharedForTesting(
            std::make_unique<TolvaneInternalLocalization>(std::string(language)));
        auto v = make(Shortcut(1, {F::command}));
        // Replaces the system's list of hot keys with a single enabled entry: key code 0 with
        // 4096, Carbon's mask for control. That is the control-A sent below. The setter hands back
        // the earlier hook, which is restored before the checks.
        auto previous = setSymbolicHotKeysHook([](std::optional<PropertyListValue::Array>* out) {
            PropertyListValue::Dictionary d;
            d[kHISymbolicHotKeyCode] = PropertyListValue(std::int64_t(0));
            d[kHISymbolicHotKeyModifiers] = PropertyListValue(std::int64_t(4096));
            d[kHISymbolicHotKeyEnabled] = PropertyListValue(true);
            *out = PropertyListValue::Array{PropertyListValue(d)};
            return noErr;
        });
        std::vector<std::string> texts;
        // The alert runs a modal loop that nobody is there to answer, so the hook notes the
        // window's title and ends the loop at once. 1000 is AppKit's code for an alert's first
        // button. The closure refers to texts, so it must be removed before this round of the loop
        // ends.
        auto modal = NSApplication::setModalHook([&](const std::shared_ptr<NSWindow>& w) {
            // The alert's window is titled with its message.
            texts.push_back(w->title());
            NSApplication::shared()->stopModal(1000);
        });
        click(v, false);
        // key() would send the event to the fixture's own view, so this one is sent to the window
        // of v.
        v->window()->sendEvent(
            NSEvent::keyEvent(NSEvent::EventType::keyDown, {F::control}, "", "", false, 0));
        NSApplication::setModalHook(modal);
        setSymbolicHotKeysHook(previous);
        EXPECT_FALSE(v->recording());
        EXPECT_EQ(v->assignedShortcut(), Shortcut(1, {F::command})) << "unchanged";
        const std::string expected =
            std::string(language) == "de"
                ? "Der Kurzbefehl \"\u2303A\" wird bereits vom Betriebssystem verwendet."
                : "Shortcut \"\u2303A\" already used in operating system.";
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end())
            << (texts.empty() ? "no alert" : texts.front());
    }
}

TEST_F(Recorder, DrawStates) {
    using A = NSTextAlignment;
    using P = DrawnView::Part;
    // Turns each part into one comparable line. A cell state of off reads as "light" and any other
    // as "dark", so in the lines below "dark" goes with recording.
    auto titles = [](const std::vector<P>& parts) {
        std::vector<std::string> out;
        for (const P& p : parts)
            out.push_back(p.title + (p.alignment == A::right ? " right" : " centre") +
                          (p.state == NSControlStateValueOff ? " light" : " dark") +
                          (p.enabled ? "" : " disabled"));
        return out;
    };
    using V = std::vector<std::string>;
    // Idle and without a shortcut there is nothing to delete or cancel, so only the title is
    // drawn.
    EXPECT_EQ(titles(view->drawn()), (V{"Record Shortcut centre light"}));
    view->setEnabled(false);
    EXPECT_EQ(titles(view->drawn()), (V{"Record Shortcut centre light disabled"}));
    view->setEnabled(true);
    view->setAssignedShortcut(Shortcut(0, {F::control | F::shift | F::command}));
    auto parts = view->drawn();
    // The hint glyph comes first, right-aligned across the full bounds. The shortcut's text
    // follows in the narrower rectangle, 200 - 25 = 175 wide, and is therefore centred clear of
    // the glyph.
    EXPECT_EQ(titles(parts), (V{"\u232B right light", "\u2303\u21E7\u2318A centre light"}));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].frame, (CGRect{0, 0, 200, 25})) << "the bounds";
    EXPECT_EQ(parts[1].frame, (CGRect{0, 0, 175, 25})) << "shortcutRect";
    view->setHinting(true);
    // Hovering swaps the combination for a description of what a click on the hint would do; the
    // glyph stays.
    EXPECT_EQ(titles(view->drawn()), (V{"\u232B right light", "Delete Shortcut centre light"}));
    view->startRecording();
    // With a shortcut already assigned, cancelling means keeping it, and the text says so.
    EXPECT_EQ(titles(view->drawn()), (V{"\u238B right light", "Use Old Shortcut centre dark"}));
    view->setHinting(false);
    EXPECT_EQ(titles(view->drawn()), (V{"\u238B right light", "Type New Shortcut centre dark"}));
    // Command, then shift held; then released.
    key(55, F::command, NSEvent::EventType::flagsChanged);
    EXPECT_EQ(titles(view->drawn()), (V{"\u238B right light", "\u2318 centre dark"}));
    // The symbols have a fixed order: command was pressed first, yet shift is drawn before it.
    key(56, F::command | F::shift, NSEvent::EventType::flagsChanged);
    EXPECT_EQ(titles(view->drawn()), (V{"\u238B right light", "\u21E7\u2318 centre dark"}));
    // Flags of 0 mean that nothing is held any more, so the prompt returns and recording
    // continues.
    key(56, 0, NSEvent::EventType::flagsChanged);
    EXPECT_EQ(titles(view->drawn()), (V{"\u238B right light", "Type New Shortcut centre dark"}));
    // Clearing the shortcut while recording leaves the recording running but changes the wording:
    // there is no old shortcut left, so "New" goes and the hint becomes "Cancel".
    view->setAssignedShortcut(std::nullopt);
    EXPECT_EQ(titles(view->drawn()), (V{"\u238B right light", "Type Shortcut centre dark"}));
    view->setHinting(true);
    EXPECT_EQ(titles(view->drawn()), (V{"\u238B right light", "Cancel centre dark"}));
    view->stopRecording();
}

TEST_F(Recorder, GermanTextsAndTheLayoutNotice) {
    TolvaneInternalLocalization::replaceSharedForTesting(
        std::make_unique<TolvaneInternalLocalization>(std::string("de")));
    auto v = make();
    // Without a shortcut the title is part 0. Once a glyph is drawn as well, the glyph is part 0
    // and the text part 1, hence the at(1) below.
    EXPECT_EQ(v->drawn().at(0).title, "Aufnehmen");
    v->startRecording();
    v->setHinting(true);
    EXPECT_EQ(v->drawn().at(1).title, "Abbrechen");
    v->stopRecording();
    v->setHinting(false);

    v->setAssignedShortcut(Shortcut(6, {F::command}));
    EXPECT_EQ(v->drawn().at(1).title, "\u2318Z");
    ASSERT_TRUE(setKeyboardLayoutByName("de"));
    EXPECT_TRUE(v->needsDisplay()) << "the layout notice redraws";
    // The assigned key code is still 6; only the letter that the layout gives it has changed.
    EXPECT_EQ(v->drawn().at(1).title, "\u2318Y");
}

TEST_F(Recorder, StylesAndRectangles) {
    struct Case {
        ShortcutView::Style style;
        CGFloat height, hint, baseline;
    };
    // The order counts: flat sets no height of its own, so it shows the 43 left by rounded. Moved
    // to the front, it would show another height.
    const std::vector<Case> cases{
        {ShortcutView::Style::roundRect, 19, 23, 6},
        {ShortcutView::Style::texturedRounded, 25, 25, 7},
        {ShortcutView::Style::rounded, 43, 26, 19},
        {ShortcutView::Style::flat, 43, 31, 8}, // flat keeps the height it had
    };
    for (const Case& c : cases) {
        view->setStyle(c.style);
        // The style changes the height constraint, and the rectangles come from the laid-out view,
        // so layout has to run before getRects().
        view->window()->contentView()->layoutSubtreeIfNeeded();
        EXPECT_EQ(view->heightConstraint()->constant(), c.height);
        const auto [shortcutRect, hintRect] = view->getRects();
        EXPECT_EQ(hintRect.size.width, c.hint);
        // The hint strip ends at the right edge and the shortcut area takes the rest: roundRect
        // splits 200 into 177 and 23.
        EXPECT_EQ(hintRect.origin.x + hintRect.size.width, 200);
        EXPECT_EQ(shortcutRect.size.width, 200 - c.hint);
        EXPECT_EQ(view->baselineOffsetFromBottom(), c.baseline);
    }
    // The loop ended on flat, so these properties are those of the flat style.
    EXPECT_TRUE(view->wantsLayer());
    EXPECT_FALSE(view->cell()->isBordered());
    EXPECT_EQ(view->cell()->font()->pointSize(), 11);
    EXPECT_EQ(view->cell()->buttonType(), NSButtonType::onOff);
}

// Each EXPECT_DEATH statement runs in a child process, so the abort does not end the test run. The
// expected message is a regular expression, which is why its parentheses are escaped.
TEST(RecorderDeathTest, StopsThatMatter) {
    auto v = ShortcutView::make(std::nullopt);
    EXPECT_DEATH(v->stopRecording(), "Cannot stop\\(\\) when not recording.");
    auto root = std::make_shared<const CodingValue>();
    // The decoder only has to exist for the constructor to be called. It is given a raw pointer to
    // the value, which root keeps alive.
    Decoder decoder(root, root.get(), {}, std::make_shared<const DecodingOptions>());
    EXPECT_DEATH(ShortcutView{decoder}, "init\\(coder:\\) has not been implemented");
}

TEST(ShortcutValidator, FunctionKeysOrCommandControlOption) {
    // The function keys 96 and 90 pass with no modifier. Other keys need command, control or
    // option; shift or fn alone is not enough, though shift may accompany one of the three.
    const std::vector<std::pair<Shortcut, bool>> cases{
        {Shortcut(96, {}), true},
        {Shortcut(90, {}), true},
        {Shortcut(0, {}), false},
        {Shortcut(0, {F::shift}), false},
        {Shortcut(0, {F::function}), false},
        {Shortcut(0, {F::command}), true},
        {Shortcut(0, {F::control}), true},
        {Shortcut(0, {F::option | F::shift}), true},
    };
    for (const auto& [shortcut, valid] : cases)
        EXPECT_EQ(ShortcutValidator::isShortcutValid(shortcut), valid) << shortcut.description();
}

} // namespace
} // namespace tzmac
