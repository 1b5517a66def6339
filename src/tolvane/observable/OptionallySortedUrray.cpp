/*
 * Forms the error's text and passes the template's fatal stops on.
 */
#include "tolvane/observable/OptionallySortedUrray.hpp"

#include "tolvane/system/Fatal.hpp"

namespace tz {

std::string OptionallySortedUrrayArrayErrors::textualForm() const {
    const char* name =
        kind_ == Case::elementAlreadyPresent ? "elementAlreadyPresent" : "indexOutOfBounds";
    return std::string(name) + "(" + quotedText(text_) + ")";
}

namespace detail {

// Must not return: at() indexes the array right after its bounds check.
void urrayStop(const std::string& message) {
    fatal(message);
}

} // namespace detail

} // namespace tz
