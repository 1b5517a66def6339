#pragma once
// The GPU device. One per EGL device; it lives for the whole process, as the platform's does,
// and owns the GPU thread (GpuWorker) on which every command buffer of its queues executes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/MTLTypes.hpp"

namespace plat {

class Bundle;
class URL;
class MTLBuffer;
class MTLCommandQueue;
class MTLDepthStencilState;
class MTLLibrary;
class MTLRenderPipelineState;
class MTLTexture;
struct MTLDepthStencilDescriptor;
struct MTLRenderPipelineDescriptor;
struct MTLTextureDescriptor;

namespace gpu {
class GpuWorker;
}

class MTLDevice final : public std::enable_shared_from_this<MTLDevice> {
public:
    struct PrivateTag {};
    MTLDevice(PrivateTag, std::shared_ptr<gpu::GpuWorker> worker);
    MTLDevice(const MTLDevice&) = delete;
    MTLDevice& operator=(const MTLDevice&) = delete;

    // The GL renderer string.
    std::string name() const;
    // Known only for integrated hardware; false for software renderers and unknown devices.
    bool isLowPower() const { return false; }
    bool isHeadless() const;

    std::shared_ptr<MTLCommandQueue> makeCommandQueue();

    // Zero-filled; nullptr for a length the device cannot hold.
    std::shared_ptr<MTLBuffer> makeBuffer(std::size_t length, MTLResourceOptions options);
    std::shared_ptr<MTLBuffer> makeBuffer(const void* bytes, std::size_t length,
                                          MTLResourceOptions options);

    // With its storage allocated; nullptr (with a log line) for a descriptor the device does
    // not support or storage it cannot allocate (GL_OUT_OF_MEMORY).
    std::shared_ptr<MTLTexture> makeTexture(const MTLTextureDescriptor& descriptor);

    // Libraries in the layer's shader-library format (see MTLLibrary.hpp), every function
    // compiled now, as a compiled library on the platform is. Throw MTLLibraryError when the
    // file cannot be read, is malformed, or a function does not compile (with the compiler's
    // log, naming the file's lines).
    // A file larger than maximumLibraryFileSize, or anything but a regular file, cannot be
    // read.
    std::shared_ptr<MTLLibrary> makeLibrary(const URL& url);
    static constexpr std::uint64_t maximumLibraryFileSize = std::uint64_t{16} << 20;
    std::shared_ptr<MTLLibrary> makeLibrary(std::string_view source);
    // The main bundle's resource "default.metallib"; nullptr (with a log line) when it is
    // missing or malformed.
    std::shared_ptr<MTLLibrary> makeDefaultLibrary();
    // The given bundle's "default.metallib"; throws MTLLibraryError.
    std::shared_ptr<MTLLibrary> makeDefaultLibrary(const Bundle& bundle);

    // Compiles and links on the GPU thread; throws MTLRenderPipelineError with the log.
    std::shared_ptr<MTLRenderPipelineState>
    makeRenderPipelineState(const MTLRenderPipelineDescriptor& descriptor);
    std::shared_ptr<MTLDepthStencilState>
    makeDepthStencilState(const MTLDepthStencilDescriptor& descriptor);

    // For the layer and the window presenter.
    gpu::GpuWorker& worker() const { return *worker_; }

private:
    void compileAll(const MTLLibrary& library);

    std::shared_ptr<gpu::GpuWorker> worker_;
};

// The system default device, started on first use; nullptr (with a log line) when there is no
// OpenGL 4.5 core context to be had.
std::shared_ptr<MTLDevice> MTLCreateSystemDefaultDevice();
// Why there is no default device ("eglInitialize failed (no driver could be loaded)", "...
// (too little memory)"); empty while there is one or before it was asked for.
std::string MTLDefaultDeviceFailure();
// Every device: the default one, when it exists.
std::vector<std::shared_ptr<MTLDevice>> MTLCopyAllDevices();

} // namespace plat
