/*
 * Builds a scrolling view from three cooperating parts: the clip view owns the offset and moves
 * the document's frame, the scroller turns presses and drags into new offsets, and the scroll view
 * lays both out. Wheel, knob and programmatic scrolls all end in setScrollOffset(), which clamps
 * and calls placeDocument(); that in turn has the scroll view refresh the knob from the offset.
 * Size changes lead back to placeDocument() and tile(), which call into each other, so placing_
 * and tiling_ stop them from re-entering themselves.
 */
#include "platform/appkit/NSScrollView.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/appkit/ControlDrawing.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"

namespace plat {

// NSClipView -------------------------------------------------------------------------------------

NSClipView::NSClipView(const CGRect& frame)
    : NSView(frame)
    , backgroundColor_(NSColor::controlBackgroundColor()) {
    // The clip view places its document itself.
    setAutoresizesSubviews(false);
}

// Setting the same view again keeps the scroll position, while a different one starts at the
// top-left. Passing null only detaches the old document and does not refresh the scroller, so
// NSScrollView::setDocumentView() calls tile() afterwards.
void NSClipView::setDocumentView(const std::shared_ptr<NSView>& view) {
    if (documentView_ == view) {
        return;
    }
    if (documentView_) {
        documentView_->removeFromSuperview();
    }
    documentView_ = view;
    offset_ = CGPoint::zero;
    if (view) {
        addSubview(view);
        placeDocument();
    }
}

bool NSClipView::isFlipped() const {
    return documentView_ && documentView_->isFlipped();
}

// A 300 by 1000 document in a 300 by 400 clip view can scroll by {0, 600}. The floor of zero
// covers a document smaller than the clip view and keeps the clamp ranges valid.
CGPoint NSClipView::maximumScrollOffset() const {
    if (!documentView_) {
        return CGPoint::zero;
    }
    const CGSize doc = documentView_->frame().size;
    const CGSize clip = frame().size;
    return CGPoint{std::max<CGFloat>(0, doc.width - clip.width),
                   std::max<CGFloat>(0, doc.height - clip.height)};
}

void NSClipView::setScrollOffset(CGPoint offset) {
    const CGPoint max = maximumScrollOffset();
    offset.x = std::clamp<CGFloat>(offset.x, 0, max.x);
    offset.y = std::clamp<CGFloat>(offset.y, 0, max.y);
    // Comparing after the clamp makes a scroll past either end a no-op, with no layout and no
    // notifications.
    if (offset == offset_) {
        return;
    }
    offset_ = offset;
    placeDocument();
}

void NSClipView::scrollToPoint(CGPoint point) {
    if (!documentView_) {
        return;
    }
    if (documentView_->isFlipped()) {
        setScrollOffset(point);
    } else {
        const CGFloat docHeight = documentView_->frame().size.height;
        // The offset counts down from the top, but an unflipped document counts up from the
        // bottom. With a height of 1000 and a clip of 400, point y 0 gives offset 600 (the bottom)
        // and y 600 gives 0 (the top).
        setScrollOffset(CGPoint{point.x, docHeight - point.y - frame().size.height});
    }
}

CGRect NSClipView::documentVisibleRect() const {
    if (!documentView_) {
        return CGRect::zero;
    }
    const CGSize doc = documentView_->frame().size;
    const CGSize clip = frame().size;
    // The rectangle never reaches beyond the document: one 200 high in a clip of 400 reports a
    // height of 200. For an unflipped document 1000 high at offset 100 in that clip, y is 1000 -
    // 100 - 400 = 500.
    const CGFloat width = std::max<CGFloat>(0, std::min(clip.width, doc.width - offset_.x));
    const CGFloat height = std::max<CGFloat>(0, std::min(clip.height, doc.height - offset_.y));
    const CGFloat y = documentView_->isFlipped() ? offset_.y : doc.height - offset_.y - height;
    return CGRect(offset_.x, y, width, height);
}

void NSClipView::placeDocument() {
    if (!documentView_ || placing_) {
        return;
    }
    // Resizing the document below can be reported back through subviewFrameSizeDidChange(), which
    // calls this method again; the flag makes that inner call return. The width is set first
    // because the limits and the origin are computed from the document's resulting size.
    placing_ = true;
    const CGSize clip = frame().size;
    if ((documentView_->autoresizingMask() & NSAutoresizingMask::width) &&
        documentView_->frame().size.width != clip.width) {
        documentView_->setFrameSize(CGSize{clip.width, documentView_->frame().size.height});
    }
    // Keep the position inside the document after a resize of either.
    const CGPoint max = maximumScrollOffset();
    offset_.x = std::clamp<CGFloat>(offset_.x, 0, max.x);
    offset_.y = std::clamp<CGFloat>(offset_.y, 0, max.y);
    const CGSize doc = documentView_->frame().size;
    // Flipped, offset 100 puts the origin at -100. Unflipped, with a clip of 400 and a document of
    // 1000, it is 400 + 100 - 1000 = -500, so the document's top edge lies at 500, 100 above the
    // clip's. A document of 200 at offset 0 lands at 200, with its top still at 400.
    const CGFloat y = isFlipped() ? -offset_.y : clip.height + offset_.y - doc.height;
    documentView_->setFrameOrigin(CGPoint{-offset_.x, y});
    placing_ = false;
    // Views deeper in the document (a table in a scroll view of its own) see another part too.
    std::vector<std::shared_ptr<NSView>> pending{documentView_};
    // The walk uses its own stack of shared pointers, so a view stays alive while it is being
    // told. Its subviews are read after the call, so those it adds in response are visited too.
    while (!pending.empty()) {
        auto view = std::move(pending.back());
        pending.pop_back();
        view->visibleRectDidChange();
        pending.insert(pending.end(), view->subviews().begin(), view->subviews().end());
    }
    if (auto scroll = std::dynamic_pointer_cast<NSScrollView>(superview())) {
        scroll->reflectScrolledClipView();
    }
}

void NSClipView::setFrameSize(const CGSize& size) {
    // The base class must store the new size first, since placeDocument() reads it from frame().
    NSView::setFrameSize(size);
    placeDocument();
}

void NSClipView::subviewFrameSizeDidChange(NSView& subview) {
    if (&subview == documentView_.get()) {
        placeDocument();
        if (auto scroll = std::dynamic_pointer_cast<NSScrollView>(superview())) {
            // A new document height can change whether an auto-hiding scroller is needed, which
            // placeDocument() alone does not decide.
            scroll->tile();
        }
    }
}

void NSClipView::setDrawsBackground(bool on) {
    drawsBackground_ = on;
    setNeedsDisplay(true);
}

void NSClipView::setBackgroundColor(NSColorRef color) {
    // Null restores the default colour, so draw() can use backgroundColor_ without a check.
    backgroundColor_ = color ? std::move(color) : NSColor::controlBackgroundColor();
    setNeedsDisplay(true);
}

void NSClipView::draw(const CGRect&) {
    auto context = NSGraphicsContext::current();
    if (!context || !drawsBackground_) {
        return;
    }
    CGContext& c = *context->cgContext();
    c.setFillColor(backgroundColor_->cgColor());
    c.fill(bounds());
}

// NSScroller
// ---------------------------------------------------------------------------------------

NSScroller::NSScroller(const CGRect& frame)
    : NSView(frame) {}

void NSScroller::setDoubleValue(double value) {
    value = std::clamp(value, 0.0, 1.0);
    if (value != value_) {
        value_ = value;
        setNeedsDisplay(true);
    }
}

void NSScroller::setKnobProportion(CGFloat proportion) {
    proportion = std::clamp<CGFloat>(proportion, 0, 1);
    if (proportion != proportion_) {
        proportion_ = proportion;
        setNeedsDisplay(true);
    }
}

CGRect NSScroller::knobRect() const {
    const CGRect b = bounds();
    const CGFloat track = std::max<CGFloat>(0, b.size.height - 4);
    // The track leaves 2 points free at each end. For a height of 204 it is 200; proportion 0.4
    // gives a knob of 80, and value 0.5 puts its top at 2 + 120 * 0.5 = 62. A long document's knob
    // stops shrinking at 20 points, unless the track itself is shorter.
    const CGFloat knob = std::min(track, std::max<CGFloat>(20, std::round(track * proportion_)));
    const CGFloat top = 2 + std::round((track - knob) * value_);
    return CGRect(3, top, std::max<CGFloat>(0, b.size.width - 6), knob);
}

void NSScroller::draw(const CGRect&) {
    auto context = NSGraphicsContext::current();
    if (!context) {
        return;
    }
    CGContext& c = *context->cgContext();
    const auto& p = controls::palette();
    c.setFillColor(p.track);
    c.fill(bounds());
    // A proportion of 1 means everything is in view, so no knob is drawn, and mouseDown() ignores
    // presses in the same case.
    if (proportion_ < 1) {
        const CGRect k = knobRect();
        controls::fillRoundedRect(c, k, std::min<CGFloat>(k.size.width, k.size.height) / 2, p.knob);
    }
}

void NSScroller::mouseDown(const NSEvent& event) {
    auto scroll = scrollView_.lock();
    if (!scroll || proportion_ >= 1) {
        return;
    }
    const CGPoint p = convertPointFrom(event.locationInWindow(), nullptr);
    const CGRect k = knobRect();
    if (p.y >= k.origin.y && p.y < k.origin.y + k.size.height) {
        dragging_ = true;
        // Remembering where the knob was taken keeps it from jumping so that its top meets the
        // pointer on the first drag.
        grab_ = p.y - k.origin.y;
        return;
    }
    // A press in the track moves a page toward it.
    auto clip = scroll->contentView();
    // A page is one line short of the visible height, so a clip of 400 with 10-point lines moves
    // 390 and keeps a line of context. The minimum of 1 keeps the step from becoming zero or
    // reversing in a tiny view.
    const CGFloat page = std::max<CGFloat>(clip->frame().size.height - scroll->lineScroll_, 1);
    CGPoint offset = clip->scrollOffset();
    offset.y += p.y < k.origin.y ? -page : page;
    clip->setScrollOffset(offset);
}

void NSScroller::mouseDragged(const NSEvent& event) {
    auto scroll = scrollView_.lock();
    if (!dragging_ || !scroll) {
        return;
    }
    const CGPoint p = convertPointFrom(event.locationInWindow(), nullptr);
    const CGRect k = knobRect();
    const CGFloat travel = bounds().size.height - 4 - k.size.height;
    if (travel <= 0) {
        return;
    }
    // This inverts knobRect(): with a travel of 120 and the knob taken 10 below its top, a pointer
    // at 72 gives (72 - 10 - 2) / 120 = 0.5, or offset 300 of 600. The value goes to the clip
    // view, and the knob follows through reflectScrolledClipView().
    const double value = std::clamp((p.y - grab_ - 2) / travel, 0.0, 1.0);
    auto clip = scroll->contentView();
    CGPoint offset = clip->scrollOffset();
    offset.y = std::round(value * clip->maximumScrollOffset().y);
    clip->setScrollOffset(offset);
}

void NSScroller::mouseUp(const NSEvent&) {
    dragging_ = false;
}

// NSScrollView
// -------------------------------------------------------------------------------------

NSScrollView::NSScrollView(const CGRect& frame)
    : NSView(frame)
    , contentView_(std::make_shared<NSClipView>())
    , verticalScroller_(std::make_shared<NSScroller>()) {
    setAutoresizesSubviews(false);
}

void NSScrollView::viewDidMoveToSuperview() {
    NSView::viewDidMoveToSuperview();
    // This is where the layout that tile() skips for a view not yet owned by a shared pointer gets
    // its next chance.
    tile();
}

void NSScrollView::setContentView(const std::shared_ptr<NSClipView>& clip) {
    if (!clip || clip == contentView_) {
        return;
    }
    // The local pointer keeps the document alive while the old clip view lets go of it. It moves
    // to the new clip view only if that one brings no document of its own.
    auto document = contentView_->documentView();
    contentView_->setDocumentView(nullptr);
    contentView_->removeFromSuperview();
    clip->setDrawsBackground(contentView_->drawsBackground());
    clip->setBackgroundColor(contentView_->backgroundColor());
    contentView_ = clip;
    if (document && !contentView_->documentView()) {
        contentView_->setDocumentView(document);
    }
    tile();
}

void NSScrollView::setDocumentView(const std::shared_ptr<NSView>& view) {
    contentView_->setDocumentView(view);
    tile();
}

void NSScrollView::setHasVerticalScroller(bool on) {
    hasVerticalScroller_ = on;
    tile();
}

void NSScrollView::setAutohidesScrollers(bool on) {
    autohidesScrollers_ = on;
    tile();
}

void NSScrollView::setBorderType(NSBorderType type) {
    borderType_ = type;
    tile();
    setNeedsDisplay(true);
}

CGFloat NSScrollView::borderWidth() const {
    return borderType_ == NSBorderType::noBorder ? 0 : 1;
}

void NSScrollView::tile() {
    if (tiling_) {
        return;
    }
    tiling_ = true;
    // The parts join the view once it is owned (not from the constructor).
    auto self = weak_from_this().lock();
    // No shared pointer owns the view yet, so the parts cannot be attached; the flag must be
    // cleared or later calls would do nothing.
    if (!self) {
        tiling_ = false;
        return;
    }
    verticalScroller_->scrollView_ = std::static_pointer_cast<NSScrollView>(self);
    if (contentView_->superview().get() != this) {
        addSubview(contentView_);
    }
    const CGFloat border = borderWidth();
    const CGSize size = frame().size;
    const CGFloat innerWidth = std::max<CGFloat>(0, size.width - 2 * border);
    const CGFloat innerHeight = std::max<CGFloat>(0, size.height - 2 * border);
    bool showScroller = hasVerticalScroller_;
    if (showScroller && autohidesScrollers_) {
        const auto doc = documentView();
        showScroller = doc && doc->frame().size.height > innerHeight;
    }
    const CGFloat scrollerWidth = showScroller ? NSScroller::scrollerWidth() : 0;
    // For a width of 300 with a border of 1 and the scroller shown, the inner width is 298: the
    // clip view takes 283 from x 1, and the scroller starts at 1 + 298 - 15 = 284. Setting this
    // frame can resize the document and call tile() again, which tiling_ blocks.
    contentView_->setFrame(
        CGRect(border, border, std::max<CGFloat>(0, innerWidth - scrollerWidth), innerHeight));
    if (showScroller) {
        if (verticalScroller_->superview().get() != this) {
            addSubview(verticalScroller_);
        }
        verticalScroller_->setFrame(
            CGRect(border + innerWidth - scrollerWidth, border, scrollerWidth, innerHeight));
    } else if (verticalScroller_->superview()) {
        verticalScroller_->removeFromSuperview();
    }
    tiling_ = false;
    // The clip view's frame may be unchanged, as when a document is removed, so the knob is
    // refreshed here in any case.
    reflectScrolledClipView();
}

void NSScrollView::reflectScrolledClipView() {
    const auto doc = documentView();
    const CGFloat docHeight = doc ? doc->frame().size.height : 0;
    const CGFloat clipHeight = contentView_->frame().size.height;
    const CGFloat max = contentView_->maximumScrollOffset().y;
    // Without a document the proportion is 1, which hides the knob; the next line likewise avoids
    // dividing by zero when nothing can scroll.
    verticalScroller_->setKnobProportion(
        docHeight > 0 ? std::min<CGFloat>(1, clipHeight / docHeight) : 1);
    verticalScroller_->setDoubleValue(max > 0 ? contentView_->scrollOffset().y / max : 0);
}

void NSScrollView::setFrameSize(const CGSize& size) {
    NSView::setFrameSize(size);
    tile();
}

void NSScrollView::scrollWheel(const NSEvent& event) {
    const CGFloat dy = event.scrollingDeltaY();
    const CGFloat dx = event.scrollingDeltaX();
    if (dy == 0 && dx == 0) {
        return;
    }
    // One notch up (positive) moves toward the top of the document.
    const CGPoint before = contentView_->scrollOffset();
    CGPoint offset = before;
    // Offsets grow downward, so a positive delta is subtracted: one notch with 10-point lines
    // takes 100 to 70. From 10 it reaches only 0, which still counts as movement, so only the next
    // notch is passed on.
    offset.y -= dy * 3 * lineScroll_;
    offset.x -= dx * 3 * lineScroll_;
    contentView_->setScrollOffset(offset);
    // At its end, or with nothing to scroll, the wheel goes on to an enclosing scroll view.
    if (contentView_->scrollOffset() == before) {
        NSView::scrollWheel(event);
    }
}

void NSScrollView::draw(const CGRect&) {
    auto context = NSGraphicsContext::current();
    if (!context || borderType_ == NSBorderType::noBorder) {
        return;
    }
    CGContext& c = *context->cgContext();
    controls::strokeRoundedRect(c, bounds(), 0, controls::palette().fieldBorder);
}

} // namespace plat
