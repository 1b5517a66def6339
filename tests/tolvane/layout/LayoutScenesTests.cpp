// Real view trees laid out with the vocabulary and solved to exact frames: the settings sheet's
// frame of controls, a two-column form, spreads and matrices, guides, the flow layout; and the
// diagnostics that print a tree.

#include "LayoutTestSupport.hpp"

#include "platform/appkit/NSLayoutGuide.hpp"
#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/log/Logger.hpp"
#include "tolvane/layout/ViewLayoutDiagnostics.hpp"
#include "tolvane/layout/ViewTolvane.hpp"

#include <algorithm>

namespace tz::testing {
namespace {

using A = LayoutAttribute;
using plat::CGRect;
using plat::CGSize;
using plat::NSView;
using plat::NSViewRef;

// Mask translation is turned off at creation, so that no constraints derived from the view's frame
// compete with the ones a test adds.
template <class V = NSView, class... Args>
std::shared_ptr<V> made(Args&&... args) {
    return disableAutoresizingMasks(std::make_shared<V>(std::forward<Args>(args)...));
}

// The settings sheet's view (its controller's loadView), with stand-in controls of fixed
// intrinsic sizes and a page of its own size in the container.
TEST(LayoutScenesTest, TheSettingsSheetTakesItsFittingSize) {
    auto view = std::make_shared<NSView>();
    auto popUp = made<StandIn>(CGSize{200, 26});
    auto container = made<NSView>(CGRect(0, 0, 300, 300));
    // This is only a floor: the page pinned into the container below is 420 by 260, so the minimum
    // does not decide the size.
    tzbRequireMinSize(*container, CGSize{100, 100});
    auto ok = made<StandIn>(CGSize{80, 32});
    auto cancel = made<StandIn>(CGSize{90, 32});
    auto about = made<StandIn>(CGSize{95, 32});
    auto donate = made<StandIn>(CGSize{100, 32});
    addSubviews(*view, {popUp, container, ok, cancel, about, donate});
    tzbPlace(*view, popUp, PlaceInsets{15, 15, std::nullopt, 15});
    tzbPlaceHorizontal(*view, container, {15, 15});
    tzbAdjacentVertically(*view, {popUp, container}, 15);
    tzbAdjacentVertically(*view, {container, ok}, 20);
    tzbPlace(*view, ok, PlaceInsets{std::nullopt, std::nullopt, 15, 15});
    tzbPlaceBottom(*view, cancel, 15);
    // The flag false runs the row from the right edge: OK starts at 450 - 15 - 80 = 355 and Cancel
    // at 355 - 10 - 90 = 255. OK's right margin is stated both here and in its own placement, so
    // the two values must stay equal.
    tzbSpreadHorizontally(*view, {ok, cancel}, 15, 10, false, std::nullopt, std::nullopt);
    tzbPlace(*view, about, PlaceInsets{std::nullopt, 15, 15, std::nullopt});
    tzbPlaceBottom(*view, donate, 15);
    tzbSpreadHorizontally(*view, {about, donate}, 15, 10, true, std::nullopt, std::nullopt);
    auto page = made<StandIn>(CGSize{420, 260});
    container->addSubview(page);
    tzbPlace(*container, page, 0.0);

    // The page's width (its compression resistance) beats the pop-up's hugging; the size is
    // pulled toward zero below both.
    const CGSize fitting = view->fittingSize();
    // The width is the page plus its side margins, 15 + 420 + 15. The height adds up from the
    // bottom: 15 + 32 + 20 + 260 + 15 + 26 + 15 = 383.
    EXPECT_EQ(fitting, (CGSize{450, 383}));

    auto window = std::make_shared<plat::NSWindow>(CGRect(plat::CGPoint{}, fitting));
    window->setContentView(view);
    window->layoutIfNeeded();
    // The root is not flipped, so y counts from the bottom: the pop-up sits at 383 - 15 - 26 =
    // 342. The page's frame is relative to the container.
    const struct {
        const char* name;
        NSViewRef view;
        CGRect frame;
    } frames[] = {
        {"pop-up", popUp, CGRect(15, 342, 420, 26)},
        {"container", container, CGRect(15, 67, 420, 260)},
        {"OK", ok, CGRect(355, 15, 80, 32)},
        {"Cancel", cancel, CGRect(255, 15, 90, 32)},
        {"About", about, CGRect(15, 15, 95, 32)},
        {"Donate", donate, CGRect(120, 15, 100, 32)},
        {"page", page, CGRect(0, 0, 420, 260)},
    };
    for (const auto& f : frames) {
        EXPECT_EQ(f.view->frame(), f.frame) << f.name;
        // An underdetermined layout could land on the expected frame by chance; this check shows
        // that the constraints settle it.
        EXPECT_FALSE(f.view->hasAmbiguousLayout()) << f.name;
    }
}

// A two-column form: right-aligned labels, controls spread down their column, rows tied by
// first baselines (a text field one point off its label's).
TEST(LayoutScenesTest, AFormGivesEveryLabelTheWidestOnesWidth) {
    const std::vector<std::string> texts{
        "Speed", "Size", "Emoji set", "Brand",   "Rows",       "Number of columns",
        "Tempo", "A",    "Direction", "Shuffle", "Background", "Words"};
    auto window = std::make_shared<plat::NSWindow>(CGRect(0, 0, 500, 600));
    auto content = std::make_shared<FlippedView>();
    window->setContentView(content);
    auto stack = made<NSView>();
    auto labels = made<NSView>();
    auto controls = made<NSView>();
    content->addSubview(stack);
    tzbPlace(*content, stack, PlaceInsets{20, 20, std::nullopt, 20});
    addSubviews(*stack, {labels, controls});
    tzbPlace(*stack, labels, PlaceInsets{0, 0, 0, std::nullopt});
    tzbAdjacentHorizontally(*stack, {labels, controls}, 5);
    tzbPlace(*stack, controls, PlaceInsets{0, std::nullopt, 0, 0});

    std::vector<std::shared_ptr<plat::NSTextField>> rowLabels;
    Views rowControls;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto label = made<plat::NSTextField>();
        label->setStringValue(texts[i]);
        label->setFont(plat::NSFont::systemFont(12));
        label->setAlignment(plat::NSTextAlignment::right);
        // Low hugging lets narrow labels stretch to the column's width, while it still draws the
        // column in to the widest label, whose compression resistance stops it there. The
        // controls' column takes the spare width, because its controls are pinned only on the
        // left.
        label->setContentHuggingPriority(200, plat::NSLayoutConstraint::Orientation::horizontal);
        labels->addSubview(label);
        rowLabels.push_back(label);
        NSViewRef control;
        if (i == 3) {
            auto field = made<plat::NSTextField>();
            field->setStringValue("a text field");
            field->setFont(plat::NSFont::systemFont(16));
            control = field;
        } else {
            control = made<StandIn>(CGSize{120, 20 + static_cast<CGFloat>(i % 3) * 4}, 12);
        }
        controls->addSubview(control);
        rowControls.push_back(control);
    }
    // A margin of 0 at both ends ties the column's height to its rows, plus 11 gaps of 11 points.
    // The stack has no bottom constraint, so its height follows from this one.
    tzbSpreadVertically(*controls, rowControls, 0, 11, true, 0, std::nullopt);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        tzbPlaceHorizontal(*labels, rowLabels[i], {0, 0});
        tzbPlaceLeft(*controls, rowControls[i], 0);
        // The cast succeeds only for the text field in row 3, so that label's baseline goes one
        // point below its control's and the other rows align exactly.
        const CGFloat offset = std::dynamic_pointer_cast<plat::NSTextField>(rowControls[i]) ? 1 : 0;
        tzbSame(*labels, A::firstBaseline, Views{rowLabels[i], rowControls[i]}, std::nullopt,
                offset);
    }
    window->layoutIfNeeded();

