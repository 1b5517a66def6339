#pragma once
// The speckle saver, "Speckle": its settings lines and view factory, with the two presets the
// Random saver tosses a coin between. Stored slider values are brought back into their lines'
// ranges before the canvas sees them.

#include <cstdint>

#include "saver/canvas/ScreenSaverDescription.hpp"
#include "saver/savers/speckle/SpeckleCanvasView.hpp"

namespace floxwyn {

inline constexpr std::string_view SpeckleSaverCode = "Speckle";

class Speckle_ScreenSaverDescription final : public ScreenSaverDescription {
public:
    Speckle_ScreenSaverDescription();

    std::vector<SettingsLine>
    settingsLines(const emojis::EmojiManagers& emojiManagers) const override;
    using ScreenSaverDescription::viewFactory;
    CanvasViewRef viewFactory(const CanvasViewDescription& canvasViewDescription,
                              const emojis::EmojiManagers& emojiManagers,
                              const SaverSettingsLinesData& saverSettingsLinesData,
                              bool provideRandomSettings) const override;

    // What the factory gives the canvas: its settings and the provider's bag thickness.
    struct Choice {
        SpeckleCanvasView::Settings settings;
        std::int64_t bagThickness = 1;
    };
    Choice settingsFor(const emojis::EmojiManagers& emojiManagers,
                       const SaverSettingsLinesData& saverSettingsLinesData,
                       bool provideRandomSettings) const;
};

} // namespace floxwyn
