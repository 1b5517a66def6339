// Editing text fields with keys and the mouse: steps by characters (emoji sequences count as
// one), selections, the delegate's calls and the placeholder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/graphics/FontMachinery.hpp"
#include "support/AppKitEvents.hpp"
#include "support/NoNewThreads.hpp"

namespace plat {
namespace {

using namespace floxwyn::testsupport;

// Keeps one ordered log of the delegate's calls, so a test can check their order as well as their
// number. A change entry holds the text as it stood when the delegate was called, which shows that
// the field had already taken the edit by then.
class Counting : public NSTextFieldDelegate {
public:
    void controlTextDidBeginEditing(const Notification&) override { log.push_back("begin"); }
    void controlTextDidChange(const Notification& n) override {
        // The cast is unchecked, so this delegate may only be given to objects that post an
        // NSTextField as the notification's object.
        log.push_back("change " + std::static_pointer_cast<NSTextField>(n.object)->stringValue());
    }
    void controlTextDidEndEditing(const Notification&) override { log.push_back("end"); }
    std::vector<std::string> log;
};

// A window with two fields, the first focused and ready for keys. The second gives the focus
// somewhere to go when Tab is pressed.
struct Form {
    std::shared_ptr<NSWindow> window =
        std::make_shared<NSWindow>(CGRect(0, 0, 300, 100), NSWindowStyle::titled);
    std::shared_ptr<NSTextField> field = std::make_shared<NSTextField>(CGRect(10, 40, 200, 22));
    std::shared_ptr<NSTextField> other = std::make_shared<NSTextField>(CGRect(10, 10, 200, 22));
    std::shared_ptr<Counting> delegate = std::make_shared<Counting>();
    Form() {
        window->contentView()->addSubview(field);
        window->contentView()->addSubview(other);
        window->makeKeyAndOrderFront();
        window->makeFirstResponder(field);
        // Set after the field took the focus, so the log starts empty: the "begin" of that first
        // focus reaches no delegate. The expected logs below rely on this order.
        field->setDelegate(delegate);
    }
    // Location and length count UTF-16 units, not characters or the bytes of the UTF-8 strings
    // used here.
    NSRange selection() const { return field->selectedRange(); }
};

// U+1F44D U+1F3FD, one character of four UTF-16 units.
const std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
// A family: four people joined by zero-width joiners, one character.
const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91"
                           "\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6";

// The text is 17 UTF-16 units long: a (1), thumb (4), family (11, four people of 2 units and 3
// joiners) and b (1). Each key must still cross or remove a whole sequence, as stopping inside one
// would leave broken characters.
TEST(TextField, TypingAndDeletingStepOverWholeEmojiSequences) {
    Form f;
    keyDown(*f.window, "a");
    keyDown(*f.window, thumb);
    keyDown(*f.window, family);
    keyDown(*f.window, "b");
    EXPECT_EQ(f.field->stringValue(), "a" + thumb + family + "b");
    // The caret goes from 17 to 16 over the b, then to 5 over the 11 units of the family.
    keyDown(*f.window, leftArrowKey);
    keyDown(*f.window, leftArrowKey);
    // Before the family: a (1) + thumb (4 units).
    EXPECT_EQ(f.selection(), (NSRange{5, 0}));
    // Backspace takes the 4 units before the caret, which moves from 5 to 1. The forward delete
    // then takes the 11 units after it and leaves the caret at 1.
    keyDown(*f.window, backspaceKey);
    EXPECT_EQ(f.field->stringValue(), "a" + family + "b");
    keyDown(*f.window, deleteKey);
    EXPECT_EQ(f.field->stringValue(), "ab");
    EXPECT_EQ(f.selection(), (NSRange{1, 0}));
    // One entry for each edit and none for the arrow keys. There is no "begin", because the
    // delegate came after the focus.
    EXPECT_EQ(f.delegate->log,
              (std::vector<std::string>{"change a", "change a" + thumb, "change a" + thumb + family,
                                        "change a" + thumb + family + "b",
                                        "change a" + family + "b", "change ab"}));
}

// With shift the caret's end of the selection moves while the other end stays. The steps build on
// each other, so each expected range depends on the text and caret the step before left.
TEST(TextField, ShiftArrowsHomeAndEndSelectAndTypingReplacesTheSelection) {
    Form f;
    typeText(*f.window, "hello");
    keyDown(*f.window, homeKey);
    EXPECT_EQ(f.selection(), (NSRange{0, 0}));
    keyDown(*f.window, rightArrowKey, flags(NSEventModifierFlags::shift));
    keyDown(*f.window, rightArrowKey, flags(NSEventModifierFlags::shift));
    EXPECT_EQ(f.selection(), (NSRange{0, 2}));
    // The J replaces the two selected units "he" and leaves the caret at 1. Shift-End then selects
    // from 1 to the end of the four units, which is {1, 3}.
    keyDown(*f.window, "J");
    EXPECT_EQ(f.field->stringValue(), "Jllo");
    keyDown(*f.window, endKey, flags(NSEventModifierFlags::shift));
    EXPECT_EQ(f.selection(), (NSRange{1, 3}));
    keyDown(*f.window, leftArrowKey);
    EXPECT_EQ(f.selection(), (NSRange{1, 0})) << "a plain arrow collapses to the selection's start";
    // Command-A selects the whole text wherever the caret is, and one backspace then removes all
    // of it.
    keyDown(*f.window, "a", flags(NSEventModifierFlags::command));
    EXPECT_EQ(f.selection(), (NSRange{0, 4}));
    keyDown(*f.window, backspaceKey);
    EXPECT_EQ(f.field->stringValue(), "");
}

TEST(TextField, TheMousePlacesTheCaretAndDragsSelect) {
    Form f;
    f.field->setStringValue("wide enough text");
    // The form has already focused the field. Dropping the focus here makes the press below
    // responsible for bringing it back.
    f.window->makeFirstResponder(nullptr);
    // A press left of the text puts the caret before it, one far right after it.
    const CGRect r = f.field->convertRect(f.field->bounds(), nullptr);
    // Points are in window coordinates, because the rectangle was converted to nullptr. Both lie
    // at half the field's height, 1 point inside the left edge and 2 inside the right.
    const CGPoint left{r.origin.x + 1, r.origin.y + r.size.height / 2};
    const CGPoint right{r.origin.x + r.size.width - 2, left.y};
    using T = NSEvent::EventType;
    mouse(*f.window, T::leftMouseDown, left);
    EXPECT_EQ(f.window->firstResponder(), f.field);
    EXPECT_EQ(f.selection(), (NSRange{0, 0}));
    // The press fixed one end at 0 and the drag carries the other past the last of the 16 units,
    // where it stops at the text's end.
    mouse(*f.window, T::leftMouseDragged, right);
    mouse(*f.window, T::leftMouseUp, right);
    EXPECT_EQ(f.selection(), (NSRange{0, 16}));
    // A double click selects a word.
    mouse(*f.window, T::leftMouseDown, left, {}, 2);
    mouse(*f.window, T::leftMouseUp, left, {}, 2);
    // The word under the pointer is "wide", units 0 to 4, without the space after it.
    EXPECT_EQ(f.selection(), (NSRange{0, 4}));
}

// Losing the focus ends the editing even when nothing was typed, so the log holds a lone "end"
// before the "begin" of the next focus.
TEST(TextField, EditingBeginsAndEndsWithTheFocus) {
    Form f;
    keyDown(*f.window, "\t");
    EXPECT_EQ(f.window->firstResponder(), f.other);
    EXPECT_EQ(f.delegate->log, (std::vector<std::string>{"end"}));
    f.window->makeFirstResponder(f.field);
    EXPECT_EQ(f.delegate->log.back(), "begin");
    // Setting the text from code calls nobody.
    f.field->setStringValue("quiet");
    // Still just "end" and "begin": the text set from code added no "change" entry.
    EXPECT_EQ(f.delegate->log.size(), 2u);
}

TEST(TextField, LabelsCanBeSelectedButNotChanged) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 200, 50), NSWindowStyle::titled);
    auto label = NSTextField::labelWithString("fixed");
    label->setSelectable(true);
    window->contentView()->addSubview(label);
    window->makeKeyAndOrderFront();
    // A selectable label takes the focus when asked. Without this the key below would not reach
    // it, and the unchanged text would prove nothing.
    ASSERT_TRUE(window->makeFirstResponder(label));
    keyDown(*window, "x");
    EXPECT_EQ(label->stringValue(), "fixed");
    // Being selectable does not put the label among the views that Tab visits, and a label that is
    // not selectable refuses the focus altogether.
    EXPECT_FALSE(label->canBecomeKeyView());
    EXPECT_FALSE(NSTextField::labelWithString("plain")->acceptsFirstResponder());
}

