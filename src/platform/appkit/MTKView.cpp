/*
 * Drives a view's frames from a repeating timer and caches one drawable and one render pass for
 * the length of a frame. The timer calls draw, which reports a changed size and then hands over to
 * the delegate; the delegate pulls the pass, which in turn pulls the drawable. Both caches are
 * emptied when draw ends, so the next frame starts afresh, while the depth texture is kept across
 * frames. Changes of window, pause state or frame rate end in updateTimer, which starts or stops
 * the timer.
 */
#include "platform/appkit/MTKView.hpp"

#include <cmath>

#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/WindowPresenter.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/dispatch/Timer.hpp"
#include "platform/gpu/MTLDevice.hpp"
#include "platform/gpu/MTLDrawable.hpp"
#include "platform/gpu/MTLRenderPassDescriptor.hpp"
#include "platform/gpu/MTLTexture.hpp"

namespace plat {

MTKView::MTKView(const CGRect& frame, std::shared_ptr<MTLDevice> device)
    : NSView(frame)
    , device_(std::move(device)) {}

MTKView::~MTKView() {
    if (timer_) {
        timer_->invalidate();
    }
}

void MTKView::setPaused(bool paused) {
    paused_ = paused;
    updateTimer();
}

void MTKView::setPreferredFramesPerSecond(long fps) {
    // The clamp also keeps the interval 1 / fps in updateTimer finite.
    preferredFramesPerSecond_ = fps < 1 ? 1 : fps;
    // A timer's interval is fixed when it is made and updateTimer leaves a running one alone, so
    // the old one has to go first.
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    updateTimer();
}

void MTKView::setDepthStencilPixelFormat(MTLPixelFormat format) {
    depthStencilPixelFormat_ = format;
    // currentRenderPassDescriptor compares only the texture's size, so a texture of the old format
    // would otherwise be used again.
    depthTexture_.reset();
}

CGSize MTKView::drawableSize() const {
    auto w = window();
    const double scale = w ? w->backingScaleFactor() : 1.0;
    // Rounding gives whole pixels: a width of 33.3 at scale 1.5 is 49.95, so 50.
    return CGSize{std::round(bounds().size.width * scale),
                  std::round(bounds().size.height * scale)};
}

std::shared_ptr<MTLDrawable> MTKView::currentDrawable() {
    // Repeated calls within a frame share one drawable. A null result is not remembered, so a
    // later call asks the presenter again.
    if (currentDrawable_) {
        return currentDrawable_;
    }
    auto w = window();
    auto presenter = w ? w->presenter() : nullptr;
    if (!presenter) {
        return nullptr;
    }
    const CGSize size = drawableSize();
    currentDrawable_ = presenter->nextDrawable(*this, static_cast<std::size_t>(size.width),
                                               static_cast<std::size_t>(size.height));
    return currentDrawable_;
}

std::shared_ptr<MTLRenderPassDescriptor> MTKView::currentRenderPassDescriptor() {
    if (currentPass_) {
        return currentPass_;
    }
    auto drawable = currentDrawable();
    if (!drawable) {
        return nullptr;
    }
    auto pass = MTLRenderPassDescriptor::make();
    auto& color = pass->colorAttachments[0];
    color.texture = drawable->texture();
    color.loadAction = MTLLoadAction::clear;
    color.storeAction = MTLStoreAction::store;
    color.clearColor = clearColor_;
    if (depthStencilPixelFormat_ != MTLPixelFormat::invalid && device_) {
        // The depth texture takes its size from the drawable's texture, not from drawableSize, so
        // the attachments match.
        const auto& t = drawable->texture();
        if (!depthTexture_ || depthTexture_->width() != t->width() ||
            depthTexture_->height() != t->height()) {
            auto d = MTLTextureDescriptor::texture2DDescriptor(depthStencilPixelFormat_, t->width(),
                                                               t->height(), false);
            d.usage = MTLTextureUsage::renderTarget;
            d.storageMode = MTLStorageMode::private_;
            depthTexture_ = device_->makeTexture(d);
        }
        pass->depthAttachment.texture = depthTexture_;
        pass->depthAttachment.loadAction = MTLLoadAction::clear;
        pass->depthAttachment.storeAction = MTLStoreAction::dontCare;
        pass->depthAttachment.clearDepth = clearDepth_;
    }
    currentPass_ = pass;
    return pass;
}

void MTKView::draw() {
    reportSizeIfChanged();
    if (auto d = delegate()) {
        d->draw(*this);
    }
    currentDrawable_.reset();
    currentPass_.reset();
}

void MTKView::setFrameSize(const CGSize& size) {
    NSView::setFrameSize(size);
    reportSizeIfChanged();
}

void MTKView::viewDidMoveToWindow() {
    NSView::viewDidMoveToWindow();
    reportSizeIfChanged();
    updateTimer();
}

void MTKView::reportSizeIfChanged() {
    const CGSize size = drawableSize();
    if (size == reportedSize_ || size.width <= 0 || size.height <= 0) {
        return;
    }
    // Stored before the delegate is called, so a nested call with the same size returns at once.
    reportedSize_ = size;
    if (auto d = delegate()) {
        d->drawableSizeWillChange(*this, size);
    }
}

void MTKView::updateTimer() {
    const bool wanted = window() != nullptr && !paused_;
    if (!wanted) {
        if (timer_) {
            timer_->invalidate();
            timer_.reset();
        }
        return;
    }
    if (timer_) {
        return;
    }
    // The callback holds the view weakly, so the timer does not keep it alive. shared_from_this
    // needs a view already owned by a shared_ptr.
    std::weak_ptr<MTKView> weak = std::static_pointer_cast<MTKView>(shared_from_this());
    timer_ =
        Timer::make(1.0 / static_cast<double>(preferredFramesPerSecond_), true, [weak](Timer&) {
            if (auto self = weak.lock()) {
                self->draw();
            }
        });
    RunLoop::main()->add(timer_);
}

} // namespace plat
