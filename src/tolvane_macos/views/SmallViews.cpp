/*
 * Implements three views that turn stored properties into something visible by different routes.
 * The empty-state panel passes its text to a child text field, the hairline uses its layer's
 * background for colour and its intrinsic size for thickness, and the multi-line label paints its
 * own text in draw(). Setters therefore have to pass each change on: to the field, to the layer
 * and layout system, or as a redraw request.
 */
#include "tolvane_macos/views/SmallViews.hpp"

#include "platform/graphics/NSGraphicsContext.hpp"
#include "platform/runtime/Fatal.hpp"
#include "tolvane/layout/TolvaneAutolayout.hpp"
#include "tolvane/layout/ViewTolvane.hpp"
#include "tolvane/text/StringSplitting.hpp"

namespace tzmac {

using namespace plat;

// EmptyStateView
// -----------------------------------------------------------------------------------

EmptyStateView::EmptyStateView()
    : NSView(CGRect(0, 0, 100, 100))
    , textLabel_(std::make_shared<NSTextField>()) {
    // The label is configured here but is not yet a subview; make() adds it once the view is owned
    // by a shared_ptr.
    textLabel_->setBezeled(false);
    textLabel_->setEditable(false);
    textLabel_->setDrawsBackground(false);
    textLabel_->setSelectable(true);
    textLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    textLabel_->setFont(NSFont::systemFont(20));
    textLabel_->setTextColor(NSColor::white());
    setTranslatesAutoresizingMaskIntoConstraints(false);
}

EmptyStateView::EmptyStateView(Decoder&)
    : EmptyStateView() {
    fatalError("init(coder:) has not been implemented");
}

std::shared_ptr<EmptyStateView> EmptyStateView::make(const std::string& text) {
    auto view = std::make_shared<EmptyStateView>();
    view->labelText_ = text;
    view->setWantsLayer(true);
    view->layer()->setBackgroundColor(NSColor::green()->cgColor());
    view->addSubview(view->textLabel_);
    // Runs after addSubview, since centring constraints need the label to be inside the view
    // already.
    tz::tzbPlaceInCenter(*view, view->textLabel_, CGPoint{0, 0});
    view->textLabel_->setStringValue(text);
    return view;
}

// With an absent value only the stored text changes, so labelText() can be empty while the field
// shows the earlier string.
void EmptyStateView::setLabelText(std::optional<std::string> text) {
    labelText_ = std::move(text);
    if (labelText_) {
        textLabel_->setStringValue(*labelText_);
    }
}

// TolvaneHairlineView
// ------------------------------------------------------------------------------

TolvaneHairlineView::TolvaneHairlineView(CGFloat height, NSColorRef color)
    : NSView(TzCGRectDefaultRectView)
    , hairlineHeight_(height) {
    setTranslatesAutoresizingMaskIntoConstraints(false);
    // The colour must be stored before uidate(), which reads it to decide whether the line is
    // shown.
    hairlineColor_ = std::move(color);
    uidate();
}

TolvaneHairlineView::TolvaneHairlineView(Decoder&)
    : TolvaneHairlineView(0, nullptr) {
    fatalError("init(coder:) has not been implemented");
}

// Auto Layout caches the intrinsic size, so without the invalidation the line would keep its old
// thickness.
void TolvaneHairlineView::setHairlineHeight(CGFloat height) {
    hairlineHeight_ = height;
    invalidateIntrinsicContentSize();
}

void TolvaneHairlineView::setHairlineColor(NSColorRef color) {
    hairlineColor_ = std::move(color);
    uidate();
}

// Having no colour means having no line: the view is hidden and its layer left alone. A later
// colour shows it again.
void TolvaneHairlineView::uidate() {
    if (!hairlineColor_) {
        setHidden(true);
        return;
    }
    setHidden(false);
    setWantsLayer(true);
    layer()->setBackgroundColor(hairlineColor_->cgColor());
}

// Only the height is fixed. The width has no intrinsic value and must come from constraints, so a
// height of 1 gives a line one point thick and as wide as its owner makes it.
CGSize TolvaneHairlineView::intrinsicContentSize() const {
    return CGSize{noIntrinsicMetric, hairlineHeight_};
}

// MultilineLabel
// -----------------------------------------------------------------------------------

MultilineLabel::MultilineLabel(const CGRect& frame)
    : NSView(frame)
    , font_(NSFont::systemFont(NSFont::systemFontSize()))
    , textColor_(NSColor::white()) {
    setTranslatesAutoresizingMaskIntoConstraints(false);
    // Font and colour already hold their defaults from the initialiser list, so the first
    // attribute set is complete.
    updateAttributes();
}

MultilineLabel::MultilineLabel(Decoder&)
    : MultilineLabel(CGRect::zero) {
    fatalError("init(coder:) has not been implemented");
}

// Null selects the system font at its standard size. The attributes hold their own font entry, so
// they must be rebuilt before the redraw.
void MultilineLabel::setFont(NSFontRef font) {
    font_ = font ? std::move(font) : NSFont::systemFont(NSFont::systemFontSize());
    updateAttributes();
    setNeedsDisplay(true);
}

void MultilineLabel::setTextColor(NSColorRef color) {
    textColor_ = color ? std::move(color) : NSColor::white();
    updateAttributes();
    setNeedsDisplay(true);
}

// The attributes do not depend on the text, so a redraw is enough.
void MultilineLabel::setText(std::optional<std::string> text) {
    text_ = std::move(text);
    setNeedsDisplay(true);
}

void MultilineLabel::updateAttributes() {
    NSParagraphStyle style;
    style.lineBreakMode = NSLineBreakMode::byWordWrapping;
    style.alignment = NSTextAlignment::center;
    attributes_ = NSTextAttributes{};
    attributes_.font = font_;
    attributes_.paragraphStyle = style;
    attributes_.foregroundColor = textColor_;
}

void MultilineLabel::draw(const CGRect&) {
    auto context = NSGraphicsContext::current();
    if (!context) {
        return;
    }
    const CGRect b = bounds();
    const NSStringDrawingOptions options = NSStringDrawingUsesLineFragmentOrigin |
                                           NSStringDrawingUsesFontLeading |
                                           NSStringDrawingTruncatesLastVisibleLine;
    // The text is measured within the bounds, then its box is centred on each axis where there is
    // room to spare. With bounds of 200 by 100 and a measured box of 120 by 40 at the origin, x
    // moves by 40 and y by 30. On an axis where the box is as large as the bounds or larger, it is
    // not moved.
    if (text_ && tz::atLeastOneCharacter(*text_)) {
        CGRect r = boundingRectWithSize(*text_, b.size, options, attributes_);
        if (b.size.height > r.size.height) {
            r.origin.y += (b.size.height - r.size.height) / 2;
        }
        if (b.size.width > r.size.width) {
            r.origin.x += (b.size.width - r.size.width) / 2;
        }
        drawWithRect(*text_, r, options, attributes_);
        return;
    }
    // Absent text, or text without at least one character, draws no glyphs; the bounds are filled
    // with the clear colour.
    CGContext& c = *context->cgContext();
    c.setFillColor(NSColor::clear()->cgColor());
    c.fill(b);
}

} // namespace tzmac
