#pragma once
// The two-column titles of the bag and drama lists: the first text, a tab, the second text.

#include <string_view>

#include "platform/graphics/NSFont.hpp"
#include "platform/graphics/NSText.hpp"

namespace floxwyn {

// Both texts in the font (the menu font of size 14 when none is given) with a paragraph style
// of one left tab stop at tabAt points and a first-line head indent of 0.1 points.
plat::NSMutableAttributedString attributedStringWith(std::string_view a, double tabAt,
                                                     std::string_view b,
                                                     const plat::NSFontRef& font = nullptr);

} // namespace floxwyn
