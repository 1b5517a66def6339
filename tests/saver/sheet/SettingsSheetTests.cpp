// The settings sheet in process: the labelled controls, the form layout, the generic page with
// one line of every kind, and the sheet over a test parent window (pop-up, pages, OK, Cancel,
// keys, Donate).

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/appkit/NSPopUpButton.hpp"
#include "platform/appkit/NSScreen.hpp"
#include "platform/appkit/NSScrollView.hpp"
#include "platform/appkit/NSTextView.hpp"
#include "platform/appkit/NSWorkspace.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/brain/BrainTestSupport.hpp"
#include "saver/brain/SaversBrain.hpp"
#include "saver/canvas/MatrixAnimatorCanvasView.hpp"
#include "saver/canvas/Repertory.hpp"
#include "saver/host/SaverWrapperView.hpp"
#include "saver/savers/grid/GridAnimatorTestSupport.hpp"
#include "saver/savers/rain/MatrixAnimator_PatternsInTheRain.hpp"
#include "saver/settings/ScreenSaverDefaultsAccessor.hpp"
#include "saver/sheet/LabeledArraySliders.hpp"
#include "saver/sheet/LabeledSliders.hpp"
#include "saver/sheet/LabeledStackView.hpp"
#include "saver/sheet/RangeSliders.hpp"
#include "saver/sheet/SaverSettingsWoller.hpp"
#include "saver/sheet/ScreenSaverUpdateManager.hpp"
#include "saver/sheet/SettingsDataVoller.hpp"
#include "saver/sheet/WombrelCheckbox.hpp"
#include "support/AppKitEvents.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"
#include "tolvane/system/UserDefaultsTolvane.hpp"

