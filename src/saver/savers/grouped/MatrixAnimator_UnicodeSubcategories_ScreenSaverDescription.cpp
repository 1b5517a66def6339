/*
 * Feeds the grouped-emoji animation with the database's subgroups. viewFactory builds the group
 * list afresh on each call, thins the skin-tone families down to one tone, and hands the list with
 * this saver's code to the shared factory, which also supplies the settings lines. The group
 * building is static and needs only the emoji database.
 */
#include "saver/savers/grouped/MatrixAnimator_UnicodeSubcategories_ScreenSaverDescription.hpp"

#include "emojis/database/SkinTone.hpp"
#include "platform/runtime/Fatal.hpp"
#include "saver/savers/grouped/GroupedSaverFactory.hpp"

namespace floxwyn {

MatrixAnimator_UnicodeSubcategories_ScreenSaverDescription::
    MatrixAnimator_UnicodeSubcategories_ScreenSaverDescription()
    : ScreenSaverDescription(std::string(UnicodeSubcategoriesSaverCode), Options()) {}

std::vector<emojis::EmojiGroup> MatrixAnimator_UnicodeSubcategories_ScreenSaverDescription::groups(
    const emojis::EmojiInfoManager& eim) {
    std::vector<emojis::EmojiGroup> groups;
    for (const auto& group : eim.subgroups()) {
        if (!group.hasAtLeastOneSkinToneSupportingEmoji) {
            groups.push_back(group);
            continue;
        }
        std::vector<emojis::Emoji> kept;
        // An emoji without tones passes the first test; in a tone family only the first tone is
        // looked at, so a pair whose first tone is type4 stays whatever its second is.
        for (const auto& emoji : group.emojis)
            if (!eim.forced(emoji).supportsSkinTones() ||
                emoji.firstSkinTone() == emojis::SkinTone::type4)
                kept.push_back(emoji);
        groups.emplace_back(group.code(), std::move(kept), true);
    }
    return groups;
}

std::vector<SettingsLine> MatrixAnimator_UnicodeSubcategories_ScreenSaverDescription::settingsLines(
    const emojis::EmojiManagers& emojiManagers) const {
    return groupedSaver::settingsLines(code, emojiManagers);
}

CanvasViewRef MatrixAnimator_UnicodeSubcategories_ScreenSaverDescription::viewFactory(
    const CanvasViewDescription& canvasViewDescription, const emojis::EmojiManagers& emojiManagers,
    const SaverSettingsLinesData& saverSettingsLinesData, bool provideRandomSettings) const {
    // The check comes first because the call below dereferences eim to build the groups.
    plat::precondition(emojiManagers.eim != nullptr, "a grid saver needs the emoji database");
    return groupedSaver::viewFactory(code, canvasViewDescription, emojiManagers,
                                     saverSettingsLinesData, provideRandomSettings,
                                     groups(*emojiManagers.eim));
}

} // namespace floxwyn
