#pragma once
// The colour record shared with the shaders: four floats from 0 to 1, 16 bytes.

namespace floxwyn {

struct MetalColor {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;

    // r, g and b each uniform in 0 ... 1, a = 1.
    static MetalColor random();

    friend bool operator==(const MetalColor&, const MetalColor&) = default;
};

static_assert(sizeof(MetalColor) == 16 && alignof(MetalColor) == 4);

} // namespace floxwyn
