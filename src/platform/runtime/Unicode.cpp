/*
 * Handles UTF-8 text by scalar, by character (grapheme cluster) and by canonical form, and
 * converts it from and to other encodings. Scalar work runs through walkUtf8, which flags invalid
 * bytes; character work cuts text at the byte offsets from boundariesOf; equality, order and hash
 * all rest on the NFC form, so they agree with each other. Case mappings take a detour through
 * UTF-16 in mapCase. Functions that return pieces of a text repair it first, so that the offsets
 * and the bytes belong to the same string. ICU setup failures are fatal, while malformed input is
 * either replaced by U+FFFD or refused with nullopt.
 */
#include "platform/runtime/Unicode.hpp"

#include "platform/runtime/Fatal.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace plat::unicode {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

// True for empty text too. ASCII text is valid UTF-8 and is its own NFC and NFD form, which is
// what the shortcuts below depend on.
bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The caller must pass a scalar value: a surrogate would be written as three bytes that are not
// valid UTF-8. Example: U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Surrogates, 0xD800 to 0xDFFF, are code points but serve only as halves of UTF-16 pairs, so no
// text may contain them as scalars.
bool isScalar(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// Calls visit(scalar or -1, start, end) for every scalar or maximal invalid subsequence.
template <class Visit>
void walkUtf8(std::string_view text, Visit visit) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < length) {
        const std::int32_t start = i;
        UChar32 c;
        // U8_NEXT moves i forward by at least one byte and sets c negative for an ill-formed
        // sequence. The loop therefore ends, and the ranges passed to visit cover the text without
        // gaps.
        U8_NEXT(s, i, length, c);
        visit(c, static_cast<std::size_t>(start), static_cast<std::size_t>(i));
    }
}

void checkText(std::string_view text) {
    // ICU takes lengths as signed 32-bit numbers; a longer text would change its length in the
    // casts that follow.
    precondition(text.size() <= static_cast<std::size_t>(INT32_MAX), "text too long for ICU");
}

icu::UnicodeString toIcu(std::string_view text) {
    checkText(text);
    // fromUTF8 substitutes U+FFFD for invalid sequences.
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

std::string fromIcu(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// One grapheme iterator per thread: creating one loads rules and is slow.
icu::BreakIterator& characterIterator() {
    // The iterator holds the text it is walking, so threads cannot share one. Within a thread,
    // each use has to set its own text first.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !it)
            fatalError(std::string("cannot create the character iterator: ") + u_errorName(status));
        return it;
    }();
    return *iterator;
}

// Byte offsets of the character starts in text, then text.size(). Invalid bytes count as
// U+FFFD, as ICU's UTF-8 text does.
std::vector<std::size_t> boundariesOf(std::string_view text) {
    // The result is never empty and ends with text.size(), which callers rely on when they
    // subtract one from its size. Empty text gives just {0}.
    std::vector<std::size_t> out;
    if (isAscii(text)) {
        // The only ASCII cluster of two scalars is CR LF.
        for (std::size_t i = 0; i < text.size(); ++i) {
            // For "a\r\nb" the offsets are 0, 1, 3 and 4: the line feed at 2 starts no character
            // of its own.
            if (i > 0 && text[i] == '\n' && text[i - 1] == '\r')
                continue;
            out.push_back(i);
        }
        out.push_back(text.size());
        return out;
    }
    checkText(text);
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    // Opened as UTF-8, the text is indexed by bytes, so the iterator's boundaries are byte offsets
    // and need no conversion from UTF-16.
    utext_openUTF8(&ut, text.data(), static_cast<std::int64_t>(text.size()), &status);
    auto& it = characterIterator();
    it.setText(&ut, status);
    if (U_FAILURE(status))
        fatalError(std::string("cannot iterate characters: ") + u_errorName(status));
    for (std::int32_t b = it.first(); b != icu::BreakIterator::DONE; b = it.next())
        out.push_back(static_cast<std::size_t>(b));
    // The iterator keeps a shallow clone of ut; it is not read again before the next setText.
    utext_close(&ut);
    if (out.empty() || out.back() != text.size())
        out.push_back(text.size());
    return out;
}

const icu::Normalizer2& normalizer(bool composed) {
    // ICU owns both normalizers and shares them across the process, so the reference stays good
    // and must not be deleted.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = composed ? icu::Normalizer2::getNFCInstance(status)
                                         : icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status) || !n)
        fatalError(std::string("cannot load the normalizer: ") + u_errorName(status));
    return *n;
}

