/*
 * The base class builds the sliders and label, lays them out and receives the slider action; each
 * concrete control converts between slider positions and its own value type. No separate copy of a
 * value is kept: getters read the sliders, and setters write them and then rebuild the label from
 * what the sliders now hold. Where a control has several sliders, they are given the same bounds,
 * so the range is read back from the first. User movements pass through valueChangedAction to the
 * control's report, and from there to the delegate if it still exists.
 */
#include "saver/sheet/LabeledSliders.hpp"

#include "platform/runtime/Fatal.hpp"
#include "tolvane/layout/TolvaneAutolayout.hpp"
#include "tolvane/layout/ViewTolvane.hpp"

namespace floxwyn {

using sheet_detail::oneDecimal;
using sheet_detail::withSuffix;

// Controls cannot be restored from an archive; the sliders and label are not even created on this
// path.
LabeledSliderControl::LabeledSliderControl(plat::Decoder&)
    : plat::NSView(plat::CGRect::zero) {
    plat::fatalError("init(coder:) has not been implemented");
}

// pairShape really means "more than one slider", as the triple passes it too. The sliders have no
// target until wire runs, because a constructor cannot use shared_from_this.
LabeledSliderControl::LabeledSliderControl(const plat::CGRect& frame, std::size_t sliderCount,
                                           bool pairShape, bool compressionResistant)
    : plat::NSView(frame) {
    for (std::size_t i = 0; i < sliderCount; ++i) {
        auto slider = sheet_detail::makeSlider();
        // Required priority on the vertical axis only: the slider keeps its natural height but can
        // still be narrowed.
        if (compressionResistant)
            slider->setContentCompressionResistancePriority(1000,
                                                            plat::NSView::Orientation::vertical);
        sliders_.push_back(std::move(slider));
    }
    label_ = sheet_detail::makeValueLabel(pairShape ? plat::NSTextAlignment::center
                                                    : plat::NSTextAlignment::right);
    // Labels with several numbers get a fixed width, so the sliders beside them do not shift as
    // digits are added or dropped.
    if (pairShape)
        tz::tzbConstrainWidth(*label_, 75);
}

// Runs once for each control, after a shared pointer owns it. The order matters: subviews first,
// then the constraints that relate them, then the action.
void LabeledSliderControl::wire() {
    // The tree needs the control owned.
    addSubview(label_);
    for (const auto& slider : sliders_)
        addSubview(slider);
    sheet_detail::layOutRow(*this, label_, sliders_);
    for (const auto& slider : sliders_) {
        // One target serves all the sliders, and the action passes on the one that moved.
        slider->setTarget(shared_from_this());
        slider->setAction(plat::Selector("valueChangedActionWithSender:",
                                         &LabeledSliderControl::valueChangedAction));
    }
}

plat::CGFloat LabeledSliderControl::firstBaselineOffsetFromTop() const {
    return sheet_detail::valueLabelBaseline(*label_, sliders_);
}

// The label is brought up to date before the delegate hears of the change. Without a sender only
// the label is refreshed.
void LabeledSliderControl::valueChangedAction(const std::shared_ptr<plat::NSSlider>& sender) {
    uidateLabel();
    if (sender)
        report(*sender);
}

// One slider of integers ------------------------------------------------------------------------

LabeledIntSlider::LabeledIntSlider(const plat::CGRect& frame)
    : LabeledSliderControl(frame, 1, false, true) {
    // Set for the single integer slider only; the pair and triple leave the tick mark position as
    // makeSlider gives it.
    sliders_.front()->setTickMarkPosition(plat::NSTickMarkPosition::below);
}

// The casts drop any fraction, and the upper end is raised to the lower one if needed, so the
// range is never reversed: bounds of 5 and 2 come back as 5 to 5.
ClosedRange<std::int64_t> LabeledIntSlider::valueRange() const {
    const auto& s = *sliders_.front();
    return ClosedRange<std::int64_t>(
        static_cast<std::int64_t>(s.minValue()),
        std::max(static_cast<std::int64_t>(s.minValue()), static_cast<std::int64_t>(s.maxValue())));
}

// Changes bounds only. The label is not rewritten here, so set the range first and the value after
// it.
void LabeledIntSlider::setValueRange(const ClosedRange<std::int64_t>& range) {
    sheet_detail::setIntegerBounds(sliders_, range.lowerBound, range.upperBound);
}

std::int64_t LabeledIntSlider::value() const {
    return sliders_.front()->integerValue();
}

// The label reads the slider, so the slider has to be written first. The delegate is not told.
void LabeledIntSlider::setValue(std::int64_t value) {
    sliders_.front()->setIntegerValue(value);
    uidateLabel();
}

// The suffix is read at each rewrite, so a changed suffix appears the next time this runs.
void LabeledIntSlider::uidateLabel() {
    label_->setStringValue(withSuffix(std::to_string(value()), suffix_));
}

void LabeledIntSlider::report(const plat::NSSlider& sender) {
    // delegate() returns a shared pointer, which keeps the delegate alive for the length of the
    // call.
    if (auto d = delegate())
        d->labeledIntSlider(*this, sender.integerValue());
}

// One slider of doubles -------------------------------------------------------------------------

LabeledDoubleSlider::LabeledDoubleSlider(const plat::CGRect& frame)
    : LabeledSliderControl(frame, 1, false, false) {}

// Only the label text goes through oneDecimal; report hands the delegate the slider's full double.
void LabeledDoubleSlider::uidateLabel() {
    label_->setStringValue(withSuffix(oneDecimal(slider()->doubleValue()), suffix_));
}

void LabeledDoubleSlider::report(const plat::NSSlider& sender) {
    if (auto d = delegate())
        d->labeledDoubleSlider(*this, sender.doubleValue());
}

// Two sliders of integers -----------------------------------------------------------------------

LabeledIntSliderPair::LabeledIntSliderPair(const plat::CGRect& frame)
    : LabeledSliderControl(frame, 2, true, true) {}

// Reading one slider is enough because setValueRange gives both the same bounds. The upper end is
// held at or above the lower one.
ClosedRange<std::int64_t> LabeledIntSliderPair::valueRange() const {
    const auto& s = *sliders_.front();
    return ClosedRange<std::int64_t>(
        static_cast<std::int64_t>(s.minValue()),
        std::max(static_cast<std::int64_t>(s.minValue()), static_cast<std::int64_t>(s.maxValue())));
}

void LabeledIntSliderPair::setValueRange(const ClosedRange<std::int64_t>& range) {
    sheet_detail::setIntegerBounds(sliders_, range.lowerBound, range.upperBound);
}

std::pair<std::int64_t, std::int64_t> LabeledIntSliderPair::value() const {
    return {sliders_[0]->integerValue(), sliders_[1]->integerValue()};
}

// The values are neither compared nor swapped: {8, 3} is stored in that order and shown as "8 /
// 3".
void LabeledIntSliderPair::setValue(std::pair<std::int64_t, std::int64_t> value) {
    sliders_[0]->setIntegerValue(value.first);
    sliders_[1]->setIntegerValue(value.second);
    uidateLabel();
}

void LabeledIntSliderPair::uidateLabel() {
    const auto [a, b] = value();
    // The suffix is added once, after both numbers, and not to each of them.
    label_->setStringValue(withSuffix(std::to_string(a) + " / " + std::to_string(b), suffix_));
}

// Which slider moved is not passed on; the delegate calls value() and gets both.
void LabeledIntSliderPair::report(const plat::NSSlider&) {
    if (auto d = delegate())
        d->labeledIntSliderPair(*this);
}

// Two sliders of doubles ------------------------------------------------------------------------

LabeledDoubleSliderPair::LabeledDoubleSliderPair(const plat::CGRect& frame)
    : LabeledSliderControl(frame, 2, true, true) {}

// Unlike the integer controls this keeps fractions, so bounds of 0.5 and 2.5 come back unchanged.
ClosedRange<double> LabeledDoubleSliderPair::valueRange() const {
    const auto& s = *sliders_.front();
    return ClosedRange<double>(s.minValue(), std::max(s.minValue(), s.maxValue()));
}

// Writes the bounds straight to the sliders, since setIntegerBounds is for whole numbers. Both
// sliders must get the same bounds for valueRange to hold for the pair.
void LabeledDoubleSliderPair::setValueRange(const ClosedRange<double>& range) {
    for (const auto& slider : sliders_)
        slider->setMinValue(range.lowerBound);
    for (const auto& slider : sliders_)
        slider->setMaxValue(range.upperBound);
}

std::pair<double, double> LabeledDoubleSliderPair::value() const {
    return {sliders_[0]->doubleValue(), sliders_[1]->doubleValue()};
}

// Both positions are written before the one label update, so the text is built from the complete
// new pair.
void LabeledDoubleSliderPair::setValue(std::pair<double, double> value) {
    sliders_[0]->setDoubleValue(value.first);
    sliders_[1]->setDoubleValue(value.second);
    uidateLabel();
}

void LabeledDoubleSliderPair::uidateLabel() {
    const auto [a, b] = value();
    // Each number is formatted separately, then joined, then given the suffix. value() still
    // returns the unformatted doubles.
    label_->setStringValue(withSuffix(oneDecimal(a) + " / " + oneDecimal(b), suffix_));
}

void LabeledDoubleSliderPair::report(const plat::NSSlider&) {
    if (auto d = delegate())
        d->labeledDoubleSliderPair(*this);
}

// Three sliders of integers ---------------------------------------------------------------------

LabeledIntSliderTriple::LabeledIntSliderTriple(const plat::CGRect& frame)
    : LabeledSliderControl(frame, 3, true, true) {}

// The first slider stands for all three, which share their bounds.
ClosedRange<std::int64_t> LabeledIntSliderTriple::valueRange() const {
    const auto& s = *sliders_.front();
    return ClosedRange<std::int64_t>(
        static_cast<std::int64_t>(s.minValue()),
        std::max(static_cast<std::int64_t>(s.minValue()), static_cast<std::int64_t>(s.maxValue())));
}

void LabeledIntSliderTriple::setValueRange(const ClosedRange<std::int64_t>& range) {
    sheet_detail::setIntegerBounds(sliders_, range.lowerBound, range.upperBound);
}

// Always three entries, in slider order; the constructor's slider count of 3 makes the fixed
// indexes valid.
std::vector<std::int64_t> LabeledIntSliderTriple::value() const {
    return {sliders_[0]->integerValue(), sliders_[1]->integerValue(), sliders_[2]->integerValue()};
}

// Accepts a vector of any length. {4, 9} sets the first two sliders and leaves the third as it
// was; entries after the third are ignored. The label is rewritten in every case.
void LabeledIntSliderTriple::setValue(const std::vector<std::int64_t>& value) {
    for (std::size_t i = 0; i < sliders_.size() && i < value.size(); ++i)
        sliders_[i]->setIntegerValue(value[i]);
    uidateLabel();
}

void LabeledIntSliderTriple::uidateLabel() {
    // Read once into a local, since value() builds a new vector on each call.
    const auto v = value();
    label_->setStringValue(withSuffix(std::to_string(v[0]) + " / " + std::to_string(v[1]) + " / " +
                                          std::to_string(v[2]),
                                      suffix_));
}

// Called after the label has been rewritten, so the delegate sees the text and the three values in
// agreement.
void LabeledIntSliderTriple::report(const plat::NSSlider&) {
    if (auto d = delegate())
        d->labeledIntSliderTriple(*this);
}

} // namespace floxwyn
