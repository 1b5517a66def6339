/*
 * Maps a raw tick count back to its case by comparing it with each case in turn: 300 gives
 * seconds5, 301 none.
 */
#include "saver/metal/EmojiProgressInterval.hpp"

namespace floxwyn {

std::optional<EmojiProgressInterval>
EmojiProgressIntervals::from(std::optional<std::int64_t> value) {
    if (!value) {
        return std::nullopt;
    }
    for (const EmojiProgressInterval interval : allCases) {
        if (ticks(interval) == *value) {
            return interval;
        }
    }
    return std::nullopt;
}

} // namespace floxwyn
