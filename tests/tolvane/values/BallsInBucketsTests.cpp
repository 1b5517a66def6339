/*
 * Checks how balls are shared over buckets in two layouts, one that gives the surplus to the
 * leading buckets and one that spaces it out. A table fixes exact counts, a sweep checks that a
 * full cycle of buckets holds every ball wherever it starts, and death tests fix the limits.
 */
#include "tolvane/values/BallsInBuckets.hpp"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Distribution {
    std::int64_t balls, buckets;
    std::optional<std::int64_t> factor, duckRestFactor;
    std::vector<std::int64_t> contiguous, distributed;
};

// 7 balls in 5 buckets give 1 each with 2 left over, so buckets 0 and 1 hold 2; buckets 5 and 6
// begin the cycle again. The factors are that rest over the bucket count in lowest terms, 2/4
// becoming 1 and 2, and are nullopt when nothing is left over.
const Distribution distributions[] = {
    {7, 5, 2, 5, {2, 2, 1, 1, 1, 2, 2}, {2, 1, 1, 2, 1, 2, 1}},
    {10, 4, 1, 2, {3, 3, 2, 2}, {3, 2, 3, 2}},
    {3, 5, 3, 5, {1, 1, 1, 0, 0}, {1, 0, 1, 0, 1}},
    {10, 5, std::nullopt, std::nullopt, {2, 2, 2, 2, 2}, {2, 2, 2, 2, 2}},
    {0, 3, std::nullopt, std::nullopt, {0, 0, 0}, {0, 0, 0}},
    {1, 1, std::nullopt, std::nullopt, {1, 1}, {1, 1}},
};

TEST(BallsInBuckets, Tables) {
    for (const Distribution& d : distributions) {
        const auto spread = tz::BallsInBuckets::make(d.balls, d.buckets);
        EXPECT_EQ(spread->ballCount(), d.balls);
        EXPECT_EQ(spread->bucketCount(), d.buckets);
        EXPECT_EQ(spread->factor(), d.factor) << d.balls << "/" << d.buckets;
        EXPECT_EQ(spread->duckRestFactor(), d.duckRestFactor) << d.balls << "/" << d.buckets;
        // The distributed list has to be at least as long as the contiguous one, whose length
        // drives the loop.
        for (std::size_t i = 0; i < d.contiguous.size(); ++i) {
            const auto bucket = static_cast<std::int64_t>(i);
            EXPECT_EQ(spread->countInBucket(bucket), d.contiguous[i])
                << d.balls << "/" << d.buckets << " bucket " << i;
            EXPECT_EQ(spread->countInBucketDistributed(bucket), d.distributed[i])
                << d.balls << "/" << d.buckets << " bucket " << i;
        }
    }
}

TEST(BallsInBuckets, AnyWindowOfBucketCountBucketsHoldsEveryBall) {
    for (std::int64_t buckets = 1; buckets <= 12; ++buckets) {
        for (std::int64_t balls = 0; balls <= 30; ++balls) {
            const tz::BallsInBuckets spread(balls, buckets);
            // Starts run past two cycles, so windows also straddle the places where the pattern
            // repeats.
            for (std::int64_t start = 0; start < 2 * buckets + 3; ++start) {
                std::int64_t contiguous = 0, distributed = 0;
                for (std::int64_t i = start; i < start + buckets; ++i) {
                    contiguous += spread.countInBucket(i);
                    distributed += spread.countInBucketDistributed(i);
                    // Even: every bucket holds q or q + 1.
                    EXPECT_LE(std::abs(spread.countInBucketDistributed(i) - balls / buckets), 1);
                }
                ASSERT_EQ(contiguous, balls) << balls << "/" << buckets << " from " << start;
                ASSERT_EQ(distributed, balls) << balls << "/" << buckets << " from " << start;
            }
        }
    }
}

TEST(BallsInBuckets, LimitsStop) {
    EXPECT_DEATH(tz::BallsInBuckets(3, 0), "bucketCount");
    EXPECT_DEATH(tz::BallsInBuckets(-1, 3), "ballCount");
    const tz::BallsInBuckets spread(7, 5);
    EXPECT_DEATH(spread.countInBucket(-1), "bucket must not be negative");
    EXPECT_DEATH(spread.countInBucketDistributed(INT64_MAX), "overflow");
}

} // namespace
