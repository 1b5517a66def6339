/*
 * Defines the shared brand constants, the themed FeskCode factory and the ordering of brands by
 * name.
 */
#include "emojis/database/Brand.hpp"

#include "platform/runtime/Unicode.hpp"

namespace emojis {

// The name is the macro argument's own spelling. Each brand is built on the first call and lives
// until the program ends, so the returned reference can be kept.
#define EMOJIS_BRAND(NAME)                                                                         \
    const Brand& Brand::NAME() {                                                                   \
        static const Brand brand(#NAME);                                                           \
        return brand;                                                                              \
    }
EMOJIS_BRAND(Apple)
EMOJIS_BRAND(AppleFiles)
EMOJIS_BRAND(OpenMoji)
EMOJIS_BRAND(JoyPixels)
EMOJIS_BRAND(Twemoji)
EMOJIS_BRAND(NotoEmoji)
EMOJIS_BRAND(FeskCode)
EMOJIS_BRAND(FeskCodeBlue)
EMOJIS_BRAND(Vospel)
#undef EMOJIS_BRAND

Brand Brand::FeskCode(std::string_view theme) {
    // FeskCode("Blue") gives a brand equal to FeskCodeBlue().
    return Brand("FeskCode" + std::string(theme));
}

std::strong_ordering operator<=>(const Brand& a, const Brand& b) {
    return plat::unicode::canonicalCompare(a.name_, b.name_);
}

} // namespace emojis
