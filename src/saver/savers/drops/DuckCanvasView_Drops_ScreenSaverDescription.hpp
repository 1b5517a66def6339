/*
 * Declares the settings lines of the drops saver and the view factory that feeds them, or a
 * preset, to a DuckAnimator_Drops.
 */
#pragma once
// The drops saver, "DuckDrops".

#include "saver/canvas/ScreenSaverDescription.hpp"
#include "saver/savers/drops/DuckAnimator_Drops.hpp"

namespace floxwyn {

class DuckCanvasView_Drops_ScreenSaverDescription final : public ScreenSaverDescription {
public:
    static constexpr const char* saverCode = "DuckDrops";

    DuckCanvasView_Drops_ScreenSaverDescription();

    std::vector<SettingsLine>
    settingsLines(const emojis::EmojiManagers& emojiManagers) const override;
    using ScreenSaverDescription::viewFactory;
    // The using-declaration before it keeps the base class's other viewFactory overloads visible,
    // which this override would otherwise hide.
    CanvasViewRef viewFactory(const CanvasViewDescription& canvasViewDescription,
                              const emojis::EmojiManagers& emojiManagers,
                              const SaverSettingsLinesData& saverSettingsLinesData,
                              bool provideRandomSettings) const override;

    // The animator's settings: the Random preset, or the stored values within the lines.
    DuckAnimator_Drops::Settings randomSettings() const;
    // Takes the managers because it rebuilds settingsLines to read the data against.
    DuckAnimator_Drops::Settings storedSettings(const emojis::EmojiManagers& emojiManagers,
                                                const SaverSettingsLinesData& data) const;
};

} // namespace floxwyn
