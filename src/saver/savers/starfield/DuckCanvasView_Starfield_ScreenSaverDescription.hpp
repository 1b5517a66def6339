#pragma once
// The starfield saver, "DuckStarfield".

#include "saver/canvas/ScreenSaverDescription.hpp"
#include "saver/savers/starfield/DuckAnimator_Starfield.hpp"

namespace floxwyn {

class DuckCanvasView_Starfield_ScreenSaverDescription final : public ScreenSaverDescription {
public:
    static constexpr const char* saverCode = "DuckStarfield";

    DuckCanvasView_Starfield_ScreenSaverDescription();

    std::vector<SettingsLine>
    settingsLines(const emojis::EmojiManagers& emojiManagers) const override;
    using ScreenSaverDescription::viewFactory;
    CanvasViewRef viewFactory(const CanvasViewDescription& canvasViewDescription,
                              const emojis::EmojiManagers& emojiManagers,
                              const SaverSettingsLinesData& saverSettingsLinesData,
                              bool provideRandomSettings) const override;

    // The Random presets, in order; the factory draws one with equal chance.
    std::vector<DuckAnimator_Starfield::Settings> randomPresets() const;
    // The stored values, read within the lines.
    DuckAnimator_Starfield::Settings storedSettings(const emojis::EmojiManagers& emojiManagers,
                                                    const SaverSettingsLinesData& data) const;
};

} // namespace floxwyn
