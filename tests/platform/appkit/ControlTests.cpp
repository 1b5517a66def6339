// Buttons and their cells (states, sizes, key equivalents, drawing light and dark) and the
// appearance machinery the controls draw with.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/NSAppearance.hpp"
#include "platform/appkit/NSApplication.hpp"
#include "platform/appkit/NSButton.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/graphics/NSBezierPath.hpp"
#include "platform/graphics/NSBitmapImageRep.hpp"
#include "support/AppKitEvents.hpp"

namespace plat {
namespace {

using namespace floxwyn::testsupport;

// Each row gets a fresh cell. With mixed states allowed the cycle runs Off, Mixed, On and back to
// Off. Without them a switch, an on-off or a push-on-push-off cell alternates between Off and On,
// and the two momentary types stay at Off.
TEST(ButtonCell, NextStatesByTypeAndMixedStates) {
    struct Case {
        NSButtonType type;
        bool mixed;
        NSControlStateValue from;
        NSControlStateValue to;
    };
    const Case cases[] = {
        {NSButtonType::switch_, false, NSControlStateValueOff, NSControlStateValueOn},
        {NSButtonType::switch_, false, NSControlStateValueOn, NSControlStateValueOff},
        {NSButtonType::switch_, true, NSControlStateValueMixed, NSControlStateValueOn},
        {NSButtonType::switch_, true, NSControlStateValueOn, NSControlStateValueOff},
        {NSButtonType::switch_, true, NSControlStateValueOff, NSControlStateValueMixed},
        {NSButtonType::onOff, false, NSControlStateValueOff, NSControlStateValueOn},
        {NSButtonType::pushOnPushOff, false, NSControlStateValueOn, NSControlStateValueOff},
        {NSButtonType::momentaryPushIn, false, NSControlStateValueOff, NSControlStateValueOff},
        {NSButtonType::momentaryLight, false, NSControlStateValueOff, NSControlStateValueOff},
    };
    for (const auto& c : cases) {
        NSButtonCell cell;
        cell.setButtonType(c.type);
        // Mixed states have to be allowed before the state is set. A cell that does not allow them
        // stores Mixed as On, so the row that starts from Mixed would start from On and end at Off
        // instead of On.
        cell.setAllowsMixedState(c.mixed);
        cell.setState(c.from);
        EXPECT_EQ(cell.nextState(), c.to) << static_cast<int>(c.type) << " from " << c.from;
    }
    NSButtonCell plain;
    plain.setState(NSControlStateValueMixed);
    EXPECT_EQ(plain.state(), NSControlStateValueOn) << "no mixed state unless allowed";
    // A number that is none of the named states is stored as On, not kept as it is.
    plain.setState(7);
    EXPECT_EQ(plain.state(), NSControlStateValueOn);
}

TEST(ButtonCell, KeyEquivalentsMatchKeyAndModifiers) {
    struct Case {
        std::string equivalent;
        std::uint64_t mask;
        std::string typed;
        std::uint64_t flags;
        bool matches;
    };
    using F = NSEventModifierFlags;
    // The modifiers have to agree exactly, apart from Caps Lock: Command-Option-W does not press a
    // button that asks for Command-W. An upper-case letter adds Shift to the mask, so "W" with
    // Command needs both keys down. An empty equivalent matches nothing, not even an event with
    // empty text.
    const Case cases[] = {
        {"\r", 0, "\r", 0, true},
        {"\r", 0, "\x03", 0, true}, // the keypad's Enter
        {"\r", 0, "\r", F::command, false},
        {"\x1b", 0, "\x1b", 0, true},
        {"w", F::command, "w", F::command, true},
        {"w", F::command, "w", 0, false},
        {"w", F::command, "w", F::command | F::option, false},
        {"W", F::command, "W", F::command | F::shift, true}, // upper case asks for Shift
        {"W", F::command, "W", F::command, false},
        {"w", 0, "w", F::capsLock, true}, // Caps Lock is no modifier here
        {"", 0, "", 0, false},
    };
    for (const auto& c : cases) {
        NSButtonCell cell;
        cell.setKeyEquivalent(c.equivalent);
        cell.setKeyEquivalentModifierMask({c.mask});
        // The same text fills both string parameters of the event, so these rows do not tell which
        // of the two the match reads.
        auto event =
            NSEvent::keyEvent(NSEvent::EventType::keyDown, {c.flags}, c.typed, c.typed, false, 0);
        EXPECT_EQ(cell.matchesKeyEquivalent(*event), c.matches)
            << "\"" << c.equivalent << "\" with typed \"" << c.typed << "\" flags " << c.flags;
    }
}

TEST(Button, SizesFacesAndBaselines) {
    auto push = NSButton::withTitle("OK", nullptr, {});
    // Only the height is checked as a number. The width depends on how wide the font draws the
    // title, so it is compared with that of a longer title instead.
    const CGSize size = push->intrinsicContentSize();
    EXPECT_EQ(size.height, 24);
    EXPECT_EQ(push->alignmentRectInsets(), (NSEdgeInsets{2, 2, 2, 2}));
    auto longer = NSButton::withTitle("A longer title", nullptr, {});
    EXPECT_GT(longer->intrinsicContentSize().width, size.width);
    auto box = NSButton::checkbox("Check", nullptr, {});
    EXPECT_EQ(box->intrinsicContentSize().height, 16);
    EXPECT_EQ(box->alignmentRectInsets(), NSEdgeInsets::zero);
    auto empty = NSButton::checkbox("", nullptr, {});
    // With no title the width shrinks to the 16 points of the box itself: no gap is kept for the
    // missing text.
    EXPECT_EQ(empty->intrinsicContentSize().width, 16);
    // The first baseline lies inside the face, below its middle.
    EXPECT_GT(push->firstBaselineOffsetFromTop(), 10);
    EXPECT_LT(push->firstBaselineOffsetFromTop(), 20);
    // For a checkbox 16 points high, the range from 8 to 16 is its lower half.
    EXPECT_GT(box->firstBaselineOffsetFromTop(), 8);
    EXPECT_LT(box->firstBaselineOffsetFromTop(), 16);
}

// An action target that notes the sender's state at the moment the action arrives. The list shows
// how many actions were sent and also whether the state had already changed when each of them ran.
class Recorder : public NSObject {
public:
    void changed(const std::shared_ptr<NSButton>& sender) { states.push_back(sender->state()); }
    std::vector<NSControlStateValue> states;
};

TEST(Button, AClickTogglesASwitchAndThenActs) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 200, 60), NSWindowStyle::titled);
    auto recorder = std::make_shared<Recorder>();
    auto box = NSButton::checkbox("Check", recorder, Selector("changed:", &Recorder::changed));
    box->setFrameOrigin(CGPoint{10, 10});
    window->contentView()->addSubview(box);
    window->makeKeyAndOrderFront();
    clickView(*box);
    clickView(*box);
    // The box is Off after the second click, so this is a real change of state. It still must not
    // add a third entry to the recorder.
    box->setState(NSControlStateValueOn); // from code: no action
    // The first click turns Off into On (1) and the second turns it back (0). The opposite order
    // would mean that the action ran before the toggle.
    EXPECT_EQ(recorder->states, (std::vector<NSControlStateValue>{1, 0}));
    box->setEnabled(false);
    // The recorder keeps its two entries, because a disabled box sends no action when it is
    // clicked.
    clickView(*box);
    EXPECT_EQ(recorder->states.size(), 2u);
}

