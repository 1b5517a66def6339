/*
 * Creates the "C" locale on first use, keeps it from then on, and ends through fatalError if
 * newlocale fails.
 */
#include "platform/runtime/CLocale.hpp"

#include "platform/runtime/Fatal.hpp"

namespace plat {

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        fatalError("cannot create the C locale");
    return locale;
}

} // namespace plat
