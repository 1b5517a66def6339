#pragma once
// The canvas of every saver that draws with the GPU. It hosts an MTKView whose display timer
// drives the frame loop on the main thread: wait for one of three frame slots, let the
// subclass update its model (mcv_updateModel), encode into the next of three object buffers
// (mcv_doEncoding), present and commit; the buffer's completed handler, on the GPU thread,
// records the GPU time and frees the slot. It measures CPU and GPU times for the information
// label, answers "b", "n" and "R", and renders screenshots offscreen. It draws nothing itself.
//
// - A frame slot not free within a second drops the frame, as a missing drawable does: the
//   same frame number comes again on the next call. A repeated frame number (a dropped frame,
//   the screenshot pass) does not update the model a second time; a drawable size change
//   forgets the last updated frame, so that the next frame updates and counts as initial.
// - The averages and the GPU timing entries sit behind one lock: the GPU thread adds, the
//   label reads, "R" resets.
// - A screenshot is the next frame rendered offscreen at the drawable's size; its image owns
//   its pixels and reaches the handler on the main queue. A handler replaced before the frame
//   is never called; one whose offscreen slot is not free within a second gets no image.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "emojis/database/Brand.hpp"
#include "emojis/rendering/MtlEmojiBrandTextureBundle.hpp"
#include "platform/appkit/MTKView.hpp"
#include "platform/dispatch/DispatchSemaphore.hpp"
#include "platform/gpu/Metal.hpp"
#include "saver/canvas/CanvasView.hpp"
#include "saver/metal/EmojiProvider.hpp"
#include "saver/metal/Transmitter.hpp"
#include "saver/metal/TransmitterSettings.hpp"

namespace floxwyn {

// A mean over every sample since the last reset.
struct RunningAverageDouble {
    double value = 0;
    std::int64_t count = 0;

    void add(double x) {
        value = (x + value * static_cast<double>(count)) / static_cast<double>(count + 1);
        ++count;
    }
    void reset() {
        value = 0;
        count = 0;
    }
    friend bool operator==(const RunningAverageDouble&, const RunningAverageDouble&) = default;
};

struct MetalCanvasViewSettings {
    emojis::Brand brand;
    std::optional<TransmitterSettings> transmitterSettings;
};

class MetalCanvasView : public CanvasView, public plat::MTKViewDelegate {
public:
    static constexpr std::size_t framesInFlight = 3;
    using Bundle = std::shared_ptr<const emojis::MtlEmojiBrandTextureBundle>;

    // The emoji managers must carry the texture manager. Without a provider the canvas takes
    // random emoji of the whole database; without a length the object buffers are 16 bytes;
    // without a rate the view keeps its own. The canvas starts paused.
    MetalCanvasView(const plat::CGRect& frame, CanvasViewType canvasViewType, std::string saverCode,
                    emojis::EmojiManagers emojiManagers,
                    std::optional<std::size_t> objectBuffersLength,
                    MetalCanvasViewSettings settings, std::shared_ptr<EmojiProvider> provider,
                    std::optional<long> preferredFramesPerSecond);
    ~MetalCanvasView() override;

    const std::shared_ptr<Transmitter> transmitter;
    const std::shared_ptr<plat::MTKView> mtkView;
    const std::shared_ptr<plat::MTLCommandQueue> commandQueue;
    const std::vector<std::shared_ptr<plat::MTLBuffer>> objectBuffers;
    // Frame slots, three.
    const std::shared_ptr<plat::DispatchSemaphore> semaphore12;

    virtual const Bundle& brandEmojiTextureBundle() const { return brandEmojiTextureBundle_; }
    virtual void setBrandEmojiTextureBundle(Bundle bundle) {
        brandEmojiTextureBundle_ = std::move(bundle);
    }
    virtual std::int64_t frameCounter77() const { return frameCounter77_; }
    virtual void setFrameCounter77(std::int64_t n) { frameCounter77_ = n; }
    virtual bool flag_firstDraw() const { return flag_firstDraw_; }
    virtual void setFlag_firstDraw(bool on) { flag_firstDraw_ = on; }
    virtual const ScreenshotCompletion& flag_makeScreenshotCompletionHandler() const {
        return flag_makeScreenshotCompletionHandler_;
    }
    virtual void setFlag_makeScreenshotCompletionHandler(ScreenshotCompletion handler) {
        flag_makeScreenshotCompletionHandler_ = std::move(handler);
    }
    virtual bool flag_ongoingMovieRender() const { return flag_ongoingMovieRender_; }
    virtual void setFlag_ongoingMovieRender(bool on) { flag_ongoingMovieRender_ = on; }

