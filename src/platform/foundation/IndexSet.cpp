/*
 * Builds a set from a range and reads its ends and text form, relying on std::set keeping its
 * elements sorted.
 */
#include "platform/foundation/IndexSet.hpp"

namespace plat {

IndexSet IndexSet::inRange(Element from, Element to) {
    IndexSet set;
    // Half-open: 2 to 5 gives 2, 3 and 4, and from >= to gives an empty set.
    for (Element i = from; i < to; ++i) {
        set.insert(i);
    }
    return set;
}

std::optional<IndexSet::Element> IndexSet::first() const {
    if (indexes_.empty()) {
        return std::nullopt;
    }
    return *indexes_.begin();
}

std::optional<IndexSet::Element> IndexSet::last() const {
    if (indexes_.empty()) {
        return std::nullopt;
    }
    return *indexes_.rbegin();
}

std::string IndexSet::description() const {
    std::string s = "[";
    bool firstOne = true;
    for (Element i : indexes_) {
        if (!firstOne) {
            s += ", ";
        }
        s += std::to_string(i);
        firstOne = false;
    }
    return s + "]";
}

} // namespace plat
