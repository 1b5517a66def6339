/*
 * Draws a window's views into cached bitmaps on the main thread and composites them on the
 * device's GPU thread. present builds a scene through buildScene and flatten, stores it as
 * lastScene_ and composites it; drawablePresented later reuses that scene when a GPU view delivers
 * a frame. mutex_ guards the GPU view entries, the drawable owners, the last scene and the frame
 * count, and is not recursive, so it must be released before a call to composite or another
 * function that takes it. Views are keyed by address, with a weak pointer to tell a new view from
 * an old one.
 */
#include "platform/appkit/WindowPresenter.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/appkit/Compositor.hpp"
#include "platform/appkit/NSAppearance.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/dispatch/MainThread.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/gpu/GpuWorker.hpp"
#include "platform/gpu/MTLDevice.hpp"
#include "platform/gpu/MTLTexture.hpp"
#include "platform/graphics/ImageIO.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/Fatal.hpp"

namespace plat {

namespace {

const Logger& log() {
    static const Logger l("plat.appkit", "WindowPresenter");
    return l;
}

// Clamps each component before multiplying, so no colour value exceeds its alpha: red 0.5 at alpha
// 0.5 gives 0.25, and red 1.2 at alpha 0.5 gives 0.5.
void premultiplied(const CGColor& color, float out[4]) {
    const CGColor::RGBA c = color.toRGBA();
    const double a = std::clamp<double>(c.a, 0.0, 1.0);
    out[0] = static_cast<float>(std::clamp<double>(c.r, 0.0, 1.0) * a);
    out[1] = static_cast<float>(std::clamp<double>(c.g, 0.0, 1.0) * a);
    out[2] = static_cast<float>(std::clamp<double>(c.b, 0.0, 1.0) * a);
    out[3] = static_cast<float>(a);
}

// Alpha is the fourth byte of each four-byte pixel. The scan stops at the first pixel that shows;
// an image without pixels counts as transparent.
bool fullyTransparent(const CGImage& image) {
    for (std::size_t y = 0; y < image.height(); ++y) {
        const std::uint8_t* row = image.row(y);
        for (std::size_t x = 0; x < image.width(); ++x) {
            if (row[x * 4 + 3] != 0) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

WindowPresenter::WindowPresenter(const std::shared_ptr<NSWindow>& window,
                                 std::shared_ptr<MTLDevice> device,
                                 std::unique_ptr<presenter::Compositor> compositor)
    : window_(window)
    , device_(std::move(device))
    , compositor_(std::move(compositor)) {}

std::shared_ptr<WindowPresenter>
WindowPresenter::makeOffscreen(const std::shared_ptr<NSWindow>& window,
                               std::shared_ptr<MTLDevice> device) {
    precondition(window != nullptr, "WindowPresenter: no window");
    // The destructor runs its cleanup through the device's worker, so a presenter must not be
    // built without a device.
    if (!device) {
        return nullptr;
    }
    std::shared_ptr<WindowPresenter> p(
        new WindowPresenter(window, std::move(device), presenter::makeOffscreenCompositor()));
    window->setPresenter(p);
    return p;
}

WindowPresenter::~WindowPresenter() {
    // GL objects die on the GPU thread; the compositor goes with them.
    auto* compositor = compositor_.release();
    // Waits for the GPU thread, so the device is still held while the cleanup runs. The pointer
    // was released from its owner beforehand, or the member's destructor would delete the
    // compositor a second time, on this thread.
    device_->worker().runSync([compositor] {
        compositor->release();
        delete compositor;
    });
}

// Appends a view's items back to front: layer background, drawn bitmap, GPU drawable, then the
// subviews in order, so later items belong on top. A hidden view leaves out its whole subtree. The
// clip passed in is that of the superviews.
void WindowPresenter::flatten(NSView& view, double scale, double windowHeight, double clipX0,
                              double clipY0, double clipX1, double clipY1,
                              presenter::Scene& scene) {
    if (view.isHidden()) {
        return;
    }
    const CGRect r = view.convertRect(view.bounds(), nullptr);
    // Rounds edges and not sizes, so neighbours that share an edge in points share it in pixels:
    // at scale 1.5, a view from 1 to 2 covers 2 to 3 and the next one starts at 3. The vertical
    // edges are also turned over: in a window 100 high at scale 2, y 10 with height 20 becomes 140
    // to 180.
    const double x0 = std::round(r.origin.x * scale);
    const double x1 = std::round((r.origin.x + r.size.width) * scale);
    const double y0 = std::round((windowHeight - r.origin.y - r.size.height) * scale);
    const double y1 = std::round((windowHeight - r.origin.y) * scale);
    auto item = [&](presenter::Item::Kind kind) {
        presenter::Item it;
        it.kind = kind;
        it.x0 = x0;
        it.y0 = y0;
        it.x1 = x1;
        it.y1 = y1;
        it.clipX0 = clipX0;
        it.clipY0 = clipY0;
        it.clipX1 = clipX1;
        it.clipY1 = clipY1;
        it.key = &view;
        return it;
    };
    if (const auto& layer = view.layer(); layer && layer->backgroundColor()) {
        auto it = item(presenter::Item::Kind::color);
        premultiplied(*layer->backgroundColor(), it.color);
        if (it.color[3] > 0) {
            scene.items.push_back(std::move(it));
        }
    }
    // Negative extents are raised to 0 first, since converting a negative double to an unsigned
    // type is undefined.
    const auto width = static_cast<std::size_t>(std::max(0.0, x1 - x0));
    const auto height = static_cast<std::size_t>(std::max(0.0, y1 - y0));
    if (width > 0 && height > 0) {
        DrawnView& drawn = drawn_[&view];
        // The address may now belong to a different view than the cached one. The fresh entry has
        // size 0, which differs from the sizes here and so forces a drawing below.
        if (drawn.view.lock().get() != &view) {
            drawn = DrawnView{};
            drawn.view = view.sharedView();
        }
        if (view.needsDisplay() || drawn.width != width || drawn.height != height) {
            auto context = CGContext::bitmap(width, height, 8, 0, CGColorSpace::sRGB(),
                                             kCGImageAlphaPremultipliedLast);
            drawn.image.reset();
            if (context) {
                const CGSize size = view.bounds().size;
                // Uses the ratio of the rounded pixel size to the bounds, not the window's scale,
                // so the drawing fills the bitmap exactly: 201 pixels for 100.4 points give about
                // 2.002.
                context->scaleBy(size.width > 0 ? width / size.width : 1,
                                 size.height > 0 ? height / size.height : 1);
                if (view.isFlipped()) {
                    // Maps y to height minus y, so a flipped view's y 0 lands on the top edge of
                    // the bitmap. The translation must come before the mirroring.
                    context->translateBy(0, size.height);
                    context->scaleBy(1, -1);
                }
                // The drawing appearance and the current graphics context are shared state: both
                // are set for this one view's draw and put back afterwards, so the next view does
                // not inherit them.
                auto previousAppearance = NSAppearance::currentDrawing();
                NSAppearance::setCurrentDrawing(view.effectiveAppearance());
                NSGraphicsContext::saveGraphicsState();
                NSGraphicsContext::setCurrent(
                    NSGraphicsContext::fromCGContext(context, view.isFlipped()));
                view.draw(view.bounds());
                NSGraphicsContext::restoreGraphicsState();
                NSAppearance::setCurrentDrawing(std::move(previousAppearance));
                auto image = context->makeImage();
                // A view that drew nothing visible keeps no image and adds no item to the scene.
                if (image && !fullyTransparent(*image)) {
                    drawn.image = std::move(image);
                }
            }
            // Recorded even when no image came out, so an empty or failed drawing is not repeated
            // until the view changes. The new generation number marks the content as different
            // from what was drawn before.
            drawn.width = width;
            drawn.height = height;
            drawn.generation = nextGeneration_++;
            view.clearNeedsDisplay();
        }
        if (drawn.image) {
            auto it = item(presenter::Item::Kind::image);
            it.image = drawn.image;
            it.generation = drawn.generation;
            scene.items.push_back(std::move(it));
        }
        // This lock ends with the enclosing block, before the recursion into the subviews, which
        // takes the same mutex again.
        std::lock_guard lock(mutex_);
        if (liveGpuView(view)) {
            // The item names only the view, not a texture. composite looks up the newest one, so a
            // stored scene can show later frames.
            scene.items.push_back(item(presenter::Item::Kind::drawable));
        }
    }
    // Subviews get the intersection of both rectangles: a clip of 0 to 100 and a view from 80 to
    // 150 leave 80 to 100. Without overlap the end falls below the start, and the range is empty.
    const double cx0 = std::max(clipX0, x0), cy0 = std::max(clipY0, y0);
    const double cx1 = std::min(clipX1, x1), cy1 = std::min(clipY1, y1);
    for (const auto& child : view.subviews()) {
        flatten(*child, scale, windowHeight, cx0, cy0, cx1, cy1, scene);
    }
}

presenter::Scene WindowPresenter::buildScene() {
    presenter::Scene scene;
    auto window = window_.lock();
    if (!window) {
        return scene;
    }
    const double scale = window->backingScaleFactor();
    const CGSize pixels = window->pixelSize();
    scene.width = static_cast<std::size_t>(std::lround(pixels.width));
    scene.height = static_cast<std::size_t>(std::lround(pixels.height));
    {
        // A dynamic background follows the window's appearance.
        auto previous = NSAppearance::currentDrawing();
        NSAppearance::setCurrentDrawing(window->contentView()->effectiveAppearance());
        premultiplied(window->backgroundColor()->cgColor(), scene.background);
        NSAppearance::setCurrentDrawing(std::move(previous));
    }
    scene.background[3] = 1; // the window itself is opaque
    flatten(*window->contentView(), scale, window->frame().size.height, 0, 0,
            static_cast<double>(scene.width), static_cast<double>(scene.height), scene);
    // Forget views that are gone, with their drawables: a saver that replaces its canvas again
    // and again would otherwise keep every old canvas's textures.
    for (auto it = drawn_.begin(); it != drawn_.end();) {
        it = it->second.view.expired() ? drawn_.erase(it) : std::next(it);
    }
    // Taken only now because flatten locks the same mutex for each view that has a pixel size.
    std::lock_guard lock(mutex_);
    for (auto it = gpuViews_.begin(); it != gpuViews_.end();) {
        it = it->second.view.expired() ? gpuViews_.erase(it) : std::next(it);
    }
    // Runs after the loop above, so that drawables of views just erased lose their owner entry
    // too.
    for (auto it = drawableOwners_.begin(); it != drawableOwners_.end();) {
        it = gpuViews_.count(it->second) ? std::next(it) : drawableOwners_.erase(it);
    }
    return scene;
}

// Compares identity as well as address, so a new view at a reused address does not get the old
// one's textures. The pointer returned is valid only while the mutex stays held.
const WindowPresenter::GpuView* WindowPresenter::liveGpuView(const NSView& view) const {
    auto it = gpuViews_.find(&view);
    if (it == gpuViews_.end() ||
        it->second.view.lock().get() != static_cast<const NSObject*>(&view)) {
        return nullptr;
    }
    return &it->second;
}

void WindowPresenter::composite(const presenter::Scene& scene) {
    presenter::Drawables drawables;
    {
        std::lock_guard lock(mutex_);
        // Copies the shared pointers under the lock and draws without it: the textures stay alive
        // during the draw, while other threads can go on asking for drawables.
        for (auto& [key, gpu] : gpuViews_) {
            if (gpu.presented) {
                drawables[key] = gpu.presented;
            }
        }
        ++frames_;
    }
    compositor_->draw(scene, drawables);
}

void WindowPresenter::present() {
    // Drawing the views and the cache drawn_ belong to the main thread and have no lock of their
    // own.
    precondition(isMainThread(), "WindowPresenter.present must run on the main thread");
    auto window = window_.lock();
    if (!window) {
        return;
    }
    // The layout pass first: it counts as a change (needsPresent) and moves what is drawn.
    window->layoutIfNeeded();
    window->takeNeedsPresent();
    presenter::Scene scene = buildScene();
    auto self = shared_from_this();
    // The lambda captures by reference, which works because runSync returns only after it has run.
    device_->worker().runSync([&] {
        {
            std::lock_guard lock(mutex_);
            // Stored on the GPU thread right before the draw, so a drawable presented there
            // afterwards is composited with this same scene.
            lastScene_ = scene;
        }
        composite(scene);
    });
}

void WindowPresenter::presentIfNeeded() {
    auto window = window_.lock();
    if (window && window->needsPresent()) {
        present();
    }
}

std::shared_ptr<CGImage> WindowPresenter::frameImage() {
    std::shared_ptr<CGImage> image;
    // The read-back runs on the GPU thread, where the compositor draws, and so cannot fall into
    // the middle of a frame.
    device_->worker().runSync([&] { image = compositor_->readBack(); });
    return image;
}

bool WindowPresenter::writePNG(const std::string& path) {
    auto image = frameImage();
    if (!image) {
        log().error("No frame to write to %s", path);
        return false;
    }
    auto bytes = std::make_shared<Data>();
    auto destination = CGImageDestination::createWithData(bytes, kUTTypePNG, 1);
    if (!destination) {
        log().error("Cannot write a PNG file at %s", path);
        return false;
    }
    destination->addImage(image);
    // The PNG is encoded completely in memory first, so an encoding error leaves the disk
    // untouched.
    if (!destination->finalize()) {
        log().error("Cannot write a PNG file at %s", path);
        return false;
    }
    // Written beside the target and renamed, so that a failed write (a full disk, the file-size
    // limit) leaves no short file; the line names the cause.
    const std::string temporary = path + ".partial";
    try {
        writeData(*bytes, URL::fileURLWithPath(temporary), false);
        // The temporary file sits in the target's directory, so the rename stays within one
        // directory and replaces an existing file in a single step.
        std::filesystem::rename(temporary, path);
    } catch (const std::exception& error) {
        std::error_code ignored;
        // The error-code form does not throw, so a failed cleanup cannot hide the first error,
        // which is logged next.
        std::filesystem::remove(temporary, ignored);
        log().error("Cannot write a PNG file at %s: %s", path, std::string(error.what()));
        return false;
    }
    return true;
}

// Finds a free texture for a GPU view and wraps it in a new drawable, creating the set of textures
// on first use and after a change of size.
std::shared_ptr<MTLDrawable> WindowPresenter::nextDrawable(const NSView& view, std::size_t width,
                                                           std::size_t height) {
    if (width == 0 || height == 0) {
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    GpuView& gpu = gpuViews_[&view];
    if (gpu.view.lock().get() != static_cast<const NSObject*>(&view)) {
        gpu = GpuView{};
        gpu.view = view.weak_from_this();
    }
    if (gpu.width != width || gpu.height != height || gpu.slots.empty()) {
        if (gpu.slots.empty() && isMainThread()) {
            // The last scene has no place for this view's frames yet: the window's next
            // present makes one.
            if (auto window = window_.lock()) {
                window->setNeedsPresent();
            }
        }
        gpu.width = width;
        gpu.height = height;
        gpu.slots.clear();
        // The old frame has the wrong size, so the view shows no drawable until one of the new
        // size is presented.
        gpu.presented.reset();
        MTLTextureDescriptor d = MTLTextureDescriptor::texture2DDescriptor(
            MTLPixelFormat::bgra8Unorm, width, height, false);
        d.usage = MTLTextureUsage::renderTarget | MTLTextureUsage::shaderRead;
        d.storageMode = MTLStorageMode::private_;
        for (std::size_t i = 0; i < drawablesPerView; ++i) {
            auto texture = device_->makeTexture(d);
            if (!texture) {
                // Drops a partial set. Since empty slots also lead into this branch, the next call
                // tries the allocation again.
                gpu.slots.clear();
                return nullptr;
            }
            gpu.slots.push_back(Slot{texture, {}});
        }
    }
    for (Slot& slot : gpu.slots) {
        // The texture on show must not be drawn into, as any composite may read it.
        if (slot.texture == gpu.presented) {
            continue;
        }
        auto out = slot.handedOut.lock();
        // A slot is busy only while its drawable exists and has not been presented. One that was
        // dropped unused expires the weak pointer and frees the slot by itself.
        if (out && !out->isPresented()) {
            continue;
        }
        auto drawable = MTLDrawable::make(slot.texture, weak_from_this());
        slot.handedOut = drawable;
        // Remembers which view the drawable was made for; drawablePresented finds the view again
        // by this id.
        drawableOwners_[drawable->drawableID()] = &view;
        return drawable;
    }
    return nullptr;
}

std::shared_ptr<MTLTexture> WindowPresenter::presentedTexture(const NSView& view) const {
    std::lock_guard lock(mutex_);
    const auto* gpu = liveGpuView(view);
    return gpu ? gpu->presented : nullptr;
}

std::uint64_t WindowPresenter::compositedFrames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

void WindowPresenter::drawablePresented(const std::shared_ptr<MTLDrawable>& drawable) {
    presenter::Scene scene;
    {
        std::lock_guard lock(mutex_);
        auto owner = drawableOwners_.find(drawable->drawableID());
        if (owner == drawableOwners_.end()) {
            return;
        }
        const void* key = owner->second;
        // Each drawable counts once: presenting the same one again finds no owner and returns
        // early.
        drawableOwners_.erase(owner);
        auto it = gpuViews_.find(key);
        if (it == gpuViews_.end()) {
            return;
        }
        // A drawable of an older size is dropped.
        bool current = false;
        for (const Slot& slot : it->second.slots) {
            // After a change of size the slots hold other textures, so a drawable still in flight
            // from before matches none of them.
            current = current || slot.texture == drawable->texture();
        }
        if (!current) {
            return;
        }
        it->second.presented = drawable->texture();
        // Copied so that the lock can end before composite, which takes it itself.
        scene = lastScene_;
    }
    // The width is 0 until the first present has stored a scene. The texture is kept all the same,
    // and a later composite can show it.
    if (scene.width > 0) {
        // On the GPU thread already: the frame reaches the target at once.
        composite(scene);
    }
}

} // namespace plat
