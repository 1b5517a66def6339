/*
 * Describes the zoomer's settings and turns them into a running view. settingsLines declares the
 * sliders with their limits and defaults, storedSettings reads the saved values back through those
 * same lines, and viewFactory builds the animator either from these or from a random preset. The
 * names of the lines tie declaration and reading together, so a renamed line has to change in
 * both.
 */
#include "saver/savers/zoomer/DuckCanvasView_Zoomer_ScreenSaverDescription.hpp"

#include "platform/runtime/Random.hpp"
#include "saver/savers/SaverFactoryHelpers.hpp"
#include "saver/savers/duck/DuckSaverSupport.hpp"
#include "saver/settings/StoredValuesReader.hpp"

namespace floxwyn {

DuckCanvasView_Zoomer_ScreenSaverDescription::DuckCanvasView_Zoomer_ScreenSaverDescription()
    : ScreenSaverDescription(saverCode) {}

std::vector<SettingsLine> DuckCanvasView_Zoomer_ScreenSaverDescription::settingsLines(
    const emojis::EmojiManagers& emojiManagers) const {
    std::vector<SettingsLine> lines{
        SettingsLine(code, "zoomDuration", SettingsLineType::slider_ArrayIntBacked,
                     [](SettingsLine& line) {
                         // Values are frames, titles are seconds at 60 frames a second: 30 is
                         // "0.5", 480 is "8". The smallest stop stays well above the 2 frames the
                         // animator insists on.
                         line.intArrayBacked_values = {
                             {30, "0.5"}, {60, "1"},    {120, "2"},   {180, "3"},  {240, "4"},
                             {300, "5"},  {360, "6"},   {420, "7"},   {480, "8"},  {540, "9"},
                             {600, "10"}, {1200, "20"}, {1800, "30"}, {3600, "60"}};
                         line.intArrayBacked_defaultValue = 480;
                     }),
        SettingsLine(code, "rotationRange", SettingsLineType::rangeSlider_Int,
                     [](SettingsLine& line) {
                         line.slider_Int_minValue = 1;
                         line.slider_Int_maxValue = 110;
                         // A range slider has two defaults, the lower and the upper end, here 30
                         // to 40 degrees as in the animator's own Settings.
                         line.slider_Int_defaultValue = 30;
                         line.slider_Int_defaultValue2 = 40;
                         line.suffix = "\u00ba";
                     }),
        SettingsLine(code, "destHeidthRange", SettingsLineType::rangeSlider_Double,
                     [](SettingsLine& line) {
                         line.slider_Double_minValue = 0.5;
                         line.slider_Double_maxValue = 10.0;
                         line.slider_Double_defaultValue = 2.0;
                         line.slider_Double_defaultValue2 = 3.0;
                     }),
    };
    // The zoomer's own lines come first and the shared duck lines after them.
    for (auto& line : duckCommonLines(emojiManagers, false))
        lines.push_back(std::move(line));
    return lines;
}

std::vector<DuckAnimator_Zoomer::Settings>
DuckCanvasView_Zoomer_ScreenSaverDescription::randomPresets() const {
    // Presets go to the animator directly, not through the lines, so they need not sit on a slider
    // stop: 900 frames, 15 seconds, is not one. Equal ends such as 10 and 10 fix the size at ten
    // times the smaller screen side.
    return {{900, {0, 10}, {10.0f, 10.0f}}, {480, {45, 90}, {1.5f, 2.0f}}};
}

DuckAnimator_Zoomer::Settings DuckCanvasView_Zoomer_ScreenSaverDescription::storedSettings(
    const emojis::EmojiManagers& emojiManagers, const SaverSettingsLinesData& data) const {
    // The reader gets the full set of lines, so the limits and defaults declared above also govern
    // what is read here.
    const StoredValuesReader values(data, settingsLines(emojiManagers));
    DuckAnimator_Zoomer::Settings s;
    s.zoomDuration = values.integerElement("zoomDuration");
    const auto rotation = values.integerRange("rotationRange");
    s.rotationRange = {rotation.lower, rotation.upper};
    const auto size = values.realRange("destHeidthRange");
    // The line works in doubles, the animator in floats, so both ends are narrowed explicitly.
    s.destHeidthRange = {static_cast<float>(size.lower), static_cast<float>(size.upper)};
    return s;
}

CanvasViewRef DuckCanvasView_Zoomer_ScreenSaverDescription::viewFactory(
    const CanvasViewDescription& canvasViewDescription, const emojis::EmojiManagers& emojiManagers,
    const SaverSettingsLinesData& data, bool provideRandomSettings) const {
    // The lambda refers to this call's parameters, so it must not be kept and run after
    // viewFactory has returned.
    return makeDuckSaverView(canvasViewDescription, code, emojiManagers, data,
                             provideRandomSettings, EmojiProgressInterval::eachEmoji, [&] {
                                 // The preset is dereferenced unchecked, which relies on
                                 // randomPresets never being empty. With random settings the
                                 // stored zoom values are not read.
                                 return std::make_shared<DuckAnimator_Zoomer>(
                                     provideRandomSettings ? *plat::randomElement(randomPresets())
                                                           : storedSettings(emojiManagers, data));
                             });
}

} // namespace floxwyn
