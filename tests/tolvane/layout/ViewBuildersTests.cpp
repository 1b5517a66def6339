// The view builders, one table per family: exactly which constraints each makes, in which
// order, and whether they come active.

#include "LayoutTestSupport.hpp"

#include "platform/appkit/NSTextField.hpp"
#include "tolvane/layout/ViewTolvane.hpp"

namespace tz::testing {
namespace {

using A = LayoutAttribute;
using R = LayoutRelation;
using L = LayoutConstraints;
using plat::CGSize;

// Wraps a single constraint in a list, so builders that return one constraint and builders that
// return several fit the same kind of table row.
L one(const LayoutConstraint& k) {
    return {k};
}

// Joins the lists that the per-view size builders return, one list per view, and keeps the order:
// all of a's constraints, then all of b's. A list of empty lists and an empty list both come out
// empty.
L flat(const std::vector<L>& lists) {
    L all;
    for (const auto& l : lists) {
        all.insert(all.end(), l.begin(), l.end());
    }
    return all;
}

// Size, attachment and centring ---------------------------------------------------------------

TEST_F(LayoutVocabularyTest, SizeBuilders) {
    // The closures below capture this reference and the fixture's views by reference, so they must
    // run before the test body ends. expectBuilders is called in the same scope for that reason.
    plat::NSView& s = *self;
    // A row holds a name, the builder call, the expected constraints written as text and, last,
    // whether they are expected active. Filling the table calls no builder, because each call sits
    // in a closure. Apart from the CGSize form of pccConstrainSize, the pcc rows here expect false
    // and the tzb rows true.
    const BuilderCase cases[] = {
        {"constrain width",
         [&] { return one(pccConstrainWidth(s, 40)); },
         {"self.width == 40"},
         false},
        {"tzb constrain width",
         [&] { return one(tzbConstrainWidth(s, 40)); },
         {"self.width == 40"},
         true},
        {"constrain height",
         [&] { return one(pccConstrainHeight(s, 30)); },
         {"self.height == 30"},
         false},
        {"tzb constrain height",
         [&] { return one(tzbConstrainHeight(s, 30)); },
         {"self.height == 30"},
         true},
        {"min width", [&] { return one(pccRequireMinWidth(s, 10)); }, {"self.width >= 10"}, false},
        {"tzb min width",
         [&] { return one(tzbRequireMinWidth(s, 10)); },
         {"self.width >= 10"},
         true},
        {"min height",
         [&] { return one(pccRequireMinHeight(s, 12)); },
         {"self.height >= 12"},
         false},
        {"tzb min height",
         [&] { return one(tzbRequireMinHeight(s, 12)); },
         {"self.height >= 12"},
         true},
        {"limit width", [&] { return one(pccLimitWidthTo(s, 50)); }, {"self.width <= 50"}, false},
        {"tzb limit width",
         [&] { return one(tzbLimitWidthTo(s, 50)); },
         {"self.width <= 50"},
         true},
        {"limit height",
         [&] { return one(pccLimitHeightTo(s, 60)); },
         {"self.height <= 60"},
         false},
        {"tzb limit height",
         [&] { return one(tzbLimitHeightTo(s, 60)); },
         {"self.height <= 60"},
         true},
        {"aspect ratio",
         [&] { return one(pccAspectRatio(s, 1.5)); },
         {"self.width == self.height × 1.5"},
         false},
        {"tzb aspect ratio",
         [&] { return one(tzbAspectRatio(s, 1.5)); },
         {"self.width == self.height × 1.5"},
         true},
        {"size: installed by the pcc builder",
         [&] {
             // The argument type picks the overload, and the two differ: a CGSize gives
             // constraints that are already active, while the same numbers passed as two optional
             // values, 40.0 and 30.0, give inactive ones.
             return pccConstrainSize(s, CGSize{40, 30});
         },
         {"self.width == 40", "self.height == 30"},
         true},
        {"optional size: neither",
         [&] { return pccConstrainSize(s, std::nullopt, std::nullopt); },
         {},
         false},
        {"optional size: height only",
         [&] { return pccConstrainSize(s, std::nullopt, 30.0); },
         {"self.height == 30"},
         false},
        {"optional size: both",
         [&] { return pccConstrainSize(s, 40.0, 30.0); },
         {"self.width == 40", "self.height == 30"},
         false},
        {"tzb optional size",
         [&] { return tzbConstrainSize(s, 40.0, std::nullopt); },
         {"self.width == 40"},
         true},
        {"min size",
         [&] {
             // One size makes two constraints, width first and height second, so 10 ends up on the
             // width and 20 on the height.
             return pccRequireMinSize(s, CGSize{10, 20});
         },
         {"self.width >= 10", "self.height >= 20"},
         false},
        {"tzb min size",
         [&] {
             return tzbRequireMinSize(s, CGSize{10, 20});
         },
         {"self.width >= 10", "self.height >= 20"},
         true},
        {"limit size",
         [&] {
             // The upper limit keeps the same width-then-height order as the minimum and changes
             // only the relation.
             return pccLimitSizeTo(s, CGSize{70, 80});
         },
         {"self.width <= 70", "self.height <= 80"},
         false},
        {"tzb limit size",
         [&] {
             return tzbLimitSizeTo(s, CGSize{70, 80});
         },
         {"self.width <= 70", "self.height <= 80"},
         true},
        {"width between",
         [&] { return pccConstrainWidthBetween(s, 10.0, 50.0); },
         {"self.width >= 10", "self.width <= 50"},
         false},
        {"width below",
         [&] { return pccConstrainWidthBetween(s, std::nullopt, 50.0); },
         {"self.width <= 50"},
         false},
        {"tzb width between",
         [&] { return tzbConstrainWidthBetween(s, 10.0, std::nullopt); },
         {"self.width >= 10"},
         true},
        {"height between",
         [&] { return pccConstrainHeightBetween(s, 5.0, 15.0); },
         {"self.height >= 5", "self.height <= 15"},
         false},
        {"tzb height between",
         [&] { return tzbConstrainHeightBetween(s, std::nullopt, 15.0); },
         {"self.height <= 15"},
         true},
        {"hugging and compression",
         [&] {
             // The four priorities are read per axis, hugging before compression: 251 and 752
             // belong to the width, 253 and 754 to the height. Compression resistance becomes the
             // lower bound and hugging the upper one. Both lower bounds come first in the result,
             // so the priorities appear as 752, 754, 251, 253.
             return pccConstrainSizeHuggingAndCompressionResistance(s, CGSize{40, 30}, 251, 752,
                                                                    253, 754);
         },
         {"self.width >= 40 @752", "self.height >= 30 @754", "self.width <= 40 @251",
          "self.height <= 30 @253"},
         false},
        {"tzb hugging and compression",
         [&] {
             // Four different priorities make a swap visible: 2 and 4 must land on the lower
             // bounds, 1 and 3 on the upper ones.
             return tzbConstrainSizeHuggingAndCompressionResistance(s, CGSize{4, 3}, 1, 2, 3, 4);
         },
         {"self.width >= 4 @2", "self.height >= 3 @4", "self.width <= 4 @1", "self.height <= 3 @3"},
         true},
        {"widths of a list",
         [&] { return pccConstrainWidth(views, 20); },
         {"a.width == 20", "b.width == 20", "c.width == 20", "d.width == 20", "e.width == 20"},
         false},
        {"tzb heights of a list",
         [&] {
             // The list form takes no receiver. Each view gets its own constraint, in the order of
             // the list.
             return tzbConstrainHeight({a, b}, 20);
         },
         {"a.height == 20", "b.height == 20"},
         true},
        {"heights of a list",
         [&] {
             return pccConstrainHeight({a, b}, 20);
         },
         {"a.height == 20", "b.height == 20"},
         false},
        {"tzb widths of a list",
         [&] { return tzbConstrainWidth({c}, 20); },
         {"c.width == 20"},
         true},
        {"optional sizes of a list",
         [&] {
             // This builder returns one list per view, hence the call to flat. The result is
             // grouped by view, width before height, and not by dimension.
             return flat(pccConstrainSize({a, b}, 20.0, 10.0));
         },
         {"a.width == 20", "a.height == 10", "b.width == 20", "b.height == 10"},
         false},
        {"tzb optional sizes of a list",
         [&] {
             // An absent width drops that constraint for each view and leaves only the heights.
             return flat(tzbConstrainSize({a, b}, std::nullopt, 10.0));
         },
         {"a.height == 10", "b.height == 10"},
         true},
        {"sizes of no views",
         [&] { return flat(pccConstrainSize(Views{}, 20.0, 10.0)); },
         {},
         false},
    };
    expectBuilders(cases);
    // The last row cannot tell an empty outer list from a list of empty lists, since flat gives
    // the same result for both. This check settles it: no views means no entries.
    EXPECT_EQ(pccConstrainSize(Views{}, 1.0, 1.0).size(), 0u);
}

// The CGSize form of pccConstrainSize already installs its constraints, so the tzb form must not
// leave them on the view twice. Comparing the view's whole constraint list with the returned one
// fails on a duplicate as well as on a missing constraint.
TEST_F(LayoutVocabularyTest, TheTwoSizeBuildersInstallOneCopy) {
    auto installed = tzbConstrainSize(*a, CGSize{40, 30});
    EXPECT_EQ(a->constraints(), installed);
    // A second view is used because a already carries the constraints from the step above, which
    // would spoil an exact comparison.
    auto optional = tzbConstrainSize(*b, 40.0, 30.0);
    EXPECT_EQ(b->constraints(), optional);
}

// For attachment, a positive inset points into the receiver: it is added at the left and top and
// subtracted at the right and bottom. An inset of 8 at the right gives self.right - 8, and -3 at
// the bottom gives self.bottom + 3, which lies outside. Centre offsets keep their sign on both
// axes.
TEST_F(LayoutVocabularyTest, AttachmentAndCentringBuilders) {
    plat::NSView& s = *self;
    // The centre y builders take the constant before the multiplier: 5 and 0.5 give self.centerY ×
    // 0.5 + 5. When a second view follows the first, it replaces the receiver on the right-hand
    // side, as in a.centerX == b.centerX - 2.
    const BuilderCase cases[] = {
        {"attach left",
         [&] { return one(pccAttach(s, a, A::left, 8)); },
         {"a.left == self.left + 8"},
         false},
        {"attach right",
         [&] { return one(pccAttach(s, a, A::right, 8)); },
         {"a.right == self.right - 8"},
         false},
        {"attach top",
         [&] { return one(pccAttach(s, a, A::top, 8)); },
         {"a.top == self.top + 8"},
         false},
        {"attach bottom",
         [&] { return one(pccAttach(s, a, A::bottom, -3)); },
         {"a.bottom == self.bottom + 3"},
         false},
        {"tzb attach",
         [&] { return one(tzbAttach(s, a, A::right, 2)); },
         {"a.right == self.right - 2"},
         true},
        {"attach views",
         [&] {
             // Every view in the list is attached to the same edge of the receiver with the same
             // inset. The views are not chained to each other.
             return pccAttachViews(s, {a, b}, A::top, 5);
         },
         {"a.top == self.top + 5", "b.top == self.top + 5"},
         false},
        {"attach no views", [&] { return pccAttachViews(s, {}, A::top, 5); }, {}, false},
        {"tzb attach views",
         [&] { return tzbAttachViews(s, {c}, A::left, 1); },
         {"c.left == self.left + 1"},
         true},
        {"centre by a pair",
         [&] {
             // The horizontal offset comes first in the pair and its constraint first in the
             // result. The negative second value checks that the vertical offset is passed on
             // without a change of sign.
             return pccPlaceInCenter(s, a, std::pair{3.0, -4.0});
         },
         {"a.centerX == self.centerX + 3", "a.centerY == self.centerY - 4"},
         false},
        {"centre by a point",
         [&] {
             // The point overload must agree with the pair overload, x for the horizontal centre
             // and y for the vertical one.
             return pccPlaceInCenter(s, a, plat::CGPoint{3, 4});
         },
         {"a.centerX == self.centerX + 3", "a.centerY == self.centerY + 4"},
         false},
        {"tzb centre by a pair",
         [&] {
             // Offsets of zero still make both constraints; the text form just leaves out a zero
             // constant.
             return tzbPlaceInCenter(s, a, std::pair{0.0, 0.0});
         },
         {"a.centerX == self.centerX", "a.centerY == self.centerY"},
         true},
        {"tzb centre by a point",
         [&] {
             return tzbPlaceInCenter(s, b, plat::CGPoint{1, 2});
         },
         {"b.centerX == self.centerX + 1", "b.centerY == self.centerY + 2"},
         true},
        {"centre x",
         [&] { return one(pccPlaceInCenterX(s, a, 2)); },
         {"a.centerX == self.centerX + 2"},
         false},
        {"tzb centre x",
         [&] { return one(tzbPlaceInCenterX(s, a, 2)); },
         {"a.centerX == self.centerX + 2"},
         true},
        {"centre x of another",
         [&] { return one(pccPlaceInCenterX(s, a, b, -2)); },
         {"a.centerX == b.centerX - 2"},
         false},
        {"tzb centre x of another",
         [&] { return one(tzbPlaceInCenterX(s, a, b, -2)); },
         {"a.centerX == b.centerX - 2"},
         true},
        {"centre y",
         [&] { return one(pccPlaceInCenterY(s, a, 5, 0.5)); },
         {"a.centerY == self.centerY × 0.5 + 5"},
         false},
        {"tzb centre y",
         [&] { return one(tzbPlaceInCenterY(s, a, 5, 0.5)); },
         {"a.centerY == self.centerY × 0.5 + 5"},
         true},
        {"centre y of another",
         [&] { return one(pccPlaceInCenterY(s, a, c, 1, 2)); },
         {"a.centerY == c.centerY × 2 + 1"},
         false},
        {"tzb centre y of another",
         [&] { return one(tzbPlaceInCenterY(s, a, c, 1, 2)); },
         {"a.centerY == c.centerY × 2 + 1"},
         true},
        {"centre horizontally",
         [&] { return one(tzbPlaceInCenterHorizontally(s, d, 1)); },
         {"d.centerX == self.centerX + 1"},
         true},
        {"centre vertically",
         [&] { return one(tzbPlaceInCenterVertically(s, d, -1)); },
         {"d.centerY == self.centerY - 1"},
         true},
    };
    expectBuilders(cases);
}

TEST_F(LayoutVocabularyTest, AttachingToAnotherEdgeStops) {
    // Attachment is defined for left, right, top and bottom. A dimension, a leading edge, a centre
    // line and the empty attribute are each refused, since none of them has an inward direction
    // the builder could use for the sign.
    for (A edge : {A::width, A::leading, A::centerX, A::notAnAttribute}) {
        // The death check runs the call in a child process, so the loop goes on to the next
        // attribute after each stop.
        EXPECT_DEATH(pccAttach(*self, a, edge, 1), "edge has wrong value");
    }
}

TEST_F(LayoutVocabularyTest, HuggingForAViewWithAnIntrinsicSizeStops) {
    // A label has an intrinsic content size of its own, unlike the plain view in the size table,
    // for which the same builder returns four constraints.
    auto label = plat::NSTextField::labelWithString("text");
    EXPECT_DEATH(pccConstrainSizeHuggingAndCompressionResistance(*label, CGSize{1, 1}, 1, 1, 1, 1),
                 "Fatal error");
}

// Spreads and chains ---------------------------------------------------------------------------

TEST_F(LayoutVocabularyTest, SpreadsAndChains) {
    // The spread rows pass, after the views, the inset before the first view, the gap, a direction
    // flag, the inset after the last view and an attribute to line neighbours up by. The flag has
    // opposite senses in the two families: true runs left to right or top to bottom for the
    // spreads, but right to left or bottom to top for the linked centres.
    plat::NSView& s = *self;
    const BuilderCase cases[] = {
        {"one view, both insets",
         [&] { return pccSpreadHorizontally(s, {a}, 10, 4, true, 20, std::nullopt); },
         {"a.left == self.left + 10", "a.right == self.right - 20"},
         false},
        {"three views, no insets, piped by top",
         [&] {
             // Absent insets leave both ends open, so nothing refers to the receiver. Three views
             // give two gaps, and the alignment attribute then ties each neighbouring pair, after
             // all the gaps.
             return pccSpreadHorizontally(s, {a, b, c}, std::nullopt, 8, true, std::nullopt,
                                          A::top);
         },
         {"a.right == b.left - 8", "b.right == c.left - 8", "a.top == b.top", "b.top == c.top"},
         false},
        {"right to left",
         [&] {
             // With the flag false the first view sits at the right. The first inset, 10, goes
             // with the first view and so applies to the right edge, while 20 applies to the left
             // edge of the last view.
             return pccSpreadHorizontally(s, {a, b}, 10, 8, false, 20, std::nullopt);
         },
         {"a.right == self.right - 10", "b.right == a.left - 8", "b.left == self.left + 20"},
         false},
        {"top to bottom",
         [&] {
             // Vertical gaps are written from the lower view, top == bottom + 8, whereas
             // horizontal ones are written from the left view, right == left - 8. The alignment
             // constraint follows the end inset.
             return pccSpreadVertically(s, {a, b}, 10, 8, true, 20, A::width);
         },
         {"a.top == self.top + 10", "b.top == a.bottom + 8", "b.bottom == self.bottom - 20",
          "a.width == b.width"},
         false},
        {"bottom to top",
         [&] {
             // The first view is now the lowest, so a sits 10 above the receiver's bottom and b is
             // stacked on top of it.
             return pccSpreadVertically(s, {a, b}, 10, 8, false, 20, std::nullopt);
         },
         {"a.bottom == self.bottom - 10", "a.top == b.bottom + 8", "b.top == self.top + 20"},
         false},
        {"centres left to right",
         [&] {
             // The gap of 8 is measured between centres, yet the insets still apply to the outer
             // edges. False means left to right here, the reverse of the spread builders.
             return pccLinkCentersHorizontally(s, {a, b}, 10, 8, false, 20, std::nullopt);
         },
         {"a.left == self.left + 10", "a.centerX == b.centerX - 8", "b.right == self.right - 20"},
         false},
        {"centres right to left",
         [&] {
             // True puts the first view at the right: b's centre lies 8 to the left of a's, and
             // the first inset moves to the right edge.
             return pccLinkCentersHorizontally(s, {a, b}, 10, 8, true, 20, std::nullopt);
         },
         {"a.right == self.right - 10", "b.centerX == a.centerX - 8", "b.left == self.left + 20"},
         false},
        {"centres top to bottom",
         [&] {
             // The vertical link also reads the flag as reversed, so false starts at the top. The
             // gap keeps the form with a minus sign, unlike the vertical spread.
             return pccLinkCentersVertically(s, {a, b}, 10, 8, false, 20, std::nullopt);
         },
         {"a.top == self.top + 10", "a.centerY == b.centerY - 8", "b.bottom == self.bottom - 20"},
         false},
        {"centres bottom to top",
         [&] {
             // Bottom to top with an alignment attribute: the constraint on centerX comes last,
             // after both insets and the gap.
             return pccLinkCentersVertically(s, {a, b}, 10, 8, true, 20, A::centerX);
         },
         {"a.bottom == self.bottom - 10", "b.centerY == a.centerY - 8", "b.top == self.top + 20",
          "a.centerX == b.centerX"},
         false},
        {"no views with an end inset",
         [&] { return pccSpreadHorizontally(s, {}, 1, 2, true, 3, A::top); },
         {},
         false},
        {"tzb horizontal spread",
         [&] {
             // Leaving out only the end inset keeps the start anchored and lets the last view's
             // right edge float.
             return tzbSpreadHorizontally(s, {c, d}, 1, 2, true, std::nullopt, std::nullopt);
         },
         {"c.left == self.left + 1", "c.right == d.left - 2"},
         true},
        {"tzb vertical spread",
         [&] {
             // Leaving out only the start inset makes the gap the first constraint of the result.
             return tzbSpreadVertically(s, {c, d}, std::nullopt, 2, true, 3, std::nullopt);
         },
         {"d.top == c.bottom + 2", "d.bottom == self.bottom - 3"},
         true},
        {"tzb linked centres",
         [&] {
             // With both insets absent, a pair of views is reduced to the one link between their
             // centres.
             return tzbLinkCentersHorizontally(s, {c, d}, std::nullopt, 2, false, std::nullopt,
                                               std::nullopt);
         },
         {"c.centerX == d.centerX - 2"},
         true},
        {"tzb vertically linked centres",
         [&] {
             return tzbLinkCentersVertically(s, {c, d}, std::nullopt, 2, false, std::nullopt,
                                             std::nullopt);
         },
         {"c.centerY == d.centerY - 2"},
         true},
        {"adjacent vertically",
         [&] {
             // Adjacent views are tied only to each other, never to the receiver, so four views
             // give three constraints. One view or none gives an empty list, as rows further down
             // check.
             return pccAdjacentVertically(s, {a, b, c, d}, 5);
         },
         {"b.top == a.bottom + 5", "c.top == b.bottom + 5", "d.top == c.bottom + 5"},
         false},
        {"adjacent bottom up",
         [&] {
             // The first view of the list is the lowest one, so a's top follows b's bottom.
             return pccAdjacentVerticallyBottomUp(s, {a, b}, 5);
         },
         {"a.top == b.bottom + 5"},
         false},
        {"adjacent horizontally",
         [&] {
             // The left view is the subject, which turns the gap of 5 into a constant of -5.
             return pccAdjacentHorizontally(s, {a, b}, 5);
         },
         {"a.right == b.left - 5"},
         false},
        {"adjacent right to left",
         [&] {
             // In right-to-left order a is the right-hand view, so the constraint is written from
             // b, the view to its left.
             return pccAdjacentHorizontallyRTL(s, {a, b}, 5);
         },
         {"b.right == a.left - 5"},
         false},
        {"adjacent, one view", [&] { return pccAdjacentVertically(s, {a}, 5); }, {}, false},
        {"adjacent, no views", [&] { return pccAdjacentHorizontally(s, {}, 5); }, {}, false},
        {"tzb adjacent vertically",
         [&] {
             return tzbAdjacentVertically(s, {a, b}, 1);
         },
         {"b.top == a.bottom + 1"},
         true},
        {"tzb adjacent bottom up",
         [&] {
             return tzbAdjacentVerticallyBottomUp(s, {a, b}, 1);
         },
         {"a.top == b.bottom + 1"},
         true},
        {"tzb adjacent horizontally",
         [&] {
             // Each inner view takes part in two constraints, here b, once by its left edge and
             // once by its right.
             return tzbAdjacentHorizontally(s, {a, b, c}, 8);
         },
         {"a.right == b.left - 8", "b.right == c.left - 8"},
         true},
        {"tzb adjacent right to left",
         [&] {
             return tzbAdjacentHorizontallyRTL(s, {a, b}, 1);
         },
         {"b.right == a.left - 1"},
         true},
        {"connect horizontally",
         [&] { return one(pccConnectHorizontally(s, a, b, 6)); },
         {"a.right == b.left - 6"},
         false},
        {"connect vertically",
         [&] { return one(pccConnectVertically(s, a, b, 6)); },
         {"b.top == a.bottom + 6"},
         false},
        {"link two centres horizontally",
         [&] { return one(pccLinkCentersHorizontally(s, a, b, 6)); },
         {"a.centerX == b.centerX - 6"},
         false},
        {"link two centres vertically",
         [&] { return one(pccLinkCentersVertically(s, a, b, 6)); },
         {"a.centerY == b.centerY - 6"},
         false},
        {"tzb connect horizontally",
         [&] { return one(tzbConnectHorizontally(s, a, b, 6)); },
         {"a.right == b.left - 6"},
         true},
        {"tzb connect vertically",
         [&] { return one(tzbConnectVertically(s, a, b, 6)); },
         {"b.top == a.bottom + 6"},
         true},
        {"tzb link two centres horizontally",
         [&] { return one(tzbLinkCentersHorizontally(s, a, b, 6)); },
         {"a.centerX == b.centerX - 6"},
         true},
        {"tzb link two centres vertically",
         [&] { return one(tzbLinkCentersVertically(s, a, b, 6)); },
         {"a.centerY == b.centerY - 6"},
         true},
    };
    // The last rows cover the two-view builders, which give the same constraint as one link of the
    // list forms: connecting a and b with 6 makes a.right == b.left - 6 horizontally, but b.top ==
    // a.bottom + 6 vertically.
    expectBuilders(cases);
}

// Attribute sets and matrices --------------------------------------------------------------------

TEST_F(LayoutVocabularyTest, AttributeSets) {
    // The type of the last operand decides what the receiver does. Given one view, the receiver
    // itself is compared with it; given a list of views, the receiver does not appear and the
    // first view is compared with the others. Types such as Views and std::vector<A> are spelled
    // out where bare braces would leave the overload less clear.
    plat::NSView& s = *self;
    // Priority comes before the constant in these calls: 250 and 4 give a constant of 4 at
    // priority 250.
    const BuilderCase cases[] = {
        {"same with",
         [&] { return one(pccSame(s, A::width, a)); },
         {"self.width == a.width"},
         false},
        {"same with, priority and constant",
         [&] { return one(pccSame(s, A::height, a, 250, 4)); },
         {"self.height == a.height + 4 @250"},
         false},
        {"tzb same with", [&] { return one(tzbSame(s, A::top, b)); }, {"self.top == b.top"}, true},
        {"attributes with",
         [&] {
             // Several attributes make one constraint each, in the order they are listed; an empty
             // list of attributes makes none.
             return pccSame(s, {A::width, A::height}, a);
         },
         {"self.width == a.width", "self.height == a.height"},
         false},
        {"no attributes with", [&] { return pccSame(s, std::vector<A>{}, a); }, {}, false},
        {"tzb attributes with",
         [&] { return tzbSame(s, std::vector<A>{A::left}, c, 10); },
         {"self.left == c.left @10"},
         true},
        {"same for",
         [&] {
             // Every later view is compared with the first one, not with its neighbour, so c is
             // tied to a. A list of one view has nothing to compare and gives no constraints.
             return pccSame(s, A::width, Views{a, b, c});
         },
         {"a.width == b.width", "a.width == c.width"},
         false},
        {"same for one view", [&] { return pccSame(s, A::width, Views{a}); }, {}, false},
        {"tzb same for",
         [&] {
             // An absent priority allows the constant to be set alone, and no priority then shows
             // in the text.
             return tzbSame(s, A::height, Views{a, b}, std::nullopt, -2);
         },
         {"a.height == b.height - 2"},
         true},
        {"attributes for",
         [&] {
             // The outer order is by view and the inner one by attribute: both constraints for b
             // come before both for c.
             return pccSame(s, {A::width, A::height}, Views{a, b, c});
         },
         {"a.width == b.width", "a.height == b.height", "a.width == c.width",
          "a.height == c.height"},
         false},
        {"tzb attributes for",
         [&] {
             return tzbSame(s, std::vector<A>{A::centerY}, Views{d, e}, 500);
         },
         {"d.centerY == e.centerY @500"},
         true},
        {"equal",
         [&] {
             // Unlike the comparison with the first view, this builds a chain of neighbours, so
             // the constant adds up: a.top is b.top + 3 and b.top is c.top + 3, which puts a.top 6
             // beyond c.top.
             return pccEqual(s, A::top, {a, b, c}, 3);
         },
         {"a.top == b.top + 3", "b.top == c.top + 3"},
         false},
        {"equal, one view", [&] { return pccEqual(s, A::top, {a}, 3); }, {}, false},
        {"equal, no views", [&] { return pccEqual(s, A::top, {}, 3); }, {}, false},
        {"tzb equal",
         [&] {
             return tzbEqual(s, A::width, {a, b}, 0);
         },
         {"a.width == b.width"},
         true},
        {"relate",
         [&] { return one(pccRelate(s, a, A::width, 2, 1, b, 500)); },
         {"b.width == a.width × 2 + 1 @500"},
         false},
        {"tzb relate",
         [&] { return one(tzbRelate(s, a, A::left, 1, 0, b)); },
         {"b.left == a.left"},
         true},
        {"relation: the constant enters negated",
         [&] { return pccRelation(s, A::width, R::lessThanOrEqual, {a}, A::width, 1, 10); },
         {"self.width <= a.width - 10"},
         false},
        {"tzb relation",
         [&] {
             // Each view in the list gets its own constraint against the receiver. The constant is
             // subtracted, so -1 appears as + 1, just as 10 appears as - 10 in the row before.
             return tzbRelation(s, A::height, R::greaterThanOrEqual, {a, b}, A::width, 0.5, -1,
                                250);
         },
         {"self.height >= a.width × 0.5 + 1 @250", "self.height >= b.width × 0.5 + 1 @250"},
         true},
    };
    // The relate rows differ from the relation rows in two ways: the view passed later, b, becomes
    // the subject, and the constant keeps its sign. Factor 2 and constant 1 give b.width ==
    // a.width × 2 + 1.
    expectBuilders(cases);
}

TEST_F(LayoutVocabularyTest, MatrixSpreads) {
    plat::NSView& s = *self;
    const BuilderCase cases[] = {
        {"four views in two columns: columns, then rows",
         [&] {
             // Views fill the matrix column by column: a and b form the first column, c and d the
             // second. Each column is spread from top to bottom, then each row, a with c and b
             // with d, from left to right. The values 5, 3 and 7 are start inset, gap and end
             // inset on both axes.
             return pccSpreadAsMatrix(s, {a, b, c, d}, 2, 5, 3, 7);
         },
         {"a.top == self.top + 5", "b.top == a.bottom + 3", "b.bottom == self.bottom - 7",
          "c.top == self.top + 5", "d.top == c.bottom + 3", "d.bottom == self.bottom - 7",
          "a.left == self.left + 5", "a.right == c.left - 3", "c.right == self.right - 7",
          "b.left == self.left + 5", "b.right == d.left - 3", "d.right == self.right - 7"},
         false},
        {"three views in two columns: every view gets a row",
         [&] {
             // The first column takes a and b, which leaves c alone in the second. The second row
             // therefore holds only b, which still gets its left inset. With no end inset, nothing
             // is tied to the bottom or the right.
             return pccSpreadAsMatrix(s, {a, b, c}, 2, 5, 3, std::nullopt);
         },
         {"a.top == self.top + 5", "b.top == a.bottom + 3", "c.top == self.top + 5",
          "a.left == self.left + 5", "a.right == c.left - 3", "b.left == self.left + 5"},
         false},
        {"tzb matrix",
         [&] { return tzbSpreadAsMatrix(s, {a}, 3, std::nullopt, 1, std::nullopt); },
         {},
         true},
        {"five views in two columns",
         [&] {
             // Here the views fill row by row: a b, c d, e. All sizes are first made equal to a's.
             // Each row is then spread with gap 4 and insets 2 and 5, but e, in an unfilled row,
             // gets no right inset. Last, the first column a, c, e is spread vertically with gap 6
             // and insets 1 and 3, which positions the rows.
             return pccSpreadAsMatrix2Columns(s, views, 2, CGSize{4, 6},
                                              plat::NSEdgeInsets{1, 2, 3, 5});
         },
         {"a.width == b.width",      "a.width == c.width",        "a.width == d.width",
          "a.width == e.width",      "a.height == b.height",      "a.height == c.height",
          "a.height == d.height",    "a.height == e.height",      "a.left == self.left + 2",
          "a.right == b.left - 4",   "b.right == self.right - 5", "a.top == b.top",
          "c.left == self.left + 2", "c.right == d.left - 4",     "d.right == self.right - 5",
          "c.top == d.top",          "e.left == self.left + 2",   "a.top == self.top + 1",
          "c.top == a.bottom + 6",   "e.top == c.bottom + 6",     "e.bottom == self.bottom - 3",
          "a.left == c.left",        "c.left == e.left"},
         false},
        {"five views in two rows",
         [&] {
             // With a fixed number of rows the views fill column by column: a b, c d, e. The
             // columns are spread first, and e, alone in its column, gets no bottom inset. The
             // first row a, c, e is then spread horizontally and sets the position of the columns.
             return pccSpreadAsMatrix2Rows(s, views, 2, CGSize{4, 6},
                                           plat::NSEdgeInsets{1, 2, 3, 5});
         },
         {"a.width == b.width",
          "a.width == c.width",
          "a.width == d.width",
          "a.width == e.width",
          "a.height == b.height",
          "a.height == c.height",
          "a.height == d.height",
          "a.height == e.height",
          "a.top == self.top + 1",
          "b.top == a.bottom + 6",
          "b.bottom == self.bottom - 3",
          "a.left == b.left",
          "c.top == self.top + 1",
          "d.top == c.bottom + 6",
          "d.bottom == self.bottom - 3",
          "c.left == d.left",
          "e.top == self.top + 1",
          "a.left == self.left + 2",
          "a.right == c.left - 4",
          "c.right == e.left - 4",
          "e.right == self.right - 5",
          "a.top == c.top",
          "c.top == e.top"},
         false},
        {"tzb five views in two columns",
         [&] {
             // Two views fill a single row, so a alone makes up the first column and is tied to
             // both the top and the bottom of the receiver. Gaps and insets of zero make plain
             // equalities.
             return tzbSpreadAsMatrix2Columns(s, {a, b}, 2, CGSize{0, 0}, plat::NSEdgeInsets{});
         },
         {"a.width == b.width", "a.height == b.height", "a.left == self.left", "a.right == b.left",
          "b.right == self.right", "a.top == b.top", "a.top == self.top",
          "a.bottom == self.bottom"},
         true},
        {"tzb rows",
         [&] {
             // A single view has no other to match in size, so only the four edges remain, the
             // vertical pair before the horizontal one.
             return tzbSpreadAsMatrix2Rows(s, {a}, 1, CGSize{0, 0}, plat::NSEdgeInsets{});
         },
         {"a.top == self.top", "a.bottom == self.bottom", "a.left == self.left",
          "a.right == self.right"},
         true},
    };
    expectBuilders(cases);
}

// Stops are checked by their messages, because the builders halt the process and return no error
// to compare.
TEST_F(LayoutVocabularyTest, MatrixSpreadsOutsideTheirLimitsStop) {
    EXPECT_DEATH(pccSpreadAsMatrix(*self, {}, 2, 0.0, 0, 0.0), "at least one view and one column");
    // Zero columns stop with the same message as an empty list of views, so each condition is
    // tried with the other one satisfied.
    EXPECT_DEATH(pccSpreadAsMatrix(*self, {a}, 0, 0.0, 0, 0.0), "at least one view and one column");
    // One view in two columns is refused here, though the plain matrix builder accepts one view in
    // three columns, as a row of the table above shows.
    EXPECT_DEATH(pccSpreadAsMatrix2Columns(*self, {a}, 2, CGSize{}, plat::NSEdgeInsets{}),
                 "as many views as columns");
    // Two views are passed so that the row count of zero is the only thing left to object to.
    EXPECT_DEATH(pccSpreadAsMatrix2Rows(*self, {a, b}, 0, CGSize{}, plat::NSEdgeInsets{}),
                 "at least one row");
}

} // namespace
} // namespace tz::testing
