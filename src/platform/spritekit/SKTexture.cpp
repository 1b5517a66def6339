/*
 * Reports an image's size and uploads its pixels to the GPU when first asked, keeping that copy
 * for later calls with the same device.
 */
#include "platform/spritekit/SKTexture.hpp"

#include "platform/gpu/MTLDevice.hpp"
#include "platform/gpu/MTLTexture.hpp"

namespace plat {

SKTexture::SKTexture(std::shared_ptr<const CGImage> cgImage)
    : image_(std::move(cgImage)) {}

CGSize SKTexture::size() const {
    if (!image_) {
        return {0, 0};
    }
    return {static_cast<CGFloat>(image_->width()), static_cast<CGFloat>(image_->height())};
}

std::shared_ptr<MTLTexture> SKTexture::gpuTexture(const std::shared_ptr<MTLDevice>& device) {
    if (!image_ || image_->width() == 0 || image_->height() == 0 || !device) {
        return nullptr;
    }
    // The device is held weakly, so a texture does not keep it alive. Another device fails this
    // test and causes a new upload, which replaces the old copy.
    if (gpu_ && device_.lock() == device) {
        return gpu_;
    }
    auto descriptor = MTLTextureDescriptor::texture2DDescriptor(
        MTLPixelFormat::rgba8Unorm, image_->width(), image_->height(), false);
    gpu_ = device->makeTexture(descriptor);
    device_ = device;
    if (gpu_) {
        const auto bytes = image_->premultipliedRGBA();
        gpu_->replace(makeRegion2D(0, 0, image_->width(), image_->height()), 0, bytes.data(),
                      image_->width() * 4);
    }
    return gpu_;
}

} // namespace plat
