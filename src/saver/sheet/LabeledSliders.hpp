/*
 * A shared base owns the sliders, label and suffix, and five final classes add the value type, the
 * label text and the delegate to call. Values live in the sliders themselves, so reading a control
 * means reading its sliders. Construction goes from make through makeLabeledSlider to wire,
 * because the slider action needs an owner that does not exist inside a constructor. Callers then
 * set the suffix and range before the value, as setting the value is what writes the label.
 */
#pragma once
// One, two or three sliders beside a label that shows their values and an optional unit
// suffix. A user movement rewrites the label and then tells the delegate; setting values from
// code tells nobody. Made with make(frame), which wires the sliders to the control.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/appkit/NSSlider.hpp"
#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/runtime/Coding.hpp"
#include "saver/sheet/SliderControlSupport.hpp"

namespace floxwyn {

// Declared ahead because the delegate interfaces below take the controls by reference before the
// controls are defined.
class LabeledIntSlider;
class LabeledDoubleSlider;
class LabeledIntSliderPair;
class LabeledDoubleSliderPair;
class LabeledIntSliderTriple;

// Implemented by whoever owns the control. The control is passed along, so one delegate can serve
// several sliders and tell them apart by address.
class LabeledIntSliderDelegate {
public:
    virtual ~LabeledIntSliderDelegate() = default;
    // Called for user movements, after the label is rewritten; the value is the moved slider's
    // integer position.
    virtual void labeledIntSlider(LabeledIntSlider& sender, std::int64_t didChangeValueTo) = 0;
};
class LabeledDoubleSliderDelegate {
public:
    virtual ~LabeledDoubleSliderDelegate() = default;
    // The value is the slider's own double, not the shortened number shown in the label.
    virtual void labeledDoubleSlider(LabeledDoubleSlider& sender, double didChangeValueTo) = 0;
};
// The pairs and the triple pass no value: the delegate reads the control's value.
class LabeledIntSliderPairDelegate {
public:
    virtual ~LabeledIntSliderPairDelegate() = default;
    virtual void labeledIntSliderPair(LabeledIntSliderPair& sender) = 0;
};
class LabeledDoubleSliderPairDelegate {
public:
    virtual ~LabeledDoubleSliderPairDelegate() = default;
    virtual void labeledDoubleSliderPair(LabeledDoubleSliderPair& sender) = 0;
};
class LabeledIntSliderTripleDelegate {
public:
    virtual ~LabeledIntSliderTripleDelegate() = default;
    virtual void labeledIntSliderTriple(LabeledIntSliderTriple& sender) = 0;
};

// The shape the five share: [value label] 5 [slider] (5 [slider] ...).
class LabeledSliderControl : public plat::NSView {
public:
    // Exists for the inherited constructors of the five controls; calling it ends in a fatal
    // error.
    explicit LabeledSliderControl(plat::Decoder& coder);

    const std::optional<std::string>& suffix() const { return suffix_; }
    // Stores the text without touching the label. It becomes visible at the next value change or
    // uidateLabel call.
    void setSuffix(std::optional<std::string> suffix) { suffix_ = std::move(suffix); }
    // Rebuilds the whole label from the sliders' current positions and the suffix. It tells no
    // delegate, so it can be called freely after changing a slider directly.
    virtual void uidateLabel() = 0;
    // Gives the value label's baseline, which lets a form align a row's caption with the numbers.
    plat::CGFloat firstBaselineOffsetFromTop() const override;

    // The action of every slider in the control; sender is the one the user moved.
    void valueChangedAction(const std::shared_ptr<plat::NSSlider>& sender);

    // For tests and the page's layout.
    const std::vector<plat::NSSliderRef>& sliders() const { return sliders_; }
    const plat::NSTextFieldRef& valueLabel() const { return label_; }

protected:
    // sliderCount must match the number of values the derived class reads, as those classes index
    // the sliders without a check.
    LabeledSliderControl(const plat::CGRect& frame, std::size_t sliderCount, bool pairShape,
                         bool compressionResistant);
    // After the control is owned: the sliders' target.
    void wire();
    // Tells the derived class's delegate about a movement. Controls with one slider pass on the
    // sender's value; the others ignore the sender.
    virtual void report(const plat::NSSlider& sender) = 0;

    // Empty until set, in which case the label has no unit.
    std::optional<std::string> suffix_;
    // One to three sliders, created in the constructor and kept for the life of the control.
    std::vector<plat::NSSliderRef> sliders_;
    plat::NSTextFieldRef label_;
};

// Shared body of the five make functions. T needs a constructor taking a frame and a public
// wireForMake.
template <class T>
std::shared_ptr<T> makeLabeledSlider(const plat::CGRect& frame) {
    // make_shared must finish before wiring, since that is what gives shared_from_this an owner.
    auto control = std::make_shared<T>(frame);
    control->wireForMake();
    return control;
}

// A single whole number. The slider may hold a fraction internally, but reading and reporting use
// its integer value.
class LabeledIntSlider final : public LabeledSliderControl {
public:
    explicit LabeledIntSlider(const plat::CGRect& frame);
    using LabeledSliderControl::LabeledSliderControl;
    static std::shared_ptr<LabeledIntSlider> make(const plat::CGRect& frame = plat::CGRect::zero) {
        return makeLabeledSlider<LabeledIntSlider>(frame);
    }
    // Opens the protected wire to makeLabeledSlider, which is neither a member nor a friend. Not
    // meant to be called again on a control that came from make.
    void wireForMake() { wire(); }

