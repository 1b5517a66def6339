#pragma once
// Screens: the display backend installs the list (one per monitor, or virtual screens when
// headless); the first one is the main screen, the one with the menu bar. Frames are in points
// in a y-up global space whose origin is the lower-left corner of the first screen.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Geometry.hpp"

namespace plat {

class CGImage;

class NSScreen final {
public:
    NSScreen(const CGRect& frame, CGFloat backingScaleFactor, std::uint32_t screenNumber,
             std::string localizedName = "");

    // The installed screens, in order; empty until a backend installs some.
    static std::vector<std::shared_ptr<NSScreen>> screens();
    // The first screen, or nullptr.
    static std::shared_ptr<NSScreen> main();
    static void setScreens(std::vector<std::shared_ptr<NSScreen>> screens);

    const CGRect& frame() const { return frame_; }
    // No dock or menu bar here: the whole frame.
    const CGRect& visibleFrame() const { return frame_; }
    CGFloat backingScaleFactor() const { return backingScaleFactor_; }
    // deviceDescription["NSScreenNumber"]
    std::uint32_t screenNumber() const { return screenNumber_; }
    const std::string& localizedName() const { return localizedName_; }
    // The frame in pixels.
    CGRect convertRectToBacking(const CGRect& rect) const;

    std::string description() const;

    // What reads a whole screen's pixels (the X11 connection installs one); none headless.
    using DisplayImageProvider = std::function<std::shared_ptr<CGImage>(const NSScreen&)>;
    static void setDisplayImageProvider(DisplayImageProvider provider);
    static std::shared_ptr<CGImage> displayImage(const NSScreen& screen);

private:
    CGRect frame_;
    CGFloat backingScaleFactor_;
    std::uint32_t screenNumber_;
    std::string localizedName_;
};

using NSScreenRef = std::shared_ptr<NSScreen>;

// The image of the installed screen whose screen number is the display identifier, in pixels;
// nullptr when there is no such screen or nothing can read it.
std::shared_ptr<CGImage> CGDisplayCreateImage(std::uint32_t displayID);

} // namespace plat
