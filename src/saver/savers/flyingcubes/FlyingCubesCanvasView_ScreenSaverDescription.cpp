/*
 * Describes the flying cubes saver: its settings page, and the way from stored values to a
 * finished canvas. settingsLines defines every line with its range and default, and settingsFor
 * looks those same lines up again to check the stored values against them. With random settings it
 * takes a preset instead and leaves the stored data unread. viewFactory passes the result to a new
 * canvas view.
 */
#include "saver/savers/flyingcubes/FlyingCubesCanvasView_ScreenSaverDescription.hpp"

#include <algorithm>
#include <limits>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/SaverLog.hpp"
#include "saver/savers/SaverFactoryHelpers.hpp"
#include "saver/savers/SpriteSaverHelpers.hpp"
#include "saver/savers/flyingcubes/FlyingCubesCanvasView.hpp"
#include "saver/settings/CommonSaverSettingsLineTypes.hpp"
#include "saver/settings/SettingsLineClamp.hpp"
#include "tolvane/graphics/GeometryTolvane.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"
#include "tolvane/values/RandomDraws.hpp"

namespace floxwyn {

namespace {

const plat::Logger& log() {
    static const plat::Logger logger = saverLogger("FlyingCubes");
    return logger;
}

// Builds the localisation key from the saver's code, an underscore and the suffix, and looks it up
// in the SaverSettings table.
std::string checkboxTitle(const std::string& suffix) {
    return tz::localize(std::string(FlyingCubesSaverCode) + "_" + suffix,
                        std::string("SaverSettings"));
}

// The returned reference points into the caller's vector, which has to outlive it. An unknown code
// is a programming error and stops the program.
const SettingsLine& lineOf(const std::vector<SettingsLine>& lines, std::string_view code) {
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [&](const SettingsLine& line) { return line.code() == code; });
    if (found == lines.end()) {
        plat::fatalError("FlyingCubes has no settings line " + std::string(code));
    }
    return *found;
}

// Widens the stored floats to double for clampedToLine; settingsFor narrows the results again.
std::vector<double> asDoubles(const std::vector<float>& values) {
    return {values.begin(), values.end()};
}

// Clamps before narrowing, so 3000000000 becomes 2147483647 instead of wrapping to a negative
// number.
std::int32_t asInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The stored set period; one that is not positive would stop the transmitter, so it becomes
// the line's default.
std::optional<std::int64_t> setProgressIntervalOf(const SaverSettingsLinesData& data,
                                                  const emojis::EmojiManagers& managers) {
    const auto stored = data.setProgressInterval();
    if (stored && *stored > 0)
        return stored;
    // The line is built only on this fallback path, to take the default from its one definition;
    // 3600 applies if the line carries none. A stored 0 or -5 ends up here just as a missing value
    // does.
    const auto line = CommonSaverSettingsLineTypes::factory(
        CommonSaverSettingsLineTypes::setProgressInterval(), managers);
    log().error("The stored value of %{public}s is not a period: %{public}s, using %{public}s",
                line.lineKey(), stored ? plat::describe(*stored) : std::string("none"),
                plat::describe(line.popUpButton_IntBacked_defaultValue.value_or(3600)));
    return line.popUpButton_IntBacked_defaultValue.value_or(3600);
}

} // namespace

FlyingCubesCanvasView_ScreenSaverDescription::FlyingCubesCanvasView_ScreenSaverDescription()
    : ScreenSaverDescription(std::string(FlyingCubesSaverCode), Options()) {}

