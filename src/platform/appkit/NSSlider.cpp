/*
 * Turns presses, drags and arrow keys into a bounded number and draws the track, marks and knob
 * from it. These inputs work out a candidate value and hand it to userSetValue, which snaps,
 * clamps, stores and repaints, then decides whether the action goes out at once. mouseDown opens a
 * tracking session, without which mouseDragged and mouseUp do nothing. knobCentreX and valueAtX
 * are opposite mappings over the same usable width, so the knob is drawn where the pointer put it.
 * Setters called from code bypass userSetValue and send no action.
 */
#include "platform/appkit/NSSlider.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/appkit/ControlDrawing.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"
#include "platform/runtime/CLocale.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat {

namespace {

// Also sets the grab distance in mouseDown and the width that knobCentreX and valueAtX leave free,
// so drawing and hit testing stay in step.
constexpr CGFloat kKnob = 18;      // the knob's diameter
constexpr CGFloat kTrack = 4;      // the track's thickness
constexpr CGFloat kHeight = 21;    // without tick marks
constexpr CGFloat kTickSpace = 4;  // added for the marks
constexpr CGFloat kTickLength = 4; // one mark
constexpr CGFloat kNaturalWidth = 100;

// Arrow keys as the platform's private-use characters.
const std::string upArrow = "\xEF\x9C\x80";
const std::string downArrow = "\xEF\x9C\x81";
const std::string leftArrow = "\xEF\x9C\x82";
const std::string rightArrow = "\xEF\x9C\x83";

} // namespace

NSSlider::NSSlider(const CGRect& frame)
    : NSControl(frame) {
    setContinuous(true);
    // A slider beside a label takes the room, not the label.
    setContentHuggingPriority(100, NSView::Orientation::horizontal);
}

std::shared_ptr<NSSlider> NSSlider::withValue(double value, double minValue, double maxValue,
                                              const NSObjectRef& target, Selector action) {
    auto slider = std::make_shared<NSSlider>();
    // The bounds go in before the value because each setter clamps at once: 50 in a range of 0 to
    // 100 would be cut to 1 by the default maximum if it came first.
    slider->setMinValue(minValue);
    slider->setMaxValue(maxValue);
    slider->setDoubleValue(value);
    slider->setTarget(target);
    slider->setAction(std::move(action));
    slider->setFrameSize(slider->intrinsicContentSize());
    return slider;
}

double NSSlider::clamped(double value) const {
    // NaN would pass through std::clamp unchanged, so it becomes the minimum, as do both
    // infinities.
    if (!std::isfinite(value)) {
        value = minValue_;
    }
    // std::clamp is undefined for an upper bound below the lower one, a state that setMinValue(10)
    // creates while the maximum is still 1.
    if (maxValue_ < minValue_) {
        return minValue_;
    }
    return std::clamp(value, minValue_, maxValue_);
}

void NSSlider::changed() {
    setNeedsDisplay(true);
}

void NSSlider::setMinValue(double value) {
    minValue_ = value;
    value_ = clamped(value_);
    changed();
}

void NSSlider::setMaxValue(double value) {
    maxValue_ = value;
    value_ = clamped(value_);
    changed();
}

void NSSlider::setDoubleValue(double value) {
    value_ = clamped(value);
    changed();
}

std::int64_t NSSlider::integerValue() const {
    return static_cast<std::int64_t>(std::llround(value_));
}

std::string NSSlider::stringValue() const {
    // Seventeen significant digits are enough to tell any two doubles apart.
    return format("%.17g", value_);
}

void NSSlider::setStringValue(std::string value) {
    char* end = nullptr;
    // The C locale keeps the decimal separator a point. A leading number is enough, so "12abc"
    // gives 12; text without one gives 0, which is then clamped like any other value.
    const double parsed = strtod_l(value.c_str(), &end, cLocale());
    setDoubleValue(end == value.c_str() ? 0.0 : parsed);
}

void NSSlider::setNumberOfTickMarks(std::int64_t count) {
    numberOfTickMarks_ = std::max<std::int64_t>(0, count);
    // The first mark adds to the natural height and removing the last takes it away again, so
    // layout must ask anew.
    invalidateIntrinsicContentSize();
    changed();
}

void NSSlider::setTickMarkPosition(NSTickMarkPosition position) {
    tickMarkPosition_ = position;
    changed();
}

