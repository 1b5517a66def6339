#pragma once
// The sinus saver, "DuckSinus".

#include "saver/canvas/ScreenSaverDescription.hpp"
#include "saver/savers/sinus/DuckAnimator_Sinus.hpp"

namespace floxwyn {

class DuckCanvasView_Sinus_ScreenSaverDescription final : public ScreenSaverDescription {
public:
    static constexpr const char* saverCode = "DuckSinus";

    DuckCanvasView_Sinus_ScreenSaverDescription();

    std::vector<SettingsLine>
    settingsLines(const emojis::EmojiManagers& emojiManagers) const override;
    using ScreenSaverDescription::viewFactory;
    CanvasViewRef viewFactory(const CanvasViewDescription& canvasViewDescription,
                              const emojis::EmojiManagers& emojiManagers,
                              const SaverSettingsLinesData& saverSettingsLinesData,
                              bool provideRandomSettings) const override;

    // The Random presets, in order; the factory draws one with equal chance.
    std::vector<DuckAnimator_Sinus::Settings> randomPresets() const;
    // The stored values, read within the lines.
    DuckAnimator_Sinus::Settings storedSettings(const emojis::EmojiManagers& emojiManagers,
                                                const SaverSettingsLinesData& data) const;
};

} // namespace floxwyn
