#include "platform/gpu/MTLRenderCommandEncoder.hpp"

#include <epoxy/gl.h>

#include <cstring>
#include <vector>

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

namespace gpu {

// The state of one pass while it executes on the GPU thread.
struct RenderPassExecution {
    gpu::GpuWorker* worker = nullptr;
    std::shared_ptr<MTLRenderPassDescriptor> descriptor;
    GLuint framebuffer = 0;
    bool usable = false;
    bool hasDepth = false;
    struct Binding {
        std::shared_ptr<MTLBuffer> buffer;
        GLuint name = 0;
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    std::array<Binding, MTLRenderCommandEncoder::maxBufferIndex + 1> bindings;
};

} // namespace gpu

namespace {

const Logger& encoderLog() {
    static const Logger log("org.floxwyn.platform", "gpu");
    return log;
}

// Under glClipControl(GL_UPPER_LEFT) GL reverses its facing rule along with y, so GL's winding
// names already describe the triangle as projected with y up.
GLenum glWinding(MTLWinding winding) {
    return winding == MTLWinding::counterClockwise ? GL_CCW : GL_CW;
}

GLenum glCompare(MTLCompareFunction function) {
    switch (function) {
    case MTLCompareFunction::never:
        return GL_NEVER;
    case MTLCompareFunction::less:
        return GL_LESS;
    case MTLCompareFunction::equal:
        return GL_EQUAL;
    case MTLCompareFunction::lessEqual:
        return GL_LEQUAL;
    case MTLCompareFunction::greater:
        return GL_GREATER;
    case MTLCompareFunction::notEqual:
        return GL_NOTEQUAL;
    case MTLCompareFunction::greaterEqual:
        return GL_GEQUAL;
    case MTLCompareFunction::always:
        break;
    }
    return GL_ALWAYS;
}

GLenum glBlendFactor(MTLBlendFactor factor) {
    switch (factor) {
    case MTLBlendFactor::zero:
        return GL_ZERO;
    case MTLBlendFactor::one:
        return GL_ONE;
    case MTLBlendFactor::sourceColor:
        return GL_SRC_COLOR;
    case MTLBlendFactor::oneMinusSourceColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case MTLBlendFactor::sourceAlpha:
        return GL_SRC_ALPHA;
    case MTLBlendFactor::oneMinusSourceAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case MTLBlendFactor::destinationColor:
        return GL_DST_COLOR;
    case MTLBlendFactor::oneMinusDestinationColor:
        return GL_ONE_MINUS_DST_COLOR;
    case MTLBlendFactor::destinationAlpha:
        return GL_DST_ALPHA;
    case MTLBlendFactor::oneMinusDestinationAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    }
    return GL_ONE;
}

GLenum glBlendOperation(MTLBlendOperation operation) {
    switch (operation) {
    case MTLBlendOperation::subtract:
        return GL_FUNC_SUBTRACT;
    case MTLBlendOperation::reverseSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case MTLBlendOperation::min:
        return GL_MIN;
    case MTLBlendOperation::max:
        return GL_MAX;
    case MTLBlendOperation::add:
        break;
    }
    return GL_FUNC_ADD;
}

GLenum glPrimitive(MTLPrimitiveType type) {
    switch (type) {
    case MTLPrimitiveType::point:
        return GL_POINTS;
    case MTLPrimitiveType::line:
        return GL_LINES;
    case MTLPrimitiveType::lineStrip:
        return GL_LINE_STRIP;
    case MTLPrimitiveType::triangleStrip:
        return GL_TRIANGLE_STRIP;
    case MTLPrimitiveType::triangle:
        break;
    }
    return GL_TRIANGLES;
}

void attach(GLuint framebuffer, GLenum attachment, MTLTexture& texture, std::size_t level,
            std::size_t slice) {
    if (texture.textureType() == MTLTextureType::type2DArray) {
        glNamedFramebufferTextureLayer(framebuffer, attachment, texture.gpuName(),
                                       static_cast<GLint>(level), static_cast<GLint>(slice));
    } else {
        glNamedFramebufferTexture(framebuffer, attachment, texture.gpuName(),
                                  static_cast<GLint>(level));
    }
}

void beginPass(gpu::RenderPassExecution& pass) {
    MTLRenderPassDescriptor& descriptor = *pass.descriptor;
    glCreateFramebuffers(1, &pass.framebuffer);
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<GLenum> drawBuffers;
    for (std::size_t i = 0; i < descriptor.colorAttachments.size(); ++i) {
        const auto& colour = descriptor.colorAttachments[i];
        if (colour.texture == nullptr) {
            drawBuffers.push_back(GL_NONE);
            continue;
        }
        attach(pass.framebuffer, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), *colour.texture,
               colour.level, colour.slice);
        drawBuffers.push_back(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
        width = std::max<std::size_t>(colour.texture->width() >> colour.level, 1);
        height = std::max<std::size_t>(colour.texture->height() >> colour.level, 1);
    }
    while (!drawBuffers.empty() && drawBuffers.back() == GL_NONE) {
        drawBuffers.pop_back();
    }
    glNamedFramebufferDrawBuffers(pass.framebuffer, static_cast<GLsizei>(drawBuffers.size()),
                                  drawBuffers.data());
    const auto& depth = descriptor.depthAttachment;
    pass.hasDepth = depth.texture != nullptr;
    if (pass.hasDepth) {
        attach(pass.framebuffer, GL_DEPTH_ATTACHMENT, *depth.texture, depth.level, depth.slice);
        width = std::max<std::size_t>(depth.texture->width() >> depth.level, 1);
        height = std::max<std::size_t>(depth.texture->height() >> depth.level, 1);
    }
    const GLenum status = glCheckNamedFramebufferStatus(pass.framebuffer, GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        encoderLog().error("Render pass skipped: framebuffer incomplete (0x%04X)",
                           static_cast<unsigned>(status));
        return;
    }
    pass.usable = true;
    glBindFramebuffer(GL_FRAMEBUFFER, pass.framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    for (std::size_t i = 0; i < descriptor.colorAttachments.size(); ++i) {
        const auto& colour = descriptor.colorAttachments[i];
        if (colour.texture != nullptr && colour.loadAction == MTLLoadAction::clear) {
            const GLfloat rgba[4] = {static_cast<GLfloat>(colour.clearColor.red),
                                     static_cast<GLfloat>(colour.clearColor.green),
                                     static_cast<GLfloat>(colour.clearColor.blue),
                                     static_cast<GLfloat>(colour.clearColor.alpha)};
            glClearNamedFramebufferfv(pass.framebuffer, GL_COLOR, static_cast<GLint>(i), rgba);
        }
    }
    if (pass.hasDepth && depth.loadAction == MTLLoadAction::clear) {
        glDepthMask(GL_TRUE);
        const auto clearDepth = static_cast<GLfloat>(depth.clearDepth);
        glClearNamedFramebufferfv(pass.framebuffer, GL_DEPTH, 0, &clearDepth);
    }
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glFrontFace(glWinding(MTLWinding::clockwise));
    if (pass.hasDepth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_ALWAYS);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glBindVertexArray(pass.worker->emptyVertexArray());
    glUseProgram(0);
}

void endPass(gpu::RenderPassExecution& pass) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &pass.framebuffer);
    pass.framebuffer = 0;
    for (std::size_t i = 0; i < pass.bindings.size(); ++i) {
        if (pass.bindings[i].name != 0) {
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(i), 0);
        }
        pass.bindings[i] = {};
    }
    pass.descriptor.reset();
}

