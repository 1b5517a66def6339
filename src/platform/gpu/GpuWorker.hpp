#pragma once
// The GPU thread of a device: it owns the EGL display and the OpenGL 4.5 core context and runs
// every piece of GL work the layer has, one after the other, in the order it was posted. Nothing
// else in the process touches GL. The window presenter posts its compositing here too.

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

class GpuWorker final {
public:
    // Starts the thread and its context; nullptr (with the reason in *error) when EGL offers no
    // OpenGL 4.5 core context.
    static std::shared_ptr<GpuWorker> start(std::string* error);
    ~GpuWorker();
    GpuWorker(const GpuWorker&) = delete;
    GpuWorker& operator=(const GpuWorker&) = delete;

    // Runs work later on the GPU thread, after everything posted before.
    void post(std::function<void()> work);
    // Runs work on the GPU thread after everything posted before and waits for it; inline when
    // called on the GPU thread.
    void runSync(const std::function<void()>& work);
    bool isCurrentThread() const;

    const GpuInfo& info() const { return info_; }
    void* eglDisplay() const { return display_; }
    void* eglContext() const { return context_; }
    void* eglConfig() const { return config_; } // null on the surfaceless platform

    // Objects shared by all passes; GPU thread only.
    std::uint32_t emptyVertexArray() const { return vertexArray_; }
    std::uint32_t linearSampler() const { return sampler_; }
    // A GL buffer of at least `bytes` for data copied into a pass (setVertexBytes, re-aligned
    // ranges); one per slot, reused.
    std::uint32_t scratchBuffer(std::size_t slot, std::size_t bytes);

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

    std::thread thread_;
    std::thread::id threadId_;
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    std::deque<std::function<void()>> work_;
    bool stopping_ = false;
    bool started_ = false;

    GpuInfo info_;
    void* display_ = nullptr;
    void* context_ = nullptr;
    void* config_ = nullptr;
    std::uint32_t vertexArray_ = 0;
    std::uint32_t sampler_ = 0;
    std::vector<std::pair<std::uint32_t, std::size_t>> scratch_;

    mutable std::mutex uploadMutex_;
    std::condition_variable uploadDrained_;
    std::size_t queuedUploadBytes_ = 0;
};

// The calls below are for the GPU thread: GL error check after a command buffer.
// Returns the GL errors raised since the last call, as text ("" when none).
std::string takeGlErrors();

} // namespace plat::gpu
