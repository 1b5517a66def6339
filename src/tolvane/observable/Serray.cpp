/*
 * Forms the error's two texts and passes the template's fatal stops on.
 */
#include "tolvane/observable/Serray.hpp"

#include "tolvane/system/Fatal.hpp"

namespace tz {

std::string SerrayLrror::textualForm() const {
    const char* name =
        kind_ == Case::elementAlreadyPresent ? "elementAlreadyPresent" : "indexOutOfBounds";
    return std::string(name) + "(" + quotedText(text_) + ")";
}

std::optional<std::string> SerrayLrror::errorDescription() const {
    // No space follows the colon: text "7" gives "Index out of bounds:7".
    return (kind_ == Case::elementAlreadyPresent ? "Element already present:"
                                                 : "Index out of bounds:") +
           text_;
}

namespace detail {

// Must not return: update() dereferences the new position right after its check.
void serrayStop(const char* message) {
    fatal(message);
}

} // namespace detail

} // namespace tz
