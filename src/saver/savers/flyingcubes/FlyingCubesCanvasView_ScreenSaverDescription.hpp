#pragma once
// The flying-cubes saver, "FlyingCubes": its settings lines and view factory. Stored slider
// values are brought back into their lines' ranges before the canvas sees them.

#include "saver/canvas/ScreenSaverDescription.hpp"
#include "saver/savers/flyingcubes/FlyingCubesCanvasViewSettings.hpp"

namespace floxwyn {

inline constexpr std::string_view FlyingCubesSaverCode = "FlyingCubes";

class FlyingCubesCanvasView_ScreenSaverDescription final : public ScreenSaverDescription {
public:
    FlyingCubesCanvasView_ScreenSaverDescription();

    std::vector<SettingsLine>
    settingsLines(const emojis::EmojiManagers& emojiManagers) const override;
    using ScreenSaverDescription::viewFactory;
    CanvasViewRef viewFactory(const CanvasViewDescription& canvasViewDescription,
                              const emojis::EmojiManagers& emojiManagers,
                              const SaverSettingsLinesData& saverSettingsLinesData,
                              bool provideRandomSettings) const override;

    // The settings the factory gives the canvas.
    FlyingCubesCanvasViewSettings settingsFor(const emojis::EmojiManagers& emojiManagers,
                                              const SaverSettingsLinesData& saverSettingsLinesData,
                                              bool provideRandomSettings) const;
};

} // namespace floxwyn
