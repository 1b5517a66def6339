/*
 * Builds a two-column title as one attributed string whose two parts share the same font and
 * paragraph style.
 */
#include "saver/settings/AttributedStringWith.hpp"

#include <string>

namespace floxwyn {

plat::NSMutableAttributedString attributedStringWith(std::string_view a, double tabAt,
                                                     std::string_view b,
                                                     const plat::NSFontRef& font) {
    plat::NSParagraphStyle style;
    style.firstLineHeadIndent = 0.1;
    style.tabStops = {plat::NSTextTab{plat::NSTextAlignment::left, tabAt, {}}};
    plat::NSTextAttributes attributes;
    attributes.font = font ? font : plat::NSFont::menuFont(14);
    attributes.paragraphStyle = style;
    plat::NSMutableAttributedString result(std::string(a), attributes);
    // The tab travels with the second text and carries the same attributes, so the stop at tabAt
    // applies to it.
    result.append(plat::NSAttributedString("\t" + std::string(b), attributes));
    return result;
}

} // namespace floxwyn
