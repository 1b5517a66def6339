#pragma once
// Reading textures back and filling them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gpu/MTLCommandQueue.hpp"
#include "platform/gpu/MTLTexture.hpp"
#include "platform/graphics/CGImage.hpp"

namespace floxwyn {

using CgImageCompletion = std::function<void(plat::CGImageRef)>;

// One slice of a BGRA texture as an image of its size (B, G, R, X in memory, alpha ignored),
// copied by a blit on the command buffer and handed to onCompletion on the GPU thread once the
// buffer has completed. The image owns its pixels, so the handler may keep it. A buffer that
// cannot be made stops the program.
void _makeCgImage(const std::shared_ptr<plat::MTLTexture>& texture,
                  const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer, std::size_t slice,
                  CgImageCompletion onCompletion);
// The same on a new command buffer of the queue, committed at once.
void makeCgImage(const std::shared_ptr<plat::MTLTexture>& texture,
                 const std::shared_ptr<plat::MTLCommandQueue>& commandQueue, std::size_t slice,
                 CgImageCompletion onCompletion);

// Every pixel of level 0 of every slice set to the four bytes, in that order in memory.
void fill(plat::MTLTexture& texture, std::uint8_t r, std::uint8_t g, std::uint8_t b,
          std::uint8_t a);
// The bytes of one slice at level 0: width × height × 4, rows of width × 4, the top row first.
std::vector<std::uint8_t> makeBytesArray(const plat::MTLTexture& texture, std::size_t slice);

} // namespace floxwyn
