/*
 * Supplies the pixel lists, gaps, offsets and fills from which a script assembles its pipe, and
 * the step function that plays it. The script owns the pipe, index and finished flag; drawVuelta
 * changes the latter two in place and calls back into the script when an endless pipe runs out.
 */
#include "saver/savers/words/RenderScriptPipe.hpp"

#include <cmath>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "tolvane/values/CoordinateIteratorType.hpp"

namespace floxwyn::renderScriptPipe {

std::vector<tz::MatrixCoordinate> setPixels(const Bitmap& bitmap) {
    return bitmap.makeSetCoordinateIterator().collect();
}

bool hasSetPixel(const Bitmap& bitmap) {
    return bitmap.fillCount() > 0;
}

std::vector<tz::MatrixCoordinate> shuffled(std::vector<tz::MatrixCoordinate> pixels) {
    plat::shuffle(pixels);
    return pixels;
}

std::int64_t pixelsPerVuelta(std::int64_t n, std::int64_t divisor) {
    // With a divisor of 12, 120 pixels give 10, while 5 pixels give 0, raised to 1.
    return std::max<std::int64_t>(1, n / divisor);
}

std::vector<std::int64_t> gaps(std::size_t count, std::int64_t freeRows) {
    std::vector<double> weights;
    double sum = 0;
    for (std::size_t i = 0; i <= count; ++i) {
        weights.push_back(plat::randomInClosedRange<double>(0, 1));
        sum += weights.back();
    }
    std::vector<std::int64_t> result;
    // Cutting keeps the sum of the gaps within freeRows: weights 0.25, 0.25 and 0.5 over 9 rows
    // give 2, 2 and 4, and one row stays unshared.
    for (const double weight : weights)
        result.push_back(sum > 0 && freeRows > 0
                             ? static_cast<std::int64_t>(
                                   std::trunc(weight / sum * static_cast<double>(freeRows)))
                             : 0);
    return result;
}

std::int64_t columnOffset(std::int64_t columns, std::int64_t width) {
    const std::int64_t d = columns - width;
    if (d > 0)
        return plat::randomInClosedRange<std::int64_t>(0, d);
    if (d == 0)
        return 0;
    // With 20 columns and a width of 26, d is -6 and the offset lies between -6 and 0.
    return -plat::randomInClosedRange<std::int64_t>(0, -d);
}

emojis::FillDrawingCommand backgroundFill(const emojis::Emoji& emoji) {
    return emojis::FillDrawingCommand({emoji}, std::nullopt, 500,
                                      tz::CoordinateIteratorType2::random());
}

void appendSleep(Pipe& pipe, std::int64_t frames) {
    pipe.emplace_back(emojis::SleepDrawingCommand(frames));
}

void drawVuelta(Pipe& pipe, std::size_t& index, bool& finished, bool endless,
                emojis::EmojiRenderer& er, const std::function<void()>& newCycle) {
    plat::precondition(index < pipe.size(), "a render script drawn without a pipe");
    if (pipe[index].isFinished()) {
        if (index + 1 < pipe.size()) {
            index = index + 1;
        } else if (endless) {
            // pipe and index are references to the caller's own variables, so what newCycle
            // refills and resets is seen here at once.
            newCycle();
            plat::precondition(!pipe.empty() && index == 0, "a new cycle without commands");
        } else {
            finished = true;
            return;
        }
        pipe[index].reset();
    }
    pipe[index].draw(er);
}

bool hasNextVuelta(const Pipe& pipe, std::size_t index, bool endless) {
    if (endless)
        return true;
    // A finished command still counts as having a next vuelta unless it is the last.
    return index + 1 < pipe.size() || (index < pipe.size() && !pipe[index].isFinished());
}

} // namespace floxwyn::renderScriptPipe
