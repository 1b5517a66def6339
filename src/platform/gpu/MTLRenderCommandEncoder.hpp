#pragma once
// Render command encoders: the calls record commands into their command buffer; nothing runs
// until the buffer executes on the GPU thread. Each pass starts with the platform's defaults:
// no culling, clockwise front faces, depth compare always without writes, no blending state
// until a pipeline is set, the whole attachment as viewport, no buffers and no fragment
// textures bound (nothing bound in an earlier pass is visible).
//
// As the platform validates, a pipeline whose colour or depth formats differ from the pass's
// attachments stops the program when it is set.
//
// Winding: front faces are judged on the projected triangle with y up, so a quad that runs
// counter-clockwise seen from +z stays visible with setFrontFacing(.counterClockwise) and
// setCullMode(.back).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gpu/MTLTypes.hpp"

namespace plat::gpu {
struct CopyRecord;
} // namespace plat::gpu

namespace plat {

class MTLBuffer;
class MTLCommandBuffer;
class MTLDepthStencilState;
class MTLRenderPassDescriptor;
class MTLRenderPipelineState;
class MTLTexture;

class MTLRenderCommandEncoder final {
public:
    static constexpr std::size_t maxBufferIndex = 30;
    static constexpr std::size_t maxTextureIndex = 31;

    struct PrivateTag {};
    struct AttachmentFormats {
        std::array<MTLPixelFormat, 8> colours{};
        MTLPixelFormat depth = MTLPixelFormat::invalid;
    };
    MTLRenderCommandEncoder(PrivateTag, std::shared_ptr<MTLCommandBuffer> commandBuffer,
                            AttachmentFormats formats);
    ~MTLRenderCommandEncoder();
    MTLRenderCommandEncoder(const MTLRenderCommandEncoder&) = delete;
    MTLRenderCommandEncoder& operator=(const MTLRenderCommandEncoder&) = delete;

    std::string label;

    void setRenderPipelineState(std::shared_ptr<MTLRenderPipelineState> state);
    void setDepthStencilState(std::shared_ptr<MTLDepthStencilState> state);
    void setFrontFacing(MTLWinding winding);
    void setCullMode(MTLCullMode mode);

    void setVertexBuffer(std::shared_ptr<MTLBuffer> buffer, std::size_t offset, std::size_t index);
    void setVertexBufferOffset(std::size_t offset, std::size_t index);
    // The bytes are copied now (into the command buffer, then the GPU's upload ring).
    void setVertexBytes(const void* bytes, std::size_t length, std::size_t index);
    void setFragmentTexture(std::shared_ptr<MTLTexture> texture, std::size_t index);

    void drawPrimitives(MTLPrimitiveType type, std::size_t vertexStart, std::size_t vertexCount,
                        std::size_t instanceCount = 1);

    void endEncoding();

private:
    void checkOpen(const char* call) const;

    std::shared_ptr<MTLCommandBuffer> commandBuffer_;
    AttachmentFormats formats_;
    bool ended_ = false;
    bool hasPipeline_ = false;
    // Lengths of the buffers bound by setVertexBuffer, for checking offsets while encoding.
    std::array<std::optional<std::size_t>, maxBufferIndex + 1> boundLength_{};
};

class MTLBlitCommandEncoder final {
public:
    struct PrivateTag {};
    MTLBlitCommandEncoder(PrivateTag, std::shared_ptr<MTLCommandBuffer> commandBuffer);
    ~MTLBlitCommandEncoder();
    MTLBlitCommandEncoder(const MTLBlitCommandEncoder&) = delete;
    MTLBlitCommandEncoder& operator=(const MTLBlitCommandEncoder&) = delete;

    // Pixels of one slice and level into a buffer, rows of destinationBytesPerRow bytes, top
    // row first; bytes per image is unused for one 2-D slice (0 is accepted). A region outside
    // the texture or a copy past the buffer's end stops the program.
    void copy(std::shared_ptr<MTLTexture> sourceTexture, std::size_t sourceSlice,
              std::size_t sourceLevel, MTLOrigin sourceOrigin, MTLSize sourceSize,
              std::shared_ptr<MTLBuffer> destinationBuffer, std::size_t destinationOffset,
              std::size_t destinationBytesPerRow, std::size_t destinationBytesPerImage);
    // A region of one slice and level of a texture into another texture of the same pixel
    // format, texel for texel, at the destination's origin (the textures may be the same, not
    // the regions). A region outside either texture or formats that differ stop the program.
    void copy(std::shared_ptr<MTLTexture> sourceTexture, std::size_t sourceSlice,
              std::size_t sourceLevel, MTLOrigin sourceOrigin, MTLSize sourceSize,
              std::shared_ptr<MTLTexture> destinationTexture, std::size_t destinationSlice,
              std::size_t destinationLevel, MTLOrigin destinationOrigin);
    // Nothing to do in this layer: GPU writes into buffers land in their CPU bytes, and texture
    // reads always come from the GPU. They exist for the callers' sake.
    void synchronize(const std::shared_ptr<MTLTexture>& resource);
    void synchronize(const std::shared_ptr<MTLBuffer>& resource);

    void endEncoding();

private:
    void checkOpen(const char* call) const;
    // Queues a copy whose source fields are set from these; the buffer holds both ends.
    void enqueueCopy(gpu::CopyRecord record, std::shared_ptr<MTLTexture> source, std::size_t slice,
                     std::size_t level, MTLOrigin origin, MTLSize size,
                     std::shared_ptr<const void> destination);

    std::shared_ptr<MTLCommandBuffer> commandBuffer_;
    bool ended_ = false;
};

} // namespace plat
