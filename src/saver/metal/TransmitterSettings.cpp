/*
 * Defines the shared presets, each pairing a set interval in frames with an emoji interval.
 */
#include "saver/metal/TransmitterSettings.hpp"

namespace floxwyn {

// No set change is nullopt, not 0, which Transmitter::endFrame refuses.
const TransmitterSettings TransmitterSettings::noProgressSettings{std::nullopt,
                                                                  EmojiProgressInterval::off};
const TransmitterSettings TransmitterSettings::set60seconds_eachEmoji{
    3600, EmojiProgressInterval::eachEmoji};
const TransmitterSettings TransmitterSettings::set60seconds_emojiSecondHalf{
    1800, EmojiProgressInterval::secondHalf};

} // namespace floxwyn
