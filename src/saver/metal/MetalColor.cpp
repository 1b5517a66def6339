/*
 * Draws an opaque random colour; each channel is its own statement, so the generator is read in
 * the order red, green, blue.
 */
#include "saver/metal/MetalColor.hpp"

#include "platform/runtime/Random.hpp"

namespace floxwyn {

MetalColor MetalColor::random() {
    const float r = plat::randomInClosedRange<float>(0.0f, 1.0f);
    const float g = plat::randomInClosedRange<float>(0.0f, 1.0f);
    const float b = plat::randomInClosedRange<float>(0.0f, 1.0f);
    return MetalColor{r, g, b, 1.0f};
}

} // namespace floxwyn
