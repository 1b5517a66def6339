/*
 * Holds a buffer's CPU bytes and decides which of them go to its GL copy. Writers mark what they
 * changed through didModifyRange or gpuWritableBytes, which keep a single dirty range under the
 * mutex. On the GPU thread, gpuSynchronizedName makes the GL buffer on first use, takes that range
 * and uploads it; shared storage ignores the range and uploads everything each time.
 */
#include "platform/gpu/MTLBuffer.hpp"

#include <epoxy/gl.h>

#include <algorithm>

#include "platform/gpu/GpuWorker.hpp"
#include "platform/gpu/MTLDevice.hpp"
#include "platform/runtime/Fatal.hpp"

namespace plat {

MTLBuffer::MTLBuffer(PrivateTag, std::shared_ptr<MTLDevice> device, std::size_t length,
                     MTLResourceOptions options)
    : device_(std::move(device))
    , options_(options)
    , bytes_(length, 0)
    , dirtyRange_{0, length} {}

MTLBuffer::~MTLBuffer() {
    if (name_ == 0) {
        return;
    }
    if (device_->worker().isCurrentThread()) {
        glDeleteBuffers(1, &name_);
    } else {
        // The name is captured by value because this object is gone by the time the work runs.
        device_->worker().post([name = name_] { glDeleteBuffers(1, &name); });
    }
}

void* MTLBuffer::contents() {
    if (storageMode() == MTLStorageMode::private_) {
        return nullptr;
    }
    return bytes_.data();
}

void MTLBuffer::didModifyRange(MTLByteRange range) {
    precondition(range.lowerBound <= range.upperBound && range.upperBound <= bytes_.size(),
                 "didModifyRange outside the buffer");
    if (range.lowerBound == range.upperBound) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (dirty_) {
        // One range has to cover both marks, including the gap: marks of 0..16 and 100..120 upload
        // 0..120.
        dirtyRange_.lowerBound = std::min(dirtyRange_.lowerBound, range.lowerBound);
        dirtyRange_.upperBound = std::max(dirtyRange_.upperBound, range.upperBound);
    } else {
        dirty_ = true;
        dirtyRange_ = range;
    }
}

std::uint32_t MTLBuffer::gpuSynchronizedName() {
    // GL refuses zero-sized stores; a few bytes stand in for an empty buffer.
    const std::size_t storeSize = std::max<std::size_t>(bytes_.size(), 4);
    if (name_ == 0) {
        glCreateBuffers(1, &name_);
        glNamedBufferData(name_, static_cast<GLsizeiptr>(storeSize), nullptr, GL_DYNAMIC_DRAW);
    }
    MTLByteRange range{0, 0};
    if (storageMode() == MTLStorageMode::shared) {
        range = {0, bytes_.size()};
    } else {
        std::lock_guard lock(mutex_);
        if (dirty_) {
            range = dirtyRange_;
            // Taken and cleared under one lock, so a range marked during the upload below is kept
            // for the next call.
            dirty_ = false;
        }
    }
    if (range.count() > 0) {
        glNamedBufferSubData(name_, static_cast<GLintptr>(range.lowerBound),
                             static_cast<GLsizeiptr>(range.count()),
                             bytes_.data() + range.lowerBound);
    }
    return name_;
}

bool MTLBuffer::hasPendingUpload() {
    if (name_ == 0 || storageMode() == MTLStorageMode::shared) {
        return true;
    }
    std::lock_guard lock(mutex_);
    return dirty_;
}

std::uint8_t* MTLBuffer::gpuWritableBytes() {
    std::lock_guard lock(mutex_);
    // How much the caller will write is not known here, so the whole buffer is marked, even for a
    // few bytes.
    dirty_ = true;
    dirtyRange_ = {0, bytes_.size()};
    return bytes_.data();
}

} // namespace plat
