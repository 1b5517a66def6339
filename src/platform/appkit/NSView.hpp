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
//   size) in proportion to their current lengths, equally when those are all zero. A subview
//   with translatesAutoresizingMaskIntoConstraints off is placed by constraints instead.
// - Auto Layout: constraints (NSLayoutConstraint.hpp) are installed on the nearest common
//   ancestor of their items; the tree's root owns the engine that solves them
//   (LayoutEngine.hpp), built when first needed and again after the tree changes shape. A pass
//   (layoutSubtreeIfNeeded, or a window's present) runs when something changed: constraints,
//   intrinsic sizes, the root's size, translated frames. Removing a view from its superview
//   deactivates the constraints that tie its subtree to the rest; those inside go with it.
// - Content hugging is 250 and compression resistance 750 on both axes by default; the
//   alignment rectangle is the frame (no insets) and the first baseline lies at the top, unless
//   a subclass says otherwise. Both are read when a view joins the layout.
// - Mouse events: a press is hit-tested front to back (hitTest(_:), later subviews first); a
//   view whose hitTest answers nullptr lets the point through to the views behind it and to its
//   superview. Hidden views take no point.
// - Key views: Tab and Shift-Tab walk the loop of nextKeyView links from the first responder;
//   where the first responder has no valid next key view, the window's automatic loop takes
//   over: every view that can become key view, in reading order (top edge downward, then left
//   edge rightward, in window coordinates). A view can become key view when it accepts first
//   responder, is in a window and neither it nor an ancestor is hidden.
// - Appearance: a view's effective appearance is its own, else its superview's, else its
//   window's, else the application's. When it changes (a setter on the view, the window or the
//   application) every view under the change is told (viewDidChangeEffectiveAppearance) and
//   drawn again. While a view draws, NSAppearance::currentDrawing() is its effective appearance,
//   so the system colours give their variants for it.

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/appkit/CALayer.hpp"
#include "platform/appkit/LayoutItem.hpp"
#include "platform/appkit/NSLayoutConstraint.hpp"
#include "platform/appkit/NSResponder.hpp"
#include "platform/graphics/NSEdgeInsets.hpp"
#include "platform/runtime/Geometry.hpp"

namespace plat {

class LayoutEngine;
class NSAppearance;
class NSBitmapImageRep;
class NSLayoutGuide;
class NSScrollView;
class NSTrackingArea;
class NSViewController;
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

class NSView : public NSResponder, public LayoutItem {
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

    // Hooks around window and superview changes, called for the whole subtree that moves. A
    // view added to the tree by a will-move-to-window hook moves with it and gets both hooks.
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
    // On (the default): the frame, moved by the mask, is an input of the layout. Off: the
    // layout sets the frame from the view's constraints and intrinsic size.
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesMask_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool on);

    // Auto Layout.
    using Priority = NSLayoutConstraint::Priority;
    using Orientation = NSLayoutConstraint::Orientation;
    static constexpr CGFloat noIntrinsicMetric = -1;
    // The natural size of the content; noIntrinsicMetric where there is none. A negative or
    // non-finite value counts as none.
    virtual CGSize intrinsicContentSize() const;
    // Call when what intrinsicContentSize or firstBaselineOffsetFromTop gives has changed.
    void invalidateIntrinsicContentSize();
    Priority contentHuggingPriority(Orientation orientation) const;
    void setContentHuggingPriority(Priority priority, Orientation orientation);
    Priority contentCompressionResistancePriority(Orientation orientation) const;
    void setContentCompressionResistancePriority(Priority priority, Orientation orientation);
    virtual NSEdgeInsets alignmentRectInsets() const { return NSEdgeInsets::zero; }
    virtual CGFloat firstBaselineOffsetFromTop() const { return 0; }

    // The active constraints installed here.
    const std::vector<NSLayoutConstraintRef>& constraints() const { return constraints_; }
    // Activate and deactivate.
    void addConstraint(const NSLayoutConstraintRef& constraint);
    void addConstraints(const std::vector<NSLayoutConstraintRef>& constraints);
    void removeConstraint(const NSLayoutConstraintRef& constraint);
    void removeConstraints(const std::vector<NSLayoutConstraintRef>& constraints);

