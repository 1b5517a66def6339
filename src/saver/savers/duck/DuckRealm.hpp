#pragma once
// The world of the duck savers: the pond (the visible area in pond units, origin at the centre,
// y up, one unit two drawable pixels) and every duck, in buckets that are drawn group by group.

#include <cstdint>
#include <vector>

#include "platform/simd/simd.hpp"
#include "saver/savers/duck/DuckInstance.hpp"
#include "tolvane/values/FloatGeometry.hpp"

namespace floxwyn {

struct Pond {
    tz::FloatSize screenSize;
    tz::FloatSize screenSize_half;
    float duckHeidth_small = 0;
    float duckHeidth_medium = 0;
    float duckHeidth_large = 0;

    // Halves and 1/32, 1/16, 1/8 of the height.
    static Pond from(tz::FloatSize size);

    // Uniform over the largest circle inside the screen.
    plat::simd_float2 positionCircleAreaRandom_inner() const;
    // Uniform over the circle through the screen's corners.
    plat::simd_float2 positionCircleAreaRandom_outer() const;
    // Uniform over the screen.
    plat::simd_float2 positionScreenAreaRandom() const;
};

class DuckRealm {
public:
    // The object buffer of a duck canvas holds exactly this many records.
    static constexpr std::int64_t maxDuckInstancesCount = 10000;

    // One empty bucket, the pond of 160 × 90 until the canvas knows its size.
    DuckRealm();
    virtual ~DuckRealm() = default;
    DuckRealm(const DuckRealm&) = delete;
    DuckRealm& operator=(const DuckRealm&) = delete;

    std::vector<std::vector<DuckInstanceRef>> ducks;
    std::int64_t totalCount = 0;
    Pond pond;

    // At most 9,999 ducks after adding n.
    virtual bool hasSpaceFor(std::int64_t n) const;
    virtual std::int64_t spaceLeft() const { return maxDuckInstancesCount - totalCount; }
    virtual void setPond(const Pond& newPond) { pond = newPond; }
    // Never removes buckets.
    virtual void ensureBucketCount(std::size_t n);
    // A bucket that does not exist stops the program; the limit is the caller's to keep.
    virtual void append(DuckInstanceRef duck, std::size_t bucket);
    virtual void append(DuckInstanceRef duck) { append(std::move(duck), 0); }
    // Runs every duck's actions for frame n and removes the ducks whose time is up.
    virtual void animateAndRemove(std::int64_t frameNumber);
};

} // namespace floxwyn