// Binds a range of a GL buffer at a storage binding; a start GL cannot bind directly (off the
// device's alignment) goes through a scratch copy.
void bindRange(gpu::RenderPassExecution& pass, std::size_t index) {
    auto& binding = pass.bindings[index];
    if (binding.name == 0 || binding.offset >= binding.length) {
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(index), 0);
        return;
    }
    const std::size_t size = binding.length - binding.offset;
    const std::size_t alignment = pass.worker->info().storageBufferOffsetAlignment;
    if (binding.offset % alignment == 0) {
        glBindBufferRange(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(index), binding.name,
                          static_cast<GLintptr>(binding.offset), static_cast<GLsizeiptr>(size));
        return;
    }
    const GLuint scratch = pass.worker->scratchBuffer(64 + index, size);
    glCopyNamedBufferSubData(binding.name, scratch, static_cast<GLintptr>(binding.offset), 0,
                             static_cast<GLsizeiptr>(size));
    glBindBufferRange(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(index), scratch, 0,
                      static_cast<GLsizeiptr>(size));
}

} // namespace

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
    auto snapshot = std::make_shared<MTLRenderPassDescriptor>(*descriptor);
    std::size_t width = 0;
    std::size_t height = 0;
    bool any = false;
    bool sameSize = true;
    const auto consider = [&](const std::shared_ptr<MTLTexture>& texture, std::size_t level) {
        if (texture == nullptr) {
            return;
        }
        const std::size_t w = std::max<std::size_t>(texture->width() >> level, 1);
        const std::size_t h = std::max<std::size_t>(texture->height() >> level, 1);
        if (any && (w != width || h != height)) {
            sameSize = false;
        }
        any = true;
        width = w;
        height = h;
    };
    for (const auto& colour : snapshot->colorAttachments) {
        consider(colour.texture, colour.level);
        if (colour.texture != nullptr) {
            colour.texture->checkRegion(makeRegion2D(0, 0, 0, 0), colour.level, colour.slice,
                                        "render pass colour attachment");
            if (isDepthFormat(colour.texture->pixelFormat())) {
                encoderLog().error("Render pass refused: a depth texture as colour attachment");
                return nullptr;
            }
        }
    }
    consider(snapshot->depthAttachment.texture, snapshot->depthAttachment.level);
    if (const auto& depth = snapshot->depthAttachment.texture; depth != nullptr) {
        depth->checkRegion(makeRegion2D(0, 0, 0, 0), snapshot->depthAttachment.level,
                           snapshot->depthAttachment.slice, "render pass depth attachment");
        if (!isDepthFormat(depth->pixelFormat())) {
            encoderLog().error("Render pass refused: a colour texture as depth attachment");
            return nullptr;
        }
    }
    if (!any || !sameSize) {
        encoderLog().error("Render pass refused: %{public}s",
                           !any ? "no attachment" : "attachments of different sizes");
        return nullptr;
    }
    auto pass = std::make_shared<gpu::RenderPassExecution>();
    pass->worker = &device()->worker();
    pass->descriptor = std::move(snapshot);
    encoderOpen_ = true;
    record([pass] { beginPass(*pass); });
    return std::make_shared<MTLRenderCommandEncoder>(MTLRenderCommandEncoder::PrivateTag{},
                                                     shared_from_this(), std::move(pass));
}

