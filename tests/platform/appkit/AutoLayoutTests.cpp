// Constraints on real view trees: the engine's inputs (roots, translated views, intrinsic
// sizes), its passes and the frames it writes.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSLayoutConstraint.hpp"
#include "platform/appkit/NSLayoutGuide.hpp"
#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/log/Logger.hpp"

namespace plat {
namespace {

using A = NSLayoutConstraint::Attribute;
using R = NSLayoutConstraint::Relation;
using O = NSLayoutConstraint::Orientation;

// Reads as a.attribute relation b.toAttribute times multiplier plus constant. The result is
// inactive until a test activates it, which lets tests check separately what fails on making and
// what fails on activation.
NSLayoutConstraintRef make(const std::shared_ptr<LayoutItem>& a, A attribute, R relation,
                           const std::shared_ptr<LayoutItem>& b, A toAttribute,
                           CGFloat multiplier = 1, CGFloat constant = 0) {
    return NSLayoutConstraint::make(a, attribute, relation, b, toAttribute, multiplier, constant);
}
// A constraint with no second item: the value travels as the constant. This form is for widths and
// heights; a location such as top stops when made this way.
NSLayoutConstraintRef size(const std::shared_ptr<LayoutItem>& a, A attribute, CGFloat value,
                           R relation = R::equal) {
    return NSLayoutConstraint::make(a, attribute, relation, nullptr, A::notAnAttribute, 1, value);
}
// Hands the same constraint back, so a test can keep it and later change its constant, priority or
// active state.
NSLayoutConstraintRef active(NSLayoutConstraintRef c) {
    c->setActive(true);
    return c;
}

// In a flipped root y runs down from the top, so expected frames show top offsets directly instead
// of offsets from the bottom edge.
class FlippedView : public NSView {
public:
    using NSView::NSView;
    bool isFlipped() const override { return true; }
};

// A stand-in control: a fixed intrinsic size that counts its measurements.
class SizedView : public NSView {
public:
    // By default neither axis has a natural size, so the view takes its size from constraints
    // alone.
    explicit SizedView(CGSize size = {NSView::noIntrinsicMetric, NSView::noIntrinsicMetric})
        : size_(size) {}
    // The count is mutable because measuring is a const call.
    CGSize intrinsicContentSize() const override {
        ++measured;
        return size_;
    }
    // The new size takes effect through the invalidation; without it the engine would have no
    // notice that its earlier measurement is stale.
    void setSize(CGSize s) {
        size_ = s;
        invalidateIntrinsicContentSize();
    }
    // Counts each call, including those that would not change the size, then lets the base class
    // do the work. Tests compare counts before and after a pass.
    void setFrameSize(const CGSize& s) override {
        ++frameSizeCalls;
        NSView::setFrameSize(s);
    }
    mutable int measured = 0;
    int frameSizeCalls = 0;

private:
    CGSize size_;
};

// A view whose frame is larger than the rectangle its constraints act on, by a different amount on
// each side so that swapped sides show up in the result.
class InsetView : public NSView {
public:
    NSEdgeInsets alignmentRectInsets() const override { return {2, 3, 4, 5}; }
};

// Translation is switched off before the view joins its parent, so its frame and mask do not
// become inputs to the engine. The extra arguments go to the view's constructor.
template <class V = NSView, class... Args>
std::shared_ptr<V> constrained(const std::shared_ptr<NSView>& parent, Args&&... args) {
    auto v = std::make_shared<V>(std::forward<Args>(args)...);
    v->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addSubview(v);
    return v;
}

// Edges inside a superview, y measured down from its top.
void pin(const NSViewRef& v, const NSViewRef& in, CGFloat left, CGFloat top, CGFloat width,
         CGFloat height) {
    // Locations tie the view to its superview and sizes stand alone, so the first two constraints
    // are installed on the superview and the last two on the view itself. All four keep the
    // default priority of 1000.
    active(make(v, A::left, R::equal, in, A::left, 1, left));
    active(make(v, A::top, R::equal, in, A::top, 1, top));
    active(size(v, A::width, width));
    active(size(v, A::height, height));
}

// The same four constraints give different frames: 20 down from the top of a 300-point root is y
// 20 when flipped, and 300 - 20 - 50 = 230 when y runs up.
TEST(AutoLayout, FramesGoIntoTheSuperviewsCoordinatesFlippedOrNot) {
    const struct {
        bool flipped;
        CGRect frame;
    } cases[] = {{false, CGRect(10, 230, 100, 50)}, {true, CGRect(10, 20, 100, 50)}};
    for (const auto& c : cases) {
        std::shared_ptr<NSView> root =
            c.flipped ? std::make_shared<FlippedView>() : std::make_shared<NSView>();
        root->setFrame(CGRect(0, 0, 400, 300));
        auto child = constrained(root);
        pin(child, root, 10, 20, 100, 50);
        // Activating constraints is enough to request a pass; the pass then clears the request.
        EXPECT_TRUE(root->needsLayout());
        root->layoutSubtreeIfNeeded();
        EXPECT_FALSE(root->needsLayout());
        EXPECT_EQ(child->frame(), c.frame) << (c.flipped ? "flipped" : "not flipped");
    }
}

// The multipliers make the origin of measurement visible. Measured inside the container, the
// centre lies at 1.5 x 100 = 150 across and 0.5 x 100 = 50 down, which gives x 140 and y 200 - 60
// = 140. Measured from the root, the centres would be 300 and 100, and the frame would start at
// (190, 190).
TEST(AutoLayout, PositionsAreMeasuredFromTheCommonAncestorsTopLeft) {
    auto root = std::make_shared<NSView>(CGRect(0, 0, 400, 400));
    auto container = std::make_shared<NSView>(CGRect(100, 100, 200, 200)); // translated
    root->addSubview(container);
    auto child = constrained(container);
    active(make(child, A::centerY, R::equal, container, A::centerY, 0.5));
    active(make(child, A::centerX, R::equal, container, A::centerX, 1.5));
    active(size(child, A::width, 20));
    active(size(child, A::height, 20));
    root->layoutSubtreeIfNeeded();
    // A quarter down and three quarters across the container, whatever its place in the root.
    EXPECT_EQ(child->frame(), CGRect(140, 140, 20, 20));
}

// Each row sets the two pins at 500 against a wish of the content. Compression resistance matters
// when the natural width exceeds the container's 100 points, hugging when it falls short.
TEST(AutoLayout, IntrinsicSizesHoldAtTheirPriorities) {
    const struct {
        const char* name;
        CGFloat intrinsic;
        NSView::Priority hugging;
        NSView::Priority compression;
        CGFloat width;  // pinned inside a 100-point container at 500
        bool ambiguous; // where a broken pair of pins leaves the place open
    } cases[] = {
        {"compression beats the pins", 150, 250, 750, 150, true},
        {"the pins beat weak compression", 150, 250, 250, 100, false},
        {"the pins beat weak hugging", 50, 250, 750, 100, false},
        {"strong hugging beats the pins", 50, 750, 750, 50, true},
    };
    for (const auto& c : cases) {
        auto root = std::make_shared<NSView>(CGRect(0, 0, 100, 40));
        auto v = constrained<SizedView>(root, CGSize{c.intrinsic, 20});
        v->setContentHuggingPriority(c.hugging, O::horizontal);
        v->setContentCompressionResistancePriority(c.compression, O::horizontal);
        // The priority is lowered after activation. Both pins share the value 500, so when the
        // content wins, nothing decides which of them gives way; that is the ambiguity the table
        // expects.
        active(make(v, A::left, R::equal, root, A::left))->setPriority(500);
        active(make(v, A::right, R::equal, root, A::right))->setPriority(500);
        // With no bottom or height constraint, the height of 20 can come from the intrinsic size
        // alone.
        active(make(v, A::top, R::equal, root, A::top));
        root->layoutSubtreeIfNeeded();
        EXPECT_EQ(v->frame().size.width, c.width) << c.name;
        EXPECT_EQ(v->frame().size.height, 20) << c.name;
        EXPECT_EQ(v->hasAmbiguousLayout(), c.ambiguous) << c.name;
    }
}

// The view hangs on the root's right and bottom edges, so a new width also moves its origin: 300 -
// 40 = 260 at first, 300 - 90 = 210 after the changes.
TEST(AutoLayout, AnInvalidatedIntrinsicSizeIsMeasuredOnceAndResolved) {
    auto root = std::make_shared<NSView>(CGRect(0, 0, 300, 100));
    auto v = constrained<SizedView>(root, CGSize{40, 10});
    active(make(root, A::right, R::equal, v, A::right));
    active(make(root, A::bottom, R::equal, v, A::bottom));
    root->layoutSubtreeIfNeeded();
    EXPECT_EQ(v->frame(), CGRect(260, 0, 40, 10));
    // Compared as a difference, because the first pass may measure any number of times.
    const int measured = v->measured;
    // The second change comes before a pass has run, so the width of 70 is never laid out.
    v->setSize({70, 12});
    v->setSize({90, 14});
    EXPECT_TRUE(root->needsLayout());
    root->layoutSubtreeIfNeeded();
    EXPECT_EQ(v->frame(), CGRect(210, 0, 90, 14));
    EXPECT_EQ(v->measured, measured + 1) << "two changes, one measurement in the pass";
    // A pass with nothing invalidated must not measure again.
    root->layoutSubtreeIfNeeded();
    EXPECT_EQ(v->measured, measured + 1);
}

// Each axis is judged by itself: the odd width is dropped while the height of 10 still holds. With
// a left edge and no width, the view gets width 0 and counts as ambiguous.
TEST(AutoLayout, NegativeOrNonFiniteIntrinsicValuesMeanNone) {
    for (CGFloat odd : {CGFloat(-5), std::numeric_limits<CGFloat>::infinity(),
                        std::numeric_limits<CGFloat>::quiet_NaN()}) {
        auto root = std::make_shared<NSView>(CGRect(0, 0, 300, 100));
        auto v = constrained<SizedView>(root, CGSize{odd, 10});
        active(make(v, A::left, R::equal, root, A::left, 1, 5));
        active(make(v, A::top, R::equal, root, A::top));
        root->layoutSubtreeIfNeeded();
        EXPECT_EQ(v->frame().size.height, 10);
        EXPECT_EQ(v->frame().size.width, 0) << "no width of its own";
        EXPECT_TRUE(v->hasAmbiguousLayout());
    }
}

// One view keeps its place when the root widens and the other stretches with it, so the call
// counts tell whether the engine writes frames that are already right.
TEST(AutoLayout, UnchangedFramesAreNotSetAgain) {
    auto root = std::make_shared<NSView>(CGRect(0, 0, 300, 100));
    auto fixed = constrained<SizedView>(root);
    auto follower = constrained<SizedView>(root);
    pin(fixed, root, 10, 10, 50, 20);
    active(make(follower, A::left, R::equal, root, A::left, 1, 10));
    active(make(follower, A::right, R::equal, root, A::right, 1, -10));
    active(make(follower, A::top, R::equal, root, A::top, 1, 40));
    active(size(follower, A::height, 20));
    root->layoutSubtreeIfNeeded();
    const int fixedCalls = fixed->frameSizeCalls, followerCalls = follower->frameSizeCalls;
    // Only the width changes. The root is not flipped, so a new height would also move the origin
    // of views held to its top.
    root->setFrameSize(CGSize{500, 100});
    root->layoutSubtreeIfNeeded();
    // The width follows both edges: 500 - 10 - 10 = 480. The y of 40 is 100 - 40 - 20.
    EXPECT_EQ(follower->frame(), CGRect(10, 40, 480, 20));
    EXPECT_EQ(follower->frameSizeCalls, followerCalls + 1);
    EXPECT_EQ(fixed->frameSizeCalls, fixedCalls) << "its frame did not change";
}

// Masks and constraints feed each other here: the solver sizes the panel, the panel's resize moves
// the inner view by its mask, and the badge then needs the inner view's new frame.
TEST(AutoLayout, TranslatedSubviewsFollowTheirMasksAndTheLayoutFollowsThem) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 400, 300));
    auto content = window->contentView();
    // A constrained panel holds a translated view that fills it by its mask; a badge is tied to
    // the translated view's right edge.
    auto panel = constrained(content);
    active(make(panel, A::left, R::equal, content, A::left, 1, 20));
    active(make(panel, A::right, R::equal, content, A::right, 1, -20));
    active(make(panel, A::top, R::equal, content, A::top, 1, 20));
    active(make(panel, A::bottom, R::equal, content, A::bottom, 1, -20));
    auto inner = std::make_shared<NSView>(CGRect(10, 10, 340, 240));
    inner->setAutoresizingMask(NSAutoresizingMask::width | NSAutoresizingMask::height);
    // The panel must have its 360 x 260 size before the inner view is added. Otherwise its first
    // growth from an empty frame would already stretch the inner view by its mask, and the
    // 10-point margins would be lost.
    window->layoutIfNeeded();
    panel->addSubview(inner);
    auto badge = constrained(content);
    // The two views have different parents, so the edges are compared in the content view. The
    // inner right edge is 20 + 10 + 340 = 370 and its top is at y 270, which puts the 30 x 10
    // badge at (340, 260).
    active(make(badge, A::right, R::equal, inner, A::right));
    active(make(badge, A::top, R::equal, inner, A::top));
    active(size(badge, A::width, 30));
    active(size(badge, A::height, 10));
    window->layoutIfNeeded();
    EXPECT_EQ(panel->frame(), CGRect(20, 20, 360, 260));
    EXPECT_EQ(badge->frame(), CGRect(340, 260, 30, 10));
    // Taking the flag clears it, so the check after the resize sees a new request and not the old
    // one.
    window->takeNeedsPresent();
    EXPECT_FALSE(window->needsPresent());

    // Opened just before the resize, so the final check covers that layout alone: following the
    // mask must settle without a message.
    plat::LogCapture capture;
    // The extra 200 points pass from the window to the panel by its constraints, to the inner view
    // by its mask and to the badge's position by its tie.
    window->setFrame(CGRect(0, 0, 600, 300));
    EXPECT_TRUE(window->needsLayout());
    EXPECT_TRUE(window->needsPresent()) << "a pending pass counts as a change";
    window->layoutIfNeeded();
    EXPECT_EQ(panel->frame(), CGRect(20, 20, 560, 260));
    EXPECT_EQ(inner->frame(), CGRect(10, 10, 540, 240)) << "the mask, not the solver";
    EXPECT_EQ(badge->frame(), CGRect(540, 260, 30, 10)) << "solved again with the new frame";
    EXPECT_TRUE(capture.entries().empty());
}

