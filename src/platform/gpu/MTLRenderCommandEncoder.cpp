/*
 * Records render passes as a flat list of commands in the command buffer's arena; the recording
 * itself makes no GL calls. makeRenderCommandEncoder() checks the descriptor, stores a pass record
 * with a beginPass command and returns an encoder, whose setters and draws append to the same
 * arena until endEncoding() appends endPass. Commands carry raw pointers, so the objects behind
 * them are also put in the arena's retained list. Breaches of the calling rules go to precondition
 * or fatalError at the call that made them, while an unusable pass descriptor gives nullptr.
 */
#include "platform/gpu/MTLRenderCommandEncoder.hpp"

#include <cstring>

#include "platform/gpu/CommandArena.hpp"
#include "platform/gpu/GpuWorker.hpp"
#include "platform/gpu/MTLBuffer.hpp"
#include "platform/gpu/MTLCommandQueue.hpp"
#include "platform/gpu/MTLDevice.hpp"
#include "platform/gpu/MTLRenderPassDescriptor.hpp"
#include "platform/gpu/MTLRenderPipelineState.hpp"
#include "platform/gpu/MTLTexture.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat {

namespace {

const Logger& encoderLog() {
    static const Logger log("org.floxwyn.platform", "gpu");
    return log;
}

// Names used in the mismatch messages. There is no default case, so a compiler that checks enum
// switches can point out a format added without a name.
const char* formatName(MTLPixelFormat format) {
    switch (format) {
    case MTLPixelFormat::invalid:
        return "none";
    case MTLPixelFormat::rgba8Unorm:
        return "rgba8Unorm";
    case MTLPixelFormat::bgra8Unorm:
        return "bgra8Unorm";
    case MTLPixelFormat::depth32Float:
        return "depth32Float";
    }
    return "unknown";
}

} // namespace

// The refusals return before the arena is touched or encoderOpen_ is set: after a nullptr the
// command buffer is as it was, and another encoder may be asked for. A null descriptor is refused
// without a log line, the other cases with one.
std::shared_ptr<MTLRenderCommandEncoder> MTLCommandBuffer::makeRenderCommandEncoder(
    const std::shared_ptr<MTLRenderPassDescriptor>& descriptor) {
    precondition(!encoderOpen_, "makeRenderCommandEncoder while another encoder is open");
    precondition(status() == MTLCommandBufferStatus::notEnqueued,
                 "makeRenderCommandEncoder after commit");
    if (descriptor == nullptr) {
        return nullptr;
    }
    // The pass keeps the attachments as they are now; later changes to the descriptor do not
    // reach it.
    gpu::PassRecord pass;
    MTLRenderCommandEncoder::AttachmentFormats formats;
    std::size_t width = 0;
    std::size_t height = 0;
    bool any = false;
    bool sameSize = true;
    // Takes the size of the attached mip level, at least 1: a width of 300 is 75 at level 2, and
    // at level 9 the shift gives 0, which becomes 1. Width and height move on to the latest
    // attachment, but a mismatch stays noted in sameSize.
    const auto consider = [&](const std::shared_ptr<MTLTexture>& texture, std::size_t level) {
        const std::size_t w = std::max<std::size_t>(texture->width() >> level, 1);
        const std::size_t h = std::max<std::size_t>(texture->height() >> level, 1);
        if (any && (w != width || h != height)) {
            sameSize = false;
        }
        any = true;
        width = w;
        height = h;
    };
    // Attachments keep their index, gaps included, because setRenderPipelineState() later compares
    // formats index by index.
    for (std::size_t i = 0; i < gpu::PassRecord::maxColours; ++i) {
        const auto& colour = descriptor->colorAttachments[i];
        if (colour.texture == nullptr) {
            continue;
        }
        consider(colour.texture, colour.level);
        colour.texture->checkRegion(makeRegion2D(0, 0, 0, 0), colour.level, colour.slice,
                                    "render pass colour attachment");
        if (isDepthFormat(colour.texture->pixelFormat())) {
            encoderLog().error("Render pass refused: a depth texture as colour attachment");
            return nullptr;
        }
        pass.colours[i] = gpu::PassAttachment{colour.texture.get(), colour.level,      colour.slice,
                                              colour.loadAction,    colour.clearColor, 1.0};
        formats.colours[i] = colour.texture->pixelFormat();
    }
    if (const auto& depth = descriptor->depthAttachment; depth.texture != nullptr) {
        consider(depth.texture, depth.level);
        depth.texture->checkRegion(makeRegion2D(0, 0, 0, 0), depth.level, depth.slice,
                                   "render pass depth attachment");
        if (!isDepthFormat(depth.texture->pixelFormat())) {
            encoderLog().error("Render pass refused: a colour texture as depth attachment");
            return nullptr;
        }
        pass.depth = gpu::PassAttachment{depth.texture.get(), depth.level, depth.slice,
                                         depth.loadAction,    {},          depth.clearDepth};
        formats.depth = depth.texture->pixelFormat();
    }
    if (!any || !sameSize) {
        encoderLog().error("Render pass refused: %{public}s",
                           !any ? "no attachment" : "attachments of different sizes");
        return nullptr;
    }
    pass.width = width;
    pass.height = height;
    // The pass record holds plain texture pointers. These shared references keep the textures
    // alive for as long as the arena holds them, even if the caller drops the descriptor right
    // after this call.
    gpu::CommandArena& a = arena();
    for (const auto& colour : descriptor->colorAttachments) {
        if (colour.texture != nullptr) {
            a.retained.push_back(colour.texture);
        }
    }
    if (descriptor->depthAttachment.texture != nullptr) {
        a.retained.push_back(descriptor->depthAttachment.texture);
    }
    a.passes.push_back(pass);
    // The command names its pass by position in passes, 0 for the first, which stays right as more
    // passes are added.
    a.commands.push_back(
        gpu::Command{gpu::Op::beginPass, static_cast<std::uint32_t>(a.passes.size() - 1)});
    encoderOpen_ = true;
    return std::make_shared<MTLRenderCommandEncoder>(MTLRenderCommandEncoder::PrivateTag{},
                                                     shared_from_this(), formats);
}

