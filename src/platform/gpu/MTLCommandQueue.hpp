#pragma once
// Command queues and command buffers.
//
// Every command buffer of a device executes on the device's GPU thread, in commit order (across
// all its queues). Executing a buffer: status scheduled, scheduled handlers, its commands, then
// its presented drawables go to their sinks (whose GL work comes after the buffer's, so it
// needs no wait) and a fence is left behind. The GPU thread goes on with later work; when the
// fence signals (buffers complete in commit order): status completed, completed handlers run,
// what the buffer held is let go, and waitUntilCompleted returns. All handlers run on the GPU
// thread.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gpu/GpuWorker.hpp"
#include "platform/gpu/MTLTypes.hpp"

namespace plat {

class MTLBlitCommandEncoder;
class MTLCommandQueue;
class MTLDevice;
class MTLDrawable;
class MTLRenderCommandEncoder;
class MTLRenderPassDescriptor;

class MTLCommandBuffer final : public std::enable_shared_from_this<MTLCommandBuffer>,
                               public gpu::FencedWork {
public:
    using Handler = std::function<void(MTLCommandBuffer&)>;

    struct PrivateTag {};
    MTLCommandBuffer(PrivateTag, std::shared_ptr<MTLCommandQueue> queue);
    ~MTLCommandBuffer() override;
    MTLCommandBuffer(const MTLCommandBuffer&) = delete;
    MTLCommandBuffer& operator=(const MTLCommandBuffer&) = delete;

    std::shared_ptr<MTLCommandQueue> commandQueue() const { return queue_; }
    std::shared_ptr<MTLDevice> device() const;
    std::string label;

    // Before commit; several of each may be added, they run in the order added.
    void addScheduledHandler(Handler handler);
    void addCompletedHandler(Handler handler);
    void present(std::shared_ptr<MTLDrawable> drawable);

    // nullptr (with a log line) for a pass without attachments or with attachments of
    // different sizes. One encoder at a time; the previous one must have ended.
    std::shared_ptr<MTLRenderCommandEncoder>
    makeRenderCommandEncoder(const std::shared_ptr<MTLRenderPassDescriptor>& descriptor);
    std::shared_ptr<MTLBlitCommandEncoder> makeBlitCommandEncoder();

    // Once; with no encoder left open.
    void commit();
    // Blocks until the buffer's completed handlers have run. Not on the GPU thread (it would
    // wait for itself) and not before commit (it would wait for ever): both stop the program.
    void waitUntilCompleted();
    MTLCommandBufferStatus status() const;

    // For encoders: where they record, until commit.
    gpu::CommandArena& arena() { return *arena_; }
    void encoderEnded();
    bool hasOpenEncoder() const { return encoderOpen_; }

    void fenceSignalled() override;

private:
    void execute();
    void setStatus(MTLCommandBufferStatus status);

    std::shared_ptr<MTLCommandQueue> queue_;
    std::unique_ptr<gpu::CommandArena> arena_;
    std::string gpuErrors_;
    std::vector<Handler> scheduledHandlers_;
    std::vector<Handler> completedHandlers_;
    std::vector<std::shared_ptr<MTLDrawable>> drawables_;
    bool encoderOpen_ = false;
    mutable std::mutex mutex_;
    std::condition_variable finishedCondition_;
    MTLCommandBufferStatus status_ = MTLCommandBufferStatus::notEnqueued;
    bool finished_ = false;
};

class MTLCommandQueue final : public std::enable_shared_from_this<MTLCommandQueue> {
public:
    struct PrivateTag {};
    MTLCommandQueue(PrivateTag, std::shared_ptr<MTLDevice> device)
        : device_(std::move(device)) {}

    // Never nullptr while the device runs.
    std::shared_ptr<MTLCommandBuffer> makeCommandBuffer();
    std::shared_ptr<MTLDevice> device() const { return device_; }
    std::string label;

private:
    std::shared_ptr<MTLDevice> device_;
};

} // namespace plat
