/*
 * Builds a ratio from a size or from a bare number, sorts it by comparison with 1 and prints it
 * with three decimals.
 */
#include "tolvane/values/TzImageAspectRatio.hpp"

#include "platform/runtime/TextForms.hpp"

namespace tz {

std::string describe(TzImageAspect aspect) {
    switch (aspect) {
    case TzImageAspect::vertical:
        return "vertical";
    case TzImageAspect::square:
        return "square";
    case TzImageAspect::horizontal:
        return "horizontal";
    }
    return "horizontal";
}

TzImageAspectRatio TzImageAspectRatio::fromSize(plat::CGSize size) {
    return TzImageAspectRatio(size, size.width / size.height);
}

TzImageAspectRatio TzImageAspectRatio::fromRatio(double ratio) {
    plat::CGSize size{0, 0};
    // Not-a-number fails this test as well, so it keeps the empty size while the ratio is still
    // stored as given.
    if (ratio > 0)
        size = plat::CGSize{ratio * 100, 100};
    return TzImageAspectRatio(size, ratio);
}

TzImageAspect TzImageAspectRatio::aspect() const {
    // No tolerance is applied: 0.9999 is vertical although description prints it as 1.000.
    if (value_ == 1.0)
        return TzImageAspect::square;
    if (value_ < 1.0)
        return TzImageAspect::vertical;
    return TzImageAspect::horizontal;
}

std::string TzImageAspectRatio::description() const {
    return plat::format("TzImageAspectRatio(%.3f, ", value_) + describe(aspect()) + ")";
}

} // namespace tz
