#pragma once
// Changes a few random cells per step: a chosen cell gets the provider's next emoji, or, when
// flipping back is allowed, an occupied one is emptied. The provider moves to its next sack at
// a fixed interval of frames.

#include <cstdint>
#include <memory>

#include "saver/metal/EmojiProvider.hpp"
#include "saver/savers/grid/MatrixAnimator.hpp"

namespace floxwyn {

class MatrixAnimator_SlowFlip : public MatrixAnimator {
public:
    struct Settings {
        std::int64_t flipCount = 1; // at least 0
        bool canFlipBack = true;
        std::int64_t changeSackInterval_in_frames = 1; // at least 1
    };

    // canAdvanceToNextBag is true.
    MatrixAnimator_SlowFlip(emojis::EmojiManagers emojiManagers, Settings settings,
                            SaverTiming timing, std::shared_ptr<EmojiProvider> provider);

    const std::shared_ptr<EmojiProvider> provider;
    const Settings settings;

    void nextUp(EmojiMatrix& matrix, std::int64_t frameNumber) override;
    void animateStep(EmojiMatrix& matrix, std::int64_t frameNumber) override;
    void advanceToNextBag() override;
};

} // namespace floxwyn
