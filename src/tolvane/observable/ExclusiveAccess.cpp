/*
 * Reports a change begun during another as fatal, naming the value's type.
 */
#include "tolvane/observable/ExclusiveAccess.hpp"

#include "tolvane/system/Fatal.hpp"

#include <string>

namespace tz::detail {

// Only tests the mark; Scope sets it afterwards.
void ExclusiveAccess::require() const {
    if (active_)
        fatal(std::string("Simultaneous accesses to ") + typeName_ +
              ", but modification requires exclusive access.");
}

} // namespace tz::detail
