#pragma once
// What the dictionary operations accept: a map from keys to values (std::unordered_map, or
// std::map) iterated as key/value pairs.

#include <concepts>
#include <ranges>

namespace tz {

template <class D>
concept Dictionary = std::ranges::input_range<D> &&
    requires(D& d, const typename D::key_type& k, const typename D::mapped_type& v) {
    typename D::key_type;
    typename D::mapped_type;
    d.insert_or_assign(k, v);
    d.find(k);
};

} // namespace tz
