#pragma once
// A printf-like filler for translated texts that carry outside data (the update notice shows a
// version text from the network). Only "%@", "%s", "%d" and "%%" are understood:
// - "%@" and "%s" take the next argument and write it as text (a number as decimal digits);
// - "%d" takes the next argument; a number is written in decimal, a text as it stands, so a
//   text is never read as anything but text;
// - any other directive ("%x", "%n", "%5s", "%1$@") and a directive without an argument left is
//   written as it stands and takes no argument; a lone "%" at the end stays too.
// Arguments are never scanned for directives, and nothing here can fail.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace floxwyn {

using RestrictedFormatArgument = std::variant<std::string, std::int64_t>;

std::string restrictedFormat(std::string_view format,
                             const std::vector<RestrictedFormatArgument>& arguments);

} // namespace floxwyn
