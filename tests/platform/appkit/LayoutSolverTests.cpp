// The constraint solver on its own: plain variables, no views.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "platform/appkit/LayoutSolver.hpp"

namespace plat {
namespace {

using Relation = LayoutSolver::Relation;
using Expression = LayoutSolver::Expression;
using Variable = LayoutSolver::Variable;

// The level of constraints that must hold: one that cannot is refused. Lower numbers are wishes,
// which give way when they conflict with a higher level.
constexpr double required = LayoutSolver::required;

// a·x + b·y + c
Expression expr(Variable x, double a, double c) {
    // The solver compares the whole expression with zero, so a wanted value goes in with its sign
    // turned. With a = 1 and c = -10, Relation::equal means x - 10 = 0, that is x = 10.
    return Expression{{{x, a}}, c};
}
// The form for relations between two variables. With factors 1 and -1 and the constant -5 it says
// y - x - 5 = 0, so y stays 5 above x.
Expression expr(Variable x, double a, Variable y, double b, double c) {
    return Expression{{{x, a}, {y, b}}, c};
}

TEST(LayoutSolverTest, EqualitiesChainValues) {
    LayoutSolver s;
    const Variable x = s.makeVariable(), y = s.makeVariable(), z = s.makeVariable();
    ASSERT_TRUE(s.addConstraint(expr(x, 1, -10), Relation::equal, required));
    ASSERT_TRUE(s.addConstraint(expr(y, 1, x, -1, -5), Relation::equal, required)); // y = x + 5
    ASSERT_TRUE(s.addConstraint(expr(z, 2, y, -1, 0), Relation::equal, required));  // 2z = y
    // No call to solve comes first: values can be read as soon as the constraints are in. The
    // chain gives 10, then 10 + 5 = 15, then 15 / 2 = 7.5.
    EXPECT_DOUBLE_EQ(s.value(x), 10);
    EXPECT_DOUBLE_EQ(s.value(y), 15);
    EXPECT_DOUBLE_EQ(s.value(z), 7.5);
    EXPECT_EQ(s.constraintCount(), 3u);
}

TEST(LayoutSolverTest, InequalitiesBoundASoftWish) {
    const struct {
        double wish;
        double expected;
    } cases[] = {{30, 20}, {15, 15}, {-4, 10}};
    // A new solver for each wish, so that no row starts from the bounds or the solution of
    // another.
    for (const auto& c : cases) {
        LayoutSolver s;
        const Variable x = s.makeVariable();
        ASSERT_TRUE(s.addConstraint(expr(x, 1, -10), Relation::greaterThanOrEqual, required));
        ASSERT_TRUE(s.addConstraint(expr(x, 1, -20), Relation::lessThanOrEqual, required));
        // At 250 the wish may be missed but still pulls x as close as the bounds allow: 30 ends at
        // 20, -4 ends at 10, and 15 lies between them and is met exactly.
        ASSERT_TRUE(s.addConstraint(expr(x, 1, -c.wish), Relation::equal, 250));
        EXPECT_DOUBLE_EQ(s.value(x), c.expected) << "wish " << c.wish;
    }
}

TEST(LayoutSolverTest, ALevelOutweighsAnyNumberOfLowerOnes) {
    LayoutSolver s;
    const Variable x = s.makeVariable();
    ASSERT_TRUE(s.addConstraint(expr(x, 1, 0), Relation::equal, 750));
    // Moving x to 100 would add an error of 100 at level 750 and save 50 times 100 at level 749.
    // The levels are compared one after the other, from the top, so the saving does not count.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(s.addConstraint(expr(x, 1, -100), Relation::equal, 749));
    }
    EXPECT_DOUBLE_EQ(s.value(x), 0) << "a weighted sum would give in to fifty weaker wishes";
}

TEST(LayoutSolverTest, WithinALevelErrorsAddUp) {
    LayoutSolver s;
    const Variable x = s.makeVariable();
    ASSERT_TRUE(s.addConstraint(expr(x, 1, 0), Relation::equal, 250));
    ASSERT_TRUE(s.addConstraint(expr(x, 1, -10), Relation::equal, 250));
    ASSERT_TRUE(s.addConstraint(expr(x, 1, -10), Relation::equal, 250));
    // Between 0 and 10 the errors add up to x + 2(10 - x) = 20 - x, which is smallest at x = 10.
    // An average would have given about 6.67.
    EXPECT_DOUBLE_EQ(s.value(x), 10);
    // A lower level only breaks the tie the higher one leaves.
    LayoutSolver t;
    const Variable y = t.makeVariable();
    ASSERT_TRUE(t.addConstraint(expr(y, 1, 0), Relation::greaterThanOrEqual, 500));
    ASSERT_TRUE(t.addConstraint(expr(y, 1, -10), Relation::lessThanOrEqual, 500));
    ASSERT_TRUE(t.addConstraint(expr(y, 1, -7), Relation::equal, 100));
    // The two constraints at 500 have no error anywhere from 0 to 10, and the wish at 100 then
    // picks 7 from that range.
    EXPECT_DOUBLE_EQ(t.value(y), 7);
}

TEST(LayoutSolverTest, EditsMoveAVariableWithinTheHardConstraints) {
    LayoutSolver s;
    const Variable x = s.makeVariable(), y = s.makeVariable();
    ASSERT_TRUE(s.addConstraint(expr(y, 1, x, -2, 0), Relation::equal, required)); // y = 2x
    ASSERT_TRUE(s.addConstraint(expr(x, 1, -100), Relation::lessThanOrEqual, required));
    // The edit is weaker than a required constraint, so a suggestion that goes too far is cut back
    // instead of refused.
    s.addEditVariable(x, 999);
    // A suggestion of 150 stops at the limit of 100 and y follows to 200. The row with -3 shows
    // that variables may be negative. The last row repeats the first, so a suggestion that was cut
    // back must leave no trace.
    const struct {
        double suggested;
        double x;
        double y;
    } cases[] = {{40, 40, 80}, {150, 100, 200}, {-3, -3, -6}, {40, 40, 80}};
    for (const auto& c : cases) {
        s.suggestValue(x, c.suggested);
        EXPECT_DOUBLE_EQ(s.value(x), c.x) << "suggested " << c.suggested;
        EXPECT_DOUBLE_EQ(s.value(y), c.y) << "suggested " << c.suggested;
    }
    s.removeEditVariable(x);
    EXPECT_FALSE(s.hasEditVariable(x));
    // The edit has gone without taking either of the two real constraints with it.
    EXPECT_EQ(s.constraintCount(), 2u);
}

TEST(LayoutSolverTest, ASoftConstantChangeAndARemovalRestoreEarlierAnswers) {
    LayoutSolver s;
    const Variable x = s.makeVariable(), w = s.makeVariable();
    // w hugs 50 at 250 and resists going below 50 at 750; x = w + 10.
    auto hug = s.addConstraint(expr(w, 1, -50), Relation::lessThanOrEqual, 250);
    auto resist = s.addConstraint(expr(w, 1, -50), Relation::greaterThanOrEqual, 750);
    // Adding a constraint gives back its id, or nothing if it was refused. The ids are needed
    // below, so both must exist.
    ASSERT_TRUE(hug && resist);
    ASSERT_TRUE(s.addConstraint(expr(x, 1, w, -1, -10), Relation::equal, required));
    EXPECT_DOUBLE_EQ(s.value(w), 50);
    // Until the second change below, w may lie anywhere from 50 to 80 without error. Only when
    // both constants are -80 is it pinned again, so the value is read after the pair.
    ASSERT_TRUE(s.setConstant(*hug, -80));
    ASSERT_TRUE(s.setConstant(*resist, -80));
    EXPECT_DOUBLE_EQ(s.value(w), 80);
    EXPECT_DOUBLE_EQ(s.value(x), 90);

    // The new limit of 60 is required and beats the wish at 750 to stay at 80 or above. The wish
    // is only overruled, not lost, and w returns to 80 once the limit is removed.
    auto cap = s.addConstraint(expr(w, 1, -60), Relation::lessThanOrEqual, required);
    ASSERT_TRUE(cap);
    EXPECT_DOUBLE_EQ(s.value(w), 60);
    s.removeConstraint(*cap);
    // The old id may still be asked about after the removal and is then reported as absent.
    EXPECT_FALSE(s.hasConstraint(*cap));
    EXPECT_DOUBLE_EQ(s.value(w), 80);
    EXPECT_DOUBLE_EQ(s.value(x), 90);
}

TEST(LayoutSolverTest, AnUnsatisfiablePairNamesTheOtherAndChangesNothing) {
    // Two equalities (all markers), and two inequalities (through the artificial variable).
    const struct {
        Relation first;
        double firstValue;
        Relation second;
        double secondValue;
        double kept;
    } cases[] = {{Relation::equal, 100, Relation::equal, 200, 100},
                 {Relation::greaterThanOrEqual, 100, Relation::lessThanOrEqual, 50, 100},
                 {Relation::equal, 100, Relation::greaterThanOrEqual, 150, 100}};
    for (const auto& c : cases) {
        LayoutSolver s;
        const Variable w = s.makeVariable(), other = s.makeVariable();
        auto first = s.addConstraint(expr(w, 1, -c.firstValue), c.first, required);
        ASSERT_TRUE(first);
        // Ties other to w. This constraint takes part in the equations but does not contradict the
        // new one, so it must not appear among the conflicts.
        ASSERT_TRUE(s.addConstraint(expr(other, 1, w, -1, 0), Relation::equal, required));
        std::vector<LayoutSolver::ConstraintId> conflicts;
        EXPECT_FALSE(s.addConstraint(expr(w, 1, -c.secondValue), c.second, required, &conflicts));
        // Only the first constraint is named. The refused one is not listed, as the caller already
        // knows it.
        EXPECT_EQ(conflicts, std::vector<LayoutSolver::ConstraintId>{*first});
        EXPECT_EQ(s.constraintCount(), 2u);
        // The tableau is still sound: a wish below pulls as far as the first allows.
        ASSERT_TRUE(s.addConstraint(expr(w, 1, 0), Relation::equal, 10));
        // The wish for 0 is weak, so w stays at 100 in each row: two rows fix it there and the
        // other has 100 as its lower bound.
        EXPECT_DOUBLE_EQ(s.value(w), c.kept);
        EXPECT_DOUBLE_EQ(s.value(other), c.kept);
    }
}

TEST(LayoutSolverTest, AHardConstantChangeThatCannotHoldRemovesTheConstraint) {
    LayoutSolver s;
    const Variable w = s.makeVariable();
    auto floor = s.addConstraint(expr(w, 1, -100), Relation::greaterThanOrEqual, required);
    auto cap = s.addConstraint(expr(w, 1, -300), Relation::lessThanOrEqual, required);
    ASSERT_TRUE(floor && cap);
    ASSERT_TRUE(s.addConstraint(expr(w, 1, -500), Relation::equal, 250));
    EXPECT_DOUBLE_EQ(s.value(w), 300);
    // A limit of 200 still leaves room above the floor of 100. The change is accepted, and w
    // follows it down from 300.
    EXPECT_TRUE(s.setConstant(*cap, -200));
    EXPECT_DOUBLE_EQ(s.value(w), 200);
    std::vector<LayoutSolver::ConstraintId> conflicts;
    // A limit of 50 contradicts the floor of 100. The solver does not go back to the previous
    // limit of 200 but drops the constraint, so after a false result the caller must forget the
    // id.
    EXPECT_FALSE(s.setConstant(*cap, -50, &conflicts));
    EXPECT_FALSE(s.hasConstraint(*cap));
    EXPECT_EQ(conflicts, std::vector<LayoutSolver::ConstraintId>{*floor});
    // With the limit gone nothing holds w below 500, and the wish is met in full.
    EXPECT_DOUBLE_EQ(s.value(w), 500);
}

TEST(LayoutSolverTest, AmbiguityIsAnotherOptimalValue) {
    // A variable is ambiguous when another value would be just as good. A floor of 5 alone allows
    // 5, 6 and so on. A floor of 5 with a wish for 0 has only one best answer, 5.
    const struct {
        const char* name;
        std::vector<std::pair<Relation, double>> hard; // w (relation) value
        std::optional<double> wish;                    // w == wish at 250
        bool ambiguous;
    } cases[] = {
        {"unconstrained", {}, std::nullopt, true},
        {"fixed", {{Relation::equal, 5}}, std::nullopt, false},
        {"only a floor", {{Relation::greaterThanOrEqual, 5}}, std::nullopt, true},
        {"floor and cap meet",
         {{Relation::greaterThanOrEqual, 5}, {Relation::lessThanOrEqual, 5}},
         std::nullopt,
         false},
        {"a floor and a wish below", {{Relation::greaterThanOrEqual, 5}}, 0.0, false},
        {"a wish alone", {}, 3.0, false},
    };
    for (const auto& c : cases) {
        LayoutSolver s;
        const Variable w = s.makeVariable();
        for (const auto& [relation, value] : c.hard) {
            ASSERT_TRUE(s.addConstraint(expr(w, 1, -value), relation, required));
        }
        if (c.wish) {
            ASSERT_TRUE(s.addConstraint(expr(w, 1, -*c.wish), Relation::equal, 250));
        }
        EXPECT_EQ(s.isAmbiguous(w), c.ambiguous) << c.name;
    }
    // A difference alone leaves both ends free.
    LayoutSolver s;
    const Variable a = s.makeVariable(), b = s.makeVariable();
    ASSERT_TRUE(s.addConstraint(expr(b, 1, a, -1, -10), Relation::equal, required));
    // The equation b = a + 10 fixes the distance but not the position. Fixing a at 0 below also
    // settles b, at 10.
    EXPECT_TRUE(s.isAmbiguous(a));
    EXPECT_TRUE(s.isAmbiguous(b));
    ASSERT_TRUE(s.addConstraint(expr(a, 1, 0), Relation::equal, required));
    EXPECT_FALSE(s.isAmbiguous(a));
    EXPECT_FALSE(s.isAmbiguous(b));
}

// Random changes against a solver built afresh from what is left: the incremental answer must
// be an optimum too, so every variable the fresh solver pins has the same value.
TEST(LayoutSolverTest, IncrementalChangesAgreeWithAFreshSolve) {
    struct Wanted {
        Expression expression;
        Relation relation;
        double priority;
    };
    // A fixed seed gives the same sequence of changes on each run, so the step named in a failure
    // can be reproduced.
    std::mt19937 random(7);
    // Gives a number from 0 to n - 1. The remainder needs n above zero, which is why the branches
    // below check that live is not empty before they pick from it.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    constexpr int variables = 8;
    const double priorities[] = {required, 750, 500, 250, 100};
    const Relation relations[] = {Relation::equal, Relation::lessThanOrEqual,
                                  Relation::greaterThanOrEqual};

    LayoutSolver incremental;
    std::vector<Variable> vars;
    for (int i = 0; i < variables; ++i) {
        vars.push_back(incremental.makeVariable());
    }
    // Mirrors what the incremental solver holds, each id with the constraint it stands for. The
    // fresh solver is built from this list, so it has to follow each removal, change and refusal.
    std::vector<std::pair<LayoutSolver::ConstraintId, Wanted>> live;
    for (int step = 0; step < 300; ++step) {
        // While there are constraints, about a third of the steps remove one, a sixth change a
        // constant and half add a new one.
        if (!live.empty() && pick(3) == 0) {
            const auto at = static_cast<std::size_t>(pick(static_cast<int>(live.size())));
            incremental.removeConstraint(live[at].first);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (!live.empty() && pick(4) == 0) {
            auto& [id, wanted] =
                live[static_cast<std::size_t>(pick(static_cast<int>(live.size())))];
            // The binding is a reference, so this also updates the copy in live from which the
            // fresh solver is built.
            wanted.expression.constant = -pick(200);
            // A change that cannot hold has already removed the constraint from the solver, so its
            // entry must go as well. The search by id ends before the erase moves the elements
            // that id refers to.
            if (!incremental.setConstant(id, wanted.expression.constant)) {
                live.erase(std::find_if(live.begin(), live.end(),
                                        [&](const auto& l) { return l.first == id; }));
            }
        } else {
            Wanted wanted;
            const int a = pick(variables), b = pick(variables);
            wanted.expression.terms.push_back({vars[a], 1.0});
            // The second term is added only for a different variable, so an expression does not
            // name the same one twice. The results are forms such as x, x - y or x - 0.5y, plus a
            // constant from -199 to 0.
            if (b != a && pick(2) == 0) {
                wanted.expression.terms.push_back({vars[b], pick(2) == 0 ? -1.0 : -0.5});
            }
            wanted.expression.constant = -pick(200);
            wanted.relation = relations[pick(3)];
            wanted.priority = priorities[pick(5)];
            // A required constraint that contradicts the others is refused and gets no id. It is
            // not recorded, since the fresh solver would refuse it too.
            if (auto id = incremental.addConstraint(wanted.expression, wanted.relation,
                                                    wanted.priority)) {
                live.emplace_back(*id, wanted);
            }
        }
        LayoutSolver fresh;
        for (int i = 0; i < variables; ++i) {
            // The recorded expressions hold variables made by the incremental solver. They mean
            // the same in the fresh one only if both hand out equal variables in the same order.
            ASSERT_EQ(fresh.makeVariable(), vars[i]);
        }
        for (const auto& [id, wanted] : live) {
            ASSERT_TRUE(fresh.addConstraint(wanted.expression, wanted.relation, wanted.priority))
                << "step " << step << ": a constraint the incremental solver holds";
        }
        for (int i = 0; i < variables; ++i) {
            // An ambiguous variable has several equally good values, and the two solvers may
            // settle on different ones. Only variables with a single best value can be compared.
            if (!fresh.isAmbiguous(vars[i])) {
                // The two solvers reach the answer by different calculations, so rounding may
                // differ slightly and an exact comparison would be too strict.
                EXPECT_NEAR(incremental.value(vars[i]), fresh.value(vars[i]), 1e-6)
                    << "step " << step << ", variable " << i;
            }
        }
    }
}

} // namespace
} // namespace plat
