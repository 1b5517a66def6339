#pragma once
// The formulas of the easing curves, in single precision with π = 3.1415925. Every curve gives
// 0 at 0 and 1 at 1; back and elastic leave 0 ... 1 in between; outside 0 ... 1 they
// extrapolate their formulas.

#include <functional>
#include <vector>

#include "saver/metal/CurveEnum.hpp"

namespace floxwyn {

class Curve final {
public:
    Curve() = delete;

    static float linear(float p);
    static float sineEaseIn(float p);
    static float sineEaseInOut(float p);
    static float sineEaseOut(float p);
    static float quadraticEaseIn(float p);
    static float quadraticEaseInOut(float p);
    static float quadraticEaseOut(float p);
    static float cubicEaseIn(float p);
    static float cubicEaseInOut(float p);
    static float cubicEaseOut(float p);
    static float quarticEaseIn(float p);
    static float quarticEaseInOut(float p);
    static float quarticEaseOut(float p);
    static float quinticEaseIn(float p);
    static float quinticEaseInOut(float p);
    static float quinticEaseOut(float p);
    static float exponentialEaseIn(float p);
    static float exponentialEaseInOut(float p);
    static float exponentialEaseOut(float p);
    static float circularEaseIn(float p);
    static float circularEaseInOut(float p);
    static float circularEaseOut(float p);
    static float backEaseOut(float p);
    static float backEaseIn(float p);
    static float backEaseInOut(float p);
    static float elasticEaseIn(float p);
    static float elasticEaseInOut(float p);
    static float elasticEaseOut(float p);
    static float bounceEaseIn(float p);
    static float bounceEaseInOut(float p);
    static float bounceEaseOut(float p);

    // One to four curves chained, the last applied first: (c0, c1) gives p ↦ c0(c1(p)). An
    // empty list stops the program, and so do more than four ("too many combined Kurves: ").
    static std::function<float(float)> combined(const std::vector<CurveEnum>& curves);
    template <class... C>
    static std::function<float(float)> combined(CurveEnum first, C... rest) {
        return combined(std::vector<CurveEnum>{first, rest...});
    }
};

} // namespace floxwyn
