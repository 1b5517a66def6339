/*
 * Holds the ducks in buckets and derives the pond's measures from the screen size. totalCount must
 * equal the sum of the bucket sizes; append and animateAndRemove keep it so, and code that edits
 * the buckets directly has to do the same.
 */
#include "saver/savers/duck/DuckRealm.hpp"

#include <algorithm>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/metal/VectorExtensions.hpp"

namespace floxwyn {

Pond Pond::from(tz::FloatSize size) {
    Pond pond;
    pond.screenSize = size;
    pond.screenSize_half = tz::FloatSize{size.width / 2, size.height / 2};
    // For the starting height of 90 these are 2.8125, 5.625 and 11.25.
    pond.duckHeidth_small = size.height * 0.03125f;
    pond.duckHeidth_medium = size.height * 0.0625f;
    pond.duckHeidth_large = size.height * 0.125f;
    return pond;
}

// Passes half the shorter side as the radius: 45 for a pond of 160 × 90.
plat::simd_float2 Pond::positionCircleAreaRandom_inner() const {
    return Float2::circleAreaRandomPoint(screenSize_half.heidthMin());
}

// Here the full size goes in; for 160 × 90 the radius to a corner is about 91.8.
plat::simd_float2 Pond::positionCircleAreaRandom_outer() const {
    return Float2::circleAreaRandomPoint(screenSize.umkreisRadius());
}

plat::simd_float2 Pond::positionScreenAreaRandom() const {
    return {Float::random_in_safe(-screenSize_half.width, screenSize_half.width),
            Float::random_in_safe(-screenSize_half.height, screenSize_half.height)};
}

DuckRealm::DuckRealm()
    : ducks(1)
    , pond(Pond::from(tz::FloatSize{160, 90})) {}

bool DuckRealm::hasSpaceFor(std::int64_t n) const {
    // The comparison is strict: with 9,998 ducks one more fits, with 9,999 none does.
    return plat::checkedAdd(totalCount, n) < maxDuckInstancesCount;
}

void DuckRealm::ensureBucketCount(std::size_t n) {
    if (ducks.size() < n)
        ducks.resize(n);
}

void DuckRealm::append(DuckInstanceRef duck, std::size_t bucket) {
    plat::precondition(bucket < ducks.size(), "a duck appended to a bucket that does not exist");
    ducks[bucket].push_back(std::move(duck));
    ++totalCount;
}

void DuckRealm::animateAndRemove(std::int64_t frameNumber) {
    const std::size_t bucketCount = ducks.size();
    std::vector<std::size_t> removed;
    for (std::size_t b = 0; b < bucketCount; ++b) {
        auto& bucket = ducks[b];
        removed.clear();
        // Indices are collected in ascending order, which lets the pass below match them with a
        // single cursor.
        for (std::size_t i = 0; i < bucket.size(); ++i)
            if (bucket[i]->animateDuckModel(frameNumber))
                removed.push_back(i);
        if (removed.empty())
            continue;
        // One pass: the survivors move down in order.
        std::size_t next = 0, out = 0;
        // With five ducks and 1 and 3 removed, duck 2 moves to slot 1, duck 4 to slot 2, and out
        // ends at 3. Order has to survive because it decides depth within the bucket.
        for (std::size_t i = 0; i < bucket.size(); ++i) {
            if (next < removed.size() && removed[next] == i) {
                ++next;
                continue;
            }
            if (out != i)
                bucket[out] = std::move(bucket[i]);
            ++out;
        }
        // Cuts off the slots left over behind the survivors.
        bucket.resize(out);
        totalCount -= static_cast<std::int64_t>(removed.size());
    }
}

} // namespace floxwyn
