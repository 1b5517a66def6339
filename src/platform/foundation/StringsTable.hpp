#pragma once
// The text form of a strings table: "key" = "value"; pairs.
//
// - Encodings: UTF-8 (with or without its byte-order mark), UTF-16 with a byte-order mark.
// - Comments /* ... */ and // to the end of the line; blanks and line breaks between tokens.
// - Quoted texts take the escapes \" \\ \n \t \r \a \b \f \v, \' , \U1234 and \u1234 (four
//   hexadecimal digits; a surrogate pair makes one character), and up to three octal digits.
// - Unquoted keys and values are runs of ASCII letters, digits and _ $ + / : . -
// - "key"; alone gives the key itself as its value. A repeated key keeps its last value.
// Anything else makes the whole table damaged: parse gives nothing and the reason.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace plat {

struct StringsTable {
    using Entries = std::map<std::string, std::string>;
    static std::optional<Entries> parse(std::span<const std::uint8_t> bytes,
                                        std::string* error = nullptr);
};

} // namespace plat
