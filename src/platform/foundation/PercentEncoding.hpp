#pragma once
// Percent-encoding of text for URL components (RFC 3986): every byte of the UTF-8 form of a
// scalar outside the allowed set becomes %XX with upper-case hexadecimal digits.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/CharacterSet.hpp"

namespace plat {

// nullopt when the text is not valid UTF-8.
std::optional<std::string> addingPercentEncoding(std::string_view text,
                                                 const CharacterSet& allowed);

// nullopt when a '%' is not followed by two hexadecimal digits or the decoded bytes are not
// valid UTF-8.
std::optional<std::string> removingPercentEncoding(std::string_view text);

} // namespace plat
