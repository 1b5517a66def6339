#pragma once
// Progress indicators, the bar style: a determinate bar shows where the value lies between the
// minimum and the maximum (clamped to them) as the filled part of a rounded track; an
// indeterminate one shows the track only. Natural height 20 points (the regular control
// size), no natural width.

#include "platform/appkit/NSView.hpp"

namespace plat {

class NSProgressIndicator : public NSView {
public:
    explicit NSProgressIndicator(const CGRect& frame = CGRect::zero)
        : NSView(frame) {}

    bool isIndeterminate() const { return indeterminate_; }
    void setIndeterminate(bool on);
    bool isBezeled() const { return bezeled_; }
    void setBezeled(bool on);
    double doubleValue() const { return value_; }
    void setDoubleValue(double value);
    double minValue() const { return minValue_; }
    void setMinValue(double value);
    double maxValue() const { return maxValue_; }
    void setMaxValue(double value);
    // The filled share of the track, 0 to 1; 0 when indeterminate or the range is empty.
    double filledFraction() const;

    CGSize intrinsicContentSize() const override;
    void draw(const CGRect& dirtyRect) override;

private:
    bool indeterminate_ = true;
    bool bezeled_ = true;
    double value_ = 0;
    double minValue_ = 0;
    double maxValue_ = 100;
};

} // namespace plat
