/*
 * Ties two functions, an ordering and an equality test, to a name, because std::function objects
 * cannot be compared themselves. Both sit behind shared pointers to const, so copying or reversing
 * an order passes on the same function objects. insertionIndex reads the order's sortBlock and
 * leaves the search to insertionIndexFor.
 */
#pragma once
// A named ordering that also carries an equality test, for clients that need both. Equal when
// code and extras are; the equality function is carried, never called here.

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
class NamedSortOrder {
public:
    using EqualsBlock = std::function<bool(const Element&, const Element&)>;
    using SortBlock = std::function<bool(const Element&, const Element&)>;

    NamedSortOrder(std::string code, std::optional<NamedUserInfo> userInfo, bool reverse,
                   EqualsBlock equalsBlock, SortBlock sortBlock)
        : code_(std::move(code))
        , equalsBlock_(std::make_shared<const EqualsBlock>(std::move(equalsBlock)))
        , sortBlock_(std::make_shared<const SortBlock>(std::move(sortBlock)))
        , reverse_(reverse)
        , userInfo_(userInfo ? std::move(*userInfo) : NamedUserInfo{}) {}

    const std::string& code() const { return code_; }
    const EqualsBlock& equalsBlock() const { return *equalsBlock_; }
    const SortBlock& sortBlock() const { return *sortBlock_; }
    bool reverse() const { return reverse_; }
    const NamedUserInfo& userInfo() const { return userInfo_; }

    // The extras are dropped and the code grows each time: reversing x twice gives
    // x_reversed_reversed, which does not equal x.
    NamedSortOrder reversed() const {
        auto receiver = sortBlock_;
        NamedSortOrder out(
            code_ + "_reversed", std::nullopt, !reverse_, EqualsBlock{},
            [receiver](const Element& a, const Element& b) { return !(*receiver)(a, b); });
        // The constructor would wrap the function in a new shared object, so it gets an empty one
        // and the receiver's pointer then takes its place.
        out.equalsBlock_ = equalsBlock_;
        return out;
    }

    friend bool operator==(const NamedSortOrder& a, const NamedSortOrder& b) {
        return namedEquals(a.code_, a.userInfo_, b.code_, b.userInfo_);
    }

private:
    std::string code_;
    std::shared_ptr<const EqualsBlock> equalsBlock_;
    std::shared_ptr<const SortBlock> sortBlock_;
    bool reverse_;
    NamedUserInfo userInfo_;
};

// The collection must already be sorted by this order. For 3, a strict ascending order on 1, 3, 3,
// 5 gives 1; its reverse on 5, 3, 3, 1 gives 3, behind the ties.
template <std::ranges::random_access_range C, class Element>
std::int64_t insertionIndex(const C& collection, const NamedSortOrder<Element>& namedSortOrder,
                            const Element& forValue) {
    const auto& before = namedSortOrder.sortBlock();
    return insertionIndexFor(collection,
                             [&](const auto& element) { return before(element, forValue); });
}

} // namespace tz
