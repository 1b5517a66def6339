#pragma once
// The base of every grid animator: it changes a grid of emoji identifiers step by step, and
// the matrix canvas shows the grid, one square tile per cell. Row 0 is the top row on screen,
// column 0 the left column; a cell is empty or holds one identifier.
//
// The canvas calls, on the main thread:
// - setup once, as the last step of its creation, with the grid of the canvas's size, every
//   cell empty, identity transform;
// - nextUp on every frame, with the canvas's frame counter (0 on the first frame);
// - animateStep on every frame whose number is a multiple of timing.drawFrameInterval, with the
//   same number; then it resets the grid's transform to identity and paints the cells that
//   changed since its last painting (every cell on the first);
// - advanceToNextBag on the key "n" while canAdvanceToNextBag is true.
// So an animator sets the transform it wants at the start of every step and never relies on one
// surviving between two steps.

#include <cstdint>

#include "emojis/database/EmojiIdentifier.hpp"
#include "emojis/sources/EmojiManagers.hpp"
#include "saver/metal/SaverTiming.hpp"
#include "tolvane/values/Matrix.hpp"

namespace floxwyn {

class MatrixAnimator {
public:
    using EmojiMatrix = tz::Matrix<emojis::EmojiIdentifier>;

    // canAdvanceToNextBag starts false.
    MatrixAnimator(emojis::EmojiManagers emojiManagers, SaverTiming timing);
    virtual ~MatrixAnimator() = default;
    MatrixAnimator(const MatrixAnimator&) = delete;
    MatrixAnimator& operator=(const MatrixAnimator&) = delete;

    const emojis::EmojiManagers emojiManagers;
    // The timing the canvas adopts: its frame rate and painting interval.
    const SaverTiming timing;

    virtual bool canAdvanceToNextBag() const { return canAdvanceToNextBag_; }
    virtual void setCanAdvanceToNextBag(bool on) { canAdvanceToNextBag_ = on; }

    // Base: the transform back to identity; the cells stay as they are.
    virtual void setup(EmojiMatrix& matrix);
    // Base: nothing.
    virtual void nextUp(EmojiMatrix& matrix, std::int64_t frameNumber);
    // Abstract: the base stops the program with "abstract method".
    virtual void animateStep(EmojiMatrix& matrix, std::int64_t frameNumber);
    // Base: nothing.
    virtual void advanceToNextBag();

private:
    bool canAdvanceToNextBag_ = false;
};

} // namespace floxwyn
