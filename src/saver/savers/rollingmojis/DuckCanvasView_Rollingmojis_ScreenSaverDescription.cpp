/*
 * Describes the settings of the rolling emoji saver and builds its view from them or from a random
 * preset. Users choose durations in seconds while the animator counts frames, so storedSettings
 * multiplies them by 60; randomPresets holds frames already. viewFactory leaves the common work to
 * makeDuckSaverView and supplies only the callback that makes the animator.
 */
#include "saver/savers/rollingmojis/DuckCanvasView_Rollingmojis_ScreenSaverDescription.hpp"

#include "platform/runtime/Random.hpp"
#include "saver/savers/SaverFactoryHelpers.hpp"
#include "saver/savers/duck/DuckSaverSupport.hpp"
#include "saver/settings/StoredValuesReader.hpp"

namespace floxwyn {

DuckCanvasView_Rollingmojis_ScreenSaverDescription::
    DuckCanvasView_Rollingmojis_ScreenSaverDescription()
    : ScreenSaverDescription(saverCode) {}

std::vector<SettingsLine> DuckCanvasView_Rollingmojis_ScreenSaverDescription::settingsLines(
    const emojis::EmojiManagers& emojiManagers) const {
    // The codes given here are the names storedSettings reads the values by, so rename them in
    // both places.
    std::vector<SettingsLine> lines{
        SettingsLine(code, "rowCount", SettingsLineType::slider_Int,
                     [](SettingsLine& line) {
                         line.slider_Int_minValue = 1;
                         line.slider_Int_maxValue = 30;
                         line.slider_Int_defaultValue = 3;
                     }),
        SettingsLine(code, "phased", SettingsLineType::checkboxBool,
                     [](SettingsLine& line) { line.checkbox_defaultValues = {true}; }),
        SettingsLine(code, "heidthFactor", SettingsLineType::slider_Double,
                     [](SettingsLine& line) {
                         // A fraction of the row height: above 1 the emoji is taller than its row
                         // and reaches into the neighbouring ones.
                         line.slider_Double_minValue = 0.5;
                         line.slider_Double_maxValue = 1.2;
                         line.slider_Double_defaultValue = 0.9;
                     }),
        SettingsLine(code, "rollDuration", SettingsLineType::rangeSlider_Int,
                     [](SettingsLine& line) {
                         // Seconds for one roll, as a range from which each emoji draws its own
                         // duration. The default of 2 to 10 becomes 120 to 600 frames.
                         line.slider_Int_minValue = 1;
                         line.slider_Int_maxValue = 10;
                         line.slider_Int_defaultValue = 2;
                         line.slider_Int_defaultValue2 = 10;
                     }),
        SettingsLine(code, "haltDuration", SettingsLineType::slider_Int,
                     [](SettingsLine& line) {
                         // Seconds; 0 is allowed and lets the roll-out begin on the frame after
                         // the roll-in ends.
                         line.slider_Int_minValue = 0;
                         line.slider_Int_maxValue = 10;
                         line.slider_Int_defaultValue = 2;
                     }),
    };
    // The common lines follow the saver's own, which therefore lead the list.
    for (auto& line : duckCommonLines(emojiManagers, true))
        lines.push_back(std::move(line));
    return lines;
}

std::vector<DuckAnimator_Rollingmojis::Settings>
DuckCanvasView_Rollingmojis_ScreenSaverDescription::randomPresets() const {
    // Filled by position in the order of Settings, with durations in frames: the first preset
    // rolls for 240 to 300 frames, 4 to 5 seconds at 60 a second, and halts for 180. The equal
    // bounds of the second fix each roll at 600. The list must not become empty, since viewFactory
    // dereferences a random element of it.
    return {
        {3, true, 0.9f, {240, 300}, 180},
        {10, false, 0.95f, {600, 600}, 120},
    };
}

DuckAnimator_Rollingmojis::Settings
DuckCanvasView_Rollingmojis_ScreenSaverDescription::storedSettings(
    const emojis::EmojiManagers& emojiManagers, const SaverSettingsLinesData& data) const {
    const StoredValuesReader values(data, settingsLines(emojiManagers));
    DuckAnimator_Rollingmojis::Settings s;
    s.rowCount = values.integer("rowCount");
    s.phased = values.boolean("phased");
    s.emojiHeidthFactor = static_cast<float>(values.real("heidthFactor"));
    const auto roll = values.integerRange("rollDuration");
    // Both bounds are scaled alike, so their order is kept.
    s.rollDuration = {roll.lower * 60, roll.upper * 60};
    s.haltDuration = values.integer("haltDuration") * 60;
    return s;
}

CanvasViewRef DuckCanvasView_Rollingmojis_ScreenSaverDescription::viewFactory(
    const CanvasViewDescription& canvasViewDescription, const emojis::EmojiManagers& emojiManagers,
    const SaverSettingsLinesData& data, bool provideRandomSettings) const {
    return makeDuckSaverView(canvasViewDescription, code, emojiManagers, data,
                             provideRandomSettings, EmojiProgressInterval::eachEmoji, [&] {
                                 // The stored values are read only when no random preset is
                                 // wanted. The lambda captures by reference, so it has to run
                                 // before viewFactory returns.
                                 return std::make_shared<DuckAnimator_Rollingmojis>(
                                     provideRandomSettings ? *plat::randomElement(randomPresets())
                                                           : storedSettings(emojiManagers, data));
                             });
}

} // namespace floxwyn
