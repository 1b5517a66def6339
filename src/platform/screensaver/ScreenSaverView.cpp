/*
 * Supplies the default behaviour of a screen-saver view. Starting and stopping only flip a flag;
 * no timer lives here, so whoever drives the view reads the flag and the interval and calls
 * animateOneFrame itself. A key-down goes to the stop handler when one is set.
 */
#include "platform/screensaver/ScreenSaverView.hpp"

#include <cmath>

#include "platform/graphics/CGColor.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat {

ScreenSaverView::ScreenSaverView(const CGRect& frame, bool isPreview)
    : NSView(frame)
    , isPreview_(isPreview) {}

ScreenSaverView::~ScreenSaverView() = default;

void ScreenSaverView::setAnimationTimeInterval(double interval) {
    // Zero, negative values and NaN fail here, while the constant never and infinity pass.
    precondition(!std::isnan(interval) && interval > 0,
                 "ScreenSaverView: animationTimeInterval must be positive");
    animationTimeInterval_ = interval;
}

void ScreenSaverView::startAnimation() {
    animating_ = true;
}

void ScreenSaverView::stopAnimation() {
    animating_ = false;
}

void ScreenSaverView::animateOneFrame() {}

void ScreenSaverView::draw(const CGRect& dirtyRect) {
    // Without a current context there is nothing to paint into, so the call does nothing.
    auto context = NSGraphicsContext::current();
    if (!context) {
        return;
    }
    context->cgContext()->setFillColor(CGColor::gray(0));
    context->cgContext()->fill(dirtyRect);
}

// The result tells keyDown whether a handler took the key; false sends the event on to NSView.
bool ScreenSaverView::requestStop() {
    if (!stopRequest_) {
        return false;
    }
    stopRequest_();
    return true;
}

void ScreenSaverView::keyDown(const NSEvent& event) {
    if (!requestStop()) {
        NSView::keyDown(event);
    }
}

// Ending the run on a release would make every key the saver uses work once and then quit.
void ScreenSaverView::keyUp(const NSEvent&) {}

std::string ScreenSaverView::description() const {
    return format("<%s: %p; preview %d>", objectClassName(this, typeid(*this)).c_str(),
                  static_cast<const void*>(this), isPreview_ ? 1 : 0);
}

} // namespace plat
