/*
 * Picks the usable bitmaps and the emoji lists once in the constructor, then builds each cycle as
 * a fresh pipe of drawing commands with new random places and a new foreground. setup must come
 * before drawVuelta, which plays the pipe and, when looping is endless, has it rebuilt at the end
 * of a cycle. The background emoji carries over from one cycle to the next. The renderer is held
 * weakly, so someone else must keep it alive.
 */
#include "saver/savers/words/RenderScript_BitmapFlickering.hpp"

#include <algorithm>
#include <utility>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "tolvane/values/RandomDraws.hpp"

namespace floxwyn {
namespace {

using namespace renderScriptPipe;

const emojis::Emoji& randomEmoji(const std::vector<emojis::Emoji>& emojis, const char* what) {
    if (emojis.empty())
        plat::fatalError(std::string("The bag ") + what + " has no emoji to draw");
    // The upper bound is the size itself, so this relies on randomInRange leaving it out, unlike
    // randomInClosedRange.
    return emojis[static_cast<std::size_t>(
        plat::randomInRange<std::int64_t>(0, static_cast<std::int64_t>(emojis.size())))];
}

const emojis::EmojiBagManager& bagManager(const emojis::EmojiManagers& managers) {
    plat::precondition(managers.bm != nullptr, "the bitmap script needs the bag manager");
    return *managers.bm;
}

bool showable(const tz::Matrix<bool>& bitmap) {
    return bitmap.size().width > 1 && bitmap.size().height > 1 && hasSetPixel(bitmap);
}

} // namespace

RenderScript_BitmapFlickering::RenderScript_BitmapFlickering(emojis::EmojiManagers managers,
                                                             bool endless,
                                                             std::vector<tz::Matrix<bool>> given)
    : emojiManagers(std::move(managers))
    , endlessLooping(endless) {
    for (auto& bitmap : given)
        if (showable(bitmap))
            bitmaps.push_back(std::move(bitmap));
    const auto bags = bagManager(emojiManagers).alwaysBags();
    backgroundEmojis = bags._background().emojis();
    backgroundEmoji = randomEmoji(backgroundEmojis, "\"_background\"");
    foregroundEmojis = bags._foreground().emojis();
    // The signature list is repeated four times so that both flicker arrays have the same type and
    // the loop below can use either.
    flickerEmojisSignature.fill(bags.signature().emojis());
    flickerEmojis = {bags.colored_blue().emojis(), bags.colored_green().emojis(),
                     bags.colored_yellow().emojis(), bags.colored_red().emojis()};
}

// Also runs as the newCycle callback in the middle of a drawVuelta call, between two commands, so
// clearing the pipe is possible then. It must leave index 0 and a pipe that is not empty; the
// sleeps and the background change ensure the latter even when no picture fits.
void RenderScript_BitmapFlickering::setupDrawingPipeWith(
    std::weak_ptr<emojis::EmojiRenderer> renderer) {
    emojiRenderer_ = std::move(renderer);
    const auto er = emojiRenderer_.lock();
    plat::precondition(er != nullptr, "the bitmap script needs its renderer");
    currentDrawingCommandIndex = 0;
    finished = false;
    const emojis::Emoji foreground = randomEmoji(foregroundEmojis, "\"_foreground\"");
    drawingCommands.clear();
    // The flag is cleared on first use, so calling setup() again does not repeat this fill.
    if (std::exchange(Flag_initialSetup, false)) {
        drawingCommands.emplace_back(backgroundFill(backgroundEmoji));
        appendSleep(drawingCommands, 60);
    }

    // The leading pictures that fit under each other, one blank row apart.
    const auto grid = er->emojiRendererContext().tileMatrixDescription.matrixSize;
    std::vector<const tz::Matrix<bool>*> taken;
    std::int64_t used = 0;
    for (const auto& bitmap : bitmaps) {
        // A picture must end above the last row: in 20 rows, heights 9 and 9 are taken (10 + 9 =
        // 19), but 9 and 10 stop at the second. The first that fails ends the search, even if a
        // later one is lower.
        if (grid.height <= used + bitmap.size().height)
            break;
        taken.push_back(&bitmap);
        used += bitmap.size().height + 1;
    }
    // used includes a blank row after the last picture, which is taken off here: 9 and 9 give 20 -
    // 1 = 19, leaving 1 row for the gaps.
    std::int64_t stacked = taken.empty() ? 0 : used - 1;
    const auto gap = gaps(taken.size(), grid.height - stacked);
    std::vector<tz::MatrixCoordinate> offsets;
    // This start is not counted in the free rows, so the lowest picture can reach past the grid.
    std::int64_t y = plat::randomInClosedRange<std::int64_t>(0, 2);
    for (std::size_t i = 0; i < taken.size(); ++i) {
        y += gap[i];
        offsets.emplace_back(columnOffset(grid.width, taken[i]->size().width), y);
        y += taken[i]->size().height + 1;
    }

    const auto constant = [](emojis::Emoji emoji) { return [emoji] { return emoji; }; };
    for (std::size_t i = 0; i < taken.size(); ++i) {
        drawingCommands.emplace_back(emojis::CoordinatesArrayDrawingCommand(
            setPixels(*taken[i]), constant(foreground), 20, offsets[i], 1, false));
        appendSleep(drawingCommands, 60);
    }

    // Drawn once per cycle, so all pictures turn or all flicker; the choice of flicker set is made
    // for each picture.
    const bool rotating = tz::Bool::probabilityOneTo(8);
    for (std::size_t i = 0; i < taken.size(); ++i) {
        // Shuffled once, so the flicker and the settling pass through the pixels in the same
        // order. showable() ensures that there is at least one.
        const auto pixels = shuffled(setPixels(*taken[i]));
        const auto n = static_cast<std::int64_t>(pixels.size());
        if (rotating) {
            drawingCommands.emplace_back(emojis::CoordinatesArrayDrawingCommand(
                pixels, constant(foreground), pixelsPerVuelta(n, 6), offsets[i], 12, true));
        } else {
            // sets refers to a member array, so the reference to set captured below stays valid
            // while the pipe is played, long after this method has returned.
            const auto& sets = tz::Bool::coinToss() ? flickerEmojis : flickerEmojisSignature;
            for (const auto& set : sets)
                drawingCommands.emplace_back(emojis::CoordinatesArrayDrawingCommand(
                    pixels, [&set] { return randomEmoji(set, "of the flicker"); },
                    pixelsPerVuelta(n, 6), offsets[i], 3, false));
        }
        drawingCommands.emplace_back(emojis::CoordinatesArrayDrawingCommand(
            pixels, constant(foreground), pixelsPerVuelta(n, 12), offsets[i], 1, false));
        appendSleep(drawingCommands, 60);
    }

    appendSleep(drawingCommands, 240);

    // Erasing runs backwards, from the lowest picture up and from the last pixel to the first. The
    // test before the decrement ends the unsigned count at 0 without wrapping.
    for (std::size_t i = taken.size(); i-- > 0;) {
        auto pixels = setPixels(*taken[i]);
        std::reverse(pixels.begin(), pixels.end());
        // The emoji is read from the member when the command draws, not when it is built.
        drawingCommands.emplace_back(emojis::CoordinatesArrayDrawingCommand(
            std::move(pixels), [this] { return backgroundEmoji; }, 200, offsets[i], 1, true));
        appendSleep(drawingCommands, 30);
    }

    const emojis::Emoji next = randomEmoji(backgroundEmojis, "\"_background\"");
    drawingCommands.emplace_back(backgroundFill(next));
    appendSleep(drawingCommands, 120);
    // The member changes only when this last command is drawn. Assigning it while building would
    // make the erasing above use the coming background instead of the one on the grid.
    drawingCommands.emplace_back(emojis::ScriptDrawingCommand(
        1, [this, next](emojis::EmojiRenderer&) { backgroundEmoji = next; }));
}

void RenderScript_BitmapFlickering::drawInitial(const plat::CGRect&) {}

bool RenderScript_BitmapFlickering::hasNextVuelta() {
    return renderScriptPipe::hasNextVuelta(drawingCommands, currentDrawingCommandIndex,
                                           endlessLooping);
}

void RenderScript_BitmapFlickering::drawVuelta(const plat::CGRect&) {
    const auto er = emojiRenderer_.lock();
    // An expired renderer ends here too, not just a missing setup.
    if (er == nullptr || drawingCommands.empty())
        plat::fatalError("The bitmap script was asked to draw before its setup");
    if (finished)
        return;
    renderScriptPipe::drawVuelta(drawingCommands, currentDrawingCommandIndex, finished,
                                 endlessLooping, *er,
                                 [this] { setupDrawingPipeWith(emojiRenderer_); });
}

void RenderScript_BitmapFlickering::setup(std::weak_ptr<emojis::EmojiRenderer> renderer) {
    setupDrawingPipeWith(std::move(renderer));
}

std::shared_ptr<emojis::EmojiRenderer> RenderScript_BitmapFlickering::emojiRenderer() const {
    return emojiRenderer_.lock();
}

} // namespace floxwyn
