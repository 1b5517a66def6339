/*
 * Takes a command buffer from recording to completion. commit changes the status and posts execute
 * to the GPU thread, which runs the commands, presents the drawables and leaves a fence;
 * fenceSignalled then sets the result, runs the completed handlers and wakes the waiters. The
 * mutex guards only the status and the finished flag: the handler and drawable lists are filled
 * before commit and used by the GPU thread afterwards.
 */
#include "platform/gpu/MTLCommandQueue.hpp"

#include <epoxy/gl.h>

#include "platform/gpu/CommandArena.hpp"
#include "platform/gpu/GpuWorker.hpp"
#include "platform/gpu/MTLDevice.hpp"
#include "platform/gpu/MTLDrawable.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/Fatal.hpp"

namespace plat {

namespace {

const Logger& commandLog() {
    static const Logger log("org.floxwyn.platform", "gpu");
    return log;
}

} // namespace

std::shared_ptr<MTLCommandBuffer> MTLCommandQueue::makeCommandBuffer() {
    return std::make_shared<MTLCommandBuffer>(MTLCommandBuffer::PrivateTag{}, shared_from_this());
}

// The arena is reached through queue_, not the moved-from parameter, which relies on queue_ being
// declared before arena_.
MTLCommandBuffer::MTLCommandBuffer(PrivateTag, std::shared_ptr<MTLCommandQueue> queue)
    : queue_(std::move(queue))
    , arena_(queue_->device()->worker().arenaPool().take()) {}

MTLCommandBuffer::~MTLCommandBuffer() {
    if (arena_ != nullptr) {
        // Never committed: the arena goes back without running anything.
        queue_->device()->worker().arenaPool().giveBack(std::move(arena_));
    }
}

std::shared_ptr<MTLDevice> MTLCommandBuffer::device() const {
    return queue_->device();
}

MTLCommandBufferStatus MTLCommandBuffer::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

void MTLCommandBuffer::setStatus(MTLCommandBufferStatus status) {
    std::lock_guard lock(mutex_);
    status_ = status;
}

void MTLCommandBuffer::addScheduledHandler(Handler handler) {
    precondition(status() == MTLCommandBufferStatus::notEnqueued,
                 "addScheduledHandler after commit");
    scheduledHandlers_.push_back(std::move(handler));
}

void MTLCommandBuffer::addCompletedHandler(Handler handler) {
    precondition(status() == MTLCommandBufferStatus::notEnqueued,
                 "addCompletedHandler after commit");
    completedHandlers_.push_back(std::move(handler));
}

void MTLCommandBuffer::present(std::shared_ptr<MTLDrawable> drawable) {
    precondition(status() == MTLCommandBufferStatus::notEnqueued, "present after commit");
    if (drawable != nullptr) {
        drawables_.push_back(std::move(drawable));
    }
}

void MTLCommandBuffer::encoderEnded() {
    encoderOpen_ = false;
}

void MTLCommandBuffer::commit() {
    precondition(!encoderOpen_, "commit with an encoder that has not ended");
    {
        // Check and change happen under one lock, so two threads committing at once cannot both
        // post the buffer.
        std::lock_guard lock(mutex_);
        precondition(status_ == MTLCommandBufferStatus::notEnqueued,
                     "commit of a command buffer already committed");
        status_ = MTLCommandBufferStatus::committed;
    }
    // The captured reference keeps the buffer alive until it executes, even when the caller drops
    // it right after commit.
    device()->worker().post([self = shared_from_this()] { self->execute(); });
}

void MTLCommandBuffer::waitUntilCompleted() {
    precondition(!device()->worker().isCurrentThread(), "waitUntilCompleted on the GPU thread");
    std::unique_lock lock(mutex_);
    precondition(status_ != MTLCommandBufferStatus::notEnqueued,
                 "waitUntilCompleted before commit");
    // Waits on finished_ rather than the status, because the status already reads completed while
    // the completed handlers are still running.
    finishedCondition_.wait(lock, [&] { return finished_; });
}

void MTLCommandBuffer::execute() {
    gpu::GpuWorker& worker = device()->worker();
    setStatus(MTLCommandBufferStatus::scheduled);
    for (Handler& handler : scheduledHandlers_) {
        handler(*this);
    }
    gpu::executeCommands(worker, *arena_);
    // Taken before the drawables are presented, so that errors from their GL work do not mark this
    // buffer as failed.
    gpuErrors_ = gpu::takeGlErrors();
    // The sinks' GL work follows this buffer's in the context, which orders it after what
    // this buffer rendered: no wait for the GPU. The fence below covers both.
    for (auto& drawable : drawables_) {
        drawable->present();
    }
    drawables_.clear();
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Pushes the fence to the GPU; left in the driver's queue, it might not signal while the
    // thread merely polls it.
    glFlush();
    if (fence == nullptr) {
        // With no fence to poll, the thread waits for the GPU here, so the work is done before it
        // joins the pending list.
        glFinish();
    }
    worker.addPending(fence, shared_from_this());
}

void MTLCommandBuffer::fenceSignalled() {
    if (!gpuErrors_.empty()) {
        commandLog().error("Command buffer %{public}s failed on the GPU: %{public}s", label,
                           gpuErrors_);
    }
    // Set before the handlers run, so that they read the final status.
    setStatus(gpuErrors_.empty() ? MTLCommandBufferStatus::completed
                                 : MTLCommandBufferStatus::error);
    for (Handler& handler : completedHandlers_) {
        handler(*this);
    }
    // What the buffer held (textures, buffers, handler captures) goes now, not with the buffer.
    scheduledHandlers_.clear();
    // This also breaks the cycle of a handler that captured a shared_ptr to its own command
    // buffer.
    completedHandlers_.clear();
    // The move leaves arena_ null, which tells the destructor that nothing is left to give back.
    device()->worker().arenaPool().giveBack(std::move(arena_));
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    finishedCondition_.notify_all();
}

} // namespace plat
