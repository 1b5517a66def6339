#pragma once
// The progress rules of a transmitter: frames between two sack changes (none: never) and the
// emoji interval.

#include <cstdint>
#include <optional>

#include "saver/metal/EmojiProgressInterval.hpp"

namespace floxwyn {

struct TransmitterSettings {
    std::optional<std::int64_t> setProgressInterval;
    EmojiProgressInterval emojiProgressInterval = EmojiProgressInterval::off;

    static const TransmitterSettings noProgressSettings;
    static const TransmitterSettings set60seconds_eachEmoji;
    static const TransmitterSettings set60seconds_emojiSecondHalf;

    friend bool operator==(const TransmitterSettings&, const TransmitterSettings&) = default;
};

} // namespace floxwyn