    // The columns are not flipped: tops are measured down from their common top.
    auto top = [](const NSViewRef& v) {
        // Both columns are pinned to the stack's top and bottom, so they have the same height and
        // these distances can be compared across them.
        return v->superview()->frame().size.height - v->frame().origin.y - v->frame().size.height;
    };
    CGFloat widest = 0;
    std::size_t widestIndex = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (rowLabels[i]->intrinsicContentSize().width > widest) {
            widest = rowLabels[i]->intrinsicContentSize().width;
            widestIndex = i;
        }
    }
    EXPECT_EQ(texts[widestIndex], "Number of columns");
    EXPECT_EQ(labels->frame().size.width, widest);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(rowLabels[i]->frame().size.width, widest) << texts[i];
        EXPECT_EQ(rowLabels[i]->frame().origin.x, 0) << texts[i];
        EXPECT_EQ(rowControls[i]->frame().origin.x, 0) << texts[i];
        const CGFloat labelBaseline =
            top(rowLabels[i]) + rowLabels[i]->firstBaselineOffsetFromTop();
        const CGFloat controlBaseline =
            top(rowControls[i]) + rowControls[i]->firstBaselineOffsetFromTop();
        // The tolerance is smaller than the one-point offset, so row 3 fails if the offset is lost
        // or reversed.
        EXPECT_NEAR(labelBaseline, controlBaseline + (i == 3 ? 1 : 0), 0.5) << texts[i];
    }
    EXPECT_EQ(controls->frame().origin.x, widest + 5);
    CGFloat y = 0;
    for (const auto& control : rowControls) {
        EXPECT_EQ(top(control), y);
        y += control->frame().size.height + 11;
    }
    EXPECT_EQ(stack->frame(), CGRect(20, 20, 460, y - 11));
}

