#pragma once
// The commercial's render script: the product's name, a heart and the web address written on
// the grid in emoji, flickering in emoji of the whole database, erased, and the background
// turned, cycle after cycle. Every cycle shows the name on top, and below it the heart, the
// address, both or neither, each with chance one half.
//
// The pool is shown as given; a picture without a set cell is passed over when a cycle
// chooses. A grid narrower than a picture shows a random cut of it, and one too low for the
// chosen pictures stacks them without gaps, cut at the bottom (the renderer draws nothing
// outside its grid).

#include <cstddef>
#include <memory>
#include <vector>

#include "emojis/database/Emoji.hpp"
#include "emojis/sources/EmojiManagers.hpp"
#include "saver/canvas/RenderScriptCanvasView.hpp"
#include "saver/savers/words/RenderScriptPipe.hpp"
#include "tolvane/values/Matrix.hpp"

namespace floxwyn {

class FloxwynCommercial_RenderScript final : public RenderScriptCanvasView_Script {
public:
    FloxwynCommercial_RenderScript(emojis::EmojiManagers emojiManagers, bool endless,
                                   std::vector<tz::Matrix<bool>> bitmapPool);
    // Its commands refer to the script itself.
    FloxwynCommercial_RenderScript(const FloxwynCommercial_RenderScript&) = delete;
    FloxwynCommercial_RenderScript& operator=(const FloxwynCommercial_RenderScript&) = delete;

    // Keeps the renderer and builds a new cycle.
    void setupDrawingPipeWith(std::weak_ptr<emojis::EmojiRenderer> emojiRenderer);

    // The whole rectangle in the board colour.
    void drawInitial(const plat::CGRect& rect) override;
    bool hasNextVuelta() override;
    void drawVuelta(const plat::CGRect& rect) override;
    void setup(std::weak_ptr<emojis::EmojiRenderer> emojiRenderer) override;
    std::shared_ptr<emojis::EmojiRenderer> emojiRenderer() const override;

    // The indexes into the pool of a cycle's pictures, top to bottom: the name, then the
    // heart and the address, each kept on a coin toss.
    std::vector<std::size_t> chooseBitmaps() const;

    renderScriptPipe::Pipe drawingCommands;
    std::size_t currentDrawingCommandIndex = 0;
    bool finished = false;
    bool endlessLooping;
    std::vector<tz::Matrix<bool>> bitmapPool;
    std::vector<emojis::Emoji> backgroundEmojis;
    std::vector<emojis::Emoji> foregroundEmojis;
    emojis::EmojiManagers emojiManagers;
    std::vector<emojis::Emoji> allEmojisWithImage;
    emojis::Emoji backgroundEmoji;
    bool flag_initialSetup = true;

private:
    std::weak_ptr<emojis::EmojiRenderer> emojiRenderer_;
};

} // namespace floxwyn
