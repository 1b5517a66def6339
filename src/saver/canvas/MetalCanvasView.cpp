/*
 * Drives a Metal canvas frame by frame: each draw takes a frame slot, updates the model, encodes
 * through the mcv_ hooks that subclasses override, then presents and commits. The slot comes back
 * when the GPU has finished, which limits the frames under way to framesInFlight and keeps their
 * object buffers and timing entries apart. A stored screenshot request is served inside the next
 * draw, from the same model state but into a texture of its own. CPU and GPU times go into running
 * averages behind one mutex, because command buffer handlers report from other threads. Changing
 * the brand replaces the texture bundle here and in the transmitter together.
 */
#include "saver/canvas/MetalCanvasView.hpp"

#include <algorithm>
#include <cinttypes>

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/HostClock.hpp"
#include "saver/SaverLog.hpp"
#include "saver/metal/MTLClearColorFrom.hpp"
#include "saver/metal/MTLTextureExtensions.hpp"
#include "saver/metal/RandomEmojiProvider.hpp"
#include "tolvane/values/DoubleHelpers.hpp"

namespace floxwyn {

namespace {

const plat::Logger& log() {
    // Built on first use; C++ makes this initialisation thread-safe, which matters as the command
    // buffer handlers log too.
    static const plat::Logger logger = saverLogger("MetalCanvasView");
    return logger;
}

// How long the frame loop waits for a frame slot or the offscreen slot before it gives up.
constexpr double slotTimeout = 1.0;

// True for frames 0 to 9 and then for 60, 120, 180 and so on, so the start is logged closely and
// the rest sparsely.
bool loggedFrame(std::int64_t n) {
    return n < 10 || n % 60 == 0;
}

// Host time is monotonic: a later time below an earlier one is a fault.
std::uint64_t elapsed(std::uint64_t later, std::uint64_t earlier) {
    // The subtraction is unsigned: with later 100 and earlier 105 it would wrap to
    // 18,446,744,073,709,551,611 ticks and ruin a running average.
    plat::precondition(later >= earlier, "the host clock ran backwards");
    return later - earlier;
}

// The constructor passes through here, so a canvas without a metalManager never comes into being.
// brandList and nextBrand use that pointer without a check of their own on the strength of this.
std::shared_ptr<plat::MTLDevice> deviceOf(const emojis::EmojiManagers& managers) {
    if (managers.metalManager == nullptr) {
        plat::fatalError("A Metal canvas needs the texture manager of the emoji managers");
    }
    return managers.metalManager->config().device;
}

std::shared_ptr<plat::MTKView> makeView(const plat::CGRect& frame,
                                        const emojis::EmojiManagers& managers,
                                        std::optional<long> preferredFramesPerSecond) {
    // Only the size of the frame is kept: the view sits at the origin and the autoresizing mask
    // lets it follow its parent's size.
    auto view = std::make_shared<plat::MTKView>(plat::CGRect(plat::CGPoint::zero, frame.size),
                                                deviceOf(managers));
    view->setAutoresizingMask(plat::NSAutoresizingMask::width | plat::NSAutoresizingMask::height);
    // A pipeline state must match the depth format of the pass it draws in, so the depth texture
    // in screenshotRender uses this format as well. Change both together.
    view->setDepthStencilPixelFormat(plat::MTLPixelFormat::depth32Float);
    // The view starts paused, so nothing is drawn until cv_unpauseCanvasAnimation is called or a
    // caller asks for a draw.
    view->setPaused(true);
    // Drawables of a framebuffer-only view serve as render targets and cannot be read back, which
    // is why a screenshot renders the scene again into its own texture.
    view->setFramebufferOnly(true);
    if (preferredFramesPerSecond) {
        view->setPreferredFramesPerSecond(*preferredFramesPerSecond);
    }
    return view;
}

// One buffer per frame in flight, so that the CPU can fill one while the GPU still reads the
// others. Without a length each holds 16 bytes. The storage is managed: whoever writes the
// contents on the CPU must report the modified range before the GPU is sure to see it.
std::vector<std::shared_ptr<plat::MTLBuffer>>
makeObjectBuffers(const emojis::EmojiManagers& managers, std::optional<std::size_t> length) {
    std::vector<std::shared_ptr<plat::MTLBuffer>> buffers;
    for (std::size_t i = 0; i < MetalCanvasView::framesInFlight; ++i) {
        auto buffer = deviceOf(managers)->makeBuffer(length.value_or(16),
                                                     plat::MTLResourceOptions::storageModeManaged);
        if (buffer == nullptr) {
            plat::fatalError("The object buffers of a Metal canvas cannot be made");
        }
        buffers.push_back(std::move(buffer));
    }
    return buffers;
}

std::shared_ptr<EmojiProvider> providerOr(std::shared_ptr<EmojiProvider> provider,
                                          const emojis::EmojiManagers& managers) {
    if (provider != nullptr) {
        return provider;
    }
    return std::make_shared<RandomEmojiProvider>(managers.eim);
}

MetalCanvasView::Bundle bundleFor(const emojis::EmojiManagers& managers,
                                  const emojis::Brand& brand) {
    // Called for its check alone: it stops the program on a null metalManager before the next line
    // dereferences it.
    deviceOf(managers);
    return managers.metalManager->textureBundle(brand);
}

} // namespace

// What the command buffers' handlers share with the canvas, so that they may outlive it.
struct MetalCanvasView::Measures {
    // Held for each access after construction, since the handlers run on threads that Metal
    // chooses.
    mutable std::mutex mutex;
    RunningAverageDouble cpuUpdating;
    RunningAverageDouble cpuEncoding;
    RunningAverageDouble gpu;
    // Host clock ticks at which the frame in a slot was scheduled, not durations. Offscreen work
    // has an array of its own, so that two command buffers with the same frame number don't
    // overwrite each other's start.
    std::array<std::uint64_t, framesInFlight> gpuTiming{};
    std::array<std::uint64_t, framesInFlight> offscreenGpuTiming{};
    // Milliseconds per host clock tick: at 1e-6, 2,500,000 ticks make 2.5 ms. The constructor
    // replaces this default with mach_factor.
    double machFactor = 1e-6;
};

// The emojiManagers parameter is copied to the base rather than moved, because later initialisers
// still read it. Members are initialised in the order the class declares them, so transmitter has
// to be declared ahead of brandEmojiTextureBundle_, which takes its bundle from it. The static
// cast to MTKView relies on animationView() giving back the view that makeView made.
MetalCanvasView::MetalCanvasView(const plat::CGRect& frame, CanvasViewType canvasViewType,
                                 std::string saverCode, emojis::EmojiManagers emojiManagers,
                                 std::optional<std::size_t> objectBuffersLength,
                                 MetalCanvasViewSettings settings,
                                 std::shared_ptr<EmojiProvider> provider,
                                 std::optional<long> preferredFramesPerSecond)
    : CanvasView(frame, canvasViewType, std::move(saverCode), emojiManagers,
                 makeView(frame, emojiManagers, preferredFramesPerSecond))
    , transmitter(std::make_shared<Transmitter>(
          providerOr(std::move(provider), emojiManagers), bundleFor(emojiManagers, settings.brand),
          settings.transmitterSettings.value_or(TransmitterSettings::noProgressSettings)))
    , mtkView(std::static_pointer_cast<plat::MTKView>(animationView()))
    , commandQueue(deviceOf(emojiManagers)->makeCommandQueue())
    , objectBuffers(makeObjectBuffers(emojiManagers, objectBuffersLength))
    , semaphore12(std::make_shared<plat::DispatchSemaphore>(framesInFlight))
    , brandEmojiTextureBundle_(transmitter->textureBundle)
    , _drawOffline_inFlightSemaphore(std::make_shared<plat::DispatchSemaphore>(1))
    , measures_(std::make_shared<Measures>()) {
    if (commandQueue == nullptr) {
        plat::fatalError("The command queue of a Metal canvas cannot be made");
    }
    measures_->machFactor = mach_factor;
}

MetalCanvasView::~MetalCanvasView() {
    mtkView->setPaused(true);
}

// Does what the constructor cannot: a virtual call made there would not reach a subclass's
// override of mcv_drawableSizeWillChange. The hook is called once here so that subclasses learn
// the starting size without waiting for a resize.
void MetalCanvasView::didFinishConstruction() {
    CanvasView::didFinishConstruction();
    mtkView->setDelegate(std::dynamic_pointer_cast<MetalCanvasView>(sharedView()));
    mcv_drawableSizeWillChange(mtkView->drawableSize());
    flag_firstDraw_ = true;
}

RunningAverageDouble MetalCanvasView::fpsMeasure_runningAverageCpu_updating() const {
    std::lock_guard lock(measures_->mutex);
    return measures_->cpuUpdating;
}

RunningAverageDouble MetalCanvasView::fpsMeasure_runningAverageCpu_encoding() const {
    std::lock_guard lock(measures_->mutex);
    return measures_->cpuEncoding;
}

RunningAverageDouble MetalCanvasView::fpsMeasure_runningAverageGpu() const {
    std::lock_guard lock(measures_->mutex);
    return measures_->gpu;
}

std::array<std::uint64_t, MetalCanvasView::framesInFlight>
MetalCanvasView::fpsMeasure_gpuTiming() const {
    std::lock_guard lock(measures_->mutex);
    return measures_->gpuTiming;
}

std::array<std::uint64_t, MetalCanvasView::framesInFlight>
MetalCanvasView::fpsMeasure_offscreen_gpuTiming() const {
    std::lock_guard lock(measures_->mutex);
    return measures_->offscreenGpuTiming;
}

bool MetalCanvasView::mcv_updateModel(std::int64_t) {
    return true;
}

// The default draws nothing. An override may be called twice for one frame number, with the same
// object buffer: first for a screenshot, then for the live frame. Both passes run only after
// commit, so the second call must not write different data into that buffer.
void MetalCanvasView::mcv_doEncoding(const std::shared_ptr<plat::MTLCommandBuffer>&,
                                     const std::shared_ptr<plat::MTLRenderPassDescriptor>&,
                                     const std::shared_ptr<plat::MTLBuffer>&, std::int64_t) {}

void MetalCanvasView::mcv_drawableSizeWillChange(plat::CGSize) {}

void MetalCanvasView::drawableSizeWillChange(plat::MTKView&, plat::CGSize size) {
    mcv_drawableSizeWillChange(size);
    flag_firstDraw_ = true;
    // Forgetting the number makes the next draw update the model again even if its frame was
    // already updated for the old size; an empty optional equals no frame number.
    lastUpdatedFrameNumber_.reset();
}

// Keeps the model at one step per frame number, although draw may retry a number and
// screenshotRender asks for the same one. The transmitter's flag is cleared before the model runs
// and endFrame closes the frame after it, so that order must stay.
void MetalCanvasView::updateModelOnce(std::int64_t n) {
    if (lastUpdatedFrameNumber_ == n) {
        return;
    }
    lastUpdatedFrameNumber_ = n;
    transmitter->flag_didTakeOneInThisFrame = false;
    mcv_updateModel(n);
    transmitter->endFrame(n);
}

// The frame number advances only at the very end, so each early return leaves it to be tried again
// by the next call.
void MetalCanvasView::draw(plat::MTKView& view) {
    if (flag_ongoingMovieRender_) {
        return;
    }
    const std::int64_t n = frameCounter77_;
    // A wait that timed out has taken no slot, so this return must not signal; the later exits own
    // a slot and have to give it back.
    if (!semaphore12->wait(slotTimeout)) {
        log().error("Frame slot not free after 1 s at frame %ld", static_cast<long>(n));
        return;
    }
    // Read after the wait, so time spent waiting for the GPU doesn't count as CPU updating time.
    const std::uint64_t t0 = plat::mach_absolute_time();
    updateModelOnce(n);
    auto commandBuffer = commandQueue->makeCommandBuffer();
    if (commandBuffer == nullptr) {
        plat::fatalError("Unable to makeCommandBuffer()");
    }
    const std::uint64_t t1 = plat::mach_absolute_time();

    // The system has few drawables and this call may block until one is free. It therefore comes
    // after the model update and outside both averaged spans; the wait shows up in the middle CPU
    // figure of the log.
    auto drawable = view.currentDrawable();
    if (drawable == nullptr) {
        log().error("No drawable at frame number %ld", static_cast<long>(n));
        // The completion handler that normally frees the slot isn't attached yet, so it is freed
        // by hand. The next draw uses the same number, and updateModelOnce then skips the step
        // already made.
        semaphore12->signal();
        return;
    }
    auto pass = view.currentRenderPassDescriptor();
    auto& colour = pass->colorAttachments[0];
    colour.loadAction = plat::MTLLoadAction::clear;
    colour.clearColor = MTLClearColor::from(*wombrelSaverBackgroundColor);

    const std::size_t slot =
        static_cast<std::size_t>(n % static_cast<std::int64_t>(framesInFlight));
    // Both handlers must be added before commit. They capture shared pointers and plain values
    // instead of the canvas, which may be gone when they run.
    commandBuffer->addScheduledHandler([measures = measures_, slot](plat::MTLCommandBuffer&) {
        std::lock_guard lock(measures->mutex);
        measures->gpuTiming[slot] = plat::mach_absolute_time();
    });
    commandBuffer->addCompletedHandler([measures = measures_, slots = semaphore12, slot,
                                        n](plat::MTLCommandBuffer&) {
        double millis = 0;
        {
            std::lock_guard lock(measures->mutex);
            const std::uint64_t dt = elapsed(plat::mach_absolute_time(), measures->gpuTiming[slot]);
            millis = measures->machFactor * static_cast<double>(dt);
            measures->gpu.add(millis);
        }
        if (loggedFrame(n)) {
            log().debug("Frame (#%ld) Gpu millis: %s ", static_cast<long>(n), tz::qNice3(millis));
        }
        // Comes last: once the slot is free, frame n + framesInFlight may start and store its time
        // in the same gpuTiming entry, which has been read by now.
        slots->signal();
    });

    // Moves on only for frames that got a drawable. The semaphore admits no more than
    // framesInFlight frames, so coming round to a buffer again means that the frame which last
    // used it has finished.
    fl_currentObjectBufferIndex_ = (fl_currentObjectBufferIndex_ + 1) % framesInFlight;
    const auto& objectBuffer = objectBuffers[fl_currentObjectBufferIndex_];

    if (flag_makeScreenshotCompletionHandler_) {
        ScreenshotCompletion handler = std::move(flag_makeScreenshotCompletionHandler_);
        // A moved-from handler isn't sure to be empty. Clearing it makes one request yield one
        // screenshot.
        flag_makeScreenshotCompletionHandler_ = nullptr;
        // Encoded into the same command buffer ahead of the live pass, and before t2, so a
        // screenshot doesn't distort the encoding average.
        screenshotRender(commandBuffer, view.drawableSize(), std::move(handler));
    }

    const std::uint64_t t2 = plat::mach_absolute_time();
    mcv_doEncoding(commandBuffer, pass, objectBuffer, n);
    const std::uint64_t t3 = plat::mach_absolute_time();

    commandBuffer->present(drawable);
    commandBuffer->commit();

    const double updating = mach_factor * static_cast<double>(elapsed(t1, t0));
    const double between = mach_factor * static_cast<double>(elapsed(t2, t1));
    const double encoding = mach_factor * static_cast<double>(elapsed(t3, t2));
    double cpuAverage = 0;
    double gpuAverage = 0;
    {
        std::lock_guard lock(measures_->mutex);
        measures_->cpuUpdating.add(updating);
        measures_->cpuEncoding.add(encoding);
        cpuAverage = measures_->cpuUpdating.value + measures_->cpuEncoding.value;
        gpuAverage = measures_->gpu.value;
    }
    if (loggedFrame(n)) {
        log().debug("Frame (#%ld) CPU %s/%s/%s -- AVG CPU %s -- AVG GPU %s", static_cast<long>(n),
                    tz::qNice3(updating), tz::qNice3(between), tz::qNice3(encoding),
                    tz::qNice3(cpuAverage), tz::qNice3(gpuAverage));
    }
    // Below 16 frames per second the label is refreshed on each frame, otherwise on every
    // fifteenth, which is four times a second at 60. Frame 0 passes either way and sets the
    // label's start time.
    if (view.preferredFramesPerSecond() < 16 || n % 15 == 0) {
        _uidateInfoLabel(n, flag_firstDraw_);
    }
    flag_firstDraw_ = false;
    frameCounter77_ = n + 1;
}

// Adds a second rendering of the current frame to the caller's command buffer, which the caller
// commits afterwards. The image is delivered on the main queue once the GPU is done; if the
// offscreen slot stays taken for a second, the handler gets a null image instead.
void MetalCanvasView::screenshotRender(const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
                                       plat::CGSize size, ScreenshotCompletion onCompletion) {
    const auto width = static_cast<std::size_t>(size.width);
    const auto height = static_cast<std::size_t>(size.height);
    const auto device = deviceOf(emojiManagers);
    auto descriptor = plat::MTLTextureDescriptor::texture2DDescriptor(
        plat::MTLPixelFormat::bgra8Unorm, width, height, false);
    descriptor.usage = plat::MTLTextureUsage::renderTarget;
    // Managed storage lets the CPU read the pixels after the blit below. The depth texture is
    // needed by the GPU alone and so is private.
    descriptor.storageMode = plat::MTLStorageMode::managed;
    auto colourTexture = device->makeTexture(descriptor);
    descriptor.storageMode = plat::MTLStorageMode::private_;
    descriptor.pixelFormat = plat::MTLPixelFormat::depth32Float;
    auto depthTexture = device->makeTexture(descriptor);
    if (colourTexture == nullptr || depthTexture == nullptr) {
        plat::fatalError("The screenshot's textures cannot be made");
    }
    if (!_drawOffline_inFlightSemaphore->wait(slotTimeout)) {
        log().error("Screenshot slot not free after 1 s at frame %ld",
                    static_cast<long>(frameCounter77_));
        deliverOnMain(std::move(onCompletion), nullptr);
        return;
    }
    // When draw calls this method the frame is already updated and nothing happens here, so the
    // picture shows the same state as the live frame.
    updateModelOnce(frameCounter77_);
    commandBuffer->addCompletedHandler(
        [colourTexture, queue = commandQueue, offline = _drawOffline_inFlightSemaphore,
         onCompletion = std::move(onCompletion)](plat::MTLCommandBuffer&) mutable {
            // The texture is read only in the completion handler, when its pixels exist. The
            // lambdas are mutable because a captured handler can't be moved out of a const one.
            makeCgImage(colourTexture, queue, 0,
                        [onCompletion = std::move(onCompletion)](plat::CGImageRef image) mutable {
                            deliverOnMain(std::move(onCompletion), std::move(image));
                        });
            offline->signal();
        });
    auto pass = plat::MTLRenderPassDescriptor::make();
    auto& colour = pass->colorAttachments[0];
    colour.texture = colourTexture;
    colour.loadAction = plat::MTLLoadAction::clear;
    colour.storeAction = plat::MTLStoreAction::store;
    colour.clearColor = plat::MTLClearColor{0, 0, 0, 1};
    pass->depthAttachment.texture = depthTexture;
    pass->depthAttachment.loadAction = plat::MTLLoadAction::clear;
    pass->depthAttachment.storeAction = plat::MTLStoreAction::dontCare;
    pass->depthAttachment.clearDepth = 1.0;
    mcv_doEncoding(commandBuffer, pass, objectBuffers[fl_currentObjectBufferIndex_],
                   frameCounter77_);
    auto blit = commandBuffer->makeBlitCommandEncoder();
    // The CPU's copy of a managed texture is refreshed only by this command. It has to follow the
    // render pass in the command buffer, or the image would lack what was drawn.
    blit->synchronize(colourTexture);
    blit->endEncoding();
}

void MetalCanvasView::deliverOnMain(ScreenshotCompletion handler, plat::CGImageRef image) {
    if (!handler) {
        return;
    }
    // Handlers of command buffers run on other threads; this hop lets the receiver touch the user
    // interface. An empty handler has been dropped above.
    plat::DispatchQueue::main()->async(
        [handler = std::move(handler), image = std::move(image)] { handler(image); });
}

// Call before the command buffer is committed. The logFormat pointer is kept until completion, so
// it should be a string literal or live as long; it takes the milliseconds as a string first and
// the frame number as a long second. The time joins the same GPU average as the live frames.
void MetalCanvasView::addOffscreenGpuTiming(
    const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer, std::int64_t frameNumber,
    const char* logFormat) {
    const std::size_t slot =
        static_cast<std::size_t>(frameNumber % static_cast<std::int64_t>(framesInFlight));
    commandBuffer->addScheduledHandler([measures = measures_, slot](plat::MTLCommandBuffer&) {
        std::lock_guard lock(measures->mutex);
        measures->offscreenGpuTiming[slot] = plat::mach_absolute_time();
    });
    commandBuffer->addCompletedHandler(
        [measures = measures_, slot, frameNumber, logFormat](plat::MTLCommandBuffer&) {
            double millis = 0;
            {
                std::lock_guard lock(measures->mutex);
                const std::uint64_t dt =
                    elapsed(plat::mach_absolute_time(), measures->offscreenGpuTiming[slot]);
                millis = measures->machFactor * static_cast<double>(dt);
                measures->gpu.add(millis);
            }
            if (loggedFrame(frameNumber)) {
                log().debug(logFormat, tz::qNice3(millis), static_cast<long>(frameNumber));
            }
        });
}

// The time is in seconds since the last initial call. It comes from the clock, not from the frame
// count, so it runs on while the canvas is paused.
void MetalCanvasView::_uidateInfoLabel(std::int64_t frameNumber, bool initial) {
    const double now = plat::CFAbsoluteTimeGetCurrent();
    if (initial) {
        fl_backTiming_startTime_ = now;
    }
    const double time = now - fl_backTiming_startTime_;
    std::vector<std::string> strings;
    if (flag_drawRenderingData()) {
        strings.push_back("#" + std::to_string(frameNumber));
    }
    triggerInfoLabelUpdate(time, strings);
}

std::vector<std::string> MetalCanvasView::cv_getInfoLabelStrings() const {
    if (!flag_drawRenderingData()) {
        return {};
    }
    std::lock_guard lock(measures_->mutex);
    return {"AVG CPU " + tz::qNice3(measures_->cpuUpdating.value + measures_->cpuEncoding.value),
            "AVG GPU " + tz::qNice3(measures_->gpu.value)};
}

void MetalCanvasView::cv_pauseCanvasAnimation() {
    mtkView->setPaused(true);
}

void MetalCanvasView::cv_unpauseCanvasAnimation() {
    mtkView->setPaused(false);
}

// Only stores the request; the next draw that obtains a drawable serves it. A later request made
// before that takes the place of the earlier one.
void MetalCanvasView::cv_cgImageForScreenshot(ScreenshotCompletion onCompletion) {
    flag_makeScreenshotCompletionHandler_ = std::move(onCompletion);
}

bool MetalCanvasView::cv_canvasKeyPressed(CanvasKey key) {
    switch (key) {
    case CanvasKey::key_d:
    case CanvasKey::key_i:
        return CanvasView::cv_canvasKeyPressed(key);
    case CanvasKey::key_b:
        nextBrand();
        return true;
    case CanvasKey::key_n:
        transmitter->provider->advanceToNextSack();
        // Drops the emoji already taken from the old sack, so that the next one comes from the new
        // sack.
        transmitter->current.reset();
        return true;
    case CanvasKey::key_R: {
        // The GPU average may be receiving a value from a handler at this moment, hence the lock.
        std::lock_guard lock(measures_->mutex);
        measures_->cpuUpdating.reset();
        measures_->cpuEncoding.reset();
        measures_->gpu.reset();
        return true;
    }
    default:
        return false;
    }
}

// Prefers the list kept by tm; without it, the brands come from the texture manager's sources.
// Sorting gives nextBrand a fixed order to step through.
std::vector<emojis::Brand> MetalCanvasView::brandList() const {
    if (emojiManagers.tm != nullptr) {
        return emojiManagers.tm->brands();
    }
    std::vector<emojis::Brand> brands;
    for (const auto& [brand, source] : emojiManagers.metalManager->brand2source()) {
        brands.push_back(brand);
    }
    std::sort(brands.begin(), brands.end());
    return brands;
}

void MetalCanvasView::nextBrand() {
    const auto brands = brandList();
    if (brands.empty()) {
        log().error("No brands to switch to");
        return;
    }
    // May refer into the current bundle, so it is used only before that bundle is replaced below.
    const auto& brand = brandEmojiTextureBundle_->brand();
    const auto it = std::find(brands.begin(), brands.end(), brand);
    std::size_t next = 0;
    if (it == brands.end()) {
        // An unknown name from the settings: start again at the first brand.
        log().error("The brand %{public}s is not in the list; switching to %{public}s",
                    brand.name().c_str(), brands.front().name().c_str());
    } else {
        // Wraps at the end: with three brands, index 2 gives (2 + 1) % 3 = 0, the first. A single
        // brand leads back to itself.
        next = (static_cast<std::size_t>(it - brands.begin()) + 1) % brands.size();
    }
    brandEmojiTextureBundle_ = emojiManagers.metalManager->textureBundle(brands[next]);
    // Emoji numbers differ between bundles: the current one is looked up again.
    transmitter->textureBundle = brandEmojiTextureBundle_;
    transmitter->current.reset();
}

} // namespace floxwyn
