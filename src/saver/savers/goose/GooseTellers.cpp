/*
 * Lays out a path of points over the drawable and optionally thins it. The factories size a grid
 * for the emoji, take a snake or spiral iterator over its cells and turn each visited cell into a
 * teller, so the order of the vector is the order of the walk. The thinning functions return new
 * vectors: they drop tellers but keep that order, and their input stays untouched.
 */
#include "saver/savers/goose/GooseTellers.hpp"

#include <cmath>

#include "saver/SaverLog.hpp"
#include "tolvane/values/RandomDraws.hpp"

namespace floxwyn {

namespace {

const plat::Logger& log() {
    static const plat::Logger logger = saverLogger("GooseAnimator");
    return logger;
}

// Cells are spread over the full drawable rather than at the pitch gridSize used, so leftover
// pixels are shared out evenly. With w 1000 and 4 columns, column 0 lands at 0.5 * 250 - 500 =
// -375.
std::vector<Teller> tellersAlong(tz::FloatSize screenSize, tz::MatrixSize grid,
                                 tz::CoordinateIterator cells) {
    std::vector<Teller> tellers;
    // An empty grid would mean dividing by zero below.
    if (grid.width <= 0 || grid.height <= 0)
        return tellers;
    const float w = screenSize.width;
    const float h = screenSize.height;
    const float columns = static_cast<float>(grid.width);
    const float rows = static_cast<float>(grid.height);
    while (auto cell = cells.next()) {
        const float x = static_cast<float>(cell->x);
        const float y = static_cast<float>(cell->y);
        Teller teller;
        // y is flipped, so row 0 ends up at the top: with h 600 and 2 rows, row 0 gives 150 and
        // row 1 gives -150.
        teller.coordinate = plat::simd_float2{(x + 0.5f) * w / columns - w / 2,
                                              (rows - 1 - y + 0.5f) * h / rows - h / 2};
        tellers.push_back(std::move(teller));
    }
    return tellers;
}

} // namespace

namespace TellersFactory {

tz::MatrixSize gridSize(tz::FloatSize screenSize, EmojiHeidth emojiHeidth) {
    const float px = static_cast<float>(emojiHeidth::nominalHeight(emojiHeidth));
    const float gap = std::trunc(px * 1.2f - px);
    const float cell = px + gap;
    const auto count = [&](float extent) {
        // n cells need only n - 1 gaps, so one gap is added to the extent first. For px 40 the gap
        // is 8, and an extent of 1000 gives 1008 / 48 = 21 cells.
        const float n = std::trunc((gap + extent) / cell);
        return n > 0 ? static_cast<std::int64_t>(n) : 0;
    };
    return tz::MatrixSize(count(screenSize.width), count(screenSize.height));
}

std::vector<Teller> matrix_snake(tz::FloatSize screenSize, EmojiHeidth emojiHeidth, bool vertical) {
    const auto grid = gridSize(screenSize, emojiHeidth);
    return tellersAlong(screenSize, grid, grid.coordinateIterator_snake(vertical));
}

std::vector<Teller> matrix_spiral(tz::FloatSize screenSize, EmojiHeidth emojiHeidth,
                                  bool counterClockwise) {
    const auto grid = gridSize(screenSize, emojiHeidth);
    return tellersAlong(screenSize, grid, grid.coordinateIterator_spiral(counterClockwise));
}

std::vector<Teller> make(Kind kind, tz::FloatSize screenSize, EmojiHeidth emojiHeidth) {
    switch (kind) {
    case Kind::snake:
        return matrix_snake(screenSize, emojiHeidth, false);
    case Kind::snakeVertical:
        return matrix_snake(screenSize, emojiHeidth, true);
    case Kind::spiral:
        return matrix_spiral(screenSize, emojiHeidth, false);
    case Kind::spiralCounterClockwise:
        return matrix_spiral(screenSize, emojiHeidth, true);
    }
    return {};
}

} // namespace TellersFactory

namespace ArrayThinning {

std::vector<Teller> _thin(const std::vector<Teller>& arrays, const ThinLogic& by) {
    if (const auto* regular = std::get_if<ThinLogic::Regular>(&by.value)) {
        // A step of 0 would never advance the loop below, and a negative one would turn into a
        // huge unsigned step.
        if (regular->modulo < 1) {
            log().error("Thinning modulo %ld below 1: the tellers are kept",
                        static_cast<long>(regular->modulo));
            return arrays;
        }
        std::vector<Teller> kept;
        for (std::size_t i = 0; i < arrays.size(); i += static_cast<std::size_t>(regular->modulo))
            kept.push_back(arrays[i]);
        return kept;
    }
    if (const auto* probability = std::get_if<ThinLogic::Probability>(&by.value)) {
        // Each teller gets its own draw, so the result varies in length and can be empty.
        std::vector<Teller> kept;
        for (const auto& teller : arrays)
            if (tz::Bool::probability(probability->value))
                kept.push_back(teller);
        return kept;
    }
    return arrays;
}

std::vector<Teller> thin(const std::vector<Teller>& tellers, const ThinLogic& by,
                         bool keepFirstAndLastElement) {
    if (!keepFirstAndLastElement)
        return _thin(tellers, by);
    if (tellers.size() < 3)
        return tellers;
    // Only the inner tellers are thinned, and the modulo counts from the second one: 7 tellers
    // with modulo 3 keep indices 0, 1, 4 and 6.
    const std::vector<Teller> middle(tellers.begin() + 1, tellers.end() - 1);
    std::vector<Teller> kept{tellers.front()};
    for (auto& teller : _thin(middle, by))
        kept.push_back(std::move(teller));
    kept.push_back(tellers.back());
    return kept;
}

} // namespace ArrayThinning

} // namespace floxwyn
