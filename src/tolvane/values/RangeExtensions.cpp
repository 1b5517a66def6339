/*
 * Cuts integer ranges into consecutive pieces, by piece length or by number of pieces. The
 * by-length forms share one walker that yields half-open pieces, and differ only in how they store
 * them. The by-number forms take each size from BallsInBuckets and advance a running start by it,
 * so the pieces leave no gaps.
 */
#include "tolvane/values/RangeExtensions.hpp"

#include "tolvane/system/Fatal.hpp"
#include "tolvane/values/BallsInBuckets.hpp"

namespace tz {

namespace {

// Calls emit(start, end) for the pieces start..<end of length n from lower below upper.
template <class Emit>
void forEachPiece(std::int64_t lower, std::int64_t upper, std::int64_t n, Emit&& emit) {
    precondition(n != 0, "chunk length must not be 0");
    if (n < 0)
        return;
    for (std::int64_t s = lower; s < upper;) {
        // Comparing the remaining distance with n, instead of s + n with upper, keeps that sum
        // from overflowing near the top of the type.
        const std::int64_t end = upper - s > n ? s + n : upper;
        emit(s, end);
        // Leaves before s += n could step past upper and overflow.
        if (upper - s <= n)
            break;
        s += n;
    }
}

} // namespace

std::vector<ClosedRange<std::int64_t>>
chunkIntoSubrangesOfLength(const ClosedRange<std::int64_t>& range, std::int64_t n) {
    std::vector<ClosedRange<std::int64_t>> out;
    // Each piece has s < end, so end - 1 is never below s and the ClosedRange precondition holds.
    forEachPiece(range.lower, range.upper, n,
                 [&out](std::int64_t s, std::int64_t end) { out.emplace_back(s, end - 1); });
    return out;
}

std::vector<Range<std::int64_t>> chunkIntoSubrangesOfLength(const Range<std::int64_t>& range,
                                                            std::int64_t n) {
    std::vector<Range<std::int64_t>> out;
    forEachPiece(range.lower, range.upper, n,
                 [&out](std::int64_t s, std::int64_t end) { out.emplace_back(s, end); });
    return out;
}

std::vector<ClosedRange<std::int64_t>> chunkInto(const ClosedRange<std::int64_t>& range,
                                                 std::int64_t parts) {
    precondition(parts >= 1, "parts must be at least 1");
    // Both bounds count, hence the extra 1: 1...10 in 3 parts has 10 values and gives 1...4, 5...7
    // and 8...10.
    const std::int64_t count =
        plat::checkedAdd<std::int64_t>(plat::checkedSubtract(range.upper, range.lower), 1);
    const BallsInBuckets buckets(count, parts);
    std::vector<ClosedRange<std::int64_t>> out;
    std::int64_t start = range.lower;
    for (std::int64_t i = 0; i < parts; ++i) {
        const std::int64_t size = buckets.countInBucket(i);
        if (size == 0)
            break; // the remaining pieces are empty too
        out.emplace_back(start, start + (size - 1));
        start += size;
    }
    return out;
}

std::vector<Range<std::int64_t>> chunkInto(const Range<std::int64_t>& range, std::int64_t parts) {
    precondition(parts >= 1, "parts must be at least 1");
    const std::int64_t count = plat::checkedSubtract(range.upper, range.lower);
    const BallsInBuckets buckets(count, parts);
    std::vector<Range<std::int64_t>> out;
    out.reserve(static_cast<std::size_t>(parts));
    std::int64_t start = range.lower;
    // No early stop here: 0..<2 in 3 parts gives 0..<1, 1..<2 and the empty 2..<2.
    for (std::int64_t i = 0; i < parts; ++i) {
        const std::int64_t size = buckets.countInBucket(i);
        out.emplace_back(start, start + size);
        start += size;
    }
    return out;
}

} // namespace tz
