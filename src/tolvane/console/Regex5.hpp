#pragma once
// A compiled expression whose matches come back as Regex5::Match: the matched text and its
// place as byte offsets of our text, and the groups that took part with a non-empty text, in
// pattern order (so a group's place in `groups` is not its number once an earlier one is
// skipped). Ranges are widened to whole user-perceived characters: a match that ends on the
// "e" of "e" + U+0301 covers the accent too.

#include "platform/foundation/RegularExpression.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

class Regex5 {
public:
    struct Match;

    // Throws plat::RegularExpressionError.
    explicit Regex5(std::string_view pattern, std::uint32_t options = 0);
    explicit Regex5(std::shared_ptr<const plat::RegularExpression> nsRegex);
    // A pattern written in the code: a rejected one stops the program with "Invalid regular
    // expression: " and the error's description, at the caller's place.
    static Regex5 constant(std::string_view pattern, std::uint32_t options = 0,
                           std::source_location where = std::source_location::current());

    const std::shared_ptr<const plat::RegularExpression>& nsRegex() const { return nsRegex_; }
    const std::string& pattern() const { return nsRegex_->pattern(); }
    std::uint32_t options() const { return nsRegex_->options(); }

    static std::string escapingPattern(std::string_view text);

    friend bool operator==(const Regex5& a, const Regex5& b) { return *a.nsRegex_ == *b.nsRegex_; }
    std::size_t hash() const { return nsRegex_->hash(); }

private:
    std::shared_ptr<const plat::RegularExpression> nsRegex_;
};

struct Regex5::Match {
    struct Group {
        std::string value;
        plat::StringRange range;
        friend bool operator==(const Group&, const Group&) = default;
    };

    std::string originalString;
    plat::TextCheckingResult checkingResult;
    std::string value;
    plat::StringRange range;
    std::vector<Group> groups;

    // Nothing when the match came from a text it does not fit.
    static std::optional<Match> make(const plat::TextCheckingResult& result, std::string_view text);

    // Nothing when the named group did not take part or matched the empty text.
    std::optional<Group> group(std::string_view named) const;

    friend bool operator==(const Match&, const Match&) = default;
};

// The pattern-match operator, in both argument orders: a match anywhere in the text.
bool patternMatches(const Regex5& regex, std::string_view text);
bool patternMatches(std::string_view text, const Regex5& regex);

namespace detail {
// The byte range of a UTF-16 range widened to whole characters; nothing when it does not fit.
std::optional<plat::StringRange> widenedRange(std::string_view text, plat::NSRange range);
} // namespace detail

} // namespace tz

template <>
struct std::hash<tz::Regex5> {
    std::size_t operator()(const tz::Regex5& regex) const noexcept { return regex.hash(); }
};
