#include "tolvane/text/StringPadding.hpp"

#include "platform/runtime/Unicode.hpp"

namespace tz {

std::string paddedLeft(std::string_view text, std::string_view padding) {
    const std::size_t textLength = plat::unicode::characterCount(text);
    const std::size_t paddingLength = plat::unicode::characterCount(padding);
    if (paddingLength <= textLength)
        return std::string(text);
    return plat::unicode::prefixCharacters(padding, paddingLength - textLength) + std::string(text);
}

} // namespace tz
