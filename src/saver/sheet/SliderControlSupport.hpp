#pragma once
// What the labelled controls of the settings page share: the value label, the number texts
// and the row of a label and its sliders.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/NSSlider.hpp"
#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/runtime/Fatal.hpp"

namespace floxwyn {

// lower...upper; forming one with upper below lower stops the program.
template <class T>
struct ClosedRange {
    T lowerBound;
    T upperBound;

    ClosedRange(T lower, T upper)
        : lowerBound(lower)
        , upperBound(upper) {
        if (upper < lower)
            plat::fatalError("Range requires lowerBound <= upperBound");
    }
    friend bool operator==(const ClosedRange&, const ClosedRange&) = default;
};

} // namespace floxwyn

namespace floxwyn::sheet_detail {

// "%.1f" of the C locale, whatever LC_NUMERIC says.
std::string oneDecimal(double value);

// A value label: several lines, broken by characters, system font 12, no bezel, no background,
// neither editable nor selectable, at least 35 points wide.
plat::NSTextFieldRef makeValueLabel(plat::NSTextAlignment alignment);

// A plain slider placed by constraints.
plat::NSSliderRef makeSlider();

// A label followed by its sliders, 5 points apart, each 1 point inside the top and bottom, the
// label at the left edge and the last slider at the right edge; the sliders equally wide.
void layOutRow(plat::NSView& control, const plat::NSTextFieldRef& label,
               const std::vector<plat::NSSliderRef>& sliders);

// The first baseline of a label laid out by layOutRow beside sliders of their intrinsic height.
plat::CGFloat valueLabelBaseline(const plat::NSTextField& label,
                                 const std::vector<plat::NSSliderRef>& sliders);

// Bounds of integer sliders: the count of positions decides whether they snap.
void setIntegerBounds(const std::vector<plat::NSSliderRef>& sliders, std::int64_t lower,
                      std::int64_t upper);

inline std::string withSuffix(std::string text, const std::optional<std::string>& suffix) {
    return suffix ? text + *suffix : text;
}

} // namespace floxwyn::sheet_detail
