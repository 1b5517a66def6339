#pragma once
// Constants of the utility library: the default JPEG quality and placeholder texts.

#include <array>
#include <string_view>

namespace tz {

inline constexpr double TZ_DEFAULT_JPEG_COMPRESSION = 0.85;

// The usual Latin placeholder paragraph.
extern const std::string_view LoremIpsum;
// A German placeholder sentence.
extern const std::string_view LoremIpsum_short;
// Short sample names.
extern const std::array<std::string_view, 14> TzNames;

} // namespace tz
