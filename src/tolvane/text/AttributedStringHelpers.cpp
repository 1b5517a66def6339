/*
 * Builds platform attributed strings from text views, with one attribute set over the whole text
 * or with a second attributed string joined on behind.
 */
#include "tolvane/text/AttributedStringHelpers.hpp"

#include <string>

namespace tz {

plat::NSAttributedString
tzAttributedStringWithAttributes(std::string_view text,
                                 const std::optional<plat::NSTextAttributes>& attributes) {
    // An absent optional turns into a default-constructed attribute set here, so the constructor
    // receives one in either case.
    return plat::NSAttributedString(std::string(text),
                                    attributes.value_or(plat::NSTextAttributes{}));
}

plat::NSMutableAttributedString
tzMutableAttributedStringWithAttributes(std::string_view text,
                                        const std::optional<plat::NSTextAttributes>& attributes) {
    return plat::NSMutableAttributedString(std::string(text),
                                           attributes.value_or(plat::NSTextAttributes{}));
}

plat::NSMutableAttributedString
tzAttributedStringAppendedBy(std::string_view text, const plat::NSAttributedString& other) {
    plat::NSMutableAttributedString result{std::string(text)};
    // Only the local copy grows; other is read through a const reference.
    result.append(other);
    return result;
}

} // namespace tz
