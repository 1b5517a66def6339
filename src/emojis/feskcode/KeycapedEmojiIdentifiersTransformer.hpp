#pragma once
// Texts to keycap identifiers, one per character: tab, U+0020 to U+007E and U+00A1 to U+00FF
// become the character followed by U+20E3; any other character becomes the space keycap after
// two lines on standard output. The text ends at its first U+0000.

#include "emojis/database/EmojiIdentifier.hpp"

#include <string_view>
#include <vector>

namespace emojis {

struct KeycapedEmojiIdentifiersTransformer {
    static std::vector<EmojiIdentifier> eidsArray(std::string_view from);
};

} // namespace emojis
