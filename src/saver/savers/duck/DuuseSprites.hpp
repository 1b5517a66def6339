#pragma once
// What the duck and goose canvases draw their sprites with: the unit square about the origin and
// the blended pipeline of the duuse shaders with the view's depth format. Either failing to be
// made stops the program, naming the canvas.

#include <memory>
#include <string>

#include "emojis/rendering/MetalManager.hpp"
#include "platform/gpu/Metal.hpp"

namespace floxwyn {

// `what` names the canvas in a stop ("duck", "goose").
std::shared_ptr<plat::MTLBuffer> makeDuuseQuadBuffer(const emojis::MetalManager::Config& config,
                                                     const std::string& what);
std::shared_ptr<plat::MTLRenderPipelineState>
makeDuuseSpritePipeline(const emojis::MetalManager::Config& config,
                        plat::MTLPixelFormat depthFormat, const std::string& what);

} // namespace floxwyn
