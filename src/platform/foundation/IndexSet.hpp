/*
 * Wraps a std::set, whose sorting gives iteration, both ends and the text form their ascending
 * order.
 */
#pragma once
// A set of non-negative integer indexes (row numbers, positions), kept in ascending order.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>

namespace plat {

class IndexSet {
public:
    using Element = std::int64_t;
    IndexSet() = default;
    // Explicit, so that a bare integer passed where a set is expected does not silently become
    // one.
    explicit IndexSet(Element index) { indexes_.insert(index); }
    IndexSet(std::initializer_list<Element> indexes)
        : indexes_(indexes) {}
    // integersIn: from..<to.
    static IndexSet inRange(Element from, Element to);

    bool contains(Element index) const { return indexes_.contains(index); }
    std::size_t count() const { return indexes_.size(); }
    bool isEmpty() const { return indexes_.empty(); }
    std::optional<Element> first() const;
    std::optional<Element> last() const;
    void insert(Element index) { indexes_.insert(index); }
    // Removing an absent index does nothing.
    void remove(Element index) { indexes_.erase(index); }
    void removeAll() { indexes_.clear(); }

    // Removing an index invalidates iterators to it, so a loop that removes its current element
    // must advance first.
    auto begin() const { return indexes_.begin(); }
    auto end() const { return indexes_.end(); }

    // "[1, 4, 5]"
    std::string description() const;
    friend bool operator==(const IndexSet&, const IndexSet&) = default;

private:
    std::set<Element> indexes_;
};

} // namespace plat
