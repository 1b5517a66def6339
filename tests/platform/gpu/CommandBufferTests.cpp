// Command submission: order, threads, handlers, frames in flight, drawables, misuse.

#include <dlfcn.h>
#include <link.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "GpuTestSupport.hpp"
#include "platform/dispatch/DispatchSemaphore.hpp"
#include "platform/dispatch/MainThread.hpp"
#include "platform/gpu/GpuWorker.hpp"

using namespace gputest;
using namespace plat;

namespace {

// Devices are compared by pointer: a second request and the list of all devices must both give the
// first object, not an equal one.
TEST(Device, TheDefaultDeviceIsOneObjectNamedByItsRenderer) {
    auto first = MTLCreateSystemDefaultDevice();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(MTLCreateSystemDefaultDevice(), first);
    EXPECT_FALSE(first->name().empty());
    EXPECT_TRUE(first->isHeadless());
    const auto& info = first->worker().info();
    // The emoji arrays need 1,875 slices; the easel needs full-screen sizes.
    EXPECT_GE(info.maxArrayTextureLayers, 1875U);
    EXPECT_GE(info.maxTextureSize, 4096U);
    ::testing::Test::RecordProperty("storageBufferOffsetAlignment",
                                    std::to_string(info.storageBufferOffsetAlignment));
    const auto all = MTLCopyAllDevices();
    // An assertion and not an expectation, because the next line reads all[0], which an empty list
    // does not have.
    ASSERT_EQ(all.size(), 1U);
    EXPECT_EQ(all[0], first);
}

// Twelve buffers from two queues are committed in one sequence. Each logs "s" when scheduled, then
// "c" and "d" when completed; the log is then split by kind and held against the commit order.
TEST(CommandBuffer, BuffersCompleteInCommitOrderAcrossQueues) {
    auto queueA = device()->makeCommandQueue();
    auto queueB = device()->makeCommandQueue();
    auto target = makeTarget(32, 32);
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::shared_ptr<MTLCommandBuffer>> buffers;
    for (int i = 0; i < 12; ++i) {
        // Buffers 0, 3, 6 and 9 come from queue B and the others from queue A, so neighbours in
        // commit order often belong to different queues.
        auto buffer = (i % 3 == 0 ? queueB : queueA)->makeCommandBuffer();
        // Some buffers carry work, some carry none: order must not depend on the amount.
        if (i % 2 == 0) {
            auto encoder =
                buffer->makeRenderCommandEncoder(clearingPass(target, {i / 12.0, 0, 0, 1}));
            encoder->endEncoding();
        }
        // The number is captured by value because the handler may run after this turn of the loop
        // has ended. The log and its mutex are captured by reference, which holds because the test
        // waits for the last buffer before they go out of scope.
        buffer->addScheduledHandler([&, i](MTLCommandBuffer& b) {
            std::lock_guard lock(mutex);
            EXPECT_EQ(b.status(), MTLCommandBufferStatus::scheduled);
            events.push_back("s" + std::to_string(i));
        });
        // Two completed handlers per buffer show that handlers of one buffer run in the order they
        // were added.
        for (const char* tag : {"c", "d"}) {
            buffer->addCompletedHandler([&, i, tag](MTLCommandBuffer& b) {
                std::lock_guard lock(mutex);
                EXPECT_EQ(b.status(), MTLCommandBufferStatus::completed);
                events.push_back(tag + std::to_string(i));
            });
        }
        EXPECT_EQ(buffer->status(), MTLCommandBufferStatus::notEnqueued);
        buffer->commit();
        buffers.push_back(buffer);
    }
    // Waiting for the last buffer covers the others only because buffers complete in commit order.
    // The test also relies on this call returning after that buffer's completed handlers have run;
    // otherwise the log could lack its last entries.
    buffers.back()->waitUntilCompleted();
    // Scheduling runs ahead of completion (the GPU thread does not wait for a buffer before it
    // takes the next), but each kind keeps commit order, and a buffer completes after it was
    // scheduled.
    std::vector<std::string> scheduled;
    std::vector<std::string> completed;
    std::vector<std::string> expectedScheduled;
    std::vector<std::string> expectedCompleted;
    for (int i = 0; i < 12; ++i) {
        expectedScheduled.push_back("s" + std::to_string(i));
        expectedCompleted.push_back("c" + std::to_string(i));
        expectedCompleted.push_back("d" + std::to_string(i));
    }
    std::lock_guard lock(mutex);
    for (std::size_t k = 0; k < events.size(); ++k) {
        (events[k][0] == 's' ? scheduled : completed).push_back(events[k]);
        if (events[k][0] == 'c') {
            // For "c7" this looks up "s7" and wants it earlier in the log. If "s7" is missing,
            // find gives the end, whose index is larger than k, so the check fails then too.
            const auto s = std::find(events.begin(), events.end(), "s" + events[k].substr(1));
            EXPECT_LT(s - events.begin(), static_cast<std::ptrdiff_t>(k)) << events[k];
        }
    }
    EXPECT_EQ(scheduled, expectedScheduled);
    EXPECT_EQ(completed, expectedCompleted);
    for (const auto& buffer : buffers) {
        EXPECT_EQ(buffer->status(), MTLCommandBufferStatus::completed);
    }
}

TEST(CommandBuffer, HandlersRunOnTheGpuThreadNotTheMainThread) {
    // Makes the test's own thread the main one, so that isMainThread() in the handler has
    // something to tell apart.
    designateMainThread();
    auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
    std::thread::id scheduledOn;
    std::thread::id completedOn;
    // Starts as true so that a completed handler that never ran fails the test.
    bool completedOnMain = true;
    buffer->addScheduledHandler(
        [&](MTLCommandBuffer&) { scheduledOn = std::this_thread::get_id(); });
    buffer->addCompletedHandler([&](MTLCommandBuffer&) {
        completedOn = std::this_thread::get_id();
        completedOnMain = isMainThread();
    });
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_FALSE(completedOnMain);
    EXPECT_NE(completedOn, std::this_thread::get_id());
    EXPECT_EQ(scheduledOn, completedOn);
}

// The canvases' frame loop: three object buffers, a three-count semaphore waited for before
// writing a buffer and signalled when the GPU is done with it.
TEST(CommandBuffer, ThreeFramesInFlightNeverWriteABufferTheGpuIsReading) {
    // Frames outnumber the buffers eight to one, so each slot is written again many times while
    // other frames may still be in flight.
    constexpr int frames = 24;
    constexpr std::size_t inFlight = 3;
    auto queue = device()->makeCommandQueue();
    auto pipeline = makePipeline("v_instanced", "f_instanceColour");
    std::vector<std::shared_ptr<MTLBuffer>> objects;
    for (std::size_t i = 0; i < inFlight; ++i) {
        objects.push_back(
            device()->makeBuffer(sizeof(Instance), MTLResourceOptions::storageModeManaged));
    }
    // One flag per object buffer, set when a frame using it is scheduled and cleared when that
    // frame completes. Finding it set just before a write counts as an overlap.
    std::array<std::atomic<bool>, inFlight> busy{};
    std::atomic<int> overlaps{0};
    std::atomic<int> wrongColours{0};
    // The count starts at 3, so frames 0 to 2 pass at once and frame 3 waits until one frame has
    // completed.
    DispatchSemaphore semaphore(inFlight);
    std::vector<std::shared_ptr<MTLCommandBuffer>> submitted;
    for (int frame = 0; frame < frames; ++frame) {
        semaphore.wait();
        // Slots go round in turn, so frame 4 reuses the slot of frame 1. That works because frames
        // complete in commit order: frame 4 gets through after two signals, those of frames 0 and
        // 1.
        const std::size_t slot = static_cast<std::size_t>(frame) % inFlight;
        if (busy[slot].load()) {
            ++overlaps;
        }
        // Write the frame's colour into its buffer: the GPU must draw exactly this frame's.
        auto* record = static_cast<Instance*>(objects[slot]->contents());
        *record = Instance{{-1, -1, 1, 1}, {float(frame) / 255.0f, 0.5f, 0, 1}, {0, 0, 0, 0}};
        // Managed storage needs to be told which bytes the CPU changed; without this call the GPU
        // could draw from an older copy of the record.
        objects[slot]->didModifyRange({0, sizeof(Instance)});

        auto target = makeTarget(4, 4);
        // Each frame has a read-back buffer of its own, which the completed handler captures by
        // value, so it stays alive until the handler has looked at it.
        auto readBackBuffer =
            device()->makeBuffer(4 * 4 * 4, MTLResourceOptions::storageModeManaged);
        auto buffer = queue->makeCommandBuffer();
        buffer->addScheduledHandler([&busy, slot](MTLCommandBuffer&) { busy[slot] = true; });
        auto encoder = buffer->makeRenderCommandEncoder(clearingPass(target, {0, 0, 0, 1}));
        encoder->setRenderPipelineState(pipeline);
        encoder->setVertexBuffer(objects[slot], 0, 1);
        encoder->drawPrimitives(MTLPrimitiveType::triangle, 0, 6);
        encoder->endEncoding();
        auto blit = buffer->makeBlitCommandEncoder();
        // Copies the 4 x 4 target at 16 bytes a row, 4 pixels of 4 bytes. The copy is encoded
        // after the render encoder has ended, so it picks up the finished frame.
        blit->copy(target, 0, 0, {0, 0, 0}, {4, 4, 1}, readBackBuffer, 0, 16, 0);
        blit->endEncoding();
        buffer->addCompletedHandler([&, slot, frame, readBackBuffer](MTLCommandBuffer&) {
            const auto* bytes = static_cast<const std::uint8_t*>(readBackBuffer->contents());
            // Bytes are in the order blue, green, red, alpha: byte 2 is red, which comes back as
            // the frame's number, and byte 1 is the green of 0.5, that is 127.5 rounded up to 128.
            if (bytes[2] != frame || bytes[1] != 128) {
                ++wrongColours;
            }
            // The flag is cleared before the signal. The other way round, the loop could wake,
            // find the slot still marked and count an overlap that never happened.
            busy[slot] = false;
            semaphore.signal();
        });
        buffer->commit();
        submitted.push_back(buffer);
    }
    // The handlers refer to the flags, counters and semaphore of this function, so it must not
    // return before the last frame has completed.
    submitted.back()->waitUntilCompleted();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(wrongColours.load(), 0);
}

// Notes what arrives with each presented drawable: its id, whether the call came on the GPU
// thread, and the first pixel of its texture at that moment. The mutex is there because the test
// reads these fields from its own thread.
class RecordingSink final : public DrawableSink {
public:
    void drawablePresented(const std::shared_ptr<MTLDrawable>& drawable) override {
        std::lock_guard lock(mutex);
        onGpuThread = drawable->texture()->device()->worker().isCurrentThread();
        presented.push_back(drawable->drawableID());
        // Reads the texture back as 8 pixels wide, so this sink fits only drawables of that width,
        // as both tests below make them.
        firstPixel = pixelAt(readBack(*drawable->texture()), 8, 0, 0);
    }
    std::mutex mutex;
    std::vector<std::uint64_t> presented;
    bool onGpuThread = false;
    Pixel firstPixel{};
};

TEST(Drawable, APresentedDrawableReachesItsSinkAfterItsFrameIsDrawn) {
    auto sink = std::make_shared<RecordingSink>();
    auto drawable = MTLDrawable::make(makeTarget(8, 8), sink);
    auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
    auto encoder =
        buffer->makeRenderCommandEncoder(clearingPass(drawable->texture(), {0, 1, 0, 1}));
    encoder->endEncoding();
    buffer->present(drawable);
    bool presentedBeforeCompletedHandler = false;
    // The handler looks at the drawable while the buffer completes, so the flag tells whether
    // presentation came first. It starts as false, and a handler that never ran would fail the
    // test.
    buffer->addCompletedHandler(
        [&](MTLCommandBuffer&) { presentedBeforeCompletedHandler = drawable->isPresented(); });
    // present() only records the request; the drawable must not count as presented before the
    // buffer is committed.
    EXPECT_FALSE(drawable->isPresented());
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_TRUE(presentedBeforeCompletedHandler);
    std::lock_guard lock(sink->mutex);
    // Comparing with a list of one id also catches a drawable that was delivered twice.
    EXPECT_EQ(sink->presented, std::vector<std::uint64_t>{drawable->drawableID()});
    EXPECT_TRUE(sink->onGpuThread);
    EXPECT_EQ(sink->firstPixel, (Pixel{0, 255, 0, 255}));
}

TEST(Drawable, ADrawableWhoseSinkIsGoneIsDropped) {
    auto sink = std::make_shared<RecordingSink>();
    auto drawable = MTLDrawable::make(makeTarget(8, 8), sink);
    // Drops the test's own reference to the sink between making the drawable and presenting it.
    // The drawable must still end up as presented, and the buffer must still complete.
    sink.reset();
    auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
    buffer->present(drawable);
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_TRUE(drawable->isPresented());
}

// A texture-to-texture copy moves one region texel for texel, after what the buffer rendered
// before it and before what it renders after; the rest of the destination stays.
TEST(Blit, ACopyBetweenTexturesMovesOneRegionInBufferOrder) {
    auto descriptor =
        MTLTextureDescriptor::texture2DDescriptor(MTLPixelFormat::bgra8Unorm, 8, 8, false);
    // The source has two slices and only slice 1 is drawn to and copied, so a copy that ignored
    // the slice number would not bring over the red.
    descriptor.textureType = MTLTextureType::type2DArray;
    descriptor.arrayLength = 2;
    descriptor.usage = MTLTextureUsage::shaderRead | MTLTextureUsage::renderTarget;
    auto source = device()->makeTexture(descriptor);
    auto destination = makeTarget(8, 8);
    auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
    buffer->makeRenderCommandEncoder(clearingPass(destination, {0, 0, 1, 1}))->endEncoding();
    auto red = clearingPass(source, {1, 0, 0, 1});
    // A pass draws to slice 0 unless told otherwise, so the slice is set here and again for the
    // green pass.
    red->colorAttachments[0].slice = 1;
    buffer->makeRenderCommandEncoder(red)->endEncoding();
    auto blit = buffer->makeBlitCommandEncoder();
    // Slice 1's 4 x 3 texels from (2, 1) to (4, 5) of the destination.
    blit->copy(source, 1, 0, {2, 1, 0}, {4, 3, 1}, destination, 0, 0, {4, 5, 0});
    blit->endEncoding();
    // Green over the source afterwards reaches nothing copied.
    auto green = clearingPass(source, {0, 1, 0, 1});
    green->colorAttachments[0].slice = 1;
    buffer->makeRenderCommandEncoder(green)->endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    const auto bytes = readBack(*destination);
    const Pixel redBytes{0, 0, 255, 255}, blueBytes{255, 0, 0, 255};
    for (std::size_t y = 0; y < 8; ++y)
        for (std::size_t x = 0; x < 8; ++x) {
            // The 4 x 3 region placed at (4, 5) ends exactly at the right and bottom edges, since
            // 4 + 4 = 8 and 5 + 3 = 8, so two lower bounds describe it. The other pixels keep the
            // blue of the first pass.
            const bool copied = x >= 4 && y >= 5;
            EXPECT_EQ(pixelAt(bytes, 8, x, y), copied ? redBytes : blueBytes) << x << "," << y;
        }
}

// Such passes are refused with a null encoder and do not stop the program: first one with no
// attachment at all, then an 8 x 8 colour target with a 4 x 4 depth texture.
TEST(RenderPass, PassesWithoutAttachmentsOrWithMismatchedSizesGiveNoEncoder) {
    auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
    EXPECT_EQ(buffer->makeRenderCommandEncoder(MTLRenderPassDescriptor::make()), nullptr);
    auto pass = clearingPass(makeTarget(8, 8), {0, 0, 0, 1});
    pass->depthAttachment.texture = device()->makeTexture(
        MTLTextureDescriptor::texture2DDescriptor(MTLPixelFormat::depth32Float, 4, 4, false));
    EXPECT_EQ(buffer->makeRenderCommandEncoder(pass), nullptr);
    // The buffer is still usable.
    EXPECT_NE(buffer->makeRenderCommandEncoder(clearingPass(makeTarget(2, 2), {})), nullptr);
}

using CommandBufferDeathTest = ::testing::Test;

// Each statement runs in a child process that has to die with the given text in its error output.
// Every case therefore builds its own queue and buffer, and none can disturb the next.
TEST_F(CommandBufferDeathTest, MisuseStopsTheProgram) {
    EXPECT_DEATH(
        {
            auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
            buffer->commit();
            buffer->commit();
        },
        "already committed");
    EXPECT_DEATH(device()->makeCommandQueue()->makeCommandBuffer()->waitUntilCompleted(),
                 "waitUntilCompleted before commit");
    EXPECT_DEATH(
        {
            auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
            auto encoder = buffer->makeRenderCommandEncoder(clearingPass(makeTarget(2, 2), {}));
            buffer->commit();
        },
        "encoder that has not ended");
    // The handler runs on the GPU thread, the one that has to finish the buffer, so waiting there
    // would never end. The outer wait keeps the child alive until the handler has run.
    EXPECT_DEATH(
        {
            auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
            buffer->addCompletedHandler([](MTLCommandBuffer& b) { b.waitUntilCompleted(); });
            buffer->commit();
            buffer->waitUntilCompleted();
        },
        "waitUntilCompleted on the GPU thread");
    EXPECT_DEATH(
        {
            auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
            auto encoder = buffer->makeRenderCommandEncoder(clearingPass(makeTarget(2, 2), {}));
            encoder->drawPrimitives(MTLPrimitiveType::triangle, 0, 3);
        },
        "without a render pipeline state");
    // An encoder that has ended names the call made after it.
    EXPECT_DEATH(
        {
            auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
            auto encoder = buffer->makeRenderCommandEncoder(clearingPass(makeTarget(2, 2), {}));
            encoder->endEncoding();
            encoder->setVertexBufferOffset(0, 1);
        },
        "setVertexBufferOffset after endEncoding");
    // The message names the call that was made and then the state it was made in, which is why
    // endEncoding appears twice.
    EXPECT_DEATH(
        {
            auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
            auto blit = buffer->makeBlitCommandEncoder();
            blit->endEncoding();
            blit->endEncoding();
        },
        "endEncoding after endEncoding");
}

TEST_F(CommandBufferDeathTest, OutOfBoundsCopiesStopTheProgram) {
    auto texture = makeTarget(8, 8);
    // Eight rows of 32 bytes need 256 bytes and the buffer has 255, so the copy is one byte too
    // long.
    EXPECT_DEATH(
        {
            auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
            auto small =
                device()->makeBuffer(8 * 4 * 8 - 1, MTLResourceOptions::storageModeManaged);
            buffer->makeBlitCommandEncoder()->copy(texture, 0, 0, {0, 0, 0}, {8, 8, 1}, small, 0,
                                                   32, 0);
        },
        "past the end of the destination buffer");
    // At 324 bytes this is larger than any of the calls below needs, so their stops come from the
    // arguments and not from this array.
    std::vector<std::uint8_t> bytes(9 * 9 * 4);
    // Eight texels starting at x = 1 end at 9, one past the texture's width of 8.
    EXPECT_DEATH(texture->replace(makeRegion2D(1, 0, 8, 8), 0, bytes.data(), 32),
                 "replace: region outside the texture");
    EXPECT_DEATH(texture->replace(makeRegion2D(0, 0, 8, 8), 0, 1, bytes.data(), 32, 0),
                 "slice 1 past the texture's 1 slices");
    // A row of 8 pixels takes 32 bytes, and 16 are given.
    EXPECT_DEATH(texture->getBytes(bytes.data(), 16, makeRegion2D(0, 0, 8, 8), 0),
                 "bytesPerRow shorter than a row");
    // Same size and same 4 bytes per pixel, so only the order of the channels sets the two
    // textures apart, and the copy must still be refused.
    auto other = makeTarget(8, 8, MTLPixelFormat::rgba8Unorm);
    EXPECT_DEATH(
        {
            auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
            buffer->makeBlitCommandEncoder()->copy(texture, 0, 0, {0, 0, 0}, {8, 8, 1}, other, 0, 0,
                                                   {0, 0, 0});
        },
        "copy between textures of different pixel formats");
    // The source region is valid; the destination is not, as 5 + 4 = 9 passes the width of 8.
    EXPECT_DEATH(
        {
            auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
            buffer->makeBlitCommandEncoder()->copy(texture, 0, 0, {0, 0, 0}, {4, 4, 1},
                                                   makeTarget(8, 8), 0, 0, {5, 0, 0});
        },
        "copy to texture: region outside the texture");
    auto data = device()->makeBuffer(16, MTLResourceOptions::storageModeManaged);
    // The range is a start and a length: 8 + 17 = 25, past the buffer's 16 bytes.
    EXPECT_DEATH(data->didModifyRange({8, 17}), "didModifyRange outside the buffer");
    EXPECT_DEATH(
        {
            auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
            auto encoder = buffer->makeRenderCommandEncoder(clearingPass(makeTarget(2, 2), {}));
            encoder->setVertexBuffer(data, 0, 1);
            encoder->setVertexBufferOffset(32, 1);
        },
        "past the buffer's end");
}

} // namespace

