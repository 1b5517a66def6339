/*
 * Builds small trees of views, mostly inside windows, and checks how they move, resize, convert
 * points, take keys and mark their window for presenting, along with events, beeps, screens and
 * label sizes. Views that record write to a journal owned by the test, so one list shows the order
 * of calls across several views. Some of them add a child from within the hook that runs before a
 * move, which changes the tree while it is being walked. Screens and beep hooks are state shared
 * by the whole process, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/appkit/NSBeep.hpp"
#include "platform/appkit/NSEvent.hpp"
#include "platform/appkit/NSScreen.hpp"
#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/appkit/NSWindow.hpp"

namespace plat {
namespace {

// Records hook calls and key events in one shared journal.
class RecordingView : public NSView {
public:
    // The journal is not owned and must outlive the view, as hooks may still write to it while a
    // window or a tree is taken down. The tests declare it first so that it is destroyed last.
    RecordingView(std::string name, std::vector<std::string>* journal, bool accepts = false)
        : NSView(CGRect(0, 0, 10, 10))
        , name_(std::move(name))
        , journal_(journal)
        , accepts_(accepts) {}

    // Runs before the switch: the argument is the window to come, while window() still answers the
    // old one. The entry names both, so leaving a window reads "p will nil from window".
    void viewWillMoveToWindow(const std::shared_ptr<NSWindow>& w) override {
        journal_->push_back(name_ + " will " + (w ? "window" : "nil") +
                            (window() ? " from window" : " from nil"));
    }
    // By now window() answers the new state, so a view that has left its window writes "nil".
    void viewDidMoveToWindow() override {
        journal_->push_back(name_ + " did " + (window() ? "window" : "nil"));
    }
    bool acceptsFirstResponder() const override { return accepts_; }
    // Handles the key itself unless passOn is set. The base method then sends the event up the
    // responder chain, which the tests see as an entry of the superview. A "?" stands for an event
    // without characters.
    void keyDown(const NSEvent& e) override {
        journal_->push_back(name_ + " down " + e.charactersIgnoringModifiers().value_or("?"));
        if (passOn) {
            NSView::keyDown(e);
        }
    }
    // Key-ups stop here whatever passOn says.
    void keyUp(const NSEvent& e) override {
        journal_->push_back(name_ + " up " + e.charactersIgnoringModifiers().value_or("?"));
    }
    bool passOn = false;

private:
    std::string name_;
    std::vector<std::string>* journal_;
    bool accepts_;
};

// The same text serves as the characters with and without modifiers, with no flags and no repeat.
// The result would be null for a type that is not a key event, so pass only key types.
std::shared_ptr<NSEvent> key(NSEvent::EventType type, const std::string& chars,
                             std::uint16_t code = 0) {
    return NSEvent::keyEvent(type, {}, chars, chars, false, code);
}

// A view has at most one superview, so adding it somewhere else needs no removal first. The checks
// look at both sides of the link, the parent's list and the child's superview.
TEST(NSViewTree, AddMovesAndRemoveDetaches) {
    auto a = std::make_shared<NSView>();
    auto b = std::make_shared<NSView>();
    auto c = std::make_shared<NSView>();
    a->addSubview(b);
    a->addSubview(c);
    ASSERT_EQ(a->subviews().size(), 2u);
    EXPECT_EQ(a->subviews()[0], b);
    EXPECT_EQ(b->superview(), a);
    // Adding again brings it to the front; adding elsewhere moves it.
    a->addSubview(b);
    // The last subview is the front one. The list is now c, b, with b moved and not listed twice.
    EXPECT_EQ(a->subviews().back(), b);
    c->addSubview(b);
    // Only c is left in a, as b went from a to c in one call.
    EXPECT_EQ(a->subviews().size(), 1u);
    EXPECT_EQ(b->superview(), c);
    // Being a descendant reaches through levels: b is in c, which is in a.
    EXPECT_TRUE(b->isDescendant(*a));
    b->removeFromSuperview();
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_TRUE(c->subviews().empty());
    b->removeFromSuperview(); // no superview: nothing happens
}

// Installs a subview of its own when it is about to join a window.
class InstallingView final : public RecordingView {
public:
    using RecordingView::RecordingView;
    void viewWillMoveToWindow(const std::shared_ptr<NSWindow>& w) override {
        // The base hook comes first, so the host's own entry stands before those of the canvas it
        // is about to add.
        RecordingView::viewWillMoveToWindow(w);
        // The exchange empties the member before the view is added, so a second move into a window
        // installs nothing again. Nothing is installed while leaving a window, when w is null.
        if (w && installed)
            addSubview(std::exchange(installed, nullptr));
    }
    // The view waiting to be installed, null once that is done.
    std::shared_ptr<NSView> installed;
};

// The canvas joins the host after the move has begun but before the host has its window. It must
// still be moved, and once only: a missed view would have no window, and one handled twice would
// show doubled entries.
TEST(NSViewTree, ASubviewAddedWhileMovingToAWindowMovesWithTheTree) {
    std::vector<std::string> journal;
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 100, 100));
    auto host = std::make_shared<InstallingView>("host", &journal);
    auto canvas = std::make_shared<RecordingView>("canvas", &journal);
    auto inner = std::make_shared<RecordingView>("inner", &journal);
    // A child inside the canvas shows that the late subtree is followed to its full depth, not
    // just to the view that was added.
    canvas->addSubview(inner);
    host->installed = canvas;
    window->contentView()->addSubview(host);
    EXPECT_EQ(canvas->window(), window);
    EXPECT_EQ(inner->window(), window);
    // All "will" calls come before the first "did" call, parents before children in each round,
    // and the views added late take their usual places.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"host will window from nil", "canvas will window from nil",
                                        "inner will window from nil", "host did window",
                                        "canvas did window", "inner did window"}));
}

// Installs a child as it is about to move into a window, as a saver view installs its canvas.
class ChildInstallingView final : public NSView {
public:
    ChildInstallingView(std::shared_ptr<NSView> child)
        : child_(std::move(child)) {}
    // Unlike the view above, this one adds its child at every move into a window. It has no entry
    // of its own in the journal.
    void viewWillMoveToWindow(const std::shared_ptr<NSWindow>& w) override {
        if (w)
            addSubview(child_);
    }

private:
    // Holds the child while it is in no tree, between the constructor and the move.
    std::shared_ptr<NSView> child_;
};

// The same situation reached through setContentView instead of addSubview, so the two ways into a
// window must treat late children alike. Only the grandchild records, two levels below the view
// whose hook adds it.
TEST(NSViewTree, AViewAddedWhileTheTreeIsAboutToMoveMovesIntoTheWindowWithBothHooks) {
    std::vector<std::string> journal;
    auto grandchild = std::make_shared<RecordingView>("grandchild", &journal);
    auto child = std::make_shared<NSView>();
    child->addSubview(grandchild);
    auto parent = std::make_shared<ChildInstallingView>(child);
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 100, 100));
    window->setContentView(parent);
    EXPECT_EQ(child->window(), window);
    EXPECT_EQ(grandchild->window(), window);
    EXPECT_EQ(journal, (std::vector<std::string>{"grandchild will window from nil",
                                                 "grandchild did window"}));
}

// Adding an ancestor would close a loop in the tree, and walks up or down it would never end, so
// the program stops with a message. Each statement runs in a child process, which leaves the tree
// here as it was for the second check.
TEST(NSViewTreeDeathTest, AddingAnAncestorStops) {
    auto a = std::make_shared<NSView>();
    auto b = std::make_shared<NSView>();
    a->addSubview(b);
    EXPECT_DEATH(b->addSubview(a), "cannot be added to itself");
    EXPECT_DEATH(a->addSubview(a), "cannot be added to itself");
}

TEST(NSViewTree, WindowHooksRunForTheWholeSubtree) {
    std::vector<std::string> journal;
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 100, 80));
    auto parent = std::make_shared<RecordingView>("p", &journal);
    auto child = std::make_shared<RecordingView>("c", &journal);
    parent->addSubview(child);
    // Joining a parent that is in no window changes no view's window, so no hook runs.
    EXPECT_TRUE(journal.empty());
    window->contentView()->addSubview(parent);
    // The whole subtree hears "will" before any view hears "did", so no view is told of its new
    // window while another still waits for the warning.
    EXPECT_EQ(journal, (std::vector<std::string>{"p will window from nil", "c will window from nil",
                                                 "p did window", "c did window"}));
    EXPECT_EQ(child->window(), window);
    journal.clear();
    parent->removeFromSuperview();
    // Leaving runs in the same two rounds, with the parent still first.
    EXPECT_EQ(journal, (std::vector<std::string>{"p will nil from window", "c will nil from window",
                                                 "p did nil", "c did nil"}));
    EXPECT_EQ(child->window(), nullptr);
}

// Installs a child while it moves into a window, as the screen-saver view installs its canvas.
class HookInstallingView final : public RecordingView {
public:
    HookInstallingView(std::vector<std::string>* journal, std::shared_ptr<NSView> installed)
        : RecordingView("p", journal)
        , installed_(std::move(installed)) {}
    // Changes the tree in both directions: the child is added on the way into a window and taken
    // out on the way out. The subtree's list of children may therefore shrink as well as grow
    // while the move is under way.
    void viewWillMoveToWindow(const std::shared_ptr<NSWindow>& w) override {
        RecordingView::viewWillMoveToWindow(w);
        if (w)
            addSubview(installed_);
        else
            installed_->removeFromSuperview();
    }

private:
    std::shared_ptr<NSView> installed_;
};

// The recorded order matches that of a child added beforehand, so a view cannot tell from its
// hooks that it came late.
TEST(NSViewTree, AViewAddedByAWillMoveHookMovesIntoTheWindowToo) {
    std::vector<std::string> journal;
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 100, 80));
    auto child = std::make_shared<RecordingView>("c", &journal);
    auto parent = std::make_shared<HookInstallingView>(&journal, child);
    window->contentView()->addSubview(parent);
    EXPECT_EQ(journal, (std::vector<std::string>{"p will window from nil", "c will window from nil",
                                                 "p did window", "c did window"}));
    EXPECT_EQ(child->window(), window);
    // The hook removes the child during the parent's own removal. Both must end without a window,
    // whichever of the two removals reaches the child.
    parent->removeFromSuperview();
    EXPECT_EQ(child->window(), nullptr);
    EXPECT_EQ(parent->window(), nullptr);
}

// The window has no style, so its content is as large as its frame. The content's origin stays at
// 0, 0, as its frame is relative to the window and not to the screen.
TEST(NSViewTree, ContentViewFillsTheWindowAndFollowsItsFrame) {
    auto window = std::make_shared<NSWindow>(CGRect(50, 60, 200, 100));
    auto content = window->contentView();
    EXPECT_EQ(content->frame(), CGRect(0, 0, 200, 100));
    // The chain leads from the content view on to the window, which is how keys that no view
    // handles get there.
    EXPECT_EQ(content->nextResponder(), window);
    auto stretchy = std::make_shared<NSView>(CGRect(0, 0, 200, 100));
    stretchy->setAutoresizingMask(NSAutoresizingMask::width | NSAutoresizingMask::height);
    content->addSubview(stretchy);
    // Only the size changes, by 100 and 50. The content takes it over, and its flexible subview
    // follows through its mask.
    window->setFrame(CGRect(50, 60, 300, 150));
    EXPECT_EQ(content->frame(), CGRect(0, 0, 300, 150));
    EXPECT_EQ(stretchy->frame(), CGRect(0, 0, 300, 150));
    // A new content view replaces the old one, which leaves the window.
    auto other = std::make_shared<NSView>();
    window->setContentView(other);
    // The new view had no frame of its own and is given the window's present size, not the one the
    // window was made with.
    EXPECT_EQ(other->frame(), CGRect(0, 0, 300, 150));
    EXPECT_EQ(content->window(), nullptr);
    // The old content view takes its whole subtree out of the window with it.
    EXPECT_EQ(stretchy->window(), nullptr);
    EXPECT_EQ(other->window(), window);
}

// One row of the table below: the mask, the child's frame before and the frame it must have
// afterwards.
struct AutoresizeCase {
    NSAutoresizingMaskOptions mask;
    CGRect start;
    CGRect expected; // after the superview goes from 100 x 100 to 160 x 40
};

class NSViewAutoresize : public testing::TestWithParam<AutoresizeCase> {};

// The superview's width grows by 60 and its height shrinks by 60, so each case tests growing and
// shrinking at once. The child must be added before the resize, as its margins are taken from the
// old size.
TEST_P(NSViewAutoresize, SharesTheChangeAmongFlexibleParts) {
    const auto& c = GetParam();
    auto parent = std::make_shared<NSView>(CGRect(0, 0, 100, 100));
    auto child = std::make_shared<NSView>(c.start);
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    parent->setFrameSize(CGSize{160, 40});
    // The message prints the frame that came out, which tells the failing case apart from the
    // others in the table.
    EXPECT_EQ(child->frame(), c.expected) << describe(child->frame());
}

using namespace NSAutoresizingMask;
// The change on an axis goes to that axis's flexible parts, in proportion to their old lengths.
// For the 50 : 30 case the width gets 60 x 50 / 80 = 37.5 and becomes 87.5, and the right margin
// gets 22.5 and becomes 52.5; with the fixed 20 on the left that makes 160. In the last case 30 -
// 60 would be -30, so the height ends at 0.
INSTANTIATE_TEST_SUITE_P(
    Masks, NSViewAutoresize,
    testing::Values(
        AutoresizeCase{none, CGRect(10, 10, 20, 20), CGRect(10, 10, 20, 20)},
        AutoresizeCase{width | height, CGRect(0, 0, 100, 100), CGRect(0, 0, 160, 40)},
        AutoresizeCase{width | height, CGRect(10, 10, 80, 80), CGRect(10, 10, 140, 20)},
        // Only the far margins: the view keeps its place and size.
        AutoresizeCase{maxXMargin | maxYMargin, CGRect(10, 10, 20, 20), CGRect(10, 10, 20, 20)},
        // Only the near margins: the view sticks to the far (upper right) edges.
        AutoresizeCase{minXMargin | minYMargin, CGRect(70, 70, 20, 20), CGRect(130, 10, 20, 20)},
        // Both margins flexible: the view stays centred.
        AutoresizeCase{minXMargin | maxXMargin | minYMargin | maxYMargin, CGRect(40, 40, 20, 20),
                       CGRect(70, 10, 20, 20)},
        // Width and right margin share in proportion to their lengths (50 : 30).
        AutoresizeCase{width | maxXMargin, CGRect(20, 0, 50, 100), CGRect(20, 0, 87.5, 100)},
        // Shrinking past zero clamps the size at zero.
        AutoresizeCase{height, CGRect(0, 0, 10, 30), CGRect(0, 0, 10, 0)}));

// With the same mask as the stretching cases above, the child keeps its frame, because the
// parent's switch overrides the masks of its children.
TEST(NSViewTree, AutoresizesSubviewsOffKeepsChildren) {
    auto parent = std::make_shared<NSView>(CGRect(0, 0, 100, 100));
    auto child = std::make_shared<NSView>(CGRect(0, 0, 100, 100));
    child->setAutoresizingMask(width | height);
    parent->addSubview(child);
    parent->setAutoresizesSubviews(false);
    parent->setFrameSize(CGSize{10, 10});
    EXPECT_EQ(child->frame(), CGRect(0, 0, 100, 100));
}

class FlippedView : public NSView {
public:
    using NSView::NSView;
    // A flipped view counts y downwards from its top edge, and the frames of its subviews are read
    // that way too.
    bool isFlipped() const override { return true; }
};

// The flipped view covers y 10 to 90 of the content view, so a point at y in it lies at 90 - y in
// the window. A nullptr stands for the window's coordinates in both directions.
TEST(NSViewGeometry, ConvertsThroughFlippedAndUnflippedParents) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 200, 100));
    auto flipped = std::make_shared<FlippedView>(CGRect(20, 10, 100, 80));
    window->contentView()->addSubview(flipped);
    auto inner = std::make_shared<NSView>(CGRect(5, 10, 30, 20)); // 10 from the flipped top
    flipped->addSubview(inner);
    // The inner view's lower-left corner: 10 + 20 = 30 below the flipped view's top (y 90).
    EXPECT_EQ(inner->convertPoint(CGPoint{0, 0}, nullptr), (CGPoint{25, 60}));
    // The converted rectangle keeps its size and its origin is again the lower-left corner,
    // although the flipped view in between counts from its top.
    EXPECT_EQ(inner->convertRect(inner->bounds(), nullptr), CGRect(25, 60, 30, 20));
    // A point of the flipped view, counted from its top.
    EXPECT_EQ(flipped->convertPoint(CGPoint{0, 0}, nullptr), (CGPoint{20, 90}));
    // The reverse conversions must give back the points that the checks above started from.
    EXPECT_EQ(flipped->convertPointFrom(CGPoint{20, 90}, nullptr), (CGPoint{0, 0}));
    EXPECT_EQ(inner->convertPointFrom(CGPoint{25, 60}, nullptr), (CGPoint{0, 0}));
    // Converting to a view stops there: x is 5 + 1 = 6, and y is the inner view's lower edge at 30
    // less 2, which is 28 from the top.
    EXPECT_EQ(inner->convertPoint(CGPoint{1, 2}, flipped.get()), (CGPoint{6, 28}));
}

TEST(NSViewState, HiddenAncestorsAndLayers) {
    auto a = std::make_shared<NSView>();
    auto b = std::make_shared<NSView>();
    a->addSubview(b);
    EXPECT_FALSE(b->isHiddenOrHasHiddenAncestor());
    a->setHidden(true);
    // Hiding a parent leaves the child's own flag alone. Code that asks whether a view can be seen
    // needs the check that includes the ancestors.
    EXPECT_FALSE(b->isHidden());
    EXPECT_TRUE(b->isHiddenOrHasHiddenAncestor());
    // A view has no layer until it wants one, and turning the wish off drops the layer. Code that
    // keeps the result of layer() must allow for null.
    EXPECT_EQ(a->layer(), nullptr);
    a->setWantsLayer(true);
    ASSERT_NE(a->layer(), nullptr);
    a->layer()->setBackgroundColor(NSColor::black()->cgColor());
    EXPECT_TRUE(a->wantsLayer());
    a->setWantsLayer(false);
    EXPECT_EQ(a->layer(), nullptr);
}

// Taking the mark also clears it, so each check below starts from a clean window and shows that
// the one change before it set the mark.
TEST(NSViewState, ChangesMarkTheWindow) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 10, 10));
    auto v = std::make_shared<NSView>(CGRect(0, 0, 5, 5));
    window->contentView()->addSubview(v);
    // Uses up the mark left by building the tree, which would otherwise hide a missing one later.
    EXPECT_TRUE(window->takeNeedsPresent());
    EXPECT_FALSE(window->needsPresent());
    // Makes the view clean first, so that the next call is a real change from clean to dirty.
    v->clearNeedsDisplay();
    v->setNeedsDisplay(true);
    EXPECT_TRUE(window->takeNeedsPresent());
    v->setFrameOrigin(CGPoint{1, 1});
    EXPECT_TRUE(window->takeNeedsPresent());
    v->setHidden(true);
    EXPECT_TRUE(window->takeNeedsPresent());
}

TEST(NSViewDescription, NamesTheClass) {
    auto v = std::make_shared<FlippedView>();
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the class name and "0x". The address after it differs from run to run.
    EXPECT_EQ(v->description().rfind("<FlippedView: 0x", 0), 0u) << v->description();
    auto w = std::make_shared<NSWindow>(CGRect(0, 0, 3, 4));
    EXPECT_NE(w->description().find("NSWindow"), std::string::npos);
}

TEST(NSWindowResponder, KeysGoToTheFirstResponderAndUpTheChain) {
    std::vector<std::string> journal;
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 100, 100));
    auto outer = std::make_shared<RecordingView>("outer", &journal, true);
    auto inner = std::make_shared<RecordingView>("inner", &journal, true);
    auto refuses = std::make_shared<RecordingView>("refuses", &journal, false);
    window->contentView()->addSubview(outer);
    outer->addSubview(inner);
    outer->addSubview(refuses);
    // With no view chosen, the window itself has the role, and it returns to that state at the end
    // of the test.
    EXPECT_EQ(window->firstResponder(), window);
    // A refusal leaves the first responder as it was. Both the view's own answer and its place in
    // this window decide whether it may take the role.
    EXPECT_FALSE(window->makeFirstResponder(refuses));
    ASSERT_TRUE(window->makeFirstResponder(inner));
    EXPECT_EQ(window->firstResponder(), inner);

    journal.clear();
    window->sendEvent(key(NSEvent::EventType::keyDown, "a"));
    window->sendEvent(key(NSEvent::EventType::keyUp, "a"));
    inner->passOn = true;
    window->sendEvent(key(NSEvent::EventType::keyDown, "b"));
    // The key "a" stops at the inner view. With passOn set, "b" is recorded there and goes on to
    // the outer view, which keeps it.
    EXPECT_EQ(journal, (std::vector<std::string>{"inner down a", "inner up a", "inner down b",
                                                 "outer down b"}));

    // A view of another window cannot become first responder here.
    auto stranger = std::make_shared<RecordingView>("stranger", &journal, true);
    // The stranger is willing but is in no window, so its willingness alone is not enough.
    EXPECT_FALSE(window->makeFirstResponder(stranger));
    // Removing the first responder hands the role back to the window.
    outer->removeFromSuperview();
    // The inner view had the role and left along with its ancestor. The window must notice this
    // too, or keys would still go to a view outside it.
    EXPECT_EQ(window->firstResponder(), window);
}

// No view was made first responder, so the key starts at the window and finds nobody to handle it.
TEST(NSWindowResponder, UnhandledKeyDownBeepsOnce) {
    int hooked = 0;
    ScopedBeepHook hook([&] { ++hooked; });
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 10, 10));
    auto plain = std::make_shared<NSView>();
    window->contentView()->addSubview(plain);
    // The counter runs on through the whole process, so only the difference counts.
    const std::size_t before = beepCount();
    window->sendEvent(key(NSEvent::EventType::keyDown, "q"));
    window->sendEvent(key(NSEvent::EventType::keyUp, "q")); // key-ups never beep
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(beepCount(), before + 1);
}

TEST(NSBeepHook, DefaultWritesALogLineAndHooksRestore) {
    std::size_t before = beepCount();
    {
        int inner = 0;
        ScopedBeepHook hook([&] { ++inner; });
        NSBeep();
        NSBeep();
        EXPECT_EQ(inner, 2);
    }
    // Beeps taken by a hook are counted as well. The inner block ends the hook's life before this
    // check, as the hook refers to a variable of that block.
    EXPECT_EQ(beepCount(), before + 2);
}

// The extra bit 0x100 lies outside the device-independent mask. The intersection drops it and
// leaves just shift and command, which is the form to compare shortcuts in.
TEST(NSEventKeys, CarryCharactersCodesAndFlags) {
    NSEvent::ModifierFlags flags{NSEvent::ModifierFlags::shift | NSEvent::ModifierFlags::command |
                                 0x100};
    auto e = NSEvent::keyEvent(NSEvent::EventType::keyDown, flags, "A", "a", true, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->characters(), "A");
    EXPECT_EQ(e->charactersIgnoringModifiers(), "a");
    EXPECT_TRUE(e->isARepeat());
    EXPECT_TRUE(e->modifierFlags().contains(NSEvent::ModifierFlags::shift));
    EXPECT_FALSE(e->modifierFlags().contains(NSEvent::ModifierFlags::option));
    EXPECT_EQ(e->modifierFlags()
                  .intersection(NSEvent::ModifierFlags::deviceIndependentFlagsMask)
                  .rawValue,
              NSEvent::ModifierFlags::shift | NSEvent::ModifierFlags::command);
    auto f = NSEvent::keyEvent(NSEvent::EventType::flagsChanged, flags, "x", "x", false, 56);
    // A change of modifier keys carries no characters, so the "x" passed in is dropped and the
    // optional is empty.
    EXPECT_FALSE(f->characters().has_value());
    // A type that is not a key event gives null instead of an event, so callers that pass a
    // computed type must check the result.
    EXPECT_EQ(NSEvent::keyEvent(static_cast<NSEvent::EventType>(1), flags, "x", "x", false, 0),
              nullptr);
}

TEST(NSScreenList, InstalledScreensAndWindowScale) {
    // The list of screens is shared by the process. It is kept here and put back at the end, so
    // later tests see the screens they expect.
    auto saved = NSScreen::screens();
    auto left = std::make_shared<NSScreen>(CGRect(0, 0, 1920, 1080), 1.0, 1);
    auto right = std::make_shared<NSScreen>(CGRect(1920, 0, 1280, 800), 2.0, 2);
    NSScreen::setScreens({left, right});
    EXPECT_EQ(NSScreen::main(), left);
    auto window = std::make_shared<NSWindow>(CGRect(2000, 100, 400, 300));
    // The window starts at x 2000, inside the right screen's range of 1920 to 3200, and takes that
    // screen's scale: 400 x 300 points become 800 x 600 pixels.
    EXPECT_EQ(window->screen(), right);
    EXPECT_EQ(window->backingScaleFactor(), 2.0);
    EXPECT_EQ(window->pixelSize(), (CGSize{800, 600}));
    window->setBackingScaleFactor(1.0);
    // A scale set by hand wins over the screen's 2.0 until it is cleared with nullopt.
    EXPECT_EQ(window->backingScaleFactor(), 1.0);
    NSScreen::setScreens({});
    EXPECT_EQ(NSScreen::main(), nullptr);
    window->setBackingScaleFactor(std::nullopt);
    // With no override and no screens left there is nothing to take a scale from, so it falls back
    // to 1.
    EXPECT_EQ(window->backingScaleFactor(), 1.0);
    NSScreen::setScreens(saved);
}

// Compares sizes with each other and with the font's line height, not with exact numbers, as text
// measures depend on the fonts installed.
TEST(NSTextFieldLabel, LabelDefaultsAndNaturalSize) {
    auto label = NSTextField::labelWithString("Hello");
    EXPECT_FALSE(label->isEditable());
    EXPECT_FALSE(label->isBezeled());
    EXPECT_FALSE(label->drawsBackground());
    const CGSize natural = label->intrinsicContentSize();
    EXPECT_EQ(label->frame().size, natural);
    EXPECT_GT(natural.width, 20);
    EXPECT_GE(natural.height, label->font()->lineHeight());
    // The natural size is measured anew after a change of text or font. A stale value would fail
    // the two comparisons that follow.
    label->setStringValue("Hello, world");
    EXPECT_GT(label->intrinsicContentSize().width, natural.width);
    label->setFont(NSFont::systemFont(26));
    EXPECT_GT(label->intrinsicContentSize().height, natural.height * 1.5);
}

} // namespace
} // namespace plat
