// The easing curves: end points, the published values, antagonists and chaining.

#include <gtest/gtest.h>

#include "saver/metal/Curve.hpp"
#include "saver/metal/CurveEnum.hpp"

using namespace floxwyn;

namespace {

// Checks the easing functions twice over: by enum value through eval, and directly as functions
// from float to float. The table below is written by hand, one linear curve plus ten families of
// three, so a new enum value is tested at its end points only once it is added here. The lists of
// ease-ins, ease-outs and ease-in-outs are shared mutable state, which the last test replaces and
// must put back for the others.
constexpr CurveEnum everyCurve[] = {
    CurveEnum::linear,
    CurveEnum::sineEaseIn,
    CurveEnum::sineEaseInOut,
    CurveEnum::sineEaseOut,
    CurveEnum::quadraticEaseIn,
    CurveEnum::quadraticEaseInOut,
    CurveEnum::quadraticEaseOut,
    CurveEnum::cubicEaseIn,
    CurveEnum::cubicEaseInOut,
    CurveEnum::cubicEaseOut,
    CurveEnum::quarticEaseIn,
    CurveEnum::quarticEaseInOut,
    CurveEnum::quarticEaseOut,
    CurveEnum::quinticEaseIn,
    CurveEnum::quinticEaseInOut,
    CurveEnum::quinticEaseOut,
    CurveEnum::exponentialEaseIn,
    CurveEnum::exponentialEaseInOut,
    CurveEnum::exponentialEaseOut,
    CurveEnum::circularEaseIn,
    CurveEnum::circularEaseInOut,
    CurveEnum::circularEaseOut,
    CurveEnum::backEaseOut,
    CurveEnum::backEaseIn,
    CurveEnum::backEaseInOut,
    CurveEnum::elasticEaseIn,
    CurveEnum::elasticEaseInOut,
    CurveEnum::elasticEaseOut,
    CurveEnum::bounceEaseIn,
    CurveEnum::bounceEaseInOut,
    CurveEnum::bounceEaseOut,
};

TEST(Curves, EveryCurveRunsFromZeroToOne) {
    for (const CurveEnum c : everyCurve) {
        EXPECT_NEAR(eval(c, 0), 0, 1e-3f) << int(c);
        EXPECT_NEAR(eval(c, 1), 1, 1e-5f) << int(c);
    }
    // These two ends must be exact, with no tolerance: a bare power of two would give 2^-10, about
    // 0.001, instead of 0.
    EXPECT_EQ(Curve::exponentialEaseIn(0), 0.0f);
    EXPECT_EQ(Curve::exponentialEaseOut(1), 1.0f);
    for (const CurveEnum c : allEaseInOuts()) {
        EXPECT_NEAR(eval(c, 0.5f), 0.5f, 1e-5f) << int(c);
    }
}

TEST(Curves, PublishedValues) {
    struct Case {
        float (*curve)(float);
        float p;
        float expected;
    };
    // The in-out values follow from the halves: backEaseIn(0.5) is 0.125 - 0.5 = -0.375, so
    // backEaseInOut(0.25) is half of that, -0.1875, and its mirror at 0.75 is 1 + 0.1875 = 1.1875.
    for (const Case& c : {
             Case{Curve::quadraticEaseInOut, 0.25f, 0.125f},
             Case{Curve::cubicEaseInOut, 0.75f, 0.9375f},
             Case{Curve::sineEaseInOut, 0.5f, 0.5f},
             Case{Curve::bounceEaseOut, 0.5f, 0.71875f},
             Case{Curve::bounceEaseIn, 0.5f, 0.28125f},
             Case{Curve::bounceEaseInOut, 0.25f, 0.140625f},
             Case{Curve::backEaseIn, 0.5f, -0.375f},
             Case{Curve::backEaseInOut, 0.25f, -0.1875f},
             Case{Curve::backEaseInOut, 0.75f, 1.1875f},
             Case{Curve::quarticEaseOut, 0.5f, 0.9375f},
             Case{Curve::circularEaseOut, 0.5f, 0.8660254f},
         }) {
        EXPECT_NEAR(c.curve(c.p), c.expected, 1e-6f) << c.p;
    }
    // Both halves of the elastic ease-in-out meet at 0.5.
    EXPECT_NEAR(Curve::elasticEaseInOut(0.5f - 1e-6f), 0.5f, 1e-3f);
    EXPECT_NEAR(Curve::elasticEaseInOut(0.5f), 0.5f, 1e-3f);
    // The back curves leave the unit interval.
    float lowest = 1;
    // Each extreme starts at the opposite end of the unit interval, so that the samples can move
    // it.
    float highest = 0;
    for (int i = 0; i <= 1000; ++i) {
        lowest = std::min(lowest, Curve::backEaseIn(float(i) / 1000));
        highest = std::max(highest, Curve::backEaseOut(float(i) / 1000));
    }
    EXPECT_NEAR(lowest, -0.38f, 0.01f);
    EXPECT_NEAR(highest, 1.38f, 0.01f);
}

TEST(Curves, AntagonistsMirrorTheFamily) {
    EXPECT_EQ(antagonist(CurveEnum::quadraticEaseIn), CurveEnum::quadraticEaseOut);
    EXPECT_EQ(antagonist(CurveEnum::backEaseOut), CurveEnum::backEaseIn);
    EXPECT_EQ(antagonist(CurveEnum::sineEaseInOut), CurveEnum::sineEaseInOut);
    EXPECT_EQ(antagonist(CurveEnum::linear), CurveEnum::linear);
    // The two lists are paired by index, so both must name the families in the same order.
    for (std::size_t i = 0; i < allEaseIns().size(); ++i) {
        EXPECT_EQ(antagonist(allEaseIns()[i]), allEaseOuts()[i]) << i;
        EXPECT_EQ(antagonist(allEaseOuts()[i]), allEaseIns()[i]) << i;
    }
}

TEST(Curves, CombinedAppliesTheLastCurveFirst) {
    const auto same = Curve::combined(CurveEnum::quadraticEaseIn, CurveEnum::linear);
    const auto fourth = Curve::combined(CurveEnum::quadraticEaseIn, CurveEnum::quadraticEaseIn);
    // c0(c1(p)): the ease-out of the ease-in differs from the ease-in of the ease-out.
    const auto inOfOut = Curve::combined(CurveEnum::quadraticEaseIn, CurveEnum::quadraticEaseOut);
    // Order matters: at p = 0.5 the ease-in of the ease-out is 0.75² = 0.5625, the other way round
    // 1 - 0.75² = 0.4375.
    for (const float p : {0.1f, 0.3f, 0.7f}) {
        EXPECT_FLOAT_EQ(same(p), Curve::quadraticEaseIn(p));
        EXPECT_FLOAT_EQ(fourth(p), p * p * p * p);
        EXPECT_FLOAT_EQ(inOfOut(p), Curve::quadraticEaseIn(Curve::quadraticEaseOut(p)));
    }
    EXPECT_EQ(Curve::combined({CurveEnum::cubicEaseIn})(0.5f), 0.125f);
}

TEST(CurvesDeathTest, NoCurveOrMoreThanFourStop) {
    // A death test runs the statement in a child process and matches the text against its stderr,
    // so the wording of both messages is part of the check.
    EXPECT_DEATH(Curve::combined(std::vector<CurveEnum>{}), "at least one curve");
    EXPECT_DEATH(Curve::combined(CurveEnum::linear, CurveEnum::linear, CurveEnum::linear,
                                 CurveEnum::linear, CurveEnum::linear),
                 "too many combined Kurves: 5");
}

TEST(Curves, TheListsCanBeReplacedForEveryLaterReader) {
    // A copy, not a reference, or the assignment below would overwrite the saved list too.
    const auto saved = allEaseIns();
    EXPECT_EQ(saved.size(), 10u);
    EXPECT_EQ(saved.front(), CurveEnum::backEaseIn);
    allEaseIns() = {CurveEnum::linear};
    // EXPECT rather than ASSERT: a failure here must still reach the restoring line, as other
    // tests in the process read this list.
    EXPECT_EQ(allEaseIns(), (std::vector<CurveEnum>{CurveEnum::linear}));
    allEaseIns() = saved;
}

} // namespace
