/*
 * Paints in steps: a draw call checks its progress state, paints its share through the renderer
 * and then moves the counter or flag that isFinished reads. Constructors reject or raise arguments
 * that would keep this progress from reaching its end, which is what lets drawCompletely loop
 * without a limit. The grid is taken from the renderer while drawing, not at creation. A bitmap's
 * cell order is shuffled at creation, while random cells, rotations and places are chosen during
 * drawing.
 */
#include "emojis/rendering/DrawingCommand.hpp"

#include "emojis/database/EmojiHelper.hpp"
#include "emojis/database/EmojisLog.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "platform/runtime/TextForms.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/system/Fatal.hpp"

#include <algorithm>

namespace emojis {

namespace {

const plat::Logger& logger() {
    static const plat::Logger instance = emojisLogger("DrawingCommand");
    return instance;
}

// The message is put together only on failure; the views are not kept.
void require(bool condition, std::string_view command, std::string_view what) {
    if (!condition)
        tz::fatal(std::string(command) + ": " + std::string(what));
}

// 0 would paint nothing and never finish.
std::int64_t atLeastOnePerVuelta(std::int64_t count, std::string_view command,
                                 std::string_view name) {
    // Negative counts stop the program, and only an exact 0 is raised to 1, so callers can rely on
    // a result of at least 1.
    require(count >= 0, command, std::string(name) + " must not be negative");
    if (count == 0) {
        logger().error("%{public}s with %{public}s 0 paints 1 cell a vuelta", std::string(command),
                       std::string(name));
        return 1;
    }
    return count;
}

const tz::MatrixSize& gridOf(const EmojiRenderer& er) {
    return er.emojiRendererContext().tileMatrixDescription.matrixSize;
}

// The range excludes its upper end, so size() is the right bound for an index.
tz::ImageRotation randomRotation() {
    const auto& all = tz::allImageRotations;
    if (all.empty())
        return tz::ImageRotation::nune;
    return all[static_cast<std::size_t>(
        plat::randomInRange<std::int64_t>(0, static_cast<std::int64_t>(all.size())))];
}

// 0 ... room, or 0 when there is none.
std::int64_t randomPlace(std::int64_t room) {
    // A 5-wide item on a 20-wide grid has room 15; at place 15 it covers columns 15 to 19, the
    // last ones.
    return room > 0 ? plat::randomInClosedRange<std::int64_t>(0, room) : 0;
}

} // namespace

// Continues from the current progress, so a half-drawn command is only completed. The command is
// left finished and needs a reset before it can paint again.
void DrawingCommand::drawCompletely(EmojiRenderer& er) {
    while (!isFinished())
        draw(er);
}

// RandomPixel

RandomPixelDrawingCommand::RandomPixelDrawingCommand(std::vector<Emoji> emojis,
                                                     std::int64_t numberOfVueltas,
                                                     std::int64_t emojisPerVuelta)
    : emojisPerVuelta(emojisPerVuelta)
    , numberOfVueltas(numberOfVueltas)
    , emojis_(std::move(emojis)) {
    constexpr std::string_view name = "RandomPixelDrawingCommand";
    require(!emojis_.empty(), name, "needs at least one emoji");
    require(numberOfVueltas >= 0, name, "numberOfVueltas must not be negative");
    require(emojisPerVuelta >= 0, name, "emojisPerVuelta must not be negative");
}

void RandomPixelDrawingCommand::draw(EmojiRenderer& er) {
    if (currentVuelta >= numberOfVueltas)
        tz::fatal("current vuelta ");
    const tz::MatrixSize grid = gridOf(er);
    const auto count = static_cast<std::int64_t>(emojis_.size());
    // A grid without cells offers nothing to pick from, yet the vuelta below still counts, so the
    // command finishes there too.
    if (grid.width >= 1 && grid.height >= 1)
        for (std::int64_t i = 0; i < emojisPerVuelta; ++i) {
            // Emoji and cell are picked independently each time, so a cell can be painted
            // repeatedly while others stay untouched.
            const Emoji& emoji =
                emojis_[static_cast<std::size_t>(plat::randomInRange<std::int64_t>(0, count))];
            const tz::MatrixCoordinate cell = grid.randomCoordinate();
            er.drawPixelCb(emoji, cell);
        }
    ++currentVuelta;
}

// Fill

FillDrawingCommand::FillDrawingCommand(std::vector<Emoji> emojis,
                                       std::optional<tz::ImageRotation> rotation,
                                       std::optional<std::int64_t> emojisPerVuelta,
                                       tz::CoordinateIteratorType2 coordinateIteratorType2)
    : emojis_(std::move(emojis))
    , imageRotation_(rotation)
    , coordinateIteratorType2_(coordinateIteratorType2) {
    constexpr std::string_view name = "FillDrawingCommand";
    require(!emojis_.empty(), name, "needs at least one emoji");
    // Without a value the member stays empty, which draw takes as the whole grid in one vuelta.
    if (emojisPerVuelta)
        emojisPerVuelta_ = atLeastOnePerVuelta(*emojisPerVuelta, name, "emojisPerVuelta");
    require(coordinateIteratorType2.kind() != tz::CoordinateIteratorType2::Kind::checkered ||
                coordinateIteratorType2.stepSize() >= 1,
            name, "a checkered order needs a step of at least 1");
}

// The index survives from one vuelta to the next. With 3 emojis and 4 cells a vuelta, the first
// vuelta uses 0, 1, 2, 0 and the second starts at 1. Wrapping right after the increment keeps the
// index valid for the next cell.
void FillDrawingCommand::paint(EmojiRenderer& er, const tz::MatrixCoordinate& cell) {
    const Emoji& emoji = emojis_[static_cast<std::size_t>(emojisIndex)];
    er.drawPixelCb(emoji, cell, imageRotation_ ? *imageRotation_ : randomRotation());
    if (++emojisIndex == static_cast<std::int64_t>(emojis_.size()))
        emojisIndex = 0;
}

void FillDrawingCommand::draw(EmojiRenderer& er) {
    if (didRender)
        tz::fatal("already rendered");
    // Built on the first draw, because the grid is known only from the renderer, and then kept to
    // remember the position. A grid that changes midway is therefore noticed only after a reset,
    // which drops the iterator.
    if (!iterator) {
        const tz::MatrixSize grid = gridOf(er);
        using Kind = tz::CoordinateIteratorType2::Kind;
        switch (coordinateIteratorType2_.kind()) {
        case Kind::checkered:
            iterator = grid.coordinateIterator_checkered(coordinateIteratorType2_.stepSize());
            break;
        case Kind::spiral:
            // The iterator's flag runs opposite to clockwise(), hence the negation; passing false
            // gives the clockwise spiral.
            iterator = grid.coordinateIterator_spiral(!coordinateIteratorType2_.clockwise());
            break;
        case Kind::ordered:
            iterator = grid.coordinateIterator();
            break;
        case Kind::randomOuterLine:
            iterator = grid.coordinateIterator_randomOuterLine();
            break;
        case Kind::random:
            iterator = grid.coordinateIterator_randomPrecalculated();
            break;
        }
    }
    if (!emojisPerVuelta_) {
        while (auto cell = iterator->next())
            paint(er, *cell);
        didRender = true;
        return;
    }
    // The end shows only when the iterator gives no cell. With 3 cells a vuelta, 7 cells take
    // three vueltas, and so do 6: the third then paints nothing and just marks the command
    // finished.
    for (std::int64_t i = 0; i < *emojisPerVuelta_; ++i) {
        auto cell = iterator->next();
        if (!cell) {
            didRender = true;
            return;
        }
        paint(er, *cell);
    }
}

// TextInEmojis

TextInEmojisDrawingCommand::TextInEmojisDrawingCommand(std::string_view text)
    : text(plat::unicode::uppercased(text))
    , emojis_(EmojiHelper::translateToRegionalIndicatorEmojisString(text)) {
    // draw indexes the list and takes a remainder by its size, so it must not be empty. The emojis
    // come from the text as passed, not from the upper-cased member.
    require(!emojis_.empty(), "TextInEmojisDrawingCommand", "needs a text");
}

void TextInEmojisDrawingCommand::draw(EmojiRenderer& er) {
    if (didRender)
        tz::fatal("already rendered");
    auto spiral = gridOf(er).coordinateIterator_spiral(false);
    // A local index starts each run at the first emoji, so a reset repeats the same picture,
    // unlike the cycle kept by FillDrawingCommand.
    std::size_t index = 0;
    while (auto cell = spiral.next()) {
        er.drawPixelCb(emojis_[index], *cell);
        index = (index + 1) % emojis_.size();
    }
    didRender = true;
}

// CoordinatesArray and Bitmap

CoordinatesArrayDrawingCommand::CoordinatesArrayDrawingCommand(
    std::vector<tz::MatrixCoordinate> coordinatesArray, EmojiProvider emojiProvider,
    std::int64_t pixelsPerVuelta, tz::MatrixCoordinate offsetCoordinate, std::int64_t vueltas,
    bool randomizeRotation)
    : CoordinatesArrayDrawingCommand(
          Checked{}, "CoordinatesArrayDrawingCommand", std::move(coordinatesArray),
          std::move(emojiProvider), pixelsPerVuelta, offsetCoordinate, vueltas, randomizeRotation) {
    // Tested on the member, since the parameter has been moved from by now. Only this public
    // constructor asks for a coordinate; the delegated one accepts an empty list.
    require(!coordinates_.empty(), "CoordinatesArrayDrawingCommand",
            "needs at least one coordinate");
}

CoordinatesArrayDrawingCommand::CoordinatesArrayDrawingCommand(
    Checked, std::string_view name, std::vector<tz::MatrixCoordinate> coordinates,
    EmojiProvider emojiProvider, std::int64_t pixelsPerVuelta,
    tz::MatrixCoordinate offsetCoordinate, std::int64_t vueltas, bool randomizeRotation)
    : offsetCoordinate(offsetCoordinate)
    , coordinates_(std::move(coordinates))
    , emojiProvider_(std::move(emojiProvider))
    , pixelsPerVuelta_(atLeastOnePerVuelta(pixelsPerVuelta, name, "pixelsPerVuelta"))
    , vueltas_(vueltas)
    , randomizeRotation_(randomizeRotation) {
    // With a negative number the total would lie below the count's start at 0, and isFinished
    // would never see the two equal.
    require(vueltas >= 0, name, "vueltas must not be negative");
    require(static_cast<bool>(emojiProvider_), name, "needs an emoji provider");
    // The total is counted against; it must not overflow.
    (void)plat::checkedMultiply(static_cast<std::int64_t>(coordinates_.size()), vueltas_);
}

// An exact comparison is enough, because draw never counts past the total. An empty list or 0
// vueltas makes both sides 0, so the command is finished at once.
bool CoordinatesArrayDrawingCommand::isFinished() const {
    return currentPixelDrawnCount == static_cast<std::int64_t>(coordinates_.size()) * vueltas_;
}

void CoordinatesArrayDrawingCommand::draw(EmojiRenderer& er) {
    const auto length = static_cast<std::int64_t>(coordinates_.size());
    const std::int64_t total = length * vueltas_;
    // This also covers an empty list: its total is 0, so the remainder by length below is never
    // reached with a zero divisor.
    if (currentPixelDrawnCount < 0 || currentPixelDrawnCount >= total)
        tz::fatal("currentBitmapIndex out of bounds");
    // The second condition shortens the last vuelta. With 5 cells drawn 2 times at 4 a vuelta, the
    // total is 10 and the vueltas paint 4, 4 and 2 cells; at count 8 the remainder picks cell 3 of
    // the second pass.
    for (std::int64_t i = 0; i < pixelsPerVuelta_ && currentPixelDrawnCount < total; ++i) {
        const tz::MatrixCoordinate cell =
            coordinates_[static_cast<std::size_t>(currentPixelDrawnCount % length)] +
            offsetCoordinate;
        // The provider is asked once for each painted cell, so neighbouring cells and repeated
        // passes can get different emojis.
        const Emoji emoji = emojiProvider_();
        if (randomizeRotation_)
            er.drawPixelCb(emoji, cell, randomRotation());
        else
            er.drawPixelCb(emoji, cell);
        ++currentPixelDrawnCount;
    }
}

namespace {

// Runs once per constructed command, so later passes over the list, a reset and copies all follow
// the same shuffled order.
std::vector<tz::MatrixCoordinate> shuffledCellsWithValue(const tz::Matrix<bool>& bitmap) {
    auto cells = bitmap.makeSetCoordinateIterator().collect();
    plat::shuffle(cells);
    return cells;
}

} // namespace

// Takes the Checked constructor so that a picture without valued cells is accepted. Only the cell
// list is kept, so later changes to the bitmap have no effect.
BitmapDrawingCommand::BitmapDrawingCommand(const tz::Matrix<bool>& bitmap,
                                           EmojiProvider emojiProvider,
                                           std::int64_t pixelsPerVuelta,
                                           tz::MatrixCoordinate offsetCoordinate,
                                           std::int64_t vueltas, bool randomizeRotation)
    : CoordinatesArrayDrawingCommand(Checked{}, "BitmapDrawingCommand",
                                     shuffledCellsWithValue(bitmap), std::move(emojiProvider),
                                     pixelsPerVuelta, offsetCoordinate, vueltas,
                                     randomizeRotation) {}

// Text

TextDrawingCommand::TextDrawingCommand(std::string_view text, std::vector<Emoji> emojis,
                                       BitmapFont font,
                                       std::optional<tz::MatrixCoordinate> fixedOffsetCoordinate)
    : text(plat::unicode::uppercased(text))
    , textLength(static_cast<std::int64_t>(plat::unicode::characterCount(text)))
    , fixedOffsetCoordinate(fixedOffsetCoordinate)
    , emojis_(std::move(emojis))
    , renderTask_(std::make_shared<const TextRenderTask>(
          TextRenderTask::from(this->text, font, std::nullopt))) {
    // The layout above uses this->text, the upper-cased member, which is declared before
    // renderTask_ and so already set; textLength at first counts the text as passed. Taking the
    // smaller count below keeps every letter index within renderInfos.
    require(!emojis_.empty(), "TextDrawingCommand", "needs at least one emoji");
    // Upper-casing can change the letter count, and missing letters may drop out of the
    // layout: only laid-out letters are drawn.
    textLength = std::min(textLength, static_cast<std::int64_t>(renderTask_->renderInfos().size()));
}

void TextDrawingCommand::draw(EmojiRenderer& er) {
    if (currentLetterIndex < 0 || currentLetterIndex >= textLength)
        tz::fatal("currentLetterIndex out of bounds");
    // Chosen with the first letter and kept, so that the letters of one run line up. A reset
    // clears it, and a text without a fixed offset then gets a new random place.
    if (!offsetCoordinate) {
        if (fixedOffsetCoordinate) {
            offsetCoordinate = fixedOffsetCoordinate;
        } else {
            const tz::MatrixSize grid = gridOf(er);
            const tz::MatrixSize size = renderTask_->size();
            // A 30-wide layout on a 40-wide grid starts at a column from 0 to 10; a wider layout
            // than the grid gives negative room and starts at 0.
            const std::int64_t x = randomPlace(grid.width - size.width);
            const std::int64_t y = randomPlace(grid.height - size.height);
            offsetCoordinate = tz::MatrixCoordinate(x, y);
        }
    }
    const LetterRenderInfo& info =
        renderTask_->renderInfos()[static_cast<std::size_t>(currentLetterIndex)];
    const auto& letters = renderTask_->font().letters2Bitmaps;
    const auto found = letters.find(info.letter);
    // A letter the font lacks paints nothing but still uses up its vuelta, so the index moves on
    // and the command can finish.
    if (found != letters.end()) {
        // Emojis after the second are not used.
        const std::optional<Emoji> background =
            emojis_.size() > 1 ? std::optional<Emoji>(emojis_[1]) : std::nullopt;
        er.draw(found->second, info.coordinate + *offsetCoordinate, emojis_[0], background);
    }
    ++currentLetterIndex;
}

// RandomRect

RandomRectDrawingCommand::RandomRectDrawingCommand(std::int64_t count, std::vector<Emoji> emojis,
                                                   tz::MatrixSize minSize, tz::MatrixSize maxSize,
                                                   bool filled)
    : counter(count)
    , currentCounter(count)
    , emojis_(std::move(emojis))
    , maxSize_(maxSize)
    , minSize_(minSize)
    , filled_(filled) {
    constexpr std::string_view name = "RandomRectDrawingCommand";
    require(!emojis_.empty(), name, "needs at least one emoji");
    require(count >= 0, name, "count must not be negative");
    // Together with the next check this gives the random size ranges in draw ordered bounds and a
    // smallest side of 1.
    require(minSize.width >= 1 && minSize.height >= 1, name, "minSize must be at least 1 x 1");
    require(maxSize.width >= minSize.width && maxSize.height >= minSize.height, name,
            "maxSize must not be smaller than minSize");
}

void RandomRectDrawingCommand::draw(EmojiRenderer& er) {
    if (currentCounter < 0)
        tz::fatal("restCounter negative");
    // The counter runs downwards, so the remainder does too: 5 rectangles with 3 emojis use
    // indices 2, 1, 0, 2, 1.
    const Emoji& emoji = emojis_[static_cast<std::size_t>(
        currentCounter % static_cast<std::int64_t>(emojis_.size()))];
    const tz::MatrixSize grid = gridOf(er);
    std::int64_t width = plat::randomInClosedRange(minSize_.width, maxSize_.width);
    std::int64_t height = plat::randomInClosedRange(minSize_.height, maxSize_.height);
    // Cutting comes before placing, so the rectangle fits the grid: with 10 columns, a width of 12
    // becomes 10 and leaves only column 0 as its place. The outer max keeps the side from going
    // negative.
    width = std::max<std::int64_t>(0, std::min(width, grid.width));
    height = std::max<std::int64_t>(0, std::min(height, grid.height));
    const std::int64_t x = randomPlace(grid.width - width);
    const std::int64_t y = randomPlace(grid.height - height);
    const auto rect = tz::MatrixRect::fromXYWidthHeight(x, y, width, height);
    if (filled_)
        er.fill(rect, emoji, true);
    else
        er.draw(rect, emoji, true);
    --currentCounter;
}

// Sleep, Script, Combined

void SleepDrawingCommand::draw(EmojiRenderer&) {
    if (didRender)
        tz::fatal("already rendered");
    // Nothing is painted, so the previous picture stays. With framesToDelay 3, the third call
    // raises the count to 3 and finishes.
    ++currentRelativeFrame;
    // At least one vuelta, also for a frame count below 1.
    if (currentRelativeFrame >= framesToDelay)
        didRender = true;
}

void ScriptDrawingCommand::draw(EmojiRenderer& er) {
    if (didRender)
        tz::fatal("already rendered");
    // An empty closure is skipped while its frames still count. The closure runs before the frame
    // test, so it runs once even for a frame count below 1. State held inside the closure is not
    // touched by reset.
    if (command)
        command(er);
    ++currentRelativeFrame;
    if (currentRelativeFrame >= framesToDelay)
        didRender = true;
}

// The contained commands must be reset as well: they stay finished after a draw, and clearing the
// flag alone would make the next draw paint nothing.
void CombinedDrawingCommand::reset() {
    didRender = false;
    for (auto& command : commands)
        command.reset();
}

void CombinedDrawingCommand::draw(EmojiRenderer& er) {
    if (didRender)
        tz::fatal("already rendered");
    // Each command runs to its end before the next starts, so later ones paint over earlier ones.
    // All of it falls into one vuelta, so a contained sleep holds nothing back, and a command that
    // is already finished is passed over.
    for (auto& command : commands)
        command.drawCompletely(er);
    didRender = true;
}

} // namespace emojis
