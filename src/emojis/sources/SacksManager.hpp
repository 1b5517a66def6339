#pragma once
// Sacks: what one bag means for one brand, the identifiers of the bag's emojis the brand has an
// image for, in bag order with repetitions. The manager computes every sack of every brand once,
// from the brands' representative types, so savers get their lists by lookup; when none of the
// chosen bags yields anything for a brand, the brand's all-images sack stands in.
//
// Of two bags with one code the first is used, as the bag catalogue does. The emojis of a bag
// that no brand can show are named in one line per bag (none when the placeholder type is the
// only type). Built once, then only read.

#include "emojis/catalogues/EmojiBag.hpp"
#include "emojis/database/Brand.hpp"
#include "emojis/sources/EmojiType.hpp"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace emojis {

struct EmojiSack {
    // The bag's code, or "all-sack" for an all-images sack.
    EmojiBagCode code;
    Brand brand;
    // In bag order; never empty for a bag sack.
    std::vector<EmojiIdentifier> eids;
    // The bag's ordered flag; false for an all-images sack.
    bool hasOrder = false;

    // "EmojiSack(code:" code ", eids:" the identifiers as emoji text joined by "," ")".
    std::string description() const;

    // By code alone, whatever the brand and identifiers.
    friend bool operator==(const EmojiSack& a, const EmojiSack& b) { return a.code == b.code; }
};

class SacksManager {
public:
    // The types must belong to distinct brands (a repeated brand keeps its first type).
    SacksManager(const std::vector<EmojiBag>& bags,
                 const std::vector<EmojiType>& types_brandRepresentatives);
    virtual ~SacksManager() = default;
    SacksManager(const SacksManager&) = delete;
    SacksManager& operator=(const SacksManager&) = delete;

    // Per brand its sacks by bag code; a brand without any sack maps to an empty table.
    std::unordered_map<Brand, std::unordered_map<EmojiBagCode, EmojiSack>> brands2sacks;
    std::unordered_map<Brand, EmojiType> brands2masterTypes;

    // The brand's sacks of the given bags, each code once, in the order of the bags; nothing for
    // bags without a sack and for a brand without a representative type.
    virtual std::vector<EmojiSack> _sacks(const std::vector<EmojiBag>& forBags,
                                          const Brand& andBrand) const;
    // Every identifier of the brand's representative source, made anew at each call; nothing,
    // after an error line, for a brand without a representative type.
    virtual std::optional<EmojiSack> _allImagesSack(const Brand& forBrand) const;
    // _sacks, or when that is empty the all-images sack alone (or nothing for an unknown brand).
    virtual std::vector<EmojiSack> sacksAtLeastAllSack(const std::vector<EmojiBag>& forBags,
                                                       const Brand& andBrand) const;
};

} // namespace emojis

template <>
struct std::hash<emojis::EmojiSack> {
    std::size_t operator()(const emojis::EmojiSack& sack) const noexcept {
        return std::hash<emojis::EmojiBagCode>{}(sack.code);
    }
};
