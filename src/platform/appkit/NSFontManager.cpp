/*
 * Resizes fonts through a single stateless manager that is built on the first call to shared().
 */
#include "platform/appkit/NSFontManager.hpp"

namespace plat {

NSFontManager& NSFontManager::shared() {
    static NSFontManager manager;
    return manager;
}

NSFontRef NSFontManager::convert(const NSFontRef& font, CGFloat toSize) const {
    return font ? font->withSize(toSize) : NSFont::systemFont(toSize);
}

} // namespace plat
