/*
 * Records copies out of textures into the arena of a command buffer, without issuing GL work here.
 * makeBlitCommandEncoder marks the command buffer as having an open encoder, and endEncoding lifts
 * that mark so that commit is allowed again. In between, both copy methods check their arguments
 * in full and pass a half-filled record to enqueueCopy, which completes it and appends it together
 * with its command and the references that keep the resources alive. The commands run later, when
 * the GPU thread executes the committed buffer.
 */
#include "platform/gpu/CommandArena.hpp"
#include "platform/gpu/MTLBuffer.hpp"
#include "platform/gpu/MTLCommandQueue.hpp"
#include "platform/gpu/MTLRenderCommandEncoder.hpp"
#include "platform/gpu/MTLTexture.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat {

std::shared_ptr<MTLBlitCommandEncoder> MTLCommandBuffer::makeBlitCommandEncoder() {
    precondition(!encoderOpen_, "makeBlitCommandEncoder while another encoder is open");
    precondition(status() == MTLCommandBufferStatus::notEnqueued,
                 "makeBlitCommandEncoder after commit");
    // Stays set until encoderEnded; an encoder dropped without endEncoding does not clear it, so
    // commit would then stop the program.
    encoderOpen_ = true;
    // The encoder shares ownership of the command buffer, so the arena it records into cannot go
    // away under it.
    return std::make_shared<MTLBlitCommandEncoder>(MTLBlitCommandEncoder::PrivateTag{},
                                                   shared_from_this());
}

MTLBlitCommandEncoder::MTLBlitCommandEncoder(PrivateTag,
                                             std::shared_ptr<MTLCommandBuffer> commandBuffer)
    : commandBuffer_(std::move(commandBuffer)) {}

MTLBlitCommandEncoder::~MTLBlitCommandEncoder() = default;

void MTLBlitCommandEncoder::checkOpen(const char* call) const {
    if (ended_) [[unlikely]] {
        preconditionFailure(format("%s after endEncoding", call));
    }
}

void MTLBlitCommandEncoder::copy(std::shared_ptr<MTLTexture> sourceTexture, std::size_t sourceSlice,
                                 std::size_t sourceLevel, MTLOrigin sourceOrigin,
                                 MTLSize sourceSize, std::shared_ptr<MTLBuffer> destinationBuffer,
                                 std::size_t destinationOffset, std::size_t destinationBytesPerRow,
                                 std::size_t destinationBytesPerImage) {
    (void)destinationBytesPerImage;
    checkOpen("copy");
    precondition(sourceTexture != nullptr && destinationBuffer != nullptr,
                 "copy without a texture or a buffer");
    sourceTexture->checkRegion(MTLRegion{sourceOrigin, sourceSize}, sourceLevel, sourceSlice,
                               "copy from texture");
    // The modulo below needs a pixel size above zero; MTLDevice::makeTexture refuses formats for
    // which bytesPerPixel gives 0.
    const std::size_t pixel = bytesPerPixel(sourceTexture->pixelFormat());
    const std::size_t rowBytes = sourceSize.width * pixel;
    precondition(destinationBytesPerRow >= rowBytes && destinationBytesPerRow % pixel == 0,
                 "copy: destinationBytesPerRow shorter than a row or not whole pixels");
    // An empty copy is allowed but records nothing. The return also has to come before the span,
    // where a height of 0 would make height - 1 wrap around.
    if (sourceSize.width == 0 || sourceSize.height == 0) {
        return;
    }
    // The last row needs only its own pixels, not a full stride: 10 pixels of 4 bytes, 3 rows, 64
    // bytes per row give 64 * 2 + 40 = 168 bytes, not 192.
    const std::size_t span = destinationBytesPerRow * (sourceSize.height - 1) + rowBytes;
    // The offset is compared first so that the subtraction cannot wrap; offset + span is never
    // formed, as that sum could overflow.
    precondition(destinationOffset <= destinationBuffer->length() &&
                     span <= destinationBuffer->length() - destinationOffset,
                 "copy: past the end of the destination buffer");
    gpu::CopyRecord record;
    // A plain pointer, taken before the shared_ptr is moved away below; the arena's retained list
    // keeps the buffer alive for it.
    record.buffer = destinationBuffer.get();
    record.offset = destinationOffset;
    record.bytesPerRow = destinationBytesPerRow;
    record.pixel = pixel;
    record.span = span;
    enqueueCopy(record, std::move(sourceTexture), sourceSlice, sourceLevel, sourceOrigin,
                sourceSize, std::move(destinationBuffer));
}

