#pragma once
// Scrolling: a scroll view shows part of its document view through its clip view, with a
// vertical scroller and an optional border.
//
// - Views here have no bounds origin of their own: the clip view scrolls by moving its document
//   view's frame. The scroll position is kept as the distance of the visible part from the
//   document's top-left corner, and documentVisibleRect gives the visible part in the
//   document's own coordinates. The document's top stays at the clip view's top when the
//   document is shorter; a resize of either keeps the position within the document.
// - A document view whose autoresizing mask holds width is kept as wide as the clip view (a
//   form that scrolls only vertically); its height stays its own.
// - After a scroll or a resize of the clip view, every view in the document's subtree is told
//   (visibleRectDidChange), so a table inside a scrolled document fills the rows that came
//   into sight.
// - A clip view is flipped when its document view is (FlippedClipView-style subclasses may say
//   so themselves).
// - The scroll view lays out its parts by frames: the border (one point for the line, bezel and
//   groove types) around everything, the 15-point vertical scroller along the right edge when
//   hasVerticalScroller and, with autohidesScrollers, only while the document is taller than
//   the clip view; the clip view takes the rest.
// - The wheel: one line (scrollingDeltaY 1) scrolls three times verticalLineScroll (10 points)
//   toward the top; a scroll view that cannot move that way passes the wheel on along the
//   responder chain (to a scroll view around it). The scroller's knob can be dragged; a press
//   in its track moves a page.
// - The clip view draws the scroll view's background colour when drawsBackground is on.

#include <memory>

#include "platform/appkit/NSView.hpp"
#include "platform/graphics/NSColor.hpp"

namespace plat {

class NSScrollView;

class NSClipView : public NSView {
public:
    explicit NSClipView(const CGRect& frame = CGRect::zero);

    const std::shared_ptr<NSView>& documentView() const { return documentView_; }
    void setDocumentView(const std::shared_ptr<NSView>& view);

    bool isFlipped() const override;
    // The visible part, in the document view's coordinates.
    CGRect documentVisibleRect() const;
    // Scrolls so that the visible part starts at the point (document coordinates, its
    // top-left corner for a flipped document, bottom-left otherwise), kept inside the document.
    void scrollToPoint(CGPoint point);
    // From the top-left corner of the document, y down.
    CGPoint scrollOffset() const { return offset_; }
    void setScrollOffset(CGPoint offset);
    CGPoint maximumScrollOffset() const;

    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool on);
    const NSColorRef& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(NSColorRef color);

    void setFrameSize(const CGSize& size) override;
    void subviewFrameSizeDidChange(NSView& subview) override;
    void draw(const CGRect& dirtyRect) override;

private:
    void placeDocument();

    std::shared_ptr<NSView> documentView_;
    CGPoint offset_;
    bool drawsBackground_ = true;
    NSColorRef backgroundColor_;
    bool placing_ = false;
};

// A vertical scroller: a knob in a track.
class NSScroller final : public NSView {
public:
    static CGFloat scrollerWidth() { return 15; }
    explicit NSScroller(const CGRect& frame = CGRect::zero);

    // 0 at the top, 1 at the bottom.
    double doubleValue() const { return value_; }
    void setDoubleValue(double value);
    CGFloat knobProportion() const { return proportion_; }
    void setKnobProportion(CGFloat proportion);
    CGRect knobRect() const;

    bool isFlipped() const override { return true; }
    void draw(const CGRect& dirtyRect) override;
    void mouseDown(const NSEvent& event) override;
    void mouseDragged(const NSEvent& event) override;
    void mouseUp(const NSEvent& event) override;

private:
    friend class NSScrollView;
    std::weak_ptr<NSScrollView> scrollView_;
    double value_ = 0;
    CGFloat proportion_ = 1;
    bool dragging_ = false;
    CGFloat grab_ = 0; // where the knob was taken, from its top
};

enum class NSBorderType { noBorder = 0, lineBorder = 1, bezelBorder = 2, grooveBorder = 3 };

class NSScrollView : public NSView {
public:
    explicit NSScrollView(const CGRect& frame = CGRect::zero);

    const std::shared_ptr<NSClipView>& contentView() const { return contentView_; }
    void setContentView(const std::shared_ptr<NSClipView>& clip);
    std::shared_ptr<NSView> documentView() const { return contentView_->documentView(); }
    void setDocumentView(const std::shared_ptr<NSView>& view);
    CGRect documentVisibleRect() const { return contentView_->documentVisibleRect(); }
    CGSize contentSize() const { return contentView_->frame().size; }

    bool hasVerticalScroller() const { return hasVerticalScroller_; }
    void setHasVerticalScroller(bool on);
    bool hasHorizontalScroller() const { return hasHorizontalScroller_; }
    void setHasHorizontalScroller(bool on) { hasHorizontalScroller_ = on; }
    bool autohidesScrollers() const { return autohidesScrollers_; }
    void setAutohidesScrollers(bool on);
    const std::shared_ptr<NSScroller>& verticalScroller() const { return verticalScroller_; }
    NSBorderType borderType() const { return borderType_; }
    void setBorderType(NSBorderType type);
    CGFloat verticalLineScroll() const { return lineScroll_; }
    void setVerticalLineScroll(CGFloat points) { lineScroll_ = points; }
    bool drawsBackground() const { return contentView_->drawsBackground(); }
    void setDrawsBackground(bool on) { contentView_->setDrawsBackground(on); }
    const NSColorRef& backgroundColor() const { return contentView_->backgroundColor(); }
    void setBackgroundColor(NSColorRef color) {
        contentView_->setBackgroundColor(std::move(color));
    }

    // Lays out the border, the scroller and the clip view.
    void tile();
    // Brings the scroller up to the clip view's position.
    void reflectScrolledClipView();

    void setFrameSize(const CGSize& size) override;
    void viewDidMoveToSuperview() override;
    void scrollWheel(const NSEvent& event) override;
    void draw(const CGRect& dirtyRect) override;

private:
    friend class NSClipView;
    friend class NSScroller;
    CGFloat borderWidth() const;

    std::shared_ptr<NSClipView> contentView_;
    std::shared_ptr<NSScroller> verticalScroller_;
    bool hasVerticalScroller_ = false;
    bool hasHorizontalScroller_ = false;
    bool autohidesScrollers_ = false;
    NSBorderType borderType_ = NSBorderType::noBorder;
    CGFloat lineScroll_ = 10;
    bool tiling_ = false;
};

using NSScrollViewRef = std::shared_ptr<NSScrollView>;

} // namespace plat
