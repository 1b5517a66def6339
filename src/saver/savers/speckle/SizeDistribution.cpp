/*
 * Draws random emoji sizes from a weighted list of sizes and size ranges. The constructor expands
 * the weights into a lookup table, so that drawSize needs one draw to pick an entry and at most
 * one more to pick a size within it. The named distributions are built on first use and shared by
 * reference.
 */
#include "saver/savers/speckle/SizeDistribution.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"

namespace floxwyn {

SizeDistribution::SizeDistribution(std::string code, std::vector<SizeOccurrence> occurrences)
    : code(std::move(code))
    , occurrences(std::move(occurrences)) {
    for (std::size_t i = 0; i < this->occurrences.size(); ++i) {
        const auto& occurrence = this->occurrences[i];
        // Must come before the conversion to an unsigned size below, where a negative count would
        // turn into a huge one.
        plat::precondition(occurrence.count >= 0, "A size occurrence with a negative count");
        plat::precondition(!occurrence.maxSize || *occurrence.maxSize >= occurrence.size,
                           "A size occurrence whose maxSize is below its size");
        totalCount += occurrence.count;
        // Each index is repeated count times. For counts 200 and 20, slots 0 to 199 hold 0 and
        // slots 200 to 219 hold 1, so the second entry is drawn 20 times in 220.
        indexMap.insert(indexMap.end(), static_cast<std::size_t>(occurrence.count),
                        static_cast<std::int64_t>(i));
    }
    // Guarantees drawSize at least one slot to draw from.
    plat::precondition(totalCount > 0, "A size distribution without any count");
}

float SizeDistribution::drawSize() const {
    // k has to stay below totalCount, which is also the length of indexMap.
    const auto k = plat::randomInRange<std::int64_t>(0, totalCount);
    const auto& occurrence =
        occurrences[static_cast<std::size_t>(indexMap[static_cast<std::size_t>(k)])];
    if (!occurrence.maxSize)
        return static_cast<float>(occurrence.size);
    // Sizes within a range are whole numbers, both ends included.
    return static_cast<float>(
        plat::randomInClosedRange<std::int64_t>(occurrence.size, *occurrence.maxSize));
}

const SizeDistribution& SizeDistribution::onlyTiny() {
    static const SizeDistribution d("OnlyTiny", {{10, 48, 200}});
    return d;
}
const SizeDistribution& SizeDistribution::onlyRegular() {
    // Equal ends give 96 every time, and a lone entry's count has no effect on the odds.
    static const SizeDistribution d("OnlyRegular", {{96, 96, 200}});
    return d;
}
const SizeDistribution& SizeDistribution::onlyLarge() {
    static const SizeDistribution d("OnlyLarge", {{160, 200, 200}});
    return d;
}
const SizeDistribution& SizeDistribution::onlyExtraLarge() {
    static const SizeDistribution d("OnlyExtraLarge", {{800, 800, 200}});
    return d;
}
const SizeDistribution& SizeDistribution::manySmall_SomeRegular() {
    static const SizeDistribution d("ManySmall,SomeRegular", {{24, 48, 200}, {80, {}, 20}});
    return d;
}
const SizeDistribution& SizeDistribution::manyRegular_FewLarge() {
    // Size 80 comes up 100 times in 106, and 160 and 320 three times each.
    static const SizeDistribution d("ManyRegular,FewLarge",
                                    {{80, {}, 100}, {160, {}, 3}, {320, {}, 3}});
    return d;
}
const SizeDistribution& SizeDistribution::small_Medium_Large_XtraLarge() {
    static const SizeDistribution d("Small,Medium,Large,XtraLarge",
                                    {{20, {}, 300}, {80, {}, 30}, {160, {}, 3}, {480, {}, 3}});
    return d;
}

const std::vector<SizeDistribution>& SizeDistribution::theGoodSdValues() {
    // The list holds copies, so its elements have other addresses than the objects the named
    // functions return.
    static const std::vector<SizeDistribution> values{
        onlyTiny(),
        onlyRegular(),
        onlyLarge(),
        onlyExtraLarge(),
        manySmall_SomeRegular(),
        manyRegular_FewLarge(),
        small_Medium_Large_XtraLarge(),
    };
    return values;
}

} // namespace floxwyn
