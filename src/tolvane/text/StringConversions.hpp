#pragma once
// Lenient parsing of numbers and yes/no words, escaping of backslashes and for a POSIX shell,
// camel-case words, XML headers, common prefixes, optional joining, searching with case and
// diacritic options, formatting and a case-insensitive ordering.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

// The whole text as a C-locale floating-point number (decimal, hexadecimal, "inf", "nan").
std::optional<double> makeDouble(std::string_view text);
// The whole text as a decimal integer with an optional sign; nothing on overflow.
std::optional<std::int64_t> makeInt(std::string_view text);
// "true", "yes", "1" and "false", "no", "0", in any letter case.
std::optional<bool> makeBool(std::string_view text);
bool makeBoolForced(std::string_view text);
// False only for "false", "no" and "0" in any letter case.
bool isTrueString(std::string_view text);

// Every backslash doubled.
std::string stringLiteralEncoded(std::string_view text);
// The shell's single-quote form: enclosed in "'", every "'" written "'\''".
std::string makeBashEscapedString(std::string_view text);
// The same quoting: a text handed to a shell must never go unquoted.
std::string makeBashEscapedString_alternative(std::string_view text);

// Camel-case words: "parseURLString" gives parse, URL, String; the empty text one empty word.
std::vector<std::string> splitSnakeCased(std::string_view text);
// Without a leading XML declaration line and a document type line after it, when the text has
// at least three non-empty lines; otherwise unchanged.
std::string stripXmlHeader(std::string_view text);

struct CommonPrefix {
    std::optional<std::string> common;
    std::optional<std::string> first;  // the rest of the receiver
    std::optional<std::string> second; // the rest of the other text
    friend bool operator==(const CommonPrefix&, const CommonPrefix&) = default;
};
CommonPrefix hasCommonPrefix(std::string_view text, std::string_view other);

// Both present: s1 + separator + s2; one present: that one.
std::optional<std::string> combineTwoOptionals(const std::optional<std::string>& s1,
                                               const std::optional<std::string>& s2,
                                               std::string_view separator);
// Whether text contains substring (always for the empty substring), without regard to case
// and to diacritics as asked, with no locale.
bool tzContains(std::string_view text, std::string_view substring, bool ignoreCase,
                bool ignoreDiacritic);

// printf-style formatting, locale-free.
std::string withFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

struct StringSort {
    // The first text lower-cased sorts strictly before the second lower-cased.
    static bool incaseSensitive(std::string_view a, std::string_view b);
};

} // namespace tz
