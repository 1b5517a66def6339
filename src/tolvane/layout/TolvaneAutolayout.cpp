/*
 * Builds and adjusts Auto Layout constraints and pins an item to the edges of a receiver. The
 * pccPlace functions only create constraints, and the tzbPlace functions pass the same result
 * through activate. Every edge helper ends in the pccPlace that takes PlaceInsets, so the sign and
 * order rules live in that one place. The setters change the constraints they are given and return
 * them, which lets calls be chained. To set priorities or identifiers before the constraints take
 * effect, start from the pcc form and activate last.
 */
#include "tolvane/layout/TolvaneAutolayout.hpp"

#include "tolvane/system/Fatal.hpp"

namespace tz {

namespace {

using A = LayoutAttribute;
using R = LayoutRelation;

// The standard distances of the _system place helpers.
constexpr CGFloat systemOffset_horizontal = 8.0;
// Used for top and bottom, while left and right use 8. These are fixed numbers, not spacings asked
// of the system.
constexpr CGFloat systemOffset_vertical = 10.0;

} // namespace

namespace detail {

// The arguments read as the equation a.x = b.y × m + c, with the relation in place of the equals
// sign. Swapping a and b therefore reverses the direction in which a positive c pushes, which
// pccPlace relies on.
LayoutConstraint makeConstraint(const VoliRef& a, LayoutAttribute x, LayoutRelation relation,
                                const VoliRef& b, LayoutAttribute y, CGFloat m, CGFloat c) {
    return plat::NSLayoutConstraint::make(a, x, relation, b, y, m, c);
}

} // namespace detail

// One constraint --------------------------------------------------------------------------------

LayoutConstraint setConstant(const LayoutConstraint& constraint, CGFloat constant) {
    // Changes the shared constraint itself, so everyone who holds it sees the new constant.
    constraint->setConstant(constant);
    return constraint;
}

LayoutConstraint setPriority(const LayoutConstraint& constraint, LayoutPriority priority) {
    constraint->setPriority(priority);
    return constraint;
}

LayoutConstraint setIdentifier(const LayoutConstraint& constraint,
                               std::optional<std::string> identifier) {
    // The identifier is taken by value and moved on; nullopt is handed over as it is.
    constraint->setIdentifier(std::move(identifier));
    return constraint;
}

LayoutConstraint tzActivate(const LayoutConstraint& constraint) {
    constraint->setActive(true);
    return constraint;
}

LayoutConstraint tzDeactivate(const LayoutConstraint& constraint) {
    constraint->setActive(false);
    return constraint;
}

// The multiplier of a layout constraint cannot be changed after creation, so this builds a second
// constraint. The original is left untouched, and its active state is not carried over. To replace
// it, deactivate the original before activating the copy, or both will apply at once.
LayoutConstraint withMultiplier(const LayoutConstraint& constraint, CGFloat multiplier) {
    auto copy = plat::NSLayoutConstraint::make(
        constraint->firstItem(), constraint->firstAttribute(), constraint->relation(),
        constraint->secondItem(), constraint->secondAttribute(), multiplier,
        constraint->constant());
    // The factory takes no priority, archive flag or identifier, so these are copied by hand;
    // without this the copy would have default values.
    copy->setPriority(constraint->priority());
    copy->setShouldBeArchived(constraint->shouldBeArchived());
    copy->setIdentifier(constraint->identifier());
    return copy;
}

// Lists ------------------------------------------------------------------------------------------

LayoutConstraints activate(const LayoutConstraints& constraints) {
    plat::NSLayoutConstraint::activate(constraints);
    return constraints;
}

LayoutConstraints deactivate(const LayoutConstraints& constraints) {
    plat::NSLayoutConstraint::deactivate(constraints);
    return constraints;
}

// The returned list is a new vector that refers to the same constraints, so the input list shows
// the change as well. An empty list comes back empty.
LayoutConstraints setPriority(const LayoutConstraints& constraints, LayoutPriority priority) {
    for (const auto& c : constraints) {
        c->setPriority(priority);
    }
    return constraints;
}

LayoutConstraints setConstant(const LayoutConstraints& constraints, CGFloat constant) {
    for (const auto& c : constraints) {
        c->setConstant(constant);
    }
    return constraints;
}

LayoutConstraintCask::LayoutConstraintCask(std::string code, LayoutConstraints constraints)
    : code(std::move(code))
    , constraints(std::move(constraints)) {}

// Runs the block once, during construction, and keeps only its result. An empty std::function
// throws std::bad_function_call here.
LayoutConstraintCask::LayoutConstraintCask(
    std::string code, const std::function<LayoutConstraints()>& constraintsCreationBlock)
    : code(std::move(code))
    , constraints(constraintsCreationBlock()) {}

// Views and screens -----------------------------------------------------------------------------

void addSubviews(plat::NSView& self, const std::vector<plat::NSViewRef>& views) {
    for (const auto& v : views) {
        // Null entries are skipped, so a caller can pass optional views without filtering. The
        // rest are added in list order, which puts later views in front.
        if (v) {
            self.addSubview(v);
        }
    }
}

void removeFromSuperviews(const std::vector<plat::NSViewRef>& views) {
    for (const auto& v : views) {
        // Unlike addSubviews, this has no null check: every entry must hold a view.
        v->removeFromSuperview();
    }
}

std::shared_ptr<plat::NSScreen> tolvane_mainScreen() {
    auto screen = plat::NSScreen::main();
    // A missing main screen ends in fatal, so callers need not test the result for null.
    if (!screen) {
        fatal("tolvane_mainScreen: the system reports no main screen");
    }
    return screen;
}

CGFloat tolvane_backingScaleFactor(const plat::NSScreen& screen) {
    return screen.backingScaleFactor();
}

// Place helpers -----------------------------------------------------------------------------------

LayoutConstraint tzaddConstraint(Voli&, const LayoutConstraint& constraint) {
    // The receiver is ignored: an active constraint finds the view that holds it from its own
    // items.
    return tzActivate(constraint);
}

LayoutConstraints tzaddConstraints(Voli&, const LayoutConstraints& constraints) {
    return activate(constraints);
}

// Creates one constraint for each inset that is set, in the order top, left, bottom, right;
// callers that index the result must allow for the edges left out. With no insets the list is
// empty. Positive values move the item inwards on every side.
LayoutConstraints pccPlace(Voli& self, const VoliRef& item, const PlaceInsets& at) {
    const VoliRef receiver = self.sharedLayoutItem();
    LayoutConstraints list;
    if (at.top) {
        list.push_back(
            detail::makeConstraint(item, A::top, R::equal, receiver, A::top, 1, *at.top));
    }
    if (at.left) {
        list.push_back(
            detail::makeConstraint(item, A::left, R::equal, receiver, A::left, 1, *at.left));
    }
    if (at.bottom) {
        // Receiver and item trade places for bottom and right, so that a positive inset still
        // points inwards. With a receiver 200 high and a bottom inset of 10, 200 = item bottom +
        // 10 puts the item's bottom edge at 190.
        list.push_back(
            detail::makeConstraint(receiver, A::bottom, R::equal, item, A::bottom, 1, *at.bottom));
    }
    if (at.right) {
        list.push_back(
            detail::makeConstraint(receiver, A::right, R::equal, item, A::right, 1, *at.right));
    }
    return list;
}

LayoutConstraints tzbPlace(Voli& self, const VoliRef& item, const PlaceInsets& at) {
    return activate(pccPlace(self, item, at));
}

// Shorthand by number of insets: one for all edges, two for horizontal then vertical, four for
// top, left, bottom, right. A nullopt entry leaves out the edges it stands for. Other sizes,
// including an empty list, end in fatal.
LayoutConstraints pccPlace(Voli& self, const VoliRef& item,
                           const std::vector<std::optional<CGFloat>>& at) {
    switch (at.size()) {
    case 1:
        return pccPlace(self, item, PlaceInsets{at[0], at[0], at[0], at[0]});
    case 2:
        // The first value goes to left and right, the second to top and bottom: {8, 10} becomes
        // top 10, left 8, bottom 10, right 8.
        return pccPlace(self, item, PlaceInsets{at[1], at[0], at[1], at[0]});
    case 4:
        return pccPlace(self, item, PlaceInsets{at[0], at[1], at[2], at[3]});
    default:
        fatal("tzbPlace(at:inset:) needs 1, 2 or 4 insets");
    }
}

LayoutConstraints pccPlace(Voli& self, const VoliRef& item, CGFloat inset) {
    return pccPlace(self, item, PlaceInsets{inset, inset, inset, inset});
}

LayoutConstraints tzbPlace(Voli& self, const VoliRef& item, CGFloat inset) {
    return activate(pccPlace(self, item, inset));
}

LayoutConstraints pccPlaceHorizontal(Voli& self, const VoliRef& item, const HorizontalInsets& at) {
    // Only left and right are filled, so the vertical position stays open and needs other
    // constraints.
    return pccPlace(self, item, PlaceInsets{std::nullopt, at.first, std::nullopt, at.second});
}

LayoutConstraints tzbPlaceHorizontal(Voli& self, const VoliRef& item, const HorizontalInsets& at) {
    return activate(pccPlaceHorizontal(self, item, at));
}

LayoutConstraints pccPlaceVertical(Voli& self, const VoliRef& item, const VerticalInsets& at) {
    return pccPlace(self, item, PlaceInsets{at.first, std::nullopt, at.second, std::nullopt});
}

LayoutConstraints tzbPlaceVertical(Voli& self, const VoliRef& item, const VerticalInsets& at) {
    return activate(pccPlaceVertical(self, item, at));
}

LayoutConstraints pccPlaceLeft(Voli& self, const VoliRef& item, CGFloat at) {
    return pccPlace(self, item, PlaceInsets{std::nullopt, at, std::nullopt, std::nullopt});
}

LayoutConstraints tzbPlaceLeft(Voli& self, const VoliRef& item, CGFloat at) {
    return activate(pccPlaceLeft(self, item, at));
}

// A positive value keeps the item's right edge that far inside the receiver's; a negative one lets
// it stick out.
LayoutConstraints pccPlaceRight(Voli& self, const VoliRef& item, CGFloat at) {
    return pccPlace(self, item, PlaceInsets{std::nullopt, std::nullopt, std::nullopt, at});
}

LayoutConstraints tzbPlaceRight(Voli& self, const VoliRef& item, CGFloat at) {
    return activate(pccPlaceRight(self, item, at));
}

LayoutConstraints pccPlaceTop(Voli& self, const VoliRef& item, CGFloat at) {
    return pccPlace(self, item, PlaceInsets{at, std::nullopt, std::nullopt, std::nullopt});
}

LayoutConstraints tzbPlaceTop(Voli& self, const VoliRef& item, CGFloat at) {
    return activate(pccPlaceTop(self, item, at));
}

LayoutConstraints pccPlaceBottom(Voli& self, const VoliRef& item, CGFloat at) {
    return pccPlace(self, item, PlaceInsets{std::nullopt, std::nullopt, at, std::nullopt});
}

LayoutConstraints tzbPlaceBottom(Voli& self, const VoliRef& item, CGFloat at) {
    return activate(pccPlaceBottom(self, item, at));
}

// The _system variants only supply the fixed distance: 8 here and on the right, 10 at the top and
// bottom.
LayoutConstraints pccPlaceLeft_system(Voli& self, const VoliRef& item) {
    return pccPlaceLeft(self, item, systemOffset_horizontal);
}

LayoutConstraints tzbPlaceLeft_system(Voli& self, const VoliRef& item) {
    return activate(pccPlaceLeft_system(self, item));
}

LayoutConstraints pccPlaceRight_system(Voli& self, const VoliRef& item) {
    return pccPlaceRight(self, item, systemOffset_horizontal);
}

LayoutConstraints tzbPlaceRight_system(Voli& self, const VoliRef& item) {
    return activate(pccPlaceRight_system(self, item));
}

LayoutConstraints pccPlaceTop_system(Voli& self, const VoliRef& item) {
    return pccPlaceTop(self, item, systemOffset_vertical);
}

LayoutConstraints tzbPlaceTop_system(Voli& self, const VoliRef& item) {
    return activate(pccPlaceTop_system(self, item));
}

LayoutConstraints pccPlaceBottom_system(Voli& self, const VoliRef& item) {
    return pccPlaceBottom(self, item, systemOffset_vertical);
}

// Same chain as its siblings: the pcc form makes a single inactive constraint with inset 10, and
// activate switches it on and returns it in a list.
LayoutConstraints tzbPlaceBottom_system(Voli& self, const VoliRef& item) {
    return activate(pccPlaceBottom_system(self, item));
}

} // namespace tz
