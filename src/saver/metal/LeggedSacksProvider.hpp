#pragma once
// Emoji walked through sack by sack: each sack's identifiers (shuffled on every visit unless the
// sack keeps its order), every one given `thickness` times in a row; moving to the next sack
// wraps to the first. Main thread only.
//
// providerForSacks makes a canvas's provider from the sacks of its bags: sacks without
// identifiers are dropped, and with none left the canvas gets random emoji of the whole
// database, which an info line names with the brand.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "emojis/database/Brand.hpp"
#include "emojis/database/EmojiIdentifier.hpp"
#include "emojis/database/EmojiInfoManager.hpp"
#include "emojis/sources/SacksManager.hpp"
#include "saver/metal/EmojiProvider.hpp"

namespace floxwyn {

// The array with every element repeated `factor` times in a row.
template <class Element>
struct StretchedArray {
    std::vector<Element> array;
    std::size_t factor = 1;

    std::size_t count() const { return array.size() * factor; }
    // Position i of the stretched array; an empty array has no elements (a stop).
    const Element& operator[](std::size_t i) const { return array[(i / factor) % array.size()]; }
};

class LeggedSacksProvider : public EmojiProvider {
public:
    // At least one sack, every one with an identifier (else the program stops); a thickness
    // below 1 counts as 1.
    LeggedSacksProvider(std::vector<emojis::EmojiSack> sacks, std::size_t thickness);

    const std::vector<emojis::EmojiSack> sacks;
    const std::size_t thickness;

    virtual void prepareNextCurrentEmojis();
    virtual std::size_t _currentSackIndex() const { return currentSackIndex_; }
    virtual const StretchedArray<emojis::EmojiIdentifier>& _currentEmojis() const {
        return currentEmojis_;
    }
    virtual std::size_t _currentIndex() const { return currentIndex_; }

    emojis::EmojiIdentifier nextEmojiIdentifier() override;
    emojis::EmojiIdentifier queue0EmojiIdentifier() override;
    void advanceToNextEmoji() override;
    void advanceToNextSack() override;

private:
    std::size_t currentSackIndex_ = 0;
    StretchedArray<emojis::EmojiIdentifier> currentEmojis_;
    std::size_t currentIndex_ = 0;
};

std::shared_ptr<EmojiProvider>
providerForSacks(std::vector<emojis::EmojiSack> sacks, std::size_t thickness,
                 std::shared_ptr<const emojis::EmojiInfoManager> emojiInfoManager,
                 const emojis::Brand& brand);

} // namespace floxwyn
