#pragma once
// Fixed-width integers read at any byte offset, in little- or big-endian order, whatever the
// host's order. The pointer forms trust the caller; the span forms check the bounds and are the
// ones to use on outside data (font tables, files).

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>

namespace tz {

namespace detail {
template <std::integral T>
T fromOrder(const void* source, bool bigEndian) {
    using U = std::make_unsigned_t<T>;
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, source, sizeof(T));
    U value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        const std::size_t shift = bigEndian ? (sizeof(T) - 1 - i) * 8 : i * 8;
        value = static_cast<U>(value | static_cast<U>(static_cast<U>(bytes[i]) << shift));
    }
    return static_cast<T>(value);
}
} // namespace detail

// sizeof(T) bytes at pointer + offset, read as little-endian; they must be readable.
template <std::integral T>
T load_unaligned(const void* pointer, std::ptrdiff_t fromByteOffset) {
    return detail::fromOrder<T>(static_cast<const unsigned char*>(pointer) + fromByteOffset, false);
}
// The same bytes read as big-endian: the byte at the lowest address is the most significant.
template <std::integral T>
T load_unaligned_bigEndian(const void* pointer, std::ptrdiff_t fromByteOffset) {
    return detail::fromOrder<T>(static_cast<const unsigned char*>(pointer) + fromByteOffset, true);
}

// Nothing when the bytes offset ..< offset + sizeof(T) do not all lie in bytes.
template <std::integral T>
std::optional<T> load_unaligned(std::span<const std::uint8_t> bytes, std::int64_t fromByteOffset) {
    if (fromByteOffset < 0 || static_cast<std::uint64_t>(fromByteOffset) > bytes.size() ||
        bytes.size() - static_cast<std::size_t>(fromByteOffset) < sizeof(T))
        return std::nullopt;
    return detail::fromOrder<T>(bytes.data() + fromByteOffset, false);
}
template <std::integral T>
std::optional<T> load_unaligned_bigEndian(std::span<const std::uint8_t> bytes,
                                          std::int64_t fromByteOffset) {
    if (fromByteOffset < 0 || static_cast<std::uint64_t>(fromByteOffset) > bytes.size() ||
        bytes.size() - static_cast<std::size_t>(fromByteOffset) < sizeof(T))
        return std::nullopt;
    return detail::fromOrder<T>(bytes.data() + fromByteOffset, true);
}

} // namespace tz