// The first solve makes the panel 100 + 10 = 110 wide. Its growth goes to the child, so the
// panel's width no longer equals the child's plus 10 and the next round starts from a larger
// number. The limit on rounds is what ends the pass.
TEST(AutoLayout, ALayoutThatDoesNotSettleIsLoggedOnce) {
    // The panel is as wide as its translated child plus 10, and the child widens with the
    // panel by its mask: every round moves the input again.
    auto root = std::make_shared<FlippedView>(CGRect(0, 0, 400, 300));
    auto panel = constrained(root);
    auto child = std::make_shared<NSView>(CGRect(0, 0, 100, 20));
    child->setAutoresizingMask(NSAutoresizingMask::width);
    panel->addSubview(child);
    active(make(panel, A::left, R::equal, root, A::left));
    active(make(panel, A::top, R::equal, root, A::top));
    active(size(panel, A::height, 50));
    active(make(panel, A::width, R::equal, child, A::width, 1, 10));
    plat::LogCapture capture;
    root->layoutSubtreeIfNeeded();
    // One message stands for the whole pass, not one for each round. The assertion stops the test
    // before the first entry is read from an empty list.
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_NE(capture.entries()[0].message.find("did not settle in 4 rounds"), std::string::npos)
        << capture.entries()[0].message;
    // The request is cleared even though the layout never settled; otherwise each later pass would
    // run all rounds again and log again.
    EXPECT_FALSE(root->needsLayout()) << "not again at every present";
    // Shows that the mask did act, so the message comes from the loop described above.
    EXPECT_GT(child->frame().size.width, 100);
}

