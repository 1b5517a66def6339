// Executes recorded commands on the GPU thread.
//
// Draws whose pipeline reads plat_drawOffsets (MTLLibrary.hpp) see buffers 0-3 bound whole,
// with each draw's offsets in that attribute; a run of such draws that differ only in those
// offsets (setVertexBufferOffset, setVertexBytes) is issued as one glMultiDrawArraysIndirect,
// in the same order, so blending and depth come out as for single draws. Other pipelines get
// every buffer bound as a range from its offset.

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "platform/gpu/CommandArena.hpp"
#include "platform/gpu/GlFormats.hpp"
#include "platform/gpu/GpuWorker.hpp"
#include "platform/gpu/MTLBuffer.hpp"
#include "platform/gpu/MTLRenderCommandEncoder.hpp"
#include "platform/gpu/MTLRenderPipelineState.hpp"
#include "platform/gpu/MTLTexture.hpp"
#include "platform/log/Logger.hpp"

namespace plat::gpu {

// The vectors keep their capacity. Dropping `retained` may destroy the objects the commands point
// to, so the commands must have been executed by then.
void CommandArena::clear() {
    commands.clear();
    bytes.clear();
    passes.clear();
    copies.clear();
    retained.clear();
    drawCount = 0;
}

// Hands out the arena given back last. The lock is released before a new arena is allocated, so an
// empty pool does not hold up giveBack().
std::unique_ptr<CommandArena> ArenaPool::take() {
    {
        std::lock_guard lock(mutex_);
        if (!free_.empty()) {
            auto arena = std::move(free_.back());
            free_.pop_back();
            return arena;
        }
    }
    return std::make_unique<CommandArena>();
}

void ArenaPool::giveBack(std::unique_ptr<CommandArena> arena) {
    // Cleared before locking, because releasing retained objects can run their destructors and
    // take() should not wait for those. When 16 arenas are already kept, this one is destroyed
    // with the parameter.
    arena->clear();
    std::lock_guard lock(mutex_);
    // A few are enough for the frames in flight of several canvases.
    if (free_.size() < 16) {
        free_.push_back(std::move(arena));
    }
}

namespace {

const Logger& executionLog() {
    static const Logger log("org.floxwyn.platform", "gpu");
    return log;
}

// Under glClipControl(GL_UPPER_LEFT) GL reverses its facing rule along with y, so GL's winding
// names already describe the triangle as projected with y up.
GLenum glWinding(MTLWinding winding) {
    return winding == MTLWinding::counterClockwise ? GL_CCW : GL_CW;
}

GLenum glCompare(MTLCompareFunction function) {
    // `always` leaves the switch, so the final return serves both it and a value outside the enum.
    // Without a default label, compilers can warn when a new enumerator is not handled.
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

GLenum glPrimitive(std::uint32_t type) {
    switch (static_cast<MTLPrimitiveType>(type)) {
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

// Slots in use are bits of the 32-bit mask used_, so this count must not go beyond 32.
constexpr std::size_t bindingCount = MTLRenderCommandEncoder::maxBufferIndex + 1;
constexpr std::size_t offsetLanes = 4;
// Has two uses: as an end it asks for the whole buffer, and as the first boundOffset it equals no
// real offset, so the first draw that uses a slot after a pass begins has to bind it.
constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

// The layout GL reads for an indirect array draw, so order and size are fixed. baseInstance holds
// the draw's place in the batch: an instanced attribute is fetched starting at that index, which
// leads draw k to the k-th Lanes record.
struct DrawIndirect {
    GLuint count;
    GLuint instanceCount;
    GLuint first;
    GLuint baseInstance;
};
static_assert(sizeof(DrawIndirect) == 16);

using Lanes = std::array<GLuint, offsetLanes>;

// name, offset and end say what the encoder asked for, the bound fields what bind() last put in
// place. Buffer commands change only the former; draw() compares the two, so settings overwritten
// before a draw cost no binding call.
struct Binding {
    GLuint name = 0;
    std::size_t offset = 0;
    std::size_t end = 0; // the end of the bound data
    // What GL has at this binding.
    GLuint boundName = 0;
    std::size_t boundOffset = none;
    std::size_t boundEnd = 0;
};

// Runs one command buffer. Pipeline, depth, culling and texture commands change GL at once, while
// buffer commands are only noted until a draw needs them. One rule holds throughout: waiting draws
// are flushed before any GL state they depend on changes.
class Executor {
public:
    Executor(GpuWorker& worker, CommandArena& arena)
        : worker_(worker)
        , arena_(arena)
        , alignment_(std::max<std::size_t>(worker.info().storageBufferOffsetAlignment, 16)) {}

    void run() {
        // Every span this buffer takes from the ring, with room for alignment: the bytes, and
        // the offsets and indirect records of coalesced draws.
        const std::size_t slack = alignment_ + 16;
        // The 32 is one Lanes plus one DrawIndirect, and each draw gets its own slack because in
        // the worst case many small batches each need padding. With an alignment of 256, 1000
        // bytes and 10 draws: slack is 272, so 1000 + 272 + 10 * 304 = 4312, plus copyBudget.
        worker_.reserveRing(arena_.bytes.size() + slack + arena_.drawCount * (32 + slack) +
                            copyBudget);
        if (!arena_.bytes.empty()) {
            // The block starts at a multiple of alignment_, so an entry aligned within the arena's
            // bytes is aligned in the ring's buffer too.
            bytesBlock_ = worker_.allocateRing(arena_.bytes.size(), alignment_);
            std::memcpy(bytesBlock_.bytes, arena_.bytes.data(), arena_.bytes.size());
        }
        for (const Command& command : arena_.commands) {
            step(command);
        }
        // Also issues the draws still waiting when a recording has no closing endPass. The batch
        // outlives this object, so draws left in it would run with the next command buffer.
        if (inPass_) {
            endPass();
        }
    }

private:
    void step(const Command& c) {
        // These three run whatever the state of the pass: beginPass decides whether the pass is
        // usable, and endPass and blitCopy must work after one that was not.
        switch (c.op) {
        case Op::beginPass:
            beginPass(arena_.passes[c.index]);
            return;
        case Op::endPass:
            endPass();
            return;
        case Op::blitCopy:
            copy(arena_.copies[c.index]);
            return;
        default:
            break;
        }
        // False outside a pass and in one whose framebuffer is incomplete. Settings and draws are
        // then dropped until the next beginPass.
        if (!usable_) {
            return;
        }
        switch (c.op) {
        case Op::setPipeline:
            setPipeline(*static_cast<const MTLRenderPipelineState*>(c.object));
            return;
        case Op::setDepthStencil: {
            // Without a depth attachment the depth test stays off for the whole pass, so there is
            // nothing to set and no reason to break up the batch.
            if (!hasDepth_) {
                return;
            }
            flush();
            const auto* state = static_cast<const MTLDepthStencilState*>(c.object);
            glDepthFunc(glCompare(state->depthCompareFunction()));
            glDepthMask(state->isDepthWriteEnabled() ? GL_TRUE : GL_FALSE);
            return;
        }
        case Op::setFrontFacing:
            flush();
            glFrontFace(glWinding(static_cast<MTLWinding>(c.index)));
            return;
        case Op::setCullMode: {
            flush();
            const auto mode = static_cast<MTLCullMode>(c.index);
            if (mode == MTLCullMode::none) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
                glCullFace(mode == MTLCullMode::front ? GL_FRONT : GL_BACK);
            }
            return;
        }
        case Op::setBuffer: {
            // Only the wish is noted here; draw() finds out whether the binding really differs.
            // Setting the same buffer again with another offset therefore keeps a batch in offset
            // mode together.
            Binding& b = bindings_[c.index];
            auto* buffer = const_cast<MTLBuffer*>(static_cast<const MTLBuffer*>(c.object));
            if (buffer != nullptr && buffer->hasPendingUpload()) {
                // The upload must not reach draws still waiting in the batch.
                flush();
            }
            b.name = buffer != nullptr ? buffer->gpuSynchronizedName() : 0;
            b.offset = c.a;
            b.end = buffer != nullptr ? buffer->length() : 0;
            used_ |= 1u << c.index;
            return;
        }
        case Op::setBufferOffset:
            // In offset mode, two draws from buffer 0 at offsets 0 and 256 want the same
            // whole-buffer binding and differ only in their lanes, {0, ...} and {256, ...}, so
            // they share a batch. In range mode the second draw needs a new binding.
            bindings_[c.index].offset = c.a;
            return;
        case Op::setBytes: {
            Binding& b = bindings_[c.index];
            b.name = bytesBlock_.buffer;
            // The recorded offset counts from the start of the arena's bytes, so the block's place
            // in the ring is added: a block at 4096 and an entry at 256 give 4352. As each entry
            // has the same buffer name, successive setBytes calls need no rebinding in offset
            // mode.
            b.offset = bytesBlock_.offset + c.a;
            b.end = b.offset + c.b;
            used_ |= 1u << c.index;
            return;
        }
        case Op::setTexture: {
            // Texture units are shared by all draws of a multi-draw, unlike the offsets, so a
            // texture change always ends the batch.
            flush();
            const auto unit = static_cast<GLuint>(c.index);
            auto* texture = const_cast<MTLTexture*>(static_cast<const MTLTexture*>(c.object));
            glBindTextureUnit(unit, texture != nullptr ? texture->gpuName() : 0);
            glBindSampler(unit, worker_.linearSampler());
            if (texture != nullptr) {
                // The mask lives in the worker, not here, so that a later command buffer also
                // knows which units to empty when its first pass begins.
                worker_.boundTextureUnits() |= 1u << unit;
            } else {
                worker_.boundTextureUnits() &= ~(1u << unit);
            }
            tellBoundTextures();
            return;
        }
        case Op::draw:
            draw(c);
            return;
        default:
            return;
        }
    }

    void beginPass(PassRecord& pass) {
        // A pass left open is finished first, so its waiting draws go to its own framebuffer and
        // not to the new one.
        if (inPass_) {
            endPass();
        }
        inPass_ = true;
        usable_ = false;
        // Three values per attachment: texture ID, level, slice. Colour i starts at 3 * i, so
        // colour 2 fills 6 to 8, the eight colours end at 23 and depth takes 24 to 26. Zeros stand
        // for an absent attachment. A change of maxColours would move the depth entries.
        FramebufferKey key{};
        for (std::size_t i = 0; i < pass.colours.size(); ++i) {
            if (const auto* t = pass.colours[i].texture) {
                key[3 * i] = t->uniqueID();
                key[3 * i + 1] = pass.colours[i].level;
                key[3 * i + 2] = pass.colours[i].slice;
            }
        }
        if (const auto* t = pass.depth.texture) {
            key[24] = t->uniqueID();
            key[25] = pass.depth.level;
            key[26] = pass.depth.slice;
        }
        bool made = false;
        const GLuint framebuffer = worker_.framebuffer(key, &made);
        // Attachments belong to the framebuffer object, so one found under the same key already
        // has them and skips both the setup and the check.
        if (made) {
            std::array<GLenum, PassRecord::maxColours> drawBuffers{};
            GLsizei count = 0;
            for (std::size_t i = 0; i < pass.colours.size(); ++i) {
                const auto attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
                // Gaps must be kept, because a fragment output's number is its index in this
                // array. Textures at colours 0 and 2 give {attachment 0, GL_NONE, attachment 2}
                // and a count of 3; a depth-only pass gives a count of 0.
                drawBuffers[i] = GL_NONE;
                if (pass.colours[i].texture != nullptr) {
                    attach(framebuffer, attachment, pass.colours[i]);
                    drawBuffers[i] = attachment;
                    count = static_cast<GLsizei>(i + 1);
                }
            }
            glNamedFramebufferDrawBuffers(framebuffer, count, drawBuffers.data());
            if (pass.depth.texture != nullptr) {
                attach(framebuffer, GL_DEPTH_ATTACHMENT, pass.depth);
            }
            const GLenum status = glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER);
            // Returning here leaves usable_ false but inPass_ true: the pass's commands are
            // skipped, and the next endPass, beginPass or copy still closes it.
            if (status != GL_FRAMEBUFFER_COMPLETE) {
                executionLog().error("Render pass skipped: framebuffer incomplete (0x%04X)",
                                     static_cast<unsigned>(status));
                worker_.forgetTexture(key[0] != 0 ? key[0] : key[24]);
                return;
            }
        }
        usable_ = true;
        hasDepth_ = pass.depth.texture != nullptr;
        // The window presenter composites on this thread too and leaves its own state.
        glBindVertexArray(worker_.emptyVertexArray());
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, static_cast<GLsizei>(pass.width), static_cast<GLsizei>(pass.height));
        // Clears obey the scissor test and the colour mask, so both are reset before the clears
        // below; otherwise leftover state could leave part of an attachment uncleared.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        for (std::size_t i = 0; i < pass.colours.size(); ++i) {
            const auto& colour = pass.colours[i];
            if (colour.texture != nullptr && colour.loadAction == MTLLoadAction::clear) {
                const GLfloat rgba[4] = {static_cast<GLfloat>(colour.clearColor.red),
                                         static_cast<GLfloat>(colour.clearColor.green),
                                         static_cast<GLfloat>(colour.clearColor.blue),
                                         static_cast<GLfloat>(colour.clearColor.alpha)};
                glClearNamedFramebufferfv(framebuffer, GL_COLOR, static_cast<GLint>(i), rgba);
            }
        }
        if (hasDepth_ && pass.depth.loadAction == MTLLoadAction::clear) {
            // A depth clear writes nothing while the depth mask is off, and an earlier pass may
            // have left it off. The pass's own default of no depth writes is set only after the
            // clear.
            glDepthMask(GL_TRUE);
            const auto clearDepth = static_cast<GLfloat>(pass.depth.clearDepth);
            glClearNamedFramebufferfv(framebuffer, GL_DEPTH, 0, &clearDepth);
        }
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glFrontFace(glWinding(MTLWinding::clockwise));
        if (hasDepth_) {
            // Until a depth state is set, every fragment passes and none writes depth. The test is
            // still enabled, because GL never writes depth while it is disabled, even with the
            // mask on.
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_ALWAYS);
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        // No texture of an earlier pass stays visible to this one.
        for (std::uint32_t units = worker_.boundTextureUnits(); units != 0; units &= units - 1) {
            // The loop's `units &= units - 1` drops the lowest set bit, so only occupied units are
            // visited: 0b1010 gives unit 1, then unit 3.
            const auto unit = static_cast<GLuint>(__builtin_ctz(units));
            glBindTextureUnit(unit, 0);
        }
        worker_.boundTextureUnits() = 0;
        glBindVertexArray(worker_.emptyVertexArray());
        glVertexAttribI4ui(GpuWorker::drawOffsetsAttribute, 0, 0, 0, 0);
        glUseProgram(0);
        // Nothing carries over from the pass before: draws are dropped until a pipeline is set,
        // and the fresh bindings have a boundOffset of `none`, which forces each slot to be bound
        // at its first use.
        pipeline_ = nullptr;
        offsetMode_ = false;
        used_ = 0;
        bindings_ = {};
    }