namespace floxwyn {
namespace {

using namespace floxwyn::testsupport;
using namespace floxwyn::testing;
using plat::CGFloat;
using plat::CGRect;
using LT = SettingsLineType;

// Moves a slider as the user would: the value, then the slider's action.
void userMoves(plat::NSSlider& slider, double value) {
    // Goes through the slider's user path, so the owning control rounds the value, refreshes its
    // label and calls its delegate. Setting a value from code, as with setValue or
    // setIntegerValue, changes the control without such a call, which is why the tests keep the
    // two apart.
    slider.userSetValue(value);
}

// One recorder stands in for the delegates of all these controls. Because they share a single log,
// a test can attach several controls to it and check the order and the number of calls across
// them.
struct Calls final : LabeledIntSliderDelegate,
                     LabeledDoubleSliderPairDelegate,
                     LabeledIntSliderPairDelegate,
                     RangeIntSliderDelegate,
                     LabeledArraySliderDelegate,
                     LabeledArraySliderPairDelegate,
                     WombrelCheckboxPairDelegate {
    // Entries are in call order, each a short word for the kind of control followed by the values
    // reported, such as "ipair 0 3".
    std::vector<std::string> log;
    void labeledIntSlider(LabeledIntSlider&, std::int64_t v) override {
        log.push_back("int " + std::to_string(v));
    }
    void labeledDoubleSliderPair(LabeledDoubleSliderPair&) override { log.push_back("dpair"); }
    void labeledIntSliderPair(LabeledIntSliderPair& s) override {
        // The callback hands over the control and no values, so they are read back from it. This
        // also shows that the pair already holds the new values when it calls its delegate.
        log.push_back("ipair " + std::to_string(s.value().first) + " " +
                      std::to_string(s.value().second));
    }
    void rangeIntSlider(RangeIntSlider&, RangeValue<std::int64_t> v) override {
        log.push_back("range " + std::to_string(v.min) + " " + std::to_string(v.max));
    }
    void labeledArraySlider(plat::NSView&, std::int64_t i) override {
        log.push_back("array " + std::to_string(i));
    }
    void labeledArraySliderPair(plat::NSView&, std::pair<std::int64_t, std::int64_t> i) override {
        log.push_back("apair " + std::to_string(i.first) + " " + std::to_string(i.second));
    }
    void wombrelCheckboxPair(WombrelCheckboxPair&, std::pair<bool, bool> v) override {
        // Both states go into one word, first box first, so an unticked first box and a ticked
        // second one read "boxes 01".
        log.push_back(std::string("boxes ") + (v.first ? "1" : "0") + (v.second ? "1" : "0"));
    }
};

TEST(LabelledControls, LabelsShowValuesAndSuffixesInTheCLocale) {
    // A locale with a decimal comma must not change the labels.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // The controls are built and labelled while the German numeric locale is active, since the
    // text is made at that moment. The checks can then wait until the C locale is back.
    auto single = LabeledIntSlider::make();
    single->setValueRange(ClosedRange<std::int64_t>(0, 10));
    single->setSuffix(" px");
    single->setValue(5);
    auto pair = LabeledIntSliderPair::make();
    pair->setValueRange(ClosedRange<std::int64_t>(0, 10));
    pair->setSuffix("%");
    pair->setValue({3, 7});
    auto doubles = LabeledDoubleSliderPair::make();
    doubles->setValueRange(ClosedRange<double>(0, 2));
    doubles->setValue({0.5, 1.7});
    auto triple = LabeledIntSliderTriple::make();
    triple->setValueRange(ClosedRange<std::int64_t>(0, 5));
    triple->setValue({1, 2, 3});
    auto range = RangeIntSlider::make();
    range->setSuffix("%");
    for (const auto& s : {range->slider1(), range->slider2()})
        s->setMaxValue(100);
    range->slider1()->setIntegerValue(10);
    range->slider2()->setIntegerValue(90);
    // The knobs were set on the inner sliders and not through the range control, so its labels
    // have to be refreshed by hand before they are read.
    range->uidateLabel();
    auto one = LabeledDoubleSlider::make();
    one->slider()->setMaxValue(10);
    one->slider()->setDoubleValue(2.25);
    one->uidateLabel();
    // setlocale returns null when the system lacks the locale, and then it has changed nothing, so
    // there is nothing to put back. The label checks still run, but in the locale that was active
    // before.
    if (previous)
        std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(single->valueLabel()->stringValue(), "5 px");
    EXPECT_EQ(pair->valueLabel()->stringValue(), "3 / 7%");
    EXPECT_EQ(doubles->valueLabel()->stringValue(), "0.5 / 1.7");
    EXPECT_EQ(triple->valueLabel()->stringValue(), "1 / 2 / 3");
    EXPECT_EQ(range->label1()->stringValue(), "10%");
    EXPECT_EQ(range->label2()->stringValue(), "90%");
    // 2.25 is exact in binary and lies halfway between 2.2 and 2.3. printf breaks such a tie
    // towards the even digit, which gives 2.2 where rounding half up would give 2.3.
    EXPECT_EQ(one->label()->stringValue(), "2.2") << "rounded as printf's %.1f rounds";
}

TEST(LabelledControls, ElevenPositionsOrFewerSnapToTickMarks) {
    // The bounds are inclusive, so the number of positions is upper - lower + 1. From 1 to 11
    // there are 11, the largest count here that still gets ticks; from 1 to 12 there are 12, which
    // gives none and a free knob; from 0 to 0 a single tick remains.
    struct Case {
        std::int64_t lower, upper, ticks;
        bool snaps;
    };
    for (const Case c : {Case{1, 11, 11, true}, Case{1, 12, 0, false}, Case{0, 0, 1, true}}) {
        auto slider = LabeledIntSlider::make();
        slider->setValueRange(ClosedRange<std::int64_t>(c.lower, c.upper));
        // The upper bound differs in each case, so it is enough to tell from a failure message
        // which case broke.
        EXPECT_EQ(slider->sliders()[0]->numberOfTickMarks(), c.ticks) << c.upper;
        EXPECT_EQ(slider->sliders()[0]->allowsTickMarkValuesOnly(), c.snaps) << c.upper;
    }
}

TEST(LabelledControls, AUserMovementCallsTheDelegateOnceAndCodeNever) {
    auto calls = std::make_shared<Calls>();
    auto single = LabeledIntSlider::make();
    single->setValueRange(ClosedRange<std::int64_t>(0, 10));
    // The delegate is attached before setValue, so a call made by a change from code would show up
    // in the log.
    single->setDelegate(calls);
    single->setValue(4);
    EXPECT_TRUE(calls->log.empty());
    EXPECT_EQ(single->valueLabel()->stringValue(), "4");
    // 6.8 lies between two whole positions. The control rounds it to 7 before it reports and
    // before it writes the label, so both show the same number.
    userMoves(*single->sliders()[0], 6.8);
    EXPECT_EQ(calls->log, std::vector<std::string>{"int 7"});
    EXPECT_EQ(single->valueLabel()->stringValue(), "7");

    auto pair = LabeledIntSliderPair::make();
    pair->setValueRange(ClosedRange<std::int64_t>(0, 10));
    pair->setDelegate(calls);
    // Moving the second knob reports both values, with the first still at 0. The log is shared
    // with the single slider above, so a size of 2 also proves that neither control called twice.
    userMoves(*pair->sliders()[1], 3);
    EXPECT_EQ(calls->log.back(), "ipair 0 3");
    EXPECT_EQ(calls->log.size(), 2u);
}

TEST(LabelledControls, ARangeSliderDragsTheOtherKnobAlong) {
    auto calls = std::make_shared<Calls>();
    auto range = RangeIntSlider::make();
    range->setDelegate(calls);
    for (const auto& s : {range->slider1(), range->slider2()})
        s->setMaxValue(100);
    range->slider1()->setIntegerValue(20);
    range->slider2()->setIntegerValue(40);
    // The lower knob goes to 60, past the upper one at 40, and pulls it up to 60. The next move
    // takes the upper knob to 10, below the lower one at 60, and pulls that down, so min never
    // ends above max after a drag.
    userMoves(*range->slider1(), 60);
    EXPECT_EQ(range->slider2()->integerValue(), 60);
    userMoves(*range->slider2(), 10);
    EXPECT_EQ(range->slider1()->integerValue(), 10);
    // One entry for each drag: the knob that is pulled along causes no report of its own, and the
    // report comes after both knobs have moved. The two setIntegerValue calls before the drags
    // left no entry either.
    EXPECT_EQ(calls->log, (std::vector<std::string>{"range 60 60", "range 10 10"}));
    EXPECT_EQ(range->label1()->stringValue(), "10");
}

TEST(LabelledControls, ArraySlidersShowTitlesAndReportIndexes) {
    auto calls = std::make_shared<Calls>();
    auto slider = LabeledArraySlider<std::int64_t>::make();
    slider->setDelegate(calls);
    // The slider runs over the indexes of the entries and not over their values: three entries
    // give positions 0 to 2, hence three ticks and a maximum of 2, whatever the values 10, 20 and
    // 30 are.
    slider->setElements({{10, "small"}, {20, "medium"}, {30, "large"}});
    EXPECT_EQ(slider->sliders()[0]->numberOfTickMarks(), 3);
    EXPECT_EQ(slider->sliders()[0]->maxValue(), 2);
    slider->setSelectedElementIndex(2);
    EXPECT_EQ(slider->valueLabel()->stringValue(), "large");
    EXPECT_TRUE(calls->log.empty());
    // 1.2 rounds to index 1, so the label reads "medium" and the delegate gets the index 1, not
    // the value 20.
    userMoves(*slider->sliders()[0], 1.2);
    EXPECT_EQ(slider->valueLabel()->stringValue(), "medium");
    auto pair = LabeledArraySliderPair<std::int64_t>::make();
    pair->setDelegate(calls);
    pair->setElements({{10, "small"}, {20, "medium"}, {30, "large"}});
    pair->setSelectedElementIndexes({0, 2});
    EXPECT_EQ(pair->valueLabel()->stringValue(), "small / large");
    // The sliders of this pair count from zero, so slider1 is the second one. It moves from index
    // 2 to 0 while the first stays at 0, which is why the log reads "apair 0 0". In RangeIntSlider
    // the same name means the lower knob.
    userMoves(*pair->slider1(), 0);
    EXPECT_EQ(calls->log, (std::vector<std::string>{"array 1", "apair 0 0"}));
}

TEST(LabelledControls, ACheckboxPairTitlesItsBoxesAndReportsBoth) {
    auto calls = std::make_shared<Calls>();
    auto pair = WombrelCheckboxPair::make();
    pair->setDelegate(calls);
    // Titles are given bare and the control adds the colon, so a title that already had one would
    // show two.
    pair->setTitles({"Size", "Shape"});
    EXPECT_EQ(pair->button0()->title(), "Size:");
    EXPECT_EQ(pair->button1()->title(), "Shape:");
    pair->setValueArray({true, false});
    EXPECT_TRUE(calls->log.empty());
    // The click turns the second box on while the first was already on from setValueArray. The
    // report carries both states, not just the one that changed.
    pair->button1()->performClick();
    EXPECT_EQ(calls->log, std::vector<std::string>{"boxes 11"});
    auto box = WombrelCheckbox::make();
    box->setValue(true);
    EXPECT_EQ(box->button()->state(), plat::NSControlStateValueOn);
    // The form lines up a row's label with its control by this offset from the top, so changing it
    // shifts the box against its label.
    EXPECT_EQ(box->firstBaselineOffsetFromTop(), 12);
}

TEST(LabelledControlsDeathTest, BoundsAndTitlesThatBreakTheRulesStop) {
    // Each statement runs in a child process that has to die with a message matching the pattern,
    // so the abort does not take the test program down.
    EXPECT_DEATH(ClosedRange<std::int64_t>(5, 4), "lowerBound");
    EXPECT_DEATH(WombrelCheckboxPair::make()->setTitles({"One"}), "two titles");
    // Without elements there is no entry for the selected index, so asking for the label stops the
    // program. setElements has to come before anything that needs the title.
    EXPECT_DEATH(LabeledArraySlider<float>::make()->uidateLabel(), "no entry");
}

// The form: one frame dump after layout.
TEST(LabeledStackViewLayout, LabelsRightAlignedAndEachRowTiedToItsControl) {
    // Five controls of different widths, one for each row, cover all four glue sides. The list is
    // the widest at 300 and so sets the width of the column; the others have to be narrower, or
    // their alignment inside it could not be seen.
    auto field = std::make_shared<plat::NSTextField>();
    tz::disableAutoresizingMasks(*field);
    auto narrow = LabeledIntSlider::make();
    tz::disableAutoresizingMasks(*narrow);
    tz::tzbConstrainWidth(*narrow, 150);
    auto centred = WombrelCheckbox::make();
    tz::disableAutoresizingMasks(*centred);
    tz::tzbConstrainWidth(*centred, 100);
    auto list = tzmac::MultiSelectView::make({});
    tz::disableAutoresizingMasks(*list);
    // The fixed size makes the expected column width exactly 300, independent of fonts. The list
    // also stands in for controls whose row is aligned by the top edge instead of a text baseline.
    tz::tzbConstrainSize(*list, plat::CGSize(300, 120));
    auto right = std::make_shared<plat::NSPopUpButton>();
    tz::disableAutoresizingMasks(*right);
    right->addItem("One");
    auto stack = LabeledStackView::make(
        {LabeledStackViewElement(list, "A much longer label:", GlueSide::both),
         LabeledStackViewElement(narrow, "Left:", GlueSide::left),
         LabeledStackViewElement(centred, "", GlueSide::none),
         LabeledStackViewElement(right, "Right:", GlueSide::right),
         LabeledStackViewElement(field, "Text:", GlueSide::both)},
        5, 11);
    auto window =
        std::make_shared<plat::NSWindow>(CGRect(0, 0, 700, 500), plat::NSWindowStyle::titled);
    window->contentView()->addSubview(stack);
    // Two edges are pinned and the other two left open, so the stack takes the size its content
    // asks for and the frames below come from its own constraints, not from the window.
    tz::tzbPlace(*window->contentView(), stack, tz::PlaceInsets{0, 0, std::nullopt, std::nullopt});
    window->layoutIfNeeded();

    const auto& labels = stack->labelsContainer()->subviews();
    // The row with an empty title still gets a label. That keeps the labels and the controls in
    // step, so the same index can be used for both.
    ASSERT_EQ(labels.size(), 5u);
    // Labels and controls sit in different containers with coordinates of their own. Frames can be
    // compared only after conversion to the stack.
    auto inStack = [&](const plat::NSViewRef& v) {
        return v->convertRect(v->bounds(), stack.get());
    };
    // The label column is as wide as its longest text needs, and the other labels are pushed to
    // its right edge, next to the controls.
    CGFloat widest = 0;
    for (const auto& label : labels)
        widest = std::max(widest, label->intrinsicContentSize().width);
    EXPECT_NEAR(stack->labelsContainer()->frame().size.width, widest, 0.5);
    for (const auto& label : labels)
        EXPECT_EQ(inStack(label).maxX(), stack->labelsContainer()->frame().size.width);
    const CGRect column = inStack(stack->viewsContainer());
    // The 5 passed to make is the gap between the two columns; the 11 after it is the gap between
    // rows.
    EXPECT_NEAR(column.origin.x, widest + 5, 0.5);
    EXPECT_EQ(column.size.width, 300);
    EXPECT_EQ(inStack(narrow).origin.x, column.origin.x) << "left";
    EXPECT_NEAR(inStack(centred).midX(), column.midX(), 0.5) << "none";
    EXPECT_EQ(inStack(right).maxX(), column.maxX()) << "right";
    EXPECT_EQ(inStack(field).size.width, column.size.width) << "both";
    // Rows 11 points apart, top to bottom (stack coordinates are y up).
    const std::vector<plat::NSViewRef> rows{list, narrow, centred, right, field};
    // With y growing upwards, origin.y is the bottom of the upper row and maxY the top of the one
    // below it, so their difference is the free space between the two.
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_NEAR(inStack(rows[i - 1]).origin.y - inStack(rows[i]).maxY(), 11, 0.5) << i;
    // Tops for the list; baselines for the others, one point off for the field.
    EXPECT_EQ(inStack(labels[0]).maxY(), inStack(list).maxY());
    // The offset counts downwards from the top edge, so it is subtracted from maxY to get a height
    // in the stack's upward coordinates.
    auto baseline = [&](const plat::NSViewRef& v) {
        return inStack(v).maxY() - v->firstBaselineOffsetFromTop();
    };
    EXPECT_NEAR(baseline(labels[1]), baseline(narrow), 0.5);
    EXPECT_NEAR(baseline(labels[3]), baseline(right), 0.5);
    // The label's baseline lies one point lower than the field's. The blank label in row 2 has no
    // text to line up and is left out of these checks.
    EXPECT_NEAR(baseline(labels[4]), baseline(field) - 1, 0.5);
    EXPECT_FALSE(stack->hasAmbiguousLayout());
}

// A saver of the tests with one line of every kind.
class AllKindsDescription final : public ScreenSaverDescription {
public:
    // The code is the key to everything else: the pop-up title is looked up as
    // "SaverName_AllKinds" and the stored values carry the prefix "ssld_AllKinds_". No English
    // text exists for the name, so the key itself is shown.
    AllKindsDescription()
        : ScreenSaverDescription("AllKinds") {}
    std::vector<SettingsLine> settingsLines(const emojis::EmojiManagers&) const override {
        return allKindsLines();
    }
    using ScreenSaverDescription::viewFactory;
    // The using-declaration above keeps the base class's other overloads of viewFactory callable
    // on this type; this override alone would hide them.
    CanvasViewRef viewFactory(const CanvasViewDescription& d,
                              const emojis::EmojiManagers& emojiManagers,
                              const SaverSettingsLinesData&, bool) const override {
        const CGRect frame(plat::CGPoint::zero, d.size);
        return CanvasView::make<CountingCanvas>(frame, d.canvasViewType, "AllKinds", emojiManagers,
                                                std::make_shared<plat::NSView>(frame));
    }

