#include "saver/savers/SpriteSaverHelpers.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/metal/LeggedSacksProvider.hpp"

namespace floxwyn {

emojis::Brand storedBrandOrGoodDefault(const SaverSettingsLinesData& data,
                                       const emojis::EmojiManagers& emojiManagers) {
    if (emojiManagers.tm == nullptr) {
        plat::fatalError("A sprite saver needs the type manager of the emoji managers");
    }
    if (const auto name = data.brandName())
        if (const auto brand = emojiManagers.tm->brand(*name))
            return *brand;
    return emojiManagers.tm->brand_goodDefault();
}

std::shared_ptr<EmojiProvider> shuffledSacksProvider(const emojis::EmojiManagers& emojiManagers,
                                                     const std::vector<std::string>& bagCodes,
                                                     const emojis::Brand& brand,
                                                     std::size_t thickness) {
    if (emojiManagers.bm == nullptr || emojiManagers.sm == nullptr) {
        plat::fatalError("A sprite saver needs the bag and sack managers of the emoji managers");
    }
    std::vector<emojis::EmojiBagCode> codes;
    codes.reserve(bagCodes.size());
    for (const auto& code : bagCodes)
        codes.emplace_back(code);
    const auto bags = emojiManagers.bm->enabledBagsFor_fallbackToAll(codes);
    auto sacks = emojiManagers.sm->sacksAtLeastAllSack(bags, brand);
    plat::shuffle(sacks);
    return providerForSacks(std::move(sacks), thickness, emojiManagers.eim, brand);
}

} // namespace floxwyn
