#pragma once
// Controls: views that send an action to a target when the user acts on them, with an enabled
// flag, a font, an alignment, a tag and a value.
//
// - The target is held weakly. sendAction() goes through NSApplication::sendAction: to the
//   target when there is one, else along the responder chain of the key window.
// - A disabled control takes no mouse or key input and sends nothing; it draws dimmed.
// - The numeric values read the string value as a number in the C locale (0 when it is none)
//   and write it in its shortest form.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/appkit/NSView.hpp"
#include "platform/graphics/NSFont.hpp"
#include "platform/graphics/NSText.hpp"

namespace plat {

class NSControl : public NSView {
public:
    explicit NSControl(const CGRect& frame = CGRect::zero);

    NSObjectRef target() const { return target_.lock(); }
    void setTarget(const NSObjectRef& target) { target_ = target; }
    const Selector& action() const { return action_; }
    void setAction(Selector action) { action_ = std::move(action); }
    // Sends the control's action to its target; false when nobody took it.
    bool sendAction();
    bool sendAction(const Selector& action, const NSObjectRef& target);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool on) { continuous_ = on; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on);

    // Never nullptr: the system font of the standard size by default. A font set is prepared
    // (prepareFont) on the calling thread at once.
    const NSFontRef& font() const { return font_; }
    virtual void setFont(NSFontRef font);
    NSTextAlignment alignment() const { return alignment_; }
    virtual void setAlignment(NSTextAlignment alignment);
    std::int64_t tag() const override { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }

    virtual std::string stringValue() const { return stringValue_; }
    virtual void setStringValue(std::string value);
    virtual NSAttributedString attributedStringValue() const;
    virtual void setAttributedStringValue(const NSAttributedString& value);
    std::int32_t intValue() const;
    std::int64_t integerValue() const;
    double doubleValue() const;
    float floatValue() const;
    void setIntegerValue(std::int64_t value);
    void setDoubleValue(double value);

    // The intrinsic size where there is one, the frame's elsewhere.
    virtual void sizeToFit();

protected:
    NSFontRef font_;
    NSTextAlignment alignment_ = NSTextAlignment::natural;

private:
    std::weak_ptr<NSObject> target_;
    Selector action_;
    std::string stringValue_;
    std::int64_t tag_ = 0;
    bool enabled_ = true;
    bool continuous_ = false;
    bool highlighted_ = false;
};

using NSControlRef = std::shared_ptr<NSControl>;

} // namespace plat
