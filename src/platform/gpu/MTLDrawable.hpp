#pragma once
// A drawable: a texture to render a frame into, and the way the frame reaches the screen. The
// window presenter hands drawables out and receives them back, through its DrawableSink, once a
// command buffer that presented them has finished on the GPU thread.

#include <atomic>
#include <cstdint>
#include <memory>

namespace plat {

class MTLDrawable;
class MTLTexture;

class DrawableSink {
public:
    virtual ~DrawableSink() = default;
    // On the GPU thread, after the rendering of the command buffer that presented it.
    virtual void drawablePresented(const std::shared_ptr<MTLDrawable>& drawable) = 0;
};

class MTLDrawable final : public std::enable_shared_from_this<MTLDrawable> {
public:
    struct PrivateTag {};
    MTLDrawable(PrivateTag, std::shared_ptr<MTLTexture> texture, std::weak_ptr<DrawableSink> sink,
                std::uint64_t drawableID);

    // The sink may be gone by the time the drawable is presented: the frame is then dropped.
    static std::shared_ptr<MTLDrawable> make(std::shared_ptr<MTLTexture> texture,
                                             std::weak_ptr<DrawableSink> sink);

    const std::shared_ptr<MTLTexture>& texture() const { return texture_; }
    std::uint64_t drawableID() const { return drawableID_; }
    bool isPresented() const;

    // Hands the drawable to its sink now (at most once). Command buffers call it for the
    // drawables given to present(_:).
    void present();

private:
    std::shared_ptr<MTLTexture> texture_;
    std::weak_ptr<DrawableSink> sink_;
    std::uint64_t drawableID_;
    std::atomic<bool> presented_{false};
};

} // namespace plat
