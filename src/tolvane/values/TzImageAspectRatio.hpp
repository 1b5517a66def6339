#pragma once
// The width-to-height ratio of an image and whether it is vertical, square (exactly 1) or
// horizontal (which includes a not-a-number ratio). Ratios compare and hash by value only.

#include "platform/runtime/Geometry.hpp"

#include <compare>
#include <cstddef>
#include <functional>
#include <string>

namespace tz {

enum class TzImageAspect { vertical, square, horizontal };

std::string describe(TzImageAspect aspect);

class TzImageAspectRatio {
public:
    // width / height, unchecked: a height of 0 gives an infinite or not-a-number ratio.
    static TzImageAspectRatio fromSize(plat::CGSize size);
    // For a ratio above 0 the source size is (ratio × 100, 100); otherwise (0, 0).
    static TzImageAspectRatio fromRatio(double ratio);

    plat::CGSize sourceSize() const { return sourceSize_; }
    double value() const { return value_; }
    double valueAsCGFloat() const { return value_; }
    TzImageAspect aspect() const;

    bool moreVerticalThan(const TzImageAspectRatio& other) const { return value_ < other.value_; }
    bool moreHorizontalThan(const TzImageAspectRatio& other) const { return value_ > other.value_; }
    double widthForHeight(double height) const { return height * value_; }
    double heightForWidth(double width) const { return width / value_; }

    // "TzImageAspectRatio(1.778, horizontal)"
    std::string description() const;

    friend bool operator==(const TzImageAspectRatio& a, const TzImageAspectRatio& b) {
        return a.value_ == b.value_;
    }
    friend std::partial_ordering operator<=>(const TzImageAspectRatio& a,
                                             const TzImageAspectRatio& b) {
        return a.value_ <=> b.value_;
    }

private:
    TzImageAspectRatio(plat::CGSize sourceSize, double value)
        : sourceSize_(sourceSize)
        , value_(value) {}

    plat::CGSize sourceSize_;
    double value_;
};

} // namespace tz

template <>
struct std::hash<tz::TzImageAspectRatio> {
    std::size_t operator()(const tz::TzImageAspectRatio& ratio) const noexcept {
        // 0 and -0 are equal, so they must hash alike.
        const double value = ratio.value() == 0 ? 0.0 : ratio.value();
        return std::hash<double>{}(value);
    }
};
