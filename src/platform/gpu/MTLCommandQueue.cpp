#include "platform/gpu/MTLCommandQueue.hpp"

#include <epoxy/gl.h>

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

MTLCommandBuffer::MTLCommandBuffer(PrivateTag, std::shared_ptr<MTLCommandQueue> queue)
    : queue_(std::move(queue)) {}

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

void MTLCommandBuffer::record(std::function<void()> command) {
    precondition(status() == MTLCommandBufferStatus::notEnqueued, "encoding after commit");
    commands_.push_back(std::move(command));
}

void MTLCommandBuffer::encoderEnded() {
    encoderOpen_ = false;
}

void MTLCommandBuffer::commit() {
    precondition(!encoderOpen_, "commit with an encoder that has not ended");
    {
        std::lock_guard lock(mutex_);
        precondition(status_ == MTLCommandBufferStatus::notEnqueued,
                     "commit of a command buffer already committed");
        status_ = MTLCommandBufferStatus::committed;
    }
    device()->worker().post([self = shared_from_this()] { self->execute(); });
}

void MTLCommandBuffer::waitUntilCompleted() {
    precondition(!device()->worker().isCurrentThread(), "waitUntilCompleted on the GPU thread");
    std::unique_lock lock(mutex_);
    precondition(status_ != MTLCommandBufferStatus::notEnqueued,
                 "waitUntilCompleted before commit");
    finishedCondition_.wait(lock, [&] { return finished_; });
}

void MTLCommandBuffer::execute() {
    setStatus(MTLCommandBufferStatus::scheduled);
    for (Handler& handler : scheduledHandlers_) {
        handler(*this);
    }
    for (auto& command : commands_) {
        command();
    }
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (fence != nullptr) {
        while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000) ==
               GL_TIMEOUT_EXPIRED) {
        }
        glDeleteSync(fence);
    } else {
        glFinish();
    }
    const std::string errors = gpu::takeGlErrors();
    if (!errors.empty()) {
        commandLog().error("Command buffer %{public}s failed on the GPU: %{public}s", label,
                           errors);
    }
    setStatus(errors.empty() ? MTLCommandBufferStatus::completed : MTLCommandBufferStatus::error);
    for (auto& drawable : drawables_) {
        drawable->present();
    }
    for (Handler& handler : completedHandlers_) {
        handler(*this);
    }
    // What the buffer held (textures, buffers, handler captures) goes now, not with the buffer.
    commands_.clear();
    drawables_.clear();
    scheduledHandlers_.clear();
    completedHandlers_.clear();
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    finishedCondition_.notify_all();
}

} // namespace plat
