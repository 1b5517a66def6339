#pragma once
// Which side of a settings row its control sticks to.

#include <cstdint>

namespace floxwyn {

enum class GlueSide : std::uint8_t { left, right, both, none };

} // namespace floxwyn
