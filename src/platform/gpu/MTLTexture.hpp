#pragma once
// Textures: 2-D and 2-D array, rgba8Unorm, bgra8Unorm and depth32Float. Row 0 is the top row
// everywhere: in replace and getBytes, in render targets and in what shaders sample at t = 0.
//
// The texels live on the GPU thread. Storage is allocated when the device makes the texture.
// replace copies the bytes and uploads them there after all work committed before it;
// replaceSlices takes the bytes over instead of copying them, or borrows bytes that an owner
// keeps until they are uploaded. Every upload waits while the bytes already queued for upload
// reach the GPU worker's bound, borrowed ones too (a file mapping's pages become memory as the
// upload reads them). getBytes waits for all work committed before it and then reads, so all
// three are consistent with command-buffer order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/gpu/MTLTypes.hpp"
#include "platform/runtime/Data.hpp"

namespace plat {

class MTLDevice;

struct MTLTextureDescriptor {
    MTLTextureType textureType = MTLTextureType::type2D;
    MTLPixelFormat pixelFormat = MTLPixelFormat::rgba8Unorm;
    std::size_t width = 1;
    std::size_t height = 1;
    std::size_t depth = 1;
    std::size_t mipmapLevelCount = 1;
    std::size_t arrayLength = 1;
    std::size_t sampleCount = 1;
    MTLTextureUsage usage = MTLTextureUsage::shaderRead;
    MTLStorageMode storageMode = MTLStorageMode::managed;

    // texture2DDescriptor(pixelFormat:width:height:mipmapped:)
    static MTLTextureDescriptor texture2DDescriptor(MTLPixelFormat pixelFormat, std::size_t width,
                                                    std::size_t height, bool mipmapped);
};

class MTLTexture final : public std::enable_shared_from_this<MTLTexture> {
public:
    struct PrivateTag {};
    MTLTexture(PrivateTag, std::shared_ptr<MTLDevice> device,
               const MTLTextureDescriptor& descriptor);
    ~MTLTexture();
    MTLTexture(const MTLTexture&) = delete;
    MTLTexture& operator=(const MTLTexture&) = delete;

    MTLTextureType textureType() const { return descriptor_.textureType; }
    MTLPixelFormat pixelFormat() const { return descriptor_.pixelFormat; }
    std::size_t width() const { return descriptor_.width; }
    std::size_t height() const { return descriptor_.height; }
    std::size_t depth() const { return 1; }
    std::size_t arrayLength() const { return descriptor_.arrayLength; }
    std::size_t mipmapLevelCount() const { return descriptor_.mipmapLevelCount; }
    MTLTextureUsage usage() const { return descriptor_.usage; }
    MTLStorageMode storageMode() const { return descriptor_.storageMode; }
    std::shared_ptr<MTLDevice> device() const { return device_; }
    // Unique in the process, never reused (GL names are).
    std::uint64_t uniqueID() const { return uniqueID_; }

    // Rows of bytesPerRow bytes, top row first. A region outside the level, a slice past the
    // array, too short a row or private storage stop the program.
    void replace(MTLRegion region, std::size_t mipmapLevel, std::size_t slice, const void* bytes,
                 std::size_t bytesPerRow, std::size_t bytesPerImage);
    void replace(MTLRegion region, std::size_t mipmapLevel, const void* bytes,
                 std::size_t bytesPerRow);
    // The same region of sliceCount slices from firstSlice on, images of bytesPerImage bytes one
    // after the other. Tight rows and images travel as they are, without a copy. Data shorter
    // than its images, or slices past the array, stop the program like replace.
    void replaceSlices(MTLRegion region, std::size_t mipmapLevel, std::size_t firstSlice,
                       std::size_t sliceCount, Data bytes, std::size_t bytesPerRow,
                       std::size_t bytesPerImage);
    // The same from borrowed bytes, which must not change before the upload: owner is held
    // until then and released on the GPU thread right after it (for a file mapping, say). Rows
    // or images that are not tight are copied first.
    void replaceSlices(MTLRegion region, std::size_t mipmapLevel, std::size_t firstSlice,
                       std::size_t sliceCount, std::shared_ptr<const void> owner,
                       std::span<const std::uint8_t> bytes, std::size_t bytesPerRow,
                       std::size_t bytesPerImage);
    void getBytes(void* bytes, std::size_t bytesPerRow, std::size_t bytesPerImage, MTLRegion region,
                  std::size_t mipmapLevel, std::size_t slice) const;
    void getBytes(void* bytes, std::size_t bytesPerRow, MTLRegion region,
                  std::size_t mipmapLevel) const;

    // GPU thread only: the GL texture.
    std::uint32_t gpuName();
    // GPU thread only, once, by the device: makes the GL texture and its storage; the GL
    // errors raised ("" when none), the texture then being deleted.
    std::string allocateStorage();
    // Stops the program when a region of a level and slice is outside the texture.
    void checkRegion(MTLRegion region, std::size_t mipmapLevel, std::size_t slice,
                     const char* operation) const;

private:
    // The checks of both replaceSlices; false when there is nothing to upload.
    bool checkSlices(MTLRegion region, std::size_t mipmapLevel, std::size_t firstSlice,
                     std::size_t sliceCount, std::size_t size, std::size_t bytesPerRow,
                     std::size_t bytesPerImage) const;
    // The images packed tight, when they are not.
    static Data packed(MTLRegion region, std::size_t rowBytes, std::size_t sliceCount,
                       const std::uint8_t* bytes, std::size_t bytesPerRow,
                       std::size_t bytesPerImage);
    // Uploads rows that are already tight, on the GPU thread or posted to it; owner holds the
    // bytes until then. Reserved bytes count against the worker's bound.
    void upload(MTLRegion region, std::size_t mipmapLevel, std::size_t firstSlice,
                std::size_t sliceCount, std::shared_ptr<const void> owner,
                const std::uint8_t* bytes, std::size_t reserved);
    void upload(MTLRegion region, std::size_t mipmapLevel, std::size_t firstSlice,
                std::size_t sliceCount, Data packed);

    std::shared_ptr<MTLDevice> device_;
    MTLTextureDescriptor descriptor_;
    std::uint64_t uniqueID_;
    std::uint32_t name_ = 0;
};

} // namespace plat
