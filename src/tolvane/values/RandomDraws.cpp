/*
 * Turns uniform draws from the system source into yes-or-no answers, signed integers and
 * bell-shaped integers. The two Gaussian functions share polarPair() for the raw value and
 * scaled() for mapping it to 0 ... maxValue; they differ in what they do with a value outside the
 * threshold.
 */
#include "tolvane/values/RandomDraws.hpp"

#include <cmath>

namespace tz {

namespace Bool {

bool coinToss() {
    return plat::randomBool();
}

bool diceToss(std::int64_t n) {
    if (n < 1)
        return false;
    // The upper end is excluded, so n = 6 draws 0 to 5 and n = 1 is true.
    return plat::randomInRange<std::int64_t>(0, n) == 0;
}

bool probabilityOneTo(std::int64_t n) {
    return diceToss(n);
}

bool probability(double p) {
    return plat::randomInClosedRange<double>(0.0, 1.0) <= p;
}

bool probability_percent(double p) {
    return probability(p / 100.0);
}

} // namespace Bool

bool coinToss(std::int64_t k, std::int64_t n) {
    precondition(n >= 1, "coinToss needs n of at least 1");
    return plat::randomInClosedRange<std::int64_t>(1, n) <= k;
}

namespace Int {

std::int64_t random() {
    return static_cast<std::int64_t>(plat::systemRandom().next() >> 1);
}

std::int64_t coinToss(std::int64_t x) {
    return plat::randomBool() ? plat::checkedNegate(x) : x;
}

namespace {

struct PolarPair {
    double z1;
    double z2;
};

// Marsaglia's polar method: two independent standard normal values.
PolarPair polarPair() {
    double u1 = 0, u2 = 0, s = 0;
    // s = 0 would divide by zero and s above 1 would put a negative number under the root, so such
    // points are drawn again.
    do {
        u1 = plat::randomInClosedRange<double>(-1.0, 1.0);
        u2 = plat::randomInClosedRange<double>(-1.0, 1.0);
        s = u1 * u1 + u2 * u2;
    } while (!(s > 0.0 && s < 1.0));
    const double f = std::sqrt(-2.0 * std::log(s) / s);
    return {u1 * f, u2 * f};
}

void requireThreshold(double threshold) {
    precondition(threshold > 0.0 && std::isfinite(threshold),
                 "threshold has to be a positive finite number");
}

std::int64_t scaled(double z, double threshold, std::int64_t maxValue) {
    // Maps -threshold to 0, 0 to the middle and threshold to maxValue: z = 1.5 with threshold 3
    // and maxValue 100 gives 1.5 * 0.5 * 100 = 75.
    return static_cast<std::int64_t>(
        std::round((z / threshold + 1.0) * 0.5 * static_cast<double>(maxValue)));
}

} // namespace

std::int64_t random_gauss(double threshold, std::int64_t maxValue) {
    if (maxValue < 0)
        fatal("maxValue has to be at least 1");
    if (maxValue == 0)
        return 0;
    requireThreshold(threshold);
    for (;;) {
        const PolarPair pair = polarPair();
        if (-threshold <= pair.z1 && pair.z1 <= threshold)
            return scaled(pair.z1, threshold, maxValue);
        // The second value of the pair is tried before a new pair is drawn.
        if (-threshold <= pair.z2 && pair.z2 <= threshold)
            return scaled(pair.z2, threshold, maxValue);
    }
}

std::int64_t random_gaussCollectOverflowValues(double threshold, std::int64_t maxValue) {
    precondition(maxValue >= 0);
    if (maxValue == 0)
        return 0;
    requireThreshold(threshold);
    double z = polarPair().z1;
    if (z < -threshold)
        z = -threshold;
    else if (z > threshold)
        z = threshold;
    return scaled(z, threshold, maxValue);
}

} // namespace Int

} // namespace tz
