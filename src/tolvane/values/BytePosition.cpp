/*
 * Moves, measures and prints a progress position through the platform's checked arithmetic;
 * current is not clamped to the range 0 to total.
 */
#include "tolvane/values/BytePosition.hpp"

#include "platform/runtime/Fatal.hpp"

namespace tz {

std::int64_t BytePosition::remaining() const {
    return plat::checkedSubtract(total, current);
}

void BytePosition::progress(std::int64_t count) {
    current = plat::checkedAdd(current, count);
}

std::string BytePosition::description() const {
    return std::to_string(current) + "/" + std::to_string(total);
}

} // namespace tz
