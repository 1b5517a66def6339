#pragma once
// The catalogue of every bag: the bag files of one folder (direct children named *.json in any
// case, read in name order), sorted by code, never empty.
//
// Nothing here stops the start-up: a file that cannot be read or decoded is logged and skipped,
// a folder that cannot be listed is logged, and a catalogue without bags holds the built-in bag.
// Of two bags with one code both stay in `all`; lookups find the first (the file listed first).

#include "emojis/catalogues/EmojiBag.hpp"

#include "platform/foundation/URL.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace emojis {

class EmojiBagManager {
public:
    // A bag file is a few kilobytes; one beyond this is refused as damaged.
    static constexpr std::uint64_t maximumBagFileSize = std::uint64_t{4} << 20;

    // The bags the grid savers always ask for; a code no bag has gives the built-in bag, with
    // one error line per code per process.
    struct AlwaysBags {
        const EmojiBagManager* bm = nullptr;

        // "_private_signature_bag", ordered, the 21 emojis of the brand.
        static const EmojiBag& _signature();

        const EmojiBag& _foreground() const { return bag("_foreground"); }
        const EmojiBag& _background() const { return bag("_background"); }
        const EmojiBag& signature() const { return bag("signature"); }
        const EmojiBag& colored_blue() const { return bag("colored_blue"); }
        const EmojiBag& colored_green() const { return bag("colored_green"); }
        const EmojiBag& colored_yellow() const { return bag("colored_yellow"); }
        const EmojiBag& colored_red() const { return bag("colored_red"); }

    private:
        const EmojiBag& bag(const char* code) const;
    };

    // confineToEids is not consulted (every caller passes nothing).
    EmojiBagManager(
        const plat::URL& emojiBagsUrl, const std::vector<EmojiBagDto>& moreBags = {},
        const std::optional<std::unordered_set<EmojiIdentifier>>& confineToEids = std::nullopt);
    virtual ~EmojiBagManager() = default;
    EmojiBagManager(const EmojiBagManager&) = delete;
    EmojiBagManager& operator=(const EmojiBagManager&) = delete;

    // The records read from files, in reading order.
    virtual const std::vector<EmojiBagDto>& allDto() const { return allDto_; }
    // Every bag, sorted by code; never empty.
    virtual const std::vector<EmojiBag>& all() const { return all_; }
    // The bags whose code does not begin with "_" (those are the system's own).
    virtual std::vector<EmojiBag> all_userFacing() const;
    // The first bag with the code.
    virtual std::optional<EmojiBag> operator[](const EmojiBagCode& code) const;
    // The bags of the codes, in their order (a repeated code repeats its bag), codes naming no
    // bag skipped; disabled bags dropped.
    virtual std::vector<EmojiBag> enabledBagsFor(const std::vector<EmojiBagCode>& codes) const;
    // As enabledBagsFor; when that gives none, every enabled bag.
    virtual std::vector<EmojiBag>
    enabledBagsFor_fallbackToAll(const std::vector<EmojiBagCode>& codes) const;
    virtual bool isDisabled(const EmojiBag& bag) const;
    virtual AlwaysBags alwaysBags() const { return AlwaysBags{this}; }

private:
    std::vector<EmojiBagDto> allDto_;
    std::vector<EmojiBag> all_;
};

} // namespace emojis
