#pragma once
// Regular-expression operations on texts. A pattern given as text is compiled with empty
// options and stops the program when the engine rejects it.

#include "tolvane/console/Regex5.hpp"

#include "platform/foundation/RegularExpression.hpp"
#include "platform/foundation/URL.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

// The text of group 1 of the first match; nothing when nothing matches or the pattern has no
// group; an empty text when group 1 did not take part.
std::optional<std::string>
tzMatchSingle(std::string_view text, std::string_view pattern,
              std::source_location where = std::source_location::current());
// The texts of groups 1 ... expectedGroupCount of the first match; nothing when there is no
// match or the pattern has another number of groups; an empty text for a group that did not
// take part.
std::optional<std::vector<std::string>>
tzMatch(std::string_view text, std::string_view pattern, std::size_t expectedGroupCount,
        std::source_location where = std::source_location::current());

// Every run from "http:" or "https:" (any case) up to white space, made into an address
// leniently (fromSafariUrlString); each match, its text and every text that makes no address
// are printed. Nothing when no address results.
std::optional<std::vector<plat::URL>> extractHttpLinksCustomRegEx(std::string_view text);
// The addresses the platform's link detector finds, in order (e-mail addresses as "mailto:"
// URLs); nothing when it finds none.
std::optional<std::vector<plat::URL>> extractHttpLinks(std::string_view text);

// The first match (widened to whole characters) replaced by the expanded template; the text
// unchanged when nothing matches.
std::string replacingFirstMatch(std::string_view text, const Regex5& of, std::string_view with);
std::string replacingFirstMatch(std::string_view text, std::string_view of, std::string_view with,
                                std::source_location where = std::source_location::current());
std::string replacingAllMatches(std::string_view text, const Regex5& of, std::string_view with,
                                std::uint32_t options = 0);
std::string replacingAllMatches(std::string_view text, std::string_view of, std::string_view with,
                                std::uint32_t options = 0,
                                std::source_location where = std::source_location::current());

// The whole text as an engine range and as a byte range.
plat::NSRange nsRange(std::string_view text);
plat::StringRange range(std::string_view text);
// The part an engine range covers; nothing when it does not fit the text.
std::optional<std::string_view> substring(std::string_view text, plat::NSRange nsRange);

} // namespace tz
