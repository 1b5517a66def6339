/*
 * Gives the GPU tests the parts of a render, from a shared shader library and small textures to
 * pipelines, passes and vertex data, and turns finished pixels into values a test can compare. A
 * test makes a target and a pipeline, opens an encoder on a clearing pass, sets the pipeline,
 * draws, ends the encoder, commits and waits; only then can the read-back helpers be relied on to
 * see the drawn bytes. The C++ structs mirror the buffer layouts that the shader text reads, so a
 * struct and its shader declaration must change together.
 */
#pragma once
// Small render targets, a test shader library and read-back helpers for the GPU layer's tests.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/Metal.hpp"

namespace gputest {

// Buffer 0: vertices {vec4 position; vec4 colour} for v_solid.
// Buffer 1: instances {vec4 rect (x0, y0, x1, y1 in NDC); vec4 colour; uvec4 slice} for
// v_instanced, drawn as 6 vertices of a unit square.
// Texture 0: a 2-D array sampled by f_textured at the instance's slice; t = 0 is the top.
inline const char* const testLibrary = R"(FLOXWYN SHADER LIBRARY 1
@common
struct Vertex { vec4 position; vec4 colour; };
struct Instance { vec4 rect; vec4 colour; uvec4 slice; };
@vertex v_solid
layout(std430, binding = 0) readonly buffer Vertices { Vertex vertices[]; };
layout(location = 0) out vec4 colour;
void main() {
    gl_Position = vertices[gl_VertexID].position;
    colour = vertices[gl_VertexID].colour;
}
@fragment f_colour
layout(location = 0) in vec4 colour;
layout(location = 0) out vec4 fragColour;
void main() { fragColour = colour; }
@vertex v_instanced
layout(std430, binding = 1) readonly buffer Instances { Instance instances[]; };
layout(location = 0) out vec4 colour;
layout(location = 1) out vec2 uv;
layout(location = 2) flat out uint slice;
const vec2 corners[6] = vec2[](vec2(0, 0), vec2(0, 1), vec2(1, 1), vec2(1, 1), vec2(1, 0),
                               vec2(0, 0));
void main() {
    Instance instance = instances[gl_InstanceID];
    vec2 c = corners[gl_VertexID];
    // c.y = 0 is the top edge of the quad and the top row of the texture.
    vec2 p = vec2(mix(instance.rect.x, instance.rect.z, c.x), mix(instance.rect.w, instance.rect.y, c.y));
    gl_Position = vec4(p, 0.5, 1.0);
    colour = instance.colour;
    uv = c;
    slice = instance.slice.x;
}
@fragment f_textured
layout(binding = 0) uniform sampler2DArray emojis;
layout(location = 0) in vec4 colour;
layout(location = 1) in vec2 uv;
layout(location = 2) flat in uint slice;
layout(location = 0) out vec4 fragColour;
void main() { fragColour = texture(emojis, vec3(uv, float(slice))); }
@fragment f_instanceColour
layout(location = 0) in vec4 colour;
layout(location = 0) out vec4 fragColour;
void main() { fragColour = colour; }
@vertex v_offsetQuads
// OffsetQuad records read as words at the draw's offset of buffer 1, one per instance.
layout(std430, binding = 1) readonly buffer Words { uint words[]; };
layout(location = 0) out vec4 colour;
const vec2 corners[6] = vec2[](vec2(0, 0), vec2(0, 1), vec2(1, 1), vec2(1, 1), vec2(1, 0),
                               vec2(0, 0));
vec4 word4(uint at) {
    return uintBitsToFloat(uvec4(words[at], words[at + 1u], words[at + 2u], words[at + 3u]));
}
void main() {
    uint base = plat_drawOffsets.y / 4u + uint(gl_InstanceID) * 12u;
    vec4 rect = word4(base);
    vec2 c = corners[gl_VertexID % 6];
    gl_Position = vec4(mix(rect.x, rect.z, c.x), mix(rect.w, rect.y, c.y),
                       uintBitsToFloat(words[base + 8u]), 1.0);
    colour = word4(base + 4u);
}
@vertex v_texturedCorner
// One quad over the target, sampling unit 0 (whatever is bound there) at its centre.
layout(location = 0) out vec4 colour;
layout(location = 1) out vec2 uv;
layout(location = 2) flat out uint slice;
const vec2 corners[4] = vec2[](vec2(-1, -1), vec2(1, -1), vec2(-1, 1), vec2(1, 1));
void main() {
    gl_Position = vec4(corners[gl_VertexID], 0.5, 1.0);
    colour = vec4(1.0);
    uv = vec2(0.5);
    slice = 0u;
}
)";

