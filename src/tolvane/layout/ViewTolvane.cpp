/*
 * Builds Auto Layout constraints around a receiver view: its own size, items attached to or
 * centred in it, and rows, columns and matrices of items. A builder picks attributes, relation and
 * signs, hands them to makeConstraint and collects the results in a fixed order. Rows and columns
 * go through spread, which also pins to the receiver, or chain, which only links neighbours; the
 * matrices combine these with equal-size constraints. Callers give insets and spacings as positive
 * distances, and the signs are applied here. No state is kept between calls.
 */
#include "tolvane/layout/ViewTolvane.hpp"

#include <algorithm>

#include "tolvane/system/Fatal.hpp"

namespace tz {

namespace {

using A = LayoutAttribute;
using R = LayoutRelation;
using detail::makeConstraint;

// Constraints take their items as shared references while the builders get a plain reference, so
// the receiver passes through here whenever it is an item of a constraint.
VoliRef me(plat::NSView& self) {
    return self.sharedView();
}

// a.x (relation) c, no second item.
LayoutConstraint sizeOf(plat::NSView& self, A x, R relation, CGFloat c) {
    // Without a second item the right side is just c, so c is the size in points. A null item has
    // to go together with notAnAttribute; the multiplier 1 has no effect.
    return makeConstraint(me(self), x, relation, nullptr, A::notAnAttribute, 1, c);
}

// The counterpart of activate for a single constraint. It returns the same object it was given, so
// the caller can keep it to change or deactivate it later.
LayoutConstraint activated(LayoutConstraint c) {
    c->setActive(true);
    return c;
}

// An absent priority leaves the constraint required. The builders call this before activation, and
// that order matters: AppKit does not let an installed constraint change from required to
// optional.
LayoutConstraint withPriority(LayoutConstraint c, std::optional<LayoutPriority> priority) {
    if (priority) {
        c->setPriority(*priority);
    }
    return c;
}

// One kind of spread: the start pin, the link between neighbours, the end pin.
struct Pin {
    // The same attribute is used on the view and on the receiver, so a left pin ties left to left.
    A attribute;
    // It is 1 for left and top, where inwards means a larger coordinate, and -1 for right and
    // bottom, where an inset of 10 has to become the constant -10.
    CGFloat sign; // of the inset
};
struct Link {
    // Swapping the two items turns the direction round while the attributes stay the same: right
    // == left - spacing places v after prev when prev comes first, and before prev when v does.
    bool previousFirst; // prev is the first item, else the current view
    A first;
    A second;
    CGFloat sign; // of the spacing
};
// Holds only attributes and signs; the distances come from the call. This lets one loop in spread
// serve eight directions, so a new direction needs a new table and no new code.
struct Shape {
    Pin start;
    Link link;
    Pin end;
};

// Pins the first view to the receiver, links each later view to the one before it, and pins the
// last view to the opposite edge. An absent inset or endInset leaves out its pin, so that end
// stays free. Three views with both insets and pipeBy give start, link 0-1, link 1-2, end, pipe
// 0-1, pipe 1-2. A single view gets both pins and no links.
LayoutConstraints spread(plat::NSView& self, const Views& views, std::optional<CGFloat> inset,
                         CGFloat spacing, std::optional<CGFloat> endInset, std::optional<A> pipeBy,
                         const Shape& shape) {
    LayoutConstraints pins, pipes;
    // An empty list gives no constraints. This has to come first, since views.back() below needs
    // at least one view.
    if (views.empty()) {
        return pins;
    }
    for (std::size_t i = 0; i < views.size(); ++i) {
        const NSViewRef& v = views[i];
        if (i == 0) {
            if (inset) {
                pins.push_back(makeConstraint(v, shape.start.attribute, R::equal, me(self),
                                              shape.start.attribute, 1, shape.start.sign * *inset));
            }
            // The first view has no neighbour before it, and views[i - 1] would be out of range.
            continue;
        }
        const NSViewRef& prev = views[i - 1];
        const NSViewRef& a = shape.link.previousFirst ? prev : v;
        const NSViewRef& b = shape.link.previousFirst ? v : prev;
        pins.push_back(makeConstraint(a, shape.link.first, R::equal, b, shape.link.second, 1,
                                      shape.link.sign * spacing));
        // A pipe lines up neighbours across the direction of the spread, for example by top in a
        // row. Alignment passes from view to view, so the receiver is not involved.
        if (pipeBy) {
            pipes.push_back(makeConstraint(prev, *pipeBy, R::equal, v, *pipeBy, 1, 0));
        }
    }
    if (endInset) {
        pins.push_back(makeConstraint(views.back(), shape.end.attribute, R::equal, me(self),
                                      shape.end.attribute, 1, shape.end.sign * *endInset));
    }
    // Pipes go behind the pins, so the start, link and end constraints keep the same positions in
    // the result whether or not pipeBy is given.
    pins.insert(pins.end(), pipes.begin(), pipes.end());
    return pins;
}

// The links of spread without any pin to the receiver. It gives one constraint fewer than there
// are views, and starting at 1 makes an empty or single-view list return an empty result.
LayoutConstraints chain(const Views& views, const Link& link, CGFloat spacing) {
    LayoutConstraints list;
    for (std::size_t i = 1; i < views.size(); ++i) {
        const NSViewRef& a = link.previousFirst ? views[i - 1] : views[i];
        const NSViewRef& b = link.previousFirst ? views[i] : views[i - 1];
        list.push_back(
            makeConstraint(a, link.first, R::equal, b, link.second, 1, link.sign * spacing));
    }
    return list;
}

// With inset 10, spacing 8 and endInset 10: first.left == self.left + 10, prev.right == v.left -
// 8, last.right == self.right - 10.
const Shape horizontalLTR{{A::left, 1}, {true, A::right, A::left, -1}, {A::right, -1}};
// The first view in the list is the rightmost one. The start pin is therefore on the right edge,
// and each view's right lies spacing before the left of the view listed before it.
const Shape horizontalRTL{{A::right, -1}, {false, A::right, A::left, -1}, {A::left, 1}};
// In constraint equations vertical positions grow downwards, so v.top == prev.bottom + spacing
// puts v below prev. This does not depend on whether the view is flipped.
const Shape verticalTTB{{A::top, 1}, {false, A::top, A::bottom, 1}, {A::bottom, -1}};
// The first view in the list is the lowest. Here prev.top == v.bottom + spacing, so each later
// view sits above the one before it.
const Shape verticalBTT{{A::bottom, -1}, {true, A::top, A::bottom, 1}, {A::top, 1}};
// In the four centre shapes spacing is the distance between centres, not the gap between edges:
// views 40 wide with spacing 50 are 10 apart. The pins at both ends still work on edges.
const Shape centersLTR{{A::left, 1}, {true, A::centerX, A::centerX, -1}, {A::right, -1}};
const Shape centersRTL{{A::right, -1}, {false, A::centerX, A::centerX, -1}, {A::left, 1}};
const Shape centersTTB{{A::top, 1}, {true, A::centerY, A::centerY, -1}, {A::bottom, -1}};
const Shape centersBTT{{A::bottom, -1}, {false, A::centerY, A::centerY, -1}, {A::top, 1}};

// The matrix builders use this to join partial lists, so the order of the calls is the order of
// the result.
void append(LayoutConstraints& to, const LayoutConstraints& list) {
    to.insert(to.end(), list.begin(), list.end());
}

} // namespace

// Size of the receiver ------------------------------------------------------------------------

LayoutConstraint pccConstrainWidth(plat::NSView& self, CGFloat c) {
    return sizeOf(self, A::width, R::equal, c);
}
LayoutConstraint tzbConstrainWidth(plat::NSView& self, CGFloat c) {
    return activated(pccConstrainWidth(self, c));
}
LayoutConstraint pccConstrainHeight(plat::NSView& self, CGFloat c) {
    return sizeOf(self, A::height, R::equal, c);
}
LayoutConstraint tzbConstrainHeight(plat::NSView& self, CGFloat c) {
    return activated(pccConstrainHeight(self, c));
}
// The minimum is required, like the other plain size builders here: the layout may make the view
// wider than c but not narrower.
LayoutConstraint pccRequireMinWidth(plat::NSView& self, CGFloat c) {
    return sizeOf(self, A::width, R::greaterThanOrEqual, c);
}
LayoutConstraint tzbRequireMinWidth(plat::NSView& self, CGFloat c) {
    return activated(pccRequireMinWidth(self, c));
}
LayoutConstraint pccRequireMinHeight(plat::NSView& self, CGFloat c) {
    return sizeOf(self, A::height, R::greaterThanOrEqual, c);
}
LayoutConstraint tzbRequireMinHeight(plat::NSView& self, CGFloat c) {
    return activated(pccRequireMinHeight(self, c));
}
LayoutConstraint pccLimitWidthTo(plat::NSView& self, CGFloat c) {
    return sizeOf(self, A::width, R::lessThanOrEqual, c);
}
LayoutConstraint tzbLimitWidthTo(plat::NSView& self, CGFloat c) {
    return activated(pccLimitWidthTo(self, c));
}
LayoutConstraint pccLimitHeightTo(plat::NSView& self, CGFloat c) {
    return sizeOf(self, A::height, R::lessThanOrEqual, c);
}
LayoutConstraint tzbLimitHeightTo(plat::NSView& self, CGFloat c) {
    return activated(pccLimitHeightTo(self, c));
}
// The ratio is width over height, since width == height × ratio: a ratio of 2 with a height of 50
// gives a width of 100. Both items are the receiver, so no other view is involved.
LayoutConstraint pccAspectRatio(plat::NSView& self, CGFloat ratio) {
    return makeConstraint(me(self), A::width, R::equal, me(self), A::height, ratio, 0);
}
LayoutConstraint tzbAspectRatio(plat::NSView& self, CGFloat ratio) {
    return activated(pccAspectRatio(self, ratio));
}

LayoutConstraints pccConstrainSize(plat::NSView& self, plat::CGSize size) {
    LayoutConstraints list{sizeOf(self, A::width, R::equal, size.width),
                           sizeOf(self, A::height, R::equal, size.height)};
    self.addConstraints(list);
    return list;
}
LayoutConstraints tzbConstrainSize(plat::NSView& self, plat::CGSize size) {
    LayoutConstraints list = pccConstrainSize(self, size);
    self.addConstraints(list);
    return list;
}

// An absent dimension is left unconstrained. Width comes before height when both are given; with
// neither, the list is empty, so callers must not count on two entries.
LayoutConstraints pccConstrainSize(plat::NSView& self, std::optional<CGFloat> width,
                                   std::optional<CGFloat> height) {
    LayoutConstraints list;
    if (width) {
        list.push_back(sizeOf(self, A::width, R::equal, *width));
    }
    if (height) {
        list.push_back(sizeOf(self, A::height, R::equal, *height));
    }
    return list;
}
LayoutConstraints tzbConstrainSize(plat::NSView& self, std::optional<CGFloat> width,
                                   std::optional<CGFloat> height) {
    LayoutConstraints list = pccConstrainSize(self, width, height);
    // Size constraints name only the receiver, so the receiver itself can hold them and needs no
    // common ancestor for this.
    self.addConstraints(list);
    return list;
}

// Width first, then height, both required. Callers can tell the two apart by position.
LayoutConstraints pccRequireMinSize(plat::NSView& self, plat::CGSize size) {
    return {sizeOf(self, A::width, R::greaterThanOrEqual, size.width),
            sizeOf(self, A::height, R::greaterThanOrEqual, size.height)};
}
LayoutConstraints tzbRequireMinSize(plat::NSView& self, plat::CGSize size) {
    return activate(pccRequireMinSize(self, size));
}
LayoutConstraints pccLimitSizeTo(plat::NSView& self, plat::CGSize size) {
    return {sizeOf(self, A::width, R::lessThanOrEqual, size.width),
            sizeOf(self, A::height, R::lessThanOrEqual, size.height)};
}
LayoutConstraints tzbLimitSizeTo(plat::NSView& self, plat::CGSize size) {
    return activate(pccLimitSizeTo(self, size));
}

namespace {

// The lower bound comes before the upper one, and an absent bound is left out, so a single entry
// can be either. Both bounds are required: a minimum of 200 with a maximum of 100 cannot be
// satisfied, and callers have to keep them in order.
LayoutConstraints between(plat::NSView& self, A attribute, std::optional<CGFloat> minimum,
                          std::optional<CGFloat> maximum) {
    LayoutConstraints list;
    if (minimum) {
        list.push_back(sizeOf(self, attribute, R::greaterThanOrEqual, *minimum));
    }
    if (maximum) {
        list.push_back(sizeOf(self, attribute, R::lessThanOrEqual, *maximum));
    }
    return list;
}

} // namespace

LayoutConstraints pccConstrainWidthBetween(plat::NSView& self, std::optional<CGFloat> minimum,
                                           std::optional<CGFloat> maximum) {
    return between(self, A::width, minimum, maximum);
}
LayoutConstraints tzbConstrainWidthBetween(plat::NSView& self, std::optional<CGFloat> minimum,
                                           std::optional<CGFloat> maximum) {
    return activate(pccConstrainWidthBetween(self, minimum, maximum));
}
LayoutConstraints pccConstrainHeightBetween(plat::NSView& self, std::optional<CGFloat> minimum,
                                            std::optional<CGFloat> maximum) {
    return between(self, A::height, minimum, maximum);
}
LayoutConstraints tzbConstrainHeightBetween(plat::NSView& self, std::optional<CGFloat> minimum,
                                            std::optional<CGFloat> maximum) {
    return activate(pccConstrainHeightBetween(self, minimum, maximum));
}

// Imitates an intrinsic content size for a view that has none. Each dimension gets two opposite
// inequalities around the same value: compression resistance is the priority of the lower bound,
// hugging that of the upper one. For a width of 100, the view resists shrinking below 100 with one
// strength and growing beyond 100 with the other.
LayoutConstraints pccConstrainSizeHuggingAndCompressionResistance(
    plat::NSView& self, plat::CGSize size, LayoutPriority horizontalHuggingPriority,
    LayoutPriority horizontalCompressionResistancePriority, LayoutPriority verticalHuggingPriority,
    LayoutPriority verticalCompressionResistancePriority) {
    // Both dimensions must be without an intrinsic metric, and having just one stops the program
    // too. A real intrinsic size would bring its own hugging and resistance constraints, which
    // would compete with the ones made here.
    const plat::CGSize intrinsic = self.intrinsicContentSize();
    if (intrinsic.width != plat::NSView::noIntrinsicMetric ||
        intrinsic.height != plat::NSView::noIntrinsicMetric) {
        fatal("");
    }
    // The priorities are set while the constraints are still inactive, so the tzb twin activates
    // them with their final strength.
    auto widthMin = sizeOf(self, A::width, R::greaterThanOrEqual, size.width);
    widthMin->setPriority(horizontalCompressionResistancePriority);
    auto widthMax = sizeOf(self, A::width, R::lessThanOrEqual, size.width);
    widthMax->setPriority(horizontalHuggingPriority);
    auto heightMin = sizeOf(self, A::height, R::greaterThanOrEqual, size.height);
    heightMin->setPriority(verticalCompressionResistancePriority);
    auto heightMax = sizeOf(self, A::height, R::lessThanOrEqual, size.height);
    heightMax->setPriority(verticalHuggingPriority);
    // Both minimums come first, then both maximums. This differs from the order in which they are
    // made above, and code that picks entries by index relies on it.
    return {widthMin, heightMin, widthMax, heightMax};
}
LayoutConstraints tzbConstrainSizeHuggingAndCompressionResistance(
    plat::NSView& self, plat::CGSize size, LayoutPriority horizontalHuggingPriority,
    LayoutPriority horizontalCompressionResistancePriority, LayoutPriority verticalHuggingPriority,
    LayoutPriority verticalCompressionResistancePriority) {
    return activate(pccConstrainSizeHuggingAndCompressionResistance(
        self, size, horizontalHuggingPriority, horizontalCompressionResistancePriority,
        verticalHuggingPriority, verticalCompressionResistancePriority));
}

// Attachment and centring -------------------------------------------------------------------------

LayoutConstraint pccAttach(plat::NSView& self, const NSViewRef& view, LayoutAttribute toEdge,
                           CGFloat withInset) {
    // Only the four plain edges are accepted, and a positive inset moves the view inwards on each
    // of them: an inset of 10 gives view.left == self.left + 10, but view.right == self.right -
    // 10.
    switch (toEdge) {
    case A::left:
    case A::top:
        return makeConstraint(view, toEdge, R::equal, me(self), toEdge, 1, withInset);
    case A::right:
    case A::bottom:
        return makeConstraint(view, toEdge, R::equal, me(self), toEdge, 1, -withInset);
    default:
        // Leading, trailing, centres and sizes end up here, because the sign of an inset is not
        // defined for them in this function.
        fatal("edge has wrong value");
    }
}
LayoutConstraint tzbAttach(plat::NSView& self, const NSViewRef& view, LayoutAttribute toEdge,
                           CGFloat withInset) {
    return activated(pccAttach(self, view, toEdge, withInset));
}
// Each view is attached to the receiver on its own, with the same inset and in list order. The
// views are not related to each other, so they all line up on that edge. An empty list gives an
// empty result.
LayoutConstraints pccAttachViews(plat::NSView& self, const Views& views, LayoutAttribute toEdge,
                                 CGFloat withInset) {
    LayoutConstraints list;
    for (const auto& v : views) {
        list.push_back(pccAttach(self, v, toEdge, withInset));
    }
    return list;
}
LayoutConstraints tzbAttachViews(plat::NSView& self, const Views& views, LayoutAttribute toEdge,
                                 CGFloat withInset) {
    return activate(pccAttachViews(self, views, toEdge, withInset));
}

// The constraint for x comes first, then the one for y. Positive offsets move the view right and
// down: (10, 5) puts its centre 10 points to the right of the receiver's centre and 5 below it.
LayoutConstraints pccPlaceInCenter(plat::NSView& self, const NSViewRef& view,
                                   std::pair<CGFloat, CGFloat> withOffset) {
    return {makeConstraint(view, A::centerX, R::equal, me(self), A::centerX, 1, withOffset.first),
            makeConstraint(view, A::centerY, R::equal, me(self), A::centerY, 1, withOffset.second)};
}
LayoutConstraints tzbPlaceInCenter(plat::NSView& self, const NSViewRef& view,
                                   std::pair<CGFloat, CGFloat> withOffset) {
    return activate(pccPlaceInCenter(self, view, withOffset));
}
// Unpacks the point into a pair and uses the overload above, so the signs and the order are the
// same.
LayoutConstraints pccPlaceInCenter(plat::NSView& self, const NSViewRef& view,
                                   plat::CGPoint withOffset) {
    return pccPlaceInCenter(self, view, std::pair{withOffset.x, withOffset.y});
}
LayoutConstraints tzbPlaceInCenter(plat::NSView& self, const NSViewRef& view,
                                   plat::CGPoint withOffset) {
    return activate(pccPlaceInCenter(self, view, withOffset));
}
LayoutConstraint pccPlaceInCenterX(plat::NSView& self, const NSViewRef& view, CGFloat withOffset) {
    return makeConstraint(view, A::centerX, R::equal, me(self), A::centerX, 1, withOffset);
}
LayoutConstraint tzbPlaceInCenterX(plat::NSView& self, const NSViewRef& view, CGFloat withOffset) {
    return activated(pccPlaceInCenterX(self, view, withOffset));
}
// Centres view on another view instead of on the receiver. The receiver is left unnamed because it
// takes no part in the constraint; it only keeps the call in the same form as the other overloads.
LayoutConstraint pccPlaceInCenterX(plat::NSView&, const NSViewRef& view, const NSViewRef& of,
                                   CGFloat withOffset) {
    return makeConstraint(view, A::centerX, R::equal, of, A::centerX, 1, withOffset);
}
LayoutConstraint tzbPlaceInCenterX(plat::NSView& self, const NSViewRef& view, const NSViewRef& of,
                                   CGFloat withOffset) {
    return activated(pccPlaceInCenterX(self, view, of, withOffset));
}
// The multiplier scales the receiver's centre before the offset is added: 1.5 with an offset of 4
// gives view.centerY == self.centerY × 1.5 + 4. A multiplier of 1 means plain centring.
LayoutConstraint pccPlaceInCenterY(plat::NSView& self, const NSViewRef& view, CGFloat withOffset,
                                   CGFloat multiplier) {
    return makeConstraint(view, A::centerY, R::equal, me(self), A::centerY, multiplier, withOffset);
}
LayoutConstraint tzbPlaceInCenterY(plat::NSView& self, const NSViewRef& view, CGFloat withOffset,
                                   CGFloat multiplier) {
    return activated(pccPlaceInCenterY(self, view, withOffset, multiplier));
}
// As above, but measured from the centre of another view; the receiver takes no part.
LayoutConstraint pccPlaceInCenterY(plat::NSView&, const NSViewRef& view, const NSViewRef& of,
                                   CGFloat withOffset, CGFloat multiplier) {
    return makeConstraint(view, A::centerY, R::equal, of, A::centerY, multiplier, withOffset);
}
LayoutConstraint tzbPlaceInCenterY(plat::NSView& self, const NSViewRef& view, const NSViewRef& of,
                                   CGFloat withOffset, CGFloat multiplier) {
    return activated(pccPlaceInCenterY(self, view, of, withOffset, multiplier));
}
// Makes the same equation as pccPlaceInCenterX, but builds it directly. A change to the centring
// rule has to be made in both places.
LayoutConstraint tzbPlaceInCenterHorizontally(plat::NSView& self, const NSViewRef& view,
                                              CGFloat withOffset) {
    return activated(
        makeConstraint(view, A::centerX, R::equal, me(self), A::centerX, 1, withOffset));
}
LayoutConstraint tzbPlaceInCenterVertically(plat::NSView& self, const NSViewRef& view,
                                            CGFloat withOffset) {
    return activated(
        makeConstraint(view, A::centerY, R::equal, me(self), A::centerY, 1, withOffset));
}

// Returns one inner list per view, in the order of the views, so lists[i] belongs to views[i].
// Inner lists hold zero, one or two constraints, depending on which dimensions are given.
std::vector<LayoutConstraints> pccConstrainSize(const Views& views, std::optional<CGFloat> width,
                                                std::optional<CGFloat> height) {
    std::vector<LayoutConstraints> lists;
    for (const auto& v : views) {
        lists.push_back(pccConstrainSize(*v, width, height));
    }
    return lists;
}
// Goes through the single-view tzb builder, so each view holds its own size constraints and they
// take effect view by view.
std::vector<LayoutConstraints> tzbConstrainSize(const Views& views, std::optional<CGFloat> width,
                                                std::optional<CGFloat> height) {
    std::vector<LayoutConstraints> lists;
    for (const auto& v : views) {
        lists.push_back(tzbConstrainSize(*v, width, height));
    }
    return lists;
}
// The same fixed width for each view, one constraint per view. The views are not tied together:
// changing one constant later leaves the others alone. To make widths follow each other, use
// pccSame or pccEqual.
LayoutConstraints pccConstrainWidth(const Views& views, CGFloat c) {
    LayoutConstraints list;
    for (const auto& v : views) {
        list.push_back(pccConstrainWidth(*v, c));
    }
    return list;
}
LayoutConstraints tzbConstrainWidth(const Views& views, CGFloat c) {
    LayoutConstraints list;
    for (const auto& v : views) {
        list.push_back(tzbConstrainWidth(*v, c));
    }
    return list;
}
LayoutConstraints pccConstrainHeight(const Views& views, CGFloat c) {
    LayoutConstraints list;
    for (const auto& v : views) {
        list.push_back(pccConstrainHeight(*v, c));
    }
    return list;
}
LayoutConstraints tzbConstrainHeight(const Views& views, CGFloat c) {
    LayoutConstraints list;
    for (const auto& v : views) {
        list.push_back(tzbConstrainHeight(*v, c));
    }
    return list;
}

// Spreads and chains ---------------------------------------------------------------------------

LayoutConstraints pccSpreadHorizontally(plat::NSView& self, const Views& views,
                                        std::optional<CGFloat> inset, CGFloat spacing,
                                        bool leftToRight, std::optional<CGFloat> endInset,
                                        std::optional<LayoutAttribute> pipeBy) {
    // The flag only chooses the table. With right to left, inset belongs to the right edge and
    // endInset to the left one, because inset always goes with the first view of the list.
    return spread(self, views, inset, spacing, endInset, pipeBy,
                  leftToRight ? horizontalLTR : horizontalRTL);
}
LayoutConstraints tzbSpreadHorizontally(plat::NSView& self, const Views& views,
                                        std::optional<CGFloat> inset, CGFloat spacing,
                                        bool leftToRight, std::optional<CGFloat> endInset,
                                        std::optional<LayoutAttribute> pipeBy) {
    return activate(
        pccSpreadHorizontally(self, views, inset, spacing, leftToRight, endInset, pipeBy));
}
LayoutConstraints pccSpreadVertically(plat::NSView& self, const Views& views,
                                      std::optional<CGFloat> inset, CGFloat spacing,
                                      bool topToBottom, std::optional<CGFloat> endInset,
                                      std::optional<LayoutAttribute> pipeBy) {
    // With bottom to top, inset is measured from the receiver's bottom edge and endInset from its
    // top.
    return spread(self, views, inset, spacing, endInset, pipeBy,
                  topToBottom ? verticalTTB : verticalBTT);
}
LayoutConstraints tzbSpreadVertically(plat::NSView& self, const Views& views,
                                      std::optional<CGFloat> inset, CGFloat spacing,
                                      bool topToBottom, std::optional<CGFloat> endInset,
                                      std::optional<LayoutAttribute> pipeBy) {
    return activate(
        pccSpreadVertically(self, views, inset, spacing, topToBottom, endInset, pipeBy));
}
LayoutConstraints pccLinkCentersHorizontally(plat::NSView& self, const Views& views,
                                             std::optional<CGFloat> inset, CGFloat spacing,
                                             bool rightToLeft, std::optional<CGFloat> endInset,
                                             std::optional<LayoutAttribute> pipeBy) {
    // The flag has the opposite sense of the one in pccSpreadHorizontally: true here means right
    // to left. Passing the same value to both functions gives opposite directions.
    return spread(self, views, inset, spacing, endInset, pipeBy,
                  rightToLeft ? centersRTL : centersLTR);
}
LayoutConstraints tzbLinkCentersHorizontally(plat::NSView& self, const Views& views,
                                             std::optional<CGFloat> inset, CGFloat spacing,
                                             bool rightToLeft, std::optional<CGFloat> endInset,
                                             std::optional<LayoutAttribute> pipeBy) {
    return activate(
        pccLinkCentersHorizontally(self, views, inset, spacing, rightToLeft, endInset, pipeBy));
}
LayoutConstraints pccLinkCentersVertically(plat::NSView& self, const Views& views,
                                           std::optional<CGFloat> inset, CGFloat spacing,
                                           bool bottomToTop, std::optional<CGFloat> endInset,
                                           std::optional<LayoutAttribute> pipeBy) {
    // Here true means bottom to top, again the reverse of pccSpreadVertically.
    return spread(self, views, inset, spacing, endInset, pipeBy,
                  bottomToTop ? centersBTT : centersTTB);
}
LayoutConstraints tzbLinkCentersVertically(plat::NSView& self, const Views& views,
                                           std::optional<CGFloat> inset, CGFloat spacing,
                                           bool bottomToTop, std::optional<CGFloat> endInset,
                                           std::optional<LayoutAttribute> pipeBy) {
    return activate(
        pccLinkCentersVertically(self, views, inset, spacing, bottomToTop, endInset, pipeBy));
}

// Each view lies spacing below the one before it. Only the vertical gaps are fixed: the group as a
// whole can still move, and nothing aligns the views sideways. The receiver is unused.
LayoutConstraints pccAdjacentVertically(plat::NSView&, const Views& views, CGFloat spacing) {
    return chain(views, {false, A::top, A::bottom, 1}, spacing);
}
LayoutConstraints tzbAdjacentVertically(plat::NSView& self, const Views& views, CGFloat spacing) {
    return activate(pccAdjacentVertically(self, views, spacing));
}
// The list runs upwards: each view's bottom is spacing above the top of the view before it.
LayoutConstraints pccAdjacentVerticallyBottomUp(plat::NSView&, const Views& views,
                                                CGFloat spacing) {
    return chain(views, {true, A::top, A::bottom, 1}, spacing);
}
LayoutConstraints tzbAdjacentVerticallyBottomUp(plat::NSView& self, const Views& views,
                                                CGFloat spacing) {
    return activate(pccAdjacentVerticallyBottomUp(self, views, spacing));
}
LayoutConstraints pccAdjacentHorizontally(plat::NSView&, const Views& views, CGFloat spacing) {
    return chain(views, {true, A::right, A::left, -1}, spacing);
}
LayoutConstraints tzbAdjacentHorizontally(plat::NSView& self, const Views& views, CGFloat spacing) {
    return activate(pccAdjacentHorizontally(self, views, spacing));
}
// The list runs from right to left, so the first view ends up rightmost.
LayoutConstraints pccAdjacentHorizontallyRTL(plat::NSView&, const Views& views, CGFloat spacing) {
    return chain(views, {false, A::right, A::left, -1}, spacing);
}
LayoutConstraints tzbAdjacentHorizontallyRTL(plat::NSView& self, const Views& views,
                                             CGFloat spacing) {
    return activate(pccAdjacentHorizontallyRTL(self, views, spacing));
}

// Puts and_ to the right of a, with spacing between a's right edge and the left edge of and_. A
// negative spacing makes them overlap.
LayoutConstraint pccConnectHorizontally(plat::NSView&, const NSViewRef& a, const NSViewRef& and_,
                                        CGFloat spacing) {
    return makeConstraint(a, A::right, R::equal, and_, A::left, 1, -spacing);
}
LayoutConstraint tzbConnectHorizontally(plat::NSView& self, const NSViewRef& a,
                                        const NSViewRef& and_, CGFloat spacing) {
    return activated(pccConnectHorizontally(self, a, and_, spacing));
}
// Puts and_ below a. Here and_ is the first item, so the spacing goes in with a positive sign,
// while the horizontal version has a first and negates it.
LayoutConstraint pccConnectVertically(plat::NSView&, const NSViewRef& a, const NSViewRef& and_,
                                      CGFloat spacing) {
    return makeConstraint(and_, A::top, R::equal, a, A::bottom, 1, spacing);
}
LayoutConstraint tzbConnectVertically(plat::NSView& self, const NSViewRef& a, const NSViewRef& and_,
                                      CGFloat spacing) {
    return activated(pccConnectVertically(self, a, and_, spacing));
}
// The centre of and_ lies spacing to the right of a's centre, whatever the widths are. Written as
// a.centerX == and_.centerX - spacing.
LayoutConstraint pccLinkCentersHorizontally(plat::NSView&, const NSViewRef& a,
                                            const NSViewRef& and_, CGFloat spacing) {
    return makeConstraint(a, A::centerX, R::equal, and_, A::centerX, 1, -spacing);
}
LayoutConstraint tzbLinkCentersHorizontally(plat::NSView& self, const NSViewRef& a,
                                            const NSViewRef& and_, CGFloat spacing) {
    return activated(pccLinkCentersHorizontally(self, a, and_, spacing));
}
// The centre of and_ lies spacing below a's centre; a spacing of 0 puts both on one line.
LayoutConstraint pccLinkCentersVertically(plat::NSView&, const NSViewRef& a, const NSViewRef& and_,
                                          CGFloat spacing) {
    return makeConstraint(a, A::centerY, R::equal, and_, A::centerY, 1, -spacing);
}
LayoutConstraint tzbLinkCentersVertically(plat::NSView& self, const NSViewRef& a,
                                          const NSViewRef& and_, CGFloat spacing) {
    return activated(pccLinkCentersVertically(self, a, and_, spacing));
}

// Attribute sets and matrices --------------------------------------------------------------------

LayoutConstraint pccSame(plat::NSView& self, LayoutAttribute attribute, const NSViewRef& with,
                         std::optional<LayoutPriority> priority, std::optional<CGFloat> constant) {
    // The receiver is the first item, so a constant of 5 with width makes the receiver 5 wider
    // than the other view. An absent constant counts as 0, an absent priority as required.
    return withPriority(
        makeConstraint(me(self), attribute, R::equal, with, attribute, 1, constant.value_or(0)),
        priority);
}
LayoutConstraint tzbSame(plat::NSView& self, LayoutAttribute attribute, const NSViewRef& with,
                         std::optional<LayoutPriority> priority, std::optional<CGFloat> constant) {
    return activated(pccSame(self, attribute, with, priority, constant));
}
// One constraint per attribute, in the order given, with the same priority and constant for each.
// A constant meant for an edge therefore also applies to a size in the same list.
LayoutConstraints pccSame(plat::NSView& self, const std::vector<LayoutAttribute>& attributes,
                          const NSViewRef& with, std::optional<LayoutPriority> priority,
                          std::optional<CGFloat> constant) {
    LayoutConstraints list;
    for (A attribute : attributes) {
        list.push_back(pccSame(self, attribute, with, priority, constant));
    }
    return list;
}
LayoutConstraints tzbSame(plat::NSView& self, const std::vector<LayoutAttribute>& attributes,
                          const NSViewRef& with, std::optional<LayoutPriority> priority,
                          std::optional<CGFloat> constant) {
    return activate(pccSame(self, attributes, with, priority, constant));
}
// Wraps the attribute in a list so that the general version below does the work. Given a list of
// views, pccSame relates these views to each other and leaves the receiver out.
LayoutConstraints pccSame(plat::NSView& self, LayoutAttribute attribute, const Views& for_,
                          std::optional<LayoutPriority> priority, std::optional<CGFloat> constant) {
    return pccSame(self, std::vector<A>{attribute}, for_, priority, constant);
}
LayoutConstraints tzbSame(plat::NSView& self, LayoutAttribute attribute, const Views& for_,
                          std::optional<LayoutPriority> priority, std::optional<CGFloat> constant) {
    return activate(pccSame(self, attribute, for_, priority, constant));
}
// Relates the first view to each of the others, like a star: for a constant of 5 and three widths,
// w0 == w1 + 5 and w0 == w2 + 5, so w1 and w2 are equal. The result is grouped by view, and within
// a view by attribute.
LayoutConstraints pccSame(plat::NSView&, const std::vector<LayoutAttribute>& attributes,
                          const Views& for_, std::optional<LayoutPriority> priority,
                          std::optional<CGFloat> constant) {
    LayoutConstraints list;
    // Starting at 1 keeps the first view from being related to itself; with fewer than two views
    // the loop does not run and front() is not reached.
    for (std::size_t i = 1; i < for_.size(); ++i) {
        for (A attribute : attributes) {
            list.push_back(withPriority(makeConstraint(for_.front(), attribute, R::equal, for_[i],
                                                       attribute, 1, constant.value_or(0)),
                                        priority));
        }
    }
    return list;
}
LayoutConstraints tzbSame(plat::NSView& self, const std::vector<LayoutAttribute>& attributes,
                          const Views& for_, std::optional<LayoutPriority> priority,
                          std::optional<CGFloat> constant) {
    return activate(pccSame(self, attributes, for_, priority, constant));
}

// Relates neighbours, not the first view to the rest, so a constant adds up along the list: for
// three widths and a constant of 5, w0 == w1 + 5 and w1 == w2 + 5, which makes w0 == w2 + 10. With
// a constant of 0 the layout is the same as with pccSame.
LayoutConstraints pccEqual(plat::NSView&, LayoutAttribute attribute, const Views& views,
                           CGFloat constant) {
    LayoutConstraints list;
    // Written as i + 1 < size because size - 1 would wrap round to a huge number for an empty
    // list.
    for (std::size_t i = 0; i + 1 < views.size(); ++i) {
        list.push_back(
            makeConstraint(views[i], attribute, R::equal, views[i + 1], attribute, 1, constant));
    }
    return list;
}
LayoutConstraints tzbEqual(plat::NSView& self, LayoutAttribute attribute, const Views& views,
                           CGFloat constant) {
    return activate(pccEqual(self, attribute, views, constant));
}

// The view passed as to is the one being described: to == view × multiplyBy + constant. With
// width, 0.5 and 10, a view 200 wide makes to 110 wide. The receiver takes no part.
LayoutConstraint pccRelate(plat::NSView&, const NSViewRef& view, LayoutAttribute attribute,
                           CGFloat multiplyBy, CGFloat constant, const NSViewRef& to,
                           std::optional<LayoutPriority> priority) {
    return withPriority(
        makeConstraint(to, attribute, R::equal, view, attribute, multiplyBy, constant), priority);
}
LayoutConstraint tzbRelate(plat::NSView& self, const NSViewRef& view, LayoutAttribute attribute,
                           CGFloat multiplyBy, CGFloat constant, const NSViewRef& to,
                           std::optional<LayoutPriority> priority) {
    return activated(pccRelate(self, view, attribute, multiplyBy, constant, to, priority));
}

// Relates the receiver to each view separately. The constant is subtracted, unlike in pccSame: a
// constant of 8 gives self.a1 (relation) v.a2 × multiplier - 8. To keep the receiver's right edge
// at least 8 beyond each view's right, pass greaterThanOrEqual and -8.
LayoutConstraints pccRelation(plat::NSView& self, LayoutAttribute a1, LayoutRelation relation,
                              const Views& views, LayoutAttribute a2, CGFloat multiplier,
                              CGFloat constant, std::optional<LayoutPriority> priority) {
    LayoutConstraints list;
    for (const auto& v : views) {
        list.push_back(withPriority(
            makeConstraint(me(self), a1, relation, v, a2, multiplier, -constant), priority));
    }
    return list;
}
LayoutConstraints tzbRelation(plat::NSView& self, LayoutAttribute a1, LayoutRelation relation,
                              const Views& views, LayoutAttribute a2, CGFloat multiplier,
                              CGFloat constant, std::optional<LayoutPriority> priority) {
    return activate(pccRelation(self, a1, relation, views, a2, multiplier, constant, priority));
}

namespace {

// Consecutive groups of size views; the last may be shorter.
std::vector<Views> groups(const Views& views, std::size_t size) {
    // Five views in groups of two give {0, 1}, {2, 3}, {4}; min keeps the last end inside the
    // list. The size must be at least 1, or i would never advance. The matrix builders check this
    // before they call.
    std::vector<Views> result;
    for (std::size_t i = 0; i < views.size(); i += size) {
        result.emplace_back(views.begin() + static_cast<std::ptrdiff_t>(i),
                            views.begin() +
                                static_cast<std::ptrdiff_t>(std::min(i + size, views.size())));
    }
    return result;
}

// Takes the head of each group. front() needs groups that are not empty, and groups never makes an
// empty one.
Views firsts(const std::vector<Views>& groups) {
    Views result;
    for (const auto& g : groups) {
        result.push_back(g.front());
    }
    return result;
}

} // namespace

// The value columns is the number of views in each vertical run. Five views with 2 give the
// vertical runs {0, 1}, {2, 3}, {4} and the horizontal runs {0, 2, 4}, {1, 3}. Each run, including
// a shorter one, is spread over the full receiver when both insets are given. Sizes are not made
// equal, unlike in the two matrix builders below.
LayoutConstraints pccSpreadAsMatrix(plat::NSView& self, const Views& views, int columns,
                                    std::optional<CGFloat> startInset, CGFloat spacing,
                                    std::optional<CGFloat> endInset) {
    // Checked before the cast, because a negative count would become a huge unsigned number and 0
    // would keep the grouping from ending.
    if (views.empty() || columns < 1) {
        fatal("pccSpreadAsMatrix needs at least one view and one column");
    }
    const auto n = static_cast<std::size_t>(columns);
    LayoutConstraints list;
    for (const Views& column : groups(views, n)) {
        // No pipe is passed: views line up across runs only through the insets they share. Without
        // a start and an end inset, neighbouring runs are not aligned with each other.
        append(list, pccSpreadVertically(self, column, startInset, spacing, true, endInset,
                                         std::nullopt));
    }
    // Every index class that holds a view becomes a row.
    for (std::size_t r = 0; r < std::min(n, views.size()); ++r) {
        // Stepping by n from r picks the view at position r of each vertical run. A shorter last
        // run simply adds nothing to the later rows.
        Views row;
        for (std::size_t i = r; i < views.size(); i += n) {
            row.push_back(views[i]);
        }
        append(list,
               pccSpreadHorizontally(self, row, startInset, spacing, true, endInset, std::nullopt));
    }
    return list;
}
LayoutConstraints tzbSpreadAsMatrix(plat::NSView& self, const Views& views, int columns,
                                    std::optional<CGFloat> startInset, CGFloat spacing,
                                    std::optional<CGFloat> endInset) {
    return activate(pccSpreadAsMatrix(self, views, columns, startInset, spacing, endInset));
}

// Fills rows of columns views from left to right and makes them equal in size. In a receiver 210
// wide, with 2 columns, left and right padding of 5 and a spacing of 10, each view is (210 - 20) /
// 2 = 95 wide. Five views give the rows {0, 1}, {2, 3}, {4}.
LayoutConstraints pccSpreadAsMatrix2Columns(plat::NSView& self, const Views& views, int columns,
                                            plat::CGSize spacing, plat::NSEdgeInsets padding) {
    // With at least as many views as columns the first row is full. It carries both the left and
    // the right pin, and through the equal widths it fixes the width of a shorter last row too.
    if (columns < 1 || views.size() < static_cast<std::size_t>(columns)) {
        fatal("pccSpreadAsMatrix2 needs at least one column and as many views as columns");
    }
    const auto n = static_cast<std::size_t>(columns);
    // Equal sizes come first in the result, widths and then heights, both measured against the
    // first view.
    LayoutConstraints list = pccSame(self, A::width, views);
    append(list, pccSame(self, A::height, views));
    const std::vector<Views> rows = groups(views, n);
    for (const Views& row : rows) {
        // A full row is pinned at both sides, and its views are lined up by their tops. Only the
        // last row can be shorter.
        if (row.size() == n) {
            append(list, pccSpreadHorizontally(self, row, padding.left, spacing.width, true,
                                               padding.right, A::top));
            continue;
        }
        // The shorter last row: left-aligned, no right pin.
        list.push_back(
            makeConstraint(row.front(), A::left, R::equal, me(self), A::left, 1, padding.left));
        // Keeps the same gaps as the full rows. A right pin here would force the few views to fill
        // the whole width, against the equal widths. With one view in the row, both chains are
        // empty.
        append(list, chain(row, {true, A::right, A::left, -1}, spacing.width));
        // Stands in for the top pipe that a full row gets from spread: neighbours share their top,
        // with no distance.
        append(list, chain(row, {true, A::top, A::top, 0}, 0));
    }
    // Only the first view of each row is stacked; the rest of the row follows through its top
    // alignment and equal height. This gives the rows their vertical gaps and pins the first to
    // the top and the last to the bottom. The left pipe agrees with the left pins already made.
    append(list, pccSpreadVertically(self, firsts(rows), padding.top, spacing.height, true,
                                     padding.bottom, A::left));
    return list;
}
LayoutConstraints tzbSpreadAsMatrix2Columns(plat::NSView& self, const Views& views, int columns,
                                            plat::CGSize spacing, plat::NSEdgeInsets padding) {
    return activate(pccSpreadAsMatrix2Columns(self, views, columns, spacing, padding));
}

// The same scheme turned on its side: groups of rows views fill columns from top to bottom. In a
// receiver 120 high, with 3 rows, top and bottom padding of 5 and a spacing of 10, each view is
// (120 - 30) / 3 = 30 high.
LayoutConstraints pccSpreadAsMatrix2Rows(plat::NSView& self, const Views& views, int rows,
                                         plat::CGSize spacing, plat::NSEdgeInsets padding) {
    // Makes sure that the first column is full, so at least one column has both a top and a bottom
    // pin to fix the shared height.
    if (rows < 1 || views.size() < static_cast<std::size_t>(rows)) {
        fatal("pccSpreadAsMatrix2 needs at least one row and as many views as rows");
    }
    const auto n = static_cast<std::size_t>(rows);
    LayoutConstraints list = pccSame(self, A::width, views);
    append(list, pccSame(self, A::height, views));
    const std::vector<Views> columns = groups(views, n);
    for (const Views& column : columns) {
        // A full column is pinned at top and bottom, and its views are lined up by their left
        // edges.
        if (column.size() == n) {
            append(list, pccSpreadVertically(self, column, padding.top, spacing.height, true,
                                             padding.bottom, A::left));
            continue;
        }
        // The shorter last column: top-aligned, no bottom pin.
        list.push_back(
            makeConstraint(column.front(), A::top, R::equal, me(self), A::top, 1, padding.top));
        // The views keep the usual vertical gaps and take their height from the equal-size
        // constraints, so the column ends wherever its last view ends.
        append(list, chain(column, {false, A::top, A::bottom, 1}, spacing.height));
        // Neighbours share their left edge, as the left pipe does for a full column.
        append(list, chain(column, {true, A::left, A::left, 0}, 0));
    }
    // The heads of the columns form the top row and carry the horizontal gaps and the left and
    // right padding. The other views follow through their shared left edge and equal width.
    append(list, pccSpreadHorizontally(self, firsts(columns), padding.left, spacing.width, true,
                                       padding.right, A::top));
    return list;
}
LayoutConstraints tzbSpreadAsMatrix2Rows(plat::NSView& self, const Views& views, int rows,
                                         plat::CGSize spacing, plat::NSEdgeInsets padding) {
    return activate(pccSpreadAsMatrix2Rows(self, views, rows, spacing, padding));
}

} // namespace tz
