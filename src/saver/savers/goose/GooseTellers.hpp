#pragma once
// The parade's path: tellers (stations) laid on a grid of square cells over the drawable, walked
// as a snake or a spiral, and the thinning that opens a long band up.

#include <cstdint>
#include <variant>
#include <vector>

#include "platform/simd/simd.hpp"
#include "saver/settings/EmojiHeidth.hpp"
#include "tolvane/values/FloatGeometry.hpp"
#include "tolvane/values/MatrixSize.hpp"

namespace floxwyn {

struct Teller {
    struct Rotate {
        float radians = 0;
    };
    struct Scale {
        float factor = 1;
    };
    using Instruction = std::variant<Rotate, Scale>;

    // For a goose arriving here.
    std::vector<Instruction> instructions;
    // Laps a goose waits here; the factories build none.
    std::vector<std::int64_t> haltValues;
    // Centre in drawable pixels, origin at the centre, y up.
    plat::simd_float2 coordinate;
};

struct Band {
    std::vector<Teller> tellers;
    // True while a goose stands on or moves onto the teller.
    std::vector<bool> occupancy;

    static Band empty() { return {}; }
};

namespace TellersFactory {

enum class Kind { snake, snakeVertical, spiral, spiralCounterClockwise };

// The grid of cells of the emoji size (a gap of a fifth between them) that fits the drawable.
tz::MatrixSize gridSize(tz::FloatSize screenSize, EmojiHeidth emojiHeidth);

std::vector<Teller> matrix_snake(tz::FloatSize screenSize, EmojiHeidth emojiHeidth, bool vertical);
std::vector<Teller> matrix_spiral(tz::FloatSize screenSize, EmojiHeidth emojiHeidth,
                                  bool counterClockwise);
std::vector<Teller> make(Kind kind, tz::FloatSize screenSize, EmojiHeidth emojiHeidth);

} // namespace TellersFactory

struct ThinLogic {
    struct Regular {
        std::int64_t modulo = 1;
    };
    struct Probability {
        double value = 1;
    };
    struct No {};
    std::variant<Regular, Probability, No> value = No{};

    static ThinLogic regular(std::int64_t modulo) { return {Regular{modulo}}; }
    static ThinLogic probability(double value) { return {Probability{value}}; }
    static ThinLogic no() { return {No{}}; }
};

namespace ArrayThinning {

// The kept tellers in their order. A modulo below 1 keeps everything (and is logged).
std::vector<Teller> _thin(const std::vector<Teller>& arrays, const ThinLogic& by);
// With keepFirstAndLastElement and at least three tellers both ends stay.
std::vector<Teller> thin(const std::vector<Teller>& tellers, const ThinLogic& by,
                         bool keepFirstAndLastElement);

} // namespace ArrayThinning

} // namespace floxwyn
