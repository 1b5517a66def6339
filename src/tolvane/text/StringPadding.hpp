#pragma once
// Left padding of a text with a template text, counted in user-perceived characters.

#include <string>
#include <string_view>

namespace tz {

// When padding has more characters than text: the first (padding length - text length)
// characters of padding, then text; otherwise text unchanged.
std::string paddedLeft(std::string_view text, std::string_view padding);

} // namespace tz