    static void attach(GLuint framebuffer, GLenum attachment, const PassAttachment& a) {
        // An array texture must name one layer; attached whole, it would make a layered
        // framebuffer. For other types the slice plays no part.
        if (a.texture->textureType() == MTLTextureType::type2DArray) {
            glNamedFramebufferTextureLayer(framebuffer, attachment, a.texture->gpuName(),
                                           static_cast<GLint>(a.level),
                                           static_cast<GLint>(a.slice));
        } else {
            glNamedFramebufferTexture(framebuffer, attachment, a.texture->gpuName(),
                                      static_cast<GLint>(a.level));
        }
    }

    void endPass() {
        // Must come first, as the waiting draws still need the framebuffer and the buffers
        // released below.
        flush();
        if (usable_) {
            // Only slots set during this pass are emptied; used_ gathers them in setBuffer and
            // setBytes and is reset for each pass.
            for (std::uint32_t bits = used_; bits != 0; bits &= bits - 1) {
                const auto index = static_cast<GLuint>(__builtin_ctz(bits));
                glBindBufferBase(GL_SHADER_STORAGE_BUFFER, index, 0);
            }
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        inPass_ = false;
        usable_ = false;
        used_ = 0;
    }

    // Fragment functions that ask learn which samplers have a texture.
    void tellBoundTextures() {
        // Called on a texture change and on a pipeline change, so the order of the two does not
        // matter. The value is stored in the program object, and a program coming back into use
        // may hold an old mask. Both callers flush first, because waiting draws would otherwise
        // read the new one.
        if (pipeline_ != nullptr && pipeline_->boundTexturesLocation() >= 0) {
            glProgramUniform1ui(pipeline_->gpuProgram(), pipeline_->boundTexturesLocation(),
                                worker_.boundTextureUnits());
        }
    }

    void setPipeline(const MTLRenderPipelineState& state) {
        // Comes before offsetMode_ changes, so draws collected in offset mode are issued with
        // their own program, and the batch is empty whenever a pipeline without draw offsets is
        // current.
        flush();
        pipeline_ = &state;
        offsetMode_ = state.usesDrawOffsets();
        glUseProgram(state.gpuProgram());
        tellBoundTextures();
        // The blend calls below are the non-indexed ones, so the settings of colour attachment 0
        // apply to every draw buffer of the pass.
        const auto& colour = state.descriptor().colorAttachments[0];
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
    }

    // What binding i must be in GL for the current pipeline: the whole buffer in offset mode
    // (0-3), else the range from the offset.
    void wanted(std::size_t i, GLuint* name, std::size_t* offset, std::size_t* end) const {
        // The answer depends on the pipeline as well as on the binding. After a switch between the
        // two modes, a slot in 0-3 holding a buffer yields another end, so the next draw sees a
        // difference and rebinds without setPipeline having to touch any buffer.
        const Binding& b = bindings_[i];
        *name = b.name;
        if (offsetMode_ && i < offsetLanes) {
            *offset = 0;
            *end = none;
        } else {
            *offset = b.offset;
            *end = b.end;
        }
    }

    void bind(std::size_t i) {
        Binding& b = bindings_[i];
        GLuint name = 0;
        std::size_t offset = 0;
        std::size_t end = 0;
        wanted(i, &name, &offset, &end);
        // Records the range asked for, even when a copy elsewhere ends up bound, so that draw()
        // finds no difference for the same request and does not copy again.
        b.boundName = name;
        b.boundOffset = offset;
        b.boundEnd = end;
        const auto index = static_cast<GLuint>(i);
        if (name == 0) {
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, index, 0);
        } else if (end == none) {
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, index, name);
        } else if (offset >= end) {
            // An offset at or past the end leaves nothing to read. GL refuses an empty range, and
            // `end - offset` would wrap around to a huge size.
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, index, 0);
        } else if (offset % worker_.info().storageBufferOffsetAlignment == 0) {
            // Example with a required alignment of 256 and a length of 1024: offset 512 is bound
            // directly as 512 bytes, while offset 100 takes the branch below and copies 924 bytes.
            glBindBufferRange(GL_SHADER_STORAGE_BUFFER, index, name, static_cast<GLintptr>(offset),
                              static_cast<GLsizeiptr>(end - offset));
        } else {
            // A start GL cannot bind directly: the range is copied to an aligned one, in the
            // ring while the reservation has room, else in a buffer of its own (GL deletes it
            // once the draws that read it are done).
            const std::size_t size = end - offset;
            GLuint target = 0;
            std::size_t targetOffset = 0;
            // alignment_ is counted with each copy to cover the padding its aligned start may
            // need: 924 bytes at an alignment of 256 use up 1180 of the budget. This keeps the
            // copies within the share of the ring that run() reserved for them.
            const bool inRing = copied_ + size + alignment_ <= copyBudget;
            if (inRing) {
                copied_ += size + alignment_;
                const RingSpan span = worker_.allocateRing(size, alignment_);
                target = span.buffer;
                targetOffset = span.offset;
            } else {
                glCreateBuffers(1, &target);
                glNamedBufferData(target, static_cast<GLsizeiptr>(size), nullptr, GL_STREAM_COPY);
            }
            glCopyNamedBufferSubData(name, target, static_cast<GLintptr>(offset),
                                     static_cast<GLintptr>(targetOffset),
                                     static_cast<GLsizeiptr>(size));
            glBindBufferRange(GL_SHADER_STORAGE_BUFFER, index, target,
                              static_cast<GLintptr>(targetOffset), static_cast<GLsizeiptr>(size));
            if (!inRing) {
                glDeleteBuffers(1, &target);
            }
        }
    }

    void draw(const Command& c) {
        // Reached when the pass has not set a pipeline yet, since beginPass clears it.
        if (pipeline_ == nullptr) {
            return;
        }
        const GLenum mode = glPrimitive(c.index);
        bool rebind = false;
        // Looks for a difference before changing anything, because the waiting draws have to be
        // issued under the old bindings. Only then may bind() replace them.
        for (std::uint32_t bits = used_; bits != 0; bits &= bits - 1) {
            const auto i = static_cast<std::size_t>(__builtin_ctz(bits));
            GLuint name = 0;
            std::size_t offset = 0;
            std::size_t end = 0;
            wanted(i, &name, &offset, &end);
            const Binding& b = bindings_[i];
            rebind = rebind || b.boundName != name || b.boundOffset != offset || b.boundEnd != end;
        }
        // One multi-draw has a single primitive type, so a change from triangles to lines ends the
        // batch even when all bindings match.
        if (rebind || (!batch().empty() && mode != batchMode_)) {
            flush();
        }
        if (rebind) {
            // One difference rebinds all used slots, so an unaligned range among them is copied
            // anew as well.
            for (std::uint32_t bits = used_; bits != 0; bits &= bits - 1) {
                bind(static_cast<std::size_t>(__builtin_ctz(bits)));
            }
        }
        // Such a pipeline gets its offsets through the bindings themselves, so its draw is issued
        // at once and never waits.
        if (!offsetMode_) {
            glDrawArraysInstanced(mode, static_cast<GLint>(c.a), static_cast<GLsizei>(c.b),
                                  static_cast<GLsizei>(c.c));
            return;
        }
        // All four lanes are filled; a slot that has not been set in this pass gives 0.
        Lanes lanes{};
        for (std::size_t i = 0; i < offsetLanes; ++i) {
            lanes[i] = static_cast<GLuint>(bindings_[i].offset);
        }
        batchMode_ = mode;
        // Taken before the push, so the first draw gets 0. The record and its lanes are pushed in
        // pairs, as flush() relies on both vectors having the same length and order.
        const auto k = static_cast<GLuint>(batch().size());
        batch().push_back(DrawIndirect{static_cast<GLuint>(c.b), static_cast<GLuint>(c.c),
                                       static_cast<GLuint>(c.a), k});
        batchLanes().push_back(lanes);
    }

    // Issues the draws waiting in the batch.
    void flush() {
        auto& draws = batch();
        auto& lanes = batchLanes();
        if (draws.empty()) {
            return;
        }
        // A lone draw passes its offsets as the attribute's constant value, which GL uses while
        // the attribute's array is disabled. That saves the ring space and the indirect buffer.
        if (draws.size() == 1) {
            const Lanes& l = lanes.front();
            glVertexAttribI4ui(GpuWorker::drawOffsetsAttribute, l[0], l[1], l[2], l[3]);
            glDrawArraysInstanced(batchMode_, static_cast<GLint>(draws[0].first),
                                  static_cast<GLsizei>(draws[0].count),
                                  static_cast<GLsizei>(draws[0].instanceCount));
        } else {
            // The lanes come first, then the draw records, in one span. Three draws take 96 bytes:
            // lanes at 0 to 47, records at 48 to 95, so the indirect offset is the span's offset
            // plus 48.
            const std::size_t n = draws.size();
            const RingSpan span =
                worker_.allocateRing(n * (sizeof(Lanes) + sizeof(DrawIndirect)), 16);
            std::memcpy(span.bytes, lanes.data(), n * sizeof(Lanes));
            std::memcpy(span.bytes + n * sizeof(Lanes), draws.data(), n * sizeof(DrawIndirect));
            const GLuint vao = worker_.emptyVertexArray();
            glVertexArrayVertexBuffer(vao, 0, span.buffer, static_cast<GLintptr>(span.offset),
                                      sizeof(Lanes));
            // Enabled only around this call. Left on, it would make a later single draw read its
            // offsets from the ring instead of the constant value.
            glEnableVertexArrayAttrib(vao, GpuWorker::drawOffsetsAttribute);
            glBindBuffer(GL_DRAW_INDIRECT_BUFFER, span.buffer);
            glMultiDrawArraysIndirect(
                batchMode_, reinterpret_cast<const void*>(span.offset + n * sizeof(Lanes)),
                static_cast<GLsizei>(n), sizeof(DrawIndirect));
            glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
            glDisableVertexArrayAttrib(vao, GpuWorker::drawOffsetsAttribute);
        }
        draws.clear();
        lanes.clear();
    }

    void copy(const CopyRecord& r) {
        // Ending the pass issues its waiting draws, so the copy sees their result. Draws recorded
        // after the copy need a new beginPass.
        if (inPass_) {
            endPass();
        }
        if (r.destinationTexture != nullptr) {
            const auto target = [](MTLTexture* t) -> GLenum {
                return t->textureType() == MTLTextureType::type2DArray ? GL_TEXTURE_2D_ARRAY
                                                                       : GL_TEXTURE_2D;
            };
            // For both textures the slice goes in as the z coordinate, with a depth of 1, so one
            // call copies exactly one layer.
            glCopyImageSubData(
                r.texture->gpuName(), target(r.texture), static_cast<GLint>(r.level),
                static_cast<GLint>(r.origin.x), static_cast<GLint>(r.origin.y),
                static_cast<GLint>(r.slice), r.destinationTexture->gpuName(),
                target(r.destinationTexture), static_cast<GLint>(r.destinationLevel),
                static_cast<GLint>(r.destinationOrigin.x),
                static_cast<GLint>(r.destinationOrigin.y), static_cast<GLint>(r.destinationSlice),
                static_cast<GLsizei>(r.size.width), static_cast<GLsizei>(r.size.height), 1);
            return;
        }
        const GlFormat format = glFormat(r.texture->pixelFormat());
        // GL counts the row length in pixels, not bytes: 1024 bytes per row at 4 bytes per pixel
        // give 256. This needs bytesPerRow to be a multiple of the pixel size.
        glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(r.bytesPerRow / r.pixel));
        // The destination is an address in memory, which GL accepts only while no pixel pack
        // buffer is bound. The span limits how many bytes it may write from there, and the call
        // returns once the pixels have arrived.
        glGetTextureSubImage(r.texture->gpuName(), static_cast<GLint>(r.level),
                             static_cast<GLint>(r.origin.x), static_cast<GLint>(r.origin.y),
                             static_cast<GLint>(r.slice), static_cast<GLsizei>(r.size.width),
                             static_cast<GLsizei>(r.size.height), 1, format.format, format.type,
                             static_cast<GLsizei>(r.span), r.buffer->gpuWritableBytes() + r.offset);
        // Pixel storage is context state, so the default is restored; a later read-back would
        // otherwise inherit this row length.
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    }

    // Reused across command buffers: the GPU thread is the only one here. Not thread_local
    // (dynamic TLS in a shared library trips the leak checker of the test builds at exit), and
    // never destroyed, as the GPU thread outlives main.
    static std::vector<DrawIndirect>& batch() {
        static auto* draws = new std::vector<DrawIndirect>();
        return *draws;
    }
    static std::vector<Lanes>& batchLanes() {
        static auto* lanes = new std::vector<Lanes>();
        return *lanes;
    }

    GpuWorker& worker_;
    CommandArena& arena_;
    const std::size_t alignment_;
    RingSpan bytesBlock_;
    // Ring bytes kept for ranges copied to an aligned start.
    static constexpr std::size_t copyBudget = std::size_t{1} << 20;
    // Grows over the whole command buffer and is not reset per pass, just as the ring reservation
    // is made once for all passes.
    std::size_t copied_ = 0;
    // inPass_ says that a pass is open, usable_ that its framebuffer can also be drawn to. usable_
    // is never true without inPass_.
    bool inPass_ = false;
    bool usable_ = false;
    bool hasDepth_ = false;
    const MTLRenderPipelineState* pipeline_ = nullptr;
    bool offsetMode_ = false;
    std::uint32_t used_ = 0;
    std::array<Binding, bindingCount> bindings_{};
    GLenum batchMode_ = GL_TRIANGLES;
};

} // namespace

void executeCommands(GpuWorker& worker, CommandArena& arena) {
    // A new Executor for each command buffer starts without pass, pipeline or bindings. The static
    // batch is empty again on return, because every way out of a pass flushes it.
    Executor(worker, arena).run();
}

} // namespace plat::gpu
