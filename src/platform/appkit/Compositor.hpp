#pragma once
// The GL side of a window presenter; for the presenter's own sources. Every call runs on the
// device's GPU thread.
//
// A frame draws only what shows: an item that an opaque item above it (a GPU view's drawable,
// an opaque colour) covers whole is left out, and so is the clear of the window's background
// when the window is covered. Drawables are copied without blending; colours and bitmaps are
// blended over what is below, each within its own clipped rectangle. A frame that is nothing
// but one drawable of the target's size is handed to the target as it is (presentDirectly),
// when the target can show a texture without a pass of its own.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/appkit/WindowPresenter.hpp"

namespace plat {
class MTLTexture;
}

namespace plat::presenter {

// The GPU views' presented textures, by view.
using Drawables = std::map<const void*, std::shared_ptr<MTLTexture>>;

// Which items of the scene a frame draws, in order, and whether they cover the whole target.
struct Visibility {
    std::vector<std::size_t> items;
    bool covered = false;
};
// Leaves out the items that an opaque item above covers; `drawable(key)` says whether a
// drawable item has a texture (one without draws nothing, so it covers nothing).
Visibility visibleItems(const Scene& scene, const std::function<bool(const void*)>& drawable);

class Compositor {
public:
    virtual ~Compositor() = default;

    // Draws the scene into the target, with the GPU views' presented textures.
    void draw(const Scene& scene, const Drawables& drawables);
    // Offscreen targets: the last frame; nullptr otherwise.
    virtual std::shared_ptr<CGImage> readBack() { return nullptr; }
    // Frees every GL object (the context is current).
    virtual void release();

protected:
    // Binds the target of a frame of the given size; false when it cannot be drawn. `topDown`
    // is true when row 0 of the bound framebuffer's memory is the top of the picture.
    virtual bool begin(std::size_t width, std::size_t height, bool* topDown) = 0;
    virtual void end() = 0;
    // A frame that is exactly this texture (of the target's size, opaque): true when the target
    // shows it without drawing; false to have it drawn.
    virtual bool presentDirectly(const std::shared_ptr<MTLTexture>&) { return false; }

private:
    struct Program {
        std::uint32_t name = 0;
        std::int32_t rect = -1;
        std::int32_t size = -1;
        std::int32_t topDown = -1;
        std::int32_t color = -1;
    };
    enum Mode { colorMode, imageMode, drawableMode, modeCount };

    bool ensurePrograms();
    std::uint32_t imageTexture(const Item& item);

    struct Cached {
        std::uint32_t name = 0;
        std::uint64_t generation = 0;
    };
    Program programs_[modeCount];
    bool programsFailed_ = false;
    std::uint32_t vertexArray_ = 0;
    std::uint32_t sampler_ = 0;
    std::map<const void*, Cached> images_;
};

std::unique_ptr<Compositor> makeOffscreenCompositor();

} // namespace plat::presenter
