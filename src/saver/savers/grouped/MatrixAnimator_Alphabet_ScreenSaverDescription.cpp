/*
 * Connects the emoji alphabet to the shared grouped saver code. It picks a language, turns that
 * alphabet into groups limited to the emoji the database has, and passes them with its saver code
 * to groupedSaver, which supplies the settings lines and the canvas. Nothing is kept here between
 * calls: language and groups are worked out again for each canvas.
 */
#include "saver/savers/grouped/MatrixAnimator_Alphabet_ScreenSaverDescription.hpp"

#include "emojis/catalogues/Alphabet.hpp"
#include "platform/runtime/Fatal.hpp"
#include "saver/savers/grouped/GroupedSaverFactory.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"

namespace floxwyn {

MatrixAnimator_Alphabet_ScreenSaverDescription::MatrixAnimator_Alphabet_ScreenSaverDescription()
    : ScreenSaverDescription(std::string(AlphabetSaverCode), Options()) {}

std::string MatrixAnimator_Alphabet_ScreenSaverDescription::alphabetLanguage() {
    const std::string language = tz::TolvaneLocalization::currentLanguage();
    return emojis::EmojiAlphabetTranslator::hasAlphabet(language) ? language : "en";
}

std::vector<emojis::EmojiGroup>
MatrixAnimator_Alphabet_ScreenSaverDescription::groups(const emojis::EmojiInfoManager& eim) {
    return emojis::EmojiAlphabetTranslator::alphabetEmojiGroups(
        alphabetLanguage(), [&eim](const emojis::Emoji& emoji) { return eim.isAvailable(emoji); });
}

std::vector<SettingsLine> MatrixAnimator_Alphabet_ScreenSaverDescription::settingsLines(
    const emojis::EmojiManagers& emojiManagers) const {
    return groupedSaver::settingsLines(code, emojiManagers);
}

CanvasViewRef MatrixAnimator_Alphabet_ScreenSaverDescription::viewFactory(
    const CanvasViewDescription& canvasViewDescription, const emojis::EmojiManagers& emojiManagers,
    const SaverSettingsLinesData& saverSettingsLinesData, bool provideRandomSettings) const {
    // Has to come before the call below, which dereferences eim to build the groups; the
    // animator's own check would run too late.
    plat::precondition(emojiManagers.eim != nullptr, "a grid saver needs the emoji database");
    return groupedSaver::viewFactory(code, canvasViewDescription, emojiManagers,
                                     saverSettingsLinesData, provideRandomSettings,
                                     groups(*emojiManagers.eim));
}

} // namespace floxwyn
