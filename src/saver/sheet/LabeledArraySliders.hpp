/*
 * The sliders hold indexes into a list of entries, and those positions are the only record of the
 * selection; the label is derived from them. A control is built in two steps: the constructor
 * creates the sliders and label, and wire, called by make, attaches them once a shared pointer
 * owns the control. Entries are set next, since they fix the bounds, and then the index, which
 * writes the label. A user movement enters at valueChangedAction, which refreshes the label and
 * then goes through report to a weakly held delegate. Setting an index from code stops at the
 * label.
 */
#pragma once
// Sliders over a short list of titled values: one tick mark per entry, the knob always resting
// on one, the label showing the title of the entry (or of both entries, "a / b"). The entries
// must be given, at least one, before the control shows a value.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/appkit/NSSlider.hpp"
#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/runtime/Coding.hpp"
#include "platform/runtime/Fatal.hpp"
#include "saver/settings/SettingsLine.hpp"
#include "saver/sheet/SliderControlSupport.hpp"
#include "tolvane/layout/ViewTolvane.hpp"

namespace floxwyn {

// Both pass the control as a plain view.
class LabeledArraySliderDelegate {
public:
    virtual ~LabeledArraySliderDelegate() = default;
    // The delegate receives a position in the entry list, not the entry's value, and looks the
    // value up itself. For example, 2 means the third entry.
    virtual void labeledArraySlider(plat::NSView& sender, std::int64_t didChangeIndexTo) = 0;
};
class LabeledArraySliderPairDelegate {
public:
    virtual ~LabeledArraySliderPairDelegate() = default;
    // Both indexes arrive whichever slider moved. They are in slider order and not sorted, so the
    // first can be larger than the second.
    virtual void
    labeledArraySliderPair(plat::NSView& sender,
                           std::pair<std::int64_t, std::int64_t> didChangeIndexesTo) = 0;
};

namespace sheet_detail {

// The shape both share; count is 1 or 2.
class ArraySliderBase : public plat::NSView {
public:
    // Decoding is unsupported. The zero frame only satisfies the base class until the fatal error
    // is reached.
    explicit ArraySliderBase(plat::Decoder&)
        : plat::NSView(plat::CGRect::zero) {
        plat::fatalError("init(coder:) has not been implemented");
    }
    // Takes the baseline from the value label, so a layout that aligns first baselines lines up
    // with the text shown here.
    plat::CGFloat firstBaselineOffsetFromTop() const override {
        return valueLabelBaseline(*label_, sliders_);
    }
    // Lies with the derived classes because they hold the entries. The base constructor must not
    // call it, since the derived part does not exist yet at that point.
    virtual void uidateLabel() = 0;
    // The label is rewritten before the report, so a delegate that looks at the control finds it
    // up to date. A null sender refreshes the label and reports nothing.
    void valueChangedAction(const std::shared_ptr<plat::NSSlider>& sender) {
        uidateLabel();
        if (sender)
            report(*sender);
    }
    // For tests.
    const std::vector<plat::NSSliderRef>& sliders() const { return sliders_; }
    const plat::NSTextFieldRef& valueLabel() const { return label_; }

protected:
    // Creates the parts without attaching them: the target set in wire needs shared_from_this,
    // which has no owner while a constructor runs.
    ArraySliderBase(const plat::CGRect& frame, std::size_t count)
        : plat::NSView(frame) {
        for (std::size_t i = 0; i < count; ++i) {
            auto slider = makeSlider();
            slider->setTickMarkPosition(plat::NSTickMarkPosition::below);
            // Works together with configure, which puts the tick marks on whole numbers, so that
            // integerValue is an exact index.
            slider->setAllowsTickMarkValuesOnly(true);
            // 1000 is AppKit's required priority: layout may not squeeze the slider below its
            // natural height.
            slider->setContentCompressionResistancePriority(1000,
                                                            plat::NSView::Orientation::vertical);
            sliders_.push_back(std::move(slider));
        }
        label_ = makeValueLabel(count > 1 ? plat::NSTextAlignment::center
                                          : plat::NSTextAlignment::right);
        // A fixed width keeps the two sliders in place while titles of different lengths come and
        // go.
        if (count > 1)
            tz::tzbConstrainWidth(*label_, 75);
    }
    void wire() {
        // The tree needs the control owned.
        addSubview(label_);
        // The sliders join the tree before layOutRow, because constraints between views need a
        // common ancestor.
        for (const auto& slider : sliders_)
            addSubview(slider);
        layOutRow(*this, label_, sliders_);
        for (const auto& slider : sliders_) {
            // Every slider has the same target and action; the sender tells them apart.
            slider->setTarget(shared_from_this());
            slider->setAction(plat::Selector("valueChangedActionWithSender:",
                                             &ArraySliderBase::valueChangedAction));
        }
    }
    // Makes slider values equal to entry indexes. Four entries give bounds 0 to 3 with four tick
    // marks, exactly 1 apart. A pair's two sliders get the same bounds, as they share one list.
    void configure(std::size_t entries) {
        for (const auto& slider : sliders_) {
            slider->setMinValue(0);
            // The cast comes before the subtraction so that the arithmetic is done in double and
            // not in the unsigned size type.
            slider->setMaxValue(static_cast<double>(entries) - 1);
            slider->setNumberOfTickMarks(static_cast<std::int64_t>(entries));
        }
    }
    // Called from valueChangedAction alone, which is why changes made by code do not reach the
    // delegate.
    virtual void report(const plat::NSSlider& sender) = 0;

