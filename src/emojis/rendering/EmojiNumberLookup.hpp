#pragma once
// What turns an emoji identifier into the emoji number that GPU records carry: its absolute
// position in a set of slices or tiles.

#include "emojis/database/EmojiIdentifier.hpp"

#include <cstdint>
#include <optional>

namespace emojis {

class EmojiNumberLookup {
public:
    // Stands for no image in every GPU record.
    static constexpr std::int16_t noEmojiNumber = 32767;

    virtual ~EmojiNumberLookup() = default;
    // Nothing for an identifier the set does not hold.
    virtual std::optional<std::int16_t> emojiNumber(const EmojiIdentifier& eid) const = 0;
    virtual std::int64_t totalEmojisCount() const = 0;
};

} // namespace emojis
