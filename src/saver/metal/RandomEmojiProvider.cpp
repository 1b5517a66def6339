/*
 * Serves emoji by drawing a random row of the database, keeping no position between calls.
 */
#include "saver/metal/RandomEmojiProvider.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"

namespace floxwyn {

RandomEmojiProvider::RandomEmojiProvider(
    std::shared_ptr<const emojis::EmojiInfoManager> emojiInfoManager)
    : emojiInfoManager(std::move(emojiInfoManager)) {
    // Checked through this->, because the parameter of the same name has been moved from and is
    // null by now. The row check also keeps the index range in nextEmojiIdentifier from being
    // empty.
    plat::precondition(this->emojiInfoManager != nullptr && !this->emojiInfoManager->all().empty(),
                       "RandomEmojiProvider needs an emoji database with rows");
}

emojis::EmojiIdentifier RandomEmojiProvider::nextEmojiIdentifier() {
    const auto& all = emojiInfoManager->all();
    return all[plat::randomInRange<std::size_t>(0, all.size())].emoji().eid();
}

emojis::EmojiIdentifier RandomEmojiProvider::queue0EmojiIdentifier() {
    return nextEmojiIdentifier();
}

} // namespace floxwyn
