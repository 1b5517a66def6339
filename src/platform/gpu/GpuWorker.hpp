#pragma once
// The GPU thread of a device: it owns the EGL display and the OpenGL 4.5 core context and runs
// every piece of GL work the layer has, one after the other, in the order it was posted. Nothing
// else in the process touches GL. The window presenter posts its compositing here too.
//
// Work that waits for the GPU does not block the thread: a command buffer leaves a fence behind
// (addPending) and the thread goes on with the next work; between works, and while idle, it
// looks at the oldest fences and completes their command buffers in commit order as they
// signal.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gpu/CommandArena.hpp"

namespace plat::gpu {

struct GpuInfo {
    std::string renderer; // GL_RENDERER
    std::string vendor;   // GL_VENDOR
    bool isSoftware = false;
    std::size_t maxTextureSize = 0;
    std::size_t maxArrayTextureLayers = 0;
    std::size_t storageBufferOffsetAlignment = 16;
};

// Which EGL platform the next device opens: surfaceless (headless, the default) or an X11
// display (void* is its Display*), so that the window presenter can make window surfaces in
// the device's own context. Takes effect for devices started after the call.
void useX11DisplayForGpu(void* x11Display);

// Work left behind a fence; completed on the GPU thread once the fence signals.
class FencedWork {
public:
    virtual ~FencedWork() = default;
    virtual void fenceSignalled() = 0;
};

// A piece of the upload ring: a persistently mapped GL buffer written by the CPU.
struct RingSpan {
    std::uint32_t buffer = 0;
    std::size_t offset = 0;
    std::uint8_t* bytes = nullptr;
};

// Attachments of a cached framebuffer: (texture id, level, slice) per colour attachment, then
// the depth attachment; id 0 for none.
using FramebufferKey = std::array<std::uint64_t, 3 * 9>;

class GpuWorker final {
public:
    // Starts the thread and its context; nullptr (with the reason in *error) when EGL offers no
    // OpenGL 4.5 core context.
    static std::shared_ptr<GpuWorker> start(std::string* error);
    ~GpuWorker();
    GpuWorker(const GpuWorker&) = delete;
    GpuWorker& operator=(const GpuWorker&) = delete;

    // Runs work later on the GPU thread, after everything posted before; dropped once the
    // thread has stopped for the process's exit.
    void post(std::function<void()> work);
    // For the process's exit: the thread finishes what was posted, tears its context down and
    // ends, before the driver's own statics are destroyed under a running shader compile. Work
    // posted later is dropped.
    void stopForExit();
    // Runs work on the GPU thread after everything posted before and waits for it; inline when
    // called on the GPU thread.
    void runSync(const std::function<void()>& work);
    bool isCurrentThread() const;

    const GpuInfo& info() const { return info_; }
    void* eglDisplay() const { return display_; }
    void* eglContext() const { return context_; }
    void* eglConfig() const { return config_; } // null on the surfaceless platform

    // Objects shared by all passes; GPU thread only. The vertex array has no arrays enabled;
    // attribute 15 (the draw offsets of coalesced draws) is sourced from its binding 0.
    std::uint32_t emptyVertexArray() const { return vertexArray_; }
    std::uint32_t linearSampler() const { return sampler_; }
    static constexpr std::uint32_t drawOffsetsAttribute = 15;

    // GPU thread: pending work behind a fence (a GLsync), completed in the order added.
    void addPending(void* fence, std::shared_ptr<FencedWork> work);
    // GPU thread: completes what has signalled; waits up to timeoutNs for the oldest first.
    void completeSignalled(std::uint64_t timeoutNs);
    // GPU thread: waits for the oldest pending work and completes it; false when none.
    bool completeOldest();
    std::size_t pendingCount() const { return pending_.size(); }

    // GPU thread: the upload ring. reserveRing makes sure that `bytes` fit in it (it may have
    // to wait for all pending work and grow); allocateRing then hands out aligned spans, waiting
    // for pending work while the ring is full. A span stays valid until the work pending at the
    // next ringMark() has completed.
    void reserveRing(std::size_t bytes);
    RingSpan allocateRing(std::size_t bytes, std::size_t alignment);
    std::uint64_t ringMark() const { return ringHead_; }
    std::uint32_t ringName() const { return ring_; }
    std::size_t ringCapacity() const { return ringCapacity_; }

    // GPU thread: the framebuffer of a set of attachments, made on first use (then *made is
    // set, for the caller to attach the textures) and kept until a texture of it goes.
    std::uint32_t framebuffer(const FramebufferKey& key, bool* made);
    void forgetTexture(std::uint64_t textureID);
    std::size_t cachedFramebufferCount() const { return framebuffers_.size(); }

    // GPU thread: the texture units the layer's passes have bound, one bit each.
    std::uint32_t& boundTextureUnits() { return boundTextureUnits_; }

    // Arenas for the device's command buffers.
    ArenaPool& arenaPool() { return arenaPool_; }

    // Texel bytes handed over for upload and not yet uploaded are bounded, so that a poster
    // faster than the GPU thread waits instead of queueing a second copy of what it uploads.
    // reserveUpload blocks while other uploads wait and these bytes would pass the bound (an
    // upload bigger than the bound goes alone); the GPU thread calls finishUpload after it.
    static constexpr std::size_t uploadBound = std::size_t{32} << 20;
    void reserveUpload(std::size_t bytes);
    void finishUpload(std::size_t bytes);
    std::size_t queuedUploadBytes() const;

private:
    struct PrivateTag {};

public:
    explicit GpuWorker(PrivateTag) {}

private:
    void run(std::string* error, bool* ready, std::mutex* readyMutex,
             std::condition_variable* readyCondition);
    bool setUp(std::string* error);
    void tearDown();
    void makeRing(std::size_t capacity);
    void completeFront();
    // False, with the work dropped, once the thread has stopped for the exit.
    bool enqueue(std::function<void()> work);

    struct Pending {
        void* fence = nullptr;
        std::shared_ptr<FencedWork> work;
        std::uint64_t ringMark = 0;
    };

    std::thread thread_;
    std::thread::id threadId_;
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    std::deque<std::function<void()>> work_;
    bool stopping_ = false;
    bool exited_ = false;
    bool started_ = false;

    GpuInfo info_;
    void* display_ = nullptr;
    void* context_ = nullptr;
    void* config_ = nullptr;
    std::uint32_t vertexArray_ = 0;
    std::uint32_t sampler_ = 0;

    std::deque<Pending> pending_;
    std::uint32_t ring_ = 0;
    std::uint8_t* ringBytes_ = nullptr;
    std::size_t ringCapacity_ = 0;
    // Positions that only grow; the ring holds [ringTail_, ringHead_) modulo its capacity.
    std::uint64_t ringHead_ = 0;
    std::uint64_t ringTail_ = 0;
    std::vector<std::pair<FramebufferKey, std::uint32_t>> framebuffers_;
    std::uint32_t boundTextureUnits_ = 0;
    ArenaPool arenaPool_;

    mutable std::mutex uploadMutex_;
    std::condition_variable uploadDrained_;
    std::size_t queuedUploadBytes_ = 0;
};

// The calls below are for the GPU thread: GL error check after a command buffer.
// Returns the GL errors raised since the last call, as text ("" when none).
std::string takeGlErrors();

} // namespace plat::gpu
