/*
 * Renders raw bytes as hexadecimal digits in one pass; the pointer form checks its length, wraps
 * the memory in a span and hands it to the span form.
 */
#include "tolvane/text/HexString.hpp"

#include "tolvane/system/Fatal.hpp"

namespace tz {

std::string makeHexString(std::span<const std::uint8_t> bytes,
                          std::optional<std::int64_t> blockSize, std::optional<std::int64_t> limit,
                          bool uppercased) {
    if (limit)
        precondition(*limit >= 1, "limit must be at least 1");
    if (blockSize && *blockSize < 1)
        blockSize.reset();
    const char* digits = uppercased ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    // Three characters per byte cover two digits and a space; "..." fits too, since it replaces at
    // least one byte.
    out.reserve(bytes.size() * 3);
    std::int64_t index = 0;
    for (const std::uint8_t byte : bytes) {
        // Tested before the byte is written, so "..." appears only if something is left out: limit
        // 2 cuts three bytes, limit 3 does not.
        if (limit && index >= *limit) {
            out += "...";
            break;
        }
        if (blockSize && index >= 1 && index % *blockSize == 0)
            out += ' ';
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
        ++index;
    }
    return out;
}

std::string makeHexStringLength(const void* pointer, std::int64_t length,
                                std::optional<std::int64_t> blockSize, bool uppercased) {
    precondition(length >= 0, "length must not be negative");
    // Returns before the pointer is used, so it may be null here.
    if (length == 0)
        return {};
    return makeHexString(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(pointer),
                                                       static_cast<std::size_t>(length)),
                         blockSize, std::nullopt, uppercased);
}

} // namespace tz
