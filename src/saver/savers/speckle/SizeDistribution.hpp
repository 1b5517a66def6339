#pragma once
// How large the speckle's stamps are: a list of sizes (or size ranges) with weights, and the
// seven named presets the settings offer.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace floxwyn {

struct SizeOccurrence {
    // Pixels of the easel: the side of the stamped square.
    std::int64_t size = 0;
    // When present, sizes are drawn from size ... maxSize.
    std::optional<std::int64_t> maxSize;
    // Weight among the distribution's totalCount.
    std::int64_t count = 0;

    friend bool operator==(const SizeOccurrence&, const SizeOccurrence&) = default;
};

struct SizeDistribution {
    std::string code;
    std::vector<SizeOccurrence> occurrences;
    std::int64_t totalCount = 0;
    // Each occurrence's index, count times, in order.
    std::vector<std::int64_t> indexMap;

    // A total count of 0, a negative count or a maxSize below its size is a programming error
    // (a stop): only the presets exist.
    SizeDistribution(std::string code, std::vector<SizeOccurrence> occurrences);

    // One size, drawn by weight.
    float drawSize() const;

    static const SizeDistribution& onlyTiny();
    static const SizeDistribution& onlyRegular();
    static const SizeDistribution& onlyLarge();
    static const SizeDistribution& onlyExtraLarge();
    static const SizeDistribution& manySmall_SomeRegular();
    static const SizeDistribution& manyRegular_FewLarge();
    static const SizeDistribution& small_Medium_Large_XtraLarge();
    // The seven, in the order the settings offer them.
    static const std::vector<SizeDistribution>& theGoodSdValues();

    friend bool operator==(const SizeDistribution&, const SizeDistribution&) = default;
};

} // namespace floxwyn
