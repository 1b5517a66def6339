/*
 * Turns handwritten hexadecimal text into bytes by stripping the grouping marks and parsing the
 * rest, and packs integers into a buffer with their bytes reversed.
 */
#include "tolvane/text/HexStringLiteral.hpp"

#include "tolvane/system/Fatal.hpp"
#include "tolvane/values/DataTolvane.hpp"

#include <cstring>
#include <string>

namespace tz {

namespace {

std::string removingAll(std::string text, std::string_view what) {
    // The search resumes at the gap, so directly adjacent occurrences are removed as well.
    for (std::size_t hit = text.find(what); hit != std::string::npos; hit = text.find(what, hit))
        text.erase(hit, what.size());
    return text;
}

template <class T>
plat::Data byteSwapped(std::span<const T> values) {
    plat::Data out;
    for (const T value : values) {
        // On a little-endian machine 0x01020304 is stored as 01 02 03 04.
        T swapped;
        if constexpr (sizeof(T) == 8)
            swapped = __builtin_bswap64(value);
        else
            swapped = __builtin_bswap32(value);
        out.append(&swapped, sizeof swapped);
    }
    return out;
}

} // namespace

HexStringLiteral::HexStringLiteral(std::string_view text) {
    // Spaces and underscores go first, so a "0x" they had split is also removed.
    const std::string digits =
        removingAll(removingAll(removingAll(std::string(text), " "), "_"), "0x");
    auto data = dataFromHexString(digits);
    if (!data)
        fatal("not a hexadecimal literal: " + std::string(text));
    data_ = std::move(*data);
}

const plat::Data& HexStringLiteral::data32() const {
    // Checked at each call rather than at construction; literals of other lengths remain usable
    // through data().
    precondition(data_.size() == 32, "a 256-bit literal needs exactly 32 bytes");
    return data_;
}

plat::Data from_byteSwapped(std::span<const std::uint64_t> values) {
    return byteSwapped(values);
}

plat::Data from_byteSwapped(std::span<const std::uint32_t> values) {
    return byteSwapped(values);
}

} // namespace tz
