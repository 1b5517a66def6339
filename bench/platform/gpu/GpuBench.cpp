// Headless timings of the GPU layer. Uploading a full emoji texture array; and frames of a
// 1920 x 1080 GPU view in an offscreen window (colour and depth cleared, presented, three in
// flight as the canvases keep them), each pattern beside the bare frame and beside one
// instanced draw of the same quads. The table after the run gives the ratios.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/appkit/MTKView.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/WindowPresenter.hpp"
#include "platform/dispatch/DispatchSemaphore.hpp"
#include "platform/gpu/Metal.hpp"

using namespace plat;

namespace {

// A full array holds 1875 slices of 160 x 160 pixels at 4 bytes each, 192,000,000 bytes. The NDC
// arithmetic in quads() and the window and view in Frames::make share width and height, so a
// quad's size in pixels holds only while all of them use these constants.
constexpr std::size_t slices = 1875;
constexpr std::size_t side = 160;
constexpr std::size_t width = 1920;
constexpr std::size_t height = 1080;

// Quads read as words: rect (NDC x0, y0, x1, y1), colour, slice (negative: the colour alone).
// v_offsets reads the record at the draw's offset of buffer 1 and the instance; v_ranges reads
// instance i of the range bound at the draw's offset.
const char* const library = R"(FLOXWYN SHADER LIBRARY 1
@common
const vec2 corners[6] = vec2[](vec2(0, 0), vec2(0, 1), vec2(1, 1), vec2(1, 1), vec2(1, 0),
                               vec2(0, 0));
@vertex v_offsets
layout(std430, binding = 1) readonly buffer Words { uint words[]; };
layout(location = 0) out vec2 uv;
layout(location = 1) flat out int slice;
layout(location = 2) flat out vec4 colour;
void main() {
    uint b = plat_drawOffsets.y / 4u + uint(gl_InstanceID) * 12u;
    vec4 r = uintBitsToFloat(uvec4(words[b], words[b + 1u], words[b + 2u], words[b + 3u]));
    vec2 c = corners[gl_VertexID % 6];
    gl_Position = vec4(mix(r.x, r.z, c.x), mix(r.w, r.y, c.y), 0.5, 1.0);
    uv = c;
    colour = uintBitsToFloat(uvec4(words[b + 4u], words[b + 5u], words[b + 6u], words[b + 7u]));
    slice = int(words[b + 8u]);
}
@vertex v_ranges
struct Quad { vec4 rect; vec4 colour; ivec4 slice; };
layout(std430, binding = 1) readonly buffer Quads { Quad quads[]; };
layout(location = 0) out vec2 uv;
layout(location = 1) flat out int slice;
layout(location = 2) flat out vec4 colour;
void main() {
    Quad q = quads[gl_InstanceID];
    vec2 c = corners[gl_VertexID % 6];
    gl_Position = vec4(mix(q.rect.x, q.rect.z, c.x), mix(q.rect.w, q.rect.y, c.y), 0.5, 1.0);
    uv = c;
    colour = q.colour;
    slice = q.slice.x;
}
@fragment f_quads
layout(binding = 0) uniform sampler2DArray slices;
layout(location = 0) in vec2 uv;
layout(location = 1) flat in int slice;
layout(location = 2) flat in vec4 colour;
layout(location = 0) out vec4 fragColour;
void main() {
    fragColour = slice < 0 ? colour : texture(slices, vec3(uv, float(slice)));
}
)";

// One record as the shaders read it. v_offsets steps 12 words per instance and takes the slice
// from word 8, and v_ranges declares the same three 16-byte members, so a change of order or size
// here needs the same change in both shaders. Only slice[0] is read; the other three fill the
// record up to 48 bytes.
struct Quad {
    std::array<float, 4> rect;
    std::array<float, 4> colour;
    std::array<std::int32_t, 4> slice;
};
static_assert(sizeof(Quad) == 48);

// What the quads sample: each steps through the array's slices, shared gives every quad the same
// one, and none gives a negative slice, which makes f_quads return the colour without sampling.
enum class Slices { each, shared, none };

