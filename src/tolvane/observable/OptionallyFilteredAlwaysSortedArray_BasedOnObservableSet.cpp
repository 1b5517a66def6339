/*
 * Passes the message to fatal, which must not return: the header promises noreturn.
 */
#include "tolvane/observable/OptionallyFilteredAlwaysSortedArray_BasedOnObservableSet.hpp"

#include "tolvane/system/Fatal.hpp"

namespace tz::detail {

void sortedSetViewStop(const std::string& message) {
    fatal(message);
}

} // namespace tz::detail
