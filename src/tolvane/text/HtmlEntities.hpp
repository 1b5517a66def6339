#pragma once
// The named character entities that decodeHTML knows: HTML 4.01's 252 and "&apos;", sorted by
// name (byte order), so they can be searched by bisection.

#include <array>
#include <string_view>

namespace tz::detail {

struct HtmlEntity {
    std::string_view entity; // with its "&" and ";"
    char32_t scalar;
};

const std::array<HtmlEntity, 253>& htmlEntities();

} // namespace tz::detail
