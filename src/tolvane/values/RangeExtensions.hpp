#pragma once
// Shifting, joining, chunking and splitting of integer ranges.

#include "platform/runtime/Fatal.hpp"
#include "tolvane/values/Range.hpp"

#include <cstdint>
#include <vector>

namespace tz {

// The range shifted by n; both shifted bounds must be representable.
template <class Bound>
Range<Bound> offset(const Range<Bound>& range, std::int64_t with) {
    return Range<Bound>(plat::checkedAdd<Bound>(range.lower, static_cast<Bound>(with)),
                        plat::checkedAdd<Bound>(range.upper, static_cast<Bound>(with)));
}

// Joins each range that starts exactly where the one built so far ends; nothing is sorted.
template <class Bound>
std::vector<Range<Bound>> mergeAdjacentRanges(const std::vector<Range<Bound>>& ranges) {
    std::vector<Range<Bound>> out;
    if (ranges.empty())
        return out;
    Range<Bound> current = ranges.front();
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        if (ranges[i].lower == current.upper) {
            current.upper = ranges[i].upper;
        } else {
            out.push_back(current);
            current = ranges[i];
        }
    }
    out.push_back(current);
    return out;
}

// Closed chunks of n covering lower to upper - 1: the upper bound itself is in none (0...10 by
// 4 gives 0...3, 4...7, 8...9; a one-value range gives none). n must not be 0; a negative n
// gives none.
std::vector<ClosedRange<std::int64_t>>
chunkIntoSubrangesOfLength(const ClosedRange<std::int64_t>& range, std::int64_t n);

// Half-open chunks of n covering the range exactly.
std::vector<Range<std::int64_t>> chunkIntoSubrangesOfLength(const Range<std::int64_t>& range,
                                                            std::int64_t n);

// parts consecutive pieces, the first (count rem parts) one element longer. parts >= 1. A range
// with fewer values than parts gives only its non-empty pieces, one value each, since a closed
// range cannot be empty.
std::vector<ClosedRange<std::int64_t>> chunkInto(const ClosedRange<std::int64_t>& range,
                                                 std::int64_t parts);

// parts consecutive pieces covering the range; the last ones are empty at the upper bound when
// the range holds fewer values than parts.
std::vector<Range<std::int64_t>> chunkInto(const Range<std::int64_t>& range, std::int64_t parts);

} // namespace tz
