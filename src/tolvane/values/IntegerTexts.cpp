/*
 * Writes base-16 digits and replaces the digits of a binary text.
 */
#include "tolvane/values/IntegerTexts.hpp"

namespace tz {

namespace detail {

std::string hexDigits(std::uint64_t magnitude, bool uppercased) {
    const char* digits = uppercased ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string reversed;
    // The body runs at least once, so 0 gives "0"; digits come out lowest first and are reversed
    // at the end.
    do {
        reversed += digits[magnitude & 0xF];
        magnitude >>= 4;
    } while (magnitude != 0);
    return std::string(reversed.rbegin(), reversed.rend());
}

} // namespace detail

namespace {
std::string replaceAll(const std::string& text, char from, const std::string& to) {
    std::string out;
    for (const char c : text) {
        if (c == from)
            out += to;
        else
            out += c;
    }
    return out;
}
} // namespace

std::string replaceZeroesAndOnes(const std::string& binary,
                                 const std::pair<std::string, std::string>& zeroesAndOnes) {
    // The second pass also sees the first replacement: "10" with "a1" and "b" becomes "1a1", then
    // "bab".
    return replaceAll(replaceAll(binary, '0', zeroesAndOnes.first), '1', zeroesAndOnes.second);
}

} // namespace tz
