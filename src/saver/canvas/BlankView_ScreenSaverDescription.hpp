#pragma once
// The blank saver: a black canvas for every display after the first in the main-only display
// mode. Never offered in the saver choice nor drawn by Random.

#include "saver/canvas/ScreenSaverDescription.hpp"

namespace floxwyn {

inline constexpr std::string_view BlankSaverCode = "Blank";

class BlankView_ScreenSaverDescription final : public ScreenSaverDescription {
public:
    using ScreenSaverDescription::ScreenSaverDescription;
    // Code "Blank", hidden from the saver choice and excluded from Random.
    BlankView_ScreenSaverDescription();

    // The common brand line only.
    std::vector<SettingsLine>
    settingsLines(const emojis::EmojiManagers& emojiManagers) const override;
    using ScreenSaverDescription::viewFactory;
    // A BlankCanvasView whose animation view is the middle third in both directions; the lines
    // data and the random flag are not used.
    CanvasViewRef viewFactory(const CanvasViewDescription& canvasViewDescription,
                              const emojis::EmojiManagers& emojiManagers,
                              const SaverSettingsLinesData& saverSettingsLinesData,
                              bool provideRandomSettings) const override;
};

} // namespace floxwyn
