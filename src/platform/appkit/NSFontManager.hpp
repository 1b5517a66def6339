#pragma once
// The font manager, as far as views use it: the same font at another size.

#include <memory>

#include "platform/graphics/NSFont.hpp"

namespace plat {

class NSFontManager final {
public:
    static NSFontManager& shared();
    // convert(_:toSize:); a null font gives the system font of that size.
    NSFontRef convert(const NSFontRef& font, CGFloat toSize) const;
};

} // namespace plat
