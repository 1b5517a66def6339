#pragma once
// The drama saver, "Drama": its settings lines and the factory of its matrix canvas.

#include <string_view>

#include "saver/canvas/ScreenSaverDescription.hpp"
#include "saver/savers/drama/MatrixAnimator_Drama.hpp"
#include "saver/settings/EmojiHeidth.hpp"

namespace floxwyn {

inline constexpr std::string_view DramaSaverCode = "Drama";

class MatrixAnimator_Drama_ScreenSaverDescription final : public ScreenSaverDescription {
public:
    MatrixAnimator_Drama_ScreenSaverDescription();

    struct Made {
        std::vector<emojis::EmojiDrama> dramas;
        MatrixAnimator_Drama::Settings settings;
        EmojiHeidth emojiHeidth;
    };
    // The dramas and settings of the stored values or a random preset. Dramas without an emoji
    // actor are left out (logged); the list is never empty.
    static Made makeSettings(const emojis::EmojiDramaManager& dramaManager,
                             const SaverSettingsLinesData& saverSettingsLinesData,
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
