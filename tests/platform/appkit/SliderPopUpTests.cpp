// Sliders and pop-up buttons: values, bounds and tick marks, the user's drags, clicks and
// keys, and the pop-up list with its disabled items.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSApplication.hpp"
#include "platform/appkit/NSPopUpButton.hpp"
#include "platform/appkit/NSSlider.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "support/AppKitEvents.hpp"
#include "support/TestLocales.hpp"

namespace plat {
namespace {

using namespace floxwyn::testsupport;
using T = NSEvent::EventType;

// Drives sliders and pop-up buttons with mouse and key events and checks both their state and the
// actions they send. Target receives the actions: it appends the sender's value or selected index
// at that moment, so a test sees how many came, in which order and with what. Each test gets a new
// window, control and target from its fixture's SetUp. Once a pop-up list is open, events go to
// the list's own window. Changes made from code are expected to send nothing.
struct Target final : NSObject {
    std::vector<double> values;
    std::vector<std::int64_t> chosen;
    void slid(const std::shared_ptr<NSSlider>& sender) { values.push_back(sender->doubleValue()); }
    void popped(const std::shared_ptr<NSPopUpButton>& sender) {
        chosen.push_back(sender->indexOfSelectedItem());
    }
};

class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_shared<NSWindow>(CGRect(0, 0, 300, 100), NSWindowStyle::titled);
        // The range is 0 to 10 and the value starts at 0, which the numbers in the tests rest on.
        // target is already there, because member initialisers run before SetUp.
        slider = NSSlider::withValue(0, 0, 10, target, Selector("slid:", &Target::slid));
        slider->setFrame(CGRect(20, 40, 218, 25));
        window->contentView()->addSubview(slider);
    }
    // The slider's point for a value, in window coordinates.
    CGPoint at(double value) const {
        // Asking the slider for the knob's centre keeps its margins and knob size out of the
        // tests. The 12 is about half the height of 25.
        return inWindow(*slider, CGPoint{slider->knobCentreX(value), 12});
    }

    std::shared_ptr<Target> target = std::make_shared<Target>();
    std::shared_ptr<NSWindow> window;
    std::shared_ptr<NSSlider> slider;
};

TEST_F(SliderTest, ValuesAreClampedWhenTheValueOrTheBoundsAreSet) {
    slider->setDoubleValue(12);
    EXPECT_EQ(slider->doubleValue(), 10);
    slider->setDoubleValue(-3);
    EXPECT_EQ(slider->doubleValue(), 0);
    slider->setDoubleValue(8);
    // Moving a bound moves the stored value too: 8 comes down to 5. The minimum of 7 then passes
    // the maximum of 5, and the minimum wins.
    slider->setMaxValue(5);
    EXPECT_EQ(slider->doubleValue(), 5);
    slider->setMinValue(7);
    EXPECT_EQ(slider->doubleValue(), 7) << "a maximum below the minimum leaves the minimum";
    EXPECT_TRUE(target->values.empty()) << "setting from code sends nothing";
}

TEST_F(SliderTest, IntegerValueRoundsToTheNearestWholeNumber) {
    struct Case {
        double value;
        std::int64_t integer;
    };
    // 3.5 is the exact half and goes up. All the cases lie within 0 to 10, so clamping does not
    // interfere with the rounding.
    for (const Case c : {Case{3.4, 3}, Case{3.5, 4}, Case{3.6, 4}, Case{9.99, 10}, Case{0.49, 0}}) {
        slider->setDoubleValue(c.value);
        EXPECT_EQ(slider->integerValue(), c.integer) << c.value;
    }
}

// The value as text is the same in every locale, and so is what a text gives.
TEST_F(SliderTest, TheValueAsTextIgnoresTheProcessLocale) {
    for (const char* name : plat::testing::decimalSeparatorLocales) {
        SCOPED_TRACE(name);
        plat::testing::ProcessLocale locale(name);
        ASSERT_TRUE(locale.active()) << "localedef could not make " << name;
        // A conversion that followed a locale with a decimal comma would write 2,75 here and stop
        // reading "7.5" at the point, giving 7.
        slider->setDoubleValue(2.75);
        EXPECT_EQ(slider->stringValue(), "2.75");
        slider->setStringValue("7.5");
        EXPECT_EQ(slider->doubleValue(), 7.5);
        // The number at the start counts and the words after it are ignored.
        slider->setStringValue("0.25 of it");
        EXPECT_EQ(slider->doubleValue(), 0.25);
    }
}

