/*
 * Turns an opening angle and a distance into an extent: 90 degrees at 5 give 10.
 */
#include "emojis/rendering/TolvaneGeometry.hpp"

#include "tolvane/values/Angles.hpp"

#include <cmath>

namespace emojis {

float TolvaneGeometry::height(float withFov, float inDistance) {
    return 2.0f * inDistance * std::tan(tz::asRadians(withFov / 2.0f));
}

} // namespace emojis
