#include "platform/appkit/X11Presenter.hpp"

// clang-format off
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
// clang-format on

#include <algorithm>
#include <cmath>

#include "platform/appkit/Compositor.hpp"
#include "platform/appkit/NSScreen.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/gpu/GpuWorker.hpp"
#include "platform/gpu/MTLDevice.hpp"
#include "platform/log/Logger.hpp"

namespace plat {

namespace {

const Logger& log() {
    static const Logger l("plat.appkit", "X11");
    return l;
}

class X11Compositor final : public presenter::Compositor {
public:
    X11Compositor(EGLDisplay display, EGLContext context, EGLSurface surface)
        : display_(display)
        , context_(context)
        , surface_(surface) {}

    void release() override {
        Compositor::release();
        if (surface_ != EGL_NO_SURFACE) {
            eglDestroySurface(display_, surface_);
            surface_ = EGL_NO_SURFACE;
        }
    }

protected:
    bool begin(std::size_t, std::size_t, bool* topDown) override {
        if (surface_ == EGL_NO_SURFACE) {
            return false;
        }
        previousDraw_ = eglGetCurrentSurface(EGL_DRAW);
        previousRead_ = eglGetCurrentSurface(EGL_READ);
        if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
            log().error("eglMakeCurrent on the window surface failed: 0x%x", eglGetError());
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The default framebuffer's row 0 is the bottom of the window.
        *topDown = false;
        return true;
    }

    void end() override {
        eglSwapBuffers(display_, surface_);
        eglMakeCurrent(display_, previousDraw_, previousRead_, context_);
    }

private:
    EGLDisplay display_;
    EGLContext context_;
    EGLSurface surface_;
    EGLSurface previousDraw_ = EGL_NO_SURFACE;
    EGLSurface previousRead_ = EGL_NO_SURFACE;
};

} // namespace

std::shared_ptr<X11Connection> X11Connection::open(const std::string& displayName) {
    static const bool threads = XInitThreads() != 0;
    (void)threads;
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display) {
        log().error("Cannot open the X display %s", displayName.empty() ? "$DISPLAY" : displayName);
        return nullptr;
    }
    gpu::useX11DisplayForGpu(display);
    return std::make_shared<X11Connection>(display);
}

X11Connection::~X11Connection() {
    // The GPU device may still use the connection for the rest of the process; it is left
    // open, as the process's display connection is on the platform.
}

std::vector<std::shared_ptr<NSScreen>> X11Connection::screens() const {
    auto* display = static_cast<Display*>(display_);
    const Window root = DefaultRootWindow(display);
    const int rootHeight = DisplayHeight(display, DefaultScreen(display));
    std::vector<std::shared_ptr<NSScreen>> list;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = monitors[i];
        char* name = XGetAtomName(display, m.name);
        auto screen =
            std::make_shared<NSScreen>(CGRect(m.x, rootHeight - m.y - m.height, m.width, m.height),
                                       1.0, static_cast<std::uint32_t>(i + 1), name ? name : "");
        if (name) {
            XFree(name);
        }
        if (m.primary) {
            list.insert(list.begin(), screen);
        } else {
            list.push_back(screen);
        }
    }
    if (monitors) {
        XRRFreeMonitors(monitors);
    }
    if (list.empty()) {
        list.push_back(std::make_shared<NSScreen>(
            CGRect(0, 0, DisplayWidth(display, DefaultScreen(display)), rootHeight), 1.0, 1));
    }
    return list;
}

X11WindowPresenter::X11WindowPresenter(const std::shared_ptr<NSWindow>& window,
                                       std::shared_ptr<MTLDevice> device,
                                       std::unique_ptr<presenter::Compositor> compositor,
                                       std::shared_ptr<X11Connection> connection,
                                       std::uint64_t xWindow)
    : WindowPresenter(window, std::move(device), std::move(compositor))
    , connection_(std::move(connection))
    , xWindow_(xWindow) {}

