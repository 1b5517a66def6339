#pragma once
// The GPU layer: stand-ins for the platform's GPU API over OpenGL 4.5 core through EGL
// (surfaceless headless, or an X11 display for windows), functions loaded with libepoxy.
//
// Decisions the callers rely on:
// - Threads. Each device has one GPU thread that owns the GL context; the main thread never
//   touches GL. Command buffers execute there in commit order, and their scheduled and
//   completed handlers run there too (MTLCommandQueue.hpp).
// - Rows. Row 0 of every texture, render target, drawable and read-back is the top row. The
//   context runs with glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE): NDC y = +1 is row 0, depth
//   runs 0..1 as the projections produce, texture coordinate t = 0 samples row 0. Nothing is
//   flipped anywhere, neither on upload nor on read-back.
// - Winding. Front faces are judged on the projected triangle with y up (NDC), so quads that
//   run counter-clockwise seen from +z and are drawn with setFrontFacing(.counterClockwise) and
//   setCullMode(.back) stay visible.
// - Memory. Buffers keep their bytes in CPU memory (MTLBuffer.hpp); textures keep theirs on
//   the GPU thread, with replace and getBytes ordered with committed work (MTLTexture.hpp).
// - Shaders. GLSL 4.50 in the layer's shader-library format (MTLLibrary.hpp).

#include "platform/gpu/MTLBuffer.hpp"
#include "platform/gpu/MTLCommandQueue.hpp"
#include "platform/gpu/MTLDevice.hpp"
#include "platform/gpu/MTLDrawable.hpp"
#include "platform/gpu/MTLLibrary.hpp"
#include "platform/gpu/MTLRenderCommandEncoder.hpp"
#include "platform/gpu/MTLRenderPassDescriptor.hpp"
#include "platform/gpu/MTLRenderPipelineState.hpp"
#include "platform/gpu/MTLTexture.hpp"
#include "platform/gpu/MTLTypes.hpp"
