#pragma once
// The render script of the user-words saver: one-bit pictures written on the grid in emoji,
// cycle after cycle. A cycle writes every picture that fits (stacked from the top with random
// gaps and random columns) pixel by pixel in a foreground emoji, makes them flicker in the
// coloured or signature emoji (or, one cycle in eight, in turning foreground emoji), settles
// them back, pauses, erases them in the background emoji and turns the whole grid to a new
// background. Only the first cycle starts by covering the grid in the background.
//
// Pictures one cell wide or high, and pictures without a set cell, are left out at creation.
// Cells of a picture outside the grid (one wider than the grid, or reaching below its last
// row) are handed to the renderer, which draws nothing there.
//
// The always-present bags must not be empty; an empty one stops the program when an emoji is
// drawn from it, and so does a vuelta before setup.

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "emojis/database/Emoji.hpp"
#include "emojis/sources/EmojiManagers.hpp"
#include "saver/canvas/RenderScriptCanvasView.hpp"
#include "saver/savers/words/RenderScriptPipe.hpp"
#include "tolvane/values/Matrix.hpp"

namespace floxwyn {

class RenderScript_BitmapFlickering final : public RenderScriptCanvasView_Script {
public:
    RenderScript_BitmapFlickering(emojis::EmojiManagers emojiManagers, bool endless,
                                  std::vector<tz::Matrix<bool>> bitmaps);
    // Its commands refer to the script itself.
    RenderScript_BitmapFlickering(const RenderScript_BitmapFlickering&) = delete;
    RenderScript_BitmapFlickering& operator=(const RenderScript_BitmapFlickering&) = delete;

    // Keeps the renderer and builds a new cycle.
    void setupDrawingPipeWith(std::weak_ptr<emojis::EmojiRenderer> emojiRenderer);

    void drawInitial(const plat::CGRect& rect) override;
    bool hasNextVuelta() override;
    void drawVuelta(const plat::CGRect& rect) override;
    void setup(std::weak_ptr<emojis::EmojiRenderer> emojiRenderer) override;
    std::shared_ptr<emojis::EmojiRenderer> emojiRenderer() const override;

    renderScriptPipe::Pipe drawingCommands;
    std::size_t currentDrawingCommandIndex = 0;
    bool finished = false;
    // Those of the given pictures that can be shown.
    std::vector<tz::Matrix<bool>> bitmaps;
    emojis::EmojiManagers emojiManagers;
    bool endlessLooping;
    std::vector<emojis::Emoji> backgroundEmojis;
    std::vector<emojis::Emoji> foregroundEmojis;
    // Blue, green, yellow, red.
    std::array<std::vector<emojis::Emoji>, 4> flickerEmojis;
    std::array<std::vector<emojis::Emoji>, 4> flickerEmojisSignature;
    emojis::Emoji backgroundEmoji;
    bool Flag_initialSetup = true;

private:
    std::weak_ptr<emojis::EmojiRenderer> emojiRenderer_;
};

} // namespace floxwyn
