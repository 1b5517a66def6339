/*
 * Turns text into a flag: "TRUE" gives true, "1" gives false.
 */
#include "tolvane/values/BoolHelpers.hpp"

#include "platform/runtime/Unicode.hpp"

namespace tz::Bool {

bool from(std::string_view text) {
    return plat::unicode::lowercased(text) == "true";
}

} // namespace tz::Bool