// A drawn pixel of a view, in its own coordinates from its top-left corner.
std::array<int, 4> pixel(NSView& view, CGFloat x, CGFloat y) {
    // Each call draws the view anew into a bitmap, so the result reflects the state and appearance
    // at that moment, and the view needs no window. Two calls with a change between them can be
    // compared directly.
    auto rep = view.bitmapImageRepForCachingDisplay(view.bounds());
    view.cacheDisplay(view.bounds(), rep);
    CGFloat r = 0, g = 0, b = 0, a = 0;
    // The casts cut fractions off, so x and y name whole pixels. The colour parts come back as 0
    // to 1 and are scaled and rounded to 0 to 255: 0.4784 becomes 122.
    rep->colorAt(static_cast<std::int64_t>(x), static_cast<std::int64_t>(y))
        ->getRed(&r, &g, &b, &a);
    return {static_cast<int>(std::lround(r * 255)), static_cast<int>(std::lround(g * 255)),
            static_cast<int>(std::lround(b * 255)), static_cast<int>(std::lround(a * 255))};
}

TEST(Button, CheckboxesDrawTheirStateLightAndDark) {
    auto box = NSButton::checkbox("", nullptr, {});
    // The frame is just the size of the box, so the sample point below can be given in the box's
    // own coordinates.
    box->setFrame(CGRect(0, 0, 16, 16));
    const CGFloat cx = 3, cy = 11; // inside the box, off the check mark
    box->setAppearance(NSAppearance::named(NSAppearance::aqua));
    const auto lightOff = pixel(*box, cx, cy);
    box->setState(NSControlStateValueOn);
    const auto lightOn = pixel(*box, cx, cy);
    // The box is still On here. One thing changes between two samples, first the state, then the
    // appearance, then the state again, so a wrong colour points at the step that caused it.
    box->setAppearance(NSAppearance::named(NSAppearance::darkAqua));
    const auto darkOn = pixel(*box, cx, cy);
    box->setState(NSControlStateValueOff);
    const auto darkOff = pixel(*box, cx, cy);
    // Allows a difference of 1 in each channel, since converting a colour to bytes and back can
    // round either way.
    auto near = [](std::array<int, 4> a, std::array<int, 4> b) {
        for (int i = 0; i < 4; ++i) {
            if (std::abs(a[i] - b[i]) > 1) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(near(lightOff, {255, 255, 255, 255}));
    EXPECT_TRUE(near(lightOn, {0, 122, 255, 255}));
    EXPECT_TRUE(near(darkOn, {10, 132, 255, 255}));
    // The dark unchecked face only has to be clearly dark. Its light counterpart has 255 in this
    // channel.
    EXPECT_LT(darkOff[0], 100);
}

TEST(Button, TheDefaultButtonHasTheAccentFaceWhileItsWindowIsKey) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 200, 60), NSWindowStyle::titled);
    // The button has no appearance of its own and takes the window's. Setting it here keeps the
    // expected colours independent of the appearance the application happens to have.
    window->setAppearance(NSAppearance::named(NSAppearance::aqua));
    auto ok = NSButton::withTitle("OK", nullptr, {});
    ok->setFrame(CGRect(10, 10, 80, 24));
    window->contentView()->addSubview(ok);
    // Return as the key equivalent is what makes this the default button. The accent face depends
    // on it and on the window being key.
    ok->setKeyEquivalent("\r");
    // Blue is 255 in the plain face and in the accent face alike, so this line alone cannot tell
    // them apart. The red channel decides: 255 when plain, 0 with the accent.
    EXPECT_EQ(pixel(*ok, 6, 12)[2], 255);
    EXPECT_EQ(pixel(*ok, 6, 12)[0], 255) << "a plain face while the window is not key";
    window->makeKeyAndOrderFront();
    EXPECT_EQ(pixel(*ok, 6, 12), (std::array<int, 4>{0, 122, 255, 255}));
}

