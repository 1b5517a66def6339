#pragma once
// A GPU buffer whose bytes live in CPU memory (contents()). The GPU thread keeps a GL copy and
// brings it up to date when a command buffer that uses the buffer executes: the whole buffer
// for shared storage, the ranges marked with didModifyRange for managed storage. Writes the GPU
// makes (blit copies into the buffer) land in the CPU bytes directly.
//
// Like the platform's, a buffer in flight must not be written by the CPU: wait for the command
// buffer that reads it (a semaphore per frame buffer, as the canvases do).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gpu/MTLTypes.hpp"

namespace plat {

class MTLDevice;

class MTLBuffer final {
public:
    struct PrivateTag {};
    MTLBuffer(PrivateTag, std::shared_ptr<MTLDevice> device, std::size_t length,
              MTLResourceOptions options);
    ~MTLBuffer();
    MTLBuffer(const MTLBuffer&) = delete;
    MTLBuffer& operator=(const MTLBuffer&) = delete;

    // nullptr for private storage, as on the platform.
    void* contents();
    std::size_t length() const { return bytes_.size(); }
    MTLResourceOptions resourceOptions() const { return options_; }
    MTLStorageMode storageMode() const { return plat::storageMode(options_); }
    std::shared_ptr<MTLDevice> device() const { return device_; }

    // Marks bytes written by the CPU; a range outside the buffer stops the program.
    void didModifyRange(MTLByteRange range);

    // GPU thread only: the GL buffer, brought up to date with the CPU bytes.
    std::uint32_t gpuSynchronizedName();
    // Whether gpuSynchronizedName would upload bytes now.
    bool hasPendingUpload();
    // GPU thread only: CPU bytes the GPU wrote; the GL copy is refreshed on its next use.
    std::uint8_t* gpuWritableBytes();

private:
    std::shared_ptr<MTLDevice> device_;
    MTLResourceOptions options_;
    std::vector<std::uint8_t> bytes_;
    std::mutex mutex_;
    bool dirty_ = true;
    MTLByteRange dirtyRange_;
    std::uint32_t name_ = 0;
};

} // namespace plat
