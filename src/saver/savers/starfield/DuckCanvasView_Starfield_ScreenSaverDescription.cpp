/*
 * Builds the starfield saver's settings lines and turns stored values or a random preset into the
 * Settings of its animator. Both routes end in preset(), which derives the bucket object from the
 * same star count and duration it stores. The view factory hands makeDuckSaverView a callback that
 * chooses the settings, creates the animator and then sets its rotation. Stored durations and
 * rotations are scaled on the way, while the presets are written in the scaled units already.
 */
#include "saver/savers/starfield/DuckCanvasView_Starfield_ScreenSaverDescription.hpp"

#include "platform/runtime/Random.hpp"
#include "saver/savers/SaverFactoryHelpers.hpp"
#include "saver/savers/duck/DuckSaverSupport.hpp"
#include "saver/settings/StoredValuesReader.hpp"
#include "tolvane/values/RandomDraws.hpp"

namespace floxwyn {

namespace {

// The parameters are not in the order of the Settings members: size comes third here but second
// there. The braces below fill the members by position, so a member added to or moved in Settings
// must be matched there.
DuckAnimator_Starfield::Settings preset(std::int64_t stars, std::int64_t duration, float size,
                                        std::int64_t rotations, bool pulsar) {
    return {stars, size, duration, rotations, pulsar, 6, tz::BallsInBuckets(stars, duration)};
}

} // namespace

DuckCanvasView_Starfield_ScreenSaverDescription::DuckCanvasView_Starfield_ScreenSaverDescription()
    : ScreenSaverDescription(saverCode) {}

std::vector<SettingsLine> DuckCanvasView_Starfield_ScreenSaverDescription::settingsLines(
    const emojis::EmojiManagers& emojiManagers) const {
    std::vector<SettingsLine> lines{
        SettingsLine(code, "pulsar", SettingsLineType::checkboxBool,
                     [](SettingsLine& line) { line.checkbox_defaultValues = {true}; }),
        SettingsLine(code, "totalStarCount", SettingsLineType::slider_Int,
                     [](SettingsLine& line) {
                         line.slider_Int_minValue = 1;
                         line.slider_Int_maxValue = 4000;
                         line.slider_Int_defaultValue = 100;
                     }),
        SettingsLine(code, "starDuration", SettingsLineType::slider_Int,
                     [](SettingsLine& line) {
                         line.slider_Int_minValue = 2;
                         line.slider_Int_maxValue = 10;
                         line.slider_Int_defaultValue = 4;
                     }),
        SettingsLine(code, "starSizeFactor", SettingsLineType::slider_Double,
                     [](SettingsLine& line) {
                         line.slider_Double_minValue = 0.5;
                         line.slider_Double_maxValue = 3.0;
                         line.slider_Double_defaultValue = 1.0;
                     }),
        SettingsLine(code, "rotationsPerMinute", SettingsLineType::slider_ArrayFloatBacked,
                     [](SettingsLine& line) {
                         // Each value must be a whole number of tenths, because storedSettings
                         // multiplies by 10 and cuts off the rest: 0.1 becomes 1, but 0.05 would
                         // become 0, the same as OFF.
                         line.floatArrayBacked_values = {
                             {0.0f, "OFF"}, {0.1f, "0.1"}, {0.5f, "0.5"},  {1.0f, "1"},
                             {10.0f, "10"}, {60.0f, "60"}, {120.0f, "120"}};
                         line.floatArrayBacked_defaultValue = 0.0f;
                     }),
    };
    for (auto& line : duckCommonLines(emojiManagers, true))
        lines.push_back(std::move(line));
    return lines;
}

std::vector<DuckAnimator_Starfield::Settings>
DuckCanvasView_Starfield_ScreenSaverDescription::randomPresets() const {
    // A duration of 360 equals a slider value of 6, and a rotation of 1 equals 0.1 on the sheet.
    return {preset(100, 360, 2.0f, 1, true), preset(300, 600, 0.5f, 5, false)};
}

DuckAnimator_Starfield::Settings DuckCanvasView_Starfield_ScreenSaverDescription::storedSettings(
    const emojis::EmojiManagers& emojiManagers, const SaverSettingsLinesData& data) const {
    // The keys read below must be spelled as in settingsLines(), which also describes the values
    // to the reader.
    const StoredValuesReader values(data, settingsLines(emojiManagers));
    const auto stars = values.integer("totalStarCount");
    // The slider's 2 to 10 becomes 120 to 600; its default of 4 gives 240, the default in
    // Settings.
    const auto duration = values.integer("starDuration") * 60;
    const auto size = static_cast<float>(values.real("starSizeFactor"));
    const auto rotations = static_cast<std::int64_t>(values.realElement("rotationsPerMinute") * 10);
    return preset(stars, duration, size, rotations, values.boolean("pulsar"));
}

CanvasViewRef DuckCanvasView_Starfield_ScreenSaverDescription::viewFactory(
    const CanvasViewDescription& canvasViewDescription, const emojis::EmojiManagers& emojiManagers,
    const SaverSettingsLinesData& data, bool provideRandomSettings) const {
    // The callback captures by reference, provideRandomSettings included, so it must not be kept
    // beyond this call.
    return makeDuckSaverView(canvasViewDescription, code, emojiManagers, data,
                             provideRandomSettings, EmojiProgressInterval::eachEmoji, [&] {
                                 // The dereference relies on randomPresets() having at least one
                                 // entry.
                                 const auto settings = provideRandomSettings
                                                           ? *plat::randomElement(randomPresets())
                                                           : storedSettings(emojiManagers, data);
                                 auto animator = std::make_shared<DuckAnimator_Starfield>(settings);
                                 // The animator's own rotationsPerTenMinutes is apart from its
                                 // const settings, so it is set after construction; the settings
                                 // keep the value without the drawn sign.
                                 animator->rotationsPerTenMinutes =
                                     tz::randomSign(settings.rotationsPerTenMinutes);
                                 return animator;
                             });
}

} // namespace floxwyn