double NSSlider::tickMarkValue(std::int64_t index) const {
    if (index < 0 || index >= numberOfTickMarks_) {
        return 0;
    }
    // A single mark would make the divisor below zero.
    if (numberOfTickMarks_ == 1) {
        return (minValue_ + maxValue_) / 2;
    }
    // Five marks from 0 to 1 divide by 4, so index 1 gives 0.25 and index 4 gives the maximum.
    return minValue_ + (maxValue_ - minValue_) * static_cast<double>(index) /
                           static_cast<double>(numberOfTickMarks_ - 1);
}

double NSSlider::closestTickMarkValueToValue(double value) const {
    if (numberOfTickMarks_ <= 0) {
        return value;
    }
    double best = tickMarkValue(0);
    for (std::int64_t i = 1; i < numberOfTickMarks_; ++i) {
        const double v = tickMarkValue(i);
        // The strict comparison lets the lower index win a tie: 0.125 between marks at 0 and 0.25
        // gives 0.
        if (std::abs(v - value) < std::abs(best - value)) {
            best = v;
        }
    }
    return best;
}

bool NSSlider::userSetValue(double value) {
    if (tickMarkValuesOnly_ && numberOfTickMarks_ > 0) {
        value = closestTickMarkValueToValue(value);
    }
    value = clamped(value);
    if (value == value_) {
        return false;
    }
    value_ = value;
    changed();
    // While the mouse tracks a slider that is not continuous, mouseUp sends the action instead.
    // Key steps and direct calls happen outside tracking and send at once. The value is stored
    // first, so the action's receiver reads the new one.
    if (isContinuous() || !tracking_) {
        sendAction();
    }
    return true;
}

CGSize NSSlider::intrinsicContentSize() const {
    return CGSize(kNaturalWidth, kHeight + (numberOfTickMarks_ > 0 ? kTickSpace : 0));
}

CGFloat NSSlider::knobCentreX(double value) const {
    const CGFloat usable = std::max<CGFloat>(0, bounds().size.width - kKnob);
    const double span = maxValue_ - minValue_;
    // An empty or reversed range puts the knob at the left end and avoids a division by zero. At
    // width 100 the centre travels 82 points, so 0.5 in 0 to 1 lies at 9 + 41 = 50.
    const double fraction = span > 0 ? std::clamp((value - minValue_) / span, 0.0, 1.0) : 0.0;
    return kKnob / 2 + usable * fraction;
}

double NSSlider::valueAtX(CGFloat x) const {
    const CGFloat usable = std::max<CGFloat>(0, bounds().size.width - kKnob);
    if (usable <= 0 || maxValue_ <= minValue_) {
        return minValue_;
    }
    // Undoes knobCentreX: at width 100, x = 50 gives (50 - 9) / 82 = 0.5. Points beyond either end
    // of the travel give the bounds.
    const double fraction = std::clamp((x - kKnob / 2) / usable, 0.0, 1.0);
    return minValue_ + (maxValue_ - minValue_) * fraction;
}

void NSSlider::mouseDown(const NSEvent& event) {
    if (!isEnabled()) {
        return;
    }
    const CGPoint p = convertPointFrom(event.locationInWindow(), nullptr);
    // Both fields must be set before userSetValue runs below: the flag holds back the action of a
    // slider that is not continuous, and the start value lets mouseUp see a change made by the
    // press itself.
    tracking_ = true;
    trackingStart_ = value_;
    const CGFloat knob = knobCentreX(value_);
    if (std::abs(p.x - knob) <= kKnob / 2) {
        // Keeps the knob from jumping under the pointer. Grabbed at 55 with its centre at 50, it
        // stores 5, and a drag to 60 then moves the centre to 55.
        grabOffset_ = p.x - knob;
    } else {
        grabOffset_ = 0;
        userSetValue(valueAtX(p.x));
    }
    setHighlighted(true);
}

void NSSlider::mouseDragged(const NSEvent& event) {
    if (!tracking_) {
        return;
    }
    const CGPoint p = convertPointFrom(event.locationInWindow(), nullptr);
    userSetValue(valueAtX(p.x - grabOffset_));
}

void NSSlider::mouseUp(const NSEvent& event) {
    if (!tracking_) {
        return;
    }
    // Takes in the release position, and must come before the flag is cleared because mouseDragged
    // ignores events outside tracking.
    mouseDragged(event);
    tracking_ = false;
    setHighlighted(false);
    // Compares with the value before the press, so dragging away and back again sends nothing.
    if (!isContinuous() && value_ != trackingStart_) {
        sendAction();
    }
}

