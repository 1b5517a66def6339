/*
 * Builds the two Metal objects that a sprite canvas needs before it can draw: a vertex buffer with
 * one quad and a pipeline state that blends sprites over what is already there. Both functions
 * take the device from the manager's config and return a non-null object or stop the program, so
 * callers need no null check.
 */
#include "saver/savers/duck/DuuseSprites.hpp"

#include <array>

#include "platform/runtime/Fatal.hpp"
#include "saver/metal/EmojiTextureVertex.hpp"

namespace floxwyn {

namespace {

// Two counter-clockwise triangles of the unit square about the origin.
constexpr std::array<EmojiTextureVertex, 6> quadVertices{{
    {-0.5f, 0.5f, 0, 0, 0, {}},
    {-0.5f, -0.5f, 0, 1, 0, {}},
    {0.5f, -0.5f, 0, 2, 0, {}},
    {0.5f, -0.5f, 0, 2, 0, {}},
    {0.5f, 0.5f, 0, 3, 0, {}},
    {-0.5f, 0.5f, 0, 0, 0, {}},
}};

} // namespace

std::shared_ptr<plat::MTLBuffer> makeDuuseQuadBuffer(const emojis::MetalManager::Config& config,
                                                     const std::string& what) {
    // sizeof covers the whole std::array, all six vertices, and makeBuffer copies those bytes into
    // the new buffer.
    auto buffer = config.device->makeBuffer(quadVertices.data(), sizeof(quadVertices),
                                            plat::MTLResourceOptions::storageModeManaged);
    if (buffer == nullptr)
        plat::fatalError("The quad buffer of a " + what + " canvas cannot be made");
    return buffer;
}

std::shared_ptr<plat::MTLRenderPipelineState>
makeDuuseSpritePipeline(const emojis::MetalManager::Config& config,
                        plat::MTLPixelFormat depthFormat, const std::string& what) {
    plat::MTLRenderPipelineDescriptor descriptor;
    descriptor.label = what + " sprites";
    descriptor.vertexFunction = config.library->makeFunction("v_duuse");
    descriptor.fragmentFunction = config.library->makeFunction("f_duuse");
    // Metal requires this to equal the depth format of the render pass the pipeline is used in,
    // hence the parameter.
    descriptor.depthAttachmentPixelFormat = depthFormat;
    auto& colour = descriptor.colorAttachments[0];
    colour.pixelFormat = plat::MTLPixelFormat::bgra8Unorm;
    colour.isBlendingEnabled = true;
    colour.rgbBlendOperation = plat::MTLBlendOperation::add;
    colour.alphaBlendOperation = plat::MTLBlendOperation::add;
    // Ordinary alpha blending of colours not premultiplied: a source value of 1.0 with alpha 0.25
    // over 0.4 gives 0.25 + 0.3 = 0.55.
    colour.sourceRGBBlendFactor = plat::MTLBlendFactor::sourceAlpha;
    colour.sourceAlphaBlendFactor = plat::MTLBlendFactor::sourceAlpha;
    colour.destinationRGBBlendFactor = plat::MTLBlendFactor::oneMinusSourceAlpha;
    colour.destinationAlphaBlendFactor = plat::MTLBlendFactor::oneMinusSourceAlpha;
    std::shared_ptr<plat::MTLRenderPipelineState> pipeline;
    // Failure can show as a thrown error, whose text goes into the stop message, or as a null
    // result, which is tested after the block.
    try {
        pipeline = config.device->makeRenderPipelineState(descriptor);
    } catch (const plat::MTLRenderPipelineError& error) {
        plat::fatalError("The " + what + " pipeline cannot be made: " + error.what());
    }
    if (pipeline == nullptr)
        plat::fatalError("The " + what + " pipeline cannot be made");
    return pipeline;
}

} // namespace floxwyn