void MTLBlitCommandEncoder::copy(std::shared_ptr<MTLTexture> sourceTexture, std::size_t sourceSlice,
                                 std::size_t sourceLevel, MTLOrigin sourceOrigin,
                                 MTLSize sourceSize, std::shared_ptr<MTLTexture> destinationTexture,
                                 std::size_t destinationSlice, std::size_t destinationLevel,
                                 MTLOrigin destinationOrigin) {
    checkOpen("copy");
    precondition(sourceTexture != nullptr && destinationTexture != nullptr,
                 "copy without a source or a destination texture");
    precondition(sourceTexture->pixelFormat() == destinationTexture->pixelFormat(),
                 "copy between textures of different pixel formats");
    sourceTexture->checkRegion(MTLRegion{sourceOrigin, sourceSize}, sourceLevel, sourceSlice,
                               "copy from texture");
    // One size serves both regions: a copy never scales, and the formats were found equal above.
    destinationTexture->checkRegion(MTLRegion{destinationOrigin, sourceSize}, destinationLevel,
                                    destinationSlice, "copy to texture");
    if (sourceSize.width == 0 || sourceSize.height == 0) {
        return;
    }
    gpu::CopyRecord record;
    record.destinationTexture = destinationTexture.get();
    record.destinationSlice = destinationSlice;
    record.destinationLevel = destinationLevel;
    record.destinationOrigin = destinationOrigin;
    enqueueCopy(record, std::move(sourceTexture), sourceSlice, sourceLevel, sourceOrigin,
                sourceSize, std::move(destinationTexture));
}

// Common end of both copies: fills in the source side of the record. The destination arrives as
// shared_ptr<const void> so that a buffer and a texture can be retained the same way.
void MTLBlitCommandEncoder::enqueueCopy(gpu::CopyRecord record, std::shared_ptr<MTLTexture> source,
                                        std::size_t slice, std::size_t level, MTLOrigin origin,
                                        MTLSize size, std::shared_ptr<const void> destination) {
    record.texture = source.get();
    record.slice = slice;
    record.level = level;
    record.origin = origin;
    record.size = size;
    gpu::CommandArena& arena = commandBuffer_->arena();
    arena.copies.push_back(record);
    // The command carries the index of the record just pushed, so the first copy gets 0. Going
    // through the command list keeps copies in order with whatever else the arena records.
    arena.commands.push_back(
        gpu::Command{gpu::Op::blitCopy, static_cast<std::uint32_t>(arena.copies.size() - 1)});
    arena.retained.push_back(std::move(source));
    // These references must outlast the GPU's use of the raw pointers in the record; a committed
    // buffer gives its arena back only in fenceSignalled.
    arena.retained.push_back(std::move(destination));
}

// Records no command; only the state of the encoder and the argument are checked.
void MTLBlitCommandEncoder::synchronize(const std::shared_ptr<MTLTexture>& resource) {
    checkOpen("synchronize");
    precondition(resource != nullptr, "synchronize without a resource");
}

void MTLBlitCommandEncoder::synchronize(const std::shared_ptr<MTLBuffer>& resource) {
    checkOpen("synchronize");
    precondition(resource != nullptr, "synchronize without a resource");
}

void MTLBlitCommandEncoder::endEncoding() {
    // A second endEncoding stops here, before it could clear the open mark of another encoder made
    // on the same buffer since.
    checkOpen("endEncoding");
    ended_ = true;
    commandBuffer_->encoderEnded();
}

} // namespace plat
