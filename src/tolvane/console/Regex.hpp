#pragma once
// A pattern with its compile options and the compiled expression. Texts of matches are cut by
// the engine's UTF-16 ranges. Written from a text constant (Regex r = "a+"), a pattern the
// engine rejects stops the program; the two-argument constructor throws the engine's error.

#include "platform/foundation/RegularExpression.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

class Regex {
public:
    // Throws plat::RegularExpressionError.
    Regex(std::string_view pattern, std::uint32_t options);
    // Text constants: compiled with empty options; a rejected pattern stops the program.
    Regex(const char* pattern, std::source_location where = std::source_location::current());
    Regex(char pattern, std::source_location where = std::source_location::current());
    Regex(char32_t pattern, std::source_location where = std::source_location::current());

    const std::string& pattern() const { return pattern_; }
    std::uint32_t options() const { return options_; }
    const std::shared_ptr<const plat::RegularExpression>& matcher() const { return matcher_; }

    bool match(std::string_view text, std::uint32_t options = 0) const;
    std::vector<std::string> matchingsOf(std::string_view text, std::uint32_t options = 0) const;
    // Per match: the whole match, then every group; a group that did not take part is absent.
    std::vector<std::vector<std::optional<std::string>>>
    matchingGroupsOf(std::string_view text, std::uint32_t options = 0) const;
    // The same for the first match; empty when nothing matches.
    std::vector<std::optional<std::string>> groupsOfFirstMatch(std::string_view text,
                                                               std::uint32_t options = 0) const;

    friend bool operator==(const Regex& a, const Regex& b) {
        return a.pattern_ == b.pattern_ && a.options_ == b.options_;
    }

private:
    Regex(std::string pattern, std::source_location where, int);
    std::string pattern_;
    std::uint32_t options_ = 0;
    std::shared_ptr<const plat::RegularExpression> matcher_;
};

namespace detail {
// The text a UTF-16 range covers; nothing for a group that did not take part.
std::optional<std::string> cutText(std::string_view text, plat::NSRange range);
} // namespace detail

} // namespace tz
