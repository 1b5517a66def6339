#pragma once
// How often a transmitter's emoji changes, in ticks of 1/60 second applied to frame numbers;
// the two negative values are rules rather than periods.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

namespace floxwyn {

enum class EmojiProgressInterval : std::int64_t {
    // A new emoji every time one is taken with transmitOne().
    eachEmoji = -1000,
    // A new emoji after every frame in which one was taken.
    eachActiveFrame = -2000,
    secondHalf = 30,
    second = 60,
    seconds5 = 300,
    seconds10 = 600,
    minute = 3600,
    minutes10 = 36000,
    off = std::numeric_limits<std::int64_t>::max(),
};

namespace EmojiProgressIntervals {
// In declaration order.
inline constexpr std::array<EmojiProgressInterval, 9> allCases{
    EmojiProgressInterval::eachEmoji,  EmojiProgressInterval::eachActiveFrame,
    EmojiProgressInterval::secondHalf, EmojiProgressInterval::second,
    EmojiProgressInterval::seconds5,   EmojiProgressInterval::seconds10,
    EmojiProgressInterval::minute,     EmojiProgressInterval::minutes10,
    EmojiProgressInterval::off,
};
// The case of that tick value; none for none or a value no case has.
std::optional<EmojiProgressInterval> from(std::optional<std::int64_t> ticks);
} // namespace EmojiProgressIntervals

constexpr std::int64_t ticks(EmojiProgressInterval interval) {
    return static_cast<std::int64_t>(interval);
}

} // namespace floxwyn
