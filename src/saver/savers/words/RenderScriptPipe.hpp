#pragma once
// The pieces both bitmap render scripts (the words and the commercial) build their pipes of,
// and the rule by which a pipe is stepped one vuelta per frame.
//
// Counts that would make a command stall are settled here: pixels per vuelta are at least 1,
// and a gap-weight sum of 0 (or no free rows) gives gaps of 0.

#include <cstdint>
#include <functional>
#include <vector>

#include "emojis/database/Emoji.hpp"
#include "emojis/rendering/DrawingCommand.hpp"
#include "emojis/rendering/EmojiRenderer.hpp"
#include "tolvane/values/Matrix.hpp"
#include "tolvane/values/MatrixCoordinate.hpp"

namespace floxwyn::renderScriptPipe {

using Bitmap = tz::Matrix<bool>;
using Pipe = std::vector<emojis::AnyDrawingCommand>;

// The coordinates of the set (non-empty) cells, row by row from the top left.
std::vector<tz::MatrixCoordinate> setPixels(const Bitmap& bitmap);
bool hasSetPixel(const Bitmap& bitmap);
// A uniform permutation (nothing to do below two pixels).
std::vector<tz::MatrixCoordinate> shuffled(std::vector<tz::MatrixCoordinate> pixels);

// n / divisor, at least 1.
std::int64_t pixelsPerVuelta(std::int64_t n, std::int64_t divisor);

// count + 1 gaps sharing freeRows by random weights from 0...1, each cut toward zero: one
// above each bitmap, the last the bottom margin.
std::vector<std::int64_t> gaps(std::size_t count, std::int64_t freeRows);

// The column of a bitmap of that width: 0...(columns - width) when it fits, else a negative
// offset down to columns - width, so a wider bitmap shows a random cut of itself.
std::int64_t columnOffset(std::int64_t columns, std::int64_t width);

// Every cell of the grid in the emoji, in random order and orientations, 500 a vuelta.
emojis::FillDrawingCommand backgroundFill(const emojis::Emoji& emoji);
void appendSleep(Pipe& pipe, std::int64_t frames);

// One vuelta: a finished command hands over to the next, whose first vuelta is drawn at once;
// after the last one an endless pipe gets a new cycle from newCycle (which refills the pipe
// and sets the index to 0), and one that is not endless is finished and draws nothing more.
void drawVuelta(Pipe& pipe, std::size_t& index, bool& finished, bool endless,
                emojis::EmojiRenderer& er, const std::function<void()>& newCycle);
bool hasNextVuelta(const Pipe& pipe, std::size_t index, bool endless);

} // namespace floxwyn::renderScriptPipe
