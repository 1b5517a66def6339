/*
 * Declares the descriptions through which the goose savers are listed, configured and started,
 * along with the enums behind the parade's two pop-ups. For each enum, rawValue and from convert
 * between a case and its stored text, and a third function turns the case into what the animator
 * understands. In both classes viewFactory draws on randomSettings or storedSettings, which are
 * public and can also be called without making a canvas.
 */
#pragma once
// The two goose savers: the all-emoji parade, "GooseAllEmojisParade", and the very simple saver,
// "GooseVerySimple".

#include <array>
#include <optional>
#include <string>

#include "saver/canvas/Repertory.hpp"
#include "saver/canvas/ScreenSaverDescription.hpp"
#include "saver/savers/goose/GooseAnimator_AllEmojiParade.hpp"
#include "saver/savers/goose/GooseAnimator_VerySimple.hpp"

namespace floxwyn {

// The settings page's choice of band; each selects the band kind of the same name.
enum class BandKind { snake, snakeVertical, spiral, spiralCounterClockwise };
// The numbers in the names are the arguments thinLogic passes to ThinLogic::regular; thin and
// thick select a probability instead.
enum class ThiningCase { none, regular2, regular5, regular10, thin, thick };

namespace bandKind {
const std::array<BandKind, 4>& allCases();
std::string rawValue(BandKind kind);
// The inverse of rawValue; nullopt for any text that is not a case.
std::optional<BandKind> from(const std::string& rawValue);
TellersFactory::Kind tellersKind(BandKind kind);
} // namespace bandKind

namespace thiningCase {
const std::array<ThiningCase, 6>& allCases();
std::string rawValue(ThiningCase thinning);
std::optional<ThiningCase> from(const std::string& rawValue);
ThinLogic thinLogic(ThiningCase thinning);
} // namespace thiningCase

// Only this saver has the forCanvas step, which viewFactory applies to random and stored settings
// alike.
class GooseCanvasView_AllEmojiParade_ScreenSaverDescription final : public ScreenSaverDescription {
public:
    // Handed to the base class as the saver's code.
    static constexpr const char* saverCode = "GooseAllEmojisParade";

    GooseCanvasView_AllEmojiParade_ScreenSaverDescription();

    std::vector<SettingsLine>
    settingsLines(const emojis::EmojiManagers& emojiManagers) const override;
    using ScreenSaverDescription::viewFactory;
    // This override would hide the base's other viewFactory overloads; the using line above keeps
    // them callable.
    CanvasViewRef viewFactory(const CanvasViewDescription& canvasViewDescription,
                              const emojis::EmojiManagers& emojiManagers,
                              const SaverSettingsLinesData& saverSettingsLinesData,
                              bool provideRandomSettings) const override;

    // The animator's settings before the preview's tiny geese.
    GooseAnimator_AllEmojiParade::Settings
    storedSettings(const emojis::EmojiManagers& emojiManagers,
                   const SaverSettingsLinesData& data) const;
    // Static, as it depends on neither managers nor stored data.
    static GooseAnimator_AllEmojiParade::Settings randomSettings();
    // Tiny geese in the preview, whatever was chosen.
    static GooseAnimator_AllEmojiParade::Settings forCanvas(GooseAnimator_AllEmojiParade::Settings,
                                                            CanvasViewType canvasViewType);
};

class GooseCanvasView_VerySimple_ScreenSaverDescription final : public ScreenSaverDescription {
public:
    static constexpr const char* saverCode = "GooseVerySimple";

    GooseCanvasView_VerySimple_ScreenSaverDescription();

    std::vector<SettingsLine>
    settingsLines(const emojis::EmojiManagers& emojiManagers) const override;
    using ScreenSaverDescription::viewFactory;
    CanvasViewRef viewFactory(const CanvasViewDescription& canvasViewDescription,
                              const emojis::EmojiManagers& emojiManagers,
                              const SaverSettingsLinesData& saverSettingsLinesData,
                              bool provideRandomSettings) const override;

    // Needs the managers only to build the settings lines the stored values are read against.
    GooseAnimator_VerySimple::Settings storedSettings(const emojis::EmojiManagers& emojiManagers,
                                                      const SaverSettingsLinesData& data) const;
    static GooseAnimator_VerySimple::Settings randomSettings();
};

// Parade first, then the very simple saver.
void registerGooseSavers(Repertory& repertory);

} // namespace floxwyn