TEST(AutoLayout, ConstraintsActOnTheAlignmentRectangle) {
    auto root = std::make_shared<FlippedView>(CGRect(0, 0, 200, 100));
    auto v = constrained<InsetView>(root);
    // The pinned numbers describe the alignment rectangle, and the frame grows outwards from it: x
    // 10 - 3, y 10 - 2, width 50 + 3 + 5 and height 20 + 2 + 4.
    pin(v, root, 10, 10, 50, 20);
    root->layoutSubtreeIfNeeded();
    // Insets top 2, left 3, bottom 4, right 5 around the 50 × 20 alignment rectangle.
    EXPECT_EQ(v->frame(), CGRect(7, 8, 58, 26));
}

// Left is 33.53 and right is 66.77. At scale 1 they round to 34 and 67, so the width is 33. At
// scale 2 they round to 33.5 and 67, so the width is 33.5; rounding the width of 33.23 by itself
// would give 33 there and leave the right edge off its pixel.
TEST(AutoLayout, EdgesAreRoundedToThePixelGrid) {
    const struct {
        CGFloat scale;
        CGRect frame;
    } cases[] = {{1, CGRect(34, 0, 33, 10)}, {2, CGRect(33.5, 0, 33.5, 10)}};
    for (const auto& c : cases) {
        auto window = std::make_shared<NSWindow>(CGRect(0, 0, 100, 10));
        window->setBackingScaleFactor(c.scale);
        auto content = std::make_shared<FlippedView>();
        window->setContentView(content);
        auto v = constrained(content);
        // A location can scale another edge: the content's right edge is 100, so a third of it
        // plus 0.2 gives 33.53.
        active(make(v, A::left, R::equal, content, A::right, 1.0 / 3.0, 0.2));
        active(make(v, A::right, R::equal, content, A::right, 2.0 / 3.0, 0.1));
        active(make(v, A::top, R::equal, content, A::top));
        active(size(v, A::height, 10));
        window->layoutIfNeeded();
        EXPECT_EQ(v->frame(), c.frame) << "scale " << c.scale;
    }
}

