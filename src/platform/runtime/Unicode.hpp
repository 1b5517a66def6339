#pragma once
// Text in user-perceived terms, over ICU. Text is UTF-8; invalid bytes are treated as U+FFFD.
//
// - A character is an extended grapheme cluster (an emoji ZWJ sequence, a flag, a base with
//   its combining marks each count as one).
// - Two texts are equal when they are canonically equivalent; they order by the Unicode
//   scalar values of their composed (NFC) forms; the hash is that of the composed form, so
//   equal texts hash alike.
// - Casing is the full, locale-independent mapping ("ß" upper-cases to "SS").

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat::unicode {

// User-perceived characters.
std::size_t characterCount(std::string_view text);
std::vector<std::string> characters(std::string_view text);
// Byte offsets of the start of every character, followed by text.size().
std::vector<std::size_t> characterBoundaries(std::string_view text);
// The first n characters (all when n exceeds the count), and the rest after them.
std::string prefixCharacters(std::string_view text, std::size_t n);
std::string dropFirstCharacters(std::string_view text, std::size_t n);

// Scalars.
std::vector<char32_t> scalars(std::string_view text);
std::string fromScalars(const std::vector<char32_t>& scalars);
std::string fromScalar(char32_t scalar); // a surrogate or a value past U+10FFFF gives U+FFFD
bool isValidUtf8(std::string_view bytes);
// Replaces every invalid sequence with U+FFFD.
std::string repairUtf8(std::string_view bytes);

// Decoding of bytes into text. Strict decodings give nothing on any invalid byte.
std::optional<std::string> decodeUtf8(std::span<const std::uint8_t> bytes);
std::optional<std::string> decodeAscii(std::span<const std::uint8_t> bytes);
std::string decodeLatin1(std::span<const std::uint8_t> bytes); // every byte is a character
// Mac OS Roman, every byte a character (0xDB is the euro sign, 0xF0 U+F8FF).
std::string decodeMacRoman(std::span<const std::uint8_t> bytes);
// UTF-16 in the given byte order; with useByteOrderMark a leading FE FF or FF FE decides the
// order instead and is dropped. An odd length or an unpaired surrogate gives nothing.
std::optional<std::string> decodeUtf16(std::span<const std::uint8_t> bytes, bool bigEndian,
                                       bool useByteOrderMark = false);
std::vector<std::uint8_t> encodeUtf16(std::string_view text, bool bigEndian,
                                      bool byteOrderMark = false);

// Canonical equivalence.
std::string nfc(std::string_view text);
std::string nfd(std::string_view text);
bool canonicalEquals(std::string_view a, std::string_view b);
std::strong_ordering canonicalCompare(std::string_view a, std::string_view b);
std::size_t canonicalHash(std::string_view text);

// Case.
std::string uppercased(std::string_view text);
std::string lowercased(std::string_view text);
std::string capitalized(std::string_view text); // first letter of each word upper, rest lower
bool caseInsensitiveEquals(std::string_view a, std::string_view b); // full case folding
// The user's locale's collation, ignoring case but not accents ("abc" = "ABC" < "b").
std::weak_ordering localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);

// Character properties of a scalar.
bool isLetter(char32_t c);
bool isDigit(char32_t c); // decimal digits of any script
bool isWhitespace(char32_t c);
bool isNewline(char32_t c);
bool isPunctuation(char32_t c);
bool isUppercase(char32_t c);
bool isLowercase(char32_t c);
bool isAlphanumeric(char32_t c); // letters, marks and numbers
bool isEmoji(char32_t c);
bool isEmojiPresentation(char32_t c);
std::uint32_t generalCategory(char32_t c); // ICU's UCharCategory value

// A text key for hashed containers whose equality is canonical equivalence.
struct CanonicalHash {
    std::size_t operator()(std::string_view text) const { return canonicalHash(text); }
};
struct CanonicalEqual {
    bool operator()(std::string_view a, std::string_view b) const { return canonicalEquals(a, b); }
};

} // namespace plat::unicode
