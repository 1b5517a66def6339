#pragma once
// What the Unicode-subcategories and alphabet savers share: their eight settings lines and the
// factory of their matrix canvas over the grouped animator. They differ only in their groups.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emojis/database/Brand.hpp"
#include "emojis/database/EmojiGroup.hpp"
#include "emojis/sources/EmojiManagers.hpp"
#include "saver/canvas/CanvasView.hpp"
#include "saver/canvas/CanvasViewDescription.hpp"
#include "saver/settings/SaverSettingsLinesData.hpp"
#include "saver/settings/SettingsLine.hpp"

namespace floxwyn::groupedSaver {

// brand, emojiHeidth, the saver's "groupsInAToZOrder", timerIntervalInTicks (at most 300),
// "drawPerVuelta", presentationHaltTuration, "mode", "modeSprinkleMultiplier".
std::vector<SettingsLine> settingsLines(const std::string& saverCode,
                                        const emojis::EmojiManagers& emojiManagers);

// How a canvas is made: the random preset (0 sprinkle, 1 blocks; none for stored settings),
// the brand and the tile side in pixels (100 for the blocks preset, 40 for the sprinkle).
struct Made {
    std::optional<std::int64_t> randomSettingsInt;
    emojis::Brand brand;
    float emojiHeidth = 0;
};
Made made(const emojis::EmojiManagers& emojiManagers,
          const SaverSettingsLinesData& saverSettingsLinesData, bool provideRandomSettings);

// The matrix canvas showing the groups, each emoji that supports skin tones in a tone of its own.
CanvasViewRef viewFactory(const std::string& saverCode,
                          const CanvasViewDescription& canvasViewDescription,
                          const emojis::EmojiManagers& emojiManagers,
                          const SaverSettingsLinesData& saverSettingsLinesData,
                          bool provideRandomSettings, std::vector<emojis::EmojiGroup> groups);

} // namespace floxwyn::groupedSaver