TEST(Appearance, BestMatchesByNameAndFamily) {
    // Dark comes first in the list, so an implementation that just returned the first entry would
    // fail the rows that expect aqua.
    const std::vector<NSAppearance::Name> both{NSAppearance::darkAqua, NSAppearance::aqua};
    struct Case {
        NSAppearance::Name name;
        std::optional<NSAppearance::Name> match;
    };
    const Case cases[] = {
        {NSAppearance::aqua, NSAppearance::aqua},
        {NSAppearance::darkAqua, NSAppearance::darkAqua},
        {NSAppearance::vibrantDark, NSAppearance::darkAqua},
        {NSAppearance::accessibilityHighContrastAqua, NSAppearance::aqua},
        {"SomeThemeOfItsOwn", std::nullopt},
    };
    for (const auto& c : cases) {
        // The constructor accepts a name it does not know, while named() returns null for it, as
        // the last check shows. The row with the unknown name therefore needs the constructor.
        EXPECT_EQ(NSAppearance(c.name).bestMatch(both), c.match) << c.name;
    }
    // A light appearance does not settle for a dark one, even when that is the only one on offer.
    EXPECT_EQ(NSAppearance(NSAppearance::aqua).bestMatch({NSAppearance::darkAqua}), std::nullopt);
    EXPECT_EQ(NSAppearance::named("SomeThemeOfItsOwn"), nullptr);
}

