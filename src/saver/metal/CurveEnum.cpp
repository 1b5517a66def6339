/*
 * Turns a curve's enumerator into something callable and groups the enumerators by variant. eval
 * goes through function, which picks the static Curve member by a switch, while antagonist works
 * on enumerators alone and evaluates no formula. The three lists are shared vectors handed out by
 * mutable reference, so a change made through one call is seen by later calls of the same getter.
 */
#include "saver/metal/CurveEnum.hpp"

#include "saver/metal/Curve.hpp"

namespace floxwyn {

// The switch has no default, so a compiler that checks enum switches can report an enumerator
// without a line here.
CurveFunction function(CurveEnum curve) {
    switch (curve) {
// One name serves as both enumerator and member, so a curve must be spelled the same in CurveEnum
// and in Curve, or this does not compile.
#define FLOXWYN_CURVE(NAME)                                                                        \
    case CurveEnum::NAME:                                                                          \
        return &Curve::NAME;
        FLOXWYN_CURVE(linear)
        FLOXWYN_CURVE(sineEaseIn)
        FLOXWYN_CURVE(sineEaseInOut)
        FLOXWYN_CURVE(sineEaseOut)
        FLOXWYN_CURVE(quadraticEaseIn)
        FLOXWYN_CURVE(quadraticEaseInOut)
        FLOXWYN_CURVE(quadraticEaseOut)
        FLOXWYN_CURVE(cubicEaseIn)
        FLOXWYN_CURVE(cubicEaseInOut)
        FLOXWYN_CURVE(cubicEaseOut)
        FLOXWYN_CURVE(quarticEaseIn)
        FLOXWYN_CURVE(quarticEaseInOut)
        FLOXWYN_CURVE(quarticEaseOut)
        FLOXWYN_CURVE(quinticEaseIn)
        FLOXWYN_CURVE(quinticEaseInOut)
        FLOXWYN_CURVE(quinticEaseOut)
        FLOXWYN_CURVE(exponentialEaseIn)
        FLOXWYN_CURVE(exponentialEaseInOut)
        FLOXWYN_CURVE(exponentialEaseOut)
        FLOXWYN_CURVE(circularEaseIn)
        FLOXWYN_CURVE(circularEaseInOut)
        FLOXWYN_CURVE(circularEaseOut)
        FLOXWYN_CURVE(backEaseOut)
        FLOXWYN_CURVE(backEaseIn)
        FLOXWYN_CURVE(backEaseInOut)
        FLOXWYN_CURVE(elasticEaseIn)
        FLOXWYN_CURVE(elasticEaseInOut)
        FLOXWYN_CURVE(elasticEaseOut)
        FLOXWYN_CURVE(bounceEaseIn)
        FLOXWYN_CURVE(bounceEaseInOut)
        FLOXWYN_CURVE(bounceEaseOut)
#undef FLOXWYN_CURVE
    }
    // Reached just for a value that no enumerator has, such as 31 cast to CurveEnum (they run from
    // 0 to 30); it then counts as linear.
    return &Curve::linear;
}

float eval(CurveEnum curve, float p) {
    return function(curve)(p);
}

CurveEnum antagonist(CurveEnum curve) {
    switch (curve) {
// Each pair makes both directions, so antagonist(antagonist(c)) gives c back. A family left out
// here would fall to the default and be its own antagonist.
#define FLOXWYN_PAIR(IN, OUT)                                                                      \
    case CurveEnum::IN:                                                                            \
        return CurveEnum::OUT;                                                                     \
    case CurveEnum::OUT:                                                                           \
        return CurveEnum::IN;
        FLOXWYN_PAIR(sineEaseIn, sineEaseOut)
        FLOXWYN_PAIR(quadraticEaseIn, quadraticEaseOut)
        FLOXWYN_PAIR(cubicEaseIn, cubicEaseOut)
        FLOXWYN_PAIR(quarticEaseIn, quarticEaseOut)
        FLOXWYN_PAIR(quinticEaseIn, quinticEaseOut)
        FLOXWYN_PAIR(exponentialEaseIn, exponentialEaseOut)
        FLOXWYN_PAIR(circularEaseIn, circularEaseOut)
        FLOXWYN_PAIR(backEaseIn, backEaseOut)
        FLOXWYN_PAIR(elasticEaseIn, elasticEaseOut)
        FLOXWYN_PAIR(bounceEaseIn, bounceEaseOut)
#undef FLOXWYN_PAIR
    default:
        return curve;
    }
}

// Built by the first call, which C++ guards against several threads; later changes to the vector
// have no such guard. The families stand in the same order in all three lists, so until one is
// changed, an index names one family: 3 is cubicEaseIn here and cubicEaseOut and cubicEaseInOut in
// the others.
std::vector<CurveEnum>& allEaseIns() {
    static std::vector<CurveEnum> curves{CurveEnum::backEaseIn,      CurveEnum::bounceEaseIn,
                                         CurveEnum::circularEaseIn,  CurveEnum::cubicEaseIn,
                                         CurveEnum::elasticEaseIn,   CurveEnum::exponentialEaseIn,
                                         CurveEnum::quadraticEaseIn, CurveEnum::quarticEaseIn,
                                         CurveEnum::quinticEaseIn,   CurveEnum::sineEaseIn};
    return curves;
}

std::vector<CurveEnum>& allEaseOuts() {
    static std::vector<CurveEnum> curves{CurveEnum::backEaseOut,      CurveEnum::bounceEaseOut,
                                         CurveEnum::circularEaseOut,  CurveEnum::cubicEaseOut,
                                         CurveEnum::elasticEaseOut,   CurveEnum::exponentialEaseOut,
                                         CurveEnum::quadraticEaseOut, CurveEnum::quarticEaseOut,
                                         CurveEnum::quinticEaseOut,   CurveEnum::sineEaseOut};
    return curves;
}

std::vector<CurveEnum>& allEaseInOuts() {
    static std::vector<CurveEnum> curves{
        CurveEnum::backEaseInOut,      CurveEnum::bounceEaseInOut,  CurveEnum::circularEaseInOut,
        CurveEnum::cubicEaseInOut,     CurveEnum::elasticEaseInOut, CurveEnum::exponentialEaseInOut,
        CurveEnum::quadraticEaseInOut, CurveEnum::quarticEaseInOut, CurveEnum::quinticEaseInOut,
        CurveEnum::sineEaseInOut};
    return curves;
}

} // namespace floxwyn
