#pragma once
// Tracking areas: a rectangle of a view whose owner is told when the pointer enters and leaves
// it. The window works them out from the mouse moves and drags it receives (the only pointer
// positions it knows): a move into an area sends the owner mouseEntered, a move out of it
// mouseExited, both events of that type at the move's location. An area with assumeInside
// starts as if the pointer were inside (the first move outside sends mouseExited); otherwise it
// starts outside. Areas of hidden views, or of views outside the window, see no moves.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/appkit/NSResponder.hpp"
#include "platform/runtime/Geometry.hpp"

namespace plat {

class NSEvent;
class NSView;

using NSTrackingAreaOptions = std::uint64_t;
namespace NSTrackingAreaOption {
inline constexpr NSTrackingAreaOptions mouseEnteredAndExited = 0x01;
inline constexpr NSTrackingAreaOptions mouseMoved = 0x02;
inline constexpr NSTrackingAreaOptions cursorUpdate = 0x04;
inline constexpr NSTrackingAreaOptions activeWhenFirstResponder = 0x10;
inline constexpr NSTrackingAreaOptions activeInKeyWindow = 0x20;
inline constexpr NSTrackingAreaOptions activeInActiveApp = 0x40;
inline constexpr NSTrackingAreaOptions activeAlways = 0x80;
inline constexpr NSTrackingAreaOptions assumeInside = 0x100;
inline constexpr NSTrackingAreaOptions inVisibleRect = 0x200;
inline constexpr NSTrackingAreaOptions enabledDuringMouseDrag = 0x400;
} // namespace NSTrackingAreaOption

class NSTrackingArea final {
public:
    // init(rect:options:owner:userInfo:); the owner is held weakly.
    NSTrackingArea(const CGRect& rect, NSTrackingAreaOptions options,
                   const std::shared_ptr<NSResponder>& owner,
                   std::map<std::string, std::string> userInfo = {});

    const CGRect& rect() const { return rect_; }
    NSTrackingAreaOptions options() const { return options_; }
    std::shared_ptr<NSResponder> owner() const { return owner_.lock(); }
    const std::map<std::string, std::string>& userInfo() const { return userInfo_; }

    // For the window: whether the pointer was last seen inside.
    bool pointerInside() const { return inside_; }
    void setPointerInside(bool inside) { inside_ = inside; }

private:
    CGRect rect_;
    NSTrackingAreaOptions options_;
    std::weak_ptr<NSResponder> owner_;
    std::map<std::string, std::string> userInfo_;
    bool inside_;
};

// For the window: the entered and exited events that a move or drag gives the areas of the
// views below root.
void deliverTrackingAreaEvents(NSView& root, const NSEvent& event);

} // namespace plat