TEST(Appearance, TheApplicationsAppearanceReachesEveryViewThatHasNoneOfItsOwn) {
    // Counts the notifications a view receives, so that a missing one and a repeated one both show
    // up.
    class Listening : public NSView {
    public:
        using NSView::NSView;
        void viewDidChangeEffectiveAppearance() override { ++changes; }
        int changes = 0;
    };
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 100, 100), NSWindowStyle::titled);
    auto outer = std::make_shared<Listening>(CGRect(0, 0, 50, 50));
    auto inner = std::make_shared<Listening>(CGRect(0, 0, 10, 10));
    auto own = std::make_shared<Listening>(CGRect(0, 0, 10, 10));
    window->contentView()->addSubview(outer);
    outer->addSubview(inner);
    outer->addSubview(own);
    own->setAppearance(NSAppearance::named(NSAppearance::aqua));
    // Giving the view its own appearance may itself have been reported as a change. The count
    // restarts so that it covers only the application's switch.
    own->changes = 0;
    window->orderFront();
    auto app = NSApplication::shared();
    // The application object is shared with the other tests in the process, so its appearance is
    // kept here and put back at the end.
    const auto previous = app->appearance();
    app->setAppearance(NSAppearance::named(NSAppearance::darkAqua));
    // The counts of outer and inner were not reset. Exactly 1 therefore also means that adding
    // them to the window and ordering it front reported no change.
    EXPECT_EQ(outer->changes, 1);
    EXPECT_EQ(inner->changes, 1);
    EXPECT_EQ(own->changes, 0);
    EXPECT_EQ(inner->effectiveAppearance()->name(), NSAppearance::darkAqua);
    EXPECT_EQ(own->effectiveAppearance()->name(), NSAppearance::aqua);
    // System colours resolve for the appearance a view draws with.
    class Filled : public NSView {
    public:
        using NSView::NSView;
        // The colour is looked up while the view draws, so one and the same call gives a dark or a
        // light fill depending on the appearance in force.
        void draw(const CGRect&) override {
            NSColor::windowBackgroundColor()->setFill();
            NSBezierPath::fillRect(bounds());
        }
    };
    auto filled = std::make_shared<Filled>(CGRect(0, 0, 4, 4));
    window->contentView()->addSubview(filled);
    EXPECT_EQ(pixel(*filled, 1, 1)[0], 50);
    app->setAppearance(previous);
    // Which appearance was restored is not known here, so the expected red value follows from its
    // family: 50 for dark, 236 for light.
    EXPECT_EQ(pixel(*filled, 1, 1)[0], app->effectiveAppearance()->isDarkFamily() ? 50 : 236);
}

} // namespace
} // namespace plat