std::shared_ptr<X11WindowPresenter>
X11WindowPresenter::make(const std::shared_ptr<NSWindow>& window, std::shared_ptr<MTLDevice> device,
                         std::shared_ptr<X11Connection> connection) {
    if (!window || !device || !connection) {
        return nullptr;
    }
    auto& worker = device->worker();
    auto eglDisplay = static_cast<EGLDisplay>(worker.eglDisplay());
    auto eglConfig = static_cast<EGLConfig>(worker.eglConfig());
    if (!eglConfig) {
        log().error("The GPU device was not started on an X11 display");
        return nullptr;
    }
    EGLint visualId = 0;
    eglGetConfigAttrib(eglDisplay, eglConfig, EGL_NATIVE_VISUAL_ID, &visualId);
    auto* display = static_cast<Display*>(connection->display());
    XVisualInfo templ{};
    templ.visualid = static_cast<VisualID>(visualId);
    int found = 0;
    XVisualInfo* visual = XGetVisualInfo(display, VisualIDMask, &templ, &found);
    if (!visual || found == 0) {
        log().error("No X visual for the EGL configuration");
        return nullptr;
    }
    const Window root = DefaultRootWindow(display);
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask;
    const CGSize pixels = window->pixelSize();
    const int rootHeight = DisplayHeight(display, DefaultScreen(display));
    const auto width = static_cast<unsigned>(std::max(1L, std::lround(pixels.width)));
    const auto height = static_cast<unsigned>(std::max(1L, std::lround(pixels.height)));
    const int x = static_cast<int>(window->frame().origin.x);
    const int y =
        rootHeight - static_cast<int>(window->frame().origin.y) - static_cast<int>(height);
    const Window xWindow = XCreateWindow(
        display, root, x, y, width, height, 0, visual->depth, InputOutput, visual->visual,
        CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    XFree(visual);
    XStoreName(display, xWindow, window->title().empty() ? "Floxwyn" : window->title().c_str());
    XMapWindow(display, xWindow);
    XSync(display, False);

    EGLSurface surface = EGL_NO_SURFACE;
    worker.runSync([&] {
        surface = eglCreateWindowSurface(eglDisplay, eglConfig,
                                         static_cast<EGLNativeWindowType>(xWindow), nullptr);
        if (surface != EGL_NO_SURFACE) {
            // Never block the GPU thread on a vertical blank.
            EGLSurface draw = eglGetCurrentSurface(EGL_DRAW);
            EGLSurface read = eglGetCurrentSurface(EGL_READ);
            auto context = static_cast<EGLContext>(worker.eglContext());
            eglMakeCurrent(eglDisplay, surface, surface, context);
            eglSwapInterval(eglDisplay, 0);
            eglMakeCurrent(eglDisplay, draw, read, context);
        }
    });
    if (surface == EGL_NO_SURFACE) {
        log().error("eglCreateWindowSurface failed");
        XDestroyWindow(display, xWindow);
        return nullptr;
    }
    auto compositor = std::make_unique<X11Compositor>(
        eglDisplay, static_cast<EGLContext>(worker.eglContext()), surface);
    auto p = std::make_shared<X11WindowPresenter>(window, std::move(device), std::move(compositor),
                                                  std::move(connection), xWindow);
    window->setPresenter(p);
    window->orderFront();
    return p;
}

X11WindowPresenter::~X11WindowPresenter() {
    // The surface goes first (the base destroys the compositor on the GPU thread), then the
    // window, from the base's destructor order: destroy the window last.
    auto* display = static_cast<Display*>(connection_->display());
    const auto w = static_cast<Window>(xWindow_);
    // Ask the base to drop GL objects now, so the window outlives its surface.
    device()->worker().runSync([this] { compositor().release(); });
    XDestroyWindow(display, w);
    XSync(display, False);
}

} // namespace plat
