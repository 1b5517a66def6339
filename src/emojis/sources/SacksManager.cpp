/*
 * Intersects each bag with the identifiers a brand's source can show, and answers later queries
 * from the resulting table. The constructor works in three passes: types by brand, sacks by brand
 * and bag code, then a log of the emojis that no brand shows. A query goes to _sacks first and to
 * _allImagesSack only when that yields nothing; the latter reads the stored type's source, not the
 * sacks.
 */
#include "emojis/sources/SacksManager.hpp"

#include "emojis/database/EmojisLog.hpp"

#include <unordered_set>

namespace emojis {

namespace {

const plat::Logger& logger() {
    static const plat::Logger log = emojisLogger("EmojiSack");
    return log;
}

// Bounds the emojis spelled out in a log line; the count in that line still covers all of them.
constexpr std::size_t listedAtMost = 10;

} // namespace

std::string EmojiSack::description() const {
    std::string text = "EmojiSack(code:" + code.rawValue + ", eids:";
    for (std::size_t i = 0; i < eids.size(); ++i)
        text += (i > 0 ? "," : "") + eids[i].string();
    return text + ")";
}

SacksManager::SacksManager(const std::vector<EmojiBag>& bags,
                           const std::vector<EmojiType>& types_brandRepresentatives) {
    // emplace leaves an existing entry alone, which matches the skip in the next loop, so both
    // tables describe the same type of a brand.
    for (const auto& type : types_brandRepresentatives)
        brands2masterTypes.emplace(type.brand(), type);

    // What any brand shows, to name the emojis of a bag that none does.
    std::unordered_set<EmojiIdentifier> shownByAnyBrand;
    // Stays true when there are no types at all, so that case skips the log pass too instead of
    // naming every emoji.
    bool onlyPlaceholders = true;
    for (const auto& type : types_brandRepresentatives) {
        if (brands2sacks.contains(type.brand()))
            continue;
        onlyPlaceholders = onlyPlaceholders && type.brand() == Brand::Vospel();
        const auto& available = type.source().eids();
        const std::unordered_set<EmojiIdentifier> availableSet(available.begin(), available.end());
        shownByAnyBrand.insert(available.begin(), available.end());

        std::unordered_map<EmojiBagCode, EmojiSack> sacks;
        // Records codes, not sacks: a first bag that yields nothing still blocks a later bag with
        // its code, which a check on sacks would let through.
        std::unordered_set<EmojiBagCode> seen;
        for (const auto& bag : bags) {
            if (!seen.insert(bag.code()).second)
                continue;
            std::vector<EmojiIdentifier> kept;
            for (const auto& emoji : bag.emojis())
                if (availableSet.contains(emoji.eid()))
                    kept.push_back(emoji.eid());
            if (!kept.empty())
                sacks.emplace(bag.code(),
                              EmojiSack{bag.code(), type.brand(), std::move(kept), bag.ordered()});
        }
        logger().info("Sacks for %{public}s: %ld of %ld bags", type.brand().name(),
                      static_cast<long>(sacks.size()), static_cast<long>(seen.size()));
        // An empty table is stored too, so a second type of this brand is still skipped by the
        // check at the top of the loop.
        brands2sacks.emplace(type.brand(), std::move(sacks));
    }

    if (onlyPlaceholders)
        return;
    std::unordered_set<EmojiBagCode> seen;
    for (const auto& bag : bags) {
        if (!seen.insert(bag.code()).second)
            continue;
        std::unordered_set<EmojiIdentifier> unshown;
        std::string listed;
        std::size_t listedCount = 0;
        for (const auto& emoji : bag.emojis()) {
            // The failed insert drops repetitions, so each emoji is listed and counted once. With
            // 12 unshown emojis the line names ten, then " …", and gives 12 as the number.
            if (shownByAnyBrand.contains(emoji.eid()) || !unshown.insert(emoji.eid()).second)
                continue;
            if (listedCount < listedAtMost) {
                listed += (listedCount > 0 ? " " : "") + emoji.string();
                ++listedCount;
            }
        }
        if (unshown.empty())
            continue;
        if (unshown.size() > listedAtMost)
            listed += " …";
        logger().notice("☢️ Bag %{public}s: %ld emojis no brand shows: %{public}s",
                        bag.code().rawValue, static_cast<long>(unshown.size()), listed);
    }
}

std::vector<EmojiSack> SacksManager::_sacks(const std::vector<EmojiBag>& forBags,
                                            const Brand& andBrand) const {
    std::vector<EmojiSack> result;
    const auto table = brands2sacks.find(andBrand);
    if (table == brands2sacks.end())
        return result;
    std::unordered_set<EmojiBagCode> seen;
    for (const auto& bag : forBags) {
        if (!seen.insert(bag.code()).second)
            continue;
        // The code alone selects the sack, so its content comes from the bag given to the
        // constructor, even if the bag passed here holds other emojis.
        if (const auto sack = table->second.find(bag.code()); sack != table->second.end())
            result.push_back(sack->second);
    }
    return result;
}

std::optional<EmojiSack> SacksManager::_allImagesSack(const Brand& forBrand) const {
    const auto type = brands2masterTypes.find(forBrand);
    if (type == brands2masterTypes.end()) {
        logger().error("SacksManager subscript for unknown brand: %{public}s",
                       forBrand.description());
        return std::nullopt;
    }
    return EmojiSack{EmojiBagCode("all-sack"), forBrand, type->second.source().eids(), false};
}

std::vector<EmojiSack> SacksManager::sacksAtLeastAllSack(const std::vector<EmojiBag>& forBags,
                                                         const Brand& andBrand) const {
    auto sacks = _sacks(forBags, andBrand);
    if (!sacks.empty())
        return sacks;
    // An unknown brand gets this far because _sacks returns nothing for it without logging; the
    // error line comes from _allImagesSack.
    if (auto all = _allImagesSack(andBrand))
        return {std::move(*all)};
    return {};
}

} // namespace emojis