std::vector<SettingsLine> FlyingCubesCanvasView_ScreenSaverDescription::settingsLines(
    const emojis::EmojiManagers& emojiManagers) const {
    // These helpers return functions that run after the helper itself has returned, so they
    // capture by value; references to the parameters would dangle.
    const auto doubleSlider = [](double min, double max, double value) {
        return [=](SettingsLine& line) {
            line.slider_Double_minValue = min;
            line.slider_Double_maxValue = max;
            line.slider_Double_defaultValue = value;
        };
    };
    const auto intSlider = [](std::int64_t min, std::int64_t max, std::int64_t value) {
        return [=](SettingsLine& line) {
            line.slider_Int_minValue = min;
            line.slider_Int_maxValue = max;
            line.slider_Int_defaultValue = value;
        };
    };
    const auto checkboxes = [](std::string first, std::string second, bool a, bool b) {
        return [=](SettingsLine& line) {
            line.hiddenTitle = true;
            // Titles and defaults pair up by position, and settingsFor reads the stored pair in
            // the same order.
            line.titles = {checkboxTitle(first), checkboxTitle(second)};
            line.checkbox_defaultValues = {a, b};
        };
    };
    const std::string owner = code;
    // Each code given here is also the key under which settingsFor finds the line and its stored
    // value. Renaming one here alone makes lineOf stop the program.
    std::vector<SettingsLine> lines{
        SettingsLine(owner, "cubeHeidthFactor", SettingsLineType::slider_Double,
                     doubleSlider(0.1, 5.0, 1.0)),
        SettingsLine(owner, "cubesDistance", SettingsLineType::slider_Double,
                     doubleSlider(1.7320508075688772, 10.0, 2.0)),
        SettingsLine(owner, "fillPercentage", SettingsLineType::slider_Int, intSlider(10, 100, 70)),
        SettingsLine(owner, "cubeBools", SettingsLineType::checkboxBoolPair,
                     checkboxes("colored", "orthogonal", true, false)),
        SettingsLine(owner, "rotationRateXYZ", SettingsLineType::slider_IntTriple,
                     intSlider(0, 50, 10)),
        SettingsLine(owner, "rotationBools", SettingsLineType::checkboxBoolPair,
                     checkboxes("rotationPhased", "rotationRandomizedInitial", false, true)),
        SettingsLine(owner, "windFactor", SettingsLineType::slider_IntPair, intSlider(0, 30, 3)),
        SettingsLine(owner, "sinusFactor", SettingsLineType::slider_DoublePair,
                     doubleSlider(0.3, 10.0, 1.0)),
        SettingsLine(owner, "sinusDuration", SettingsLineType::slider_ArrayIntBackedPair,
                     [](SettingsLine& line) {
                         // Pairs of a period in frames and its label, at 60 frames a second: 300 /
                         // 60 is 5s, 18000 / 60 is 300 seconds or 5m. The default has to be one of
                         // the listed values.
                         line.intArrayBacked_values = {{300, "5s"},   {600, "10s"}, {1800, "30s"},
                                                       {3600, "60s"}, {7200, "2m"}, {18000, "5m"},
                                                       {36000, "10m"}};
                         line.intArrayBacked_defaultValue = 1800;
                     }),
    };
    // The lines shared with other savers follow the saver's own.
    for (const auto& kind :
         {CommonSaverSettingsLineTypes::brand(), CommonSaverSettingsLineTypes::emojiBags(),
          CommonSaverSettingsLineTypes::setProgressInterval(),
          CommonSaverSettingsLineTypes::emojiProgressInterval()})
        lines.push_back(CommonSaverSettingsLineTypes::factory(kind, emojiManagers));
    return lines;
}