    // The order is part of the tests' contract: the sheet makes one row for each line in this
    // order, and the tests expect 17 rows, "ipop" as label 0 and the untitled "double" as label
    // 11. Add new lines at the end, or adjust those numbers.
    static std::vector<SettingsLine> allKindsLines() {
        const std::string p = "AllKinds";
        std::vector<SettingsLine> lines;
        lines.emplace_back(p, "ipop", LT::popUpButton_IntBacked, [](SettingsLine& l) {
            // The flag on "Two" turns its item off in the pop-up. The default is the value 3,
            // which is index 2, so a mix-up of value and index would show.
            l.popUpButton_IntBacked_values = {
                {1, "One", false}, {2, "Two", true}, {3, "Three", false}};
            l.popUpButton_IntBacked_defaultValue = 3;
        });
        lines.emplace_back(p, "spop", LT::popUpButton_StringBacked, [](SettingsLine& l) {
            // Without a default value, the first entry is shown while nothing is stored.
            l.popUpButton_StringBacked_values = {{"a", "A", false}, {"b", "B", false}};
        });
        lines.emplace_back(p, "list", LT::multiSelect, [](SettingsLine& l) {
            l.multiSelect_entries = {{"x", false, plat::NSAttributedString("X"), false},
                                     {"y", false, plat::NSAttributedString("Y"), true},
                                     {"z", false, plat::NSAttributedString("Z"), false}};
            l.width = 200;
            l.height = 80;
            // Glued left, it keeps its own width beside the wider rows.
            l.glueSide = GlueSide::left;
        });
        lines.emplace_back(p, "box", LT::checkboxBool);
        lines.emplace_back(p, "boxes", LT::checkboxBoolPair, [](SettingsLine& l) {
            l.titles = {"Size", "Shape"};
        });
        lines.emplace_back(p, "apair", LT::slider_ArrayIntBackedPair, [](SettingsLine& l) {
            // The values start at 5 so that none equals its index. The default 6 is a value as
            // well and selects index 1 for both halves of the pair, which then reads "six / six".
            l.intArrayBacked_values = {{5, "five"}, {6, "six"}, {7, "seven"}};
            l.intArrayBacked_defaultValue = 6;
        });
        lines.emplace_back(p, "aint", LT::slider_ArrayIntBacked, [](SettingsLine& l) {
            l.intArrayBacked_values = {{5, "five"}, {6, "six"}};
        });
        lines.emplace_back(p, "afloat", LT::slider_ArrayFloatBacked, [](SettingsLine& l) {
            // 0.25 is exact in both float and double, so a stored double finds its float entry by
            // plain comparison. 0.1f differs from the double 0.1.
            l.floatArrayBacked_values = {{0.1f, "tenth"}, {0.25f, "quarter"}};
        });
        // There is no default here on purpose of the checks below: the sheet then falls back to 1,
        // shown as "1 px".
        lines.emplace_back(p, "int", LT::slider_Int, [](SettingsLine& l) {
            l.slider_Int_minValue = 0;
            l.slider_Int_maxValue = 10;
            l.suffix = " px";
        });
        lines.emplace_back(p, "ipair", LT::slider_IntPair, [](SettingsLine& l) {
            // One default serves both halves, so the pair starts as "4 / 4"; the triple below
            // repeats its 2 three times in the same way.
            l.slider_Int_minValue = 0;
            l.slider_Int_maxValue = 10;
            l.slider_Int_defaultValue = 4;
        });
        lines.emplace_back(p, "itriple", LT::slider_IntTriple, [](SettingsLine& l) {
            l.slider_Int_maxValue = 9;
            l.slider_Int_defaultValue = 2;
        });
        // The title is hidden but the row stays, with an empty label in the label column.
        lines.emplace_back(p, "double", LT::slider_Double, [](SettingsLine& l) {
            l.slider_Double_maxValue = 5;
            l.hiddenTitle = true;
        });
        lines.emplace_back(p, "dpair", LT::slider_DoublePair,
                           [](SettingsLine& l) { l.slider_Double_maxValue = 5; });
        lines.emplace_back(p, "irange", LT::rangeSlider_Int, [](SettingsLine& l) {
            // A range line has one default for each end and stores them under two keys, the line's
            // key followed by 1 and 2.
            l.slider_Int_maxValue = 50;
            l.slider_Int_defaultValue = 10;
            l.slider_Int_defaultValue2 = 20;
        });
        lines.emplace_back(p, "drange", LT::rangeSlider_Double,
                           [](SettingsLine& l) { l.slider_Double_maxValue = 5; });
        lines.emplace_back(p, "text", LT::textView,
                           [](SettingsLine& l) { l.textView_DefaultValue = "hello"; });
        lines.emplace_back(p, "field", LT::textField);
        return lines;
    }
};

// Each test stores its settings first, then calls openSheet and works through page(), rowAs and
// choose. The page reads the stored values when it is made, so anything written to the defaults
// later would not reach its controls.
class SettingsSheetTest : public BrainTest {
protected:
    void SetUp() override {
        BrainTest::SetUp();
        // The base may have skipped or failed. Returning here keeps the workspace opener untouched
        // in that case.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The real English texts.
        const auto strings = std::filesystem::path(FLOXWYN_EMOJIS_RESOURCE_BUNDLE).parent_path() /
                             "en.lproj" / "Localizable.strings";
        // Binary mode keeps the bytes as they are. The texts go into the scratch bundle, so the
        // sheet shows "OK" and "Donate…" as in the real bundle, while the savers of the tests
        // appear under their bare keys.
        std::ifstream in(strings, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        scratch.write("Floxwyn_Nimb.saver/Contents/Resources/en.lproj/Localizable.strings",
                      text.str());
        // Addresses are recorded instead of opened, and true reports success to the caller. The
        // lambda holds this fixture, so the old opener has to be back before the fixture goes
        // away.
        previousOpener = plat::NSWorkspace::setOpener([this](const plat::URL& url) {
            opened.push_back(url.absoluteString());
            return true;
        });
    }
    void TearDown() override {
        // A skipped SetUp never replaced the opener, so putting previousOpener back would install
        // an empty one.
        if (!IsSkipped())
            plat::NSWorkspace::setOpener(previousOpener);
        BrainTest::TearDown();
    }

    // The brain with the test savers and AllKinds, or with the real savers; a parent window
    // with a view; the sheet on it.
    void openSheet(bool realSavers = false, CGRect parentFrame = CGRect(0, 0, 900, 700)) {
        if (realSavers) {
            startBrain();
        } else {
            auto& brain = startBrainWithTestSavers();
            // Registered before the sheet opens, so that AllKinds is among the savers the pop-up
            // lists.
            brain.repertory->registerWithDescription(std::make_shared<AllKindsDescription>());
        }
        openSheetOver(parentFrame);
    }
    // Another sheet of the same brain, over a new parent window.
    void openSheetOver(CGRect parentFrame) {
        // Replaces the parent of an earlier sheet. Tests that open several sheets end the old one
        // on its window before they come here.
        parent = showNewView(parentFrame);
        auto window = parent.view->configureSheet();
        ASSERT_TRUE(window);
        sheetWindow = window;
        // The handler runs once when this sheet ends and adds its answer to codes, which is never
        // cleared. An empty codes therefore means that no sheet has ended so far.
        parent.window->beginSheet(window,
                                  [this](plat::NSModalResponse code) { codes.push_back(code); });
        controller = std::dynamic_pointer_cast<SettingsVoller>(window->contentViewController());
        ASSERT_TRUE(controller);
        // Without this pass the frames the tests measure would not yet follow from the
        // constraints.
        window->layoutIfNeeded();
    }
    // The pop-up items follow the order of this list, so the index found here is also the item's
    // index in the pop-up. An unknown code gives -1.
    std::int64_t indexOf(const std::string& code) const {
        const auto& list = controller->shownScreenSaverDescriptions();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i]->code == code)
                return static_cast<std::int64_t>(i);
        return -1;
    }
    // selectItem alone does not tell the controller, so the action is called by hand, as a choice
    // in the menu would do. Choosing a different saver replaces the page: fetch rows and page data
    // again afterwards instead of keeping older references.
    void choose(const std::string& code) {
        controller->screenSaverCodePopUpButton()->selectItem(indexOf(code));
        controller->repertoryChangedAction(controller->screenSaverCodePopUpButton());
    }
    // Every layout pass the sheet has to run, run.
    void settle() {
        // A pass can make another one necessary, for example when a new page changes the sheet's
        // height. The limit of 8 ends the loop even if the layout never comes to rest.
        for (int i = 0; i < 8 && sheetWindow->needsLayout(); ++i)
            sheetWindow->layoutIfNeeded();
    }
    // Lines the layout logged: constraints it had to leave out.
    std::vector<std::string> layoutComplaints() const {
        std::vector<std::string> lines;
        for (const auto& entry : capture->entries())
            if (entry.category == "Layout")
                lines.push_back(entry.message);
        return lines;
    }
    std::shared_ptr<SettingsDataVoller> page() const { return controller->currentPage(); }
    // The bundle's shaders, for the real canvases that OK installs behind the sheet.
    void useRealShaders() {
        // Both tests that use this call it before openSheet, so the library is in place by the
        // time OK builds the new canvas.
        std::ifstream shaders(std::filesystem::path(FLOXWYN_NIMB_BUNDLE) / "Contents" /
                                  "Resources" / "default.metallib",
                              std::ios::binary);
        std::stringstream library;
        library << shaders.rdbuf();
        scratch.write("Floxwyn_Nimb.saver/Contents/Resources/default.metallib", library.str());
    }
    // lines() and lineViews run in parallel, so the index of the line with this code is also the
    // index of its control. A code without a line gives null.
    plat::NSViewRef row(const std::string& code) const {
        for (std::size_t i = 0; i < page()->lines().size(); ++i)
            if (page()->lines()[i].code() == code)
                return page()->lineViews[i];
        return nullptr;
    }
    template <class V>
    V& rowAs(const std::string& code) const {
        // ASSERT cannot be used in a function that returns a value, so this check only records the
        // failure, with the row's code to name it.
        auto* v = dynamic_cast<V*>(row(code).get());
        EXPECT_NE(v, nullptr) << code;
        return *v;
    }
    // Reads the bytes of the file and does not go through the defaults object, so it shows what is
    // on disk and not what is held in memory. A missing file gives an empty string.
    std::string storedFile() const {
        std::ifstream in(scratch.path() / "config/floxwyn/preferences/com.floxwyn.Nimb.plist",
                         std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    ShownView parent;
    // Stays empty in most tests. The ones that measure real text fill it, and the variable goes
    // back to its old state when the fixture is destroyed.
    std::optional<plat::testing::ScopedEnvironment> systemFonts;
    std::shared_ptr<plat::NSWindow> sheetWindow;
    std::shared_ptr<SettingsVoller> controller;
    // One answer for each sheet that has ended, in order.
    std::vector<plat::NSModalResponse> codes;
    std::vector<std::string> opened;
    plat::NSWorkspace::Opener previousOpener;
};

TEST_F(SettingsSheetTest, ThePopUpListsRandomFirstThenTheSaversByNameWithoutBlank) {
    storeSettings("NoSuchSaver");
    openSheet();
    const auto titles = controller->screenSaverCodePopUpButton()->itemTitles();
    // After Random the order follows the shown text and not the code: Speckle has a proper name,
    // and "Sp" sorts behind every "SaverName_" key.
    EXPECT_EQ(titles, (std::vector<std::string>{"Random", "SaverName_AllKinds", "SaverName_Alpha",
                                                "SaverName_Beta", "SaverName_Gamma", "Speckle"}));
    EXPECT_EQ(controller->screenSaverCodePopUpButton()->indexOfSelectedItem(), 0)
        << "an unknown stored code shows Random";
    EXPECT_EQ(controller->currentContainerIndex(), 0);
    EXPECT_EQ(controller->okButton()->title(), "OK");
    EXPECT_EQ(controller->cancelButton()->title(), "Cancel");
    EXPECT_EQ(controller->aboutButton()->title(), "About\u2026");
    EXPECT_EQ(controller->donateButton()->title(), "Donate\u2026");
    EXPECT_TRUE(sheetWindow->isSheet());
    EXPECT_EQ(sheetWindow->styleMask(),
              plat::NSWindowStyle::titled | plat::NSWindowStyle::closable);
}

TEST_F(SettingsSheetTest, EveryKindGetsItsControlAndTheRefreshShowsTheFallbacks) {
    storeSettings("AllKinds");
    auto d = defaults();
    // Damaged or odd stored values: a list of the wrong length, an unknown pop-up value, a float
    // stored as a double, a range out of order, codes no entry has.
    tz::tzSetInt(*d, 9, "ssld_AllKinds_ipop");
    tz::tzSetDouble(*d, 0.25, "ssld_AllKinds_afloat");
    tz::tzSetInt(*d, 40, "ssld_AllKinds_irange1");
    tz::tzSetInt(*d, 30, "ssld_AllKinds_irange2");
    tz::tzSetString(*d, std::string("z;nothing"), "ssld_AllKinds_list");
    tz::tzSetString(*d, std::string(), "ssld_AllKinds_field");
    // Brings the values written above into the store before the sheet is made and reads them.
    d->synchronize();
    openSheet();
    EXPECT_EQ(controller->screenSaverCodePopUpButton()->titleOfSelectedItem(),
              "SaverName_AllKinds");
    ASSERT_EQ(page()->lineViews.size(), 17u);

    auto& ipop = rowAs<plat::NSPopUpButton>("ipop");
    // The first entry is shown, not the line's default 3 at index 2. An unknown stored value is
    // thus treated differently from a missing one.
    EXPECT_EQ(ipop.indexOfSelectedItem(), 0) << "no entry has 9";
    EXPECT_FALSE(ipop.isItemEnabled(1));
    // Filling the controls must not write anything back. Otherwise merely opening the sheet and
    // pressing OK would replace the 9 although the user touched nothing.
    EXPECT_EQ(page()->saverSettingsLinesData.int_values.at("AllKinds_ipop"), 9)
        << "stays stored until the user chooses";
    EXPECT_EQ(rowAs<plat::NSPopUpButton>("spop").indexOfSelectedItem(), 0);
    auto& list = rowAs<tzmac::MultiSelectView>("list");
    // The stored text holds codes joined by ";". "z" ticks the third entry, and "nothing" matches
    // none and is passed over.
    EXPECT_EQ(list.entries()[2].selected, true);
    EXPECT_EQ(list.entries()[0].selected, false);
    EXPECT_EQ(list.frame().size, plat::CGSize(200, 80));
    EXPECT_FALSE(rowAs<WombrelCheckbox>("box").value());
    EXPECT_EQ(rowAs<WombrelCheckboxPair>("boxes").valueArray(), (std::vector<bool>{false, false}));
    EXPECT_EQ(rowAs<LabeledArraySliderPair<std::int64_t>>("apair").valueLabel()->stringValue(),
              "six / six");
    EXPECT_EQ(rowAs<LabeledArraySlider<std::int64_t>>("aint").valueLabel()->stringValue(), "five");
    // The value was stored as a double and the entries are floats, so finding "quarter" shows that
    // the two types are matched.
    EXPECT_EQ(rowAs<LabeledArraySlider<float>>("afloat").valueLabel()->stringValue(), "quarter");
    auto& integer = rowAs<LabeledIntSlider>("int");
    EXPECT_EQ(integer.value(), 1) << "without default, 1";
    EXPECT_EQ(integer.valueLabel()->stringValue(), "1 px");
    EXPECT_EQ(rowAs<LabeledIntSliderPair>("ipair").valueLabel()->stringValue(), "4 / 4");
    EXPECT_EQ(rowAs<LabeledIntSliderTriple>("itriple").valueLabel()->stringValue(), "2 / 2 / 2");
    // Doubles without a default fall back to 1 as the integers do; the same 1.0 appears in the
    // pair and the range below.
    EXPECT_EQ(rowAs<LabeledDoubleSlider>("double").label()->stringValue(), "1.0");
    EXPECT_EQ(rowAs<LabeledDoubleSliderPair>("dpair").valueLabel()->stringValue(), "1.0 / 1.0");
    auto& irange = rowAs<RangeIntSlider>("irange");
    // The sheet does not swap or clamp the two ends when it loads them. They come into order again
    // once the user drags a knob.
    EXPECT_EQ(irange.label1()->stringValue(), "40");
    EXPECT_EQ(irange.label2()->stringValue(), "30") << "shown as stored, out of order";
    EXPECT_EQ(rowAs<RangeDoubleSlider>("drange").label2()->stringValue(), "1.0");
    auto& scroll = rowAs<plat::NSScrollView>("text");
    auto text = std::dynamic_pointer_cast<plat::NSTextView>(scroll.documentView());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), "hello");
    EXPECT_EQ(scroll.frame().size.height, 200);
    EXPECT_EQ(scroll.frame().size.width,
              rowAs<LabeledIntSliderTriple>("itriple").fittingSize().width)
        << "wider than its 350 points for the row that needs most";
    EXPECT_EQ(rowAs<plat::NSTextField>("field").stringValue(), "") << "a stored empty text";

