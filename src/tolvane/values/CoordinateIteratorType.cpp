/*
 * Translates configuration-like names into the two iterator types, giving nothing for an unknown
 * name. Both functions lower-case the text and compare it with whole names, so the order of the
 * tests does not matter. Only the second type carries parameters: a direction for spirals and a
 * step for the checkered order.
 */
#include "tolvane/values/CoordinateIteratorType.hpp"

#include "platform/runtime/TextForms.hpp"
#include "platform/runtime/Unicode.hpp"

#include <string>

namespace tz {

std::optional<CoordinateIteratorType1> coordinateIteratorType1From(std::string_view text) {
    const std::string lower = plat::unicode::lowercased(text);
    if (lower == "ordered")
        return CoordinateIteratorType1::ordered;
    if (lower == "checkered")
        return CoordinateIteratorType1::checkered;
    if (lower == "spiral")
        return CoordinateIteratorType1::spiral;
    if (lower == "randomouterline")
        return CoordinateIteratorType1::randomOuterLine;
    if (lower == "random")
        return CoordinateIteratorType1::random;
    return std::nullopt;
}

std::optional<CoordinateIteratorType2> CoordinateIteratorType2::from(std::string_view text) {
    const std::string lower = plat::unicode::lowercased(text);
    if (lower == "ordered")
        return ordered();
    if (lower == "spiral")
        return spiral(true);
    if (lower == "spiralcounterclockwise")
        return spiral(false);
    if (lower == "randomouterline")
        return randomOuterLine();
    if (lower == "random")
        return random();
    // The prefix is matched in the text as given, not in the lower-cased copy. "checkered-3" gives
    // step 3; a remainder that is no integer falls through to nothing.
    constexpr std::string_view prefix = "checkered-";
    if (text.starts_with(prefix)) {
        if (const auto step = plat::parseInt(text.substr(prefix.size())))
            return checkered(*step);
    }
    return std::nullopt;
}

} // namespace tz
