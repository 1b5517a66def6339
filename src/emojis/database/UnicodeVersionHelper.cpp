/*
 * Converts between version text and an integer of ten times the version.
 */
#include "emojis/database/UnicodeVersionHelper.hpp"

#include <charconv>
#include <cmath>

#include "platform/runtime/TextForms.hpp"

namespace emojis {

std::optional<std::int64_t> UnicodeVersionHelper::intFrom(std::string_view text) {
    if (text.starts_with('E') || text.starts_with('P'))
        text.remove_prefix(1);
    const auto value = plat::parseDouble(text);
    if (!value)
        return std::nullopt;
    // Digits past the first decimal are lost: "E13.19" gives 131.
    const double tenfold = std::trunc(*value * 10);
    // Tested before the cast, which is undefined for values out of range. The bound is 2^63: its
    // negative fits 64 bits, the positive does not.
    if (!std::isfinite(tenfold) || tenfold < -9.2233720368547758e18 ||
        tenfold >= 9.2233720368547758e18)
        return std::nullopt;
    return static_cast<std::int64_t>(tenfold);
}

std::string UnicodeVersionHelper::stringFrom(std::int64_t version) {
    const double value = static_cast<double>(version) / 10;
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string shown(buffer, end);
    // 150 prints as "15" and needs ".0", 131 already has its point. An exponent form stays as it
    // is: 1000000 gives "E1e+05".
    if (shown.find_first_of(".en") == std::string::npos)
        shown += ".0";
    return "E" + shown;
}

} // namespace emojis
