/*
 * Turns scalars into names through the platform's name transform, and numbers into scalars or
 * UTF-8 text. The joined form and the list form unwrap names separately; only the list form
 * filters, and the emoji variant is that form with two fixed sets. A number parsed from text that
 * is no scalar value gives nothing, whereas one passed as an integer stops the program.
 */
#include "tolvane/text/UnicodeNames.hpp"

#include "platform/runtime/TextServices.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/system/Fatal.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace tz {

namespace {

bool isScalarValue(std::uint64_t value) {
    return value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
}

// The transform's "\N{NAME}" without its wrapping, each end dropped only when present.
std::string stripNameWrapping(std::string name) {
    if (name.starts_with("\\N{"))
        name.erase(0, 3);
    if (name.ends_with("}"))
        name.pop_back();
    return name;
}

} // namespace

std::string unicodeName(char32_t scalar) {
    return stripNameWrapping(plat::text::unicodeNameTransform(scalar));
}

std::string unicodeName(std::string_view text) {
    std::string out;
    bool first = true;
    for (const char32_t scalar : plat::unicode::scalars(text)) {
        if (!first)
            out += ',';
        first = false;
        out += unicodeName(scalar);
    }
    return out;
}

std::vector<std::string> unicodeNames(std::string_view text,
                                      const std::set<std::string>& ignoredCodePointNames,
                                      const std::set<std::string>& ignoredCodePointNamePrefixes) {
    std::vector<std::string> names;
    for (const char32_t scalar : plat::unicode::scalars(text)) {
        std::string name = plat::text::unicodeNameTransform(scalar);
        // For "\N{DIGIT ONE}", 13 characters long, this keeps the 9 from position 3. The size test
        // stops the unsigned subtraction from wrapping.
        if (name.starts_with("\\N") && name.size() >= 4)
            name = name.substr(3, name.size() - 4);
        names.push_back(std::move(name));
    }
    if (ignoredCodePointNames.empty() && ignoredCodePointNamePrefixes.empty())
        return names;
    // Matching happens after unwrapping and is case-sensitive, so the ignored sets must hold bare
    // names in the transform's spelling.
    std::erase_if(names, [&](const std::string& name) {
        return ignoredCodePointNames.contains(name) ||
               std::any_of(ignoredCodePointNamePrefixes.begin(), ignoredCodePointNamePrefixes.end(),
                           [&](const std::string& prefix) { return name.starts_with(prefix); });
    });
    return names;
}

std::vector<std::string> unicodeNamesEmojiFiltered(std::string_view text) {
    static const std::set<std::string> names{"ZERO WIDTH JOINER", "VARIATION SELECTOR-16"};
    // These need prefix matching because a suffix tells the variants apart, as in "REGIONAL
    // INDICATOR SYMBOL LETTER A".
    static const std::set<std::string> prefixes{"EMOJI MODIFIER", "REGIONAL INDICATOR SYMBOL"};
    return unicodeNames(text, names, prefixes);
}

std::optional<std::string> regionalIndicatorLetter(char32_t scalar) {
    if (scalar < 0x1F1E6 || scalar > 0x1F1FF)
        return std::nullopt;
    // U+1F1E9 lies 3 past U+1F1E6, so it gives "D".
    return std::string(1, static_cast<char>('A' + (scalar - 0x1F1E6)));
}

std::optional<char32_t> fromNumericString(std::string_view text, std::int32_t base) {
    // strtoul needs a terminating zero, which a view does not guarantee.
    const std::string copy(text);
    // strtoul leaves errno alone on success, so an ERANGE from an earlier call would otherwise be
    // taken for this one's.
    errno = 0;
    const unsigned long value = std::strtoul(copy.c_str(), nullptr, base);
    // In base 16, "1F600" passes, while "D800" parses without error but is refused as a surrogate.
    if (errno == ERANGE || !isScalarValue(value))
        return std::nullopt;
    return static_cast<char32_t>(value);
}

std::string stringFromAscii(std::int64_t value) {
    // Once this holds, the narrowing to char32_t below loses nothing.
    precondition(value >= 0 && isScalarValue(static_cast<std::uint64_t>(value)),
                 "not a Unicode scalar value");
    return plat::unicode::fromScalar(static_cast<char32_t>(value));
}

std::string stringFromLatin1(std::int64_t value) {
    // Latin-1 codes equal the first 256 scalar values, so no table is needed: 233 gives "é".
    return stringFromAscii(value);
}

std::string stringFromScalars(std::span<const char32_t> scalars) {
    std::string out;
    for (const char32_t scalar : scalars)
        out += plat::unicode::fromScalar(scalar);
    return out;
}

} // namespace tz