    // A guide belongs to one view; adding it here takes it from any other.
    void addLayoutGuide(const std::shared_ptr<NSLayoutGuide>& guide);
    void removeLayoutGuide(const std::shared_ptr<NSLayoutGuide>& guide);
    const std::vector<std::shared_ptr<NSLayoutGuide>>& layoutGuides() const {
        return layoutGuides_;
    }

    // Whether the tree has a pass to run.
    bool needsLayout() const;
    void setNeedsLayout(bool needs);
    // Runs the tree's pass now if something changed.
    void layoutSubtreeIfNeeded();
    // After the pending pass: whether another optimal layout would place this view elsewhere.
    // A view that takes no part in the layout is not ambiguous.
    bool hasAmbiguousLayout();
    // The size the subtree's constraints give the view with its own size free, pulled toward
    // zero at priority 50.
    CGSize fittingSize();

    std::shared_ptr<LayoutItem> sharedLayoutItem() override { return sharedView(); }
    NSView* layoutNode() const override { return const_cast<NSView*>(this); }
    NSView* asView() override { return this; }

    // Mouse events: the deepest view under the point, given in the superview's coordinates
    // (the window's for the content view); nullptr when the point is outside or the view is
    // hidden.
    virtual std::shared_ptr<NSView> hitTest(const CGPoint& point);
    // Offers the key equivalent to the subviews, front to back, skipping hidden ones.
    bool performKeyEquivalent(const NSEvent& event) override;
    // Whether a point in this view's coordinates lies in the rectangle.
    bool mouseInRect(const CGPoint& point, const CGRect& rect) const;

    // The key-view loop. Setting a next key view makes this view the other's previous one.
    std::shared_ptr<NSView> nextKeyView() const { return nextKeyView_.lock(); }
    void setNextKeyView(const std::shared_ptr<NSView>& view);
    std::shared_ptr<NSView> previousKeyView() const { return previousKeyView_.lock(); }
    // The first view along the links (from the next one on) that can become key view; nullptr
    // when the walk finds none before it ends or comes back here.
    std::shared_ptr<NSView> nextValidKeyView() const;
    std::shared_ptr<NSView> previousValidKeyView() const;
    virtual bool canBecomeKeyView() const;
    // First responder of its window, and the window is key: the view shows a focus ring.
    bool showsFocus() const;

    // 0 unless a subclass has tags.
    virtual std::int64_t tag() const { return 0; }
    // The first view of the subtree (this view included) with the tag, depth first.
    std::shared_ptr<NSView> viewWithTag(std::int64_t tag);

    // Appearance.
    const std::shared_ptr<NSAppearance>& appearance() const { return appearance_; }
    void setAppearance(std::shared_ptr<NSAppearance> appearance);
    std::shared_ptr<NSAppearance> effectiveAppearance() const;
    virtual void viewDidChangeEffectiveAppearance();
    // For the window and the application: tells this subtree, redrawing it.
    void effectiveAppearanceChanged();

    // Drag types (pasteboard type names), in registration order, each once.
    const std::vector<std::string>& registeredDraggedTypes() const { return draggedTypes_; }
    void registerForDraggedTypes(const std::vector<std::string>& types);
    void unregisterDraggedTypes() { draggedTypes_.clear(); }

    // Tracking areas (NSTrackingArea.hpp). updateTrackingAreas runs when the view enters a
    // window and after its size changes in one; the base does nothing.
    const std::vector<std::shared_ptr<NSTrackingArea>>& trackingAreas() const {
        return trackingAreas_;
    }
    void addTrackingArea(const std::shared_ptr<NSTrackingArea>& area);
    void removeTrackingArea(const std::shared_ptr<NSTrackingArea>& area);
    virtual void updateTrackingAreas() {}

    // Caching the display: a bitmap of the rectangle's size at the window's backing scale
    // (1 outside a window); the subtree drawn into it with its layers' backgrounds, as the
    // window shows it (without the window's background). nullptr for an empty rectangle.
    std::shared_ptr<NSBitmapImageRep> bitmapImageRepForCachingDisplay(const CGRect& rect) const;
    void cacheDisplay(const CGRect& rect, const std::shared_ptr<NSBitmapImageRep>& rep);