TEST_F(LayoutVocabularyTest, SpreadsSolveToFrames) {
    auto sized = [&](const NSViewRef& v) { tzbConstrainSize(*v, CGSize{40, 20}); };
    const struct {
        const char* name;
        std::function<void()> lay;
        std::vector<CGRect> frames; // a, b, c
    } cases[] = {
        {"left to right with equal widths",
         [&] {
             // With both margins given and equal widths, each view gets (400 - 10 - 10 - 2 × 10) /
             // 3 = 120. A::top ties the tops together, so placing a at 7 moves all three.
             tzbSpreadHorizontally(*self, {a, b, c}, 10, 10, true, 10, A::top);
             tzbSame(*self, A::width, Views{a, b, c});
             tzbPlaceTop(*self, a, 7);
             tzbConstrainHeight({a, b, c}, 20);
         },
         {CGRect(10, 7, 120, 20), CGRect(140, 7, 120, 20), CGRect(270, 7, 120, 20)}},
        {"bottom to top",
         [&] {
             for (const auto& v : {a, b, c}) {
                 sized(v);
             }
             // The flag false starts at the bottom: a lies at 300 - 10 - 20 = 270, and each next
             // view 5 + 20 higher, at 245 and 220.
             tzbSpreadVertically(*self, {a, b, c}, 10, 5, false, std::nullopt, A::left);
             tzbPlaceLeft(*self, a, 3);
         },
         {CGRect(3, 270, 40, 20), CGRect(3, 245, 40, 20), CGRect(3, 220, 40, 20)}},
        {"centres right to left",
         [&] {
             for (const auto& v : {a, b, c}) {
                 sized(v);
             }
             // Here true means right to left, the reverse of its meaning in tzbSpreadHorizontally.
             // The margin 0 applies to a's right edge, so its centre is at 380; the next centres
             // follow 100 apart, at 280 and 180.
             tzbLinkCentersHorizontally(*self, {a, b, c}, 0, 100, true, std::nullopt, A::centerY);
             tzbPlaceInCenterY(*self, a, 0, 1);
         },
         {CGRect(360, 140, 40, 20), CGRect(260, 140, 40, 20), CGRect(160, 140, 40, 20)}},
    };
    for (const auto& c : cases) {
        // SetUp is called again by hand because the last row's constraints would still hold on the
        // old views. The lambdas reach the views through the fixture, so they pick up the new
        // ones.
        SetUp();
        c.lay();
        self->layoutSubtreeIfNeeded();
        EXPECT_EQ(a->frame(), c.frames[0]) << c.name;
        EXPECT_EQ(b->frame(), c.frames[1]) << c.name;
        // The loop variable hides the fixture's view c, so the member needs this->.
        EXPECT_EQ(this->c->frame(), c.frames[2]) << c.name;
    }
}