MTLRenderCommandEncoder::MTLRenderCommandEncoder(PrivateTag,
                                                 std::shared_ptr<MTLCommandBuffer> commandBuffer,
                                                 std::shared_ptr<gpu::RenderPassExecution> pass)
    : commandBuffer_(std::move(commandBuffer))
    , pass_(std::move(pass)) {}

MTLRenderCommandEncoder::~MTLRenderCommandEncoder() = default;

void MTLRenderCommandEncoder::checkOpen(const char* call) const {
    precondition(!ended_, format("%s after endEncoding", call));
}

void MTLRenderCommandEncoder::setRenderPipelineState(
    std::shared_ptr<MTLRenderPipelineState> state) {
    checkOpen("setRenderPipelineState");
    precondition(state != nullptr, "setRenderPipelineState without a state");
    hasPipeline_ = true;
    commandBuffer_->record([pass = pass_, state = std::move(state)] {
        if (!pass->usable) {
            return;
        }
        glUseProgram(state->gpuProgram());
        const auto& colour = state->descriptor().colorAttachments[0];
        if (colour.isBlendingEnabled) {
            glEnable(GL_BLEND);
            glBlendEquationSeparate(glBlendOperation(colour.rgbBlendOperation),
                                    glBlendOperation(colour.alphaBlendOperation));
            glBlendFuncSeparate(glBlendFactor(colour.sourceRGBBlendFactor),
                                glBlendFactor(colour.destinationRGBBlendFactor),
                                glBlendFactor(colour.sourceAlphaBlendFactor),
                                glBlendFactor(colour.destinationAlphaBlendFactor));
        } else {
            glDisable(GL_BLEND);
        }
    });
}

void MTLRenderCommandEncoder::setDepthStencilState(std::shared_ptr<MTLDepthStencilState> state) {
    checkOpen("setDepthStencilState");
    precondition(state != nullptr, "setDepthStencilState without a state");
    commandBuffer_->record([pass = pass_, state = std::move(state)] {
        if (!pass->usable || !pass->hasDepth) {
            return;
        }
        glDepthFunc(glCompare(state->depthCompareFunction()));
        glDepthMask(state->isDepthWriteEnabled() ? GL_TRUE : GL_FALSE);
    });
}

void MTLRenderCommandEncoder::setFrontFacing(MTLWinding winding) {
    checkOpen("setFrontFacing");
    commandBuffer_->record([pass = pass_, winding] {
        if (pass->usable) {
            glFrontFace(glWinding(winding));
        }
    });
}

void MTLRenderCommandEncoder::setCullMode(MTLCullMode mode) {
    checkOpen("setCullMode");
    commandBuffer_->record([pass = pass_, mode] {
        if (!pass->usable) {
            return;
        }
        if (mode == MTLCullMode::none) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(mode == MTLCullMode::front ? GL_FRONT : GL_BACK);
        }
    });
}

