/*
 * Division with remainder gives each bucket the quotient, and one extra ball goes to as many
 * buckets per period as the remainder says. The constructor reduces remainder over bucket count to
 * lowest terms once, for the distributed count to reuse.
 */
#include "tolvane/values/BallsInBuckets.hpp"

#include "platform/runtime/Fatal.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/values/TolvaneMath.hpp"

namespace tz {

std::shared_ptr<BallsInBuckets> BallsInBuckets::make(std::int64_t ballCount,
                                                     std::int64_t bucketCount) {
    return std::make_shared<BallsInBuckets>(ballCount, bucketCount);
}

BallsInBuckets::BallsInBuckets(std::int64_t ballCount, std::int64_t bucketCount)
    : ballCount_(ballCount)
    , bucketCount_(bucketCount) {
    precondition(bucketCount != 0, "bucketCount must not be 0");
    precondition(ballCount >= 0, "ballCount must not be negative");
    const std::int64_t rest = ballCount % bucketCount;
    // An even split leaves both factors empty, which countInBucketDistributed takes as "no
    // extras". Otherwise, 5 balls over 3 buckets give rest 2, lcm 6, factor 2 and duckRestFactor
    // 3.
    if (rest != 0) {
        const std::int64_t l = TolvaneMath::lcm(bucketCount, rest);
        factor_ = l / bucketCount;
        duckRestFactor_ = l / rest;
    }
}

std::int64_t BallsInBuckets::countInBucket(std::int64_t bucket) const {
    precondition(bucket >= 0, "bucket must not be negative");
    const std::int64_t q = ballCount_ / bucketCount_;
    const std::int64_t r = ballCount_ % bucketCount_;
    return bucket % bucketCount_ < r ? q + 1 : q;
}

std::int64_t BallsInBuckets::countInBucketDistributed(std::int64_t bucket) const {
    precondition(bucket >= 0, "bucket must not be negative");
    const std::int64_t q = ballCount_ / bucketCount_;
    if (!factor_)
        return q;
    const std::int64_t x = plat::checkedMultiply(bucket, *factor_);
    // With 5 balls over 3 buckets, x % 3 is 0, 2, 1, so the counts are 2, 1, 2.
    return x % *duckRestFactor_ < *factor_ ? q + 1 : q;
}

} // namespace tz
