#pragma once
// Windows: a frame on a screen, a content view filling it, a backing scale factor and a first
// responder that receives the key events the backend sends. Windows have no decorations here:
// the content rectangle is the frame. A window presenter (WindowPresenter.hpp) turns the window
// into pixels; the window only records that something changed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/appkit/NSResponder.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/runtime/Geometry.hpp"

namespace plat {

class NSLayoutGuide;
class NSScreen;
class NSView;
class WindowPresenter;

using NSWindowStyleMask = std::uint64_t;
namespace NSWindowStyle {
inline constexpr NSWindowStyleMask borderless = 0;
inline constexpr NSWindowStyleMask titled = 1;
inline constexpr NSWindowStyleMask closable = 2;
inline constexpr NSWindowStyleMask miniaturizable = 4;
inline constexpr NSWindowStyleMask resizable = 8;
} // namespace NSWindowStyle

class NSWindow : public NSResponder {
public:
    // The screen is where the window is; without one, the screen under the frame's centre.
    explicit NSWindow(const CGRect& contentRect,
                      NSWindowStyleMask styleMask = NSWindowStyle::borderless,
                      std::shared_ptr<NSScreen> screen = nullptr);
    ~NSWindow() override;

    const CGRect& frame() const { return frame_; }
    // Resizes the content view to the new size (its subviews follow their masks).
    void setFrame(const CGRect& frame, bool display = true);
    CGRect contentRect() const { return CGRect(CGPoint::zero, frame_.size); }
    NSWindowStyleMask styleMask() const { return styleMask_; }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    // What shows where no view draws. Opaque black by default: these windows show savers.
    const NSColorRef& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(NSColorRef color);

    // Created on first use (a plain view) when none was set.
    std::shared_ptr<NSView> contentView();
    // The view is sized to the content rectangle and moves into this window; the previous
    // content view leaves it.
    void setContentView(const std::shared_ptr<NSView>& view);

    // The content area (here the whole content view), for constraints; made on first use.
    std::shared_ptr<NSLayoutGuide> contentLayoutGuide();
    // The content view tree's layout pass: pending, and run now if pending.
    bool needsLayout() const;
    void layoutIfNeeded();

    std::shared_ptr<NSScreen> screen() const;
    void setScreen(std::shared_ptr<NSScreen> screen);
    // Set by the host for a window with a fixed pixel density; otherwise the screen's, or 1.
    CGFloat backingScaleFactor() const;
    void setBackingScaleFactor(std::optional<CGFloat> factor);
    CGSize pixelSize() const;

    // The window itself when no view is first responder.
    std::shared_ptr<NSResponder> firstResponder() const;
    // nullptr means the window. Refused (false) when the responder does not accept, the current
    // one does not resign, or the view is in another window.
    bool makeFirstResponder(const std::shared_ptr<NSResponder>& responder);
    // Key events go to the first responder; anything else is dropped.
    void sendEvent(const std::shared_ptr<NSEvent>& event);

    bool isVisible() const { return visible_; }
    void orderFront() { visible_ = true; }
    void orderOut() { visible_ = false; }

    // What changed since the presenter last showed the window; a pending layout pass counts.
    void setNeedsPresent() { needsPresent_ = true; }
    bool needsPresent() const { return needsPresent_ || needsLayout(); }
    bool takeNeedsPresent() { return std::exchange(needsPresent_, false); }
    std::shared_ptr<WindowPresenter> presenter() const { return presenter_.lock(); }
    void setPresenter(const std::shared_ptr<WindowPresenter>& presenter) { presenter_ = presenter; }

    std::string description() const override;

    // For views leaving the window.
    void viewWillLeave(const NSView& view);

private:
    CGRect frame_;
    NSWindowStyleMask styleMask_;
    std::string title_;
    NSColorRef backgroundColor_;
    std::shared_ptr<NSView> contentView_;
    std::shared_ptr<NSLayoutGuide> contentLayoutGuide_;
    std::shared_ptr<NSScreen> screen_;
    std::optional<CGFloat> backingScaleFactor_;
    std::weak_ptr<NSResponder> firstResponder_;
    std::weak_ptr<WindowPresenter> presenter_;
    bool visible_ = false;
    bool needsPresent_ = true;
};

using NSWindowRef = std::shared_ptr<NSWindow>;

} // namespace plat