TEST_F(SliderTest, TickMarksSpreadOverTheRangeAndOneSitsInTheMiddle) {
    // Eleven marks make ten gaps of 10 / 10 = 1, so mark 3 has the value 3, and 6.7 is nearest to
    // 7.
    slider->setNumberOfTickMarks(11);
    EXPECT_EQ(slider->tickMarkValue(0), 0);
    EXPECT_EQ(slider->tickMarkValue(3), 3);
    EXPECT_EQ(slider->tickMarkValue(10), 10);
    EXPECT_EQ(slider->closestTickMarkValueToValue(6.7), 7);
    // A single mark leaves no gap to divide the range by; it sits at (0 + 10) / 2 = 5.
    slider->setNumberOfTickMarks(1);
    EXPECT_EQ(slider->tickMarkValue(0), 5);
    // Without marks there is nothing to snap to, and the value comes back as it was. The height
    // also drops by 4 points.
    slider->setNumberOfTickMarks(0);
    EXPECT_EQ(slider->closestTickMarkValueToValue(6.7), 6.7);
    EXPECT_EQ(slider->intrinsicContentSize().height, 21);
    slider->setNumberOfTickMarks(3);
    EXPECT_EQ(slider->intrinsicContentSize().height, 25);
}

TEST_F(SliderTest, ADragSendsOnEveryChangeAndSnapsToTickMarksOnlyWhenAsked) {
    // The press at 0 and the second 3.3 leave the value as it was. The first drag and the release,
    // which moves the knob as well, send one action each. The tolerance allows for going from
    // value to point and back.
    mouse(*window, T::leftMouseDown, at(0));
    mouse(*window, T::leftMouseDragged, at(3.3));
    mouse(*window, T::leftMouseDragged, at(3.3));
    mouse(*window, T::leftMouseUp, at(6.6));
    ASSERT_EQ(target->values.size(), 2u) << "an unchanged value sends nothing";
    EXPECT_NEAR(target->values[0], 3.3, 0.05);
    EXPECT_NEAR(target->values[1], 6.6, 0.05);

    target->values.clear();
    slider->setNumberOfTickMarks(11);
    slider->setAllowsTickMarkValuesOnly(true);
    // A press on the track moves the knob there.
    click(*window, at(2.2));
    EXPECT_EQ(target->values, std::vector<double>{2});
}

TEST_F(SliderTest, ASliderThatIsNotContinuousSendsOnceAtTheRelease) {
    slider->setContinuous(false);
    mouse(*window, T::leftMouseDown, at(0));
    mouse(*window, T::leftMouseDragged, at(4));
    mouse(*window, T::leftMouseDragged, at(5));
    EXPECT_TRUE(target->values.empty());
    // The release does not change the value the last drag gave, yet it sends: the one action is
    // due here and carries the final value.
    mouse(*window, T::leftMouseUp, at(5));
    ASSERT_EQ(target->values.size(), 1u);
    EXPECT_NEAR(target->values[0], 5, 0.05);
}

TEST_F(SliderTest, ArrowKeysStepByATickMarkOrATwentieth) {
    window->makeFirstResponder(slider);
    // Without tick marks a step is a twentieth of the range: 10 / 20 = 0.5.
    keyDown(*window, rightArrowKey);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.5);
    // Six marks lie 10 / 5 = 2 apart. From 0.5 the next key lands on the mark 2, not on 2.5.
    slider->setNumberOfTickMarks(6);
    slider->setAllowsTickMarkValuesOnly(true);
    keyDown(*window, upArrowKey);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 2);
    keyDown(*window, leftArrowKey);
    // The key before this one already reached 0, so this one sends nothing either: five keys,
    // three values.
    keyDown(*window, downArrowKey);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 0);
    keyDown(*window, leftArrowKey); // at the minimum: nothing changes, nothing is sent
    EXPECT_EQ(target->values, (std::vector<double>{0.5, 2, 0}));
}

class PopUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_shared<NSWindow>(CGRect(100, 300, 300, 100), NSWindowStyle::titled);
        popUp = std::make_shared<NSPopUpButton>(CGRect(20, 40, 200, 21));
        popUp->setTarget(target);
        popUp->setAction(Selector("popped:", &Target::popped));
        // With automatic enabling, AppKit works out the enabled state itself and could undo the
        // setEnabled(false) below.
        popUp->setAutoenablesItems(false);
        // Rows 1 and 3 share a title, so the tests tell choices apart by index.
        popUp->addItems({"Never", "Every minute", "Every hour", "Every minute"});
        popUp->item(2)->setEnabled(false);
        window->contentView()->addSubview(popUp);
        window->makeKeyAndOrderFront();
    }
    // Usable only while the list is open, as it dereferences listWindow; row depends on it too.
    NSWindow& list() { return *popUp->listWindow(); }
    // The middle of row i of the open list, in the list window's coordinates.
    CGPoint row(int i) {
        // Window coordinates run upward, so rows are counted down from the height: 4 points of
        // margin, 20 for each row before, 10 to the middle. Row 2 is 4 + 40 + 10 = 54 points below
        // the top.
        const CGFloat h = list().frame().size.height;
        return CGPoint{30, h - 4 - 20 * i - 10};
    }

    std::shared_ptr<Target> target = std::make_shared<Target>();
    std::shared_ptr<NSWindow> window;
    std::shared_ptr<NSPopUpButton> popUp;
};