// The label has no top or bottom constraint. Its vertical place comes wholly from the field's
// baseline, and the different font sizes keep that from being the same as aligning the tops.
TEST(AutoLayout, FirstBaselinesAlignTextFields) {
    auto root = std::make_shared<FlippedView>(CGRect(0, 0, 300, 100));
    auto label = constrained<NSTextField>(root);
    label->setStringValue("Name");
    label->setFont(NSFont::systemFont(12));
    auto field = constrained<NSTextField>(root);
    field->setStringValue("Value");
    field->setFont(NSFont::systemFont(20));
    active(make(label, A::left, R::equal, root, A::left));
    active(make(field, A::left, R::equal, label, A::right, 1, 5));
    active(make(field, A::top, R::equal, root, A::top, 1, 10));
    active(make(label, A::firstBaseline, R::equal, field, A::firstBaseline, 1, 1));
    root->layoutSubtreeIfNeeded();
    // The premise of the test: with equal offsets, aligned tops would pass as well.
    EXPECT_GT(field->firstBaselineOffsetFromTop(), label->firstBaselineOffsetFromTop());
    // The root is flipped, so a frame's origin is its top and adding the offset gives the baseline
    // in the root.
    const CGFloat labelBaseline = label->frame().origin.y + label->firstBaselineOffsetFromTop();
    const CGFloat fieldBaseline = field->frame().origin.y + field->firstBaselineOffsetFromTop();
    // Edges are rounded to whole pixels, so the distance may miss the exact value by up to half a
    // point.
    EXPECT_NEAR(labelBaseline - fieldBaseline, 1, 0.5) << "one point lower, to the pixel";
    // Neither text field has a width or height constraint, so their sizes are their natural ones.
    EXPECT_EQ(label->frame().size, label->intrinsicContentSize());
    EXPECT_EQ(field->frame().origin.x, label->frame().size.width + 5);
}

