// How a window routes mouse and key events to its views: hit testing, the view of a press
// keeping the drags, first responders, key equivalents, the key-view loop and beeps.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSApplication.hpp"
#include "platform/appkit/NSBeep.hpp"
#include "platform/appkit/NSButton.hpp"
#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "support/AppKitEvents.hpp"

namespace plat {
namespace {

using namespace floxwyn::testsupport;
using T = NSEvent::EventType;

// A view that logs the mouse and wheel events it receives, with positions in its own coordinates.
// The tests read from the log which view got an event and whether the position was converted on
// the way.
class Box : public NSView {
public:
    Box(std::string name, const CGRect& frame, bool flipped = false, bool passThrough = false)
        : NSView(frame)
        , name(std::move(name))
        , flipped_(flipped)
        , passThrough_(passThrough) {}
    bool isFlipped() const override { return flipped_; }
    // Returning null before the base class searches takes the subviews out of hit testing as well,
    // not only this view.
    std::shared_ptr<NSView> hitTest(const CGPoint& p) override {
        return passThrough_ ? nullptr : NSView::hitTest(p);
    }
    void mouseDown(const NSEvent& e) override { log.push_back(name + " down " + at(e)); }
    void mouseDragged(const NSEvent& e) override { log.push_back(name + " drag " + at(e)); }
    void mouseUp(const NSEvent& e) override { log.push_back(name + " up " + at(e)); }
    void scrollWheel(const NSEvent& e) override {
        log.push_back(name + " wheel " + std::to_string(static_cast<int>(e.scrollingDeltaY())));
    }
    std::string at(const NSEvent& e) const {
        // A null view stands for the window's coordinates. In a box whose origin is at x 100, the
        // window's x 150 becomes 50. The casts below drop fractions, which keeps the log entries
        // short and exact.
        const CGPoint p = convertPointFrom(e.locationInWindow(), nullptr);
        return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
    }
    std::string name;
    std::vector<std::string> log;

private:
    bool flipped_;
    bool passThrough_;
};

std::shared_ptr<NSWindow> titledWindow(CGFloat w = 200, CGFloat h = 100) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, w, h), NSWindowStyle::titled);
    window->contentView();
    return window;
}

// Hit testing front to back, through flipped views, past hidden and pass-through views.
TEST(EventRouting, HitTestingFindsTheFrontmostDeepestView) {
    auto window = titledWindow(200, 100);
    auto content = window->contentView();
    auto back = std::make_shared<Box>("back", CGRect(0, 0, 120, 100));
    auto front = std::make_shared<Box>("front", CGRect(60, 0, 140, 100));
    // Its left edge is 40 inside front, which itself starts at 60, so it covers x 100 to 200 of
    // the content. Being flipped, it counts y downwards from the top edge at 100.
    auto flipped = std::make_shared<Box>("flipped", CGRect(40, 0, 100, 100), true);
    auto inner = std::make_shared<Box>("inner", CGRect(10, 10, 20, 20)); // top of flipped
    auto hidden = std::make_shared<Box>("hidden", CGRect(0, 0, 30, 30));
    auto glass = std::make_shared<Box>("glass", CGRect(0, 60, 80, 40), false, true);
    content->addSubview(back);
    back->addSubview(hidden);
    hidden->setHidden(true);
    content->addSubview(front);
    front->addSubview(flipped);
    flipped->addSubview(inner);
    // Added last, so it lies in front of back and of the left part of front. A point inside it
    // shows whether the search goes on to the siblings behind.
    content->addSubview(glass);

    struct Case {
        CGPoint at;
        const char* view;
    };
    // The point {120, 75} is {20, 25} inside flipped, as 120 - 100 = 20 and 100 - 75 = 25. The
    // inner view spans 10 to 30 both ways there and takes it. At {120, 15} the flipped y is 85,
    // well past inner.
    const Case cases[] = {
        {{10, 10}, "back"},     // the hidden view takes no point
        {{70, 10}, "front"},    // later siblings are in front
        {{120, 75}, "inner"},   // inside the flipped view's top left: y 10..30 from its top
        {{120, 15}, "flipped"}, // the same x low in the window: no inner there
        {{20, 80}, "back"},     // the pass-through view lets the point through
        {{199, 99}, "flipped"}, {{250, 50}, nullptr}, // outside the window's content
    };
    for (const auto& c : cases) {
        auto hit = content->hitTest(c.at);
        // A row without a name expects no view at all, so it has to leave the loop before the cast
        // and the name check.
        if (!c.view) {
            EXPECT_EQ(hit, nullptr) << c.at.x << "," << c.at.y;
            continue;
        }
        // The content view is not a Box. If the search stopped there, the cast would give null and
        // the assertion would report the point instead of reading a name through a null pointer.
        auto box = std::dynamic_pointer_cast<Box>(hit);
        ASSERT_NE(box, nullptr) << c.at.x << "," << c.at.y;
        EXPECT_EQ(box->name, c.view) << c.at.x << "," << c.at.y;
    }
}

