#pragma once
// A short text to be drawn letter by letter: "_" marks the next character as highlighted, a
// space separates words, "-" is a hard hyphen, "~" a soft break shown as a hyphen, "=" a hyphen
// that never breaks. Lengths count user-perceived characters.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace emojis {

struct LayoutableTerm {
    std::vector<char32_t> scalars; // without the "_" marks
    std::string term;              // without the "_" marks
    std::vector<std::int64_t> highlightIndexes;
    // The longest piece of any word when every break chance is used ...
    std::int64_t longestUnbreakableWordLength = 0;
    // ... and when only hard hyphens break.
    std::int64_t longestBreakableWordLength = 0;

    explicit LayoutableTerm(std::string_view term);

    // "=" and "~" drawn as "-", U+2019 as "'".
    std::vector<char32_t> scalarValuesForDisplay() const;

    friend bool operator==(const LayoutableTerm& a, const LayoutableTerm& b) {
        return a.term == b.term;
    }
};

} // namespace emojis

template <>
struct std::hash<emojis::LayoutableTerm> {
    std::size_t operator()(const emojis::LayoutableTerm& term) const noexcept {
        return std::hash<std::string>{}(term.term);
    }
};
