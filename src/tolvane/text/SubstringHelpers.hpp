#pragma once
// Quoting and wrapping, length guards and the lozenge split of texts and substrings, and
// locale-aware comparisons of optional texts in which a missing text sorts first.

#include "platform/runtime/ComparisonResult.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

// The text between quotation marks / apostrophes / the given texts.
std::string q(std::string_view text);
std::string wrapInQuotes(std::string_view text);
std::string j(std::string_view text);
std::string wrapIn(std::string_view text, std::string_view around);
std::string wrapIn(std::string_view text, std::string_view before, std::string_view after);

// The view when it has at least n characters / is not empty.
std::optional<std::string_view> substringWhenMoreThan(std::string_view text, std::int64_t n);
std::optional<std::string_view> substringWhenNotEmpty(std::string_view text);

// A substring's D split is at U+25CA "◊" (a text's splitByD is at U+258A); empty pieces dropped.
std::vector<std::string_view> substringSplitByD(std::string_view text);

// Independent copies of the views, in order.
std::vector<std::string> makeStrings(const std::vector<std::string_view>& substrings);

// Locale-aware comparisons; a missing text sorts before every present one.
plat::ComparisonResult localizedCompare(const std::optional<std::string>& lhs,
                                        const std::optional<std::string>& rhs);
plat::ComparisonResult localizedCaseInsensitiveCompare(const std::optional<std::string>& lhs,
                                                       const std::optional<std::string>& rhs);
bool isLocalizedAscending(const std::optional<std::string>& lhs,
                          const std::optional<std::string>& rhs);
bool isLocalizedDescending(const std::optional<std::string>& lhs,
                           const std::optional<std::string>& rhs);
bool isLocalizedSame(const std::optional<std::string>& lhs, const std::optional<std::string>& rhs);
bool isLocalizedCaseInsensitiveAscending(const std::optional<std::string>& lhs,
                                         const std::optional<std::string>& rhs);
bool isLocalizedCaseInsensitiveDescending(const std::optional<std::string>& lhs,
                                          const std::optional<std::string>& rhs);
bool isLocalizedCaseInsensitiveSame(const std::optional<std::string>& lhs,
                                    const std::optional<std::string>& rhs);

} // namespace tz
