/*
 * Owns a linked GL program and makes sure it is deleted on the GPU thread, whichever thread drops
 * the last reference.
 */
#include "platform/gpu/MTLRenderPipelineState.hpp"

#include <epoxy/gl.h>

#include "platform/gpu/GpuWorker.hpp"
#include "platform/gpu/MTLDevice.hpp"

namespace plat {

MTLRenderPipelineState::MTLRenderPipelineState(PrivateTag, std::shared_ptr<MTLDevice> device,
                                               MTLRenderPipelineDescriptor descriptor,
                                               std::uint32_t program, bool usesDrawOffsets,
                                               std::int32_t boundTexturesLocation)
    : device_(std::move(device))
    , descriptor_(std::move(descriptor))
    , program_(program)
    , usesDrawOffsets_(usesDrawOffsets)
    , boundTexturesLocation_(boundTexturesLocation) {}

MTLRenderPipelineState::~MTLRenderPipelineState() {
    if (device_->worker().isCurrentThread()) {
        glDeleteProgram(program_);
    } else {
        // The lambda copies the program name because it may run after this object is gone;
        // capturing this would read a destroyed member.
        device_->worker().post([program = program_] { glDeleteProgram(program); });
    }
}

} // namespace plat
