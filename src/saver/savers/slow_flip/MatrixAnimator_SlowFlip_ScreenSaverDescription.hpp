/*
 * Links the saver's code to the steps from stored data to a running view: settingsLines defines
 * what can be stored, makeSettings turns it into values, and viewFactory builds the canvas from
 * them.
 */
#pragma once
// The slow-flip saver, "SlowFlip": its settings lines and the factory of its matrix canvas.

#include <string_view>

#include "saver/canvas/ScreenSaverDescription.hpp"
#include "saver/savers/slow_flip/MatrixAnimator_SlowFlip.hpp"
#include "saver/settings/EmojiHeidth.hpp"

namespace floxwyn {

inline constexpr std::string_view SlowFlipSaverCode = "SlowFlip";

class MatrixAnimator_SlowFlip_ScreenSaverDescription final : public ScreenSaverDescription {
public:
    MatrixAnimator_SlowFlip_ScreenSaverDescription();

    // Keeps the three values together because a random preset fixes them as a set.
    struct Made {
        MatrixAnimator_SlowFlip::Settings settings;
        SaverTiming timing;
        EmojiHeidth emojiHeidth;
    };
    // Needs no description object, only the stored data. With provideRandomSettings the result may
    // differ between calls.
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