// n quads of `pixels` pixels, laid in rows over the frame.
std::vector<Quad> quads(std::size_t n, std::size_t pixels, Slices kind) {
    // pixels must be at least 1 and less than the frame's height, since perRow and height - pixels
    // are both used as divisors.
    std::vector<Quad> result;
    const std::size_t perRow = width / pixels;
    for (std::size_t i = 0; i < n; ++i) {
        // The factor 37 has no common divisor with the row lengths in use (40, 120 and 96), so
        // each run of perRow quads visits every column once, in a scattered order. With 48-pixel
        // quads, i = 41 gives 1517 % 40 = 37, so px is 1776.
        const std::size_t px = (i * 37 % perRow) * pixels;
        // The i * 53 term spreads the quads of one row vertically, and the modulus keeps the
        // bottom edge inside the frame. For i = 41 at 48 pixels it is (48 + 2173) % 1032 = 157.
        const std::size_t py = (i / perRow * pixels + i * 53) % (height - pixels);
        // Pixel rows count downwards while NDC y points up, so py gives the top edge y1, and the
        // bottom edge is found by subtracting the quad's height. The pixel position (1776, 157)
        // becomes x0 = 0.85 and y1 of about 0.709.
        const float x0 = -1.0f + 2.0f * float(px) / width;
        const float y1 = 1.0f - 2.0f * float(py) / height;
        // With Slices::each the index wraps after 1875 quads, so a set of 3000 touches the whole
        // array and uses slices 0 to 1124 twice.
        const auto slice = kind == Slices::none     ? -1
                           : kind == Slices::shared ? 7
                                                    : static_cast<std::int32_t>(i % slices);
        result.push_back(
            Quad{{x0, y1 - 2.0f * float(pixels) / height, x0 + 2.0f * float(pixels) / width, y1},
                 {0.2f, 0.6f, 0.9f, 1.0f},
                 {slice, 0, 0, 0}});
    }
    return result;
}

// Every slice receives the same picture, so runs that differ in the slices they sample still shade
// the same texels, and their difference comes from where the texels lie.
std::shared_ptr<MTLTexture> makeArray(MTLDevice& device) {
    MTLTextureDescriptor descriptor;
    descriptor.textureType = MTLTextureType::type2DArray;
    descriptor.width = descriptor.height = side;
    descriptor.arrayLength = slices;
    auto array = device.makeTexture(descriptor);
    // Transparent corners, as emoji have.
    std::vector<std::uint8_t> bytes(side * side * 4, 0);
    for (std::size_t y = 0; y < side; ++y) {
        for (std::size_t x = 0; x < side; ++x) {
            const auto dx = float(x) - 80, dy = float(y) - 80;
            // A disc around (80, 80): offsets up to 77 pass on the axes (5929 < 6084) and 78 does
            // not, so it covers pixels 3 to 157 and the rest of the square stays at zero alpha.
            if (dx * dx + dy * dy < 78 * 78) {
                std::uint8_t* p = &bytes[(y * side + x) * 4];
                p[0] = 200;
                p[1] = 160;
                p[2] = 40;
                p[3] = 255;
            }
        }
    }
    for (std::size_t k = 0; k < slices; ++k) {
        array->replace(makeRegion2D(0, 0, side, side), 0, k, bytes.data(), side * 4,
                       side * side * 4);
    }
    return array;
}

// The texture and the source bytes are made before the loop, so an iteration times only the 1875
// replace calls and the read-back that ends them.
void BM_Upload1875Slices(benchmark::State& state) {
    auto device = MTLCreateSystemDefaultDevice();
    MTLTextureDescriptor descriptor;
    descriptor.textureType = MTLTextureType::type2DArray;
    descriptor.width = descriptor.height = side;
    descriptor.arrayLength = slices;
    auto array = device->makeTexture(descriptor);
    std::vector<std::uint8_t> bytes(side * side * 4, 0x7F);
    std::array<std::uint8_t, 4> probe{};
    for (auto _ : state) {
        for (std::size_t k = 0; k < slices; ++k) {
            array->replace(makeRegion2D(0, 0, side, side), 0, k, bytes.data(), side * 4,
                           side * side * 4);
        }
        // Reading a pixel back waits for every upload before it.
        array->getBytes(probe.data(), 4, 0, makeRegion2D(0, 0, 1, 1), 0, slices - 1);
        benchmark::DoNotOptimize(probe);
    }
    // Each iteration counts 192,000,000 bytes; the single pixel read back is left out.
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * slices * side * side * 4));
}
BENCHMARK(BM_Upload1875Slices)->Unit(benchmark::kMillisecond)->UseRealTime();