TEST(EventRouting, DragsAndTheReleaseGoToTheViewThePressHit) {
    auto window = titledWindow();
    auto a = std::make_shared<Box>("a", CGRect(0, 0, 100, 100));
    auto b = std::make_shared<Box>("b", CGRect(100, 0, 100, 100));
    window->contentView()->addSubview(a);
    window->contentView()->addSubview(b);
    mouse(*window, T::leftMouseDown, {10, 10});
    mouse(*window, T::leftMouseDragged, {150, 20});
    mouse(*window, T::leftMouseUp, {160, 30});
    // The drag at x 150 lies over b but still goes to a, which kept the press. Positions stay in
    // a's coordinates and may run past its width of 100.
    EXPECT_EQ(a->log, (std::vector<std::string>{"a down 10,10", "a drag 150,20", "a up 160,30"}));
    EXPECT_TRUE(b->log.empty());
    // The next press starts anew.
    mouse(*window, T::leftMouseDown, {150, 50});
    EXPECT_EQ(b->log, (std::vector<std::string>{"b down 50,50"}));
    // The wheel goes to the view under the pointer.
    window->sendEvent(NSEvent::scrollEvent({20, 20}, 0, -1));
    // The press on b has not been released yet. The wheel reaches a all the same, because it goes
    // by the pointer's position and not by the view that holds the press.
    EXPECT_EQ(a->log.back(), "a wheel -1");
}

TEST(EventRouting, ThePressedModifiersAreTheApplicationsUntilTheNextEvent) {
    auto window = titledWindow();
    mouse(*window, T::leftMouseDown, {1, 1}, flags(NSEventModifierFlags::option));
    EXPECT_TRUE(NSEvent::currentModifierFlags().contains(NSEventModifierFlags::option));
    // The release carries no modifiers, so it replaces the Option of the press with nothing. The
    // raw value is compared with 0 to catch a leftover bit of any other modifier too.
    mouse(*window, T::leftMouseUp, {1, 1});
    EXPECT_EQ(NSEvent::currentModifierFlags().rawValue, 0u);
}

// Logs button actions in the order they arrive. The entry for ok includes the sender's title,
// which also proves that the button passes itself along.
class Target : public NSObject {
public:
    void ok(const std::shared_ptr<NSButton>& sender) { presses.push_back("ok:" + sender->title()); }
    void cancel(const std::shared_ptr<NSButton>&) { presses.push_back("cancel"); }
    std::vector<std::string> presses;
};

// A small dialog with a text field, a Return button and an Escape button, wired to one target.
// Members are initialised in the order they are declared, so the window and the controls exist by
// the time the constructor connects them.
struct Dialog {
    std::shared_ptr<NSWindow> window = titledWindow(300, 120);
    std::shared_ptr<Target> target = std::make_shared<Target>();
    std::shared_ptr<NSTextField> field = std::make_shared<NSTextField>(CGRect(10, 80, 200, 22));
    std::shared_ptr<NSButton> ok = std::make_shared<NSButton>(CGRect(200, 10, 80, 24));
    std::shared_ptr<NSButton> cancel = std::make_shared<NSButton>(CGRect(110, 10, 80, 24));

    Dialog() {
        ok->setTitle("OK");
        ok->setKeyEquivalent("\r");
        ok->setTarget(target);
        ok->setAction(Selector("ok:", &Target::ok));
        cancel->setTitle("Cancel");
        cancel->setKeyEquivalent("\x1b");
        cancel->setTarget(target);
        cancel->setAction(Selector("cancel:", &Target::cancel));
        // The field and the buttons have different pointer types. The vector gives them one common
        // type, which a plain braced list in the loop could not deduce.
        for (auto v : std::vector<NSViewRef>{field, cancel, ok}) {
            window->contentView()->addSubview(v);
        }
        window->makeKeyAndOrderFront();
    }
};

