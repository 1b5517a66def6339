#pragma once
// Small reusable views: a panel with one centred line of text, a coloured line of fixed
// thickness, a label that draws wrapped text centred in its bounds, and an image view and a text
// field that let clicks pass through to what lies behind them. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/NSImageView.hpp"
#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/runtime/Coding.hpp"

namespace tzmac {

class EmptyStateView final : public plat::NSView {
public:
    // init(text:)
    static std::shared_ptr<EmptyStateView> make(const std::string& text);
    explicit EmptyStateView(plat::Decoder& coder);

    const std::optional<std::string>& labelText() const { return labelText_; }
    // Absent leaves the label's text as it was.
    void setLabelText(std::optional<std::string> text);
    const plat::NSTextFieldRef& textLabel() const { return textLabel_; }

    EmptyStateView(); // use make()

private:
    std::optional<std::string> labelText_;
    const plat::NSTextFieldRef textLabel_;
};

inline const plat::CGRect TzCGRectDefaultRectView{0, 0, 222, 111};

class TolvaneHairlineView final : public plat::NSView {
public:
    TolvaneHairlineView(plat::CGFloat height, plat::NSColorRef color);
    explicit TolvaneHairlineView(plat::Decoder& coder);

    plat::CGFloat hairlineHeight() const { return hairlineHeight_; }
    void setHairlineHeight(plat::CGFloat height);
    const plat::NSColorRef& hairlineColor() const { return hairlineColor_; }
    void setHairlineColor(plat::NSColorRef color);

    plat::CGSize intrinsicContentSize() const override;

private:
    void uidate();
    plat::CGFloat hairlineHeight_;
    plat::NSColorRef hairlineColor_;
};

class MultilineLabel final : public plat::NSView {
public:
    explicit MultilineLabel(const plat::CGRect& frame);
    explicit MultilineLabel(plat::Decoder& coder);

    const plat::NSFontRef& font() const { return font_; }
    void setFont(plat::NSFontRef font);
    const plat::NSColorRef& textColor() const { return textColor_; }
    void setTextColor(plat::NSColorRef color);
    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text);
    // The three drawing attributes: font, paragraph style, colour.
    const plat::NSTextAttributes& attributes() const { return attributes_; }

    void draw(const plat::CGRect& dirtyRect) override;

private:
    void updateAttributes();
    plat::NSFontRef font_;
    plat::NSColorRef textColor_;
    std::optional<std::string> text_;
    plat::NSTextAttributes attributes_;
};

class HitTestLessImageView final : public plat::NSImageView {
public:
    using NSImageView::NSImageView;
    std::shared_ptr<plat::NSView> hitTest(const plat::CGPoint&) override { return nullptr; }
};

class HitTestLessTextField final : public plat::NSTextField {
public:
    using NSTextField::NSTextField;
    std::shared_ptr<plat::NSView> hitTest(const plat::CGPoint&) override { return nullptr; }
};

} // namespace tzmac
