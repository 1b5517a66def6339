/*
 * Checks and describes named scalars, and defines the class's static constants with one macro that
 * takes number and name from the same word, so the two cannot drift apart.
 */
#include "emojis/database/NamedUnicodeScalar.hpp"

#include "platform/runtime/Fatal.hpp"
#include "tolvane/text/CodePointStrings.hpp"

namespace emojis {

NamedUnicodeScalar::NamedUnicodeScalar(std::uint32_t value, std::string name)
    : name_(std::move(name))
    , value_(char32_t(value)) {
    // The excluded range is the UTF-16 surrogates: D7FF and E000 pass, D800 and 110000 stop the
    // program.
    plat::precondition(value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF),
                       "NamedUnicodeScalar: not a Unicode scalar value");
}

std::string NamedUnicodeScalar::description() const {
    return "NamedUnicodeScalar(\"" + name_ + "\", " + tz::radixString(std::uint32_t(value_), 16) +
           ")";
}

// EMOJIS_NAMED(hairRed) defines NamedUnicodeScalar::hairRed with 0x1F9B0 and the name "hairRed".
// The word must exist both in UnicodeScalars and as a static member of the class.
#define EMOJIS_NAMED(NAME)                                                                         \
    const NamedUnicodeScalar NamedUnicodeScalar::NAME(UnicodeScalars::NAME, #NAME);
EMOJIS_NAMED(zeroWidthJoiner)
EMOJIS_NAMED(combiningEnclosingKeycap)
EMOJIS_NAMED(textVariationSelector)
EMOJIS_NAMED(emojiVariationSelector)
EMOJIS_NAMED(skinToneLight)
EMOJIS_NAMED(skinToneMediumLight)
EMOJIS_NAMED(skinToneMedium)
EMOJIS_NAMED(skinToneMediumDark)
EMOJIS_NAMED(skinToneDark)
EMOJIS_NAMED(hairRed)
EMOJIS_NAMED(hairCurly)
EMOJIS_NAMED(hairBold)
EMOJIS_NAMED(hairWhite)
EMOJIS_NAMED(genderFemale)
EMOJIS_NAMED(genderMale)
EMOJIS_NAMED(transgender)
EMOJIS_NAMED(personBoy)
EMOJIS_NAMED(personGirl)
EMOJIS_NAMED(personMan)
EMOJIS_NAMED(personWoman)
EMOJIS_NAMED(personAdult)
#undef EMOJIS_NAMED

} // namespace emojis
