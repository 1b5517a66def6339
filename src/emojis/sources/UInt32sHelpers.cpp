/*
 * Filters and tests scalar sequences by value, without looking at neighbours. The banned set comes
 * from Emoji, so normalize(), isNormalized() and anyBanned() agree on it.
 */
#include "emojis/sources/UInt32sHelpers.hpp"

#include "emojis/database/Emoji.hpp"

#include <algorithm>

namespace emojis {

namespace {
bool banned(std::uint32_t value) {
    return Emoji::__uint32s_banned().contains(value);
}
} // namespace

// Repeats stay in: 1F468 200D 1F4BB becomes 1F468 1F4BB.
std::vector<std::uint32_t> normalize(const std::vector<std::uint32_t>& values) {
    std::vector<std::uint32_t> result;
    result.reserve(values.size());
    std::copy_if(values.begin(), values.end(), std::back_inserter(result),
                 [](std::uint32_t v) { return !banned(v); });
    return result;
}

// An empty sequence counts as normalised.
bool isNormalized(const std::vector<std::uint32_t>& values) {
    return !anyBanned(values);
}

bool anyBanned(const std::vector<std::uint32_t>& values) {
    return std::any_of(values.begin(), values.end(), banned);
}

// Joiners and variation selectors stay: 1F44D 1F3FD becomes 1F44D.
std::vector<std::uint32_t> removeSkinTones(const std::vector<std::uint32_t>& values) {
    std::vector<std::uint32_t> result;
    result.reserve(values.size());
    std::copy_if(values.begin(), values.end(), std::back_inserter(result),
                 UInt32Predicate::isNotSkinTone);
    return result;
}

} // namespace emojis