using Encode = std::function<void(MTLRenderCommandEncoder&)>;

// A GPU view of the frame's size in an offscreen window, drawing frames back to back with three
// in flight.
class Frames final : public MTKViewDelegate, public std::enable_shared_from_this<Frames> {
public:
    // Builds everything draw() and the benchmarks use, so an instance has to come from here; one
    // constructed directly has no device, queue or view.
    static std::shared_ptr<Frames> make() {
        auto frames = std::make_shared<Frames>();
        frames->device = MTLCreateSystemDefaultDevice();
        frames->window = std::make_shared<NSWindow>(CGRect(0, 0, width, height));
        frames->presenter = WindowPresenter::makeOffscreen(frames->window, frames->device);
        frames->view = std::make_shared<MTKView>(CGRect(0, 0, width, height), frames->device);
        frames->view->setDepthStencilPixelFormat(MTLPixelFormat::depth32Float);
        // Paused, the view leaves the timing of frames to run(), which calls draw() itself.
        frames->view->setPaused(true);
        frames->window->contentView()->addSubview(frames->view);
        frames->view->setDelegate(frames);
        frames->queue = frames->device->makeCommandQueue();
        frames->array = makeArray(*frames->device);
        auto functions = frames->device->makeLibrary(library);
        // Makes four pipelines, keyed by the vertex function's name with "+blend" added for the
        // blended one, such as "v_ranges+blend". The benchmarks look them up by these exact
        // strings.
        for (const bool blended : {false, true}) {
            for (const char* vertex : {"v_offsets", "v_ranges"}) {
                MTLRenderPipelineDescriptor d;
                d.vertexFunction = functions->makeFunction(vertex);
                d.fragmentFunction = functions->makeFunction("f_quads");
                auto& colour = d.colorAttachments[0];
                colour.pixelFormat = MTLPixelFormat::bgra8Unorm;
                colour.isBlendingEnabled = blended;
                colour.sourceRGBBlendFactor = colour.sourceAlphaBlendFactor =
                    MTLBlendFactor::sourceAlpha;
                colour.destinationRGBBlendFactor = colour.destinationAlphaBlendFactor =
                    MTLBlendFactor::oneMinusSourceAlpha;
                // This has to agree with the depth format set on the view above, as the pipeline
                // draws into that view's pass.
                d.depthAttachmentPixelFormat = MTLPixelFormat::depth32Float;
                frames->pipelines[std::string(vertex) + (blended ? "+blend" : "")] =
                    frames->device->makeRenderPipelineState(d);
            }
        }
        frames->presenter->present();
        return frames;
    }

    void drawableSizeWillChange(MTKView&, CGSize) override {}
    void draw(MTKView& v) override {
        // Blocks while three frames are in flight. This is what ties the loop in run() to the
        // GPU's pace instead of letting it only queue work.
        slots.wait();
        auto buffer = queue->makeCommandBuffer();
        auto pass = v.currentRenderPassDescriptor();
        auto drawable = v.currentDrawable();
        if (pass == nullptr || drawable == nullptr) {
            // The slot taken above has to be given back here, because no command buffer will be
            // committed to do it; otherwise three missed frames would leave the next wait blocked
            // for good.
            slots.signal();
            ++missed;
            return;
        }
        auto encoder = buffer->makeRenderCommandEncoder(pass);
        encode(*encoder);
        encoder->endEncoding();
        buffer->present(drawable);
        // The handler is added before the commit, as Metal requires. It captures this without
        // owning it, which holds because frames() keeps the object in a static.
        buffer->addCompletedHandler([this](MTLCommandBuffer&) { slots.signal(); });
        buffer->commit();
        last = buffer;
    }