std::string normalize(std::string_view text, bool composed) {
    if (isAscii(text))
        return std::string(text);
    // Repairing first means invalid bytes take part as U+FFFD, as in the other functions here, and
    // makes the text returned below valid UTF-8 on both paths.
    std::string valid = repairUtf8(text);
    checkText(valid);
    const icu::StringPiece piece(valid.data(), static_cast<std::int32_t>(valid.size()));
    const auto& n = normalizer(composed);
    UErrorCode status = U_ZERO_ERROR;
    // Most texts (emoji among them) are already in the wanted form.
    if (n.isNormalizedUTF8(piece, status) && U_SUCCESS(status))
        return valid;
    // A quick check that failed leaves its error in status, and the full normalization would then
    // refuse to run.
    status = U_ZERO_ERROR;
    std::string out;
    icu::StringByteSink<std::string> sink(&out, static_cast<std::int32_t>(valid.size()));
    n.normalizeUTF8(0, piece, sink, nullptr, status);
    if (U_FAILURE(status))
        fatalError(std::string("cannot normalize text: ") + u_errorName(status));
    return out;
}

// Runs one of ICU's full case mappings, growing the buffer when the result is longer.
template <class Map>
std::string mapCase(std::string_view text, Map map) {
    const icu::UnicodeString source = toIcu(text);
    // A mapping can lengthen text: "ß" uppercases to "SS". Seventeen of them need 34 units while
    // the buffer has 17 + 16 = 33, so the first attempt overflows and the second runs with exactly
    // 34.
    std::vector<UChar> buffer(static_cast<std::size_t>(source.length()) + 16);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const std::int32_t length = map(buffer.data(), static_cast<std::int32_t>(buffer.size()),
                                        source.getBuffer(), source.length(), &status);
        // On overflow ICU still returns the full length needed, which is why one retry is enough.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            buffer.resize(static_cast<std::size_t>(length));
            continue;
        }
        if (U_FAILURE(status))
            fatalError(std::string("cannot change the case of text: ") + u_errorName(status));
        // The length is passed along because a result that fills the buffer exactly has no
        // terminating zero; ICU reports that as a warning, not a failure.
        return fromIcu(icu::UnicodeString(buffer.data(), length));
    }
    fatalError("cannot change the case of text: buffer too small");
}

// The mask has one bit for each general category, so one call can test for several. Values past
// the last code point belong to none.
bool hasCategory(char32_t c, std::uint32_t mask) {
    if (c > 0x10FFFF)
        return false;
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & mask) != 0;
}

bool hasProperty(char32_t c, UProperty property) {
    if (c > 0x10FFFF)
        return false;
    return u_hasBinaryProperty(static_cast<UChar32>(c), property) != 0;
}

} // namespace

std::size_t characterCount(std::string_view text) {
    // The list holds one offset for each character plus the end of the text, so empty text counts
    // 0.
    return boundariesOf(text).size() - 1;
}

std::vector<std::string> characters(std::string_view text) {
    // An invalid sequence may change length when it becomes the three bytes of U+FFFD, so the
    // offsets have to be taken from the repaired copy that is then cut.
    const std::string repaired = repairUtf8(text);
    const auto bounds = boundariesOf(repaired);
    std::vector<std::string> out;
    out.reserve(bounds.size() - 1);
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
        out.push_back(repaired.substr(bounds[i], bounds[i + 1] - bounds[i]));
    return out;
}

std::vector<std::size_t> characterBoundaries(std::string_view text) {
    // These offsets index the text exactly as given, invalid bytes included, and so can differ
    // from positions in the repaired text that characters cuts.
    return boundariesOf(text);
}

