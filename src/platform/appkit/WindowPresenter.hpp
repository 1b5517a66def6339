#pragma once
// The window presenter: turns a window's view tree into pixels with OpenGL on the GPU thread of
// a device.
//
// A still window costs nothing: presentIfNeeded() composites only when the window changed (a
// view needs display, moved, was hidden or shown, its layer changed, a GPU view got its first
// drawable, the X server exposed the window), and a GPU view's frame is composited by itself.
//
// present() runs on the main thread: views that need display are drawn with cairo into bitmaps
// of their pixel size (kept until they need display again), the tree is flattened into a list of
// rectangles (layer backgrounds, drawn bitmaps, GPU views' last presented drawables), each
// clipped to its superview, and that list is composited on the GPU thread over the window's
// background colour, alpha premultiplied. A drawable presented by a GPU view (MTKView) is
// composited with the last list at once, on the GPU thread, so a frame of a GPU view reaches
// the target without the main thread.
//
// Targets: offscreen (a framebuffer of the window's pixel size, read back as a CGImage with row
// 0 at the top) and an X11 window (X11Presenter.hpp). Drawables are BGRA textures of the GPU
// view's pixel size, four per view: the one shown is withheld, so three frames can be in
// flight at once; nextDrawable gives nullptr while the other three are handed out.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gpu/MTLDrawable.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/runtime/Geometry.hpp"

namespace plat {

class MTLDevice;
class MTLTexture;
class NSObject;
class NSView;
class NSWindow;

namespace presenter {

// One rectangle of the flattened tree, in pixels with y down from the window's top.
struct Item {
    enum class Kind { color, image, drawable };
    Kind kind = Kind::color;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
    float color[4] = {0, 0, 0, 0}; // premultiplied
    const void* key = nullptr;     // the view
    std::uint64_t generation = 0;  // of the image
    std::shared_ptr<CGImage> image;
};

struct Scene {
    std::size_t width = 0;
    std::size_t height = 0;
    float background[4] = {0, 0, 0, 1};
    std::vector<Item> items;
};

// The GL side of one target; lives on the GPU thread.
class Compositor;

} // namespace presenter

class WindowPresenter : public DrawableSink, public std::enable_shared_from_this<WindowPresenter> {
public:
    // Headless. nullptr when there is no device.
    static std::shared_ptr<WindowPresenter> makeOffscreen(const std::shared_ptr<NSWindow>& window,
                                                          std::shared_ptr<MTLDevice> device);
    ~WindowPresenter() override;
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    const std::shared_ptr<MTLDevice>& device() const { return device_; }
    std::shared_ptr<NSWindow> window() const { return window_.lock(); }

    // Main thread: runs the window's layout pass, then draws, flattens and composites the window
    // now, and waits for the GPU thread.
    void present();
    // present() when the window changed since the last one.
    void presentIfNeeded();

    // Offscreen: the last composited frame (premultiplied RGBA, opaque, row 0 at the top);
    // nullptr before the first present() or for a window target.
    std::shared_ptr<CGImage> frameImage();
    // The frame as a PNG file; false (with a log line) when it cannot be written.
    bool writePNG(const std::string& path);

    static constexpr std::size_t drawablesPerView = 4;

    // For GPU views: a drawable of the given pixel size, or nullptr when none is free.
    std::shared_ptr<MTLDrawable> nextDrawable(const NSView& view, std::size_t width,
                                              std::size_t height);
    // The GPU view's last presented texture, if any.
    std::shared_ptr<MTLTexture> presentedTexture(const NSView& view) const;
    // Number of frames composited (main-thread presents and drawable presents).
    std::uint64_t compositedFrames() const;

    void drawablePresented(const std::shared_ptr<MTLDrawable>& drawable) override;

    // What the window tells its presenter; an offscreen target has nothing to do.
    virtual void windowTitleChanged() {}
    virtual void windowFrameChanged() {}
    virtual void windowVisibilityChanged() {}
    virtual void windowStyleChanged() {}
    // The key window asks for the keyboard focus.
    virtual void windowWantsFocus() {}
    // Presents from the main run loop whenever the window changed (set by window servers).
    bool presentsFromRunLoop() const { return presentsFromRunLoop_; }
    void setPresentsFromRunLoop(bool on) { presentsFromRunLoop_ = on; }

protected:
    WindowPresenter(const std::shared_ptr<NSWindow>& window, std::shared_ptr<MTLDevice> device,
                    std::unique_ptr<presenter::Compositor> compositor);
    presenter::Compositor& compositor() { return *compositor_; }

private:
    struct DrawnView {
        std::weak_ptr<NSView> view;
        std::shared_ptr<CGImage> image; // nullptr: nothing drawn
        std::size_t width = 0;
        std::size_t height = 0;
        std::uint64_t generation = 0;
    };
    struct Slot {
        std::shared_ptr<MTLTexture> texture;
        std::weak_ptr<MTLDrawable> handedOut;
    };
    struct GpuView {
        // The view, so that its drawables go with it: a view made later at the same address
        // is another view.
        std::weak_ptr<const NSObject> view;
        std::size_t width = 0;
        std::size_t height = 0;
        std::vector<Slot> slots;
        std::shared_ptr<MTLTexture> presented;
    };

    // The GPU view entry of a live view at that address (mutex_ held); nullptr for none.
    const GpuView* liveGpuView(const NSView& view) const;
    presenter::Scene buildScene();
    void flatten(NSView& view, double scale, double windowHeight, double clipX0, double clipY0,
                 double clipX1, double clipY1, presenter::Scene& scene);
    // GPU thread: composites the scene with the latest drawables.
    void composite(const presenter::Scene& scene);

    std::weak_ptr<NSWindow> window_;
    std::shared_ptr<MTLDevice> device_;
    std::unique_ptr<presenter::Compositor> compositor_;
    std::map<const void*, DrawnView> drawn_; // main thread
    std::uint64_t nextGeneration_ = 1;

    mutable std::mutex mutex_; // guards what both threads see
    std::map<const void*, GpuView> gpuViews_;
    std::map<std::uint64_t, const void*> drawableOwners_;
    presenter::Scene lastScene_;
    std::uint64_t frames_ = 0;
    bool presentsFromRunLoop_ = false;
};

} // namespace plat