namespace {

// Callback for dl_iterate_phdr, called once per loaded object. A non-zero result ends the walk, so
// the first library whose path contains "/libLLVM" is kept; zero goes on to the next.
int findLlvm(dl_phdr_info* info, std::size_t, void* found) {
    if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "/libLLVM") != nullptr) {
        *static_cast<std::string*>(found) = info->dlpi_name;
        return 1;
    }
    return 0;
}

// LLVM's own report of a fatal error, as its JIT makes it when a section cannot be allocated.
using ReportFatalError = void (*)(const char*, bool);
ReportFatalError llvmsReportOfAFatalError() {
    std::string path;
    ::dl_iterate_phdr(findLlvm, &path);
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so this finds the
    // driver's own LLVM and never brings in another.
    void* llvm = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    // The mangled name stands for llvm::report_fatal_error(const char*, bool). ReportFatalError
    // must match it, because dlsym does not check signatures. The result is null if the library
    // does not export that name.
    return llvm == nullptr ? nullptr
                           : reinterpret_cast<ReportFatalError>(
                                 ::dlsym(llvm, "_ZN4llvm18report_fatal_errorEPKcb"));
}

TEST(DeviceDeathTest, TheShaderCompilerShortOfMemoryEndsTheProgramWithOneLine) {
    // Creating the device comes first, since the search below sees only libraries that are already
    // loaded.
    ASSERT_NE(MTLCreateSystemDefaultDevice(), nullptr);
    if (llvmsReportOfAFatalError() == nullptr)
        GTEST_SKIP() << "the driver uses no LLVM";
    // The statement must end with exit code 1, not with a signal, and print this text. The
    // parentheses are escaped because the expected text is a regular expression.
    EXPECT_EXIT(
        {
            (void)MTLCreateSystemDefaultDevice();
            llvmsReportOfAFatalError()("Unable to allocate section memory!", true);
        },
        ::testing::ExitedWithCode(1),
        "out of memory in the shader compiler \\(Unable to allocate section memory!\\); the "
        "program ends");
    // Any other fatal error keeps LLVM's line and its abort.
    EXPECT_DEATH(
        {
            (void)MTLCreateSystemDefaultDevice();
            llvmsReportOfAFatalError()("Cannot select: a node", true);
        },
        "LLVM ERROR: Cannot select: a node");
}

} // namespace
