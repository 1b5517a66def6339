#pragma once
// What every saver's view factory reads the same way: the brand (stored, or drawn for Random),
// the bag codes and the transmitter settings of the common lines.

#include <optional>
#include <vector>

#include "emojis/catalogues/EmojiBag.hpp"
#include "emojis/database/Brand.hpp"
#include "emojis/sources/EmojiManagers.hpp"
#include "saver/metal/TransmitterSettings.hpp"
#include "saver/settings/SaverSettingsLinesData.hpp"

namespace floxwyn {

// The stored brand when the type manager knows it, else its good default.
emojis::Brand storedBrand(const emojis::EmojiManagers& managers,
                          const SaverSettingsLinesData& data);
// A brand drawn from the Random page's brands that the type manager can draw (the others are
// skipped with a log line), or from all its brands when none is left. Managers without brands
// stop the program.
emojis::Brand randomBrand(const emojis::EmojiManagers& managers,
                          const SaverSettingsLinesData& data);
// storedBrand or randomBrand.
emojis::Brand brandFor(const emojis::EmojiManagers& managers, const SaverSettingsLinesData& data,
                       bool provideRandomSettings);

std::vector<emojis::EmojiBagCode> storedBagCodes(const SaverSettingsLinesData& data);

// None without a stored set interval; else that interval with the stored emoji interval, or
// eachEmoji when that is missing or names no interval. A set interval below 1 frame is logged
// and read as the line's default, 3,600.
std::optional<TransmitterSettings> storedTransmitterSettings(const SaverSettingsLinesData& data);

} // namespace floxwyn
