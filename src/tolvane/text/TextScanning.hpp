#pragma once
// Small scanners shared by the text helpers: UTF-8 scalars at byte positions and the byte
// ranges of characters.

#include "platform/runtime/Unicode.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tz::detail {

struct ScalarAt {
    char32_t scalar;    // U+FFFD for a byte that starts no valid sequence
    std::size_t length; // bytes taken, at least 1
};

// The scalar starting at byte position pos (pos < text.size()).
ScalarAt scalarAt(std::string_view text, std::size_t pos);
// The first scalar of a non-empty text.
inline char32_t firstScalar(std::string_view text) {
    return scalarAt(text, 0).scalar;
}

// The characters of text as views, in order.
std::vector<std::string_view> characterViews(std::string_view text);

// The byte offset of the character at offset (0...count, count giving text.size()).
std::size_t byteOffsetOfCharacter(const std::vector<std::size_t>& boundaries, std::size_t offset);

} // namespace tz::detail
