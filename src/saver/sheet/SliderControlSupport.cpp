/*
 * Builds and measures the row that slider controls share: one value label followed by its sliders.
 * A control makes the parts with makeValueLabel and makeSlider and hands them to layOutRow, which
 * ties them together with constraints. valueLabelBaseline repeats that layout's arithmetic without
 * running it, so its 1 point inset and the one in layOutRow must change together.
 */
#include "saver/sheet/SliderControlSupport.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "tolvane/layout/TolvaneAutolayout.hpp"
#include "tolvane/layout/ViewTolvane.hpp"

namespace floxwyn::sheet_detail {

std::string oneDecimal(double value) {
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    // The 64 characters must hold the digits, the point and one decimal; a value such as 1e70 does
    // not fit and shows as "?".
    if (error != std::errc())
        return "?";
    return std::string(buffer, end);
}

plat::NSTextFieldRef makeValueLabel(plat::NSTextAlignment alignment) {
    auto label = tz::disableAutoresizingMasks(std::make_shared<plat::NSTextField>());
    label->setUsesSingleLineMode(false);
    label->setLineBreakMode(plat::NSLineBreakMode::byCharWrapping);
    label->setFont(plat::NSFont::systemFont(12));
    label->setBezeled(false);
    label->setEditable(false);
    label->setDrawsBackground(false);
    label->setSelectable(false);
    label->setAlignment(alignment);
    tz::tzbRequireMinWidth(*label, 35);
    return label;
}

plat::NSSliderRef makeSlider() {
    return tz::disableAutoresizingMasks(std::make_shared<plat::NSSlider>());
}

void layOutRow(plat::NSView& control, const plat::NSTextFieldRef& label,
               const std::vector<plat::NSSliderRef>& sliders) {
    tz::Views row{label};
    for (const auto& slider : sliders)
        row.push_back(slider);
    for (const auto& view : row)
        tz::tzbPlaceVertical(control, view, {1, 1});
    tz::tzbPlaceLeft(control, label, 0);
    // With no sliders the last view is the label itself, which then spans the control from edge to
    // edge.
    tz::tzbPlaceRight(control, row.back(), 0);
    tz::tzbAdjacentHorizontally(control, row, 5);
    if (sliders.size() > 1) {
        tz::Views all(sliders.begin(), sliders.end());
        tz::tzbSame(control, tz::LayoutAttribute::width, all);
    }
}

plat::CGFloat valueLabelBaseline(const plat::NSTextField& label,
                                 const std::vector<plat::NSSliderRef>& sliders) {
    // The row is as tall as its tallest part; the label's text sits centred in it.
    const plat::CGFloat own = label.intrinsicContentSize().height;
    plat::CGFloat height = own;
    for (const auto& slider : sliders)
        height = std::max(height, slider->intrinsicContentSize().height);
    // With a label 15 points high and a slider 20 high, the label starts 1 + floor(2.5) = 3 points
    // down, and its own baseline offset is added to that.
    return 1 + std::floor((height - own) / 2) + label.firstBaselineOffsetFromTop();
}

void setIntegerBounds(const std::vector<plat::NSSliderRef>& sliders, std::int64_t lower,
                      std::int64_t upper) {
    if (sliders.empty())
        return;
    for (const auto& slider : sliders)
        slider->setMinValue(static_cast<double>(lower));
    for (const auto& slider : sliders)
        slider->setMaxValue(static_cast<double>(upper));
    // Counted in double, so bounds far apart cannot overflow an integer. Bounds 0 and 10 give 11
    // positions, so the sliders get 11 tick marks and snap to them; 0 and 11 give 12, and the
    // sliders move freely.
    const double count = sliders.front()->maxValue() - sliders.front()->minValue() + 1;
    for (const auto& slider : sliders) {
        if (count <= 11) {
            slider->setNumberOfTickMarks(static_cast<std::int64_t>(count));
            slider->setAllowsTickMarkValuesOnly(true);
        } else {
            slider->setAllowsTickMarkValuesOnly(false);
        }
        slider->invalidateIntrinsicContentSize();
    }
}

} // namespace floxwyn::sheet_detail
