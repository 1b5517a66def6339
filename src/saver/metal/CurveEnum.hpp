#pragma once
// The easing curves by name: linear and ten families, each as ease-in, ease-out and
// ease-in-out (Penner's equations in their normalised form: progress in, eased progress out).

#include <vector>

namespace floxwyn {

enum class CurveEnum {
    linear,
    sineEaseIn,
    sineEaseInOut,
    sineEaseOut,
    quadraticEaseIn,
    quadraticEaseInOut,
    quadraticEaseOut,
    cubicEaseIn,
    cubicEaseInOut,
    cubicEaseOut,
    quarticEaseIn,
    quarticEaseInOut,
    quarticEaseOut,
    quinticEaseIn,
    quinticEaseInOut,
    quinticEaseOut,
    exponentialEaseIn,
    exponentialEaseInOut,
    exponentialEaseOut,
    circularEaseIn,
    circularEaseInOut,
    circularEaseOut,
    backEaseOut,
    backEaseIn,
    backEaseInOut,
    elasticEaseIn,
    elasticEaseInOut,
    elasticEaseOut,
    bounceEaseIn,
    bounceEaseInOut,
    bounceEaseOut,
};

using CurveFunction = float (*)(float);

// The Curve function of the same name.
CurveFunction function(CurveEnum curve);
float eval(CurveEnum curve, float p);
// Ease-in ↔ ease-out of the same family; ease-in-out and linear give themselves.
CurveEnum antagonist(CurveEnum curve);

// The ten families (back, bounce, circular, cubic, elastic, exponential, quadratic, quartic,
// quintic, sine) in one variant each; filled on first use, and replaceable.
std::vector<CurveEnum>& allEaseIns();
std::vector<CurveEnum>& allEaseOuts();
std::vector<CurveEnum>& allEaseInOuts();

} // namespace floxwyn
