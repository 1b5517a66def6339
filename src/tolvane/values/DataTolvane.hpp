#pragma once
// What the utility library adds to byte data: typed reads at any byte position, typed arrays,
// hexadecimal and base64url texts, chunks, random bytes, a pair swap, a short-first order and
// short identifiers.
//
// Reads and arrays are bounds-checked: asking for bytes outside the data (a negative offset or
// count included) gives nothing instead of reading past the end, because font files from the
// user's folder are read with them. Integers load little-endian or big-endian, floating-point
// numbers in the machine's order; array elements are in the machine's order.

#include "platform/runtime/Data.hpp"

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tz {

template <class T>
concept DataElement = (std::integral<T> && !std::same_as<T, bool>) || std::same_as<T, float> ||
                      std::same_as<T, double>;

namespace detail {

template <class T>
T byteSwapped(T value) {
    if constexpr (sizeof(T) == 1)
        return value;
    else {
        using U = std::make_unsigned_t<T>;
        U bits = static_cast<U>(value);
        U out = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            out = static_cast<U>((out << 8) | (bits & 0xFF));
            bits = static_cast<U>(bits >> 8);
        }
        return static_cast<T>(out);
    }
}

// Whether bytes [offset, offset + size) lie within count bytes.
inline bool fits(std::int64_t offset, std::int64_t size, std::size_t count) {
    if (offset < 0 || size < 0)
        return false;
    std::int64_t end = 0;
    if (__builtin_add_overflow(offset, size, &end))
        return false;
    return static_cast<std::uint64_t>(end) <= count;
}

} // namespace detail

// The T held by bytes offset ..< offset + size(T); integers little-endian.
template <DataElement T>
std::optional<T> load_unaligned(const plat::Data& data, std::int64_t fromByteOffset = 0) {
    if (!detail::fits(fromByteOffset, sizeof(T), data.count()))
        return std::nullopt;
    T value;
    std::memcpy(&value, data.data() + fromByteOffset, sizeof(T));
    static_assert(std::endian::native == std::endian::little);
    return value;
}

// As load_unaligned, with the most significant byte first.
template <class T>
requires(std::integral<T> && !std::same_as<T, bool>) std::optional<T> load_unaligned_bigEndian(
    const plat::Data& data, std::int64_t fromByteOffset = 0) {
    const auto value = load_unaligned<T>(data, fromByteOffset);
    if (!value)
        return std::nullopt;
    return detail::byteSwapped(*value);
}

// The element range of the range forms of makeArray: a...b, a..<b, a..., ..<b and ...b.
struct ElementRange {
    std::int64_t typeOffset = 0;
    std::optional<std::int64_t> count; // absent: every whole element from typeOffset on

    static ElementRange closed(std::int64_t a, std::int64_t b) { return {a, b - a + 1}; }
    static ElementRange halfOpen(std::int64_t a, std::int64_t b) { return {a, b - a}; }
    static ElementRange from(std::int64_t a) { return {a, std::nullopt}; }
    static ElementRange upTo(std::int64_t b) { return {0, b}; }
    static ElementRange through(std::int64_t b) { return {0, b + 1}; }
};

// Every whole element from byte 0; trailing bytes that fill no element are left out.
template <DataElement T>
std::vector<T> makeArray(const plat::Data& data) {
    std::vector<T> result(data.count() / sizeof(T));
    if (!result.empty())
        std::memcpy(result.data(), data.data(), result.size() * sizeof(T));
    return result;
}

// count elements from element typeOffset (0 when absent); an absent count takes every whole
// element from there. Nothing when the elements do not lie wholly within the data.
template <DataElement T>
std::optional<std::vector<T>> makeArray(const plat::Data& data,
                                        std::optional<std::int64_t> typeOffset,
                                        std::optional<std::int64_t> count) {
    constexpr auto size = static_cast<std::int64_t>(sizeof(T));
    const std::int64_t offset = typeOffset.value_or(0);
    const auto whole = static_cast<std::int64_t>(data.count() / sizeof(T));
    if (offset < 0 || offset > whole)
        return std::nullopt;
    const std::int64_t n = count ? *count : whole - offset;
    if (n < 0 || n > whole - offset)
        return std::nullopt;
    std::vector<T> result(static_cast<std::size_t>(n));
    if (n > 0)
        std::memcpy(result.data(), data.data() + offset * size, static_cast<std::size_t>(n * size));
    return result;
}