    // Filled by the constructor and not resized afterwards; the derived classes index it without
    // checking.
    std::vector<plat::NSSliderRef> sliders_;
    plat::NSTextFieldRef label_;
};

} // namespace sheet_detail

template <class T>
class LabeledArraySlider final : public sheet_detail::ArraySliderBase {
public:
    // Public so that make_shared can call it. A control built this way directly has no subviews,
    // layout or action until wire has run.
    explicit LabeledArraySlider(const plat::CGRect& frame)
        : ArraySliderBase(frame, 1) {}
    explicit LabeledArraySlider(plat::Decoder& coder)
        : ArraySliderBase(coder) {}
    static std::shared_ptr<LabeledArraySlider>
    make(const plat::CGRect& frame = plat::CGRect::zero) {
        auto control = std::make_shared<LabeledArraySlider>(frame);
        control->wire();
        return control;
    }

    std::shared_ptr<LabeledArraySliderDelegate> delegate() const { return delegate_.lock(); }
    // Held weakly: the control does not keep its delegate alive, and a delegate may own the
    // control without forming a cycle.
    void setDelegate(const std::shared_ptr<LabeledArraySliderDelegate>& d) { delegate_ = d; }
    const std::vector<SliderElement<T>>& elements() const { return elements_; }
    // Changes the bounds but not the label, so a call to setSelectedElementIndex should follow to
    // show a title from the new list.
    void setElements(std::vector<SliderElement<T>> elements) {
        elements_ = std::move(elements);
        configure(elements_.size());
    }
    std::int64_t selectedElementIndex() const { return sliders_.front()->integerValue(); }
    // The slider is written first because the label is built by reading the position back from it.
    void setSelectedElementIndex(std::int64_t index) {
        sliders_.front()->setIntegerValue(index);
        uidateLabel();
    }
    void uidateLabel() override { label_->setStringValue(titleAt(selectedElementIndex())); }

private:
    // Stops the program on an index outside the list instead of reading past its end. With an
    // empty list even index 0 fails, hence the rule that entries come first.
    const std::string& titleAt(std::int64_t index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= elements_.size())
            plat::fatalError("LabeledArraySlider: no entry at the slider's position");
        return elements_[static_cast<std::size_t>(index)].title;
    }
    void report(const plat::NSSlider& sender) override {
        // The lock gives null when no delegate was set or it has been destroyed; the movement then
        // changes only the label.
        if (auto d = delegate())
            d->labeledArraySlider(*this, sender.integerValue());
    }
    std::weak_ptr<LabeledArraySliderDelegate> delegate_;
    std::vector<SliderElement<T>> elements_;
};

// Two positions in one shared list. Neither slider limits the other, so equal or reversed
// selections are possible.
template <class T>
class LabeledArraySliderPair final : public sheet_detail::ArraySliderBase {
public:
    explicit LabeledArraySliderPair(const plat::CGRect& frame)
        : ArraySliderBase(frame, 2) {}
    explicit LabeledArraySliderPair(plat::Decoder& coder)
        : ArraySliderBase(coder) {}
    static std::shared_ptr<LabeledArraySliderPair>
    make(const plat::CGRect& frame = plat::CGRect::zero) {
        auto control = std::make_shared<LabeledArraySliderPair>(frame);
        control->wire();
        return control;
    }

    std::shared_ptr<LabeledArraySliderPairDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<LabeledArraySliderPairDelegate>& d) { delegate_ = d; }
    const std::vector<SliderElement<T>>& elements() const { return elements_; }
    void setElements(std::vector<SliderElement<T>> elements) {
        elements_ = std::move(elements);
        configure(elements_.size());
    }
    std::pair<std::int64_t, std::int64_t> selectedElementIndexes() const {
        return {sliders_[0]->integerValue(), sliders_[1]->integerValue()};
    }
    // Both sliders are set before the label is rewritten, so it does not show a mix of old and new
    // titles.
    void setSelectedElementIndexes(std::pair<std::int64_t, std::int64_t> indexes) {
        sliders_[0]->setIntegerValue(indexes.first);
        sliders_[1]->setIntegerValue(indexes.second);
        uidateLabel();
    }
    // The sliders' positions, for the page.
    const plat::NSSliderRef& slider0() const { return sliders_[0]; }
    const plat::NSSliderRef& slider1() const { return sliders_[1]; }
    void uidateLabel() override {
        // With entries titled "Low" and "High" and positions 1 and 0, the label reads "High /
        // Low".
        const auto [a, b] = selectedElementIndexes();
        label_->setStringValue(titleAt(a) + " / " + titleAt(b));
    }

private:
    const std::string& titleAt(std::int64_t index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= elements_.size())
            plat::fatalError("LabeledArraySliderPair: no entry at the slider's position");
        return elements_[static_cast<std::size_t>(index)].title;
    }
    // The sender is ignored because the delegate is given both positions, read afresh from the
    // sliders.
    void report(const plat::NSSlider&) override {
        if (auto d = delegate())
            d->labeledArraySliderPair(*this, selectedElementIndexes());
    }
    std::weak_ptr<LabeledArraySliderPairDelegate> delegate_;
    std::vector<SliderElement<T>> elements_;
};

} // namespace floxwyn
