#pragma once
// Positions within a span S of any floating-point type: bucket centres and evenly spaced
// points.

#include <concepts>
#include <cstdint>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"

namespace floxwyn {

// (S / n) × (b + 0.5): the centre of bucket b when 0 ... S is cut into n equal buckets; n
// below 1 stops the program.
template <std::floating_point T>
T bucketedFloat(T span, std::int64_t bucket, std::int64_t of) {
    plat::precondition(of >= 1, "bucketedFloat: fewer than one bucket");
    return (span / static_cast<T>(of)) * (static_cast<T>(bucket) + T(0.5));
}

// The centre of a bucket drawn from 0 ..< n.
template <std::floating_point T>
T randomBucketFloat(T span, std::int64_t ofBucketCount) {
    plat::precondition(ofBucketCount >= 1, "randomBucketFloat: fewer than one bucket");
    return bucketedFloat(span, plat::randomInRange<std::int64_t>(0, ofBucketCount), ofBucketCount);
}

// 2·S·p / (n − 1) − S: n evenly spaced positions from −S to S; n below 2 stops the program.
template <std::floating_point T>
T distributedFloat(T span, std::int64_t position, std::int64_t count) {
    plat::precondition(count >= 2, "distributedFloat: fewer than two positions");
    return T(2) * span * static_cast<T>(position) / static_cast<T>(count - 1) - span;
}

// One of those positions, drawn from 0 ..< n.
template <std::floating_point T>
T randomDistributedFloat(T span, std::int64_t count) {
    plat::precondition(count >= 2, "randomDistributedFloat: fewer than two positions");
    return distributedFloat(span, plat::randomInRange<std::int64_t>(0, count), count);
}

} // namespace floxwyn
