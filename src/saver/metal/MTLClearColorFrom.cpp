/*
 * Reads the components only once the colour model is known to be RGB, and answers any other model
 * with a fixed colour.
 */
#include "saver/metal/MTLClearColorFrom.hpp"

namespace floxwyn {

plat::MTLClearColor MTLClearColor::from(const plat::NSColor& color) {
    if (color.colorSpaceModel() != plat::CGColorSpaceModel::rgb) {
        return plat::MTLClearColor{1, 0, 0, 1};
    }
    plat::CGFloat r = 0;
    plat::CGFloat g = 0;
    plat::CGFloat b = 0;
    plat::CGFloat a = 0;
    color.getRed(&r, &g, &b, &a);
    return plat::MTLClearColor{r, g, b, a};
}

} // namespace floxwyn