    void run(benchmark::State& state, const Encode& frame) {
        // The benchmarks' closures capture their own locals by reference, so the stored function
        // may be called only until run() returns; the view must not be drawn outside a run.
        encode = frame;
        // Ten untimed frames let first-use costs fall outside the measurement, and the wait after
        // them starts the timed loop with no earlier frame pending.
        for (int i = 0; i < 10; ++i) {
            view->draw();
        }
        last->waitUntilCompleted();
        for (auto _ : state) {
            view->draw();
        }
        // Besides finishing the measurement's work, this wait keeps the caller's record buffer
        // alive until the last frame that reads it has completed.
        last->waitUntilCompleted();
        state.counters["missed"] = double(missed);
    }

    // Callers pass a temporary vector, so nothing may read q once this returns. 3000 quads make a
    // buffer of 144,000 bytes.
    std::shared_ptr<MTLBuffer> buffer(const std::vector<Quad>& q) {
        return device->makeBuffer(q.data(), q.size() * sizeof(Quad),
                                  MTLResourceOptions::storageModeManaged);
    }

    std::shared_ptr<MTLDevice> device;
    std::shared_ptr<NSWindow> window;
    std::shared_ptr<WindowPresenter> presenter;
    std::shared_ptr<MTKView> view;
    std::shared_ptr<MTLCommandQueue> queue;
    std::shared_ptr<MTLTexture> array;
    std::map<std::string, std::shared_ptr<MTLRenderPipelineState>> pipelines;
    std::shared_ptr<MTLCommandBuffer> last;
    DispatchSemaphore slots{3};
    Encode encode;
    // Frames that found no pass or drawable since the object was made. They drew nothing, so a
    // timing is meaningful only when its run added none.
    std::size_t missed = 0;
};

// The first call compiles the shaders and uploads the array; later benchmarks reuse both. Callers
// ask for it before their timed loop, so the set-up is never part of a measurement.
std::shared_ptr<Frames> frames() {
    static auto shared = Frames::make();
    return shared;
}

void BM_BareFrame1080p(benchmark::State& state) {
    frames()->run(state, [](MTLRenderCommandEncoder&) {});
}

// One instanced draw of n quads.
void instanced(benchmark::State& state, std::size_t n, std::size_t pixels, Slices kind,
               bool blended) {
    auto f = frames();
    auto records = f->buffer(quads(n, pixels, kind));
    auto pipeline = f->pipelines[blended ? "v_offsets+blend" : "v_offsets"];
    // The records go to index 1, the binding both vertex functions declare, and the texture to
    // index 0. Six vertices per instance make the two triangles of a quad, and the instance number
    // picks the record.
    f->run(state, [&](MTLRenderCommandEncoder& e) {
        e.setRenderPipelineState(pipeline);
        e.setFragmentTexture(f->array, 0);
        e.setVertexBuffer(records, 0, 1);
        e.drawPrimitives(MTLPrimitiveType::triangle, 0, 6, n);
    });
}

// 3000 quads of 48 pixels shade 6,912,000 pixels, about 3.3 times the frame's area, so this set
// mostly weighs per-pixel cost.
void BM_3000Quads48px_EachItsSlice(benchmark::State& state) {
    instanced(state, 3000, 48, Slices::each, true);
}
void BM_3000Quads48px_OneSharedSlice(benchmark::State& state) {
    instanced(state, 3000, 48, Slices::shared, true);
}
// Blending is off here as well as sampling, so its ratio to EachItsSlice covers both savings
// together.
void BM_3000Quads48px_SolidColour(benchmark::State& state) {
    instanced(state, 3000, 48, Slices::none, false);
}

// One draw per quad, selected by the buffer offset, as the sprite canvases draw.
void offsetDraws(benchmark::State& state, const char* vertex) {
    auto f = frames();
    constexpr std::size_t n = 10000;
    auto records = f->buffer(quads(n, 16, Slices::each));
    auto pipeline = f->pipelines[std::string(vertex) + "+blend"];
    f->run(state, [&](MTLRenderCommandEncoder& e) {
        e.setRenderPipelineState(pipeline);
        e.setFragmentTexture(f->array, 0);
        e.setVertexBuffer(records, 0, 1);
        for (std::size_t i = 0; i < n; ++i) {
            // The buffer stays bound and only its offset moves. Quad 2 starts at byte 96, which
            // v_offsets turns into word 24; v_ranges sees the same record as element 0 of its
            // range.
            e.setVertexBufferOffset(i * sizeof(Quad), 1);
            e.drawPrimitives(MTLPrimitiveType::triangle, 0, 6);
        }
    });
}
void BM_10000Quads16px_Instanced(benchmark::State& state) {
    instanced(state, 10000, 16, Slices::each, true);
}
void BM_10000Quads16px_OffsetDraws(benchmark::State& state) {
    offsetDraws(state, "v_offsets");
}
void BM_10000Quads16px_OffsetDrawsRangeBound(benchmark::State& state) {
    offsetDraws(state, "v_ranges");
}

