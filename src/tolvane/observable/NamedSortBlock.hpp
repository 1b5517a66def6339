#pragma once
// A named ordering: sortBlock(a, b) tells whether a stands before b. Two sort blocks are equal
// when their codes and extras are; the functions and the reverse mark take no part.
//
// reversed() negates the function, so for two elements the receiver places in neither order
// it answers true both ways: a reversed strict ordering is non-strict. The collections sort
// with tz::stableSortBy, which stays sound under such orderings.

#include "tolvane/observable/NamedUserInfo.hpp"
#include "tolvane/values/SortedSearches.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <utility>

namespace tz {

template <class Element>
class NamedSortBlock {
public:
    using SortBlock = std::function<bool(const Element&, const Element&)>;

    NamedSortBlock(std::string code, std::optional<NamedUserInfo> userInfo, bool reverse,
                   SortBlock sortBlock)
        : code_(std::move(code))
        , sortBlock_(std::make_shared<const SortBlock>(std::move(sortBlock)))
        , reverse_(reverse)
        , userInfo_(userInfo ? std::move(*userInfo) : NamedUserInfo{}) {}

    const std::string& code() const { return code_; }
    const SortBlock& sortBlock() const { return *sortBlock_; }
    bool reverse() const { return reverse_; }
    const NamedUserInfo& userInfo() const { return userInfo_; }

    NamedSortBlock reversed() const {
        auto receiver = sortBlock_;
        return NamedSortBlock(
            code_ + "_reversed", std::nullopt, !reverse_,
            [receiver](const Element& a, const Element& b) { return !(*receiver)(a, b); });
    }

    friend bool operator==(const NamedSortBlock& a, const NamedSortBlock& b) {
        return namedEquals(a.code_, a.userInfo_, b.code_, b.userInfo_);
    }

private:
    std::string code_;
    std::shared_ptr<const SortBlock> sortBlock_; // copies share the function
    bool reverse_;
    NamedUserInfo userInfo_;
};

// The first position whose element the ordering does not place before the value.
template <std::ranges::random_access_range C, class Element>
std::int64_t insertionIndex(const C& collection, const NamedSortBlock<Element>& namedSortBlock,
                            const Element& forValue) {
    const auto& before = namedSortBlock.sortBlock();
    return insertionIndexFor(collection,
                             [&](const auto& element) { return before(element, forValue); });
}

} // namespace tz
