/*
 * Flips randomly chosen cells of an emoji grid at each step and fills them from a shared provider.
 * Timed changes in nextUp and requested ones through advanceToNextBag both move that same provider
 * on, so either affects the emoji later steps receive.
 */
#include "saver/savers/slow_flip/MatrixAnimator_SlowFlip.hpp"

#include "platform/runtime/Fatal.hpp"
#include "saver/savers/grid/GridSaverFactory.hpp"

namespace floxwyn {

MatrixAnimator_SlowFlip::MatrixAnimator_SlowFlip(emojis::EmojiManagers emojiManagers,
                                                 Settings settings, SaverTiming timing,
                                                 std::shared_ptr<EmojiProvider> provider)
    : MatrixAnimator(std::move(emojiManagers), timing)
    , provider(std::move(provider))
    , settings(settings) {
    // The members are tested because the parameters have already been moved from. animateStep
    // dereferences both pointers without a further check.
    plat::precondition(this->provider != nullptr && this->emojiManagers.eim != nullptr,
                       "slow flip needs an emoji provider and the emoji database");
    plat::precondition(settings.changeSackInterval_in_frames >= 1,
                       "slow flip's sack interval must be at least 1 frame");
    setCanAdvanceToNextBag(true);
}

void MatrixAnimator_SlowFlip::nextUp(EmojiMatrix&, std::int64_t frameNumber) {
    if (frameNumber % settings.changeSackInterval_in_frames == 0)
        provider->advanceToNextSack();
}

void MatrixAnimator_SlowFlip::animateStep(EmojiMatrix& matrix, std::int64_t) {
    // An empty matrix has no coordinate to draw.
    if (matrix.originalSize().width * matrix.originalSize().height == 0)
        return;
    // Draws are independent, so a cell may come up twice in one step; with canFlipBack the second
    // draw empties what the first one filled.
    for (std::int64_t i = 0; i < settings.flipCount; ++i) {
        const auto cell = matrix.randomCoordinate();
        if (settings.canFlipBack && matrix.get(cell))
            matrix.set(cell, std::nullopt);
        else
            matrix.set(cell, gridSaver::recordedIdentifier(*emojiManagers.eim,
                                                           provider->nextEmojiIdentifier()));
    }
}

void MatrixAnimator_SlowFlip::advanceToNextBag() {
    provider->advanceToNextSack();
}

} // namespace floxwyn