std::string prefixCharacters(std::string_view text, std::size_t n) {
    const std::string repaired = repairUtf8(text);
    const auto bounds = boundariesOf(repaired);
    // A count beyond the end is held to the last offset and gives the whole text. With "a\r\nb"
    // and n = 2, bounds[2] is 3 and the result is "a\r\n".
    return repaired.substr(0, bounds[std::min(n, bounds.size() - 1)]);
}

std::string dropFirstCharacters(std::string_view text, std::size_t n) {
    const std::string repaired = repairUtf8(text);
    const auto bounds = boundariesOf(repaired);
    // Cuts at the same offset as prefixCharacters, so for equal n the two results joined give the
    // whole repaired text.
    return repaired.substr(bounds[std::min(n, bounds.size() - 1)]);
}

std::vector<char32_t> scalars(std::string_view text) {
    std::vector<char32_t> out;
    walkUtf8(text, [&](UChar32 c, std::size_t, std::size_t) {
        // A maximal invalid subsequence yields one U+FFFD, however many bytes it has, matching
        // what repairUtf8 writes.
        out.push_back(c < 0 ? replacementCharacter : static_cast<char32_t>(c));
    });
    return out;
}

std::string fromScalars(const std::vector<char32_t>& values) {
    std::string out;
    // Surrogates and values above 0x10FFFF become U+FFFD, which keeps the output valid UTF-8 for
    // any input.
    for (char32_t c : values)
        appendUtf8(out, isScalar(c) ? c : replacementCharacter);
    return out;
}

std::string fromScalar(char32_t scalar) {
    return fromScalars({scalar});
}

bool isValidUtf8(std::string_view bytes) {
    bool valid = true;
    walkUtf8(bytes, [&](UChar32 c, std::size_t, std::size_t) { valid = valid && c >= 0; });
    return valid;
}

std::string repairUtf8(std::string_view bytes) {
    if (isValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    // Valid sequences are copied byte for byte, so only the invalid stretches change.
    walkUtf8(bytes, [&](UChar32 c, std::size_t start, std::size_t end) {
        if (c < 0)
            appendUtf8(out, replacementCharacter);
        else
            out.append(bytes.substr(start, end - start));
    });
    return out;
}

// Strict, unlike repairUtf8: a single invalid sequence refuses the whole input.
std::optional<std::string> decodeUtf8(std::span<const std::uint8_t> bytes) {
    std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!isValidUtf8(text))
        return std::nullopt;
    return text;
}

std::optional<std::string> decodeAscii(std::span<const std::uint8_t> bytes) {
    if (std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b >= 0x80; }))
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string decodeLatin1(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Latin-1 bytes equal the first 256 code points, so each can be encoded directly: 0xE9 becomes
    // 0xC3 0xA9. No input can fail.
    for (std::uint8_t b : bytes)
        appendUtf8(out, b);
    return out;
}

std::string decodeMacRoman(std::span<const std::uint8_t> bytes) {
    static constexpr char32_t high[128] = {
        0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4,
        0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF,
        0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020,
        0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4,
        0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202,
        0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1,
        0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3,
        0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
        0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A,
        0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC,
        0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF,
        0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
    };
    std::string out;
    out.reserve(bytes.size());
    // Bytes below 0x80 are ASCII; the rest index the table after subtracting 0x80, so 0x80 takes
    // the first entry, U+00C4. The table has 128 entries, one for each such byte.
    for (std::uint8_t b : bytes)
        appendUtf8(out, b < 0x80 ? char32_t(b) : high[b - 0x80]);
    return out;
}

