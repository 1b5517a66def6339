#pragma once
// The emoji-rain patterns saver, "PatternsInTheRain": its settings lines and the factory of
// its matrix canvas.

#include <string_view>

#include "saver/canvas/ScreenSaverDescription.hpp"
#include "saver/savers/rain/MatrixAnimator_PatternsInTheRain.hpp"
#include "saver/settings/EmojiHeidth.hpp"

namespace floxwyn {

inline constexpr std::string_view PatternsInTheRainSaverCode = "PatternsInTheRain";

class MatrixAnimator_PatternsInTheRain_ScreenSaverDescription final
    : public ScreenSaverDescription {
public:
    MatrixAnimator_PatternsInTheRain_ScreenSaverDescription();

    // A drop speed the user can choose: frames per one-cell move, and its code (also its
    // display key), which names the speed at 60 frames per second.
    struct DropVelocity {
        std::int64_t value;
        std::string code;
        static const std::vector<DropVelocity>& goodVelocities();
    };

    // What the factory makes of the stored values (or a random preset).
    struct Made {
        MatrixAnimator_PatternsInTheRain::Settings settings;
        SaverTiming timing;
        EmojiHeidth emojiHeidth;
    };
    static Made makeSettings(const SaverSettingsLinesData& saverSettingsLinesData,
                             bool provideRandomSettings);

    std::vector<SettingsLine>
    settingsLines(const emojis::EmojiManagers& emojiManagers) const override;
    using ScreenSaverDescription::viewFactory;
    CanvasViewRef viewFactory(const CanvasViewDescription& canvasViewDescription,
                              const emojis::EmojiManagers& emojiManagers,
                              const SaverSettingsLinesData& saverSettingsLinesData,
                              bool provideRandomSettings) const override;
};

} // namespace floxwyn
