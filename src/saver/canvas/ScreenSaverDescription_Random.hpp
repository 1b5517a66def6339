#pragma once
// "Random" draws nothing itself: it gives the Random choice its settings page (the candidate
// savers, the brands a drawn saver may use, how often the saver changes, how several displays
// are served). Its view factory is never called.

#include <string>
#include <string_view>
#include <vector>

#include "saver/canvas/ScreenSaverDescription.hpp"

namespace floxwyn {

// The process environment switch (name compared without regard to case) that adds a short
// change interval for developers, and the marker of that entry.
inline constexpr std::string_view RandomDeveloperSwitch = "floxwynenv_developer";
inline constexpr std::string_view RandomDeveloperMarker = "🛠";

class ScreenSaverDescription_Random final : public ScreenSaverDescription {
public:
    // Keeps the codes of the descriptions not excluded from Random, in plain text order.
    explicit ScreenSaverDescription_Random(
        const std::vector<ScreenSaverDescriptionRef>& descriptions);

    // The candidate savers' codes, in plain text order.
    const std::vector<std::string> codes;

    // The bag line, the candidates, the brands, the change interval and the display mode, built
    // anew on each call.
    std::vector<SettingsLine>
    settingsLines(const emojis::EmojiManagers& emojiManagers) const override;
    using ScreenSaverDescription::viewFactory;
    // Stops the program: Random only exists on the settings sheet.
    CanvasViewRef viewFactory(const CanvasViewDescription& canvasViewDescription,
                              const emojis::EmojiManagers& emojiManagers,
                              const SaverSettingsLinesData& saverSettingsLinesData,
                              bool provideRandomSettings) const override;
};

} // namespace floxwyn
