#pragma once
// Attributed strings made from plain text.

#include <optional>
#include <string_view>

#include "platform/graphics/NSText.hpp"

namespace tz {

// The text with the attributes over all of it; without attributes, a text of default attributes.
plat::NSAttributedString
tzAttributedStringWithAttributes(std::string_view text,
                                 const std::optional<plat::NSTextAttributes>& attributes);
plat::NSMutableAttributedString
tzMutableAttributedStringWithAttributes(std::string_view text,
                                        const std::optional<plat::NSTextAttributes>& attributes);
// The text without attributes, then the other attributed string with its own runs.
plat::NSMutableAttributedString tzAttributedStringAppendedBy(std::string_view text,
                                                             const plat::NSAttributedString& other);

} // namespace tz
