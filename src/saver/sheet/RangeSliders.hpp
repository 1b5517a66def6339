/*
 * Declares a two-slider range control as a base class with an integer and a double variant, each
 * with its own delegate interface. The base owns the sliders, labels and movement handling, and
 * asks its subclass through text, less and report for what depends on the number type. Controls
 * are to be created with the static make functions, since a constructor alone leaves the sliders
 * without layout, target and action.
 */
#pragma once
// A minimum and a maximum on two sliders, each after a label of its value: [label1] 5 [slider1]
// 5 [label2] 5 [slider2]. A user movement keeps minimum <= maximum by dragging the other slider
// along, rewrites the labels and tells the delegate; values set from code are shown as set.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/NSSlider.hpp"
#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/runtime/Coding.hpp"

namespace floxwyn {

// A plain pair that does not check its order; minimum <= maximum comes from the control's handling
// of user movements.
template <class T>
struct RangeValue {
    T min;
    T max;
    friend bool operator==(const RangeValue&, const RangeValue&) = default;
};

class RangeIntSlider;
class RangeDoubleSlider;

// Called from report, at the end of a user movement, with both ends of the range even if just one
// changed.
class RangeIntSliderDelegate {
public:
    virtual ~RangeIntSliderDelegate() = default;
    virtual void rangeIntSlider(RangeIntSlider& sender,
                                RangeValue<std::int64_t> didChangeValueTo) = 0;
};
class RangeDoubleSliderDelegate {
public:
    virtual ~RangeDoubleSliderDelegate() = default;
    virtual void rangeDoubleSlider(RangeDoubleSlider& sender,
                                   RangeValue<double> didChangeValueTo) = 0;
};

class RangeSliderControl : public plat::NSView {
public:
    // Decoding is not supported; this constructor ends in a fatal error.
    explicit RangeSliderControl(plat::Decoder& coder);

    const std::optional<std::string>& suffix() const { return suffix_; }
    // Stores the suffix only. Call uidateLabel afterwards to bring it into the labels.
    void setSuffix(std::optional<std::string> suffix) { suffix_ = std::move(suffix); }
    const plat::NSSliderRef& slider1() const { return slider1_; }
    const plat::NSSliderRef& slider2() const { return slider2_; }
    // Rewrites both labels from the sliders' current values. Code that sets a slider's value or
    // the suffix has to call this itself, as only valueChangedAction does so on its own.
    void uidateLabel();
    plat::CGFloat firstBaselineOffsetFromTop() const override;

    // The action of both sliders; the sender tells which one was moved, and any sender other than
    // slider1 is taken for slider2.
    void valueChangedAction(const std::shared_ptr<plat::NSSlider>& sender);

    // For tests.
    const plat::NSTextFieldRef& label1() const { return label1_; }
    const plat::NSTextFieldRef& label2() const { return label2_; }

protected:
    // Creates the sliders and labels but does not add them to the view; that is left to wire.
    explicit RangeSliderControl(const plat::CGRect& frame);
    void wire();
    // The label text for a slider's value, without the suffix, which uidateLabel adds.
    virtual std::string text(const plat::NSSlider& slider) const = 0;
    // Compared as the member's kind.
    virtual bool less(const plat::NSSlider& a, const plat::NSSlider& b) const = 0;
    // Passes the current range to the subclass's delegate, if there is one.
    virtual void report() = 0;

    std::optional<std::string> suffix_;
    // slider1_ holds the minimum and slider2_ the maximum; the comparison and both reports rely on
    // this order.
    plat::NSSliderRef slider1_;
    plat::NSSliderRef slider2_;
    plat::NSTextFieldRef label1_;
    plat::NSTextFieldRef label2_;
};

class RangeIntSlider final : public RangeSliderControl {
public:
    // Public so that make_shared can reach it; use make to get a working control.
    explicit RangeIntSlider(const plat::CGRect& frame)
        : RangeSliderControl(frame) {}
    explicit RangeIntSlider(plat::Decoder& coder)
        : RangeSliderControl(coder) {}
    static std::shared_ptr<RangeIntSlider> make(const plat::CGRect& frame = plat::CGRect::zero);

    std::shared_ptr<RangeIntSliderDelegate> delegate() const { return delegate_.lock(); }
    // The delegate is held weakly, so the caller must keep it alive for as long as it wants
    // reports.
    void setDelegate(const std::shared_ptr<RangeIntSliderDelegate>& d) { delegate_ = d; }

private:
    std::string text(const plat::NSSlider& slider) const override;
    bool less(const plat::NSSlider& a, const plat::NSSlider& b) const override;
    void report() override;
    std::weak_ptr<RangeIntSliderDelegate> delegate_;
};

class RangeDoubleSlider final : public RangeSliderControl {
public:
    explicit RangeDoubleSlider(const plat::CGRect& frame)
        : RangeSliderControl(frame) {}
    explicit RangeDoubleSlider(plat::Decoder& coder)
        : RangeSliderControl(coder) {}
    static std::shared_ptr<RangeDoubleSlider> make(const plat::CGRect& frame = plat::CGRect::zero);

    std::shared_ptr<RangeDoubleSliderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<RangeDoubleSliderDelegate>& d) { delegate_ = d; }

private:
    std::string text(const plat::NSSlider& slider) const override;
    bool less(const plat::NSSlider& a, const plat::NSSlider& b) const override;
    void report() override;
    std::weak_ptr<RangeDoubleSliderDelegate> delegate_;
};

} // namespace floxwyn
