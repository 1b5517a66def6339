#pragma once
// Views: a tree of rectangles on the main thread, drawn by the window presenter.
//
// - A view's frame is in its superview's coordinates, its bounds start at (0, 0) with the
//   frame's size. Coordinates are y up unless the view is flipped (isFlipped), then y runs down
//   from the top. A window's content view fills the window.
// - Subviews are drawn in order, later ones on top, each clipped to its superview.
// - A view draws in this order: its layer's background colour (when layer-backed), its draw(_:)
//   output, its GPU content (MTKView), then its subviews. draw(_:) runs on the main thread with
//   the current graphics context (NSGraphicsContext) set to a bitmap of the view's size in
//   pixels, only when the view needs display; the result is kept until it needs display again.
// - Resizing a view resizes its subviews by their autoresizing masks (when autoresizesSubviews):
//   the size change of an axis is shared among its flexible parts (the two margins and the
//   size) in proportion to their current lengths, equally when those are all zero.

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/appkit/CALayer.hpp"
#include "platform/appkit/NSResponder.hpp"
#include "platform/runtime/Geometry.hpp"

namespace plat {

class NSWindow;

using NSAutoresizingMaskOptions = std::uint32_t;
namespace NSAutoresizingMask {
inline constexpr NSAutoresizingMaskOptions none = 0;
inline constexpr NSAutoresizingMaskOptions minXMargin = 1;
inline constexpr NSAutoresizingMaskOptions width = 2;
inline constexpr NSAutoresizingMaskOptions maxXMargin = 4;
inline constexpr NSAutoresizingMaskOptions minYMargin = 8;
inline constexpr NSAutoresizingMaskOptions height = 16;
inline constexpr NSAutoresizingMaskOptions maxYMargin = 32;
} // namespace NSAutoresizingMask

enum class NSViewLayerContentsRedrawPolicy {
    never = 0,
    onSetNeedsDisplay = 1,
    duringViewResize = 2,
    beforeViewResize = 3,
    crossfade = 4,
};

class NSView : public NSResponder {
public:
    explicit NSView(const CGRect& frame = CGRect::zero);
    ~NSView() override;

    // Geometry.
    const CGRect& frame() const { return frame_; }
    void setFrame(const CGRect& frame);
    void setFrameOrigin(const CGPoint& origin);
    // Subclasses that follow size changes override this and call the base first.
    virtual void setFrameSize(const CGSize& size);
    CGRect bounds() const { return CGRect(CGPoint::zero, frame_.size); }
    virtual bool isFlipped() const { return false; }
    virtual bool isOpaque() const { return false; }

    // Converts between this view's coordinates and another view's of the same window; nullptr
    // means the window's (content) coordinates, y up.
    CGPoint convertPoint(const CGPoint& point, const NSView* to) const;
    CGPoint convertPointFrom(const CGPoint& point, const NSView* from) const;
    CGRect convertRect(const CGRect& rect, const NSView* to) const;

    // The tree.
    const std::vector<std::shared_ptr<NSView>>& subviews() const { return subviews_; }
    std::shared_ptr<NSView> superview() const { return superview_.lock(); }
    std::shared_ptr<NSWindow> window() const { return window_.lock(); }
    // Moves the view from its current superview, if any, to the end of this view's subviews.
    // Adding a view to itself or to one of its own subviews stops the program.
    void addSubview(const std::shared_ptr<NSView>& view);
    void removeFromSuperview();
    bool isDescendant(const NSView& of) const;

    // Hooks around window and superview changes, called for the whole subtree that moves.
    virtual void viewWillMoveToWindow(const std::shared_ptr<NSWindow>& newWindow);
    virtual void viewDidMoveToWindow();
    virtual void viewWillMoveToSuperview(const std::shared_ptr<NSView>& newSuperview);
    virtual void viewDidMoveToSuperview();

    // Autoresizing.
    NSAutoresizingMaskOptions autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(NSAutoresizingMaskOptions mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    virtual void resizeSubviews(const CGSize& oldSize);
    virtual void resize(const CGSize& oldSuperviewSize);
    // Kept for the constraint layout of a later layer; autoresizing here ignores it.
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesMask_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool on) { translatesMask_ = on; }

    // Visibility.
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden);
    bool isHiddenOrHasHiddenAncestor() const;

    // The backing layer: present while wantsLayer is true.
    bool wantsLayer() const { return layer_ != nullptr; }
    void setWantsLayer(bool wants);
    const std::shared_ptr<CALayer>& layer() const { return layer_; }
    NSViewLayerContentsRedrawPolicy layerContentsRedrawPolicy() const { return redrawPolicy_; }
    void setLayerContentsRedrawPolicy(NSViewLayerContentsRedrawPolicy policy) {
        redrawPolicy_ = policy;
    }
    bool canDrawSubviewsIntoLayer() const { return canDrawSubviewsIntoLayer_; }
    void setCanDrawSubviewsIntoLayer(bool on) { canDrawSubviewsIntoLayer_ = on; }
    // Tells the window that the layer changed (the layer's own setters do that already).
    void layerDidChange();

    // Drawing.
    bool needsDisplay() const { return needsDisplay_; }
    void setNeedsDisplay(bool needs);
    // Draws into NSGraphicsContext::current(); the base draws nothing.
    virtual void draw(const CGRect& dirtyRect);

    // Responders: a view's next responder is its superview, the content view's its window.
    std::shared_ptr<NSResponder> nextResponder() const override;

    std::string description() const override;

    // For the window: sets the window of the whole subtree, with the hooks.
    void setWindowOfTree(const std::shared_ptr<NSWindow>& window);
    // For the presenter: the view was drawn for the current state.
    void clearNeedsDisplay() { needsDisplay_ = false; }

    std::shared_ptr<NSView> sharedView() {
        return std::static_pointer_cast<NSView>(shared_from_this());
    }

private:
    void removeSubview(const NSView* view);
    void noteChanged() const;

    CGRect frame_;
    std::vector<std::shared_ptr<NSView>> subviews_;
    std::weak_ptr<NSView> superview_;
    std::weak_ptr<NSWindow> window_;
    std::weak_ptr<NSWindow> contentOf_;
    NSAutoresizingMaskOptions autoresizingMask_ = NSAutoresizingMask::none;
    bool autoresizesSubviews_ = true;
    bool translatesMask_ = true;
    bool hidden_ = false;
    bool needsDisplay_ = true;
    bool canDrawSubviewsIntoLayer_ = false;
    NSViewLayerContentsRedrawPolicy redrawPolicy_ =
        NSViewLayerContentsRedrawPolicy::duringViewResize;
    std::shared_ptr<CALayer> layer_;

    friend class NSWindow;
};

using NSViewRef = std::shared_ptr<NSView>;

// "ClassName" of any object, without the namespace, for descriptions.
std::string objectClassName(const void* object, const std::type_info& type);

} // namespace plat
