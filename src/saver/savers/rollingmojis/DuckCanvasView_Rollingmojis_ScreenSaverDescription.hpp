#pragma once
// The rollingmojis saver, "DuckRollingmojis".

#include "saver/canvas/ScreenSaverDescription.hpp"
#include "saver/savers/rollingmojis/DuckAnimator_Rollingmojis.hpp"

namespace floxwyn {

class DuckCanvasView_Rollingmojis_ScreenSaverDescription final : public ScreenSaverDescription {
public:
    static constexpr const char* saverCode = "DuckRollingmojis";

    DuckCanvasView_Rollingmojis_ScreenSaverDescription();

    std::vector<SettingsLine>
    settingsLines(const emojis::EmojiManagers& emojiManagers) const override;
    using ScreenSaverDescription::viewFactory;
    CanvasViewRef viewFactory(const CanvasViewDescription& canvasViewDescription,
                              const emojis::EmojiManagers& emojiManagers,
                              const SaverSettingsLinesData& saverSettingsLinesData,
                              bool provideRandomSettings) const override;

    // The Random presets, in order; the factory draws one with equal chance.
    std::vector<DuckAnimator_Rollingmojis::Settings> randomPresets() const;
    // The stored values, read within the lines.
    DuckAnimator_Rollingmojis::Settings storedSettings(const emojis::EmojiManagers& emojiManagers,
                                                       const SaverSettingsLinesData& data) const;
};

} // namespace floxwyn