TEST_F(PopUpTest, SelectionFollowsTheItemsAndIndexesOutsideSelectNothing) {
    EXPECT_EQ(popUp->indexOfSelectedItem(), 0) << "the first item added is selected";
    EXPECT_EQ(popUp->numberOfItems(), 4) << "equal titles are kept, each its own item";
    popUp->selectItem(2);
    EXPECT_EQ(popUp->titleOfSelectedItem(), "Every hour") << "code may select a disabled item";
    // One past the last index. Like -1 it clears the selection instead of keeping the old one.
    popUp->selectItem(4);
    EXPECT_EQ(popUp->indexOfSelectedItem(), -1);
    EXPECT_EQ(popUp->titleOfSelectedItem(), "");
    popUp->selectItem(-1);
    EXPECT_EQ(popUp->selectedItem(), nullptr);
    popUp->removeAllItems();
    EXPECT_EQ(popUp->indexOfSelectedItem(), -1);
    EXPECT_TRUE(target->chosen.empty());
}

TEST_F(PopUpTest, AClickOpensTheListAndAClickOnAnEnabledRowChoosesIt) {
    clickView(*popUp);
    ASSERT_TRUE(popUp->isListOpen());
    EXPECT_EQ(list().level(), NSWindowLevels::popUpMenu);
    EXPECT_TRUE(list().isKeyWindow());
    // The selected row lies over the button.
    const CGRect button = popUp->convertRect(popUp->bounds(), nullptr);
    // A screen height, the window's origin plus a point inside it, since the list is a window of
    // its own: 300 + 40 + 10.5 = 350.5, with 10.5 as half the button's height.
    const CGFloat buttonMiddle = window->frame().origin.y + button.origin.y + 10.5;
    EXPECT_NEAR(list().frame().origin.y + row(0).y, buttonMiddle, 1);

    click(list(), row(2)); // disabled: nothing happens
    EXPECT_TRUE(popUp->isListOpen());
    click(list(), row(1));
    EXPECT_FALSE(popUp->isListOpen());
    EXPECT_EQ(popUp->indexOfSelectedItem(), 1);
    EXPECT_EQ(target->chosen, std::vector<std::int64_t>{1});
    EXPECT_TRUE(window->isKeyWindow());
}

TEST_F(PopUpTest, EscapeOrAPressOutsideClosesTheListWithoutAChoice) {
    clickView(*popUp);
    keyDown(list(), "\x1b");
    EXPECT_FALSE(popUp->isListOpen());
    clickView(*popUp);
    // Negative coordinates lie outside the list, to its lower left, although the event is sent to
    // the list's window.
    mouse(list(), T::leftMouseDown, CGPoint{-40, -40});
    EXPECT_FALSE(popUp->isListOpen());
    EXPECT_TRUE(target->chosen.empty());
    EXPECT_EQ(popUp->indexOfSelectedItem(), 0);
}

TEST_F(PopUpTest, SpaceOpensTheListAndTheArrowsSkipDisabledRowsToReturn) {
    window->makeFirstResponder(popUp);
    keyDown(*window, " ");
    ASSERT_TRUE(popUp->isListOpen());
    EXPECT_EQ(popUp->highlightedRow(), 0);
    // The first key goes from 0 to 1 and the second over row 2 to 3. A third finds no row below
    // and does not wrap round. Up passes row 2 again, so Return chooses 1.
    keyDown(list(), downArrowKey);
    keyDown(list(), downArrowKey);
    EXPECT_EQ(popUp->highlightedRow(), 3) << "the disabled row is passed over";
    keyDown(list(), downArrowKey);
    EXPECT_EQ(popUp->highlightedRow(), 3);
    keyDown(list(), upArrowKey);
    keyDown(list(), "\r");
    EXPECT_EQ(target->chosen, std::vector<std::int64_t>{1});
}

TEST_F(PopUpTest, ThePressThatOpensTheListChoosesOnlyAfterAMoveToAnotherRow) {
    // The list opens at the press already, so list() and row can be used before the button is
    // released.
    mouse(*window, T::leftMouseDown, centreOf(*popUp));
    ASSERT_TRUE(popUp->isListOpen());
    mouse(list(), T::leftMouseUp, row(0)); // the opening release on the selected row
    EXPECT_TRUE(popUp->isListOpen());
    click(list(), row(0)); // choosing the selected item again sends too
    EXPECT_EQ(target->chosen, std::vector<std::int64_t>{0});

    mouse(*window, T::leftMouseDown, centreOf(*popUp));
    // Dragging to another row makes the release a choice, so a single press, drag and release
    // picks row 3.
    mouse(list(), T::leftMouseDragged, row(3));
    mouse(list(), T::leftMouseUp, row(3));
    EXPECT_EQ(target->chosen, (std::vector<std::int64_t>{0, 3}));
}

} // namespace
} // namespace plat
