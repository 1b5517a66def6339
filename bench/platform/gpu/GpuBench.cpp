// Headless timings of the GPU layer: uploading a full emoji texture array, and one frame of
// 3,000 instanced textured quads at 1920 x 1080.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gpu/Metal.hpp"
#include "support/InstancedQuadLibrary.hpp"

using namespace plat;

namespace {

constexpr std::size_t slices = 1875;
constexpr std::size_t side = 160;

using floxwyn::testsupport::Quad;

std::shared_ptr<MTLTexture> makeArray(MTLDevice& device) {
    MTLTextureDescriptor descriptor;
    descriptor.textureType = MTLTextureType::type2DArray;
    descriptor.width = descriptor.height = side;
    descriptor.arrayLength = slices;
    return device.makeTexture(descriptor);
}

void uploadSlices(MTLTexture& array, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t k = 0; k < slices; ++k) {
        array.replace(makeRegion2D(0, 0, side, side), 0, k, bytes.data(), side * 4,
                      side * side * 4);
    }
}

void BM_Upload1875Slices(benchmark::State& state) {
    auto device = MTLCreateSystemDefaultDevice();
    auto array = makeArray(*device);
    std::vector<std::uint8_t> bytes(side * side * 4, 0x7F);
    std::array<std::uint8_t, 4> probe{};
    for (auto _ : state) {
        uploadSlices(*array, bytes);
        // Reading a pixel back waits for every upload before it.
        array->getBytes(probe.data(), 4, 0, makeRegion2D(0, 0, 1, 1), 0, slices - 1);
        benchmark::DoNotOptimize(probe);
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * slices * side * side * 4));
}
BENCHMARK(BM_Upload1875Slices)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Frame3000InstancedQuads1080p(benchmark::State& state) {
    auto device = MTLCreateSystemDefaultDevice();
    auto array = makeArray(*device);
    std::vector<std::uint8_t> bytes(side * side * 4, 0xC0);
    uploadSlices(*array, bytes);
    MTLRenderPipelineDescriptor pipelineDescriptor;
    auto functions = device->makeLibrary(floxwyn::testsupport::instancedQuadLibrary);
    pipelineDescriptor.vertexFunction = functions->makeFunction("v_quads");
    pipelineDescriptor.fragmentFunction = functions->makeFunction("f_quads");
    auto& colour = pipelineDescriptor.colorAttachments[0];
    colour.pixelFormat = MTLPixelFormat::bgra8Unorm;
    colour.isBlendingEnabled = true;
    colour.sourceRGBBlendFactor = colour.sourceAlphaBlendFactor = MTLBlendFactor::sourceAlpha;
    colour.destinationRGBBlendFactor = colour.destinationAlphaBlendFactor =
        MTLBlendFactor::oneMinusSourceAlpha;
    auto pipeline = device->makeRenderPipelineState(pipelineDescriptor);
    auto targetDescriptor =
        MTLTextureDescriptor::texture2DDescriptor(MTLPixelFormat::bgra8Unorm, 1920, 1080, false);
    targetDescriptor.usage = MTLTextureUsage::renderTarget | MTLTextureUsage::shaderRead;
    auto target = device->makeTexture(targetDescriptor);
    // 3,000 quads of 48 x 48 pixels scattered over the frame, each its own slice.
    auto quads = device->makeBuffer(3000 * sizeof(Quad), MTLResourceOptions::storageModeManaged);
    auto* records = static_cast<Quad*>(quads->contents());
    for (std::uint32_t i = 0; i < 3000; ++i) {
        const float x = -1.0f + 2.0f * float((i * 37) % 1872) / 1920.0f;
        const float y = -1.0f + 2.0f * float((i * 53) % 1032) / 1080.0f;
        records[i] = {{x, y, x + 2.0f * 48 / 1920.0f, y + 2.0f * 48 / 1080.0f},
                      {static_cast<std::uint32_t>(i % slices), 0, 0, 0}};
    }
    quads->didModifyRange({0, quads->length()});
    auto queue = device->makeCommandQueue();
    for (auto _ : state) {
        auto buffer = queue->makeCommandBuffer();
        auto pass = MTLRenderPassDescriptor::make();
        pass->colorAttachments[0].texture = target;
        pass->colorAttachments[0].loadAction = MTLLoadAction::clear;
        pass->colorAttachments[0].clearColor = {0, 0, 0, 1};
        auto encoder = buffer->makeRenderCommandEncoder(pass);
        encoder->setRenderPipelineState(pipeline);
        encoder->setVertexBuffer(quads, 0, 1);
        encoder->setFragmentTexture(array, 0);
        encoder->drawPrimitives(MTLPrimitiveType::triangle, 0, 6, 3000);
        encoder->endEncoding();
        buffer->commit();
        buffer->waitUntilCompleted();
    }
}
BENCHMARK(BM_Frame3000InstancedQuads1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
