/*
 * Gives grid animators their defaults: construction stores managers and timing, setup resets the
 * transform, and the step must be overridden.
 */
#include "saver/savers/grid/MatrixAnimator.hpp"

#include "platform/runtime/Fatal.hpp"
#include "tolvane/values/TransformationMatrix.hpp"

namespace floxwyn {

MatrixAnimator::MatrixAnimator(emojis::EmojiManagers emojiManagers, SaverTiming timing)
    : emojiManagers(std::move(emojiManagers))
    , timing(timing) {}

void MatrixAnimator::setup(EmojiMatrix& matrix) {
    matrix.setTransform(tz::TransformationMatrix::identity);
}

void MatrixAnimator::nextUp(EmojiMatrix&, std::int64_t) {}

void MatrixAnimator::animateStep(EmojiMatrix&, std::int64_t) {
    // Not pure virtual, so a subclass lacking the override compiles and stops at its first step.
    plat::fatalError("abstract method");
}

void MatrixAnimator::advanceToNextBag() {}

} // namespace floxwyn
