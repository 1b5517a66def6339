/*
 * Builds a sprite saver's emoji provider in one chain: code strings become bag codes, the bag
 * manager picks bags for them, the sack manager turns bags and brand into sacks, and the shuffled
 * sacks go to the provider.
 */
#include "saver/savers/SpriteSaverHelpers.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/metal/LeggedSacksProvider.hpp"

namespace floxwyn {

std::shared_ptr<EmojiProvider> shuffledSacksProvider(const emojis::EmojiManagers& emojiManagers,
                                                     const std::vector<std::string>& bagCodes,
                                                     const emojis::Brand& brand,
                                                     std::size_t thickness) {
    // Tested before any work, as both managers are dereferenced below.
    if (emojiManagers.bm == nullptr || emojiManagers.sm == nullptr) {
        plat::fatalError("A sprite saver needs the bag and sack managers of the emoji managers");
    }
    std::vector<emojis::EmojiBagCode> codes;
    codes.reserve(bagCodes.size());
    for (const auto& code : bagCodes)
        codes.emplace_back(code);
    const auto bags = emojiManagers.bm->enabledBagsFor_fallbackToAll(codes);
    auto sacks = emojiManagers.sm->sacksAtLeastAllSack(bags, brand);
    // Must come before the list is moved into the provider; it gives each call its own sack order.
    plat::shuffle(sacks);
    return providerForSacks(std::move(sacks), thickness, emojiManagers.eim, brand);
}

} // namespace floxwyn
