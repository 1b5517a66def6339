#pragma once
// GL's names for the layer's pixel formats. For the layer's sources only: it needs GL headers.

#include <epoxy/gl.h>

#include "platform/gpu/MTLTypes.hpp"

namespace plat::gpu {

struct GlFormat {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
};

// BGRA textures are stored as RGBA8 and moved as GL_BGRA bytes, so shaders see r, g, b, a and
// memory holds B, G, R, A, as on the platform.
inline GlFormat glFormat(MTLPixelFormat pixelFormat) {
    switch (pixelFormat) {
    case MTLPixelFormat::bgra8Unorm:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    case MTLPixelFormat::depth32Float:
        return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT};
    case MTLPixelFormat::rgba8Unorm:
    case MTLPixelFormat::invalid:
        break;
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

} // namespace plat::gpu