TEST_F(LayoutVocabularyTest, MatrixSpreadsOfFiveViewsInTwoColumnsSolveToFrames) {
    const struct {
        const char* name;
        std::function<void()> lay;
        CGSize size;
        std::vector<CGRect> frames; // a to e
    } cases[] = {
        {"matrix, left-aligned rows",
         [&] {
             tzbConstrainSize(views, 40.0, 20.0);
             // The 2 counts the views in a column: the list fills downwards, then moves right.
             // With margin 5 and gap 10 the tops are 5 and 5 + 20 + 10 = 35, and the columns start
             // at 5, 55 and 105.
             tzbSpreadAsMatrix(*self, views, 2, 5, 10, std::nullopt);
         },
         {200, 100},
         {CGRect(5, 5, 40, 20), CGRect(5, 35, 40, 20), CGRect(55, 5, 40, 20),
          CGRect(55, 35, 40, 20), CGRect(105, 5, 40, 20)}},
        {"matrix 2 by columns",
         [&] {
             // Two columns, filled row by row, are (210 - 20 - 10) / 2 = 90 wide. Five views need
             // three rows of (150 - 20 - 2 × 5) / 3 = 40, and the last cell stays empty.
             tzbSpreadAsMatrix2Columns(*self, views, 2, CGSize{10, 5},
                                       plat::NSEdgeInsets{10, 10, 10, 10});
         },
         {210, 150},
         {CGRect(10, 10, 90, 40), CGRect(110, 10, 90, 40), CGRect(10, 55, 90, 40),
          CGRect(110, 55, 90, 40), CGRect(10, 100, 90, 40)}},
        {"matrix 2 by rows",
         [&] {
             // Two rows, filled column by column, are (155 - 20 - 5) / 2 = 65 high, and the three
             // columns (220 - 20 - 2 × 10) / 3 = 60 wide.
             tzbSpreadAsMatrix2Rows(*self, views, 2, CGSize{10, 5},
                                    plat::NSEdgeInsets{10, 10, 10, 10});
         },
         {220, 155},
         {CGRect(10, 10, 60, 65), CGRect(10, 80, 60, 65), CGRect(80, 10, 60, 65),
          CGRect(80, 80, 60, 65), CGRect(150, 10, 60, 65)}},
    };
    for (const auto& c : cases) {
        SetUp();
        // This has to follow SetUp, which makes self 400 by 300 again.
        self->setFrameSize(c.size);
        c.lay();
        self->layoutSubtreeIfNeeded();
        for (std::size_t i = 0; i < views.size(); ++i) {
            EXPECT_EQ(views[i]->frame(), c.frames[i])
                << c.name << ", view " << names[views[i].get()];
            EXPECT_FALSE(views[i]->hasAmbiguousLayout()) << c.name << ", view " << i;
        }
    }
}

