/*
 * Holds the immutable state objects that a render encoder is given, along with the plain
 * descriptors they are made from. A descriptor is filled in freely, then moved into a state object
 * that offers only const access to it, so later edits to the caller's descriptor have no effect on
 * the state. Both state classes share ownership of their device.
 */
#pragma once
// Render pipelines: a linked GL program with its blending and attachment formats.

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/gpu/MTLTypes.hpp"

namespace plat {

class MTLDevice;
class MTLFunction;

class MTLRenderPipelineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MTLRenderPipelineColorAttachmentDescriptor {
    MTLPixelFormat pixelFormat = MTLPixelFormat::invalid;
    bool isBlendingEnabled = false;
    MTLBlendOperation rgbBlendOperation = MTLBlendOperation::add;
    MTLBlendOperation alphaBlendOperation = MTLBlendOperation::add;
    // With the add operation, factors one and zero yield the source unchanged: 0.25 drawn over 0.5
    // gives 0.25 * 1 + 0.5 * 0 = 0.25. Enabling blending without also changing the factors
    // therefore looks the same as leaving it off.
    MTLBlendFactor sourceRGBBlendFactor = MTLBlendFactor::one;
    MTLBlendFactor sourceAlphaBlendFactor = MTLBlendFactor::one;
    MTLBlendFactor destinationRGBBlendFactor = MTLBlendFactor::zero;
    MTLBlendFactor destinationAlphaBlendFactor = MTLBlendFactor::zero;
};

struct MTLRenderPipelineDescriptor {
    static constexpr std::size_t maxColorAttachments = 8;
    std::string label;
    std::shared_ptr<MTLFunction> vertexFunction;
    std::shared_ptr<MTLFunction> fragmentFunction;
    std::array<MTLRenderPipelineColorAttachmentDescriptor, maxColorAttachments> colorAttachments;
    MTLPixelFormat depthAttachmentPixelFormat = MTLPixelFormat::invalid;
};

class MTLRenderPipelineState final {
public:
    // The constructor has to be public for std::make_shared to reach it; the tag parameter marks
    // it as not meant for ordinary callers.
    struct PrivateTag {};
    MTLRenderPipelineState(PrivateTag, std::shared_ptr<MTLDevice> device,
                           MTLRenderPipelineDescriptor descriptor, std::uint32_t program,
                           bool usesDrawOffsets, std::int32_t boundTexturesLocation);
    ~MTLRenderPipelineState();
    MTLRenderPipelineState(const MTLRenderPipelineState&) = delete;
    MTLRenderPipelineState& operator=(const MTLRenderPipelineState&) = delete;

    const std::string& label() const { return descriptor_.label; }
    std::shared_ptr<MTLDevice> device() const { return device_; }
    const MTLRenderPipelineDescriptor& descriptor() const { return descriptor_; }
    // GPU thread only.
    std::uint32_t gpuProgram() const { return program_; }
    // Whether the vertex function reads plat_drawOffsets (MTLLibrary.hpp).
    bool usesDrawOffsets() const { return usesDrawOffsets_; }
    // The uniform location of plat_boundTextures, -1 when the fragment function ignores it.
    std::int32_t boundTexturesLocation() const { return boundTexturesLocation_; }

private:
    // Keeps the device, and through it the worker, reachable for the destructor, which needs them
    // to delete the program.
    std::shared_ptr<MTLDevice> device_;
    // Also keeps the vertex and fragment functions alive for as long as the pipeline.
    MTLRenderPipelineDescriptor descriptor_;
    std::uint32_t program_;
    bool usesDrawOffsets_;
    std::int32_t boundTexturesLocation_;
};

struct MTLDepthStencilDescriptor {
    // With these defaults the depth test rejects nothing and leaves the depth attachment
    // unchanged, as if no depth state were set.
    MTLCompareFunction depthCompareFunction = MTLCompareFunction::always;
    bool isDepthWriteEnabled = false;
    std::string label;
};

class MTLDepthStencilState final {
public:
    struct PrivateTag {};
    MTLDepthStencilState(PrivateTag, std::shared_ptr<MTLDevice> device,
                         MTLDepthStencilDescriptor descriptor)
        : device_(std::move(device))
        , descriptor_(std::move(descriptor)) {}

    MTLCompareFunction depthCompareFunction() const { return descriptor_.depthCompareFunction; }
    bool isDepthWriteEnabled() const { return descriptor_.isDepthWriteEnabled; }
    const std::string& label() const { return descriptor_.label; }
    std::shared_ptr<MTLDevice> device() const { return device_; }

private:
    std::shared_ptr<MTLDevice> device_;
    MTLDepthStencilDescriptor descriptor_;
};

} // namespace plat
