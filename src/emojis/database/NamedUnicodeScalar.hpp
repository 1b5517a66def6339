/*
 * Gives scalars in two forms: compile-time constants, and objects that pair a value with its name.
 * The objects take their numbers from the constants, so a new named scalar needs a constant, a
 * declaration in the class and a definition in the source file. The heart, the kiss and the
 * handshake are plain constants only.
 */
#pragma once
// The single scalars emoji sequences are assembled from, as constants and as named values.

#include <cstdint>
#include <string>

namespace emojis {

// Constants of the scalar type.
namespace UnicodeScalars {
// Joins its neighbours into one emoji: 1F468 200D 1F9B0 is a man with red hair.
inline constexpr char32_t zeroWidthJoiner = 0x200D;
// Comes last in a keycap: 31 FE0F 20E3 is the key "1".
inline constexpr char32_t combiningEnclosingKeycap = 0x20E3;
// The two selectors act on the scalar before them: 2764 FE0E asks for a text heart, 2764 FE0F for
// a coloured one.
inline constexpr char32_t textVariationSelector = 0xFE0E;
inline constexpr char32_t emojiVariationSelector = 0xFE0F;
// The five tones are consecutive values, light to dark, and a tone directly follows the scalar it
// colours, without a joiner.
inline constexpr char32_t skinToneLight = 0x1F3FB;
inline constexpr char32_t skinToneMediumLight = 0x1F3FC;
inline constexpr char32_t skinToneMedium = 0x1F3FD;
inline constexpr char32_t skinToneMediumDark = 0x1F3FE;
inline constexpr char32_t skinToneDark = 0x1F3FF;
inline constexpr char32_t hairRed = 0x1F9B0;
inline constexpr char32_t hairCurly = 0x1F9B1;
inline constexpr char32_t hairBold = 0x1F9B2;
inline constexpr char32_t hairWhite = 0x1F9B3;
// As parts of a sequence the signs follow a joiner: 1F3C3 200D 2642 FE0F is a man running.
inline constexpr char32_t genderFemale = 0x2640;
inline constexpr char32_t genderMale = 0x2642;
inline constexpr char32_t transgender = 0x26A7;
inline constexpr char32_t personBoy = 0x1F466;
inline constexpr char32_t personGirl = 0x1F467;
inline constexpr char32_t personMan = 0x1F468;
inline constexpr char32_t personWoman = 0x1F469;
inline constexpr char32_t personAdult = 0x1F9D1;
// These stand between two people, with joiners around them: 1F9D1 200D 1F91D 200D 1F9D1 is two
// people holding hands.
inline constexpr char32_t heart = 0x2764;
inline constexpr char32_t kiss = 0x1F48B;
inline constexpr char32_t handshake = 0x1F91D;
} // namespace UnicodeScalars

class NamedUnicodeScalar {
public:
    // value must be a Unicode scalar value; anything else stops the program.
    NamedUnicodeScalar(std::uint32_t value, std::string name);

    const std::string& name() const { return name_; }
    char32_t value() const { return value_; }
    std::string description() const;

    // Compares name and value, so one scalar under two names gives unequal objects.
    friend bool operator==(const NamedUnicodeScalar&, const NamedUnicodeScalar&) = default;

    // These objects are built at program start, in no fixed order relative to statics of other
    // source files; an initialiser there should use the UnicodeScalars constants, which need no
    // construction.
    static const NamedUnicodeScalar zeroWidthJoiner;
    static const NamedUnicodeScalar combiningEnclosingKeycap;
    static const NamedUnicodeScalar textVariationSelector;
    static const NamedUnicodeScalar emojiVariationSelector;
    static const NamedUnicodeScalar skinToneLight;
    static const NamedUnicodeScalar skinToneMediumLight;
    static const NamedUnicodeScalar skinToneMedium;
    static const NamedUnicodeScalar skinToneMediumDark;
    static const NamedUnicodeScalar skinToneDark;
    static const NamedUnicodeScalar hairRed;
    static const NamedUnicodeScalar hairCurly;
    static const NamedUnicodeScalar hairBold;
    static const NamedUnicodeScalar hairWhite;
    static const NamedUnicodeScalar genderFemale;
    static const NamedUnicodeScalar genderMale;
    static const NamedUnicodeScalar transgender;
    static const NamedUnicodeScalar personBoy;
    static const NamedUnicodeScalar personGirl;
    static const NamedUnicodeScalar personMan;
    static const NamedUnicodeScalar personWoman;
    static const NamedUnicodeScalar personAdult;

private:
    std::string name_;
    char32_t value_;
};

} // namespace emojis
