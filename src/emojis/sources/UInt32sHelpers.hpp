#pragma once
// Tests and operations on scalar sequences held as 32-bit values. The excluded scalars are
// Emoji::__uint32s_banned() (U+FE0E, U+FE0F, U+200D), the one set the identity rule uses; a
// sequence without them is normalised.

#include <cstdint>
#include <vector>

namespace emojis {

struct UInt32Predicate {
    // U+1F3FB ... U+1F3FF.
    static bool isSkinTone(std::uint32_t value) { return value >= 0x1F3FB && value <= 0x1F3FF; }
    static bool isNotSkinTone(std::uint32_t value) { return !isSkinTone(value); }
    // U+1F1E6 ... U+1F1FF.
    static bool isRegionalIndicator(std::uint32_t value) {
        return value >= 0x1F1E6 && value <= 0x1F1FF;
    }
};

// Without the excluded scalars, order kept.
std::vector<std::uint32_t> normalize(const std::vector<std::uint32_t>& values);
bool isNormalized(const std::vector<std::uint32_t>& values);
bool anyBanned(const std::vector<std::uint32_t>& values);
// Without the skin-tone modifiers, order kept.
std::vector<std::uint32_t> removeSkinTones(const std::vector<std::uint32_t>& values);

} // namespace emojis
