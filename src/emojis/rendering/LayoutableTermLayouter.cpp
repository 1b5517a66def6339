/*
 * Fits a sentence to a canvas in two steps: first a letter size is derived from the canvas width
 * and the term's longest word pieces, then the scalars are packed greedily into lines measured
 * with that size. The canvas description carries the result of the first step into the second.
 * Both steps rest on the same idea of a piece, a stretch of text that must not be split. The
 * layouter itself holds only constants, so calls do not affect each other.
 */
#include "emojis/rendering/LayoutableTermLayouter.hpp"

#include "tolvane/graphics/GeometryTolvane.hpp"
#include "tolvane/system/Fatal.hpp"

#include "platform/runtime/TextForms.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace emojis {

namespace {

bool isBreak(char32_t s) {
    return s == U' ' || s == U'-' || s == U'~';
}

// The end of the next piece from position i.
std::size_t nextPieceEnd(const std::vector<char32_t>& s, std::size_t i) {
    const std::size_t n = s.size();
    // A space at i starts the piece, so it is stepped over; otherwise the search would stop on it
    // and make no progress.
    if (i < n && s[i] == U' ')
        ++i;
    const auto found =
        std::find_if(s.begin() + static_cast<std::ptrdiff_t>(std::min(i, n)), s.end(), isBreak);
    if (found == s.end())
        return n;
    const auto k = static_cast<std::size_t>(std::distance(s.begin(), found));
    // A space is left to the next piece, a hyphen or "~" stays with this one: "ab cd-e" has piece
    // ends 2, 6 and 7.
    return *found == U' ' ? k : k + 1;
}

} // namespace

double
LayoutableTermLayouter::CanvasDescription::widthFor(const std::vector<char32_t>& scalars) const {
    double sum = 0;
    for (std::size_t i = 0; i < scalars.size(); ++i) {
        if (scalars[i] == U' ')
            sum += width_space;
        else if (scalars[i] == U'~') {
            // A "~" inside a line is not drawn, at its end it is a hyphen. With letter 10 and gap
            // 1.5, "ab~c" and "ab~" are both 33 wide.
            if (i + 1 == scalars.size())
                sum += width_letter + width_letterSpacing;
        } else
            sum += width_letter + width_letterSpacing;
    }
    return sum - width_letterSpacing;
}

LayoutableTermLayouter::LayoutableTermLayouter(double letterWidth)
    : letterWidth_regular(letterWidth) {
    if (!(std::isfinite(letterWidth) && letterWidth > 0))
        tz::fatal("The regular letter width must be positive and finite, not " +
                  plat::describe(letterWidth));
}

LayoutableTermLayouter::CanvasDescription
LayoutableTermLayouter::canvasDescriptionFor(double canvasWidth,
                                             const LayoutableTerm& layoutTerm) const {
    if (!(std::isfinite(canvasWidth) && canvasWidth >= 0))
        tz::fatal("The canvas width must be finite and not negative, not " +
                  plat::describe(canvasWidth));
    const double neatLetter = letterWidth_regular * stilNeatShrinkFactor;
    const double neatGap = neatLetter * widthFactor_letterSpacing;
    const std::int64_t n = tz::divide2(canvasWidth, neatLetter, neatGap);
    const std::int64_t unbreakable = layoutTerm.longestUnbreakableWordLength;
    const std::int64_t breakable = layoutTerm.longestBreakableWordLength;
    // Soft breaks are relied on only when whole words would not fit at the shrunken letter size.
    // Both lengths are tested because the unbreakable one can be the larger: "ab~" gives 3 against
    // 2.
    std::int64_t letters = unbreakable;
    if (unbreakable < n && breakable <= n)
        letters = breakable;
    // One gap more than letters, so the divisor stays above zero even for no letters. For 6
    // letters it is 7.05: a canvas of 100 gives letters of about 14.2, unless the regular width is
    // smaller.
    const double perLine =
        static_cast<double>(letters) + static_cast<double>(letters + 1) * widthFactor_letterSpacing;
    const double letter = std::min(canvasWidth / perLine, letterWidth_regular);
    return CanvasDescription{canvasWidth, letter, letter * widthFactor_space,
                             letter * widthFactor_letterSpacing};
}

std::vector<LayoutableTermLayouter::LineRange>
LayoutableTermLayouter::lineRanges(const std::vector<char32_t>& s,
                                   const CanvasDescription& cd) const {
    const std::size_t n = s.size();
    if (n == 0)
        return {};
    if (n == 1)
        return {{0, 1}};
    // The first scalar never breaks, so the first piece is sought from position 1.
    std::size_t current = nextPieceEnd(s, 1);
    if (current == n)
        return {{0, n}};
    std::vector<LineRange> lines;
    std::size_t lineStart = 0;
    while (true) {
        // The text from lineStart to current is already accepted, and candidate adds one piece.
        // The line is measured afresh each time because a "~" loses its width once more text
        // follows it.
        const std::size_t candidate = nextPieceEnd(s, current);
        const std::vector<char32_t> measured(s.begin() + static_cast<std::ptrdiff_t>(lineStart),
                                             s.begin() + static_cast<std::ptrdiff_t>(candidate));
        if (cd.widthFor(measured) <= cd.width) {
            current = candidate;
            if (current == n) {
                lines.push_back({lineStart, n});
                return lines;
            }
        } else {
            // Here current is below n, so s[current] exists. With letter 10, gap 1.5, space 5 and
            // width 33, "ab cd-e" breaks into 0 to 2, 3 to 6 and 6 to 7.
            lines.push_back({lineStart, current});
            // The space the line broke at belongs to no line.
            lineStart = current + (s[current] == U' ' ? 1 : 0);
            current = candidate;
            if (current == n) {
                lines.push_back({lineStart, n});
                return lines;
            }
        }
    }
}

} // namespace emojis
