/*
 * Writes pictures in emoji by building a list of drawing commands for one cycle and letting the
 * shared pipe functions play it. setupDrawingPipeWith() must run before any drawing: it keeps the
 * renderer, chooses and places the pictures, and queues writing, flickering, erasing and the
 * change of background. drawVuelta() then advances through that list and gives the pipe a callback
 * that builds the next one. The background emoji outlives a cycle, since the next cycle erases
 * with it.
 */
#include "saver/savers/commercial/FloxwynCommercial_RenderScript.hpp"

#include <algorithm>
#include <utility>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "tolvane/values/RandomDraws.hpp"

namespace floxwyn {
namespace {

using namespace renderScriptPipe;

// Returns a reference into the list, so callers that keep the emoji copy it. An empty list has no
// index to draw and stops the program.
const emojis::Emoji& randomEmoji(const std::vector<emojis::Emoji>& emojis, const char* what) {
    if (emojis.empty())
        plat::fatalError(std::string("The commercial has no emoji to draw from ") + what);
    return emojis[static_cast<std::size_t>(
        plat::randomInRange<std::int64_t>(0, static_cast<std::int64_t>(emojis.size())))];
}

} // namespace

FloxwynCommercial_RenderScript::FloxwynCommercial_RenderScript(emojis::EmojiManagers managers,
                                                               bool endless,
                                                               std::vector<tz::Matrix<bool>> pool)
    : endlessLooping(endless)
    , bitmapPool(std::move(pool))
    , emojiManagers(std::move(managers)) {
    plat::precondition(emojiManagers.eim != nullptr && emojiManagers.bm != nullptr,
                       "the commercial needs the emoji database and the bag manager");
    for (const auto& info : emojiManagers.eim->all())
        allEmojisWithImage.push_back(info.emoji());
    const auto bags = emojiManagers.bm->alwaysBags();
    backgroundEmojis = bags._background().emojis();
    foregroundEmojis = bags._foreground().emojis();
    backgroundEmoji = randomEmoji(backgroundEmojis, "the bag \"_background\"");
}

// The last entry is dropped before the second, so that index 1 still means the second picture at
// the second toss. From 0, 1, 2 the results are 0 1 2, 0 1, 0 2 or 0. Blank pictures go last,
// because removing them earlier would shift the positions the tosses rely on.
std::vector<std::size_t> FloxwynCommercial_RenderScript::chooseBitmaps() const {
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < bitmapPool.size(); ++i)
        chosen.push_back(i);
    if (tz::Bool::coinToss() && !chosen.empty())
        chosen.pop_back();
    if (tz::Bool::coinToss() && chosen.size() > 1)
        chosen.erase(chosen.begin() + 1);
    std::erase_if(chosen, [&](std::size_t i) { return !hasSetPixel(bitmapPool[i]); });
    return chosen;
}