std::optional<std::string> decodeUtf16(std::span<const std::uint8_t> bytes, bool bigEndian,
                                       bool useByteOrderMark) {
    // An odd byte count would leave half a unit at the end. Empty input passes and decodes to
    // empty text.
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    // A mark at the start overrides the bigEndian argument and is dropped from the text. Without
    // one the argument stands; with useByteOrderMark off, a mark is decoded as an ordinary U+FEFF.
    if (useByteOrderMark && bytes.size() >= 2) {
        if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
            bigEndian = true;
            bytes = bytes.subspan(2);
        } else if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
            bigEndian = false;
            bytes = bytes.subspan(2);
        }
    }
    auto unit = [&](std::size_t i) -> char32_t {
        const std::uint8_t a = bytes[2 * i], b = bytes[2 * i + 1];
        return bigEndian ? (char32_t(a) << 8 | b) : (char32_t(b) << 8 | a);
    };
    const std::size_t count = bytes.size() / 2;
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t u = unit(i);
        // A high surrogate must be followed at once by a low one. A lone half of either kind
        // refuses the whole input.
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= count)
                return std::nullopt;
            const char32_t low = unit(i + 1);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;
            // Each half carries ten bits. For 0xD83D 0xDE00 this is 0x10000 + (0x3D << 10) + 0x200
            // = 0x1F600. The extra step of i then passes over the low half.
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return std::nullopt;
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::vector<std::uint8_t> encodeUtf16(std::string_view text, bool bigEndian, bool byteOrderMark) {
    std::vector<std::uint8_t> out;
    // Takes one 16-bit unit, not a scalar: anything above 0xFFFF would lose its upper bits, hence
    // the split into surrogates below.
    auto put = [&](char32_t u) {
        const auto high = static_cast<std::uint8_t>(u >> 8), low = static_cast<std::uint8_t>(u);
        out.push_back(bigEndian ? high : low);
        out.push_back(bigEndian ? low : high);
    };
    // The mark is written in the chosen byte order, FE FF or FF FE, which is how decodeUtf16 tells
    // the two apart.
    if (byteOrderMark)
        put(0xFEFF);
    // Invalid bytes arrive here as U+FFFD, so the output contains no lone surrogates.
    for (char32_t c : scalars(text)) {
        if (c >= 0x10000) {
            // The reverse of the sum in decodeUtf16: 0x1F600 less 0x10000 is 0xF600, whose upper
            // bits give 0xD800 + 0x3D and lower ten bits 0xDC00 + 0x200.
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

std::string nfc(std::string_view text) {
    return normalize(text, true);
}

std::string nfd(std::string_view text) {
    return normalize(text, false);
}

bool canonicalEquals(std::string_view a, std::string_view b) {
    if (a == b)
        return true;
    // Two ASCII texts that differ in bytes also differ in NFC, so the normalization can be spared.
    if (isAscii(a) && isAscii(b))
        return false;
    return nfc(a) == nfc(b);
}

std::strong_ordering canonicalCompare(std::string_view a, std::string_view b) {
    // UTF-8 byte order is scalar order, and strings compare bytes as unsigned.
    const int c = isAscii(a) && isAscii(b) ? a.compare(b) : nfc(a).compare(nfc(b));
    return c < 0 ? std::strong_ordering::less
                 : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

std::size_t canonicalHash(std::string_view text) {
    // Hashes the same form that canonicalEquals compares. Hashing the raw bytes would give "é" and
    // "e" with U+0301 different hashes although they are equal.
    return std::hash<std::string>{}(nfc(text));
}

std::string uppercased(std::string_view text) {
    return mapCase(text, [](UChar* dest, std::int32_t capacity, const UChar* src,
                            std::int32_t length, UErrorCode* status) {
        return u_strToUpper(dest, capacity, src, length, "", status);
    });
}

std::string lowercased(std::string_view text) {
    return mapCase(text, [](UChar* dest, std::int32_t capacity, const UChar* src,
                            std::int32_t length, UErrorCode* status) {
        return u_strToLower(dest, capacity, src, length, "", status);
    });
}

// Title-cases every word, not just the first, with ICU's own word breaks, and lowers the remaining
// letters: "hELLO wORLD" becomes "Hello World".
std::string capitalized(std::string_view text) {
    return mapCase(text, [](UChar* dest, std::int32_t capacity, const UChar* src,
                            std::int32_t length, UErrorCode* status) {
        return u_strToTitle(dest, capacity, src, length, nullptr, "", status);
    });
}

// Full folding may change length, "ß" becoming "ss", so "STRASSE" equals "straße". The folded
// texts are compared canonically because folding does not bring them to one normal form.
bool caseInsensitiveEquals(std::string_view a, std::string_view b) {
    auto fold = [](std::string_view text) {
        return mapCase(text, [](UChar* dest, std::int32_t capacity, const UChar* src,
                                std::int32_t length, UErrorCode* status) {
            return u_strFoldCase(dest, capacity, src, length, U_FOLD_CASE_DEFAULT, status);
        });
    };
    return canonicalEquals(fold(a), fold(b));
}

bool isLetter(char32_t c) {
    return hasCategory(c, U_GC_L_MASK);
}

// Decimal digits of any script count, but not fractions or Roman numerals, which isAlphanumeric
// does accept.
bool isDigit(char32_t c) {
    return hasCategory(c, U_GC_ND_MASK);
}

bool isWhitespace(char32_t c) {
    return hasProperty(c, UCHAR_WHITE_SPACE);
}

bool isNewline(char32_t c) {
    // The range covers line feed, vertical tab, form feed and carriage return; the others are next
    // line, line separator and paragraph separator.
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isPunctuation(char32_t c) {
    return hasCategory(c, U_GC_P_MASK);
}

bool isUppercase(char32_t c) {
    // The property is wider than the category of uppercase letters: it also holds for characters
    // such as the Roman numeral "Ⅷ", for which isLetter is false.
    return hasProperty(c, UCHAR_UPPERCASE);
}

bool isLowercase(char32_t c) {
    return hasProperty(c, UCHAR_LOWERCASE);
}

bool isAlphanumeric(char32_t c) {
    // Marks are included so that a letter's combining accents and vowel signs do not break up a
    // word.
    return hasCategory(c, U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK);
}

// The property also holds for "#", "*" and the digits 0 to 9, which can start emoji sequences.
// isEmojiPresentation is the test for scalars drawn as emoji by default.
bool isEmoji(char32_t c) {
    return hasProperty(c, UCHAR_EMOJI);
}

bool isEmojiPresentation(char32_t c) {
    return hasProperty(c, UCHAR_EMOJI_PRESENTATION);
}

// The number is ICU's own category value, and values that are not code points read as unassigned.
std::uint32_t generalCategory(char32_t c) {
    if (c > 0x10FFFF)
        return U_UNASSIGNED;
    return static_cast<std::uint32_t>(u_charType(static_cast<UChar32>(c)));
}

std::weak_ordering localizedCaseInsensitiveCompare(std::string_view a, std::string_view b) {
    // One collator for the process, made for the locale at first use; comparing is const.
    static const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        // The C and POSIX locales collate by code point, capitals first; the root collation
        // stands in for them, as a user-facing order.
        icu::Locale locale = icu::Locale::getDefault();
        if (std::string_view(locale.getVariant()) == "POSIX")
            locale = icu::Locale::getRoot();
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status) || !made)
            plat::fatalError("cannot make the collator of the current locale");
        // Secondary strength ignores case but not accents: "a" and "A" are equivalent, "e" and "é"
        // are not. Equivalent texts may thus differ in bytes, which is why the ordering is weak.
        made->setStrength(icu::Collator::SECONDARY);
        return made;
    }();
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = collator->compareUTF8(
        icu::StringPiece(a.data(), static_cast<std::int32_t>(a.size())),
        icu::StringPiece(b.data(), static_cast<std::int32_t>(b.size())), status);
    // If ICU cannot compare, plain byte order decides, and there only identical texts are
    // equivalent.
    if (U_FAILURE(status))
        return a < b ? std::weak_ordering::less
                     : (a == b ? std::weak_ordering::equivalent : std::weak_ordering::greater);
    return result == UCOL_LESS      ? std::weak_ordering::less
           : result == UCOL_GREATER ? std::weak_ordering::greater
                                    : std::weak_ordering::equivalent;
}

} // namespace plat::unicode
