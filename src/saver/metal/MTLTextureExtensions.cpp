/*
 * Moves pixels between textures and memory, at mip level 0 and with four bytes per pixel. The
 * image path is asynchronous: a blit copies the slice into a buffer, and a completion handler
 * makes the image once the GPU is done. makeCgImage commits a command buffer of its own, while
 * _makeCgImage only encodes into the caller's. fill and makeBytesArray work on the texture
 * directly, without a command buffer.
 */
#include "saver/metal/MTLTextureExtensions.hpp"

#include "platform/gpu/MTLBuffer.hpp"
#include "platform/gpu/MTLDevice.hpp"
#include "platform/gpu/MTLRenderCommandEncoder.hpp"
#include "platform/graphics/CGColor.hpp"
#include "platform/runtime/Fatal.hpp"

namespace floxwyn {

namespace {

// 32-bit little-endian, alpha skipped first: B, G, R, X in memory.
constexpr plat::CGBitmapInfo bgrxBitmapInfo =
    plat::kCGBitmapByteOrder32Little | plat::kCGImageAlphaNoneSkipFirst;
// 8192 for the byte order plus 6 for the skipped alpha.
static_assert(bgrxBitmapInfo == 8198);

} // namespace

// The caller commits the command buffer afterwards and must have no other encoder open on it;
// onCompletion cannot run before that commit.
void _makeCgImage(const std::shared_ptr<plat::MTLTexture>& texture,
                  const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer, std::size_t slice,
                  CgImageCompletion onCompletion) {
    const std::size_t width = texture->width();
    const std::size_t height = texture->height();
    const std::size_t bytesPerRow = width * 4;
    const std::size_t size = bytesPerRow * height;
    auto buffer = texture->device()->makeBuffer(size, plat::MTLResourceOptions::storageModeManaged);
    if (buffer == nullptr) {
        plat::fatalError("The read-back buffer cannot be made");
    }
    auto blit = commandBuffer->makeBlitCommandEncoder();
    if (blit == nullptr) {
        plat::fatalError("The read-back blit encoder cannot be made");
    }
    blit->copy(texture, slice, 0, plat::MTLOrigin{0, 0, 0}, plat::MTLSize{width, height, 1}, buffer,
               0, bytesPerRow, 0);
    // A managed buffer has separate GPU and CPU copies; without this step the handler could read
    // bytes from before the blit.
    blit->synchronize(buffer);
    blit->endEncoding();
    // The handler holds the buffer, which keeps it alive after this function returns until the
    // bytes are read.
    commandBuffer->addCompletedHandler(
        [buffer, width, height, bytesPerRow,
         onCompletion = std::move(onCompletion)](plat::MTLCommandBuffer&) {
            const auto* bytes = static_cast<const std::uint8_t*>(buffer->contents());
            auto image = plat::CGImage::create(width, height, 8, 32, bytesPerRow,
                                               plat::CGColorSpace::deviceRGB(), bgrxBitmapInfo,
                                               bytes, buffer->length());
            if (image == nullptr) {
                plat::fatalError("The read-back image cannot be made");
            }
            if (onCompletion) {
                onCompletion(image);
            }
        });
}

void makeCgImage(const std::shared_ptr<plat::MTLTexture>& texture,
                 const std::shared_ptr<plat::MTLCommandQueue>& commandQueue, std::size_t slice,
                 CgImageCompletion onCompletion) {
    auto commandBuffer = commandQueue->makeCommandBuffer();
    if (commandBuffer == nullptr) {
        plat::fatalError("The read-back command buffer cannot be made");
    }
    _makeCgImage(texture, commandBuffer, slice, std::move(onCompletion));
    // Commit comes last, because Metal accepts no completion handlers after it. The function
    // returns without waiting for the image.
    commandBuffer->commit();
}

void fill(plat::MTLTexture& texture, std::uint8_t r, std::uint8_t g, std::uint8_t b,
          std::uint8_t a) {
    const std::size_t width = texture.width();
    const std::size_t height = texture.height();
    std::vector<std::uint8_t> bytes(width * height * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i] = r;
        bytes[i + 1] = g;
        bytes[i + 2] = b;
        bytes[i + 3] = a;
    }
    // One prepared image serves each slice; a 2 × 2 texture needs 16 bytes in rows of 8.
    for (std::size_t slice = 0; slice < texture.arrayLength(); ++slice) {
        texture.replace(plat::makeRegion2D(0, 0, width, height), 0, slice, bytes.data(), width * 4,
                        width * height * 4);
    }
}

std::vector<std::uint8_t> makeBytesArray(const plat::MTLTexture& texture, std::size_t slice) {
    const std::size_t width = texture.width();
    const std::size_t height = texture.height();
    std::vector<std::uint8_t> bytes(width * height * 4);
    // Reads at once without waiting for the GPU, so work that writes the texture must have
    // finished first. Rows are packed: with width 4, pixel (1, 2) starts at byte (2 × 4 + 1) × 4 =
    // 36.
    texture.getBytes(bytes.data(), width * 4, width * height * 4,
                     plat::makeRegion2D(0, 0, width, height), 0, slice);
    return bytes;
}

} // namespace floxwyn
