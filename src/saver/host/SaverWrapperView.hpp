#pragma once
// The screen-saver view: the host makes one per display and one for the small preview. A thin
// shell: it registers itself weakly with the saver brain, chooses the saver of its display when
// it enters a window, installs exactly one canvas of that saver, pauses and resumes it with the
// host's start and stop, and passes keys to the brain and to the canvases. The host's frame
// timer is off: canvases drive their own frames.
//
// Views are made with make<T>(frame, isPreview), which registers the finished view with the
// brain (a weak entry needs the view to be owned). Everything runs on the main thread.

#include <concepts>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dispatch/DispatchSemaphore.hpp"
#include "platform/screensaver/ScreenSaverView.hpp"
#include "saver/canvas/CanvasView.hpp"

namespace floxwyn {

class SaverSettingsWoller;
class ScreenSaverDescription;

class SaverWrapperView : public plat::ScreenSaverView {
public:
    // Use make<T>(): the constructor cannot register the view with the brain.
    SaverWrapperView(const plat::CGRect& frame, bool isPreview);
    // Views are only made with a frame: this stops the program.
    explicit SaverWrapperView(plat::Decoder& coder);
    ~SaverWrapperView() override;

    template <class T = SaverWrapperView>
    requires std::derived_from<T, SaverWrapperView>
    static std::shared_ptr<T> make(const plat::CGRect& frame, bool isPreview) {
        auto view = std::make_shared<T>(frame, isPreview);
        view->finishInitialisation();
        return view;
    }

    const CanvasViewRef& canvasView() const { return canvasView_; }
    bool isSmallWindow() const { return isSmallWindow_; }
    bool flag_sslog_enabled() const { return flag_sslog_enabled_; }

    void sslog(std::string_view tag, std::string_view message, bool reallyLog) const;

    // Installs the saver with that code in place of the current canvas, unless an installation
    // is already running on this view (then the request is dropped, not queued).
    void semaphored_setupNextCanvasView(double scale, const std::string& code);

    // Host overrides.
    void viewWillMoveToWindow(const std::shared_ptr<plat::NSWindow>& newWindow) override;
    void startAnimation() override;
    void stopAnimation() override;
    void animateOneFrame() override {}
    void draw(const plat::CGRect&) override {}
    void keyDown(const plat::NSEvent& event) override;
    void keyUp(const plat::NSEvent& event) override;
    bool acceptsFirstResponder() const override { return true; }
    bool hasConfigureSheet() const override { return true; }
    // A new settings sheet each time; the view keeps its window controller until the next
    // request.
    std::shared_ptr<plat::NSWindow> configureSheet() override;
    const std::shared_ptr<SaverSettingsWoller>& saverSettingsWoller() const {
        return saverSettingsWoller_;
    }
    bool performGammaFade() const override { return false; }

private:
    void finishInitialisation();
    // The installation itself; only while holding the install semaphore.
    void _semaphored_setupNextCanvasView(double scale,
                                         const std::shared_ptr<ScreenSaverDescription>& ssd);
    std::string windowMoveTrace(const std::shared_ptr<plat::NSWindow>& newWindow) const;
    std::string subviewsTrace() const;

    CanvasViewRef canvasView_;
    std::shared_ptr<SaverSettingsWoller> saverSettingsWoller_;
    bool isSmallWindow_ = false;
    bool flag_sslog_enabled_ = false;
    plat::DispatchSemaphore _installOrReinstall_semaphore{1};
};

// The bundle's principal class.
class FloxwynPrincipalClassNimb final : public SaverWrapperView {
public:
    FloxwynPrincipalClassNimb(const plat::CGRect& frame, bool isPreview)
        : SaverWrapperView(frame, isPreview) {}
};

} // namespace floxwyn
