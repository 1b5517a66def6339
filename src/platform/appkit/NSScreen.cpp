/*
 * Keeps the process-wide list of screens and the callback that reads their pixels, both behind one
 * mutex. Readers copy what they need under the lock, so a later setScreens() does not disturb
 * them. CGDisplayCreateImage() joins the two: it finds a screen by number and hands it to the
 * callback.
 */
#include "platform/appkit/NSScreen.hpp"

#include <mutex>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat {

namespace {

std::mutex& screensMutex() {
    static std::mutex mutex;
    return mutex;
}

// Being built on first use, the list does not depend on the order in which static objects are
// initialised.
std::vector<std::shared_ptr<NSScreen>>& installed() {
    static std::vector<std::shared_ptr<NSScreen>> list;
    return list;
}

NSScreen::DisplayImageProvider& imageProvider() {
    static NSScreen::DisplayImageProvider provider;
    return provider;
}

} // namespace

NSScreen::NSScreen(const CGRect& frame, CGFloat backingScaleFactor, std::uint32_t screenNumber,
                   std::string localizedName)
    : frame_(frame)
    , backingScaleFactor_(backingScaleFactor)
    , screenNumber_(screenNumber)
    , localizedName_(std::move(localizedName)) {
    // Zero would collapse the rectangles from convertRectToBacking() and a negative factor would
    // mirror them; NaN fails this test too.
    precondition(backingScaleFactor > 0, "NSScreen: the backing scale factor must be positive");
}

std::vector<std::shared_ptr<NSScreen>> NSScreen::screens() {
    std::lock_guard lock(screensMutex());
    // The copy is made before the lock is released; it shares the screen objects with the
    // installed list.
    return installed();
}

std::shared_ptr<NSScreen> NSScreen::main() {
    std::lock_guard lock(screensMutex());
    return installed().empty() ? nullptr : installed().front();
}

void NSScreen::setScreens(std::vector<std::shared_ptr<NSScreen>> screens) {
    std::lock_guard lock(screensMutex());
    installed() = std::move(screens);
}

CGRect NSScreen::convertRectToBacking(const CGRect& rect) const {
    return CGRect(rect.origin.x * backingScaleFactor_, rect.origin.y * backingScaleFactor_,
                  rect.size.width * backingScaleFactor_, rect.size.height * backingScaleFactor_);
}

void NSScreen::setDisplayImageProvider(DisplayImageProvider provider) {
    std::lock_guard lock(screensMutex());
    imageProvider() = std::move(provider);
}

std::shared_ptr<CGImage> NSScreen::displayImage(const NSScreen& screen) {
    DisplayImageProvider provider;
    {
        // The callback is copied here and run after the lock is gone. The mutex is not recursive,
        // so a provider that called screens() under the lock would block itself.
        std::lock_guard lock(screensMutex());
        provider = imageProvider();
    }
    return provider ? provider(screen) : nullptr;
}

std::shared_ptr<CGImage> CGDisplayCreateImage(std::uint32_t displayID) {
    // The loop holds its own copy of the list, which keeps the screen alive during the image call.
    for (const auto& screen : NSScreen::screens()) {
        if (screen->screenNumber() == displayID) {
            return NSScreen::displayImage(*screen);
        }
    }
    return nullptr;
}

std::string NSScreen::description() const {
    return format("<NSScreen: %p; number=%u; frame=%s; scale=%g>", static_cast<const void*>(this),
                  screenNumber_, describe(frame_).c_str(), backingScaleFactor_);
}

} // namespace plat