MTLRenderCommandEncoder::MTLRenderCommandEncoder(PrivateTag,
                                                 std::shared_ptr<MTLCommandBuffer> commandBuffer,
                                                 AttachmentFormats formats)
    : commandBuffer_(std::move(commandBuffer))
    , formats_(formats) {}

// Records nothing: dropping an encoder does not end its pass, so endEncoding() has to be called
// explicitly.
MTLRenderCommandEncoder::~MTLRenderCommandEncoder() = default;

void MTLRenderCommandEncoder::checkOpen(const char* call) const {
    // Every encoder call passes here: the message is only made for the stop.
    if (ended_) [[unlikely]] {
        preconditionFailure(format("%s after endEncoding", call));
    }
}

// The pipeline must match the pass in every colour slot and in depth, including slots the pass
// leaves without a texture. A bgra8Unorm pipeline in an rgba8Unorm pass stops here with both names
// in the message, before any command is recorded.
void MTLRenderCommandEncoder::setRenderPipelineState(
    std::shared_ptr<MTLRenderPipelineState> state) {
    checkOpen("setRenderPipelineState");
    precondition(state != nullptr, "setRenderPipelineState without a state");
    const MTLRenderPipelineDescriptor& d = state->descriptor();
    for (std::size_t i = 0; i < formats_.colours.size(); ++i) {
        const MTLPixelFormat wanted = d.colorAttachments[i].pixelFormat;
        if (wanted != formats_.colours[i]) {
            fatalError(format("setRenderPipelineState: the pipeline's colour attachment %zu is "
                              "%s, the pass's is %s",
                              i, formatName(wanted), formatName(formats_.colours[i])));
        }
    }
    if (d.depthAttachmentPixelFormat != formats_.depth) {
        fatalError(format("setRenderPipelineState: the pipeline's depth attachment is %s, the "
                          "pass's is %s",
                          formatName(d.depthAttachmentPixelFormat), formatName(formats_.depth)));
    }
    hasPipeline_ = true;
    gpu::CommandArena& a = commandBuffer_->arena();
    // The command takes the raw pointer before the next line moves the shared pointer away; in the
    // other order it would record null.
    a.commands.push_back(gpu::Command{gpu::Op::setPipeline, 0, 0, 0, 0, state.get()});
    a.retained.push_back(std::move(state));
}

void MTLRenderCommandEncoder::setDepthStencilState(std::shared_ptr<MTLDepthStencilState> state) {
    checkOpen("setDepthStencilState");
    precondition(state != nullptr, "setDepthStencilState without a state");
    gpu::CommandArena& a = commandBuffer_->arena();
    a.commands.push_back(gpu::Command{gpu::Op::setDepthStencil, 0, 0, 0, 0, state.get()});
    a.retained.push_back(std::move(state));
}

void MTLRenderCommandEncoder::setFrontFacing(MTLWinding winding) {
    checkOpen("setFrontFacing");
    commandBuffer_->arena().commands.push_back(
        gpu::Command{gpu::Op::setFrontFacing, static_cast<std::uint32_t>(winding)});
}

void MTLRenderCommandEncoder::setCullMode(MTLCullMode mode) {
    checkOpen("setCullMode");
    commandBuffer_->arena().commands.push_back(
        gpu::Command{gpu::Op::setCullMode, static_cast<std::uint32_t>(mode)});
}

