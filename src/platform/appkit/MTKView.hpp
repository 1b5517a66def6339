#pragma once
// A view that shows GPU frames. It gets its drawables from its window's presenter and, while it
// is in a window and not paused, asks its delegate for a frame from a timer on the main run loop
// every 1 / preferredFramesPerSecond seconds. currentDrawable is nullptr without a window or
// presenter, or while the presenter has no free drawable: that frame is simply not shown.

#include <cstddef>
#include <memory>

#include "platform/appkit/NSView.hpp"
#include "platform/gpu/MTLTypes.hpp"

namespace plat {

class MTKView;
class MTLDevice;
class MTLDrawable;
class MTLRenderPassDescriptor;
class MTLTexture;
class Timer;

class MTKViewDelegate {
public:
    virtual ~MTKViewDelegate() = default;
    // The drawable's pixel size (bounds × backing scale), when it becomes known and changes.
    virtual void drawableSizeWillChange(MTKView& view, CGSize size) = 0;
    virtual void draw(MTKView& in) = 0;
};

class MTKView : public NSView {
public:
    MTKView(const CGRect& frame, std::shared_ptr<MTLDevice> device);
    ~MTKView() override;

    const std::shared_ptr<MTLDevice>& device() const { return device_; }
    // Weak, as on the platform.
    std::shared_ptr<MTKViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<MTKViewDelegate>& delegate) { delegate_ = delegate; }

    bool isPaused() const { return paused_; }
    void setPaused(bool paused);
    long preferredFramesPerSecond() const { return preferredFramesPerSecond_; }
    // Values below 1 become 1.
    void setPreferredFramesPerSecond(long fps);

    MTLPixelFormat colorPixelFormat() const { return MTLPixelFormat::bgra8Unorm; }
    MTLPixelFormat depthStencilPixelFormat() const { return depthStencilPixelFormat_; }
    void setDepthStencilPixelFormat(MTLPixelFormat format);
    bool framebufferOnly() const { return framebufferOnly_; }
    void setFramebufferOnly(bool on) { framebufferOnly_ = on; }
    MTLClearColor clearColor() const { return clearColor_; }
    void setClearColor(MTLClearColor color) { clearColor_ = color; }
    double clearDepth() const { return clearDepth_; }
    void setClearDepth(double depth) { clearDepth_ = depth; }

    // Bounds × the window's backing scale factor (1 without a window), in whole pixels.
    CGSize drawableSize() const;
    std::shared_ptr<MTLDrawable> currentDrawable();
    // Colour 0 = the current drawable, cleared to clearColor and stored; depth = the view's
    // depth texture (when a depth format is set), cleared to clearDepth, not stored. nullptr
    // without a drawable.
    std::shared_ptr<MTLRenderPassDescriptor> currentRenderPassDescriptor();

    // One frame now: the delegate's draw(in:), then the drawable is released.
    void draw();

    void setFrameSize(const CGSize& size) override;
    void viewDidMoveToWindow() override;
    bool isOpaque() const override { return true; }
    bool hasGpuContent() const { return true; }

private:
    void updateTimer();
    void reportSizeIfChanged();

    std::shared_ptr<MTLDevice> device_;
    std::weak_ptr<MTKViewDelegate> delegate_;
    bool paused_ = false;
    long preferredFramesPerSecond_ = 60;
    MTLPixelFormat depthStencilPixelFormat_ = MTLPixelFormat::invalid;
    bool framebufferOnly_ = true;
    MTLClearColor clearColor_{0, 0, 0, 1};
    double clearDepth_ = 1.0;
    CGSize reportedSize_{0, 0};
    std::shared_ptr<MTLDrawable> currentDrawable_;
    std::shared_ptr<MTLRenderPassDescriptor> currentPass_;
    std::shared_ptr<MTLTexture> depthTexture_;
    std::shared_ptr<Timer> timer_;
};

} // namespace plat