template <DataElement T>
std::optional<std::vector<T>> makeArray(const plat::Data& data, const ElementRange& range) {
    return makeArray<T>(data, range.typeOffset, range.count);
}

// The same results, built as a zero-filled array that the bytes are copied into.
template <DataElement T>
std::vector<T> makeArray_copyBytes(const plat::Data& data) {
    std::vector<T> result(data.count() / sizeof(T), T{});
    if (!result.empty())
        std::memcpy(result.data(), data.data(), result.size() * sizeof(T));
    return result;
}

template <DataElement T>
std::optional<std::vector<T>> makeArray_copyBytes(const plat::Data& data,
                                                  std::optional<std::int64_t> typeOffset,
                                                  std::optional<std::int64_t> count) {
    return makeArray<T>(data, typeOffset, count);
}

template <DataElement T>
std::optional<std::vector<T>> makeArray_copyBytes(const plat::Data& data,
                                                  const ElementRange& range) {
    return makeArray<T>(data, range.typeOffset, range.count);
}

// The elements' bytes in the machine's order, element after element.
template <DataElement T>
plat::Data dataFrom(const std::vector<T>& elements) {
    return plat::Data(elements.data(), elements.size() * sizeof(T));
}

template <DataElement T>
plat::Data dataFrom_alternative(const std::vector<T>& elements) {
    return dataFrom(elements);
}

// Text encodings the decoders understand.
enum class StringEncoding { utf8, ascii, isoLatin1 };

std::optional<std::string> makeString(const plat::Data& data, StringEncoding encoding);
// The decoded text, or the hexadecimal text of the bytes when they do not decode.
std::string makeString_safe(const plat::Data& data, StringEncoding encoding);
std::string makeStringDebug(const plat::Data& data);

// Two lower-case digits per byte, no separator.
std::string makeHexString(const plat::Data& data);
// Pairs of hexadecimal digits, each pair optionally signed ("+f" is 0x0F, "-0" is 0); a last odd
// character is ignored and texts shorter than two characters give empty data. Nothing when a
// pair is not a number from 0 to 255.
std::optional<plat::Data> dataFromHexString(std::string_view hexString);

// The UTF-8 bytes of the text.
plat::Data makeData(std::string_view text);

// base64url (RFC 4648 section 5) without padding.
plat::Data base64urlEncodedData(const plat::Data& data);
std::string base64urlEncodedString(const plat::Data& data);
std::string base64EncodedString_url(const plat::Data& data);

// Padding is restored before decoding; a length of 4n + 1 or a character outside ASCII or the
// alphabet gives nothing.
std::optional<plat::Data> dataFromBase64urlEncodedString(std::string_view text);
std::optional<plat::Data> dataFromBase64urlEncodedSubstring(std::string_view text);
// base64 or base64url characters, already padded to a multiple of four.
std::optional<plat::Data> dataFromBase64urlEncodedData(const plat::Data& encoded);
// Throw EasyError.message "Cannot parse baes64 string: <text>" instead of giving nothing.
plat::Data dataFrom_throwingBase64urlEncodedString(std::string_view text);
plat::Data dataFrom_throwingBase64urlEncodedSubstring(std::string_view text);

enum class Base64DecodingOptions { none, ignoreUnknownCharacters };
// Standard base64 with missing "=" padding appended first.
std::optional<plat::Data>
dataFromBase64Encoded_fill(std::string_view text,
                           Base64DecodingOptions options = Base64DecodingOptions::none);

// Pieces of chunkSize bytes, the last one holding the rest; a negative size gives no pieces and
// a size of 0 stops the program.
std::vector<plat::Data> chunk(const plat::Data& data, std::int64_t chunkSize);
// Uniform random bytes from the system random source; a negative length stops the program.
plat::Data randomData(std::int64_t length);
// Drops the run of 0xFF bytes just before a final line feed.
plat::Data removeTrailingHexFFBeforeNl(const plat::Data& data);
// Exchanges the bytes of every pair; an odd count prints a warning and changes nothing.
plat::Data swapUInt16Data(const plat::Data& data);

// The library's order of byte data: shorter first, then by the first differing byte. (The
// platform's own <=> on Data is purely lexicographic.)
bool dataLess(const plat::Data& a, const plat::Data& b);
struct DataLess {
    bool operator()(const plat::Data& a, const plat::Data& b) const { return dataLess(a, b); }
};

// The first 12 bytes (all when shorter), and their base64url text.
plat::Data makeShortHashData(const plat::Data& data);
std::string makeShortHashBase64(const plat::Data& data);

} // namespace tz
