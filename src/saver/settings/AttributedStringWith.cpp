#include "saver/settings/AttributedStringWith.hpp"

#include <string>

namespace floxwyn {

plat::NSMutableAttributedString attributedStringWith(std::string_view a, double, std::string_view b,
                                                     const plat::NSFontRef& font) {
    plat::NSParagraphStyle style;
    style.alignment = plat::NSTextAlignment::left;
    plat::NSTextAttributes attributes;
    // The menu font is the system font here.
    attributes.font = font ? font : plat::NSFont::systemFont(14);
    attributes.paragraphStyle = style;
    plat::NSMutableAttributedString result(std::string(a), attributes);
    result.append(plat::NSAttributedString("\t" + std::string(b), attributes));
    return result;
}

} // namespace floxwyn