TEST(TextField, BezelsAddInsetsAndTheBaselineFollows) {
    auto label = NSTextField::labelWithString("Abc");
    auto field = NSTextField::withString("Abc");
    const CGSize l = label->intrinsicContentSize();
    const CGSize f = field->intrinsicContentSize();
    EXPECT_EQ(f.width, l.width + 4);
    EXPECT_EQ(f.height, l.height + 6);
    // The bezel's 6 points of height are split above and below the text, so the baseline moves
    // down by about 3. The tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(field->firstBaselineOffsetFromTop() - label->firstBaselineOffsetFromTop(), 3, 1);
    // A field made from a string starts at its natural size, bezel included.
    EXPECT_EQ(field->frame().size, f);
}

// A label given its font while threads can be made is laid out later, when none can (a program
// whose start took the rest of its address space), without pango's threads for its font: it
// was matched when the label got it.
TEST(TextFieldDeathTest, ALabelGivenItsFontEarlyIsLaidOutWhenNoThreadCanBeMade) {
    // The threadsafe style runs the test program again for the child, so the statement starts in a
    // fresh process, not in a fork of one that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The order inside matters: the font machinery starts and the font is set before threads are
    // forbidden, and both measurements come after. Status 2 means that a size was wrong, and "^$"
    // demands that nothing was written to stderr. _Exit leaves without running exit handlers or
    // static destructors.
    EXPECT_EXIT(
        {
            stopCleanlyWhenGLibRunsOut();
            startFontMachinery();
            auto label = std::make_shared<NSTextField>();
            label->setBezeled(false);
            label->setFont(NSFont::monospacedDigitSystemFont(20));
            floxwyn::testing::forbidNewThreads();
            const CGSize empty = label->intrinsicContentSize();
            label->setStringValue("12.5 secs");
            const CGSize filled = label->intrinsicContentSize();
            std::_Exit(empty.height >= 20 && filled.width > empty.width ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "^$");
}

} // namespace
} // namespace plat
