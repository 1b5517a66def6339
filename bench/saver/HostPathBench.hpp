#pragma once
// The program's path for the saver-frame benchmark: the host's own headless display (its
// window, offscreen presenter and 30 Hz tick) around a screen-saver view that holds the entry's
// canvas as the saver's wrapper view does, so the canvas's own view timer drives its frames at
// up to 60 a second and the host presents the window. What counts is what the exit line counts:
// the frames the presenter composited, per second of wall time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "host/Host.hpp"
#include "platform/gpu/Metal.hpp"
#include "platform/screensaver/PrincipalClassRegistry.hpp"
#include "platform/screensaver/ScreenSaverView.hpp"
#include "saver/canvas/CanvasView.hpp"

namespace floxwyn::bench {

// A screen-saver view like the saver's wrapper view: one canvas as its only subview, paused
// and resumed with the host's start and stop, no frame timer of its own, nothing drawn.
class HostPathView final : public plat::ScreenSaverView {
public:
    static constexpr const char* principalClass = "FloxwynSaverBenchHostPath";

    HostPathView(const plat::CGRect& frame, bool isPreview)
        : plat::ScreenSaverView(frame, isPreview) {
        setAnimationTimeInterval(never);
    }
    void install(std::shared_ptr<CanvasView> canvas) {
        canvas_ = std::move(canvas);
        canvas_->setAutoresizingMask(plat::NSAutoresizingMask::width |
                                     plat::NSAutoresizingMask::height);
        addSubview(canvas_);
    }
    void uninstall() {
        if (canvas_) {
            canvas_->pauseMe();
            canvas_->removeFromSuperview();
            canvas_.reset();
        }
    }
    void startAnimation() override {
        plat::ScreenSaverView::startAnimation();
        if (canvas_)
            canvas_->unpauseMe();
    }
    void stopAnimation() override {
        plat::ScreenSaverView::stopAnimation();
        if (canvas_)
            canvas_->pauseMe();
    }
    void animateOneFrame() override {}
    void draw(const plat::CGRect&) override {}

    static void registerOnce() {
        static const bool registered = plat::PrincipalClassRegistry::registerClass(
            principalClass, [](const plat::CGRect& frame, bool isPreview) {
                return std::shared_ptr<plat::ScreenSaverView>(
                    std::make_shared<HostPathView>(frame, isPreview));
            });
        (void)registered;
    }

private:
    std::shared_ptr<CanvasView> canvas_;
};

// Host ticks per measured iteration: a second at the host's pace.
inline constexpr std::size_t hostPathTicks = 30;

// One entry on the host path: the canvas is made for a 1920 x 1080 display, warmed up by
// `warmUp` (the canvas-only entry's frames, drawn back to back), then the host runs; each
// iteration is a second of host ticks, timed as wall time per composited frame.
inline void runHostPath(benchmark::State& state, const std::shared_ptr<plat::MTLDevice>& device,
                        const std::function<std::shared_ptr<CanvasView>(const plat::CGRect&)>& make,
                        const std::function<void(CanvasView&)>& warmUp) {
    HostPathView::registerOnce();
    host::Host host(HostPathView::principalClass, device);
    std::string error;
    if (!host.setUpHeadless({plat::CGSize(1920, 1080)}, false, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto& display = host.displays().front();
    auto view = std::dynamic_pointer_cast<HostPathView>(display.view);
    auto canvas = make(plat::CGRect(plat::CGPoint::zero, display.view->bounds().size));
    view->install(canvas);
    warmUp(*canvas);
    const auto presenter = display.presenter;
    std::uint64_t frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        const std::uint64_t before = presenter->compositedFrames();
        const auto start = std::chrono::steady_clock::now();
        host::RunOptions options;
        options.frames = host.frameCount() + hostPathTicks;
        host.run(options);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::uint64_t drawn = presenter->compositedFrames() - before;
        frames += drawn;
        seconds += elapsed;
        state.SetIterationTime(elapsed / static_cast<double>(drawn > 0 ? drawn : 1));
    }
    state.counters["fps"] = seconds > 0 ? static_cast<double>(frames) / seconds : 0.0;
    view->uninstall();
    host.stop();
}

} // namespace floxwyn::bench