void FloxwynCommercial_RenderScript::setupDrawingPipeWith(
    std::weak_ptr<emojis::EmojiRenderer> renderer) {
    emojiRenderer_ = std::move(renderer);
    const auto er = emojiRenderer_.lock();
    plat::precondition(er != nullptr, "the commercial needs its renderer");
    currentDrawingCommandIndex = 0;
    finished = false;
    const emojis::Emoji foreground = randomEmoji(foregroundEmojis, "the bag \"_foreground\"");
    drawingCommands.clear();
    // True in the first cycle alone. Later cycles start on the fill that ended the one before.
    if (std::exchange(flag_initialSetup, false)) {
        drawingCommands.emplace_back(backgroundFill(backgroundEmoji));
        appendSleep(drawingCommands, 60);
    }

    const auto grid = er->emojiRendererContext().tileMatrixDescription.matrixSize;
    std::vector<const tz::Matrix<bool>*> chosen;
    std::int64_t stacked = 0;
    // Each picture after the first adds one blank row: heights 7, 5 and 7 give 7 + 6 + 8 = 21. The
    // pointers stay valid because the pool is not changed while the cycle is built.
    for (const std::size_t i : chooseBitmaps()) {
        chosen.push_back(&bitmapPool[i]);
        stacked += bitmapPool[i].size().height + (chosen.size() > 1 ? 1 : 0);
    }
    const auto gap = gaps(chosen.size(), grid.height - stacked);
    std::vector<tz::MatrixCoordinate> offsets;
    std::int64_t y = 0;
    // The gap comes on top of the one blank row. With heights 7 and 5 and gaps 2 and 3, the first
    // picture starts at row 2 and the second at 2 + 7 + 1 + 3 = 13.
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        y += gap[i];
        offsets.emplace_back(columnOffset(grid.width, chosen[i]->size().width), y);
        y += chosen[i]->size().height + 1;
    }

    // The inner function holds its own copy of the emoji, since the commands run after this
    // method's locals are gone.
    const auto constant = [](emojis::Emoji emoji) { return [emoji] { return emoji; }; };
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        drawingCommands.emplace_back(emojis::CoordinatesArrayDrawingCommand(
            setPixels(*chosen[i]), constant(foreground), 20, offsets[i], 1, false));
        appendSleep(drawingCommands, 60);
    }

    // Both commands share one shuffled order. The first asks for a new random emoji at each call,
    // and the second puts the foreground emoji back over the same cells.
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const auto pixels = shuffled(setPixels(*chosen[i]));
        const auto n = static_cast<std::int64_t>(pixels.size());
        drawingCommands.emplace_back(emojis::CoordinatesArrayDrawingCommand(
            pixels, [this] { return randomEmoji(allEmojisWithImage, "the emoji database"); },
            pixelsPerVuelta(n, 6), offsets[i], i == 0 ? 30 : 10, false));
        drawingCommands.emplace_back(emojis::CoordinatesArrayDrawingCommand(
            pixels, constant(foreground), pixelsPerVuelta(n, 12), offsets[i], 1, false));
        appendSleep(drawingCommands, 60);
    }

    appendSleep(drawingCommands, 240);

    // Erases from the bottom picture up and from each picture's last cell back. Testing before the
    // decrement lets the unsigned index reach 0 and skips the loop when nothing was chosen. The
    // background emoji is read when the command draws, not now.
    for (std::size_t i = chosen.size(); i-- > 0;) {
        auto pixels = setPixels(*chosen[i]);
        std::reverse(pixels.begin(), pixels.end());
        drawingCommands.emplace_back(emojis::CoordinatesArrayDrawingCommand(
            std::move(pixels), [this] { return backgroundEmoji; }, 200, offsets[i], 1, true));
        appendSleep(drawingCommands, 30);
    }

    const emojis::Emoji next = randomEmoji(backgroundEmojis, "the bag \"_background\"");
    drawingCommands.emplace_back(backgroundFill(next));
    appendSleep(drawingCommands, 120);
    // The member changes only when this last command runs. Setting it while building would make
    // the erasing above use the new emoji on the old background.
    drawingCommands.emplace_back(emojis::ScriptDrawingCommand(
        1, [this, next](emojis::EmojiRenderer&) { backgroundEmoji = next; }));
}

void FloxwynCommercial_RenderScript::drawInitial(const plat::CGRect& rect) {
    const auto er = emojiRenderer_.lock();
    if (er == nullptr)
        plat::fatalError("The commercial was asked to draw before its setup");
    er->fill(rect, er->emojiRendererContext().boardColor);
}

bool FloxwynCommercial_RenderScript::hasNextVuelta() {
    return renderScriptPipe::hasNextVuelta(drawingCommands, currentDrawingCommandIndex,
                                           endlessLooping);
}

// The local pointer keeps the renderer alive for the whole call. The callback clears and refills
// the same command list that is passed here.
void FloxwynCommercial_RenderScript::drawVuelta(const plat::CGRect&) {
    const auto er = emojiRenderer_.lock();
    if (er == nullptr || drawingCommands.empty())
        plat::fatalError("The commercial was asked to draw before its setup");
    if (finished)
        return;
    renderScriptPipe::drawVuelta(drawingCommands, currentDrawingCommandIndex, finished,
                                 endlessLooping, *er,
                                 [this] { setupDrawingPipeWith(emojiRenderer_); });
}

void FloxwynCommercial_RenderScript::setup(std::weak_ptr<emojis::EmojiRenderer> renderer) {
    setupDrawingPipeWith(std::move(renderer));
}

std::shared_ptr<emojis::EmojiRenderer> FloxwynCommercial_RenderScript::emojiRenderer() const {
    return emojiRenderer_.lock();
}

} // namespace floxwyn
