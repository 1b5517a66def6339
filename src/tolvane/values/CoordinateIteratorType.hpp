#pragma once
// The names of the cell visiting orders, as settings and scripts write them.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tz {

enum class CoordinateIteratorType1 { ordered, checkered, spiral, randomOuterLine, random };

inline constexpr std::array<CoordinateIteratorType1, 5> allCoordinateIteratorType1{
    CoordinateIteratorType1::ordered, CoordinateIteratorType1::checkered,
    CoordinateIteratorType1::spiral, CoordinateIteratorType1::randomOuterLine,
    CoordinateIteratorType1::random};

// The case whose name equals the text regardless of case; nothing for any other text.
std::optional<CoordinateIteratorType1> coordinateIteratorType1From(std::string_view text);

// An order with its parameters: the step of the checkered order, the turn of the spiral.
// No equality, as the orders it names are compared by what they yield.
class CoordinateIteratorType2 {
public:
    enum class Kind { checkered, spiral, ordered, randomOuterLine, random };

    static constexpr CoordinateIteratorType2 checkered(std::int64_t stepSize) {
        return {Kind::checkered, stepSize, false};
    }
    static constexpr CoordinateIteratorType2 spiral(bool clockwise) {
        return {Kind::spiral, 0, clockwise};
    }
    static constexpr CoordinateIteratorType2 ordered() { return {Kind::ordered, 0, false}; }
    static constexpr CoordinateIteratorType2 randomOuterLine() {
        return {Kind::randomOuterLine, 0, false};
    }
    static constexpr CoordinateIteratorType2 random() { return {Kind::random, 0, false}; }

    constexpr Kind kind() const { return kind_; }
    // The payload of checkered; 0 for the other kinds.
    constexpr std::int64_t stepSize() const { return stepSize_; }
    // The payload of spiral; false for the other kinds.
    constexpr bool clockwise() const { return clockwise_; }

    // "ordered", "spiral", "spiralCounterClockwise", "randomOuterLine" and "random" in any case;
    // "checkered-" (exactly so) followed by a decimal integer with an optional sign. The step is
    // not checked: a caller that builds the order must reject steps below 1.
    static std::optional<CoordinateIteratorType2> from(std::string_view text);

private:
    constexpr CoordinateIteratorType2(Kind kind, std::int64_t stepSize, bool clockwise)
        : kind_(kind)
        , stepSize_(stepSize)
        , clockwise_(clockwise) {}

    Kind kind_;
    std::int64_t stepSize_;
    bool clockwise_;
};

// Ordered, checkered with steps 1 to 7, spiral clockwise and not, random outer line, random.
inline constexpr std::array<CoordinateIteratorType2, 12> someCoordinateIteratorType2{
    CoordinateIteratorType2::ordered(),         CoordinateIteratorType2::checkered(1),
    CoordinateIteratorType2::checkered(2),      CoordinateIteratorType2::checkered(3),
    CoordinateIteratorType2::checkered(4),      CoordinateIteratorType2::checkered(5),
    CoordinateIteratorType2::checkered(6),      CoordinateIteratorType2::checkered(7),
    CoordinateIteratorType2::spiral(true),      CoordinateIteratorType2::spiral(false),
    CoordinateIteratorType2::randomOuterLine(), CoordinateIteratorType2::random()};

} // namespace tz
