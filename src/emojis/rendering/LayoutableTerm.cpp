/*
 * Reads a marked-up text once into the letters to draw and the highlight positions, then splits
 * the same characters into words and measures each word under two break rules. The stored scalars
 * keep "~" and "=" as given, so that line breaking can still tell them from a hard hyphen. They
 * are swapped for "-" only in the copy made for drawing.
 */
#include "emojis/rendering/LayoutableTerm.hpp"

#include "platform/runtime/Unicode.hpp"

#include <algorithm>

namespace emojis {

namespace {

using Characters = std::vector<std::string>;

std::vector<Characters> splitAt(const Characters& text, std::string_view separator,
                                bool keepSeparator) {
    std::vector<Characters> parts(1);
    for (const std::string& c : text) {
        if (c == separator) {
            if (keepSeparator)
                parts.back().push_back(c);
            parts.emplace_back();
        } else {
            parts.back().push_back(c);
        }
    }
    return parts;
}

// Both "~" and "-" split the word, and each piece but the last counts one more for the hyphen at
// its end: "ab~cde-f" gives 3, 4 and 1, so 4.
std::int64_t unbreakableLength(const Characters& word) {
    Characters hyphened;
    for (const std::string& c : word)
        hyphened.push_back(c == "~" ? "-" : c);
    const auto parts = splitAt(hyphened, "-", false);
    std::int64_t longest = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool followed = i + 1 < parts.size();
        longest =
            std::max(longest, static_cast<std::int64_t>(parts[i].size()) + (followed ? 1 : 0));
    }
    return longest;
}

// Here "~" is dropped and only "-" splits, staying with the piece before it: "ab~cde-f" gives
// "abcde-" and "f", so 6.
std::int64_t breakableLength(const Characters& word) {
    Characters withoutSoftBreaks;
    for (const std::string& c : word)
        if (c != "~")
            withoutSoftBreaks.push_back(c);
    std::int64_t longest = 0;
    for (const Characters& part : splitAt(withoutSoftBreaks, "-", true))
        longest = std::max(longest, static_cast<std::int64_t>(part.size()));
    return longest;
}

} // namespace

LayoutableTerm::LayoutableTerm(std::string_view given) {
    const Characters characters = plat::unicode::characters(given);
    std::int64_t marks = 0;
    for (std::size_t d = 0; d < characters.size(); ++d) {
        if (characters[d] == "_") {
            // Earlier marks are not in the kept text, so their number is taken off: "a_bc_d" gives
            // 1 and 3, the places of b and d in "abcd".
            highlightIndexes.push_back(static_cast<std::int64_t>(d) - marks);
            ++marks;
        } else {
            term += characters[d];
        }
    }
    // Without marks the first character is the highlighted one.
    if (marks == 0)
        highlightIndexes = {0};
    scalars = plat::unicode::scalars(term);

    // Words still hold their "_" marks, which count here.
    for (const Characters& word : splitAt(characters, " ", false)) {
        longestUnbreakableWordLength =
            std::max(longestUnbreakableWordLength, unbreakableLength(word));
        longestBreakableWordLength = std::max(longestBreakableWordLength, breakableLength(word));
    }
}

std::vector<char32_t> LayoutableTerm::scalarValuesForDisplay() const {
    std::vector<char32_t> shown;
    shown.reserve(scalars.size());
    for (const char32_t s : scalars) {
        if (s == U'=' || s == U'~')
            shown.push_back(U'-');
        else if (s == U'\u2019')
            shown.push_back(U'\'');
        else
            shown.push_back(s);
    }
    return shown;
}

} // namespace emojis
