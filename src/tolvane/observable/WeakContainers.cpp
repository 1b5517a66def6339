/*
 * Ends the program with the caller's message, through one function per container kind.
 */
#include "tolvane/observable/WeakArray.hpp"
#include "tolvane/observable/WeakCollection.hpp"

namespace tz::detail {

void weakArrayStop(const std::string& message) {
    fatal(message);
}

void weakCollectionStop(const std::string& message) {
    fatal(message);
}

} // namespace tz::detail
