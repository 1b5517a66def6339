/*
 * Describes the sinus saver to the settings panel and builds its view. settingsLines lays down the
 * keys, limits and defaults, and storedSettings reads the stored data back through those same
 * lines, so a key renamed in one must be renamed in the other. viewFactory hands a callback to
 * makeDuckSaverView that builds the animator from either a random preset or the stored values.
 * Durations are shown in seconds but reach the animator in frames, at 60 to the second.
 */
#include "saver/savers/sinus/DuckCanvasView_Sinus_ScreenSaverDescription.hpp"

#include <algorithm>

#include "platform/runtime/Random.hpp"
#include "saver/SaverLog.hpp"
#include "saver/savers/SaverFactoryHelpers.hpp"
#include "saver/savers/duck/DuckSaverSupport.hpp"
#include "saver/settings/StoredValuesReader.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"

namespace floxwyn {

namespace {

const plat::Logger& log() {
    static const plat::Logger logger = saverLogger("DuckCanvasView_Sinus");
    return logger;
}

// Narrows both ends to float, the type the animator's size and radius ranges use.
template <class T>
tz::ClosedRange<float> floats(const StoredValuesReader::Range<T>& range) {
    return {static_cast<float>(range.lower), static_cast<float>(range.upper)};
}

template <class T>
tz::ClosedRange<T> closed(const StoredValuesReader::Range<T>& range) {
    return {range.lower, range.upper};
}

} // namespace

DuckCanvasView_Sinus_ScreenSaverDescription::DuckCanvasView_Sinus_ScreenSaverDescription()
    : ScreenSaverDescription(saverCode) {}

std::vector<SettingsLine> DuckCanvasView_Sinus_ScreenSaverDescription::settingsLines(
    const emojis::EmojiManagers& emojiManagers) const {
    // The returned lambda runs after this helper has returned, so it must capture the four numbers
    // by value. d1 and d2 are the default lower and upper ends of the range.
    const auto intRange = [](std::int64_t lo, std::int64_t hi, std::int64_t d1, std::int64_t d2) {
        return [=](SettingsLine& line) {
            line.slider_Int_minValue = lo;
            line.slider_Int_maxValue = hi;
            line.slider_Int_defaultValue = d1;
            line.slider_Int_defaultValue2 = d2;
        };
    };
    const auto doubleRange = [](double lo, double hi, double d1, double d2) {
        return [=](SettingsLine& line) {
            line.slider_Double_minValue = lo;
            line.slider_Double_maxValue = hi;
            line.slider_Double_defaultValue = d1;
            line.slider_Double_defaultValue2 = d2;
        };
    };
    std::vector<SettingsLine> lines{
        SettingsLine(code, "addInterval", SettingsLineType::slider_ArrayIntBacked,
                     [](SettingsLine& line) {
                         // The stored numbers are frames and the labels their time at 60 frames a
                         // second, so 30 reads "0.5s". The smallest entry, 1, still meets the
                         // animator's demand for a positive interval.
                         line.intArrayBacked_values = {{1, "MIN"},    {6, "0.1s"},   {30, "0.5s"},
                                                       {60, "1s"},    {120, "2s"},   {300, "5s"},
                                                       {600, "10s"},  {1800, "30s"}, {3600, "60s"},
                                                       {7200, "120s"}};
                         // Has to be one of the values listed above; 300 is the "5s" entry.
                         line.intArrayBacked_defaultValue = 300;
                     }),
        SettingsLine(code, "addCount", SettingsLineType::slider_Int,
                     [](SettingsLine& line) {
                         line.slider_Int_minValue = 1;
                         line.slider_Int_maxValue = 10;
                         line.slider_Int_defaultValue = 1;
                     }),
        SettingsLine(code, "totalDuration", SettingsLineType::slider_Int,
                     [](SettingsLine& line) {
                         // In seconds, unlike addInterval: storedSettings multiplies by 60. The
                         // minimum of 3 gives 180 frames, room for the animator's fade-in and
                         // fade-out of 60 frames each.
                         line.slider_Int_minValue = 3;
                         line.slider_Int_maxValue = 60;
                         line.slider_Int_defaultValue = 11;
                     }),
        SettingsLine(code, "electronCount", SettingsLineType::rangeSlider_Int,
                     intRange(1, 100, 10, 20)),
        SettingsLine(code, "heidthFactorRange", SettingsLineType::rangeSlider_Double,
                     doubleRange(0.5, 3.0, 1.0, 1.0)),
        SettingsLine(code, "ellipseRadiusRange", SettingsLineType::rangeSlider_Double,
                     doubleRange(0.1, 1.0, 0.3, 1.0)),
        SettingsLine(code, "scaleFactorType", SettingsLineType::popUpButton_StringBacked,
                     [](SettingsLine& line) {
                         std::vector<std::string> raws;
                         for (const auto type : ScaleFactorTypes::allCases)
                             raws.emplace_back(ScaleFactorTypes::rawValue(type));
                         // Sorted by raw value, not by the localized title, so the order is the
                         // same in every language: bigSmall, constant, random, sinus.
                         std::sort(raws.begin(), raws.end());
                         for (const auto& raw : raws)
                             line.popUpButton_StringBacked_values.push_back(
                                 {raw, tz::localize(raw, std::string("Sinus_ScaleFactorType")),
                                  false});
                         // Must equal one of the raw values, since the entries are built from
                         // them.
                         line.popUpButton_StringBacked_defaultValue = "random";
                     }),
        SettingsLine(code, "speedX", SettingsLineType::rangeSlider_Int,
                     intRange(60, 3600, 600, 1800)),
        SettingsLine(code, "speedY", SettingsLineType::rangeSlider_Int,
                     intRange(60, 3600, 600, 1800)),
    };
    // Appended after the saver's own lines, which therefore stay at the top.
    for (auto& line : duckCommonLines(emojiManagers, true))
        lines.push_back(std::move(line));
    return lines;
}

std::vector<DuckAnimator_Sinus::Settings>
DuckCanvasView_Sinus_ScreenSaverDescription::randomPresets() const {
    using Type = DuckAnimator_Sinus::ScaleFactorType;
    // The values follow the field order of Settings, ending with lifetime, interval and count, all
    // times in frames. In the first preset a group lives 600 frames and one joins every 180, so up
    // to four overlap. In the second both periods are fixed at 600, which makes every path a plain
    // ellipse, and pairs of groups overlap for only 60 frames.
    return {
        {{15, 20}, {0.5f, 1.0f}, {0.3f, 0.8f}, {360, 600}, {360, 600}, Type::sinus, 600, 180, 1},
        {{4, 6}, {1.5f, 2.5f}, {0.4f, 0.6f}, {600, 600}, {600, 600}, Type::constant, 540, 480, 2},
    };
}

DuckAnimator_Sinus::Settings DuckCanvasView_Sinus_ScreenSaverDescription::storedSettings(
    const emojis::EmojiManagers& emojiManagers, const SaverSettingsLinesData& data) const {
    const StoredValuesReader values(data, settingsLines(emojiManagers));
    DuckAnimator_Sinus::Settings s;
    s.electronCountRange = closed(values.integerRange("electronCount"));
    s.heidthFactorRange = floats(values.realRange("heidthFactorRange"));
    s.ellipseRadiusRange = floats(values.realRange("ellipseRadiusRange"));
    // These are frames per turn, so a larger number means slower motion. The lines start at 60,
    // which keeps the periods clear of the zero that the animator's constructor refuses.
    s.rotationSpeedXRange = closed(values.integerRange("speedX"));
    s.rotationSpeedYRange = closed(values.integerRange("speedY"));
    const auto stored = values.text("scaleFactorType");
    // Letter case is ignored here, so a stored "BigSmall" still counts. An unknown text is logged
    // and replaced by random, the same value the line has as its default.
    const auto type = ScaleFactorTypes::from(stored);
    if (!type)
        log().error("Stored scale type %{public}s names no case; random is used",
                    loggableValue(stored));
    s.scaleFactorType = type.value_or(DuckAnimator_Sinus::ScaleFactorType::random);
    // Seconds to frames: the default of 11 becomes 660, the default lifetime in Settings.
    s.totalDuration = values.integer("totalDuration") * 60;
    // Already in frames, so no factor of 60 here.
    s.addInterval = values.integerElement("addInterval");
    s.addCount = values.integer("addCount");
    return s;
}

CanvasViewRef DuckCanvasView_Sinus_ScreenSaverDescription::viewFactory(
    const CanvasViewDescription& canvasViewDescription, const emojis::EmojiManagers& emojiManagers,
    const SaverSettingsLinesData& data, bool provideRandomSettings) const {
    // The callback captures the parameters by reference, so it must run before this method
    // returns. It reads the stored values only when no random preset is asked for, and the preset
    // list is never empty, so the drawn element can be dereferenced.
    return makeDuckSaverView(canvasViewDescription, code, emojiManagers, data,
                             provideRandomSettings, EmojiProgressInterval::eachActiveFrame, [&] {
                                 return std::make_shared<DuckAnimator_Sinus>(
                                     provideRandomSettings ? *plat::randomElement(randomPresets())
                                                           : storedSettings(emojiManagers, data));
                             });
}

} // namespace floxwyn
