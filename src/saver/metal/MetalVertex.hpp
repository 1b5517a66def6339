#pragma once
// The plain position record: three floats, 12 bytes, no padding.

namespace floxwyn {

struct MetalVertex {
    float x = 0;
    float y = 0;
    float z = 0;

    friend bool operator==(const MetalVertex&, const MetalVertex&) = default;
};

static_assert(sizeof(MetalVertex) == 12 && alignof(MetalVertex) == 4);

} // namespace floxwyn