TEST(EventRouting, ReturnInATextFieldPressesTheReturnButtonAndEscapeTheEscapeOne) {
    Dialog d;
    ScopedBeepHook quiet;
    // The count is a running total that may already be above zero, so later checks compare against
    // this starting value.
    const auto beeps = beepCount();
    clickView(*d.field);
    ASSERT_EQ(d.window->firstResponder(), d.field);
    typeText(*d.window, "ab");
    EXPECT_EQ(d.field->stringValue(), "ab");
    keyDown(*d.window, "\r");
    keyDown(*d.window, "\x1b");
    // Both keys reach their buttons although the field has the focus and holds typed text. Neither
    // may beep, since each of them was taken.
    EXPECT_EQ(d.target->presses, (std::vector<std::string>{"ok:OK", "cancel"}));
    EXPECT_EQ(beepCount(), beeps);
    // A key nobody takes beeps once.
    keyDown(*d.window, "\xEF\x9C\x84"); // F1
    EXPECT_EQ(beepCount(), beeps + 1);
}

TEST(EventRouting, CommandKeysAreKeyEquivalentsBeforeTheFirstResponderSeesThem) {
    Dialog d;
    // Replaces Return as the button's key, and the next line adds Command to it.
    d.ok->setKeyEquivalent("s");
    d.ok->setKeyEquivalentModifierMask(flags(NSEventModifierFlags::command));
    clickView(*d.field);
    keyDown(*d.window, "s", flags(NSEventModifierFlags::command));
    EXPECT_EQ(d.target->presses, (std::vector<std::string>{"ok:OK"}));
    // The keystroke pressed the button and must not also reach the field as text.
    EXPECT_EQ(d.field->stringValue(), "");
    // Without Command the letter is typed.
    keyDown(*d.window, "s");
    EXPECT_EQ(d.field->stringValue(), "s");
    // Still the one press from before: the plain letter lacks Command and so does not match the
    // button.
    EXPECT_EQ(d.target->presses.size(), 1u);
}

TEST(EventRouting, DisabledOrHiddenButtonsTakeNoKeyEquivalentAndNoClick) {
    Dialog d;
    // Keys that no button accepts can beep, and this test sends two of them.
    ScopedBeepHook quiet;
    d.ok->setEnabled(false);
    keyDown(*d.window, "\r");
    clickView(*d.ok);
    d.cancel->setHidden(true);
    keyDown(*d.window, "\x1b");
    // Covers all three attempts: Return and a click on the disabled button, and Escape for the
    // hidden one.
    EXPECT_TRUE(d.target->presses.empty());
}

TEST(EventRouting, AClickInsideActsAndAReleaseOutsideDoesNot) {
    Dialog d;
    const CGPoint inside = centreOf(*d.ok);
    // The press only highlights the button. The action waits for the release and is sent only if
    // that happens inside. The point {5, 5} lies outside the button, which spans x 200 to 280 and
    // y 10 to 34.
    mouse(*d.window, T::leftMouseDown, inside);
    EXPECT_TRUE(d.ok->isHighlighted());
    mouse(*d.window, T::leftMouseDragged, {5, 5});
    EXPECT_FALSE(d.ok->isHighlighted());
    mouse(*d.window, T::leftMouseUp, {5, 5});
    EXPECT_TRUE(d.target->presses.empty());
    // The abandoned press must leave nothing behind: a complete click afterwards acts once.
    clickView(*d.ok);
    EXPECT_EQ(d.target->presses, (std::vector<std::string>{"ok:OK"}));
}

