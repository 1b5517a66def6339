#include "tolvane/observable/OptionallyFilteredOptionallySortedArray_BasedOnKerray.hpp"

#include <bit>

namespace tz {

std::string OptionallyFilteredOptionallySortedArray_BasedOnKerrayErrors::textualForm() const {
    const char* name =
        kind_ == Case::elementAlreadyPresent ? "elementAlreadyPresent" : "indexOutOfBounds";
    return std::string(name) + "(" + quotedText(text_) + ")";
}

namespace detail {

void filteredSortedArrayStop(const char* message) {
    fatal(message);
}

std::vector<std::int64_t> finalPositionsOfInsertions(const std::vector<std::int64_t>& sequential,
                                                     std::int64_t finalCount) {
    // Going backwards, an insertion's element is the one at its position among the slots the
    // later insertions did not take. A Fenwick tree over the final slots counts the free ones.
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(finalCount, 0));
    std::vector<std::int64_t> tree(n + 1, 0);
    for (std::size_t i = 1; i <= n; ++i) {
        tree[i] += 1;
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= n)
            tree[parent] += tree[i];
    }
    const std::size_t top = n == 0 ? 0 : std::bit_floor(n);
    std::vector<std::int64_t> out(sequential.size(), finalCount);
    for (std::size_t k = sequential.size(); k-- > 0;) {
        std::int64_t rank = sequential[k] + 1;
        std::size_t slot = 0;
        for (std::size_t step = top; step > 0; step >>= 1) {
            if (slot + step <= n && tree[slot + step] < rank) {
                slot += step;
                rank -= tree[slot];
            }
        }
        if (slot >= n || sequential[k] < 0)
            continue; // not a position of this array: left at finalCount
        out[k] = static_cast<std::int64_t>(slot);
        for (std::size_t i = slot + 1; i <= n; i += i & (~i + 1))
            tree[i] -= 1;
    }
    return out;
}

} // namespace detail

} // namespace tz
