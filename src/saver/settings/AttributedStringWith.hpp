#pragma once
// The two-column titles of the bag and drama lists: the first text, a tab, the second text.

#include <string_view>

#include "platform/graphics/NSFont.hpp"
#include "platform/graphics/NSText.hpp"

namespace floxwyn {

// Both texts in the font (the menu font of size 14 when none is given) with a paragraph style
// of one left tab stop at tabAt points.
//
// The platform's text layer has no tab stops or head indents yet: the style carries what it can
// (left alignment) and the tab stays in the text, so the columns line up once the layer lays
// out tabs.
plat::NSMutableAttributedString attributedStringWith(std::string_view a, double tabAt,
                                                     std::string_view b,
                                                     const plat::NSFontRef& font = nullptr);

} // namespace floxwyn
