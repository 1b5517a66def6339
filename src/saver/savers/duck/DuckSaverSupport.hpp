#pragma once
// What the duck savers' descriptions share: the common lines at the end of their pages and the
// canvas their view factories return.

#include <memory>
#include <string>
#include <vector>

#include "saver/canvas/CanvasView.hpp"
#include "saver/canvas/CanvasViewDescription.hpp"
#include "saver/savers/duck/DuckAnimator.hpp"
#include "saver/savers/duck/DuckCanvasViewSettings.hpp"
#include "saver/settings/SaverSettingsLinesData.hpp"
#include "saver/settings/SettingsLine.hpp"

namespace floxwyn {

// brand, emojiBags, setProgressInterval and, when asked, emojiProgressInterval.
std::vector<SettingsLine> duckCommonLines(const emojis::EmojiManagers& emojiManagers,
                                          bool withEmojiProgressInterval);

// The canvas settings of the brand, the stored bag codes and the transmitter settings.
DuckCanvasViewSettings duckCanvasSettings(emojis::Brand brand, const SaverSettingsLinesData& data,
                                          std::optional<TransmitterSettings> transmitterSettings);

// A duck canvas of the described size at the origin.
CanvasViewRef makeDuckCanvas(const CanvasViewDescription& canvasViewDescription,
                             const std::string& saverCode,
                             const emojis::EmojiManagers& emojiManagers,
                             DuckCanvasViewSettings settings,
                             std::shared_ptr<DuckAnimator> animator);

// The transmitter settings of the Random presets: a set a minute, the emoji by the rule.
TransmitterSettings presetTransmitterSettings(EmojiProgressInterval emojiProgressInterval);

} // namespace floxwyn
