#pragma once
// Spreads ballCount balls over bucketCount buckets as evenly as whole numbers allow, either
// with the extra balls in the first buckets (countInBucket) or spread across the buckets
// (countInBucketDistributed). Both repeat with period bucketCount, so any bucketCount
// consecutive buckets hold ballCount balls.

#include <cstdint>
#include <memory>
#include <optional>

namespace tz {

class BallsInBuckets final {
public:
    // bucketCount must not be 0, ballCount must not be negative.
    static std::shared_ptr<BallsInBuckets> make(std::int64_t ballCount, std::int64_t bucketCount);
    BallsInBuckets(std::int64_t ballCount, std::int64_t bucketCount);

    std::int64_t ballCount() const { return ballCount_; }
    std::int64_t bucketCount() const { return bucketCount_; }
    std::optional<std::int64_t> factor() const { return factor_; }
    std::optional<std::int64_t> duckRestFactor() const { return duckRestFactor_; }

    // Bucket numbers must not be negative.
    std::int64_t countInBucket(std::int64_t bucket) const;
    std::int64_t countInBucketDistributed(std::int64_t bucket) const;

private:
    std::int64_t ballCount_;
    std::int64_t bucketCount_;
    std::optional<std::int64_t> factor_;
    std::optional<std::int64_t> duckRestFactor_;
};

} // namespace tz
