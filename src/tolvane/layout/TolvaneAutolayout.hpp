#pragma once
// The Auto Layout vocabulary of the library, the shared part: operations on one constraint and
// on lists of them, named constraint sets, the library's constants, preparing views, the main
// screen, and the place helpers that pin one item inside another by insets.
//
// Builders come in pairs: a pcc builder makes new, inactive constraints (the platform
// constructor, priority 1000) and changes nothing else; its tzb twin takes the same arguments,
// activates what the twin made and returns it. Horizontal edges are left and right, never
// leading and trailing. Callers add the views to a common ancestor and switch their autoresizing
// translation off (disableAutoresizingMasks) themselves. Main thread only.

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/appkit/NSLayoutConstraint.hpp"
#include "platform/appkit/NSScreen.hpp"
#include "platform/appkit/NSView.hpp"
#include "tolvane/layout/Voli.hpp"

namespace tz {

using plat::CGFloat;
using LayoutAttribute = plat::NSLayoutConstraint::Attribute;
using LayoutRelation = plat::NSLayoutConstraint::Relation;
using LayoutPriority = plat::NSLayoutConstraint::Priority;
using LayoutConstraint = plat::NSLayoutConstraintRef;
using LayoutConstraints = std::vector<plat::NSLayoutConstraintRef>;

// Priorities for callers; the program may change them, and they are read where they are used.
inline LayoutPriority LayoutPriorityDefaultLow = 250;
inline LayoutPriority LayoutPriorityDefaultHigh = 750;

// One constraint; each returns the receiver, for chaining.
LayoutConstraint setConstant(const LayoutConstraint& constraint, CGFloat constant);
LayoutConstraint setPriority(const LayoutConstraint& constraint, LayoutPriority priority);
// An absent identifier clears it.
LayoutConstraint setIdentifier(const LayoutConstraint& constraint,
                               std::optional<std::string> identifier);
LayoutConstraint tzActivate(const LayoutConstraint& constraint);
LayoutConstraint tzDeactivate(const LayoutConstraint& constraint);
// A new, inactive constraint like the receiver (items, attributes, relation, constant,
// priority, archiving flag, identifier) with the given multiplier; the receiver stays as it is.
LayoutConstraint withMultiplier(const LayoutConstraint& constraint, CGFloat multiplier);

// Lists; each returns the list.
LayoutConstraints activate(const LayoutConstraints& constraints);
LayoutConstraints deactivate(const LayoutConstraints& constraints);
LayoutConstraints setPriority(const LayoutConstraints& constraints, LayoutPriority priority);
LayoutConstraints setConstant(const LayoutConstraints& constraints, CGFloat constant);

// A named set of constraints; equal when the names are.
struct LayoutConstraintCask {
    const std::string code;
    const LayoutConstraints constraints;

    LayoutConstraintCask(std::string code, LayoutConstraints constraints);
    // Calls the block once, at once.
    LayoutConstraintCask(std::string code,
                         const std::function<LayoutConstraints()>& constraintsCreationBlock);