TEST_F(LayoutVocabularyTest, AViewPinnedInsideALayoutGuide) {
    auto guide = std::make_shared<plat::NSLayoutGuide>();
    self->addLayoutGuide(guide);
    tzbPlace(*self, guide, PlaceInsets{20, 30, 40, 50});
    tzbPlace(*guide, a, 5.0);
    self->layoutSubtreeIfNeeded();
    EXPECT_EQ(guide->frame(), CGRect(30, 20, 320, 240));
    // The view is a child of self, not of the guide, so its frame includes the guide's origin: 30
    // + 5 and 20 + 5.
    EXPECT_EQ(a->frame(), CGRect(35, 25, 310, 230));
    self->setFrameSize(CGSize{500, 300});
    self->layoutSubtreeIfNeeded();
    EXPECT_EQ(a->frame(), CGRect(35, 25, 410, 230));
}

TEST_F(LayoutVocabularyTest, TwoRequiredWidthsLogOneLineNamingBoth) {
    // The capture opens before the constraints are added, so a message logged at activation or
    // during layout is caught and counted.
    plat::LogCapture capture;
    tzbPlace(*self, a, PlaceInsets{10, 10, std::nullopt, std::nullopt});
    setIdentifier(tzbConstrainWidth(*a, 100), "narrow");
    setIdentifier(tzbConstrainWidth(*a, 200), "wide");
    tzbConstrainHeight(*a, 30);
    tzbPlace(*self, b, 50.0);
    self->layoutSubtreeIfNeeded();
    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, plat::LogLevel::error);
    EXPECT_NE(entries[0].message.find("'wide'"), std::string::npos) << entries[0].message;
    EXPECT_NE(entries[0].message.find("'narrow'"), std::string::npos) << entries[0].message;
    // The width added first, 100, is the one that holds, and the later 200 gives way.
    EXPECT_EQ(a->frame(), CGRect(10, 10, 100, 30));
    EXPECT_EQ(b->frame(), CGRect(50, 50, 300, 200)) << "the rest is laid out";
}

TEST_F(LayoutVocabularyTest, TestAmbiguityPrintsExactlyTheAmbiguousViews) {
    tzbPlace(*self, a, 10.0);                        // complete
    tzbPlace(*self, b, PlaceInsets{10, 10, {}, {}}); // no size
    tzbPlaceHorizontal(*self, c, {0, 0});            // no vertical place
    tzbPlace(*self, d, 1.0);
    tzbPlace(*self, e, 2.0);
    ::testing::internal::CaptureStdout();
    testAmbiguity(*self);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // The expected text is put together after the call, from the frames as they are then. Views
    // appear in subview order, and a, d and e must not be printed.
    EXPECT_EQ(printed, "hasAmbiguousLayout view " + b->description() + " (frame=" +
                           plat::describe(b->frame()) + ")\n" + "hasAmbiguousLayout view " +
                           c->description() + " (frame=" + plat::describe(c->frame()) + ")\n");

    tzbConstrainSize(*b, CGSize{5, 5});
    tzbPlaceVertical(*self, c, {3, 3});
    ::testing::internal::CaptureStdout();
    testAmbiguity(*self);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(LayoutVocabularyTest, RemovingAPinnedViewDropsItsConstraints) {
    const auto pins = tzbPlace(*self, a, 5.0);
    const auto size = tzbConstrainSize(*a, CGSize{10, 10});
    // Four, not six: the two size constraints involve a alone and are held by a, so they are still
    // active after it is removed.
    EXPECT_EQ(self->constraints().size(), 4u);
    a->removeFromSuperview();
    EXPECT_TRUE(self->constraints().empty());
    EXPECT_TRUE(allActive(pins, false));
    EXPECT_TRUE(allActive(size, true)) << "its own size goes with it";
}

// Diagnostics and the flow layout
// ------------------------------------------------------------------

TEST(LayoutDiagnosticsTest, FlowLayoutWrapsByTheHeightOfTheViewThatDidNotFit) {
    // In the first case two views reach x = 80 and the third would end at 120, past 100, so x
    // returns to 0 and y grows by the third view's height, 10. A view wider than the box wraps
    // even when it comes first, so it lands at y = 30. In the last case the wrap adds 5, the
    // second view's height, and not the first view's 50.
    const struct {
        const char* name;
        std::vector<CGSize> sizes;
        std::vector<plat::CGPoint> origins;
    } cases[] = {
        {"three of 40 in 100", {{40, 10}, {40, 10}, {40, 10}}, {{0, 0}, {40, 0}, {0, 10}}},
        {"one wider than the view", {{150, 30}}, {{0, 30}}},
        {"rows advance by the view that wraps",
         {{60, 50}, {60, 5}, {30, 8}},
         {{0, 0}, {0, 5}, {60, 5}}},
    };
    for (const auto& c : cases) {
        auto box = std::make_shared<NSView>(CGRect(0, 0, 100, 100));
        for (const auto& s : c.sizes) {
            // No case expects the starting place (7, 7), so a view that was not moved would fail.
            box->addSubview(std::make_shared<NSView>(CGRect(7, 7, s.width, s.height)));
        }
        tzFlowLayoutSubviews(*box);
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            EXPECT_EQ(box->subviews()[i]->frame(), CGRect(c.origins[i], c.sizes[i]))
                << c.name << ", view " << i;
        }
    }
    NSView empty(CGRect(0, 0, 10, 10));
    tzFlowLayoutSubviews(empty);
}

