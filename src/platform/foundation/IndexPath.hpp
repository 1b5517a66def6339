/*
 * Plain integer values: a position is an item and section pair compared section first, so sorting
 * positions groups them by section, while the index set wraps a std::set, so it iterates in
 * ascending order and ignores a repeated insert.
 */
#pragma once
// Index paths of a section and an item, and sets of integer indexes.

#include <compare>
#include <cstdint>
#include <initializer_list>
#include <set>

namespace plat {

struct IndexPath {
    std::int64_t itemValue = 0;
    std::int64_t sectionValue = 0;

    static constexpr IndexPath make(std::int64_t item, std::int64_t section) {
        // Braces fill the members in declaration order, so the item must come first here even
        // though comparison starts with the section.
        return IndexPath{item, section};
    }
    constexpr std::int64_t item() const { return itemValue; }
    constexpr std::int64_t section() const { return sectionValue; }

    friend constexpr bool operator==(const IndexPath& a, const IndexPath& b) {
        return a.sectionValue == b.sectionValue && a.itemValue == b.itemValue;
    }
    // By section, then item.
    friend constexpr auto operator<=>(const IndexPath& a, const IndexPath& b) {
        // The item decides only between equal sections: item 9 of section 0 sorts before item 1 of
        // section 1.
        if (auto c = a.sectionValue <=> b.sectionValue; c != 0)
            return c;
        return a.itemValue <=> b.itemValue;
    }
};

// An ordered set of integers.
class IndexSet {
public:
    IndexSet() = default;
    IndexSet(std::initializer_list<std::int64_t> indexes)
        : indexes_(indexes) {}

    void insert(std::int64_t index) { indexes_.insert(index); }
    void remove(std::int64_t index) { indexes_.erase(index); }
    bool contains(std::int64_t index) const { return indexes_.count(index) != 0; }
    std::size_t count() const { return indexes_.size(); }
    bool isEmpty() const { return indexes_.empty(); }
    auto begin() const { return indexes_.begin(); }
    auto end() const { return indexes_.end(); }

    friend bool operator==(const IndexSet&, const IndexSet&) = default;

private:
    std::set<std::int64_t> indexes_;
};

} // namespace plat