// A guide takes part in constraints as a view does. It spans 20 to 300 - 40 = 260 across and 30 to
// 200 - 50 = 150 down, and the view lies 5 points inside it.
TEST(AutoLayout, ViewsPinInsideALayoutGuide) {
    auto root = std::make_shared<FlippedView>(CGRect(0, 0, 300, 200));
    auto guide = std::make_shared<NSLayoutGuide>();
    root->addLayoutGuide(guide);
    EXPECT_EQ(guide->owningView(), root);
    active(make(guide, A::left, R::equal, root, A::left, 1, 20));
    active(make(guide, A::top, R::equal, root, A::top, 1, 30));
    // Positions grow to the right and down, so an inset from a right or bottom edge needs a
    // negative constant.
    active(make(guide, A::right, R::equal, root, A::right, 1, -40));
    active(make(guide, A::bottom, R::equal, root, A::bottom, 1, -50));
    auto v = constrained(root);
    active(make(v, A::left, R::equal, guide, A::left, 1, 5));
    active(make(v, A::top, R::equal, guide, A::top, 1, 5));
    // With the guide as first item the same kind of inset is written with a positive constant: 260
    // = v's right + 5, so v ends at 255.
    active(make(guide, A::right, R::equal, v, A::right, 1, 5));
    active(make(guide, A::bottom, R::equal, v, A::bottom, 1, 5));
    root->layoutSubtreeIfNeeded();
    EXPECT_EQ(guide->frame(), CGRect(20, 30, 240, 120));
    EXPECT_EQ(v->frame(), CGRect(25, 35, 230, 110));
    EXPECT_FALSE(v->hasAmbiguousLayout());

    // All eight constraints are installed on the root and each names the guide, so removing it
    // must leave the root with none.
    root->removeLayoutGuide(guide);
    EXPECT_EQ(guide->owningView(), nullptr);
    EXPECT_TRUE(guide->constraintsNamingItem().empty());
    EXPECT_EQ(root->constraints().size(), 0u) << "v's constraints named the guide";
}