// One draw per tile with its record as vertex bytes, as the tile canvases draw.
void BM_5184Tiles20px_Instanced(benchmark::State& state) {
    instanced(state, 5184, 20, Slices::each, false);
}
// Uses the unblended pipeline of the instanced run with the same quads, so the two differ only in
// how the records reach the shader: 5184 calls of 48 bytes a frame against one buffer.
void BM_5184Tiles20px_VertexBytes(benchmark::State& state) {
    auto f = frames();
    const auto tiles = quads(5184, 20, Slices::each);
    auto pipeline = f->pipelines["v_offsets"];
    f->run(state, [&](MTLRenderCommandEncoder& e) {
        e.setRenderPipelineState(pipeline);
        e.setFragmentTexture(f->array, 0);
        for (const Quad& q : tiles) {
            e.setVertexBytes(&q, sizeof q, 1);
            e.drawPrimitives(MTLPrimitiveType::triangle, 0, 6);
        }
    });
}

// UseRealTime counts the time spent blocked on the GPU and also adds the "/real_time" suffix that
// main looks up; the millisecond unit is what the table's "ms" column prints. Changing either here
// affects the table.
BENCHMARK(BM_BareFrame1080p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_3000Quads48px_EachItsSlice)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_3000Quads48px_OneSharedSlice)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_3000Quads48px_SolidColour)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_10000Quads16px_Instanced)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_10000Quads16px_OffsetDraws)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_10000Quads16px_OffsetDrawsRangeBound)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_5184Tiles20px_Instanced)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_5184Tiles20px_VertexBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps every run's time per iteration for the ratios.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Leaves out aggregates such as mean and median. When a benchmark is repeated, its
            // last repetition replaces the earlier ones.
            if (run.run_type == Run::RT_Iteration) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto time = [&](const std::string& name) {
        const auto it = reporter.times.find(name + "/real_time");
        // Zero stands for a benchmark that did not run, for example because a filter left it out;
        // the table skips such rows.
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    const double bare = time("BM_BareFrame1080p");
    std::printf("\n%-42s %10s %9s %13s\n", "frame", "ms", "x bare", "x instanced");
    const std::pair<const char*, const char*> rows[] = {
        {"BM_BareFrame1080p", nullptr},
        {"BM_3000Quads48px_EachItsSlice", nullptr},
        {"BM_3000Quads48px_OneSharedSlice", "BM_3000Quads48px_EachItsSlice"},
        {"BM_3000Quads48px_SolidColour", "BM_3000Quads48px_EachItsSlice"},
        {"BM_10000Quads16px_Instanced", nullptr},
        {"BM_10000Quads16px_OffsetDraws", "BM_10000Quads16px_Instanced"},
        {"BM_10000Quads16px_OffsetDrawsRangeBound", "BM_10000Quads16px_Instanced"},
        {"BM_5184Tiles20px_Instanced", nullptr},
        {"BM_5184Tiles20px_VertexBytes", "BM_5184Tiles20px_Instanced"},
    };
    for (const auto& [name, reference] : rows) {
        const double t = time(name);
        if (t == 0) {
            continue;
        }
        std::printf("%-42s %10.3f %9.2f", name, t, bare > 0 ? t / bare : 0.0);
        // With a filter that selects only the offset draws, their rows still print, with 0.00
        // against the bare frame and no instanced ratio. With all present, 6 ms against an
        // instanced 2 ms prints 3.00.
        if (reference != nullptr && time(reference) > 0) {
            std::printf(" %13.2f", t / time(reference));
        }
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
