#pragma once
// Chooses a letter size for a layoutable term on a canvas width and breaks a sentence of
// scalars into lines at spaces, after hyphens and after soft breaks ("~").

#include "emojis/rendering/LayoutableTerm.hpp"

#include <cstddef>
#include <vector>

namespace emojis {

class LayoutableTermLayouter final {
public:
    struct CanvasDescription {
        double width = 0;
        double width_letter = 0;
        double width_space = 0;
        double width_letterSpacing = 0;

        // A space is width_space, a "~" a letter only as the last scalar, every other scalar
        // a letter and its gap; less one gap after the last letter.
        double widthFor(const std::vector<char32_t>& scalars) const;

        friend bool operator==(const CanvasDescription&, const CanvasDescription&) = default;
    };

    // Half-open range of scalar indexes.
    struct LineRange {
        std::size_t lowerBound = 0;
        std::size_t upperBound = 0;
        friend bool operator==(const LineRange&, const LineRange&) = default;
    };

    const double widthFactor_letterSpacing = 0.15;
    const double widthFactor_space = 0.5;
    const double stilNeatShrinkFactor = 0.7;
    const double letterWidth_regular;

    // The letter width must be positive and finite.
    explicit LayoutableTermLayouter(double letterWidth_regular);

    // The canvas width must be finite and not negative.
    CanvasDescription canvasDescriptionFor(double canvasWidth,
                                           const LayoutableTerm& layoutTerm) const;
    // An empty sentence has no lines; a piece that starts a line stays on it however wide.
    std::vector<LineRange> lineRanges(const std::vector<char32_t>& scalarSentence,
                                      const CanvasDescription& cd) const;
};

} // namespace emojis
