#pragma once
// The first match of an expression in a text, kept with the expression and the whole searched
// text, from which capture texts are cut on demand.

#include "platform/foundation/RegularExpression.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tz {

struct MatchResult {
    std::shared_ptr<const plat::RegularExpression> rexex;
    std::string matchedString; // the searched text, not the matched part
    plat::TextCheckingResult textCheckingResult;

    // The whole match and every group.
    std::size_t numberOfCatureStrings() const { return textCheckingResult.numberOfRanges(); }
    // Nothing for a group that did not take part; an index at or past the count stops.
    std::optional<std::string_view> captureString(std::size_t at) const;
};

// The first match inside the byte range (the whole text when absent); nothing when none.
std::optional<MatchResult> firstMatch2(const std::shared_ptr<const plat::RegularExpression>& regex,
                                       std::string_view text, std::uint32_t options = 0,
                                       std::optional<plat::StringRange> range = std::nullopt);

} // namespace tz
