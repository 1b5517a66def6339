/*
 * Gives refused insertions their error text, and words and carries out the stops for bad
 * positions.
 */
#include "tolvane/observable/Kerray.hpp"

namespace tz {

std::string KerrayLrror::textualForm() const {
    switch (kind_) {
    case Case::elementAlreadyPresent:
        return "elementAlreadyPresent(" + quotedText(text_) + ")";
    case Case::elementsAlreadyPresent:
        return "elementsAlreadyPresent(" + plat::describe(count_) + ", " + quotedText(text_) + ")";
    }
    // Reached only when kind_ holds neither named case.
    return {};
}

namespace detail {

// Declared [[noreturn]], so fatal must not return: at() indexes the array right after its check.
void kerrayStop(const std::string& message) {
    fatal(message);
}

std::string kerrayIndexOutOfBounds(const char* which, std::int64_t index) {
    return std::string(which) + " " + plat::describe(index) + " out of bounds.";
}

} // namespace detail

} // namespace tz