// The view is tied to the guide alone, so it can follow the window's size only if the guide does:
// 240 - 20 = 220 high, then 400 - 20 = 380.
TEST(AutoLayout, TheWindowsContentLayoutGuideIsTheContentArea) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 320, 240));
    auto content = window->contentView();
    auto guide = window->contentLayoutGuide();
    // Repeated calls give the same guide, so constraints made from separate calls share one item.
    EXPECT_EQ(window->contentLayoutGuide(), guide);
    auto v = constrained(content);
    active(make(v, A::top, R::equal, guide, A::top, 1, 10));
    active(make(v, A::bottom, R::equal, guide, A::bottom, 1, -10));
    active(make(v, A::left, R::equal, guide, A::left));
    active(size(v, A::width, 10));
    window->layoutIfNeeded();
    EXPECT_EQ(v->frame(), CGRect(0, 10, 10, 220));
    window->setFrame(CGRect(0, 0, 320, 400));
    window->layoutIfNeeded();
    EXPECT_EQ(v->frame(), CGRect(0, 10, 10, 380));
    EXPECT_EQ(guide->frame(), CGRect(0, 0, 320, 400));
}

// Where a constraint is installed decides its fate. Ties between box and root or sibling live on
// the root and must go; box's own size and the place of inner within box live on box and move away
// with it.
TEST(AutoLayout, RemovingAViewDropsTheConstraintsThatTieItToTheRest) {
    auto root = std::make_shared<NSView>(CGRect(0, 0, 300, 200));
    auto box = constrained(root);
    pin(box, root, 10, 10, 100, 100);
    auto inner = constrained(box);
    pin(inner, box, 5, 5, 20, 20);
    auto sibling = constrained(root);
    active(make(sibling, A::left, R::equal, box, A::right, 1, 10));
    active(make(sibling, A::top, R::equal, root, A::top));
    active(size(sibling, A::width, 10));
    active(size(sibling, A::height, 10));
    root->layoutSubtreeIfNeeded();
    // The sibling starts 10 past box's right edge at 110, and its y is 200 - 10 = 190.
    EXPECT_EQ(sibling->frame(), CGRect(120, 190, 10, 10));

    box->removeFromSuperview();
    // Everything installed on the root that named box is gone; what lies inside box stays.
    for (const auto& c : root->constraints()) {
        EXPECT_NE(c->firstItem(), box);
        EXPECT_NE(c->secondItem(), box);
    }
    EXPECT_EQ(box->constraints().size(), 4u) << "its own size and inner's place";
    EXPECT_TRUE(std::all_of(box->constraints().begin(), box->constraints().end(),
                            [](const auto& c) { return c->isActive(); }));
    // Top, width and height still hold, so the missing left edge alone makes the place ambiguous.
    EXPECT_TRUE(sibling->hasAmbiguousLayout()) << "its left edge was tied to box";
    // Box keeps its 100 x 100 frame, so inner's y is 100 - 5 - 20 = 75 without the old root's
    // help.
    box->layoutSubtreeIfNeeded();
    EXPECT_EQ(inner->frame(), CGRect(5, 75, 20, 20)) << "laid out as a detached root";
}