    std::shared_ptr<LabeledIntSliderDelegate> delegate() const { return delegate_.lock(); }
    // Keeps a weak reference, so someone else must hold the delegate; once it is gone, movements
    // change only the label.
    void setDelegate(const std::shared_ptr<LabeledIntSliderDelegate>& d) { delegate_ = d; }
    ClosedRange<std::int64_t> valueRange() const;
    // Set before setValue, which is the call that refreshes the label.
    void setValueRange(const ClosedRange<std::int64_t>& range);
    std::int64_t value() const;
    void setValue(std::int64_t value);
    void uidateLabel() override;

private:
    void report(const plat::NSSlider& sender) override;
    std::weak_ptr<LabeledIntSliderDelegate> delegate_;
};

// Has no value or range functions of its own: callers work on slider() and then call uidateLabel.
class LabeledDoubleSlider final : public LabeledSliderControl {
public:
    explicit LabeledDoubleSlider(const plat::CGRect& frame);
    using LabeledSliderControl::LabeledSliderControl;
    static std::shared_ptr<LabeledDoubleSlider>
    make(const plat::CGRect& frame = plat::CGRect::zero) {
        return makeLabeledSlider<LabeledDoubleSlider>(frame);
    }
    void wireForMake() { wire(); }

    std::shared_ptr<LabeledDoubleSliderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<LabeledDoubleSliderDelegate>& d) { delegate_ = d; }
    // The page sets bounds and value on the slider itself.
    const plat::NSSliderRef& slider() const { return sliders_.front(); }
    const plat::NSTextFieldRef& label() const { return label_; }
    // Must be called after the slider's value is set from code, because nothing else rewrites the
    // label until the user moves the knob.
    void uidateLabel() override;

private:
    void report(const plat::NSSlider& sender) override;
    std::weak_ptr<LabeledDoubleSliderDelegate> delegate_;
};

// Two whole numbers within one common range. The first is not forced to stay below the second.
class LabeledIntSliderPair final : public LabeledSliderControl {
public:
    explicit LabeledIntSliderPair(const plat::CGRect& frame);
    using LabeledSliderControl::LabeledSliderControl;
    static std::shared_ptr<LabeledIntSliderPair>
    make(const plat::CGRect& frame = plat::CGRect::zero) {
        return makeLabeledSlider<LabeledIntSliderPair>(frame);
    }
    void wireForMake() { wire(); }

    std::shared_ptr<LabeledIntSliderPairDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<LabeledIntSliderPairDelegate>& d) { delegate_ = d; }
    ClosedRange<std::int64_t> valueRange() const;
    void setValueRange(const ClosedRange<std::int64_t>& range);
    std::pair<std::int64_t, std::int64_t> value() const;
    // Stores the pair in the given order, rewrites the label once and does not call the delegate.
    void setValue(std::pair<std::int64_t, std::int64_t> value);
    void uidateLabel() override;

private:
    void report(const plat::NSSlider& sender) override;
    std::weak_ptr<LabeledIntSliderPairDelegate> delegate_;
};

// Two doubles with common bounds; the label shows them shortened while value() returns them in
// full.
class LabeledDoubleSliderPair final : public LabeledSliderControl {
public:
    explicit LabeledDoubleSliderPair(const plat::CGRect& frame);
    using LabeledSliderControl::LabeledSliderControl;
    static std::shared_ptr<LabeledDoubleSliderPair>
    make(const plat::CGRect& frame = plat::CGRect::zero) {
        return makeLabeledSlider<LabeledDoubleSliderPair>(frame);
    }
    void wireForMake() { wire(); }

    std::shared_ptr<LabeledDoubleSliderPairDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<LabeledDoubleSliderPairDelegate>& d) { delegate_ = d; }
    ClosedRange<double> valueRange() const;
    // Gives both sliders the same bounds and leaves the label as it is.
    void setValueRange(const ClosedRange<double>& range);
    std::pair<double, double> value() const;
    void setValue(std::pair<double, double> value);
    void uidateLabel() override;

private:
    void report(const plat::NSSlider& sender) override;
    std::weak_ptr<LabeledDoubleSliderPairDelegate> delegate_;
};

// Three whole numbers in one range, held in a vector, so their count is a convention and not part
// of the type.
class LabeledIntSliderTriple final : public LabeledSliderControl {
public:
    explicit LabeledIntSliderTriple(const plat::CGRect& frame);
    using LabeledSliderControl::LabeledSliderControl;
    static std::shared_ptr<LabeledIntSliderTriple>
    make(const plat::CGRect& frame = plat::CGRect::zero) {
        return makeLabeledSlider<LabeledIntSliderTriple>(frame);
    }
    void wireForMake() { wire(); }

    std::shared_ptr<LabeledIntSliderTripleDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<LabeledIntSliderTripleDelegate>& d) { delegate_ = d; }
    ClosedRange<std::int64_t> valueRange() const;
    void setValueRange(const ClosedRange<std::int64_t>& range);
    std::vector<std::int64_t> value() const; // three values
    // A shorter vector changes only the leading sliders, and extra entries are ignored.
    void setValue(const std::vector<std::int64_t>& value);
    void uidateLabel() override;

private:
    void report(const plat::NSSlider& sender) override;
    std::weak_ptr<LabeledIntSliderTripleDelegate> delegate_;
};

} // namespace floxwyn
