/*
 * Runs a pair of sliders as one range control, with the shared work in a base class and the number
 * format, comparison and delegate call in an integer and a double variant. A make function
 * constructs the control and then calls wire, which builds the layout and points both sliders at
 * valueChangedAction. That action corrects the other slider, rewrites the labels and reports, in
 * that order, so labels and delegate both get the corrected range.
 */
#include "saver/sheet/RangeSliders.hpp"

#include "platform/runtime/Fatal.hpp"
#include "saver/sheet/SliderControlSupport.hpp"
#include "tolvane/layout/TolvaneAutolayout.hpp"
#include "tolvane/layout/ViewTolvane.hpp"

namespace floxwyn {

RangeSliderControl::RangeSliderControl(plat::Decoder&)
    : plat::NSView(plat::CGRect::zero) {
    plat::fatalError("init(coder:) has not been implemented");
}

RangeSliderControl::RangeSliderControl(const plat::CGRect& frame)
    : plat::NSView(frame)
    , slider1_(sheet_detail::makeSlider())
    , slider2_(sheet_detail::makeSlider())
    , label1_(sheet_detail::makeValueLabel(plat::NSTextAlignment::right))
    , label2_(sheet_detail::makeValueLabel(plat::NSTextAlignment::right)) {}

// Must run once, after a shared_ptr owns the control: shared_from_this does not work inside the
// constructor.
void RangeSliderControl::wire() {
    // The tree needs the control owned.
    addSubview(label1_);
    addSubview(label2_);
    addSubview(slider1_);
    addSubview(slider2_);
    const tz::Views row{label1_, slider1_, label2_, slider2_};
    for (const auto& view : row)
        tz::tzbPlaceVertical(*this, view, {1, 1});
    tz::tzbPlaceLeft(*this, label1_, 0);
    tz::tzbPlaceRight(*this, slider2_, 0);
    tz::tzbAdjacentHorizontally(*this, row, 5);
    // Equal widths let the two sliders share the space the labels leave, and keep both halves of
    // the row alike.
    tz::tzbSame(*this, tz::LayoutAttribute::width, tz::Views{slider1_, slider2_});
    tz::tzbSame(*this, tz::LayoutAttribute::width, tz::Views{label1_, label2_});
    for (const auto& slider : {slider1_, slider2_}) {
        slider->setTarget(shared_from_this());
        slider->setAction(plat::Selector("valueChangedActionWithSender:",
                                         &RangeSliderControl::valueChangedAction));
    }
}

plat::CGFloat RangeSliderControl::firstBaselineOffsetFromTop() const {
    return sheet_detail::valueLabelBaseline(*label1_, {slider1_, slider2_});
}

void RangeSliderControl::uidateLabel() {
    label1_->setStringValue(sheet_detail::withSuffix(text(*slider1_), suffix_));
    label2_->setStringValue(sheet_detail::withSuffix(text(*slider2_), suffix_));
}

// The slider the user moved wins and the other follows. From 3 and 7, moving the first to 9 gives
// 9 and 9; moving the second to 2 instead gives 2 and 2.
void RangeSliderControl::valueChangedAction(const std::shared_ptr<plat::NSSlider>& sender) {
    if (sender == slider1_) {
        if (less(*slider2_, *slider1_))
            slider2_->setDoubleValue(slider1_->doubleValue());
    } else if (less(*slider2_, *slider1_)) {
        slider1_->setDoubleValue(slider2_->doubleValue());
    }
    uidateLabel();
    report();
}

std::shared_ptr<RangeIntSlider> RangeIntSlider::make(const plat::CGRect& frame) {
    auto control = std::make_shared<RangeIntSlider>(frame);
    control->wire();
    return control;
}

std::string RangeIntSlider::text(const plat::NSSlider& slider) const {
    return std::to_string(slider.integerValue());
}

// Two positions that read as the same integer count as equal, so neither slider is pulled along.
bool RangeIntSlider::less(const plat::NSSlider& a, const plat::NSSlider& b) const {
    return a.integerValue() < b.integerValue();
}

// Without a living delegate the change is shown but reported to no one.
void RangeIntSlider::report() {
    if (auto d = delegate())
        d->rangeIntSlider(*this, {slider1_->integerValue(), slider2_->integerValue()});
}

std::shared_ptr<RangeDoubleSlider> RangeDoubleSlider::make(const plat::CGRect& frame) {
    auto control = std::make_shared<RangeDoubleSlider>(frame);
    control->wire();
    return control;
}

std::string RangeDoubleSlider::text(const plat::NSSlider& slider) const {
    return sheet_detail::oneDecimal(slider.doubleValue());
}

bool RangeDoubleSlider::less(const plat::NSSlider& a, const plat::NSSlider& b) const {
    return a.doubleValue() < b.doubleValue();
}

// Reports the sliders' full double values, not the text shown in the labels.
void RangeDoubleSlider::report() {
    if (auto d = delegate())
        d->rangeDoubleSlider(*this, {slider1_->doubleValue(), slider2_->doubleValue()});
}

} // namespace floxwyn
