#pragma once
// The base of a screen saver's principal class: a view the host puts in a window per display
// (and one small preview), starts, animates at animationTimeInterval and stops on exit.
//
// - The host calls animateOneFrame() every animationTimeInterval seconds while the view is
//   animating; the largest double means never (the view drives itself, e.g. with a GPU view).
// - A key-down the view does not handle itself reaches the base keyDown, which ends the screen
//   saver: the host's stop request runs (when the host set none, the key goes on along the
//   responder chain). The base keyUp does nothing: a key that did its work on the way down
//   must not end the saver on the way up.
// - performGammaFade is a class property on the platform; here it is a virtual the host asks of
//   the instance it made.

#include <functional>
#include <limits>
#include <memory>

#include "platform/appkit/NSView.hpp"

namespace plat {

class ScreenSaverView : public NSView {
public:
    // init(frame:isPreview:)
    ScreenSaverView(const CGRect& frame, bool isPreview);
    ~ScreenSaverView() override;

    bool isPreview() const { return isPreview_; }

    static constexpr double never = std::numeric_limits<double>::max();
    double animationTimeInterval() const { return animationTimeInterval_; }
    void setAnimationTimeInterval(double interval);

    virtual void startAnimation();
    virtual void stopAnimation();
    bool isAnimating() const { return animating_; }
    // Called by the host per frame; the base does nothing.
    virtual void animateOneFrame();

    // The base fills the view with black.
    void draw(const CGRect& dirtyRect) override;

    virtual bool hasConfigureSheet() const { return false; }
    // A window with the view's settings; nullptr when there is none.
    virtual std::shared_ptr<NSWindow> configureSheet() { return nullptr; }

    virtual bool performGammaFade() const { return true; }

    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const NSEvent& event) override;
    void keyUp(const NSEvent& event) override;

    // Set by the host: what ends the screen saver.
    void setStopRequestHandler(std::function<void()> handler) { stopRequest_ = std::move(handler); }

    std::string description() const override;

private:
    bool requestStop();

    bool isPreview_;
    bool animating_ = false;
    double animationTimeInterval_ = 1.0 / 30.0;
    std::function<void()> stopRequest_;
};

using ScreenSaverViewRef = std::shared_ptr<ScreenSaverView>;

} // namespace plat
