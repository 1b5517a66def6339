// The shared part of the vocabulary: single constraints, lists, casks, view preparation,
// screens and the place helpers on views and guides.

#include "LayoutTestSupport.hpp"

#include "platform/appkit/NSLayoutGuide.hpp"
#include "platform/appkit/NSScreen.hpp"
#include "platform/appkit/NSTextField.hpp"

#include <type_traits>

namespace tz::testing {
namespace {

using A = LayoutAttribute;
using R = LayoutRelation;
using L = LayoutConstraints;

// The relation is fixed at equal, so a result reads a.x == b.y × m + c, with the sign of c kept.
LayoutConstraint make(const VoliRef& a, A x, const VoliRef& b, A y, CGFloat m, CGFloat c) {
    return plat::NSLayoutConstraint::make(a, x, R::equal, b, y, m, c);
}

// One constraint -------------------------------------------------------------------------------

TEST_F(LayoutVocabularyTest, SettersChainAndChangeTheConstraint) {
    auto k = make(a, A::width, b, A::width, 1, 0);
    // Comparing with k itself shows that a setter hands back the constraint it was given and not a
    // copy, which is what lets calls be chained.
    EXPECT_EQ(setConstant(k, 5), k);
    EXPECT_EQ(setPriority(k, 250), k);
    EXPECT_EQ(setIdentifier(k, "w"), k);
    EXPECT_EQ(spell(k), "a.width == b.width + 5 @250");
    EXPECT_EQ(k->identifier(), "w");
    setIdentifier(k, std::nullopt);
    EXPECT_EQ(k->identifier(), std::nullopt);
    EXPECT_EQ(tzActivate(k), k);
    EXPECT_TRUE(k->isActive());
    EXPECT_EQ(tzDeactivate(k), k);
    EXPECT_FALSE(k->isActive());
}

TEST_F(LayoutVocabularyTest, WithMultiplierCopiesEverythingButTheMultiplier) {
    // Each receiver starts with multiplier 1 and is copied with 0.5. The first case has no second
    // item, and its text must stay at 40: the new multiplier does not scale the constant.
    const struct {
        const char* name;
        LayoutConstraint receiver;
        std::string expected;
    } cases[] = {
        {"no second item",
         plat::NSLayoutConstraint::make(a, A::width, R::equal, nullptr, A::notAnAttribute, 1, 40),
         "a.width == 40 @250"},
        {"two items", make(a, A::centerY, b, A::centerY, 1, -3),
         "a.centerY == b.centerY × 0.5 - 3 @250"},
    };
    for (const auto& c : cases) {
        c.receiver->setPriority(250);
        c.receiver->setIdentifier("id");
        c.receiver->setShouldBeArchived(true);
        c.receiver->setActive(true);
        auto copy = withMultiplier(c.receiver, 0.5);
        EXPECT_NE(copy, c.receiver) << c.name;
        EXPECT_EQ(spell(copy), c.expected) << c.name;
        // spell leaves the multiplier out when there is no second item, so without this check the
        // first case would not show it.
        EXPECT_EQ(copy->multiplier(), 0.5) << c.name;
        EXPECT_EQ(copy->identifier(), "id") << c.name;
        EXPECT_TRUE(copy->shouldBeArchived()) << c.name;
        // The active state is set above but not carried over, so the copy takes no part in layout
        // until a caller activates it.
        EXPECT_FALSE(copy->isActive()) << c.name;
        EXPECT_TRUE(c.receiver->isActive()) << c.name << ": the receiver stays as it is";
        EXPECT_EQ(c.receiver->multiplier(), 1) << c.name;
    }
    // An identifier that was not set must stay absent in the copy, not become an empty string.
    auto anonymous = withMultiplier(make(a, A::width, b, A::width, 1, 0), 2);
    EXPECT_EQ(anonymous->identifier(), std::nullopt);
}

// Lists ------------------------------------------------------------------------------------------

TEST_F(LayoutVocabularyTest, ListOperationsReturnTheirList) {
    EXPECT_TRUE(activate({}).empty());
    EXPECT_TRUE(deactivate({}).empty());
    // The list is const but holds handles, so the calls below change the constraints themselves
    // and the same list shows the new state.
    const L list{make(a, A::left, b, A::left, 1, 0), make(a, A::top, b, A::top, 1, 0)};
    EXPECT_EQ(activate(list), list);
    EXPECT_TRUE(allActive(list, true));
    EXPECT_EQ(setPriority(list, 300), list);
    EXPECT_EQ(setConstant(list, 2), list);
    EXPECT_EQ(spell(list),
              (std::vector<std::string>{"a.left == b.left + 2 @300", "a.top == b.top + 2 @300"}));
    EXPECT_EQ(deactivate(list), list);
    EXPECT_TRUE(allActive(list, false));
}

TEST_F(LayoutVocabularyTest, CasksAreEqualByCode) {
    const L one{make(a, A::left, b, A::left, 1, 0)};
    const L other{make(c, A::top, d, A::top, 1, 0)};
    // The casks hold different constraints and are still equal; the next check keeps the
    // constraints and changes the code to make them unequal.
    EXPECT_EQ(LayoutConstraintCask("x", one), LayoutConstraintCask("x", other));
    EXPECT_FALSE(LayoutConstraintCask("x", one) == LayoutConstraintCask("y", one));
    int calls = 0;
    // The constructor runs the builder and stores its list, so the count is already 1 before the
    // constraints are read.
    LayoutConstraintCask cask("made", [&] {
        ++calls;
        return other;
    });
    EXPECT_EQ(calls, 1) << "called once, before the initialiser returns";
    EXPECT_EQ(cask.code, "made");
    EXPECT_EQ(cask.constraints, other);
}

// Views and screens -----------------------------------------------------------------------------

TEST_F(LayoutVocabularyTest, PreparingViews) {
    auto label = std::make_shared<plat::NSTextField>();
    auto same = disableAutoresizingMasks(label);
    // The concrete type has to survive the call, so that a text field prepared this way needs no
    // cast afterwards.
    static_assert(std::is_same_v<decltype(same), std::shared_ptr<plat::NSTextField>>);
    EXPECT_EQ(same, label);
    EXPECT_FALSE(label->translatesAutoresizingMaskIntoConstraints());
    plat::NSView plain;
    // The overload for references hands back the same object, and so also serves a view on the
    // stack that no shared pointer owns.
    EXPECT_EQ(&disableAutoresizingMasks(plain), &plain);

    auto box = std::make_shared<plat::NSView>();
    // The null entry is skipped and the order of the others is kept, so three entries give two
    // subviews. Both are children of self at this point, and adding them here moves them.
    addSubviews(*box, {a, nullptr, b});
    ASSERT_EQ(box->subviews().size(), 2u);
    EXPECT_EQ(box->subviews()[0], a);
    EXPECT_EQ(box->subviews()[1], b);
    removeFromSuperviews({a, b});
    EXPECT_TRUE(box->subviews().empty());
    EXPECT_EQ(a->superview(), nullptr);
}

TEST(LayoutScreensTest, TheMainScreenAndItsScale) {
    // The screen list is shared by the whole process, so it is saved here and put back at the end
    // for the tests that follow.
    const auto saved = plat::NSScreen::screens();
    auto screen = std::make_shared<plat::NSScreen>(plat::CGRect(0, 0, 800, 600), 2.0, 7);
    plat::NSScreen::setScreens({screen});
    EXPECT_EQ(tolvane_mainScreen(), screen);
    EXPECT_EQ(tolvane_backingScaleFactor(*screen), 2.0);
    plat::NSScreen::setScreens({});
    // A death test runs its statement in a child process, so this one survives the stop and goes
    // on to restore the screens.
    EXPECT_DEATH(tolvane_mainScreen(), "no main screen");
    plat::NSScreen::setScreens(saved);
}

TEST(LayoutConstantsTest, ThePriorityConstantsCanBeChanged) {
    EXPECT_EQ(LayoutPriorityDefaultLow, 250);
    EXPECT_EQ(LayoutPriorityDefaultHigh, 750);
    // The constant is an assignable global, so 250 has to be written back below, or later tests in
    // this process would see 200.
    LayoutPriorityDefaultLow = 200;
    EXPECT_EQ(LayoutPriorityDefaultLow, 200);
    LayoutPriorityDefaultLow = 250;
}

// Place helpers ----------------------------------------------------------------------------------

TEST_F(LayoutVocabularyTest, PlaceHelpers) {
    plat::NSView& s = *self;
    auto guide = std::make_shared<plat::NSLayoutGuide>();
    // The guide has to belong to self before a row activates a constraint between it and d,
    // because the two items need a common ancestor.
    self->addLayoutGuide(guide);
    name(guide, "g");
    using Insets = std::vector<std::optional<CGFloat>>;
    // The rows run later, in expectBuilders, on one set of views. Active constraints pile up and
    // contradict each other from row to row, which does not matter here because nothing is laid
    // out. Top and left put the placed item first, bottom and right the container, so a positive
    // inset moves each edge inward. Functions with the pcc prefix return inactive constraints,
    // those with tzb active ones.
    const BuilderCase cases[] = {
        {"top and right",
         [&] {
             // The insets go top, left, bottom, right, and an absent one yields no constraint: 10
             // and 20 make two constraints, not four.
             return pccPlace(s, a, PlaceInsets{10, {}, {}, 20});
         },
         {"a.top == self.top + 10", "self.right == a.right + 20"},
         false},
        {"no insets", [&] { return pccPlace(s, a, PlaceInsets{}); }, {}, false},
        {"tzb four",
         [&] {
             return tzbPlace(s, a, PlaceInsets{1, 2, 3, 4});
         },
         {"a.top == self.top + 1", "a.left == self.left + 2", "self.bottom == a.bottom + 3",
          "self.right == a.right + 4"},
         true},
        {"a list of four",
         [&] {
             // A list of four keeps the order of PlaceInsets, and a list of one gives its value to
             // all four sides. Two arguments are horizontal, then vertical: 5 and 7 put 5 on left
             // and right, 7 on top and bottom.
             return pccPlace(s, a, Insets{1, 2, 3, 4});
         },
         {"a.top == self.top + 1", "a.left == self.left + 2", "self.bottom == a.bottom + 3",
          "self.right == a.right + 4"},
         false},
        {"a list of one",
         [&] { return pccPlace(s, a, Insets{6}); },
         {"a.top == self.top + 6", "a.left == self.left + 6", "self.bottom == a.bottom + 6",
          "self.right == a.right + 6"},
         false},
        {"two insets: horizontal, then vertical",
         [&] { return tzbPlace(s, a, 5.0, 7.0); },
         {"a.top == self.top + 7", "a.left == self.left + 5", "self.bottom == a.bottom + 7",
          "self.right == a.right + 5"},
         true},
        {"two insets, the horizontal absent",
         [&] { return pccPlace(s, a, std::optional<CGFloat>{}, 3.0); },
         {"a.top == self.top + 3", "self.bottom == a.bottom + 3"},
         false},
        {"four variadic, negative",
         [&] { return pccPlace(s, a, -1.0, std::nullopt, 2.0, 0.0); },
         {"a.top == self.top - 1", "self.bottom == a.bottom + 2", "self.right == a.right"},
         false},
        {"one inset",
         [&] { return pccPlace(s, a, 6.0); },
         {"a.top == self.top + 6", "a.left == self.left + 6", "self.bottom == a.bottom + 6",
          "self.right == a.right + 6"},
         false},
        {"tzb one inset",
         [&] { return tzbPlace(s, b, 0.0); },
         {"b.top == self.top", "b.left == self.left", "self.bottom == b.bottom",
          "self.right == b.right"},
         true},
        {"horizontal",
         [&] {
             return pccPlaceHorizontal(s, a, {4, 5});
         },
         {"a.left == self.left + 4", "self.right == a.right + 5"},
         false},
        {"tzb horizontal",
         [&] {
             // The pair is left, then right, so an absent first value drops the left constraint
             // and 5 still goes to the right.
             return tzbPlaceHorizontal(s, a, {std::nullopt, 5});
         },
         {"self.right == a.right + 5"},
         true},
        {"vertical",
         [&] {
             // Here the pair is top, then bottom, and the absent second value leaves the top
             // alone.
             return pccPlaceVertical(s, a, {4, std::nullopt});
         },
         {"a.top == self.top + 4"},
         false},
        {"tzb vertical",
         [&] {
             return tzbPlaceVertical(s, a, {4, 6});
         },
         {"a.top == self.top + 4", "self.bottom == a.bottom + 6"},
         true},
        {"left", [&] { return pccPlaceLeft(s, a, 3); }, {"a.left == self.left + 3"}, false},
        {"tzb left", [&] { return tzbPlaceLeft(s, a, 3); }, {"a.left == self.left + 3"}, true},
        {"right", [&] { return pccPlaceRight(s, a, 3); }, {"self.right == a.right + 3"}, false},
        {"tzb right", [&] { return tzbPlaceRight(s, a, 3); }, {"self.right == a.right + 3"}, true},
        {"top", [&] { return pccPlaceTop(s, a, 3); }, {"a.top == self.top + 3"}, false},
        {"tzb top", [&] { return tzbPlaceTop(s, a, 3); }, {"a.top == self.top + 3"}, true},
        {"bottom", [&] { return pccPlaceBottom(s, a, 3); }, {"self.bottom == a.bottom + 3"}, false},
        {"tzb bottom",
         [&] { return tzbPlaceBottom(s, a, 3); },
         {"self.bottom == a.bottom + 3"},
         true},
        {"system left",
         [&] { return pccPlaceLeft_system(s, a); },
         {"a.left == self.left + 8"},
         false},
        {"system right",
         [&] { return pccPlaceRight_system(s, a); },
         {"self.right == a.right + 8"},
         false},
        {"system top", [&] { return pccPlaceTop_system(s, a); }, {"a.top == self.top + 10"}, false},
        {"system bottom",
         [&] { return pccPlaceBottom_system(s, a); },
         {"self.bottom == a.bottom + 10"},
         false},
        {"tzb system left",
         [&] { return tzbPlaceLeft_system(s, c); },
         {"c.left == self.left + 8"},
         true},
        {"tzb system right",
         [&] { return tzbPlaceRight_system(s, c); },
         {"self.right == c.right + 8"},
         true},
        {"tzb system top",
         [&] { return tzbPlaceTop_system(s, c); },
         {"c.top == self.top + 10"},
         true},
        {"tzb system bottom",
         [&] { return tzbPlaceBottom_system(s, c); },
         {"self.bottom == c.bottom + 10"},
         true},
        {"inside a guide",
         [&] { return tzbPlace(*guide, d, 2.0, 1.0); },
         {"d.top == g.top + 1", "d.left == g.left + 2", "g.bottom == d.bottom + 1",
          "g.right == d.right + 2"},
         true},
        {"a guide inside a view",
         [&] { return pccPlaceTop(s, guide, 9); },
         {"g.top == self.top + 9"},
         false},
        {"tzaddConstraint: the receiver takes no part",
         [&] { return L{tzaddConstraint(s, make(d, A::width, e, A::width, 1, 0))}; },
         {"d.width == e.width"},
         true},
        {"tzaddConstraints",
         [&] { return tzaddConstraints(*guide, {make(d, A::height, e, A::height, 1, 0)}); },
         {"d.height == e.height"},
         true},
    };
    expectBuilders(cases);
}

TEST_F(LayoutVocabularyTest, PlacingWithAnotherNumberOfInsetsStops) {
    using Insets = std::vector<std::optional<CGFloat>>;
    // EXPECT_DEATH matches a regular expression, hence the escaped parentheses. The text names
    // tzbPlace for the pccPlace calls too, since both stop with the same message.
    const char* message = "tzbPlace\\(at:inset:\\) needs 1, 2 or 4 insets";
    EXPECT_DEATH(pccPlace(*self, a, Insets{1, 2, 3}), message);
    // An empty list stops, whereas PlaceInsets with all four absent is accepted in the table above
    // and makes no constraints.
    EXPECT_DEATH(pccPlace(*self, a, Insets{}), message);
    EXPECT_DEATH(tzbPlace(*self, a, 1.0, 2.0, 3.0), message);
    EXPECT_DEATH(tzbPlace(*self, a, 1.0, 2.0, 3.0, 4.0, 5.0), message);
}

} // namespace
} // namespace tz::testing
