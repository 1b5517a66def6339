#pragma once
// Horizontal linear sliders: a track between a minimum and a maximum value and a round knob at
// the current value, with optional tick marks below (or above) the track.
//
// - New sliders run from 0 to 1 at 0, continuous, without tick marks.
// - The value is a double kept within the bounds: setting the value, the minimum or the maximum
//   clamps it (a maximum below the minimum leaves the value at the minimum). Setting it from
//   code never snaps to a tick mark and sends nothing.
// - integerValue rounds the value to the nearest whole number (halves away from zero), so an
//   integer slider without snapping shows the whole number nearest the knob.
// - Tick marks: n marks spread evenly from the minimum to the maximum (one mark sits in the
//   middle). With allowsTickMarkValuesOnly and at least one mark, every value the user chooses
//   snaps to the closest mark.
// - The user: a press on the knob drags it, a press on the track moves the knob there and drags
//   on. A continuous slider sends its action on every change of the value while it tracks; a
//   slider that is not continuous sends it once at the release when the value changed. An
//   unchanged value sends nothing.
// - Keys: the left and down arrows step the value down, the right and up arrows up, by one
//   tick mark when the slider snaps, else by a twentieth of the range; each step that changes
//   the value sends the action. Sliders take the focus (key-view loop) and show a focus ring.
// - intrinsicContentSize: 100 points wide, hugged horizontally only at priority 100, so that
//   a slider stretches before the views beside it; 21 points tall, 25 with tick marks.

#include <cstdint>
#include <memory>

#include "platform/appkit/NSControl.hpp"

namespace plat {

enum class NSTickMarkPosition { below = 0, above = 1 };

class NSSlider : public NSControl {
public:
    explicit NSSlider(const CGRect& frame = CGRect::zero);
    // NSSlider(value:minValue:maxValue:target:action:)
    static std::shared_ptr<NSSlider> withValue(double value, double minValue, double maxValue,
                                               const NSObjectRef& target, Selector action);

    double minValue() const { return minValue_; }
    void setMinValue(double value);
    double maxValue() const { return maxValue_; }
    void setMaxValue(double value);

    // These hide NSControl's string-based readers: a slider's value is its number.
    double doubleValue() const { return value_; }
    void setDoubleValue(double value);
    float floatValue() const { return static_cast<float>(value_); }
    std::int64_t integerValue() const;
    std::int32_t intValue() const { return static_cast<std::int32_t>(integerValue()); }
    void setIntegerValue(std::int64_t value) { setDoubleValue(static_cast<double>(value)); }
    std::string stringValue() const override;
    void setStringValue(std::string value) override;

    std::int64_t numberOfTickMarks() const { return numberOfTickMarks_; }
    void setNumberOfTickMarks(std::int64_t count);
    NSTickMarkPosition tickMarkPosition() const { return tickMarkPosition_; }
    void setTickMarkPosition(NSTickMarkPosition position);
    bool allowsTickMarkValuesOnly() const { return tickMarkValuesOnly_; }
    void setAllowsTickMarkValuesOnly(bool on) { tickMarkValuesOnly_ = on; }
    // The value of mark i (0 for an index outside the marks).
    double tickMarkValue(std::int64_t index) const;
    // The value itself when there are no marks.
    double closestTickMarkValueToValue(double value) const;

    // For tests and the keyboard: the value the user chose (snapped, clamped), with the action
    // when it changed; answers whether it changed.
    bool userSetValue(double value);

    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override { return isEnabled(); }
    CGSize intrinsicContentSize() const override;
    // Where the knob's centre lies for a value, in the slider's coordinates.
    CGFloat knobCentreX(double value) const;

    void mouseDown(const NSEvent& event) override;
    void mouseDragged(const NSEvent& event) override;
    void mouseUp(const NSEvent& event) override;
    void keyDown(const NSEvent& event) override;
    void draw(const CGRect& dirtyRect) override;

private:
    double valueAtX(CGFloat x) const;
    double clamped(double value) const;
    void changed();

    double minValue_ = 0;
    double maxValue_ = 1;
    double value_ = 0;
    std::int64_t numberOfTickMarks_ = 0;
    NSTickMarkPosition tickMarkPosition_ = NSTickMarkPosition::below;
    bool tickMarkValuesOnly_ = false;
    bool tracking_ = false;
    double trackingStart_ = 0;
    CGFloat grabOffset_ = 0;
};

using NSSliderRef = std::shared_ptr<NSSlider>;

} // namespace plat