    friend bool operator==(const LayoutConstraintCask& a, const LayoutConstraintCask& b) {
        return a.code == b.code;
    }
};

// Views.
template <class V>
requires std::derived_from<V, plat::NSView> V& disableAutoresizingMasks(V& view) {
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}
template <class V>
requires std::derived_from<V, plat::NSView> std::shared_ptr<V>
disableAutoresizingMasks(const std::shared_ptr<V>& view) {
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}
// In list order; absent entries are skipped.
void addSubviews(plat::NSView& self, const std::vector<plat::NSViewRef>& views);
void removeFromSuperviews(const std::vector<plat::NSViewRef>& views);

// The main screen; stops the program when there is none.
std::shared_ptr<plat::NSScreen> tolvane_mainScreen();
CGFloat tolvane_backingScaleFactor(const plat::NSScreen& screen);

// Place helpers on Voli. Insets are measured inwards from the receiver's edges; an absent inset
// leaves its edge free. Pins come in the order top, left, bottom, right: item.top == self.top +
// top, item.left == self.left + left, self.bottom == item.bottom + bottom, self.right ==
// item.right + right, so every constant equals its inset.
struct PlaceInsets {
    std::optional<CGFloat> top = std::nullopt;
    std::optional<CGFloat> left = std::nullopt;
    std::optional<CGFloat> bottom = std::nullopt;
    std::optional<CGFloat> right = std::nullopt;
};
using HorizontalInsets = std::pair<std::optional<CGFloat>, std::optional<CGFloat>>; // left, right
using VerticalInsets = std::pair<std::optional<CGFloat>, std::optional<CGFloat>>;   // top, bottom

// Activate; the receiver takes no part.
LayoutConstraint tzaddConstraint(Voli& self, const LayoutConstraint& constraint);
LayoutConstraints tzaddConstraints(Voli& self, const LayoutConstraints& constraints);

LayoutConstraints pccPlace(Voli& self, const VoliRef& item, const PlaceInsets& at);
LayoutConstraints tzbPlace(Voli& self, const VoliRef& item, const PlaceInsets& at);
// 1 inset: all edges; 2: horizontal, then vertical; 4: top, left, bottom, right. Any other
// count stops the program.
LayoutConstraints pccPlace(Voli& self, const VoliRef& item,
                           const std::vector<std::optional<CGFloat>>& at);
LayoutConstraints pccPlace(Voli& self, const VoliRef& item, CGFloat inset);
LayoutConstraints tzbPlace(Voli& self, const VoliRef& item, CGFloat inset);
template <class... Insets>
requires(std::convertible_to<Insets, std::optional<CGFloat>>&&...) LayoutConstraints
    pccPlace(Voli& self, const VoliRef& item, Insets... at) {
    return pccPlace(self, item, std::vector<std::optional<CGFloat>>{at...});
}
template <class... Insets>
requires(std::convertible_to<Insets, std::optional<CGFloat>>&&...) LayoutConstraints
    tzbPlace(Voli& self, const VoliRef& item, Insets... at) {
    return activate(pccPlace(self, item, std::vector<std::optional<CGFloat>>{at...}));
}

LayoutConstraints pccPlaceHorizontal(Voli& self, const VoliRef& item, const HorizontalInsets& at);
LayoutConstraints tzbPlaceHorizontal(Voli& self, const VoliRef& item, const HorizontalInsets& at);
LayoutConstraints pccPlaceVertical(Voli& self, const VoliRef& item, const VerticalInsets& at);
LayoutConstraints tzbPlaceVertical(Voli& self, const VoliRef& item, const VerticalInsets& at);
LayoutConstraints pccPlaceLeft(Voli& self, const VoliRef& item, CGFloat at);
LayoutConstraints tzbPlaceLeft(Voli& self, const VoliRef& item, CGFloat at);
LayoutConstraints pccPlaceRight(Voli& self, const VoliRef& item, CGFloat at);
LayoutConstraints tzbPlaceRight(Voli& self, const VoliRef& item, CGFloat at);
LayoutConstraints pccPlaceTop(Voli& self, const VoliRef& item, CGFloat at);
LayoutConstraints tzbPlaceTop(Voli& self, const VoliRef& item, CGFloat at);
LayoutConstraints pccPlaceBottom(Voli& self, const VoliRef& item, CGFloat at);
LayoutConstraints tzbPlaceBottom(Voli& self, const VoliRef& item, CGFloat at);
// The platform's standard distances: 8 points left and right, 10 top and bottom.
LayoutConstraints pccPlaceLeft_system(Voli& self, const VoliRef& item);
LayoutConstraints tzbPlaceLeft_system(Voli& self, const VoliRef& item);
LayoutConstraints pccPlaceRight_system(Voli& self, const VoliRef& item);
LayoutConstraints tzbPlaceRight_system(Voli& self, const VoliRef& item);
LayoutConstraints pccPlaceTop_system(Voli& self, const VoliRef& item);
LayoutConstraints tzbPlaceTop_system(Voli& self, const VoliRef& item);
LayoutConstraints pccPlaceBottom_system(Voli& self, const VoliRef& item);
LayoutConstraints tzbPlaceBottom_system(Voli& self, const VoliRef& item);

namespace detail {
// a.x (relation) b.y × m + c, inactive, required.
LayoutConstraint makeConstraint(const VoliRef& a, LayoutAttribute x, LayoutRelation relation,
                                const VoliRef& b, LayoutAttribute y, CGFloat m, CGFloat c);
} // namespace detail

} // namespace tz