void NSSlider::keyDown(const NSEvent& event) {
    const std::string chars = event.charactersIgnoringModifiers().value_or("");
    const bool down = chars == leftArrow || chars == downArrow;
    const bool up = chars == rightArrow || chars == upArrow;
    if (!isEnabled() || (!down && !up)) {
        NSControl::keyDown(event);
        return;
    }
    double target = value_;
    if (tickMarkValuesOnly_ && numberOfTickMarks_ > 0) {
        // The next mark in that direction.
        std::int64_t nearest = 0;
        // The value may lie between marks when code set it, so the step starts from the nearest
        // one: with marks every 0.25, 0.3 counts as 0.25 and a step up gives 0.5.
        for (std::int64_t i = 0; i < numberOfTickMarks_; ++i) {
            if (std::abs(tickMarkValue(i) - value_) < std::abs(tickMarkValue(nearest) - value_)) {
                nearest = i;
            }
        }
        const std::int64_t next =
            std::clamp<std::int64_t>(nearest + (up ? 1 : -1), 0, numberOfTickMarks_ - 1);
        target = tickMarkValue(next);
    } else {
        // May overshoot a bound; userSetValue clamps it, and at the bound itself finds no change
        // and sends nothing.
        target += (up ? 1 : -1) * (maxValue_ - minValue_) / 20;
    }
    userSetValue(target);
}

void NSSlider::draw(const CGRect&) {
    auto context = NSGraphicsContext::current();
    if (!context) {
        return;
    }
    CGContext& c = *context->cgContext();
    const bool flipped = context->isFlipped();
    const auto& p = controls::palette();
    const CGFloat W = bounds().size.width, H = bounds().size.height;
    // Callers give distances from the top edge, and this converts them for a context whose y axis
    // points up: with H = 21, a top of 2 and a height of 4 give y = 15.
    auto place = [&](CGFloat x, CGFloat top, CGFloat w, CGFloat h) {
        return flipped ? CGRect(x, top, w, h) : CGRect(x, H - top - h, w, h);
    };
    const bool ticks = numberOfTickMarks_ > 0;
    const bool ticksAbove = ticks && tickMarkPosition_ == NSTickMarkPosition::above;
    // Centres the track in the height left beside the marks: at H = 25 it lies at 10 with marks
    // below and at 14 with marks above.
    const CGFloat trackCentre =
        std::floor((ticks ? (ticksAbove ? (H + kTickSpace) : (H - kTickSpace)) : H) / 2);
    // Confines the half opacity of a disabled slider and the fill colours to this drawing.
    c.saveGState();
    if (!isEnabled()) {
        c.setAlpha(0.5);
    }
    const CGFloat knobX = knobCentreX(value_);
    const CGRect track = place(kKnob / 2 - kTrack / 2, trackCentre - kTrack / 2,
                               std::max<CGFloat>(0, W - kKnob + kTrack), kTrack);
    controls::fillRoundedRect(c, track, kTrack / 2, p.track);
    controls::strokeRoundedRect(c, track, kTrack / 2, p.boxBorder, 0.5);
    // The accent part ends 2 points past the knob's centre, where the knob drawn later hides its
    // rounded end.
    controls::fillRoundedRect(c,
                              place(kKnob / 2 - kTrack / 2, trackCentre - kTrack / 2,
                                    std::max<CGFloat>(0, knobX - kKnob / 2 + kTrack), kTrack),
                              kTrack / 2, p.accent);
    if (ticks) {
        c.setFillColor(p.boxBorder);
        for (std::int64_t i = 0; i < numberOfTickMarks_; ++i) {
            const CGFloat x = std::floor(knobCentreX(tickMarkValue(i)));
            const CGFloat top = ticksAbove ? trackCentre - kKnob / 2 - 1
                                           : trackCentre + kKnob / 2 - kTickLength + 2;
            c.fill(place(x, top, 1, kTickLength));
        }
    }
    const CGRect knob = place(std::round(knobX - kKnob / 2), trackCentre - kKnob / 2, kKnob, kKnob);
    controls::fillRoundedRect(c, knob, kKnob / 2, isHighlighted() ? p.bezelPressed : p.bezelFill);
    controls::strokeRoundedRect(c, knob, kKnob / 2, p.bezelBorder);
    if (showsFocus()) {
        controls::focusRing(c, knob.insetBy(-2, -2), kKnob / 2 + 2);
    }
    c.restoreGState();
}

} // namespace plat