TEST(EventRouting, TabWalksTheExplicitLoopThenTheReadingOrder) {
    auto window = titledWindow(300, 200);
    // Adds a field of fixed size at the given origin. The content is not flipped, so the fields at
    // y 150 form the upper row and the one at y 50 the lower.
    auto make = [&](CGFloat x, CGFloat y) {
        auto f = std::make_shared<NSTextField>(CGRect(x, y, 80, 22));
        window->contentView()->addSubview(f);
        return f;
    };
    // Reading order: top row left to right, then the next row.
    auto topRight = make(150, 150);
    // Added after topRight but to the left of it. A loop that followed the order of insertion
    // would fail the check on the reading order.
    auto topLeft = make(10, 150);
    auto bottom = make(10, 50);
    auto label = NSTextField::labelWithString("not a key view");
    window->contentView()->addSubview(label);
    window->makeKeyAndOrderFront();
    EXPECT_EQ(window->keyViewsInReadingOrder(),
              (std::vector<NSViewRef>{topLeft, topRight, bottom}));
    // Nothing has the focus yet, so the first Tab goes to the first field in reading order.
    keyDown(*window, "\t");
    EXPECT_EQ(window->firstResponder(), topLeft);
    keyDown(*window, "\t");
    EXPECT_EQ(window->firstResponder(), topRight);
    keyDown(*window, "\t");
    EXPECT_EQ(window->firstResponder(), bottom);
    keyDown(*window, "\t");
    EXPECT_EQ(window->firstResponder(), topLeft) << "the loop wraps";
    keyDown(*window, "\x19");
    EXPECT_EQ(window->firstResponder(), bottom) << "Shift-Tab goes back";
    // An explicit loop wins where it leads somewhere valid.
    topLeft->setNextKeyView(bottom);
    // The loop now runs topLeft, bottom, topRight. In reading order topRight would come straight
    // after topLeft, so the next Tab shows which of the two orders is used.
    bottom->setNextKeyView(topRight);
    window->makeFirstResponder(topLeft);
    keyDown(*window, "\t");
    EXPECT_EQ(window->firstResponder(), bottom);
    keyDown(*window, "\t");
    EXPECT_EQ(window->firstResponder(), topRight);
    // Hidden views are skipped.
    bottom->setHidden(true);
    window->makeFirstResponder(topLeft);
    // topLeft still points at the hidden bottom. Going on along bottom's own link leads to
    // topRight, and so does falling back to the reading order.
    EXPECT_EQ(topLeft->nextValidKeyView(), topRight);
}

TEST(EventRouting, TheInitialFirstResponderTakesTheFirstTab) {
    auto window = titledWindow(300, 200);
    auto a = std::make_shared<NSTextField>(CGRect(10, 150, 80, 22));
    auto b = std::make_shared<NSTextField>(CGRect(10, 50, 80, 22));
    window->contentView()->addSubview(a);
    window->contentView()->addSubview(b);
    // In reading order a comes first, being higher up. That b gets the first Tab can only come
    // from this setting.
    window->setInitialFirstResponder(b);
    keyDown(*window, "\t");
    EXPECT_EQ(window->firstResponder(), b);
}

TEST(EventRouting, AClickFocusesTheClickedFieldAndMakesTheWindowKey) {
    Dialog d;
    auto other = titledWindow();
    // Takes the key status away from the dialog, so that the click below has to win it back as
    // well as set the focus.
    other->makeKeyAndOrderFront();
    ASSERT_FALSE(d.window->isKeyWindow());
    clickView(*d.field);
    EXPECT_TRUE(d.window->isKeyWindow());
    EXPECT_EQ(d.window->firstResponder(), d.field);
    EXPECT_TRUE(d.field->isEditing());
    // A button takes the focus from the field.
    clickView(*d.cancel);
    EXPECT_EQ(d.window->firstResponder(), d.cancel);
    EXPECT_FALSE(d.field->isEditing());
    // Space clicks the focused button.
    keyDown(*d.window, " ");
    // One entry comes from the click that moved the focus and the other from Space.
    EXPECT_EQ(d.target->presses, (std::vector<std::string>{"cancel", "cancel"}));
}

TEST(EventRouting, ActionsWithoutTargetGoAlongTheResponderChain) {
    // Has a method that fits the action but is not the button's target. It can only be reached by
    // the search along the chain.
    class Handler : public NSView {
    public:
        using NSView::NSView;
        void handle(const std::shared_ptr<NSObject>&) { ++handled; }
        int handled = 0;
    };
    auto window = titledWindow();
    auto handler = std::make_shared<Handler>(CGRect(0, 0, 200, 100));
    window->contentView()->addSubview(handler);
    auto button = std::make_shared<NSButton>(CGRect(10, 10, 80, 24));
    handler->addSubview(button);
    // The button is given no target. The action starts at the first responder, which is the button
    // itself, and climbs to its superview, the handler.
    button->setAction(Selector("handle:", &Handler::handle));
    window->makeKeyAndOrderFront();
    window->makeFirstResponder(button);
    clickView(*button);
    EXPECT_EQ(handler->handled, 1);
}

} // namespace
} // namespace plat
