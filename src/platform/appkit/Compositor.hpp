#pragma once
// The GL side of a window presenter; for the presenter's own sources. Every call runs on the
// device's GPU thread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/appkit/WindowPresenter.hpp"

namespace plat::presenter {

class Compositor {
public:
    virtual ~Compositor() = default;

    // Draws the scene into the target, with the GL names of the GPU views' textures.
    void draw(const Scene& scene, const std::map<const void*, std::uint32_t>& drawables);
    // Offscreen targets: the last frame; nullptr otherwise.
    virtual std::shared_ptr<CGImage> readBack() { return nullptr; }
    // Frees every GL object (the context is current).
    virtual void release();

protected:
    // Binds the target of a frame of the given size; false when it cannot be drawn. `topDown`
    // is true when row 0 of the bound framebuffer's memory is the top of the picture.
    virtual bool begin(std::size_t width, std::size_t height, bool* topDown) = 0;
    virtual void end() = 0;

private:
    bool ensureProgram();
    std::uint32_t imageTexture(const Item& item);

    struct Cached {
        std::uint32_t name = 0;
        std::uint64_t generation = 0;
    };
    std::uint32_t program_ = 0;
    bool programFailed_ = false;
    std::map<const void*, Cached> images_;
};

std::unique_ptr<Compositor> makeOffscreenCompositor();

} // namespace plat::presenter
