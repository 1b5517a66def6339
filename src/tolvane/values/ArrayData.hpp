#pragma once
// The in-memory bytes of an array's elements, element after element.

#include "platform/runtime/Data.hpp"

#include <type_traits>
#include <vector>

namespace tz {

template <class T>
requires std::is_trivially_copyable_v<T> plat::Data makeData(const std::vector<T>& array) {
    return plat::Data(array.data(), array.size() * sizeof(T));
}

} // namespace tz
