#pragma once
// A texture made from an image. Its GPU copy is made on first drawing, once per device.

#include <memory>

#include "platform/graphics/CGImage.hpp"
#include "platform/runtime/Geometry.hpp"

namespace plat {

class MTLDevice;
class MTLTexture;

class SKTexture final {
public:
    // The image is shared, not copied; nullptr gives a texture of no size that draws nothing.
    explicit SKTexture(std::shared_ptr<const CGImage> cgImage);
    static std::shared_ptr<SKTexture> make(std::shared_ptr<const CGImage> cgImage) {
        return std::make_shared<SKTexture>(std::move(cgImage));
    }

    // In pixels.
    CGSize size() const;
    // The image itself; a read-back texture owns its pixels.
    std::shared_ptr<const CGImage> cgImage() const { return image_; }

    // For the view's renderer: the GPU texture on this device, uploaded on first use.
    std::shared_ptr<MTLTexture> gpuTexture(const std::shared_ptr<MTLDevice>& device);

private:
    std::shared_ptr<const CGImage> image_;
    std::weak_ptr<MTLDevice> device_;
    std::shared_ptr<MTLTexture> gpu_;
};

using SKTextureRef = std::shared_ptr<SKTexture>;

} // namespace plat
