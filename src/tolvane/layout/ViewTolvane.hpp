#pragma once
// The view builders of the Auto Layout vocabulary: a view's own size, subviews attached to an
// edge and centred, rows and columns of views spread inside the receiver or chained to each
// other, attribute sets and matrices. pcc builds inactive constraints, its tzb twin activates
// the same ones (TolvaneAutolayout.hpp). In the comments, a.x == b.y × m + c is one constraint;
// self is the receiver, v the current view of a list, prev the one before it.

#include <optional>
#include <utility>
#include <vector>

#include "platform/appkit/NSView.hpp"
#include "platform/graphics/NSEdgeInsets.hpp"
#include "tolvane/layout/TolvaneAutolayout.hpp"

namespace tz {

using plat::NSViewRef;
using Views = std::vector<plat::NSViewRef>;

// Size of the receiver ------------------------------------------------------------------------

LayoutConstraint pccConstrainWidth(plat::NSView& self, CGFloat c); // self.width == c
LayoutConstraint tzbConstrainWidth(plat::NSView& self, CGFloat c);
LayoutConstraint pccConstrainHeight(plat::NSView& self, CGFloat c); // self.height == c
LayoutConstraint tzbConstrainHeight(plat::NSView& self, CGFloat c);
LayoutConstraint pccRequireMinWidth(plat::NSView& self, CGFloat c); // self.width >= c
LayoutConstraint tzbRequireMinWidth(plat::NSView& self, CGFloat c);
LayoutConstraint pccRequireMinHeight(plat::NSView& self, CGFloat c); // self.height >= c
LayoutConstraint tzbRequireMinHeight(plat::NSView& self, CGFloat c);
LayoutConstraint pccLimitWidthTo(plat::NSView& self, CGFloat c); // self.width <= c
LayoutConstraint tzbLimitWidthTo(plat::NSView& self, CGFloat c);
LayoutConstraint pccLimitHeightTo(plat::NSView& self, CGFloat c); // self.height <= c
LayoutConstraint tzbLimitHeightTo(plat::NSView& self, CGFloat c);
// self.width == self.height × ratio
LayoutConstraint pccAspectRatio(plat::NSView& self, CGFloat ratio);
LayoutConstraint tzbAspectRatio(plat::NSView& self, CGFloat ratio);

// [width ==, height ==], installed on the receiver although it is a pcc builder; the tzb twin
// installs the same two once more, which changes nothing.
LayoutConstraints pccConstrainSize(plat::NSView& self, plat::CGSize size);
LayoutConstraints tzbConstrainSize(plat::NSView& self, plat::CGSize size);
// The given ones of [width ==, height ==]; the tzb twin installs them on the receiver.
LayoutConstraints pccConstrainSize(plat::NSView& self, std::optional<CGFloat> width,
                                   std::optional<CGFloat> height);
LayoutConstraints tzbConstrainSize(plat::NSView& self, std::optional<CGFloat> width,
                                   std::optional<CGFloat> height);
LayoutConstraints pccRequireMinSize(plat::NSView& self, plat::CGSize size); // [width >=, height >=]
LayoutConstraints tzbRequireMinSize(plat::NSView& self, plat::CGSize size);
LayoutConstraints pccLimitSizeTo(plat::NSView& self, plat::CGSize size); // [width <=, height <=]
LayoutConstraints tzbLimitSizeTo(plat::NSView& self, plat::CGSize size);
// [width >= minimum, width <= maximum], the given ones.
LayoutConstraints pccConstrainWidthBetween(plat::NSView& self, std::optional<CGFloat> minimum,
                                           std::optional<CGFloat> maximum);
LayoutConstraints tzbConstrainWidthBetween(plat::NSView& self, std::optional<CGFloat> minimum,
                                           std::optional<CGFloat> maximum);
LayoutConstraints pccConstrainHeightBetween(plat::NSView& self, std::optional<CGFloat> minimum,
                                            std::optional<CGFloat> maximum);
LayoutConstraints tzbConstrainHeightBetween(plat::NSView& self, std::optional<CGFloat> minimum,
                                            std::optional<CGFloat> maximum);
// Hugging and compression resistance for a view without an intrinsic size (any other stops the
// program): [width >= @hc, height >= @vc, width <= @hh, height <= @vh] around the size.
LayoutConstraints pccConstrainSizeHuggingAndCompressionResistance(
    plat::NSView& self, plat::CGSize size, LayoutPriority horizontalHuggingPriority,
    LayoutPriority horizontalCompressionResistancePriority, LayoutPriority verticalHuggingPriority,
    LayoutPriority verticalCompressionResistancePriority);
LayoutConstraints tzbConstrainSizeHuggingAndCompressionResistance(
    plat::NSView& self, plat::CGSize size, LayoutPriority horizontalHuggingPriority,
    LayoutPriority horizontalCompressionResistancePriority, LayoutPriority verticalHuggingPriority,
    LayoutPriority verticalCompressionResistancePriority);

// Attachment and centring -------------------------------------------------------------------------

// view's edge to self's same edge, the inset inwards: left and top +inset, right and bottom
// -inset. Any other edge stops the program.
LayoutConstraint pccAttach(plat::NSView& self, const NSViewRef& view, LayoutAttribute toEdge,
                           CGFloat withInset);
LayoutConstraint tzbAttach(plat::NSView& self, const NSViewRef& view, LayoutAttribute toEdge,
                           CGFloat withInset);
LayoutConstraints pccAttachViews(plat::NSView& self, const Views& views, LayoutAttribute toEdge,
                                 CGFloat withInset);
LayoutConstraints tzbAttachViews(plat::NSView& self, const Views& views, LayoutAttribute toEdge,
                                 CGFloat withInset);

// [view.centerX == self.centerX + dx, view.centerY == self.centerY + dy]
LayoutConstraints pccPlaceInCenter(plat::NSView& self, const NSViewRef& view,
                                   std::pair<CGFloat, CGFloat> withOffset);
LayoutConstraints tzbPlaceInCenter(plat::NSView& self, const NSViewRef& view,
                                   std::pair<CGFloat, CGFloat> withOffset);
LayoutConstraints pccPlaceInCenter(plat::NSView& self, const NSViewRef& view,
                                   plat::CGPoint withOffset);
LayoutConstraints tzbPlaceInCenter(plat::NSView& self, const NSViewRef& view,
                                   plat::CGPoint withOffset);
// view.centerX == self.centerX + offset; with of: other.centerX instead.
LayoutConstraint pccPlaceInCenterX(plat::NSView& self, const NSViewRef& view, CGFloat withOffset);
LayoutConstraint tzbPlaceInCenterX(plat::NSView& self, const NSViewRef& view, CGFloat withOffset);
LayoutConstraint pccPlaceInCenterX(plat::NSView& self, const NSViewRef& view, const NSViewRef& of,
                                   CGFloat withOffset);
LayoutConstraint tzbPlaceInCenterX(plat::NSView& self, const NSViewRef& view, const NSViewRef& of,
                                   CGFloat withOffset);
// view.centerY == self.centerY × multiplier + offset; with of: other.centerY instead.
LayoutConstraint pccPlaceInCenterY(plat::NSView& self, const NSViewRef& view, CGFloat withOffset,
                                   CGFloat multiplier);
LayoutConstraint tzbPlaceInCenterY(plat::NSView& self, const NSViewRef& view, CGFloat withOffset,
                                   CGFloat multiplier);
LayoutConstraint pccPlaceInCenterY(plat::NSView& self, const NSViewRef& view, const NSViewRef& of,
                                   CGFloat withOffset, CGFloat multiplier);
LayoutConstraint tzbPlaceInCenterY(plat::NSView& self, const NSViewRef& view, const NSViewRef& of,
                                   CGFloat withOffset, CGFloat multiplier);
LayoutConstraint tzbPlaceInCenterHorizontally(plat::NSView& self, const NSViewRef& view,
                                              CGFloat withOffset);
LayoutConstraint tzbPlaceInCenterVertically(plat::NSView& self, const NSViewRef& view,
                                            CGFloat withOffset);

// The size builders on every view of a list, in list order.
std::vector<LayoutConstraints> pccConstrainSize(const Views& views, std::optional<CGFloat> width,
                                                std::optional<CGFloat> height);
std::vector<LayoutConstraints> tzbConstrainSize(const Views& views, std::optional<CGFloat> width,
                                                std::optional<CGFloat> height);
LayoutConstraints pccConstrainWidth(const Views& views, CGFloat c);
LayoutConstraints tzbConstrainWidth(const Views& views, CGFloat c);
LayoutConstraints pccConstrainHeight(const Views& views, CGFloat c);
LayoutConstraints tzbConstrainHeight(const Views& views, CGFloat c);

// Spreads and chains ---------------------------------------------------------------------------

// [start pin if inset, the links in list order, end pin if endInset, the pipes prev.pipeBy ==
// v.pipeBy]; empty for no views. Neighbouring edges lie spacing apart (centres, for the
// link-centres chains); insets are measured inwards from the start and end edges.
LayoutConstraints pccSpreadHorizontally(plat::NSView& self, const Views& views,
                                        std::optional<CGFloat> inset, CGFloat spacing,
                                        bool leftToRight, std::optional<CGFloat> endInset,
                                        std::optional<LayoutAttribute> pipeBy);
LayoutConstraints tzbSpreadHorizontally(plat::NSView& self, const Views& views,
                                        std::optional<CGFloat> inset, CGFloat spacing,
                                        bool leftToRight, std::optional<CGFloat> endInset,
                                        std::optional<LayoutAttribute> pipeBy);
LayoutConstraints pccSpreadVertically(plat::NSView& self, const Views& views,
                                      std::optional<CGFloat> inset, CGFloat spacing,
                                      bool topToBottom, std::optional<CGFloat> endInset,
                                      std::optional<LayoutAttribute> pipeBy);
LayoutConstraints tzbSpreadVertically(plat::NSView& self, const Views& views,
                                      std::optional<CGFloat> inset, CGFloat spacing,
                                      bool topToBottom, std::optional<CGFloat> endInset,
                                      std::optional<LayoutAttribute> pipeBy);
LayoutConstraints pccLinkCentersHorizontally(plat::NSView& self, const Views& views,
                                             std::optional<CGFloat> inset, CGFloat spacing,
                                             bool rightToLeft, std::optional<CGFloat> endInset,
                                             std::optional<LayoutAttribute> pipeBy);
LayoutConstraints tzbLinkCentersHorizontally(plat::NSView& self, const Views& views,
                                             std::optional<CGFloat> inset, CGFloat spacing,
                                             bool rightToLeft, std::optional<CGFloat> endInset,
                                             std::optional<LayoutAttribute> pipeBy);
LayoutConstraints pccLinkCentersVertically(plat::NSView& self, const Views& views,
                                           std::optional<CGFloat> inset, CGFloat spacing,
                                           bool bottomToTop, std::optional<CGFloat> endInset,
                                           std::optional<LayoutAttribute> pipeBy);
LayoutConstraints tzbLinkCentersVertically(plat::NSView& self, const Views& views,
                                           std::optional<CGFloat> inset, CGFloat spacing,
                                           bool bottomToTop, std::optional<CGFloat> endInset,
                                           std::optional<LayoutAttribute> pipeBy);

// One constraint per pair of neighbours, none pinned; the receiver takes no part.
LayoutConstraints pccAdjacentVertically(plat::NSView& self, const Views& views, CGFloat spacing);
LayoutConstraints tzbAdjacentVertically(plat::NSView& self, const Views& views, CGFloat spacing);
LayoutConstraints pccAdjacentVerticallyBottomUp(plat::NSView& self, const Views& views,
                                                CGFloat spacing);
LayoutConstraints tzbAdjacentVerticallyBottomUp(plat::NSView& self, const Views& views,
                                                CGFloat spacing);
LayoutConstraints pccAdjacentHorizontally(plat::NSView& self, const Views& views, CGFloat spacing);
LayoutConstraints tzbAdjacentHorizontally(plat::NSView& self, const Views& views, CGFloat spacing);
LayoutConstraints pccAdjacentHorizontallyRTL(plat::NSView& self, const Views& views,
                                             CGFloat spacing);
LayoutConstraints tzbAdjacentHorizontallyRTL(plat::NSView& self, const Views& views,
                                             CGFloat spacing);

// Two views; the receiver takes no part.
// a.right == b.left − spacing
LayoutConstraint pccConnectHorizontally(plat::NSView& self, const NSViewRef& a,
                                        const NSViewRef& and_, CGFloat spacing);
LayoutConstraint tzbConnectHorizontally(plat::NSView& self, const NSViewRef& a,
                                        const NSViewRef& and_, CGFloat spacing);
// b.top == a.bottom + spacing
LayoutConstraint pccConnectVertically(plat::NSView& self, const NSViewRef& a, const NSViewRef& and_,
                                      CGFloat spacing);
LayoutConstraint tzbConnectVertically(plat::NSView& self, const NSViewRef& a, const NSViewRef& and_,
                                      CGFloat spacing);
// a.centerX == b.centerX − spacing
LayoutConstraint pccLinkCentersHorizontally(plat::NSView& self, const NSViewRef& a,
                                            const NSViewRef& and_, CGFloat spacing);
LayoutConstraint tzbLinkCentersHorizontally(plat::NSView& self, const NSViewRef& a,
                                            const NSViewRef& and_, CGFloat spacing);
// a.centerY == b.centerY − spacing
LayoutConstraint pccLinkCentersVertically(plat::NSView& self, const NSViewRef& a,
                                          const NSViewRef& and_, CGFloat spacing);
LayoutConstraint tzbLinkCentersVertically(plat::NSView& self, const NSViewRef& a,
                                          const NSViewRef& and_, CGFloat spacing);

// Attribute sets and matrices --------------------------------------------------------------------

// Priority: on every constraint made when given, required otherwise; constant: 0 when absent.
// self.attribute == view.attribute + constant
LayoutConstraint pccSame(plat::NSView& self, LayoutAttribute attribute, const NSViewRef& with,
                         std::optional<LayoutPriority> priority = std::nullopt,
                         std::optional<CGFloat> constant = std::nullopt);
LayoutConstraint tzbSame(plat::NSView& self, LayoutAttribute attribute, const NSViewRef& with,
                         std::optional<LayoutPriority> priority = std::nullopt,
                         std::optional<CGFloat> constant = std::nullopt);
LayoutConstraints pccSame(plat::NSView& self, const std::vector<LayoutAttribute>& attributes,
                          const NSViewRef& with,
                          std::optional<LayoutPriority> priority = std::nullopt,
                          std::optional<CGFloat> constant = std::nullopt);
LayoutConstraints tzbSame(plat::NSView& self, const std::vector<LayoutAttribute>& attributes,
                          const NSViewRef& with,
                          std::optional<LayoutPriority> priority = std::nullopt,
                          std::optional<CGFloat> constant = std::nullopt);
// first.attribute == v.attribute + constant for every later v; the receiver takes no part.
LayoutConstraints pccSame(plat::NSView& self, LayoutAttribute attribute, const Views& for_,
                          std::optional<LayoutPriority> priority = std::nullopt,
                          std::optional<CGFloat> constant = std::nullopt);
LayoutConstraints tzbSame(plat::NSView& self, LayoutAttribute attribute, const Views& for_,
                          std::optional<LayoutPriority> priority = std::nullopt,
                          std::optional<CGFloat> constant = std::nullopt);
// For every later v, each attribute in order.
LayoutConstraints pccSame(plat::NSView& self, const std::vector<LayoutAttribute>& attributes,
                          const Views& for_, std::optional<LayoutPriority> priority = std::nullopt,
                          std::optional<CGFloat> constant = std::nullopt);
LayoutConstraints tzbSame(plat::NSView& self, const std::vector<LayoutAttribute>& attributes,
                          const Views& for_, std::optional<LayoutPriority> priority = std::nullopt,
                          std::optional<CGFloat> constant = std::nullopt);
// views[i].attribute == views[i+1].attribute + constant; the receiver takes no part.
LayoutConstraints pccEqual(plat::NSView& self, LayoutAttribute attribute, const Views& views,
                           CGFloat constant);
LayoutConstraints tzbEqual(plat::NSView& self, LayoutAttribute attribute, const Views& views,
                           CGFloat constant);
// to.attribute == view.attribute × multiplyBy + constant; the receiver takes no part.
LayoutConstraint pccRelate(plat::NSView& self, const NSViewRef& view, LayoutAttribute attribute,
                           CGFloat multiplyBy, CGFloat constant, const NSViewRef& to,
                           std::optional<LayoutPriority> priority = std::nullopt);
LayoutConstraint tzbRelate(plat::NSView& self, const NSViewRef& view, LayoutAttribute attribute,
                           CGFloat multiplyBy, CGFloat constant, const NSViewRef& to,
                           std::optional<LayoutPriority> priority = std::nullopt);
// self.a1 (relation) v.a2 × multiplier − constant for each v: the constant enters negated.
LayoutConstraints pccRelation(plat::NSView& self, LayoutAttribute a1, LayoutRelation relation,
                              const Views& views, LayoutAttribute a2, CGFloat multiplier,
                              CGFloat constant,
                              std::optional<LayoutPriority> priority = std::nullopt);
LayoutConstraints tzbRelation(plat::NSView& self, LayoutAttribute a1, LayoutRelation relation,
                              const Views& views, LayoutAttribute a2, CGFloat multiplier,
                              CGFloat constant,
                              std::optional<LayoutPriority> priority = std::nullopt);

// Groups of columns consecutive views become columns (vertical spreads), and the views of each
// index class (index modulo columns) that holds one become rows (horizontal spreads); both with
// the same insets and spacing. Needs at least one view and one column, else stops.
LayoutConstraints pccSpreadAsMatrix(plat::NSView& self, const Views& views, int columns,
                                    std::optional<CGFloat> startInset, CGFloat spacing,
                                    std::optional<CGFloat> endInset);
LayoutConstraints tzbSpreadAsMatrix(plat::NSView& self, const Views& views, int columns,
                                    std::optional<CGFloat> startInset, CGFloat spacing,
                                    std::optional<CGFloat> endInset);
// Rows of columns views, all of the first view's size; a shorter last row stays left-aligned;
// the first column spreads from the top to the bottom padding. Returns [same widths, same
// heights, row 0, row 1, …, first column]. Needs a column and as many views, else stops.
LayoutConstraints pccSpreadAsMatrix2Columns(plat::NSView& self, const Views& views, int columns,
                                            plat::CGSize spacing, plat::NSEdgeInsets padding);
LayoutConstraints tzbSpreadAsMatrix2Columns(plat::NSView& self, const Views& views, int columns,
                                            plat::CGSize spacing, plat::NSEdgeInsets padding);
// The same with rows and columns exchanged: [same widths, same heights, column 0, …, first row].
LayoutConstraints pccSpreadAsMatrix2Rows(plat::NSView& self, const Views& views, int rows,
                                         plat::CGSize spacing, plat::NSEdgeInsets padding);
LayoutConstraints tzbSpreadAsMatrix2Rows(plat::NSView& self, const Views& views, int rows,
                                         plat::CGSize spacing, plat::NSEdgeInsets padding);

} // namespace tz
