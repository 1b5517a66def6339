#pragma once
// The base records of the emoji master list, in sort order, and their expansion into the
// information records of every form: the base at position i makes the records with sort
// indexes i × 100, i × 100 + 1, ... in the order made (no kind makes more than 26).

#include "emojis/database/Base3.hpp"
#include "emojis/database/EmojiInfo3.hpp"

#include <vector>

namespace emojis {

class BasesContainer {
public:
    explicit BasesContainer(std::vector<Base3> bases)
        : all(std::move(bases)) {}

    std::vector<Base3> all;

    // unfancy: the base alone, without tones. sixer: neutral, then per tone the modifier in
    // place of a U+FE0F at position 1, else inserted there. twentySix: neutral, then the 25
    // tone pairs, the first modifier after the first value and the second at the end.
    // sixPlusTwenty: neutral, the five same-tone forms (the base and one modifier at the end)
    // and the 20 mixed pairs made from the carried sequence. Prints the time taken. A base
    // that has no place for its modifiers (only code can make one) stops the program.
    std::vector<EmojiInfo3> createEmojiInfos() const;
};

} // namespace emojis