TEST(LayoutDiagnosticsTest, RecursiveDescriptionsIndentByDepth) {
    auto root = std::make_shared<NSView>(CGRect(1, 2, 30, 40));
    auto child = std::make_shared<FlippedView>(CGRect(3, 4, 5, 6));
    auto grandchild = std::make_shared<NSView>(CGRect(0, 0, 1, 1));
    root->addSubview(child);
    child->addSubview(grandchild);
    // Addresses differ from run to run, so the expected text is built from the live pointers.
    auto id = [](const NSView& v) { return plat::format("%p", static_cast<const void*>(&v)); };
    ::testing::internal::CaptureStdout();
    // The callback's text is appended to that view's line, and std::nullopt adds nothing.
    tzPrintRecursiveDescription(*root, 0, [&](NSView& v) -> std::optional<std::string> {
        if (&v == child.get()) {
            return std::string(" <- child");
        }
        return std::nullopt;
    });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "NSView(" + id(*root) + "):(1.0, 2.0, 30.0, 40.0), (0.0, 0.0)\n" + "-FlippedView(" +
                  id(*child) + "):(3.0, 4.0, 5.0, 6.0), (0.0, 0.0) <- child\n" + "--NSView(" +
                  id(*grandchild) + "):(0.0, 0.0, 1.0, 1.0), (0.0, 0.0)\n");
    ::testing::internal::CaptureStdout();
    // The second argument is the starting depth, and so the number of dashes: 2 for the child, 3
    // for its subview.
    tzRecursiveDescription(*child, 2);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "--FlippedView(" + id(*child) + "):(3.0, 4.0, 5.0, 6.0), (0.0, 0.0)\n" +
                  "---NSView(" + id(*grandchild) + "):(0.0, 0.0, 1.0, 1.0), (0.0, 0.0)\n");
}

TEST(LayoutDiagnosticsTest, TheIntrinsicSizeLineShowsThePriorities) {
    auto v = std::make_shared<StandIn>(CGSize{12, -1});
    // One hugging and one resistance priority are changed, in different directions, so the line
    // shows them beside the defaults 250 and 750 and swapped fields would be noticed.
    v->setContentHuggingPriority(251, plat::NSLayoutConstraint::Orientation::vertical);
    v->setContentCompressionResistancePriority(999.5,
                                               plat::NSLayoutConstraint::Orientation::horizontal);
    ::testing::internal::CaptureStdout();
    tzPrintIntrinsicContentSize(*v);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "ics = (12.0, -1.0), chp-H250.0, chp-V251.0, ccr-H999.5, ccr-V750.0\n");
}

} // namespace
} // namespace tz::testing