// Two vec4 of 16 bytes without gaps, as std430 lays them out, so gl_VertexID n reads from byte
// 32n. The colour is red, green, blue, alpha, whatever byte order the target stores.
struct Vertex {
    std::array<float, 4> position;
    std::array<float, 4> colour;
};
static_assert(sizeof(Vertex) == 32);

// The shader uses only slice.x, but its block declares a uvec4, so all four words must be present
// for instance n to start at byte 48n.
struct Instance {
    std::array<float, 4> rect;
    std::array<float, 4> colour;
    std::array<std::uint32_t, 4> slice;
};
static_assert(sizeof(Instance) == 48);

// A quad read by v_offsetQuads: rect as for Instance, its colour, and its depth.
struct OffsetQuad {
    std::array<float, 4> rect;
    std::array<float, 4> colour;
    // Word 8 of the record: the shader reads it at base + 8 and reinterprets its bits as a float.
    float z = 0.5f;
    // Fills the record up to 12 words, the stride by which the shader multiplies gl_InstanceID.
    float padding[3] = {0, 0, 0};
};
// With a draw offset of 96 bytes, instance 1 starts at word 96 / 4 + 12 = 36, so its colour begins
// at word 40 and its depth is word 44.
static_assert(sizeof(OffsetQuad) == 48);

inline std::shared_ptr<plat::MTLDevice> device() {
    auto device = plat::MTLCreateSystemDefaultDevice();
    // EXPECT_NE is used because the ASSERT macros work only in functions that return void.
    EXPECT_NE(device, nullptr) << "no OpenGL 4.5 core context through EGL";
    return device;
}

inline std::shared_ptr<plat::MTLLibrary> library() {
    // Built on the first call and then shared by all callers in the process. If building throws,
    // the static stays uninitialised and the next call tries again.
    static auto library = device()->makeLibrary(testLibrary);
    return library;
}

inline std::shared_ptr<plat::MTLTexture>
makeTarget(std::size_t width, std::size_t height,
           plat::MTLPixelFormat format = plat::MTLPixelFormat::bgra8Unorm) {
    auto descriptor = plat::MTLTextureDescriptor::texture2DDescriptor(format, width, height, false);
    // renderTarget lets a pass draw into the texture, and shaderRead lets a later draw sample it.
    descriptor.usage = plat::MTLTextureUsage::shaderRead | plat::MTLTextureUsage::renderTarget;
    return device()->makeTexture(descriptor);
}

inline std::shared_ptr<plat::MTLRenderPipelineState>
makePipeline(const char* vertex, const char* fragment, bool blending = false,
             plat::MTLPixelFormat depth = plat::MTLPixelFormat::invalid) {
    plat::MTLRenderPipelineDescriptor descriptor;
    // makeFunction gives null for an unknown name, so a misspelt one shows up as an
    // MTLRenderPipelineError from makeRenderPipelineState below.
    descriptor.vertexFunction = library()->makeFunction(vertex);
    descriptor.fragmentFunction = library()->makeFunction(fragment);
    auto& colour = descriptor.colorAttachments[0];
    // Fixed to the default format of makeTarget; a target made in another format does not match
    // this pipeline.
    colour.pixelFormat = plat::MTLPixelFormat::bgra8Unorm;
    if (blending) {
        colour.isBlendingEnabled = true;
        colour.rgbBlendOperation = colour.alphaBlendOperation = plat::MTLBlendOperation::add;
        // Alpha is blended with the same factors as colour, so source alpha is multiplied by
        // itself: 0.25 over an opaque background gives 0.25 * 0.25 + 1 * 0.75 = 0.8125.
        colour.sourceRGBBlendFactor = colour.sourceAlphaBlendFactor =
            plat::MTLBlendFactor::sourceAlpha;
        colour.destinationRGBBlendFactor = colour.destinationAlphaBlendFactor =
            plat::MTLBlendFactor::oneMinusSourceAlpha;
    }
    // Must equal the format of the pass's depth texture; invalid stands for a pass without one.
    descriptor.depthAttachmentPixelFormat = depth;
    return device()->makeRenderPipelineState(descriptor);
}

