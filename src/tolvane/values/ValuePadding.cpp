#include "tolvane/values/ValuePadding.hpp"

#include "platform/runtime/Unicode.hpp"

namespace tz::detail {

std::string repeated(std::string_view pad, std::int64_t times) {
    std::string out;
    for (std::int64_t i = 0; i < times; ++i)
        out += pad;
    return out;
}

std::int64_t missingCharacters(std::string_view text, std::int64_t length) {
    const auto count = static_cast<std::int64_t>(plat::unicode::characterCount(text));
    // A length far below the text's needs no padding; avoid overflowing the difference.
    if (length <= count)
        return 0;
    return length - count;
}

} // namespace tz::detail
