#pragma once
// Shader libraries and their functions.
//
// The shader-library file (the bundle resource "default.metallib") is UTF-8 text:
//
//     FLOXWYN SHADER LIBRARY 1
//     @common
//     ...GLSL shared by every function: structs, bindings, helpers...
//     @vertex v_quad
//     ...GLSL 4.50 of one vertex shader, with its own main()...
//     @fragment f_quad
//     ...GLSL 4.50 of one fragment shader...
//
// - The first line is exactly the header above (a library made from source text may omit it).
// - A line starting with "@" opens a section: "@common" (at most one), "@vertex NAME" or
//   "@fragment NAME"; NAME is a C identifier, unique in the library. Every other line belongs to
//   the section above it; before the first section only blank lines may stand.
// - A function compiles as "#version 450 core", then (vertex functions) the declaration
//   `layout(location = 15) in uvec4 plat_drawOffsets;` (fragment functions:
//   `uniform uint plat_boundTextures;`), then the common text, then its own
//   text, with #line directives so that compiler logs name the file's line numbers. Vertex
//   location 15 belongs to the layer.
// - Resources as the encoders bind them: buffer index i is the shader-storage block at
//   binding i (std430), fragment texture index i the sampler at binding i (sampler2D or
//   sampler2DArray, bilinear, clamped to the edge). A texture coordinate t = 0 is the top row.
//   Fragment output 0 is colour attachment 0. Bit i of plat_boundTextures is set while a
//   texture is bound at fragment index i: an unbound sampler reads as a 1 × 1 black texture,
//   which a function tells from a real one only by that mask.
// - Buffer offsets. A vertex function that reads plat_drawOffsets gets buffers 0-3 bound whole,
//   from byte 0, and lane i of plat_drawOffsets holds the byte offset of buffer i for the draw
//   (setVertexBuffer, setVertexBufferOffset, or where the setVertexBytes bytes lie), so it
//   reads its record at that byte; such offsets must be multiples of 4. That lets a run of
//   draws that differ only in those offsets go to the GPU as one multi-draw. Other functions
//   see every buffer bound from its offset, as a range that starts at element 0.
// - Vertices. gl_VertexID counts from the draw's vertex start (vertex start 6 gives 6..11);
//   gl_InstanceID from 0 in every draw.
// - Record fields. GLSL 4.50 has no 16-bit types: a 16-bit field is read from the 32-bit word
//   that holds it (the low half is the field at the lower address, as the CPU is
//   little-endian), and the other half, padding or not, is never assumed to be zero.
// - Texture arrays chosen per instance. Sampler arrays may only be indexed by a value that is
//   the same for the whole draw, so a function that picks one of several bound arrays per
//   instance switches over the bindings and samples each with textureLod(..., 0): implicit
//   derivatives are undefined inside such a branch.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class MTLDevice;

class MTLLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class MTLFunctionType : std::uint32_t { vertex = 1, fragment = 2 };

class MTLFunction final {
public:
    struct PrivateTag {};
    MTLFunction(PrivateTag, std::string name, MTLFunctionType type, std::string glslSource);

    const std::string& name() const { return name_; }
    MTLFunctionType functionType() const { return type_; }
    // The whole translation unit handed to the GLSL compiler.
    const std::string& glslSource() const { return source_; }

private:
    std::string name_;
    MTLFunctionType type_;
    std::string source_;
};

class MTLLibrary final {
public:
    static constexpr std::string_view fileHeader = "FLOXWYN SHADER LIBRARY 1";

    // Parses library text; throws MTLLibraryError naming the line of the first fault.
    static std::shared_ptr<MTLLibrary> parse(std::shared_ptr<MTLDevice> device,
                                             std::string_view text, bool headerRequired);

    struct PrivateTag {};
    MTLLibrary(PrivateTag, std::shared_ptr<MTLDevice> device,
               std::map<std::string, std::shared_ptr<MTLFunction>> functions);

    // nullptr when the library has no function of that name.
    std::shared_ptr<MTLFunction> makeFunction(std::string_view name) const;
    // Sorted.
    std::vector<std::string> functionNames() const;
    std::shared_ptr<MTLDevice> device() const { return device_; }

private:
    std::shared_ptr<MTLDevice> device_;
    std::map<std::string, std::shared_ptr<MTLFunction>, std::less<>> functions_;
};

} // namespace plat