inline std::shared_ptr<plat::MTLRenderPassDescriptor>
clearingPass(const std::shared_ptr<plat::MTLTexture>& target, plat::MTLClearColor clear) {
    auto pass = plat::MTLRenderPassDescriptor::make();
    pass->colorAttachments[0].texture = target;
    // The clear belongs to starting the pass, so it happens even if nothing is drawn. Callers may
    // still add a depth attachment to the returned pass.
    pass->colorAttachments[0].loadAction = plat::MTLLoadAction::clear;
    // Without store the drawn pixels need not survive the end of the pass, and a read-back could
    // not count on them.
    pass->colorAttachments[0].storeAction = plat::MTLStoreAction::store;
    pass->colorAttachments[0].clearColor = clear;
    return pass;
}

// An axis-aligned quad as two triangles; counter-clockwise seen with y up unless clockwise.
inline std::vector<Vertex> quad(float x0, float y0, float x1, float y1, float z,
                                std::array<float, 4> colour, bool clockwise = false) {
    std::vector<Vertex> v{{{x0, y1, z, 1}, colour}, {{x0, y0, z, 1}, colour},
                          {{x1, y0, z, 1}, colour}, {{x1, y0, z, 1}, colour},
                          {{x1, y1, z, 1}, colour}, {{x0, y1, z, 1}, colour}};
    if (clockwise) {
        // Exchanging the last two corners of each triangle reverses its winding but covers the
        // same area.
        std::swap(v[1], v[2]);
        std::swap(v[4], v[5]);
    }
    return v;
}

inline void drawSolid(plat::MTLRenderCommandEncoder& encoder, const std::vector<Vertex>& vertices) {
    // Index 0 is the binding that v_solid reads, so a pipeline with that vertex function must
    // already be set on the encoder. One quad is 6 * 32 = 192 bytes.
    encoder.setVertexBytes(vertices.data(), vertices.size() * sizeof(Vertex), 0);
    encoder.drawPrimitives(plat::MTLPrimitiveType::triangle, 0, vertices.size());
}

// Whole level 0 of slice 0, rows top first.
inline std::vector<std::uint8_t> readBack(const plat::MTLTexture& texture) {
    // Four bytes per pixel and no row padding, so this fits only formats with four 8-bit channels.
    // Call it after the command buffer has completed.
    std::vector<std::uint8_t> bytes(texture.width() * texture.height() * 4);
    texture.getBytes(bytes.data(), texture.width() * 4,
                     plat::makeRegion2D(0, 0, texture.width(), texture.height()), 0);
    return bytes;
}

using Pixel = std::array<int, 4>;

inline Pixel pixelAt(const std::vector<std::uint8_t>& bytes, std::size_t width, std::size_t x,
                     std::size_t y) {
    // In an image 16 wide, pixel (8, 8) starts at byte (8 * 16 + 8) * 4 = 544. x must be below the
    // width and y below the height. Channels come back in memory order, so opaque red in a bgra
    // target is {0, 0, 255, 255}.
    const std::size_t i = (y * width + x) * 4;
    return {bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
}

// Byte-wise closeness, for results that go through float arithmetic.
inline ::testing::AssertionResult near(const Pixel& actual, const Pixel& expected,
                                       int tolerance = 1) {
    for (std::size_t i = 0; i < 4; ++i) {
        // The tolerance is inclusive and applies to each channel alone: with 1, a 127 matches 128
        // but a 126 does not. The Pixel elements are ints, so the difference can be negative and
        // the message prints numbers, not characters.
        if (std::abs(actual[i] - expected[i]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "pixel (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", "
                   << actual[3] << ") is not (" << expected[0] << ", " << expected[1] << ", "
                   << expected[2] << ", " << expected[3] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace gputest
