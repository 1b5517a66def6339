/*
 * Turns a progress p, meant to run from 0 to 1, into an eased progress by stateless formulas. The
 * split in-out forms join a shrunken ease-in below 0.5 to an ease-out above it, the two meeting at
 * the value 0.5. Back and elastic curves leave the range 0 to 1 on the way, so callers cannot rely
 * on bounded results. Curves can also be chained, each taking the previous result as its progress.
 */
#include "saver/metal/Curve.hpp"

#include <cmath>
#include <string>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

namespace floxwyn {

namespace {

constexpr float pi = plat::floatPi;
constexpr float halfPi = pi / 2;
// 13π/2 in single precision: 20.420351.
constexpr float elasticFrequency = 13 * pi / 2;

// Dips below zero before rising: at 0.5 it gives 0.125 - 0.5 = -0.375. The ease-out mirrors this,
// reaching 1.375 at 0.5.
float backCore(float f) {
    return f * f * f - f * std::sin(f * pi);
}

} // namespace

float Curve::linear(float p) {
    return p;
}

float Curve::quadraticEaseIn(float p) {
    return p * p;
}
float Curve::quadraticEaseOut(float p) {
    return -(p * (p - 2));
}
float Curve::quadraticEaseInOut(float p) {
    return p < 0.5f ? 2 * p * p : (-2 * p * p) + (4 * p) - 1;
}

float Curve::cubicEaseIn(float p) {
    return p * p * p;
}
float Curve::cubicEaseOut(float p) {
    const float f = p - 1;
    return f * f * f + 1;
}
float Curve::cubicEaseInOut(float p) {
    if (p < 0.5f) {
        return 4 * p * p * p;
    }
    // f runs from -1 to 0 over the second half: p = 0.75 gives f = -0.5 and the result 0.9375.
    const float f = 2 * p - 2;
    return 0.5f * f * f * f + 1;
}

float Curve::quarticEaseIn(float p) {
    return p * p * p * p;
}
float Curve::quarticEaseOut(float p) {
    const float f = p - 1;
    // The factor (1 - p) is -f. It supplies the minus sign an even power lacks, so the curve
    // approaches 1 from below.
    return f * f * f * (1 - p) + 1;
}
float Curve::quarticEaseInOut(float p) {
    if (p < 0.5f) {
        return 8 * p * p * p * p;
    }
    const float f = p - 1;
    return -8 * f * f * f * f + 1;
}

float Curve::quinticEaseIn(float p) {
    return p * p * p * p * p;
}
float Curve::quinticEaseOut(float p) {
    const float f = p - 1;
    return f * f * f * f * f + 1;
}
float Curve::quinticEaseInOut(float p) {
    if (p < 0.5f) {
        return 16 * p * p * p * p * p;
    }
    const float f = 2 * p - 2;
    return 0.5f * f * f * f * f * f + 1;
}

float Curve::sineEaseIn(float p) {
    return std::sin((p - 1) * halfPi) + 1;
}
float Curve::sineEaseOut(float p) {
    return std::sin(p * halfPi);
}
float Curve::sineEaseInOut(float p) {
    return 0.5f * (1 - std::cos(p * pi));
}

float Curve::circularEaseIn(float p) {
    // Beyond p = 1 the root's argument turns negative and the result is NaN.
    return 1 - std::sqrt(1 - p * p);
}
float Curve::circularEaseOut(float p) {
    return std::sqrt((2 - p) * p);
}
float Curve::circularEaseInOut(float p) {
    if (p < 0.5f) {
        return 0.5f * (1 - std::sqrt(1 - 4 * (p * p)));
    }
    return 0.5f * (std::sqrt(-((2 * p) - 3) * ((2 * p) - 1)) + 1);
}

float Curve::exponentialEaseIn(float p) {
    // Zero is returned as it is, because the formula would give 2^-10, about 0.001, and the curve
    // would not start at rest.
    return p == 0.0f ? p : std::exp2(10 * (p - 1));
}
float Curve::exponentialEaseOut(float p) {
    return p == 1.0f ? p : 1 - std::exp2(-10 * p);
}
float Curve::exponentialEaseInOut(float p) {
    if (p == 0.0f || p == 1.0f) {
        return p;
    }
    if (p < 0.5f) {
        return 0.5f * std::exp2((20 * p) - 10);
    }
    return -0.5f * std::exp2((-20 * p) + 10) + 1;
}

float Curve::elasticEaseIn(float p) {
    // At p = 1 the sine of 13π/2 is 1, so the swing ends at its peak, on 1.
    return std::sin(elasticFrequency * p) * std::exp2(10 * (p - 1));
}
float Curve::elasticEaseOut(float p) {
    return std::sin(-elasticFrequency * (p + 1)) * std::exp2(-10 * p) + 1;
}
float Curve::elasticEaseInOut(float p) {
    if (p < 0.5f) {
        return 0.5f * std::sin(elasticFrequency * (2 * p)) * std::exp2(10 * ((2 * p) - 1));
    }
    return 0.5f *
           (std::sin(-elasticFrequency * ((2 * p - 1) + 1)) * std::exp2(-10 * (2 * p - 1)) + 2);
}

float Curve::backEaseIn(float p) {
    return backCore(p);
}
float Curve::backEaseOut(float p) {
    return 1 - backCore(1 - p);
}
float Curve::backEaseInOut(float p) {
    if (p < 0.5f) {
        return 0.5f * backCore(2 * p);
    }
    return 0.5f * (1 - backCore(1 - (2 * p - 1))) + 0.5f;
}

// Four parabolas that meet at the value 1, where p is 4/11, 8/11 and 9/10. Between the first two
// the curve drops to 0.7, at p = 6/11.
float Curve::bounceEaseOut(float p) {
    if (p < 4 / 11.0f) {
        return (121 * p * p) / 16.0f;
    }
    if (p < 8 / 11.0f) {
        return (363 / 40.0f * p * p) - (99 / 10.0f * p) + 17 / 5.0f;
    }
    if (p < 9 / 10.0f) {
        return (4356 / 361.0f * p * p) - (35442 / 1805.0f * p) + 16061 / 1805.0f;
    }
    return (54 / 5.0f * p * p) - (513 / 25.0f * p) + 268 / 25.0f;
}
float Curve::bounceEaseIn(float p) {
    return 1 - bounceEaseOut(1 - p);
}
float Curve::bounceEaseInOut(float p) {
    if (p < 0.5f) {
        return 0.5f * bounceEaseIn(p * 2);
    }
    return 0.5f * bounceEaseOut(p * 2 - 1) + 0.5f;
}

// Accepts one to four curves; an empty or longer list stops the program.
std::function<float(float)> Curve::combined(const std::vector<CurveEnum>& curves) {
    plat::precondition(!curves.empty(), "combined needs at least one curve");
    if (curves.size() > 4) {
        plat::fatalError("too many combined Kurves: " + std::to_string(curves.size()));
    }
    if (curves.size() == 1) {
        return function(curves[0]);
    }
    // The list is copied into the closure, which may outlive the argument. The last curve is
    // applied first: quadratic ease-in followed in the list by ease-out turns 0.5 into 0.75, then
    // into 0.5625; the reverse list gives 0.4375.
    return [curves](float p) {
        for (auto it = curves.rbegin(); it != curves.rend(); ++it) {
            p = eval(*it, p);
        }
        return p;
    };
}

} // namespace floxwyn
