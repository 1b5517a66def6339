#pragma once
// A source of emoji identifiers for an animator or a transmitter.

#include "emojis/database/EmojiIdentifier.hpp"

namespace floxwyn {

class EmojiProvider {
public:
    virtual ~EmojiProvider() = default;
    // The current emoji; the provider then moves one step on.
    virtual emojis::EmojiIdentifier nextEmojiIdentifier() = 0;
    // The current emoji, without moving.
    virtual emojis::EmojiIdentifier queue0EmojiIdentifier() = 0;
    virtual void advanceToNextEmoji() = 0;
    // To the first emoji of the next sack.
    virtual void advanceToNextSack() = 0;
};

} // namespace floxwyn