// The constraint is activated by three routes, one of them a list that names it twice. A second
// stored copy would survive the single deactivation below and keep holding the width.
TEST(AutoLayout, ActivatingAnActiveConstraintChangesNothing) {
    auto root = std::make_shared<NSView>(CGRect(0, 0, 300, 200));
    auto v = constrained(root);
    auto width = size(v, A::width, 40);
    active(width);
    v->addConstraint(width);
    NSLayoutConstraint::activate({width, width});
    // Both records are checked: the view that holds the constraint and the item that it names.
    EXPECT_EQ(v->constraints().size(), 1u);
    EXPECT_EQ(v->constraintsNamingItem().size(), 1u);
    active(make(v, A::left, R::equal, root, A::left));
    active(make(v, A::top, R::equal, root, A::top));
    active(size(v, A::height, 10));
    EXPECT_FALSE(v->hasAmbiguousLayout());
    width->setActive(false);
    EXPECT_FALSE(width->isActive());
    // Left and top are installed on the root, so they do not count here.
    EXPECT_EQ(v->constraints().size(), 1u) << "the height";
    EXPECT_TRUE(v->hasAmbiguousLayout()) << "the one copy is gone";
}

// Two widths contradict each other, and the lower priority loses without an error because it is
// optional.
TEST(AutoLayout, AChangedConstantOrPriorityResolves) {
    auto root = std::make_shared<FlippedView>(CGRect(0, 0, 300, 200));
    auto v = constrained(root);
    auto left = active(make(v, A::left, R::equal, root, A::left, 1, 10));
    active(make(v, A::top, R::equal, root, A::top));
    auto wide = active(size(v, A::width, 100));
    auto narrow = active(size(v, A::width, 50));
    narrow->setPriority(250);
    active(size(v, A::height, 10));
    root->layoutSubtreeIfNeeded();
    EXPECT_EQ(v->frame(), CGRect(10, 0, 100, 10));
    left->setConstant(30);
    // The default 1000 drops below the other width's 250 while the constraint is active, so the
    // 50-point width wins the next solve.
    wide->setPriority(200);
    EXPECT_TRUE(root->needsLayout());
    root->layoutSubtreeIfNeeded();
    EXPECT_EQ(v->frame(), CGRect(30, 0, 50, 10));
}

// Two required widths clash. The one activated later is dropped, and the layout goes on with the
// rest.
TEST(AutoLayout, AnUnsatisfiableConstraintIsLoggedOnceAndLeftOut) {
    auto root = std::make_shared<FlippedView>(CGRect(0, 0, 300, 200));
    auto v = constrained(root);
    auto other = constrained(root);
    pin(other, root, 0, 50, 20, 20);
    active(make(v, A::left, R::equal, root, A::left));
    active(make(v, A::top, R::equal, root, A::top));
    active(size(v, A::height, 10));
    auto first = size(v, A::width, 100);
    // The identifiers let the test check that the message names both the dropped constraint and
    // the one it clashes with.
    first->setIdentifier("first width");
    active(first);
    // Opened before the second width is activated, so a message at activation would count as well
    // as one from the passes.
    plat::LogCapture capture;
    auto second = size(v, A::width, 200);
    second->setIdentifier("second width");
    active(second);
    root->layoutSubtreeIfNeeded();
    // The repeated pass checks that a constraint already left out is not reported again.
    root->layoutSubtreeIfNeeded();
    const auto errors = capture.entries();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].level, LogLevel::error);
    EXPECT_NE(errors[0].message.find("'second width'"), std::string::npos) << errors[0].message;
    EXPECT_NE(errors[0].message.find("'first width'"), std::string::npos) << errors[0].message;
    EXPECT_NE(errors[0].message.find(".width == 200 priority 1000"), std::string::npos);
    EXPECT_TRUE(second->isActive()) << "active, but out of the solve";
    EXPECT_EQ(v->frame(), CGRect(0, 0, 100, 10));
    EXPECT_EQ(other->frame(), CGRect(0, 50, 20, 20)) << "the rest is laid out";

    // Activated anew once the first is gone, it holds.
    first->setActive(false);
    // It must be switched off first, since activating an active constraint changes nothing and
    // would leave it out of the solve.
    second->setActive(false);
    second->setActive(true);
    root->layoutSubtreeIfNeeded();
    EXPECT_EQ(v->frame(), CGRect(0, 0, 200, 10));
    EXPECT_EQ(capture.entries().size(), 1u);
}

