#pragma once
// What a render pass draws into: colour attachments and a depth attachment, with their load and
// store actions. A reference type, as on the platform: whoever holds it may change it before
// the encoder is made.

#include <array>
#include <cstddef>
#include <memory>

#include "platform/gpu/MTLTypes.hpp"

namespace plat {

class MTLTexture;

struct MTLRenderPassColorAttachmentDescriptor {
    std::shared_ptr<MTLTexture> texture;
    std::size_t level = 0;
    std::size_t slice = 0;
    MTLLoadAction loadAction = MTLLoadAction::dontCare;
    MTLStoreAction storeAction = MTLStoreAction::store;
    MTLClearColor clearColor{0, 0, 0, 1};
};

struct MTLRenderPassDepthAttachmentDescriptor {
    std::shared_ptr<MTLTexture> texture;
    std::size_t level = 0;
    std::size_t slice = 0;
    MTLLoadAction loadAction = MTLLoadAction::dontCare;
    MTLStoreAction storeAction = MTLStoreAction::dontCare;
    double clearDepth = 1.0;
};

class MTLRenderPassDescriptor final {
public:
    static constexpr std::size_t maxColorAttachments = 8;
    static std::shared_ptr<MTLRenderPassDescriptor> make() {
        return std::make_shared<MTLRenderPassDescriptor>();
    }

    std::array<MTLRenderPassColorAttachmentDescriptor, maxColorAttachments> colorAttachments;
    MTLRenderPassDepthAttachmentDescriptor depthAttachment;
};

} // namespace plat