    // Titles: the key when no text exists, ":" after it; hidden titles leave a blank label.
    const auto& labels = page()->labeledStackView()->labelsContainer()->subviews();
    // The labels come in the order of the lines, so label 0 belongs to "ipop" and label 11 to
    // "double".
    auto labelText = [&](std::size_t i) {
        return std::dynamic_pointer_cast<plat::NSTextField>(labels[i])->stringValue();
    };
    EXPECT_EQ(labelText(0), "SaverSettings_AllKinds_ipop:");
    EXPECT_EQ(labelText(11), "");
}

TEST_F(SettingsSheetTest, UserChangesAreWrittenUnderTheRowsKeys) {
    storeSettings("AllKinds");
    openSheet();
    // A reference to the page's live data. It stays good for the whole test because no other saver
    // is chosen in between.
    const auto& values = page()->saverSettingsLinesData;
    auto& ipop = rowAs<plat::NSPopUpButton>("ipop");
    // Selecting from code does not run the action, so sendAction has to follow. Index 2 is the
    // entry "Three", and what gets written is its value 3.
    ipop.selectItem(2);
    ipop.sendAction();
    EXPECT_EQ(values.int_values.at("AllKinds_ipop"), 3);
    auto& list = rowAs<tzmac::MultiSelectView>("list");
    list.setEntrySelected(0, true);
    // The list was changed from code, so its delegate call is made by hand. The page then writes
    // the codes of all ticked entries and not just the one at this index.
    page()->multiSelectViewDidSelectIndex(list, 0);
    EXPECT_EQ(values.stringArray_values.at("AllKinds_list"), (std::vector<std::string>{"x"}));
    list.setEntrySelected(2, true);
    // "z" was ticked without a call of its own, and "y" is still off. The result of "x" and "z"
    // shows that select-all reads the ticks from the list and does not assume that everything is
    // on.
    page()->multiSelectViewDidSelectAll(list);
    EXPECT_EQ(values.stringArray_values.at("AllKinds_list"), (std::vector<std::string>{"x", "z"}))
        << "the codes the list shows ticked";
    rowAs<WombrelCheckboxPair>("boxes").button1()->performClick();
    EXPECT_EQ(values.boolArray_values.at("AllKinds_boxes"), (std::vector<bool>{false, true}));
    // slider1 is the second slider, and index 2 is the entry with value 7. The first half was
    // never touched, yet its default 6 is written too, since the pair is stored as one array.
    userMoves(*rowAs<LabeledArraySliderPair<std::int64_t>>("apair").slider1(), 2);
    EXPECT_EQ(values.intArray_values.at("AllKinds_apair"), (std::vector<std::int64_t>{6, 7}));
    userMoves(*rowAs<LabeledArraySlider<float>>("afloat").sliders()[0], 1);
    EXPECT_DOUBLE_EQ(values.double_values.at("AllKinds_afloat"), 0.25);
    userMoves(*rowAs<LabeledIntSlider>("int").sliders()[0], 8);
    EXPECT_EQ(values.int_values.at("AllKinds_int"), 8);
    // As with the pair, the two knobs that did not move are stored with their default 2.
    userMoves(*rowAs<LabeledIntSliderTriple>("itriple").sliders()[2], 5);
    EXPECT_EQ(values.intArray_values.at("AllKinds_itriple"), (std::vector<std::int64_t>{2, 2, 5}));
    // The range starts at its defaults 10 and 20. Moving the lower end to 30 pulls the upper one
    // along, so both keys have to be written for one drag.
    userMoves(*rowAs<RangeIntSlider>("irange").slider1(), 30);
    EXPECT_EQ(values.int_values.at("AllKinds_irange1"), 30);
    EXPECT_EQ(values.int_values.at("AllKinds_irange2"), 30);
    userMoves(*rowAs<LabeledDoubleSliderPair>("dpair").sliders()[0], 2.5);
    EXPECT_EQ(values.doubleArray_values.at("AllKinds_dpair"), (std::vector<double>{2.5, 1.0}));

    // Typing writes the whole text on every keystroke; Return in a text view adds a line.
    auto text = std::dynamic_pointer_cast<plat::NSTextView>(
        rowAs<plat::NSScrollView>("text").documentView());
    // Keys go to the first responder, so the text view needs the focus before anything is typed.
    sheetWindow->makeFirstResponder(text);
    // Puts the insertion point behind the five letters of "hello" with nothing selected, so that
    // the typed text is added at the end and replaces nothing.
    text->setSelectedRange(plat::NSRange{5, 0});
    typeText(*sheetWindow, "!");
    EXPECT_EQ(values.string_values.at("AllKinds_text"), "hello!");
    keyDown(*sheetWindow, "\r");
    typeText(*sheetWindow, "x");
    EXPECT_EQ(values.string_values.at("AllKinds_text"), "hello!\nx");
    EXPECT_TRUE(codes.empty()) << "Return in a text view is no OK";
    // makeFirstResponder takes a shared pointer, so the row is fetched through row() instead of
    // rowAs, which gives a reference.
    auto field = std::dynamic_pointer_cast<plat::NSTextField>(row("field"));
    sheetWindow->makeFirstResponder(field);
    typeText(*sheetWindow, "ab");
    EXPECT_EQ(values.string_values.at("AllKinds_field"), "ab");
}

TEST_F(SettingsSheetTest, SwitchingPagesKeepsUnsavedValuesAndOkStoresThePageAndTheGlobals) {
    storeSettings("Random", 1, std::vector<std::string>{"Beta", "Alpha"}, 3600);
    openSheet();
    auto& values = page()->saverSettingsLinesData;
    // The two global values are put straight into the page's data. Both are edge cases for the
    // save: 5 is no valid display mode and ends up as 0, and an interval of 0 stands for having
    // none.
    values.int_values["Global_multipleDisplayMode"] = 5;
    values.int_values["Global_effectChangeInterval"] = 0;
    choose("AllKinds");
    // Not saved yet: the 7 lives in the page's data and has to be carried over to each later page
    // until OK is pressed.
    userMoves(*rowAs<LabeledIntSlider>("int").sliders()[0], 7);
    choose("AllKinds"); // the shown entry again: the same page
    EXPECT_EQ(rowAs<LabeledIntSlider>("int").value(), 7);
    // Going by way of another saver forces a new AllKinds page, which the repeated choice above
    // did not.
    choose("Alpha");
    choose("AllKinds"); // a new page from every value set so far
    EXPECT_EQ(rowAs<LabeledIntSlider>("int").value(), 7);
    EXPECT_EQ(page()->saverSettingsLinesData.randomSaverCodes(),
              (std::vector<std::string>{"Beta", "Alpha"}))
        << "the globals are not seeded again";

    int notified = 0;
    auto token = plat::NotificationCenter::defaultCenter().addObserver(
        std::string(SaverSettingsDidChangeNotificationName), nullptr,
        [&](const plat::Notification&) { ++notified; });
    // Holding the old canvas also keeps its address in use, so the comparison at the end cannot be
    // fooled by a new canvas at the same place.
    auto before = parent.view->canvasView();
    keyDown(*sheetWindow, "\r");
    // The observer is gone before the run loop runs, so the one notification counted was delivered
    // during the key press itself. Its lambda refers to a local variable and must not outlive the
    // test.
    plat::NotificationCenter::defaultCenter().removeObserver(token);
    // Lets work that OK has queued finish, so the checks see the final state of the sheet and of
    // the view behind it.
    plat::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(codes, std::vector<plat::NSModalResponse>{plat::NSModalResponses::OK});
    EXPECT_EQ(notified, 1);
    EXPECT_FALSE(sheetWindow->isSheet());

    auto d = defaults();
    EXPECT_EQ(tz::tzStringForKey(*d, "repertoryCode"), "AllKinds");
    EXPECT_EQ(tz::tzIntForKey(*d, "multipleDisplayMode"), 0) << "5 stores onlyMain";
    EXPECT_FALSE(ScreenSaverDefaultsAccessor::hasKey("effectChangeInterval"))
        << "0 removes the key";
    // The codes are written in sorted order, though the page held them as Beta, Alpha.
    EXPECT_EQ(tz::tzStringArrayForKey(*d, "selectedCodesForRandomSaver"),
              (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(tz::tzIntForKey(*d, "ssld_AllKinds_int"), 7);
    // The text row was never touched. OK writes the page's lines with the values they show, so
    // defaults are stored as well.
    EXPECT_EQ(tz::tzStringForKey(*d, "ssld_AllKinds_text"), "hello");
    EXPECT_FALSE(ScreenSaverDefaultsAccessor::hasKey("ssld_Random_brands"))
        << "only the page's own lines";
    EXPECT_NE(parent.view->canvasView(), before) << "the view behind installs a new canvas";
}

// One settings change from the slider to the drops: the rain's drop limit moved in the sheet,
// OK, and the canvas the view installs lets at most that many drops fall at once.
TEST_F(SettingsSheetTest, TheRainsDropLimitMovedInTheSheetHoldsInTheNewCanvas) {
    storeSettings("PatternsInTheRain");
    useRealShaders(); // the rain canvas draws
    openSheet(true);
    choose("PatternsInTheRain");
    auto& limit = rowAs<LabeledIntSlider>("rain_maxRunningDrops");
    // The start value has to differ from 3, or the move below would prove nothing.
    ASSERT_EQ(limit.value(), 10);
    userMoves(*limit.sliders()[0], 3);
    keyDown(*sheetWindow, "\r");
    plat::RunLoop::main()->runUntilIdle();
    ASSERT_EQ(codes, std::vector<plat::NSModalResponse>{plat::NSModalResponses::OK});
    EXPECT_EQ(tz::tzIntForKey(*defaults(), "ssld_PatternsInTheRain_rain_maxRunningDrops"), 3);

    // The way from the view to the animator: the installed canvas is a MatrixAnimatorCanvasView,
    // and that holds the rain. Each cast is checked, so a wrong type stops the test here and not
    // in the loop.
    auto canvas = std::dynamic_pointer_cast<MatrixAnimatorCanvasView>(parent.view->canvasView());
    ASSERT_NE(canvas, nullptr);
    auto rain = std::dynamic_pointer_cast<MatrixAnimator_PatternsInTheRain>(canvas->matrixAnimator);
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->settings.rain.maxRunningDrops, 3);
    // A fixed seed makes the drops fall the same way in every run. The generator is declared
    // before the override that uses it, so it is destroyed after it.
    plat::SeededRandomNumberGenerator seeded(5);
    plat::ScopedRandomOverride random(seeded);
    testing::GridDriver driver(*rain, {40, 20});
    std::size_t most = 0;
    for (int frame = 0; frame < 6000; ++frame) {
        driver.frame();
        most = std::max(most, rain->rain_runningDrops.size());
        // Checked on every frame, since a limit broken for a moment would be gone at the end.
        // ASSERT stops at the first such frame instead of reporting thousands of them.
        ASSERT_LE(rain->rain_runningDrops.size(), 3u) << "frame " << frame;
    }
    // Without this check, a canvas that lets no drop fall would pass as well.
    EXPECT_EQ(most, 3u) << "the limit is reached, not just kept";
}

TEST_F(SettingsSheetTest, CancelLeavesTheDefaultsFileByteIdentical) {
    storeSettings("AllKinds", 2);
    openSheet();
    const std::string stored = storedFile();
    // A missing file reads as empty, and two empty strings would be equal, so the final comparison
    // needs this to mean anything.
    ASSERT_FALSE(stored.empty());
    // Changes the page's data in memory. The file must not see it, neither now nor when the sheet
    // is cancelled.
    userMoves(*rowAs<LabeledIntSlider>("int").sliders()[0], 9);
    // \x1b is Escape, which acts as Cancel.
    keyDown(*sheetWindow, "\x1b");
    EXPECT_EQ(codes, std::vector<plat::NSModalResponse>{plat::NSModalResponses::cancel});
    EXPECT_EQ(storedFile(), stored);
}

TEST_F(SettingsSheetTest, DonateHandsTheDonationAddressToTheWorkspace) {
    openSheet();
    controller->donateButton()->performClick();
    EXPECT_EQ(opened, std::vector<std::string>{WombrelSaver_DonateUrl().absoluteString()});
}

TEST_F(SettingsSheetTest, AboutBeginsTheAboutWindowAsASheetOnTheSettings) {
    // A minimal page in the scratch bundle gives the About window something to load; it has to
    // exist before the button is clicked.
    scratch.write("Floxwyn_Nimb.saver/Contents/Resources/en.lproj/About.html",
                  "<html><body><h1 id=\"versionedTitle\"></h1></body></html>");
    openSheet();
    ASSERT_FALSE(sheetWindow->attachedSheet());
    controller->aboutButton()->performClick();
    const auto about = sheetWindow->attachedSheet();
    ASSERT_TRUE(about);
    EXPECT_EQ(about->title(), "Sbout");
    // The About window hangs on the settings sheet and not on the parent window, so it is ended
    // there and the handler that fills codes is not involved.
    sheetWindow->endSheet(about, plat::NSModalResponses::cancel);
    EXPECT_FALSE(sheetWindow->attachedSheet());
    EXPECT_TRUE(codes.empty()) << "the settings sheet itself stays open";
}

TEST_F(SettingsSheetTest, ASheetShownAloneIsClosedByOk) {
    openSheet();
    // Ends the sheet first, so that the window can be shown on its own. With no parent left to end
    // it on, OK has to close the window itself.
    parent.window->endSheet(sheetWindow, plat::NSModalResponses::stop);
    sheetWindow->makeKeyAndOrderFront();
    controller->okAction(nullptr);
    EXPECT_FALSE(sheetWindow->isVisible());
    // OK stores in this case too. Nothing was stored before, so the sheet had Random selected and
    // writes that.
    EXPECT_EQ(tz::tzStringForKey(*defaults(), "repertoryCode"), "Random");
}

TEST_F(SettingsSheetTest, ASecondRequestReplacesTheKeptController) {
    openSheet();
    // This strong reference keeps the first controller alive to the end of the test, so the new
    // one cannot get its address and the comparison is sound.
    const auto first = parent.view->saverSettingsWoller();
    std::weak_ptr<SaverSettingsWoller> weak = first;
    // The sheet is ended and the fixture's own pointers are dropped before the second request, as
    // they would be after a normal close.
    parent.window->endSheet(sheetWindow);
    sheetWindow.reset();
    controller.reset();
    ASSERT_TRUE(parent.view->configureSheet());
    EXPECT_NE(parent.view->saverSettingsWoller(), first);
}

// Every text of every page of the real savers: the display names, the row titles, the pop-up
// items, the check-list and checkbox titles and the buttons. A key without an English text
// shows wrapped in "$$$" here.
TEST_F(SettingsSheetTest, EveryLineAndDisplayNameHasAnEnglishText) {
    storeSettings("Blank");
    // Switched on before the sheet is opened, because the controls take their texts while they are
    // built.
    tz::TolvaneLocalization::setDebugOptions(true, false);
    openSheet(true);
    auto& brain = TheSaversBrain();
    std::vector<std::string> missing;
    // Looks the key up directly, without the sheet. This finds gaps in the table even for a text
    // that no page happens to show.
    auto check = [&](const std::string& key) {
        const auto text = tz::TolvaneLocalization::localizedStringFor(key);
        if (text.find("$$$") != std::string::npos)
            missing.push_back(key);
    };
    for (const char* key : {"OK", "Cancel", "About\u2026", "Donate\u2026"})
        check(key);
    std::size_t savers = 0;
    for (const auto& description : controller->shownScreenSaverDescriptions()) {
        // Random is in the list but is not a saver of its own, so it is left out of the count. Its
        // name and rows are checked like the others.
        if (description->code != RandomSaverCode)
            ++savers;
        check("SaverName_" + description->code);
        // A line with a hidden title shows no text and needs no entry in the table.
        for (const auto& line : description->settingsLines(*brain.emojiManagers))
            if (!line.hiddenTitle)
                check("SaverSettings_" + line.lineKey());
    }
    EXPECT_EQ(savers, 17u) << "every saver of the bundle";
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);

    // What each page shows.
    std::vector<std::string> raw;
    // Walks the whole view tree with its own stack. Where the check above asks the table, this
    // reads what the controls show, and so also finds texts that never went through a lookup.
    auto collect = [&](const std::string& where, const plat::NSViewRef& root) {
        std::vector<plat::NSViewRef> pending{root};
        while (!pending.empty()) {
            auto view = pending.back();
            pending.pop_back();
            std::vector<std::string> texts;
            // A pop-up button is a button too, so it has to be tried first. Otherwise only its
            // title would be read and its items would be missed.
            if (auto popUp = std::dynamic_pointer_cast<plat::NSPopUpButton>(view))
                texts = popUp->itemTitles();
            else if (auto button = std::dynamic_pointer_cast<plat::NSButton>(view))
                texts = {button->title()};
            else if (auto field = std::dynamic_pointer_cast<plat::NSTextField>(view))
                texts = {field->stringValue()};
            else if (auto list = std::dynamic_pointer_cast<tzmac::MultiSelectView>(view))
                for (const auto& entry : list->entries())
                    texts.push_back(entry.title.string());
            // Two kinds of gap count: a key wrapped by the debug option, and a bare key with one
            // of the two prefixes, which would mean that the lookup was left out.
            for (const auto& text : texts)
                if (text.find("$$$") != std::string::npos ||
                    text.find("SaverSettings_") != std::string::npos ||
                    text.find("SaverName_") != std::string::npos)
                    raw.push_back(where + ": " + text);
            pending.insert(pending.end(), view->subviews().begin(), view->subviews().end());
        }
    };
    for (const auto& description : controller->shownScreenSaverDescriptions()) {
        choose(description->code);
        // One row for each line of the description. A line that got no row would otherwise escape
        // the search for raw texts.
        ASSERT_EQ(controller->currentPage()->lines().size(),
                  description->settingsLines(*brain.emojiManagers).size());
        collect(description->code, sheetWindow->contentView());
    }
    EXPECT_TRUE(raw.empty()) << ::testing::PrintToString(raw);
}

// Every page of every real saver, on screens from a netbook's to a large one: the sheet lies on
// the screen, every row inside the form's width and scrolled into sight when asked, each pop-up
// as tall as it draws, both boxes of each checkbox pair inside and answering a click, the four
// buttons apart and at their full width, and nothing left out of the layout.
TEST_F(SettingsSheetTest, EveryRealPageFitsItsScreenWithEveryControlInsideAndTheButtonsApart) {
    storeSettings("Blank");
    // Takes the fonts from the system's configuration, since the widths and heights below depend
    // on real text.
    systemFonts.emplace("FONTCONFIG_FILE", std::string("/etc/fonts/fonts.conf"));
    // The list of screens is shared by the whole process and has to be put back at the end, or
    // later tests would run on the last small screen.
    const auto previousScreens = plat::NSScreen::screens();
    for (const plat::CGSize screenSize : {plat::CGSize(1366, 768), plat::CGSize(1920, 1080),
                                          plat::CGSize(1024, 600), plat::CGSize(800, 600)}) {
        SCOPED_TRACE(::testing::Message() << screenSize.width << "x" << screenSize.height);
        const CGRect area(plat::CGPoint::zero, screenSize);
        plat::NSScreen::setScreens({std::make_shared<plat::NSScreen>(area, 1.0, 1)});
        // Where the host puts its window: 1280 x 720 or the screen's size if smaller, centred.
        const plat::CGSize parentSize(std::min<CGFloat>(1280, screenSize.width),
                                      std::min<CGFloat>(720, screenSize.height));
        // On 1366 x 768 this gives a window of 1280 x 720 at (43, 24). On 1024 x 600 the window
        // fills the screen and starts at (0, 0).
        const CGRect parentFrame((screenSize.width - parentSize.width) / 2,
                                 (screenSize.height - parentSize.height) / 2, parentSize.width,
                                 parentSize.height);
        // The brain is started once, in the first round. Later rounds open another sheet of the
        // same brain over a parent of the new size.
        if (!controller)
            openSheet(true, parentFrame);
        else
            openSheetOver(parentFrame);
        for (const auto& description : controller->shownScreenSaverDescriptions()) {
            SCOPED_TRACE(description->code);
            choose(description->code);
            // The new page changes what the sheet needs, and its frame is final only after all
            // passes have run.
            settle();
            const CGRect sheet = sheetWindow->frame();
            EXPECT_GE(sheet.minX(), 0);
            EXPECT_GE(sheet.minY(), 0) << "the bottom is on the screen";
            EXPECT_LE(sheet.maxX(), area.maxX());
            EXPECT_LE(sheet.maxY(), area.maxY());
            // Converting to no view gives window coordinates. That is why the limits below are the
            // sheet's size, counted from 0, and not its frame on the screen.
            auto inWindow = [](const plat::NSView& v) {
                return v.convertRect(v.bounds(), nullptr);
            };
            // The half point allows for rounding of frames; anything narrower would cut off the
            // title.
            auto fullWidth = [](const plat::NSView& v) {
                return v.frame().size.width + 0.5 >= v.intrinsicContentSize().width;
            };

            // The buttons: inside, at their width, About 10 from Donate, a gap of at least 8
            // before Cancel, Cancel 10 from OK, measured between their faces.
            auto face = [&](const plat::NSView& v) {
                const auto r = inWindow(v);
                const auto in = v.alignmentRectInsets();
                // A button's frame reaches beyond the face it draws by these insets. Distances
                // between frames would therefore come out smaller than the gaps the user sees.
                return CGRect(r.origin.x + in.left, r.origin.y, r.size.width - in.left - in.right,
                              r.size.height);
            };
            const auto about = face(*controller->aboutButton());
            const auto donate = face(*controller->donateButton());
            const auto cancel = face(*controller->cancelButton());
            const auto ok = face(*controller->okButton());
            for (const auto& button : {controller->aboutButton(), controller->donateButton(),
                                       controller->cancelButton(), controller->okButton()}) {
                const auto r = inWindow(*button);
                EXPECT_TRUE(r.minX() >= 0 && r.minY() >= 0 && r.maxX() <= sheet.size.width &&
                            r.maxY() <= sheet.size.height)
                    << button->title();
                EXPECT_TRUE(fullWidth(*button)) << button->title();
            }
            EXPECT_NEAR(donate.minX() - about.maxX(), 10, 0.5);
            EXPECT_GE(cancel.minX() - donate.maxX(), 8 - 0.5);
            EXPECT_NEAR(ok.minX() - cancel.maxX(), 10, 0.5);

            // The form: rows inside its width; taller than its room, it scrolls.
            auto form = controller->containerView();
            const auto clip = inWindow(*form->contentView());
            auto pageView = page()->view();
            // The page is exactly as wide as the visible part, so the form never has to scroll
            // sideways.
            EXPECT_EQ(pageView->frame().size.width, form->contentView()->frame().size.width);
            const bool scrolls = pageView->frame().size.height > clip.size.height + 0.5;
            // The scroller has to be there exactly when the page is taller than its room: missing,
            // it would hide rows; needless, it would take width from them.
            EXPECT_EQ(form->hasVerticalScroller(), scrolls);
            EXPECT_TRUE(clip.minY() >= 0 && clip.maxY() <= sheet.size.height);
            const auto& labels = page()->labeledStackView()->labelsContainer()->subviews();
            for (std::size_t i = 0; i < page()->lineViews.size(); ++i) {
                const auto& line = page()->lines()[i];
                SCOPED_TRACE(line.lineKey());
                const auto& control = page()->lineViews[i];
                for (const plat::NSView* v : {control.get(), labels[i].get()}) {
                    // The horizontal check is made against the visible part. The vertical one
                    // below uses the page instead, since a row further down may be scrolled out of
                    // sight without being misplaced.
                    const auto r = inWindow(*v);
                    EXPECT_GE(r.minX(), clip.minX() - 0.5);
                    EXPECT_LE(r.maxX(), clip.maxX() + 0.5);
                    const auto inPage = v->convertRect(v->bounds(), pageView.get());
                    EXPECT_GE(inPage.minY(), -0.5);
                    EXPECT_LE(inPage.maxY(), pageView->frame().size.height + 0.5);
                }
                // Scrolled to, the whole row is in sight.
                control->scrollRectToVisible(control->bounds());
                const auto shown = inWindow(*control);
                EXPECT_GE(shown.minY(), clip.minY() - 0.5);
                EXPECT_LE(shown.maxY(), clip.maxY() + 0.5);
                if (std::dynamic_pointer_cast<plat::NSPopUpButton>(control)) {
                    EXPECT_NEAR(control->frame().size.height,
                                control->intrinsicContentSize().height, 0.5);
                }
                auto pair = std::dynamic_pointer_cast<WombrelCheckboxPair>(control);
                if (!pair)
                    continue;
                for (const auto& box : {pair->button0(), pair->button1()}) {
                    const auto r = inWindow(*box);
                    EXPECT_GE(r.minX(), clip.minX() - 0.5) << box->title();
                    EXPECT_LE(r.maxX(), clip.maxX() + 0.5) << box->title();
                    EXPECT_TRUE(fullWidth(*box)) << box->title();
                }
                // The second box answers a click where it is drawn.
                pair->button1()->scrollRectToVisible(pair->button1()->bounds());
                const bool before = pair->value().second;
                click(*sheetWindow, centreOf(*pair->button1()));
                EXPECT_NE(pair->value().second, before);
                // The click has to reach the page's data and not just change the drawing. The
                // first box keeps its state, and the pair is written whole.
                EXPECT_EQ(page()->saverSettingsLinesData.boolArray_values.at(line.lineKey()),
                          (std::vector<bool>{pair->value().first, !before}));
            }
        }
        EXPECT_TRUE(layoutComplaints().empty()) << ::testing::PrintToString(layoutComplaints());
        // Ends this round's sheet with Cancel, so the boxes clicked above are not stored and the
        // next screen size starts with the same settings.
        parent.window->endSheet(sheetWindow, plat::NSModalResponses::cancel);
    }
    plat::NSScreen::setScreens(previousScreens);
}

// The rain page on a 1366 x 768 screen: taller than the room the screen leaves, its form
// scrolls under the wheel (over its labels, and over a list that is at its end), Tab brings
// every control it reaches into sight, and OK stays on the screen.
TEST_F(SettingsSheetTest, ATallPageScrollsByTheWheelAndTabBringsEachControlIntoSight) {
    storeSettings("Blank");
    useRealShaders(); // OK installs the rain canvas
    systemFonts.emplace("FONTCONFIG_FILE", std::string("/etc/fonts/fonts.conf"));
    const auto previousScreens = plat::NSScreen::screens();
    const CGRect area(0, 0, 1366, 768);
    plat::NSScreen::setScreens({std::make_shared<plat::NSScreen>(area, 1.0, 1)});
    // The same centred place the test above computes for this screen: (1366 - 1280) / 2 = 43 and
    // (768 - 720) / 2 = 24.
    openSheet(true, CGRect(43, 24, 1280, 720));
    choose("PatternsInTheRain");
    settle();
    auto form = controller->containerView();
    auto clip = form->contentView();
    const auto pageView = page()->view();
    // Everything after this relies on a page that is taller than its room, so the test stops here
    // if it fits.
    ASSERT_GT(pageView->frame().size.height, clip->frame().size.height) << "the page scrolls";
    EXPECT_GE(sheetWindow->frame().minY(), area.minY());
    EXPECT_LE(sheetWindow->frame().maxY(), parent.window->frame().maxY()) << "hung from the top";
    EXPECT_TRUE(form->verticalScroller()->superview() == form);

    // Left of the labels, over no control.
    const auto shownPart = clip->convertRect(clip->bounds(), nullptr);
    const plat::CGPoint margin{shownPart.minX() + 3, shownPart.midY()};
    auto wheel = [&](plat::CGPoint at, CGFloat notches) {
        // The event goes to the view under the given point. Negative notches scroll down and
        // positive ones up.
        sheetWindow->sendEvent(plat::NSEvent::scrollEvent(at, 0, notches));
    };
    wheel(margin, -1);
    EXPECT_EQ(clip->scrollOffset().y, 30) << "a notch of three lines";
    // Ten notches up from 30 would lead far above the top; the offset stops at 0. The next step
    // tests the same at the lower end.
    wheel(margin, 10);
    EXPECT_EQ(clip->scrollOffset().y, 0);
    wheel(margin, -100);
    const CGFloat end = clip->maximumScrollOffset().y;
    EXPECT_EQ(clip->scrollOffset().y, end);
    // The drop speeds' list at the bottom, at its top: upward, the form moves; downward, the
    // list.
    auto& speeds = rowAs<tzmac::MultiSelectView>("rain_dropVelocities");
    auto speedsClip = speeds.tableView()->enclosingScrollView()->contentView();
    // The list is at its top and cannot move up, so the wheel passes on to the form, which goes
    // back by one notch of 30.
    wheel(centreOf(speeds), 1);
    EXPECT_EQ(speedsClip->scrollOffset().y, 0);
    EXPECT_EQ(clip->scrollOffset().y, end - 30);
    // Downwards the list has room and takes the notch itself. The form has to stay where the last
    // step left it, or both would move at once.
    wheel(centreOf(speeds), -1);
    EXPECT_EQ(speedsClip->scrollOffset().y, 30);
    EXPECT_EQ(clip->scrollOffset().y, end - 30);
    // Back to the top, so the walk with Tab starts there and any scrolling it finds was caused by
    // the focus.
    wheel(margin, 100);

    // From the saver pop-up along the key-view loop to OK: each control of the page in sight.
    auto visible = [&](const plat::NSView& v) {
        const auto r = v.convertRect(v.bounds(), nullptr);
        const auto c = clip->convertRect(clip->bounds(), nullptr);
        return r.minY() >= c.minY() - 0.5 && r.maxY() <= c.maxY() + 0.5;
    };
    ASSERT_TRUE(sheetWindow->makeFirstResponder(controller->screenSaverCodePopUpButton()));
    bool scrolled = false;
    int steps = 0;
    // The limit of 200 ends the walk if the focus circles without ever reaching one of the four
    // buttons.
    for (; steps < 200; ++steps) {
        keyDown(*sheetWindow, "\t");
        auto focused = std::dynamic_pointer_cast<plat::NSView>(sheetWindow->firstResponder());
        ASSERT_TRUE(focused);
        // The first button below the form ends the walk, since the page's controls all come before
        // the buttons in the key-view loop.
        if (focused == controller->cancelButton() || focused == controller->okButton() ||
            focused == controller->aboutButton() || focused == controller->donateButton())
            break;
        ASSERT_TRUE(focused->isDescendant(*pageView)) << focused->description();
        EXPECT_TRUE(visible(*focused)) << "step " << steps << ": " << focused->description();
        // Remembers that the form moved at least once. If every control fitted into the first
        // screenful, being in sight would prove nothing about scrolling.
        scrolled = scrolled || clip->scrollOffset().y > 0;
    }
    EXPECT_TRUE(scrolled) << "the walk went below the first screenful";
    // Guards against a walk that reaches the buttons after a few steps and so leaves most of the
    // page's controls unvisited.
    EXPECT_GT(steps, 5);

    // OK is on the screen and stores.
    const auto ok = controller->okButton()->convertRect(controller->okButton()->bounds(), nullptr);
    // The button's position counts from the window's bottom, so the window's own minY is added to
    // get its place on the screen.
    EXPECT_GE(sheetWindow->frame().minY() + ok.minY(), area.minY());
    clickView(*controller->okButton());
    EXPECT_EQ(codes, std::vector<plat::NSModalResponse>{plat::NSModalResponses::OK});
    plat::NSScreen::setScreens(previousScreens);
}

} // namespace
} // namespace floxwyn