    // The nearest scroll view above this view.
    std::shared_ptr<NSScrollView> enclosingScrollView() const;
    // Asks the enclosing clip views, innermost first, to bring the rectangle (this view's
    // coordinates) into sight; true when something scrolled.
    bool scrollRectToVisible(const CGRect& rect);
    // The part of the view that its enclosing clip views let be seen (the bounds outside any).
    CGRect visibleRect() const;
    // Called when the part of the view a clip view shows changed (a scroll, or a resize of the
    // clip view); the base does nothing.
    virtual void visibleRectDidChange() {}
    // Called after a subview's frame changed size; the base does nothing.
    virtual void subviewFrameSizeDidChange(NSView& subview);

    // The controller whose view this is; it comes before the superview in the responder chain.
    std::shared_ptr<NSViewController> viewController() const { return viewController_.lock(); }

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

    // Responders: a view's next responder is its controller, else its superview, the content
    // view's its window.
    std::shared_ptr<NSResponder> nextResponder() const override;
    // The view's own next responder without its controller (the controller's next responder).
    std::shared_ptr<NSResponder> nextResponderAfterController() const;

    std::string description() const override;

    // For the window: sets the window of the whole subtree, with the hooks.
    void setWindowOfTree(const std::shared_ptr<NSWindow>& window);
    // Marks the whole subtree for drawing.
    void setSubtreeNeedsDisplay();
    // For the presenter: the view was drawn for the current state.
    void clearNeedsDisplay() { needsDisplay_ = false; }

    std::shared_ptr<NSView> sharedView() {
        return std::static_pointer_cast<NSView>(shared_from_this());
    }

private:
    void removeSubview(const NSView* view);
    void noteChanged() const;

    NSView* layoutRoot();
    const NSView* layoutRoot() const;
    // The engine of the tree, when one is built.
    LayoutEngine* liveLayoutEngine();
    void noteLayoutNeeded();
    void noteLayoutMoved();
    // The tree changed shape: its engine is built afresh at the next pass.
    void invalidateLayout();
    void runLayoutPass();
    bool subtreeHasConstraints() const;
    bool subtreeTakesPartInLayout() const;
    void prepareToLeaveTree();

    CGRect frame_;
    std::vector<std::shared_ptr<NSView>> subviews_;
    std::weak_ptr<NSView> superview_;
    NSView* parent_ = nullptr; // superview_, for walks that need no ownership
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

    std::vector<NSLayoutConstraintRef> constraints_;
    std::vector<std::shared_ptr<NSLayoutGuide>> layoutGuides_;
    std::shared_ptr<LayoutEngine> layoutEngine_; // on the root, once built
    Priority hugging_[2] = {NSLayoutConstraint::priorityDefaultLow,
                            NSLayoutConstraint::priorityDefaultLow};
    Priority compression_[2] = {NSLayoutConstraint::priorityDefaultHigh,
                                NSLayoutConstraint::priorityDefaultHigh};
    bool layoutPending_ = false; // on the root
    bool layoutStale_ = false;   // on the root: the engine must be built again
    // On the root: constraints came or went, or the tree changed shape; a window that follows
    // its content's fitting size measures it again.
    bool fittingStale_ = false;

    std::weak_ptr<NSView> nextKeyView_;
    std::weak_ptr<NSView> previousKeyView_;
    std::shared_ptr<NSAppearance> appearance_;
    std::vector<std::string> draggedTypes_;
    std::vector<std::shared_ptr<NSTrackingArea>> trackingAreas_;
    std::weak_ptr<NSViewController> viewController_;

    friend class LayoutEngine;
    friend class NSLayoutConstraint;
    friend class NSViewController;
    friend class NSWindow;
};

using NSViewRef = std::shared_ptr<NSView>;

// "ClassName" of any object, without the namespace, for descriptions.
std::string objectClassName(const void* object, const std::type_info& type);

} // namespace plat
