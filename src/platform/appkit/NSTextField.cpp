#include "platform/appkit/NSTextField.hpp"

#include <cmath>

#include "platform/graphics/NSGraphicsContext.hpp"

namespace plat {

namespace {

constexpr CGFloat kHorizontalInset = 2;

} // namespace

NSTextField::NSTextField(const CGRect& frame)
    : NSView(frame)
    , font_(NSFont::systemFont(NSFont::systemFontSize()))
    , textColor_(NSColor::black())
    , backgroundColor_(NSColor::white()) {}

std::shared_ptr<NSTextField> NSTextField::labelWithString(const std::string& text) {
    auto label = std::make_shared<NSTextField>();
    label->stringValue_ = text;
    label->editable_ = false;
    label->selectable_ = false;
    label->bezeled_ = false;
    label->bordered_ = false;
    label->drawsBackground_ = false;
    label->sizeToFit();
    return label;
}

void NSTextField::textChanged() {
    measured_.reset();
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

void NSTextField::setStringValue(std::string text) {
    if (text != stringValue_) {
        stringValue_ = std::move(text);
        textChanged();
    }
}

void NSTextField::setFont(NSFontRef font) {
    font_ = font ? std::move(font) : NSFont::systemFont(NSFont::systemFontSize());
    textChanged();
}

void NSTextField::setTextColor(NSColorRef color) {
    textColor_ = color ? std::move(color) : NSColor::black();
    setNeedsDisplay(true);
}

void NSTextField::setAlignment(NSTextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay(true);
}

void NSTextField::setDrawsBackground(bool on) {
    drawsBackground_ = on;
    setNeedsDisplay(true);
}

void NSTextField::setBackgroundColor(NSColorRef color) {
    backgroundColor_ = color ? std::move(color) : NSColor::white();
    setNeedsDisplay(true);
}

NSTextAttributes NSTextField::attributes() const {
    NSTextAttributes a;
    a.font = font_;
    a.foregroundColor = textColor_;
    NSParagraphStyle style;
    style.alignment = alignment_;
    style.lineBreakMode = NSLineBreakMode::byClipping;
    a.paragraphStyle = style;
    return a;
}

const NSTextField::Measured& NSTextField::measured() const {
    if (!measured_) {
        const NSTextLineMetrics m = lineMetricsWithAttributes(stringValue_, attributes());
        Measured result;
        result.text = m.size;
        result.intrinsic = CGSize{std::ceil(m.size.width + 2 * kHorizontalInset),
                                  std::ceil(std::max(m.size.height, font_->lineHeight()))};
        // draw() centres the text: its top lies this far below the field's top.
        const CGFloat height = result.intrinsic.height;
        const CGFloat top = height - std::floor((height - m.size.height) / 2) - m.size.height;
        result.firstBaseline = top + m.firstBaseline;
        measured_ = result;
    }
    return *measured_;
}

CGSize NSTextField::intrinsicContentSize() const {
    return measured().intrinsic;
}

CGFloat NSTextField::firstBaselineOffsetFromTop() const {
    return measured().firstBaseline;
}

void NSTextField::sizeToFit() {
    setFrameSize(intrinsicContentSize());
}

void NSTextField::draw(const CGRect&) {
    auto context = NSGraphicsContext::current();
    if (!context) {
        return;
    }
    const CGRect b = bounds();
    if (drawsBackground_) {
        context->cgContext()->setFillColor(backgroundColor_->cgColor());
        context->cgContext()->fill(b);
    }
    if (stringValue_.empty()) {
        return;
    }
    const NSTextAttributes a = attributes();
    const CGSize text = measured().text;
    // Vertically centred; the text rectangle is laid out from its top.
    const CGFloat y = std::floor((b.size.height - text.height) / 2);
    const CGRect rect(kHorizontalInset, y,
                      std::max<CGFloat>(0, b.size.width - 2 * kHorizontalInset), text.height);
    drawInRect(stringValue_, rect, a);
}

} // namespace plat