    // Milliseconds; read under the measures' lock.
    virtual RunningAverageDouble fpsMeasure_runningAverageCpu_updating() const;
    virtual RunningAverageDouble fpsMeasure_runningAverageCpu_encoding() const;
    virtual RunningAverageDouble fpsMeasure_runningAverageGpu() const;
    // Host times at which the command buffers of frame n were scheduled, at n mod 3.
    virtual std::array<std::uint64_t, framesInFlight> fpsMeasure_gpuTiming() const;
    virtual std::array<std::uint64_t, framesInFlight> fpsMeasure_offscreen_gpuTiming() const;

    virtual std::size_t fl_currentObjectBufferIndex() const { return fl_currentObjectBufferIndex_; }
    virtual void setFl_currentObjectBufferIndex(std::size_t i) { fl_currentObjectBufferIndex_ = i; }
    virtual double fl_backTiming_startTime() const { return fl_backTiming_startTime_; }
    virtual void setFl_backTiming_startTime(double t) { fl_backTiming_startTime_ = t; }

    virtual void _uidateInfoLabel(std::int64_t frameNumber, bool initial);

    // The subclass hooks; the base bodies do nothing.
    virtual bool mcv_updateModel(std::int64_t currentFrameNumber);
    // Makes and ends its own render encoder on the pass; never commits.
    virtual void
    mcv_doEncoding(const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
                   const std::shared_ptr<plat::MTLRenderPassDescriptor>& renderPassDescriptor,
                   const std::shared_ptr<plat::MTLBuffer>& intoObjectBuffer,
                   std::int64_t currentFrameNumber);
    // The drawable's pixel size changed or is known for the first time.
    virtual void mcv_drawableSizeWillChange(plat::CGSize size);

    void drawableSizeWillChange(plat::MTKView& view, plat::CGSize size) override;
    void draw(plat::MTKView& in) override;

    std::vector<std::string> cv_getInfoLabelStrings() const override;
    void cv_pauseCanvasAnimation() override;
    void cv_unpauseCanvasAnimation() override;
    void cv_cgImageForScreenshot(ScreenshotCompletion onCompletion) override;
    bool cv_canvasKeyPressed(CanvasKey key) override;

protected:
    void didFinishConstruction() override;
    // Adds a GPU time of an offscreen command buffer of frame n (the easel's), as the frame's
    // own buffers do; for the scheduled and completed handlers that subclasses add.
    void addOffscreenGpuTiming(const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
                               std::int64_t frameNumber, const char* logFormat);
    // The screenshot's handler, moved to the main queue.
    static void deliverOnMain(ScreenshotCompletion handler, plat::CGImageRef image);

private:
    struct Measures;

    // The model update of frame n, unless it was the last one updated.
    void updateModelOnce(std::int64_t n);
    void screenshotRender(const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
                          plat::CGSize size, ScreenshotCompletion onCompletion);
    void nextBrand();
    // The brands "b" steps through, in order: the type manager's, else (managers without one)
    // the ones the texture manager has images of.
    std::vector<emojis::Brand> brandList() const;

    Bundle brandEmojiTextureBundle_;
    std::int64_t frameCounter77_ = 0;
    bool flag_firstDraw_ = true;
    ScreenshotCompletion flag_makeScreenshotCompletionHandler_;
    bool flag_ongoingMovieRender_ = false;
    std::size_t fl_currentObjectBufferIndex_ = 0;
    double fl_backTiming_startTime_ = 0;
    std::shared_ptr<plat::DispatchSemaphore> _drawOffline_inFlightSemaphore;
    std::shared_ptr<Measures> measures_;
    std::optional<std::int64_t> lastUpdatedFrameNumber_;
};

} // namespace floxwyn
