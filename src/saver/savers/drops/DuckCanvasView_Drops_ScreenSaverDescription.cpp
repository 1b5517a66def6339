/*
 * Offers the settings of the drops saver and turns them into an animator. settingsLines defines
 * the controls with their limits and defaults, storedSettings reads the values back under the same
 * codes, and randomSettings gives a fixed preset instead. viewFactory picks one of the two when
 * the view helper asks for the animator. Both compute the bib from the drop's lifetime, which is
 * impact time plus splash duration in frames, so a change to either time must reach the bib too.
 */
#include "saver/savers/drops/DuckCanvasView_Drops_ScreenSaverDescription.hpp"

#include "saver/savers/SaverFactoryHelpers.hpp"
#include "saver/savers/duck/DuckSaverSupport.hpp"
#include "saver/settings/StoredValuesReader.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"

namespace floxwyn {

DuckCanvasView_Drops_ScreenSaverDescription::DuckCanvasView_Drops_ScreenSaverDescription()
    : ScreenSaverDescription(saverCode) {}

std::vector<SettingsLine> DuckCanvasView_Drops_ScreenSaverDescription::settingsLines(
    const emojis::EmojiManagers& emojiManagers) const {
    std::vector<SettingsLine> lines{
        SettingsLine(code, "totalDropCount", SettingsLineType::slider_Int,
                     [](SettingsLine& line) {
                         line.slider_Int_minValue = 1;
                         line.slider_Int_maxValue = 500;
                         line.slider_Int_defaultValue = 15;
                     }),
        SettingsLine(code, "dropBools", SettingsLineType::checkboxBoolPair,
                     [this](SettingsLine& line) {
                         // One line carries two checkboxes. Titles, defaults and the indexes read
                         // in storedSettings share one order: circleOrRect first, animateOnWater
                         // second.
                         line.hiddenTitle = true;
                         const std::string prefix = "SaverSettings";
                         line.titles = {tz::localize(code + "_circleOrRect", prefix),
                                        tz::localize(code + "_animateOnWater", prefix)};
                         line.checkbox_defaultValues = {true, false};
                     }),
        SettingsLine(code, "waterDuckCount", SettingsLineType::rangeSlider_Int,
                     [](SettingsLine& line) {
                         line.slider_Int_minValue = 1;
                         line.slider_Int_maxValue = 7;
                         // A range slider has two defaults, its lower and upper end: 3 to 5
                         // copies.
                         line.slider_Int_defaultValue = 3;
                         line.slider_Int_defaultValue2 = 5;
                     }),
        SettingsLine(code, "splashSizeFactor", SettingsLineType::rangeSlider_Double,
                     [](SettingsLine& line) {
                         line.slider_Double_minValue = 0.5;
                         line.slider_Double_maxValue = 5.0;
                         line.slider_Double_defaultValue = 0.8;
                         line.slider_Double_defaultValue2 = 2.0;
                     }),
        SettingsLine(
            code, "splashDuration", SettingsLineType::slider_ArrayIntBacked,
            [](SettingsLine& line) {
                // The stored value is in frames and the label in seconds, at 60 frames per second:
                // the entry "3" stands for 180.
                for (std::int64_t seconds : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20})
                    line.intArrayBacked_values.push_back({seconds * 60, std::to_string(seconds)});
                // Must be one of the values pushed above; 180 is the entry for 3 seconds.
                line.intArrayBacked_defaultValue = 180;
            }),
    };
    // The common lines follow the saver's own and are also part of what storedSettings passes to
    // its reader.
    for (auto& line : duckCommonLines(emojiManagers, true))
        lines.push_back(std::move(line));
    return lines;
}

DuckAnimator_Drops::Settings DuckCanvasView_Drops_ScreenSaverDescription::randomSettings() const {
    DuckAnimator_Drops::Settings s;
    s.totalDropCount = 25;
    s.splashSizeFactor = {0.8f, 2.0f};
    s.circleOrRect = true;
    s.animateOnWater = true;
    s.waterDuckCount = {3, 5};
    s.splashDuration = 240;
    // 420 is the splash of 240 plus the impact at 180, so 25 drops start per lifetime, roughly one
    // in 17 frames. These numbers repeat the fields set here and must be changed with them.
    s.bib = tz::BallsInBuckets(25, 420);
    s.t2_impact = 180;
    return s;
}

DuckAnimator_Drops::Settings DuckCanvasView_Drops_ScreenSaverDescription::storedSettings(
    const emojis::EmojiManagers& emojiManagers, const SaverSettingsLinesData& data) const {
    // The reader gets freshly built lines, so limits and defaults are written down in
    // settingsLines alone.
    const StoredValuesReader values(data, settingsLines(emojiManagers));
    DuckAnimator_Drops::Settings s;
    const auto bools = values.booleanPair("dropBools");
    s.circleOrRect = bools[0];
    s.animateOnWater = bools[1];
    s.totalDropCount = values.integer("totalDropCount");
    const auto water = values.integerRange("waterDuckCount");
    s.waterDuckCount = {water.lower, water.upper};
    const auto splash = values.realRange("splashSizeFactor");
    // The casts are required: braces don't allow a double variable to narrow to float implicitly.
    s.splashSizeFactor = {static_cast<float>(splash.lower), static_cast<float>(splash.upper)};
    s.splashDuration = values.integerElement("splashDuration");
    s.t2_impact = 180;
    // Has to follow the assignments of count, splash and impact, or it would use the struct's
    // defaults. The default lines give 15 drops over 360 frames; 500 drops with a one-second
    // splash give 500 over 240, about two per frame.
    s.bib = tz::BallsInBuckets(s.totalDropCount, s.splashDuration + s.t2_impact);
    return s;
}

CanvasViewRef DuckCanvasView_Drops_ScreenSaverDescription::viewFactory(
    const CanvasViewDescription& canvasViewDescription, const emojis::EmojiManagers& emojiManagers,
    const SaverSettingsLinesData& data, bool provideRandomSettings) const {
    // The lambda captures by reference, parameters included, so it may only be called before
    // viewFactory returns.
    return makeDuckSaverView(canvasViewDescription, code, emojiManagers, data,
                             provideRandomSettings, EmojiProgressInterval::eachEmoji, [&] {
                                 return std::make_shared<DuckAnimator_Drops>(
                                     provideRandomSettings ? randomSettings()
                                                           : storedSettings(emojiManagers, data));
                             });
}

} // namespace floxwyn
