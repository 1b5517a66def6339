#pragma once
// Half-open (lower..<upper) and closed (lower...upper) ranges of ordered bounds. Both need
// lower <= upper; a half-open range is empty when the bounds are equal, a closed one never is.

#include "tolvane/system/Fatal.hpp"
#include "tolvane/values/TextForm.hpp"

#include <string>

namespace tz {

template <class Bound>
struct Range {
    Bound lower{};
    Bound upper{};

    Range() = default;
    Range(Bound lowerBound, Bound upperBound)
        : lower(lowerBound)
        , upper(upperBound) {
        precondition(!(upper < lower), "Range requires lowerBound <= upperBound");
    }

    bool isEmpty() const { return !(lower < upper); }
    bool contains(const Bound& value) const { return !(value < lower) && value < upper; }
    std::string description() const { return textForm(lower) + "..<" + textForm(upper); }

    friend bool operator==(const Range&, const Range&) = default;
};

template <class Bound>
struct ClosedRange {
    Bound lower{};
    Bound upper{};

    ClosedRange() = default;
    ClosedRange(Bound lowerBound, Bound upperBound)
        : lower(lowerBound)
        , upper(upperBound) {
        precondition(!(upper < lower), "Range requires lowerBound <= upperBound");
    }

    bool contains(const Bound& value) const { return !(value < lower) && !(upper < value); }
    std::string description() const { return textForm(lower) + "..." + textForm(upper); }

    friend bool operator==(const ClosedRange&, const ClosedRange&) = default;
};

} // namespace tz
