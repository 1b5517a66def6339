/*
 * Words the error for an element already present and forwards the set's stop messages to `fatal`.
 */
#include "tolvane/observable/Urray.hpp"

#include "tolvane/system/Fatal.hpp"

namespace tz {

std::string OrderedSetErrors::textualForm() const {
    return "elementAlreadyPresent(" + quotedText(text_) + ")";
}

namespace detail {

void orderedSetStop(const std::string& message) {
    fatal(message);
}

} // namespace detail

} // namespace tz
