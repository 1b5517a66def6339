/*
 * Computes half the diagonal of a size: 3 by 4 gives 2.5.
 */
#include "tolvane/values/FloatGeometry.hpp"

#include <cmath>

namespace tz {

float FloatSize::umkreisRadius() const {
    const float squares = width * width + height * height;
    return std::sqrt(squares) * 0.5f;
}

} // namespace tz