// The first round puts the NaN in the constant, the second in the multiplier; the other factor
// stays finite each time.
TEST(AutoLayout, NonFiniteConstantsOrMultipliersAreLeftOut) {
    for (bool multiplier : {false, true}) {
        auto root = std::make_shared<FlippedView>(CGRect(0, 0, 300, 200));
        auto v = constrained(root);
        pin(v, root, 10, 10, 50, 50);
        plat::LogCapture capture;
        const CGFloat nan = std::numeric_limits<CGFloat>::quiet_NaN();
        // Taken with a constant of 0, this would ask for at least 300 points and clash with the
        // pinned 50. The message about a value that is not finite shows that it was dropped for
        // that reason instead.
        auto odd = active(make(v, A::width, R::greaterThanOrEqual, root, A::width,
                               multiplier ? nan : 1, multiplier ? 0 : nan));
        root->layoutSubtreeIfNeeded();
        EXPECT_EQ(v->frame(), CGRect(10, 10, 50, 50));
        ASSERT_EQ(capture.entries().size(), 1u);
        EXPECT_NE(capture.entries()[0].message.find("not finite"), std::string::npos);
        EXPECT_TRUE(odd->isActive());
    }
}

// The minimum size follows from the content: 5 + 80 + 10 + 60 + 5 = 160 wide. For the height, a
// needs 5 + 20 + 5 = 30 and b needs 5 + 30 + 5 = 40, so b decides.
TEST(AutoLayout, FittingSizeFreesTheRootsSize) {
    auto box = std::make_shared<NSView>(CGRect(0, 0, 500, 500));
    auto a = constrained<SizedView>(box, CGSize{80, 20});
    auto b = constrained<SizedView>(box, CGSize{60, 30});
    active(make(a, A::left, R::equal, box, A::left, 1, 5));
    active(make(a, A::top, R::equal, box, A::top, 1, 5));
    active(make(b, A::left, R::equal, a, A::right, 1, 10));
    active(make(b, A::top, R::equal, a, A::top));
    // Inequalities let the box be larger than its content, as its 500-point frame is; fitting then
    // looks for the smallest size that still satisfies them.
    active(make(box, A::right, R::greaterThanOrEqual, b, A::right, 1, 5));
    active(make(box, A::bottom, R::greaterThanOrEqual, a, A::bottom, 1, 5));
    active(make(box, A::bottom, R::greaterThanOrEqual, b, A::bottom, 1, 5));
    EXPECT_EQ(box->fittingSize(), (CGSize{160, 40}));
    EXPECT_EQ(box->frame(), CGRect(0, 0, 500, 500)) << "the frame stays";
    // A view without subviews or constraints of its own falls back on its natural size.
    EXPECT_EQ(NSTextField::labelWithString("Fit")->fittingSize(),
              NSTextField::labelWithString("Fit")->intrinsicContentSize());
}

// Making the constraint succeeds, because the views might still be joined into one tree.
// Activation needs a common ancestor to install it on, so that is where the process stops.
TEST(AutoLayoutDeathTest, ItemsWithoutACommonAncestorStop) {
    auto a = std::make_shared<NSView>();
    auto b = std::make_shared<NSView>();
    auto c = make(a, A::width, R::equal, b, A::width);
    EXPECT_DEATH(c->setActive(true), "items <NSView: 0x[0-9a-f]+> and <NSView: 0x[0-9a-f]+> "
                                     "because they have no common ancestor");
}

// Each statement dies in a child process, so the two views serve all four cases: a horizontal edge
// with a vertical one, a location with a size, a location without a second item, and a second item
// without an attribute.
TEST(AutoLayoutDeathTest, InvalidPairingsStopWhenMade) {
    auto a = std::make_shared<NSView>();
    auto b = std::make_shared<NSView>();
    EXPECT_DEATH(make(a, A::left, R::equal, b, A::top), "invalid pairing of left and top");
    EXPECT_DEATH(make(a, A::centerX, R::equal, b, A::width), "invalid pairing");
    EXPECT_DEATH(size(a, A::top, 10), "locations need a second item");
    EXPECT_DEATH(make(a, A::width, R::equal, b, A::notAnAttribute), "second attribute");
}

} // namespace
} // namespace plat
