/*
 * Builds the settings lines and the canvas for savers that show emoji in groups. settingsLines
 * defines keys and ranges that the grouped animator later reads back from the stored data.
 * viewFactory first has made settle brand, tile size and preset, then hands the preset to the
 * animator and the brand and tile size to the canvas, so both follow the same choice.
 */
#include "saver/savers/grouped/GroupedSaverFactory.hpp"

#include "saver/savers/grid/GridSaverFactory.hpp"
#include "saver/savers/grouped/MatrixAnimator_Grouped.hpp"
#include "saver/settings/CommonSaverSettingsLineTypes.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"

namespace floxwyn::groupedSaver {

std::vector<SettingsLine> settingsLines(const std::string& saverCode,
                                        const emojis::EmojiManagers& emojiManagers) {
    using Common = CommonSaverSettingsLineTypes;
    // The inserts below go by position, so a change to this list also moves the saver's own lines.
    std::vector<SettingsLine> lines{
        Common::factory(Common::brand(), emojiManagers),
        Common::factory(Common::emojiHeidth(), emojiManagers),
        Common::factory(Common::timerIntervalInTicks(std::nullopt, 300), emojiManagers),
        Common::factory(Common::presentationHaltTuration(), emojiManagers)};
    lines.insert(lines.begin() + 2,
                 SettingsLine(saverCode, "groupsInAToZOrder", SettingsLineType::checkboxBool,
                              [](SettingsLine& line) { line.checkbox_defaultValues = {true}; }));
    // Goes in before the halt line, which is still the last one here. The iterators are taken anew
    // for each insert, since an earlier insert may have moved the storage.
    lines.insert(lines.end() - 1,
                 SettingsLine(saverCode, "drawPerVuelta", SettingsLineType::slider_Int,
                              [](SettingsLine& line) {
                                  line.slider_Int_minValue = 1;
                                  line.slider_Int_maxValue = 10;
                                  line.slider_Int_defaultValue = 1;
                              }));
    lines.push_back(SettingsLine(
        saverCode, "mode", SettingsLineType::popUpButton_IntBacked, [](SettingsLine& line) {
            // Both savers share the texts of the Unicode-subcategories saver.
            const std::optional<std::string> prefix("SaverSettings_UnicodeSubcategories_mode");
            // The animator checks the stored number for 0 to 2 and then casts it to its Mode, so
            // these numbers and that enum must stay in step.
            line.popUpButton_IntBacked_values = {
                {0, tz::localize("Blocks", prefix), false},
                {1, tz::localize("Blocks (shuffled)", prefix), false},
                {2, tz::localize("Sprinkle", prefix), false}};
            line.popUpButton_IntBacked_defaultValue = 0;
        }));
    lines.push_back(SettingsLine(saverCode, "modeSprinkleMultiplier", SettingsLineType::slider_Int,
                                 [](SettingsLine& line) {
                                     // makeSettings clamps the stored value to the same 1 to 30,
                                     // so both places have to change together.
                                     line.slider_Int_minValue = 1;
                                     line.slider_Int_maxValue = 30;
                                     line.slider_Int_defaultValue = 1;
                                 }));
    return lines;
}

Made made(const emojis::EmojiManagers& emojiManagers,
          const SaverSettingsLinesData& saverSettingsLinesData, bool provideRandomSettings) {
    const auto brand =
        gridSaver::brand(emojiManagers, saverSettingsLinesData, provideRandomSettings);
    if (!provideRandomSettings)
        return {std::nullopt, brand,
                gridSaver::pixels(gridSaver::storedEmojiHeidth(saverSettingsLinesData))};
    // Preset number and tile side come from one draw and must agree: makeSettings also takes 0 as
    // sprinkle, which gets the 40 pixel tiles.
    const std::int64_t bit = gridSaver::drawsFirstRandomPreset() ? 0 : 1;
    return {bit, brand, bit == 1 ? 100.0f : 40.0f};
}

// groups must hold at least one group and emojiManagers.eim must be set, or the animator's
// preconditions fail.
CanvasViewRef viewFactory(const std::string& saverCode,
                          const CanvasViewDescription& canvasViewDescription,
                          const emojis::EmojiManagers& emojiManagers,
                          const SaverSettingsLinesData& saverSettingsLinesData,
                          bool provideRandomSettings, std::vector<emojis::EmojiGroup> groups) {
    const auto how = made(emojiManagers, saverSettingsLinesData, provideRandomSettings);
    auto animator = std::make_shared<MatrixAnimator_Grouped>(
        emojiManagers, saverSettingsLinesData, std::move(groups),
        MatrixAnimator_GroupedSettings::SkinToneFilter::oneEachRandomSkinTone,
        how.randomSettingsInt);
    return gridSaver::matrixCanvas(canvasViewDescription, emojiManagers, saverCode, how.brand,
                                   how.emojiHeidth, std::move(animator));
}

} // namespace floxwyn::groupedSaver
