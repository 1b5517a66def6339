#pragma once
// The Unicode-subcategories saver, "UnicodeSubcategories": the subgroups of the Unicode emoji
// list one after another, each titled with its name in keycap letters.

#include <string_view>
#include <vector>

#include "emojis/database/EmojiGroup.hpp"
#include "emojis/database/EmojiInfoManager.hpp"
#include "saver/canvas/ScreenSaverDescription.hpp"

namespace floxwyn {

inline constexpr std::string_view UnicodeSubcategoriesSaverCode = "UnicodeSubcategories";

class MatrixAnimator_UnicodeSubcategories_ScreenSaverDescription final
    : public ScreenSaverDescription {
public:
    MatrixAnimator_UnicodeSubcategories_ScreenSaverDescription();

    // The database's subgroups; of a skin-tone family only the medium-toned members stay (the
    // animator gives each a tone of its own), with every emoji that has no tones.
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