// A null buffer is recorded too, with its offset unchecked, and clears the slot. An offset equal
// to the buffer's length is accepted, one byte more is not. The length is kept in boundLength_ so
// that setVertexBufferOffset() can check later offsets without the buffer.
void MTLRenderCommandEncoder::setVertexBuffer(std::shared_ptr<MTLBuffer> buffer, std::size_t offset,
                                              std::size_t index) {
    checkOpen("setVertexBuffer");
    precondition(index <= maxBufferIndex, "setVertexBuffer: buffer index out of range");
    precondition(buffer == nullptr || offset <= buffer->length(),
                 "setVertexBuffer: offset past the buffer's end");
    gpu::CommandArena& a = commandBuffer_->arena();
    boundLength_[index] =
        buffer != nullptr ? std::optional<std::size_t>(buffer->length()) : std::nullopt;
    a.commands.push_back(gpu::Command{gpu::Op::setBuffer, static_cast<std::uint32_t>(index), offset,
                                      0, 0, buffer.get()});
    if (buffer != nullptr) {
        a.retained.push_back(std::move(buffer));
    }
}

// Moves the offset of the buffer last set at this index. It needs a preceding setVertexBuffer()
// with a real buffer there: a null buffer or setVertexBytes() empties boundLength_, and the call
// then fails its precondition.
void MTLRenderCommandEncoder::setVertexBufferOffset(std::size_t offset, std::size_t index) {
    checkOpen("setVertexBufferOffset");
    precondition(index <= maxBufferIndex, "setVertexBufferOffset: buffer index out of range");
    precondition(boundLength_[index].has_value(), "setVertexBufferOffset: no buffer at that index");
    precondition(offset <= *boundLength_[index], "setVertexBufferOffset: past the buffer's end");
    commandBuffer_->arena().commands.push_back(
        gpu::Command{gpu::Op::setBufferOffset, static_cast<std::uint32_t>(index), offset});
}

void MTLRenderCommandEncoder::setVertexBytes(const void* bytes, std::size_t length,
                                             std::size_t index) {
    checkOpen("setVertexBytes");
    precondition(index <= maxBufferIndex, "setVertexBytes: buffer index out of range");
    precondition(length > 0 && bytes != nullptr, "setVertexBytes without bytes");
    // The slot no longer holds a buffer, so an offset change must not be checked against the
    // length of the one bound before.
    boundLength_[index].reset();
    gpu::CommandArena& a = commandBuffer_->arena();
    // Each entry starts where a storage binding may start.
    const std::size_t alignment = std::max<std::size_t>(
        commandBuffer_->device()->worker().info().storageBufferOffsetAlignment, 16);
    // Rounds the end of the stored bytes up to the alignment: with 300 bytes stored and an
    // alignment of 256, (300 + 255) / 256 * 256 gives 512. With 512 bytes stored it stays 512.
    const std::size_t start = (a.bytes.size() + alignment - 1) / alignment * alignment;
    a.bytes.resize(start + length);
    std::memcpy(a.bytes.data() + start, bytes, length);
    // Records the position in the arena's bytes, not an address, since a later resize may move
    // them. The data is already copied, so the caller may reuse its memory at once.
    a.commands.push_back(
        gpu::Command{gpu::Op::setBytes, static_cast<std::uint32_t>(index), start, length});
}

// A null texture is still recorded, so that the index is cleared for later draws; only a real one
// needs retaining.
void MTLRenderCommandEncoder::setFragmentTexture(std::shared_ptr<MTLTexture> texture,
                                                 std::size_t index) {
    checkOpen("setFragmentTexture");
    precondition(index <= maxTextureIndex, "setFragmentTexture: texture index out of range");
    gpu::CommandArena& a = commandBuffer_->arena();
    a.commands.push_back(gpu::Command{gpu::Op::setTexture, static_cast<std::uint32_t>(index), 0, 0,
                                      0, texture.get()});
    if (texture != nullptr) {
        a.retained.push_back(std::move(texture));
    }
}

// The pipeline check comes before the test for an empty draw, so even a draw of 0 vertices needs a
// pipeline. Empty draws add neither a command nor to drawCount, which belongs to the arena and so
// runs on across the passes recorded in it.
void MTLRenderCommandEncoder::drawPrimitives(MTLPrimitiveType type, std::size_t vertexStart,
                                             std::size_t vertexCount, std::size_t instanceCount) {
    checkOpen("drawPrimitives");
    precondition(hasPipeline_, "drawPrimitives without a render pipeline state");
    if (vertexCount == 0 || instanceCount == 0) {
        return;
    }
    gpu::CommandArena& a = commandBuffer_->arena();
    ++a.drawCount;
    a.commands.push_back(gpu::Command{gpu::Op::draw, static_cast<std::uint32_t>(type), vertexStart,
                                      vertexCount, instanceCount});
}

// Closes the encoder for good: a second endEncoding(), like any later setter or draw, is stopped
// by checkOpen(). The endPass command is in the arena before the command buffer is told, so it
// precedes whatever is recorded next.
void MTLRenderCommandEncoder::endEncoding() {
    checkOpen("endEncoding");
    ended_ = true;
    commandBuffer_->arena().commands.push_back(gpu::Command{gpu::Op::endPass});
    commandBuffer_->encoderEnded();
}

} // namespace plat
