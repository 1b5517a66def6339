#pragma once
// What the duck savers' descriptions share: the common lines at the end of their pages and the
// canvas their view factories return.

#include <memory>
#include <string>
#include <vector>

#include "saver/canvas/CanvasView.hpp"
#include "saver/canvas/CanvasViewDescription.hpp"
#include "saver/savers/SaverFactoryHelpers.hpp"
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

// A duck saver's view: the brand first (a random one draws before the animator's preset does),
// then the animator, then the stored or the preset transmitter settings.
template <class MakeAnimator>
CanvasViewRef
makeDuckSaverView(const CanvasViewDescription& canvasViewDescription, const std::string& saverCode,
                  const emojis::EmojiManagers& emojiManagers, const SaverSettingsLinesData& data,
                  bool provideRandomSettings, EmojiProgressInterval presetProgressInterval,
                  MakeAnimator&& makeAnimator) {
    const auto brand = brandFor(emojiManagers, data, provideRandomSettings);
    std::shared_ptr<DuckAnimator> animator = makeAnimator();
    const auto transmitterSettings =
        provideRandomSettings ? std::optional(presetTransmitterSettings(presetProgressInterval))
                              : storedTransmitterSettings(data);
    return makeDuckCanvas(canvasViewDescription, saverCode, emojiManagers,
                          duckCanvasSettings(brand, data, transmitterSettings),
                          std::move(animator));
}

} // namespace floxwyn
