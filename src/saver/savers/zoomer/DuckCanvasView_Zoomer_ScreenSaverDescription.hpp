#pragma once
// The zoomer saver, "DuckZoomer".

#include "saver/canvas/ScreenSaverDescription.hpp"
#include "saver/savers/zoomer/DuckAnimator_Zoomer.hpp"

namespace floxwyn {

class DuckCanvasView_Zoomer_ScreenSaverDescription final : public ScreenSaverDescription {
public:
    static constexpr const char* saverCode = "DuckZoomer";

    DuckCanvasView_Zoomer_ScreenSaverDescription();

    std::vector<SettingsLine>
    settingsLines(const emojis::EmojiManagers& emojiManagers) const override;
    using ScreenSaverDescription::viewFactory;
    CanvasViewRef viewFactory(const CanvasViewDescription& canvasViewDescription,
                              const emojis::EmojiManagers& emojiManagers,
                              const SaverSettingsLinesData& saverSettingsLinesData,
                              bool provideRandomSettings) const override;

    // The Random presets, in order; the factory draws one with equal chance.
    std::vector<DuckAnimator_Zoomer::Settings> randomPresets() const;
    // The stored values, read within the lines.
    DuckAnimator_Zoomer::Settings storedSettings(const emojis::EmojiManagers& emojiManagers,
                                                 const SaverSettingsLinesData& data) const;
};

} // namespace floxwyn