void MTLRenderCommandEncoder::setVertexBuffer(std::shared_ptr<MTLBuffer> buffer, std::size_t offset,
                                              std::size_t index) {
    checkOpen("setVertexBuffer");
    precondition(index <= maxBufferIndex, "setVertexBuffer: buffer index out of range");
    precondition(buffer == nullptr || offset <= buffer->length(),
                 "setVertexBuffer: offset past the buffer's end");
    boundLength_[index] =
        buffer != nullptr ? std::optional<std::size_t>(buffer->length()) : std::nullopt;
    commandBuffer_->record([pass = pass_, buffer = std::move(buffer), offset, index] {
        if (!pass->usable) {
            return;
        }
        auto& binding = pass->bindings[index];
        binding.buffer = buffer;
        binding.name = buffer != nullptr ? buffer->gpuSynchronizedName() : 0;
        binding.offset = offset;
        binding.length = buffer != nullptr ? buffer->length() : 0;
        bindRange(*pass, index);
    });
}

void MTLRenderCommandEncoder::setVertexBufferOffset(std::size_t offset, std::size_t index) {
    checkOpen("setVertexBufferOffset");
    precondition(index <= maxBufferIndex, "setVertexBufferOffset: buffer index out of range");
    precondition(boundLength_[index].has_value(), "setVertexBufferOffset: no buffer at that index");
    precondition(offset <= *boundLength_[index], "setVertexBufferOffset: past the buffer's end");
    commandBuffer_->record([pass = pass_, offset, index] {
        if (!pass->usable) {
            return;
        }
        auto& binding = pass->bindings[index];
        binding.offset = offset;
        bindRange(*pass, index);
    });
}

void MTLRenderCommandEncoder::setVertexBytes(const void* bytes, std::size_t length,
                                             std::size_t index) {
    checkOpen("setVertexBytes");
    precondition(index <= maxBufferIndex, "setVertexBytes: buffer index out of range");
    precondition(length > 0 && bytes != nullptr, "setVertexBytes without bytes");
    boundLength_[index].reset();
    std::vector<std::uint8_t> copy(static_cast<const std::uint8_t*>(bytes),
                                   static_cast<const std::uint8_t*>(bytes) + length);
    commandBuffer_->record([pass = pass_, copy = std::move(copy), index] {
        if (!pass->usable) {
            return;
        }
        const GLuint scratch = pass->worker->scratchBuffer(index, copy.size());
        glNamedBufferSubData(scratch, 0, static_cast<GLsizeiptr>(copy.size()), copy.data());
        auto& binding = pass->bindings[index];
        binding.buffer.reset();
        binding.name = scratch;
        binding.offset = 0;
        binding.length = copy.size();
        bindRange(*pass, index);
    });
}

void MTLRenderCommandEncoder::setFragmentTexture(std::shared_ptr<MTLTexture> texture,
                                                 std::size_t index) {
    checkOpen("setFragmentTexture");
    precondition(index <= maxTextureIndex, "setFragmentTexture: texture index out of range");
    commandBuffer_->record([pass = pass_, texture = std::move(texture), index] {
        if (!pass->usable) {
            return;
        }
        const auto unit = static_cast<GLuint>(index);
        glBindTextureUnit(unit, texture != nullptr ? texture->gpuName() : 0);
        glBindSampler(unit, pass->worker->linearSampler());
    });
}

void MTLRenderCommandEncoder::drawPrimitives(MTLPrimitiveType type, std::size_t vertexStart,
                                             std::size_t vertexCount, std::size_t instanceCount) {
    checkOpen("drawPrimitives");
    precondition(hasPipeline_, "drawPrimitives without a render pipeline state");
    if (vertexCount == 0 || instanceCount == 0) {
        return;
    }
    commandBuffer_->record([pass = pass_, type, vertexStart, vertexCount, instanceCount] {
        if (!pass->usable) {
            return;
        }
        glDrawArraysInstanced(glPrimitive(type), static_cast<GLint>(vertexStart),
                              static_cast<GLsizei>(vertexCount),
                              static_cast<GLsizei>(instanceCount));
    });
}

void MTLRenderCommandEncoder::endEncoding() {
    checkOpen("endEncoding");
    ended_ = true;
    commandBuffer_->record([pass = pass_] {
        if (pass->framebuffer != 0) {
            endPass(*pass);
        }
    });
    commandBuffer_->encoderEnded();
}

} // namespace plat