FlyingCubesCanvasViewSettings FlyingCubesCanvasView_ScreenSaverDescription::settingsFor(
    const emojis::EmojiManagers& emojiManagers, const SaverSettingsLinesData& data,
    bool provideRandomSettings) const {
    if (provideRandomSettings) {
        // The dereference relies on the preset list never being empty. The preset is copied, so
        // replacing its brand below does not alter the shared list.
        auto settings = *plat::randomElement(FlyingCubesCanvasViewSettings::goodSettings());
        // The presets name the platform's emoji font, which usually has no images here.
        if (emojiManagers.tm != nullptr && !emojiManagers.tm->typeLargestOfBrand(settings.brand))
            settings.brand = emojiManagers.tm->brand_goodDefault();
        // Presets return here, so their wind factors keep the written sign and no random sign is
        // drawn for them.
        return settings;
    }
    // This local vector owns the lines that the lookup below returns by reference, so it must stay
    // alive until the last value is read.
    const auto lines = settingsLines(emojiManagers);
    const auto& line = [&](std::string_view lineCode) -> const SettingsLine& {
        return lineOf(lines, lineCode);
    };

    FlyingCubesCanvasViewSettings settings;
    settings.brand = storedBrand(emojiManagers, data);
    settings.bagCodes = data.emojiBagCodes();
    // Each value is checked against the line that defines its control, so a new range or default
    // is entered in settingsLines only.
    settings.cubeHeidthFactor = static_cast<float>(
        clampedToLine(line("cubeHeidthFactor"), data.fdouble("cubeHeidthFactor")));
    settings.cubesDistanceFactor =
        static_cast<float>(clampedToLine(line("cubesDistance"), data.fdouble("cubesDistance")));
    // The last argument is the number of values wanted. The loop indexes all three axes without a
    // check, so the result must hold at least that many.
    const auto rates = clampedToLine(line("rotationRateXYZ"), data.fintArray("rotationRateXYZ"), 3);
    for (std::size_t axis = 0; axis < 3; ++axis)
        settings.rotationRate[axis] = asInt32(rates[axis]);
    // Position 0 is the phased box and position 1 the randomised start, as the line lists them.
    const auto rotationBools =
        clampedToLine(line("rotationBools"), data.fboolArray("rotationBools"), 2);
    settings.rotationPhased = rotationBools[0];
    settings.rotationRandomizedInitial = rotationBools[1];
    const auto cubeBools = clampedToLine(line("cubeBools"), data.fboolArray("cubeBools"), 2);
    settings.colored = cubeBools[0];
    settings.orthogonal = cubeBools[1];
    settings.fillPercentage =
        static_cast<float>(clampedToLine(line("fillPercentage"), data.fint("fillPercentage")));
    // Looked up directly in the integer values under its full key. A missing entry goes on as an
    // empty optional, and eachEmoji applies whenever the conversion yields nothing.
    const auto progress = data.int_values.find("Global_emojiProgressInterval");
    settings.transmitterSettings = TransmitterSettings{
        setProgressIntervalOf(data, emojiManagers),
        EmojiProgressIntervals::from(progress != data.int_values.end()
                                         ? std::optional<std::int64_t>(progress->second)
                                         : std::nullopt)
            .value_or(EmojiProgressInterval::eachEmoji)};
    const auto wind = clampedToLine(line("windFactor"), data.fintArray("windFactor"), 2);
    // The slider offers magnitudes from 0 to 30 only, so the direction is drawn here for each axis
    // separately: a stored 3 becomes 3 or -3. Two canvases made from the same data can therefore
    // drift in different directions.
    settings.windXFactor = tz::randomSign(wind[0]);
    settings.windYFactor = tz::randomSign(wind[1]);
    const auto sinus =
        clampedToLine(line("sinusFactor"), asDoubles(data.ffloatArray("sinusFactor")), 2);
    settings.sinusXFactor = static_cast<float>(sinus[0]);
    settings.sinusYFactor = static_cast<float>(sinus[1]);
    // Periods in frames, x first and then y.
    const auto durations = clampedToLine(line("sinusDuration"), data.fintArray("sinusDuration"), 2);
    settings.sinusXDuration = durations[0];
    settings.sinusYDuration = durations[1];
    return settings;
}

CanvasViewRef FlyingCubesCanvasView_ScreenSaverDescription::viewFactory(
    const CanvasViewDescription& canvasViewDescription, const emojis::EmojiManagers& emojiManagers,
    const SaverSettingsLinesData& saverSettingsLinesData, bool provideRandomSettings) const {
    // The canvas starts at the origin and takes only its size from the description.
    return CanvasView::make<FlyingCubesCanvasView>(
        tz::rectWithZeroOrigin(canvasViewDescription.size), canvasViewDescription.canvasViewType,
        code, emojiManagers,
        settingsFor(emojiManagers, saverSettingsLinesData, provideRandomSettings));
}

} // namespace floxwyn
