#pragma once
// The emoji size classes of the common "emojiHeidth" line, each with its nominal height in
// pixels.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace floxwyn {

enum class EmojiHeidth { tiny, smaller, small, medium, original, large, huge };

namespace emojiHeidth {

// The seven classes in declaration order.
const std::array<EmojiHeidth, 7>& allCases();

// 40, 60, 80, 100, 160, 200, 240.
std::int64_t nominalHeight(EmojiHeidth heidth);

// The class of a height: up to 40 tiny, then the first class from smaller on whose nominal
// height is at least the height, above 200 huge.
EmojiHeidth fromHeidth(std::int64_t heidth);

// The class of the decimal integer in the text (an optional sign and digits, nothing else);
// nothing for an absent, empty or other text.
std::optional<EmojiHeidth> from(const std::optional<std::string>& text);

} // namespace emojiHeidth

std::string_view describe(EmojiHeidth heidth);

} // namespace floxwyn
