/*
 * Keeps one sack active at a time, as a stretched copy of its identifiers and a position in it.
 * Taking an emoji moves only the position, which wraps within the same sack; the sack changes when
 * advanceToNextSack is called, which rebuilds the copy. providerForSacks chooses between this walk
 * and random emoji.
 */
#include "saver/metal/LeggedSacksProvider.hpp"

#include <algorithm>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/SaverLog.hpp"
#include "saver/metal/RandomEmojiProvider.hpp"

namespace floxwyn {

namespace {

const plat::Logger& log() {
    static const plat::Logger logger = saverLogger("LeggedSacksProvider");
    return logger;
}

std::vector<emojis::EmojiSack> checked(std::vector<emojis::EmojiSack> sacks) {
    plat::precondition(!sacks.empty(), "LeggedSacksProvider needs a sack");
    for (const auto& sack : sacks) {
        plat::precondition(!sack.eids.empty(), "LeggedSacksProvider needs sacks with emoji");
    }
    return sacks;
}

} // namespace

LeggedSacksProvider::LeggedSacksProvider(std::vector<emojis::EmojiSack> sacks,
                                         std::size_t thickness)
    : sacks(checked(std::move(sacks)))
    , thickness(thickness) {
    // checked has already run in the initialiser list, so sack 0 exists. Called from a
    // constructor, this is the class's own version even if a subclass overrides it.
    prepareNextCurrentEmojis();
}

void LeggedSacksProvider::prepareNextCurrentEmojis() {
    const auto& sack = sacks[currentSackIndex_];
    currentIndex_ = 0;
    // A copy, so that shuffling leaves the stored sack in its own order.
    auto eids = sack.eids;
    if (!sack.hasOrder) {
        plat::shuffle(eids);
    }
    // StretchedArray divides by the factor, hence at least 1. Three identifiers with thickness 2
    // give six positions: 0 and 1 show the first, 4 and 5 the third.
    currentEmojis_ = StretchedArray<emojis::EmojiIdentifier>{std::move(eids),
                                                             std::max<std::size_t>(thickness, 1)};
}

emojis::EmojiIdentifier LeggedSacksProvider::queue0EmojiIdentifier() {
    return currentEmojis_[currentIndex_];
}

emojis::EmojiIdentifier LeggedSacksProvider::nextEmojiIdentifier() {
    auto eid = currentEmojis_[currentIndex_];
    advanceToNextEmoji();
    return eid;
}

void LeggedSacksProvider::advanceToNextEmoji() {
    currentIndex_ = (currentIndex_ + 1) % currentEmojis_.count();
}

void LeggedSacksProvider::advanceToNextSack() {
    currentSackIndex_ = (currentSackIndex_ + 1) % sacks.size();
    prepareNextCurrentEmojis();
}

std::shared_ptr<EmojiProvider>
providerForSacks(std::vector<emojis::EmojiSack> sacks, std::size_t thickness,
                 std::shared_ptr<const emojis::EmojiInfoManager> emojiInfoManager,
                 const emojis::Brand& brand) {
    // Must come before the constructor, which stops the program on a sack without identifiers.
    std::erase_if(sacks, [](const emojis::EmojiSack& sack) { return sack.eids.empty(); });
    if (sacks.empty()) {
        log().info("No emoji in the sacks for %{public}s: random emoji of the whole database",
                   brand.name().c_str());
        return std::make_shared<RandomEmojiProvider>(std::move(emojiInfoManager));
    }
    return std::make_shared<LeggedSacksProvider>(std::move(sacks), thickness);
}

} // namespace floxwyn
