#pragma once
// Emoji drawn at random from the whole database: every request is a new, independent draw;
// moving on does nothing.

#include <memory>

#include "emojis/database/EmojiInfoManager.hpp"
#include "saver/metal/EmojiProvider.hpp"

namespace floxwyn {

class RandomEmojiProvider : public EmojiProvider {
public:
    // The database must hold a row (an empty one stops the program).
    explicit RandomEmojiProvider(std::shared_ptr<const emojis::EmojiInfoManager> emojiInfoManager);

    const std::shared_ptr<const emojis::EmojiInfoManager> emojiInfoManager;

    emojis::EmojiIdentifier nextEmojiIdentifier() override;
    emojis::EmojiIdentifier queue0EmojiIdentifier() override;
    void advanceToNextEmoji() override {}
    void advanceToNextSack() override {}
};

} // namespace floxwyn
