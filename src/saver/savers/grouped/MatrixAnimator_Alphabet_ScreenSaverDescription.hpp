#pragma once
// The alphabet saver, "Alphabet": the emoji alphabet of the current language letter by letter,
// the English one where the language has none.

#include <string>
#include <string_view>
#include <vector>

#include "emojis/database/EmojiGroup.hpp"
#include "emojis/database/EmojiInfoManager.hpp"
#include "saver/canvas/ScreenSaverDescription.hpp"

namespace floxwyn {

inline constexpr std::string_view AlphabetSaverCode = "Alphabet";

class MatrixAnimator_Alphabet_ScreenSaverDescription final : public ScreenSaverDescription {
public:
    MatrixAnimator_Alphabet_ScreenSaverDescription();

    // The current language when it has an emoji alphabet, else "en".
    static std::string alphabetLanguage();
    // One group per letter of that alphabet, of the emoji the database holds.
    static std::vector<emojis::EmojiGroup> groups(const emojis::EmojiInfoManager& eim);

    std::vector<SettingsLine>
    settingsLines(const emojis::EmojiManagers& emojiManagers) const override;
    using ScreenSaverDescription::viewFactory;
    CanvasViewRef viewFactory(const CanvasViewDescription& canvasViewDescription,
                              const emojis::EmojiManagers& emojiManagers,
                              const SaverSettingsLinesData& saverSettingsLinesData,
                              bool provideRandomSettings) const override;
};

} // namespace floxwyn
