#pragma once
// A shader library that draws textured quads, one instance each, for the GPU tests and
// benchmarks. Buffer 1: one Quad per instance, a unit square of 6 vertices each. Texture 0: a
// 2-D array sampled at the quad's slice; t = 0 is its top row.

#include <array>
#include <cstdint>

namespace floxwyn::testsupport {

inline const char* const instancedQuadLibrary = R"(FLOXWYN SHADER LIBRARY 1
@common
struct Quad { vec4 rect; uvec4 slice; };
@vertex v_quads
layout(std430, binding = 1) readonly buffer Quads { Quad quads[]; };
layout(location = 0) out vec2 uv;
layout(location = 1) flat out uint slice;
const vec2 corners[6] = vec2[](vec2(0, 0), vec2(0, 1), vec2(1, 1), vec2(1, 1), vec2(1, 0),
                               vec2(0, 0));
void main() {
    Quad q = quads[gl_InstanceID];
    vec2 c = corners[gl_VertexID];
    gl_Position = vec4(mix(q.rect.x, q.rect.z, c.x), mix(q.rect.w, q.rect.y, c.y), 0.5, 1.0);
    uv = c;
    slice = q.slice.x;
}
@fragment f_quads
layout(binding = 0) uniform sampler2DArray slices;
layout(location = 0) in vec2 uv;
layout(location = 1) flat in uint slice;
layout(location = 0) out vec4 colour;
void main() { colour = texture(slices, vec3(uv, float(slice))); }
)";

// One instance: rect is x0, y0, x1, y1 in normalised device coordinates; slice.x the slice.
struct Quad {
    std::array<float, 4> rect;
    std::array<std::uint32_t, 4> slice;
};
static_assert(sizeof(Quad) == 32);

} // namespace floxwyn::testsupport
