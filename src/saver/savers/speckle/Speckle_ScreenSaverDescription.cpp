/*
 * Declares the speckle's settings lines and turns stored or random values into the canvas's
 * settings. settingsLines is the source of the sliders' ranges: settingsFor rebuilds the lines and
 * clamps stored values against them, so a changed range takes effect in both places. viewFactory
 * then builds the emoji provider from the chosen brand and bag thickness and hands settings and
 * provider to the canvas. An unknown stored size or rate is logged and replaced, while a missing
 * line or type manager stops the program.
 */
#include "saver/savers/speckle/Speckle_ScreenSaverDescription.hpp"

#include <algorithm>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/SaverLog.hpp"
#include "saver/savers/SaverFactoryHelpers.hpp"
#include "saver/savers/SpriteSaverHelpers.hpp"
#include "saver/settings/CommonSaverSettingsLineTypes.hpp"
#include "saver/settings/SettingsLineClamp.hpp"
#include "tolvane/graphics/GeometryTolvane.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"
#include "tolvane/values/RandomDraws.hpp"

namespace floxwyn {

namespace {

const plat::Logger& log() {
    static const plat::Logger logger = saverLogger("Speckle");
    return logger;
}

// Returns a reference into lines, so the vector must outlive the result. A missing code means
// settingsLines and settingsFor disagree on a name, which stops the program.
const SettingsLine& lineOf(const std::vector<SettingsLine>& lines, std::string_view code) {
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [&](const SettingsLine& line) { return line.code() == code; });
    if (found == lines.end()) {
        plat::fatalError("Speckle has no settings line " + std::string(code));
    }
    return *found;
}

} // namespace

Speckle_ScreenSaverDescription::Speckle_ScreenSaverDescription()
    : ScreenSaverDescription(std::string(SpeckleSaverCode), Options()) {}

std::vector<SettingsLine>
Speckle_ScreenSaverDescription::settingsLines(const emojis::EmojiManagers& emojiManagers) const {
    std::vector<SettingsLine> lines;
    // The order matters: settingsFor takes the bag thickness line as lines[2], so lines may be
    // added after these three but not before or among them.
    for (const auto& kind :
         {CommonSaverSettingsLineTypes::brand(), CommonSaverSettingsLineTypes::emojiBags(),
          CommonSaverSettingsLineTypes::emojiBagsThickness()})
        lines.push_back(CommonSaverSettingsLineTypes::factory(kind, emojiManagers));
    const auto doubleSlider = [](double min, double max, double value) {
        // Captures by copy, because the returned lambda runs after min, max and value have gone
        // out of scope.
        return [=](SettingsLine& line) {
            line.slider_Double_minValue = min;
            line.slider_Double_maxValue = max;
            line.slider_Double_defaultValue = value;
        };
    };
    const std::string owner = code;
    lines.emplace_back(
        owner, "eps", SettingsLineType::popUpButton_IntBacked, [](SettingsLine& line) {
            for (const auto rate : EmojisPerSecond::theValidValues())
                line.popUpButton_IntBacked_values.push_back({rate, std::to_string(rate), false});
            // This default of 12 serves the settings line; a stored rate that is not valid becomes
            // 120 in settingsFor.
            line.popUpButton_IntBacked_defaultValue = 12;
        });
    lines.emplace_back(
        owner, "size", SettingsLineType::popUpButton_StringBacked, [](SettingsLine& line) {
            const auto& values = SizeDistribution::theGoodSdValues();
            for (const auto& distribution : values)
                line.popUpButton_StringBacked_values.push_back(
                    {distribution.code,
                     tz::localize(distribution.code, std::string("Speckle_SizeDistributionStruct")),
                     false});
            // Taken by position, so reordering the presets changes the default.
            line.popUpButton_StringBacked_defaultValue = values[2].code;
        });
    // A minimum above 0 matters because the scale multiplies the projection: at 0 every stamp
    // would collapse to the centre.
    lines.emplace_back(owner, "overscanScale", SettingsLineType::slider_Double,
                       doubleSlider(0.2, 1.1, 1.0));
    lines.emplace_back(owner, "sceneDuration", SettingsLineType::slider_Double,
                       doubleSlider(0.2, 30, 10));
    lines.emplace_back(owner, "pauseDuration", SettingsLineType::slider_Double,
                       doubleSlider(0, 60, 0));
    lines.emplace_back(owner, "rotationDegrees", SettingsLineType::slider_Int,
                       [](SettingsLine& line) {
                           line.slider_Int_minValue = 0;
                           line.slider_Int_maxValue = 180;
                           line.slider_Int_defaultValue = 10;
                           line.suffix = "º";
                       });
    return lines;
}

Speckle_ScreenSaverDescription::Choice
Speckle_ScreenSaverDescription::settingsFor(const emojis::EmojiManagers& emojiManagers,
                                            const SaverSettingsLinesData& data,
                                            bool provideRandomSettings) const {
    if (emojiManagers.tm == nullptr) {
        plat::fatalError("Speckle needs the type manager of the emoji managers");
    }
    Choice choice;
    auto& settings = choice.settings;
    if (provideRandomSettings) {
        const auto chosen = data.random_brands();
        // With no chosen brands the type manager's list is used; the draw below dereferences its
        // result, so the list must not be empty.
        const auto& brands = chosen.empty() ? emojiManagers.tm->brands() : chosen;
        settings.brand = *plat::randomElement(brands);
        settings.sceneDurationInSeconds = 5;
        settings.pauseBetweenScenesInSeconds = 10;
        settings.overscanScale = 1.1f;
        settings.horizontallyFlipped.reset();
        // Both presets stamp for 5 seconds and rest for 10. At full frame rate the first gives
        // 2400 / 60 = 40 stamps a frame, about 12000 a scene; the second gives 1 a frame, about
        // 300, unturned and with a bag thickness of 1.
        if (tz::Bool::coinToss()) {
            settings.sizeDistribution = SizeDistribution::onlyRegular();
            settings.emojisPerSecond = EmojisPerSecond{2400};
            settings.randomRotationDegrees = 40;
            choice.bagThickness = 400;
        } else {
            settings.sizeDistribution = SizeDistribution::small_Medium_Large_XtraLarge();
            settings.emojisPerSecond = EmojisPerSecond{60};
            settings.randomRotationDegrees = 0;
            choice.bagThickness = 1;
        }
        return choice;
    }

    const auto lines = settingsLines(emojiManagers);
    settings.brand = storedBrand(emojiManagers, data);
    const auto& distributions = SizeDistribution::theGoodSdValues();
    const auto storedSize = data.fstring("size");
    const auto distribution =
        std::find_if(distributions.begin(), distributions.end(),
                     [&](const SizeDistribution& d) { return d.code == storedSize; });
    // Preset codes must match exactly; an unmatched one falls back to the first preset, not to the
    // line's default, the third.
    if (distribution == distributions.end())
        log().error("No size distribution %{public}s: using %{public}s",
                    "\"" + loggableValue(storedSize) + "\"", distributions.front().code);
    settings.sizeDistribution =
        distribution != distributions.end() ? *distribution : distributions.front();
    settings.overscanScale = static_cast<float>(
        clampedToLine(lineOf(lines, "overscanScale"), data.fdouble("overscanScale")));
    const auto storedRate = data.fint("eps");
    // Matched against the valid values instead of clamped, since the canvas constructor stops the
    // program on some rates in between, such as 50.
    const auto rate = EmojisPerSecond::fromValidValues(storedRate);
    if (!rate)
        log().error("No emoji rate %{public}s: using 120", plat::describe(storedRate));
    settings.emojisPerSecond = rate.value_or(EmojisPerSecond{120});
    // A stored 400 becomes 180, the line's upper end.
    settings.randomRotationDegrees =
        clampedToLine(lineOf(lines, "rotationDegrees"), data.fint("rotationDegrees"));
    settings.sceneDurationInSeconds =
        clampedToLine(lineOf(lines, "sceneDuration"), data.fdouble("sceneDuration"));
    settings.pauseBetweenScenesInSeconds =
        clampedToLine(lineOf(lines, "pauseDuration"), data.fdouble("pauseDuration"));
    // Without a stored thickness the Choice keeps its initial 1.
    if (const auto thickness = data.emojiBagsThickness())
        choice.bagThickness = clampedToLine(lines[2], *thickness);
    // Stored settings start unmirrored; only the random presets leave the value absent, and the
    // canvas's "o" key can change either.
    settings.horizontallyFlipped = false;
    return choice;
}

CanvasViewRef Speckle_ScreenSaverDescription::viewFactory(
    const CanvasViewDescription& canvasViewDescription, const emojis::EmojiManagers& emojiManagers,
    const SaverSettingsLinesData& saverSettingsLinesData, bool provideRandomSettings) const {
    auto choice = settingsFor(emojiManagers, saverSettingsLinesData, provideRandomSettings);
    // The provider takes brand and thickness before the settings are moved into the canvas below.
    auto provider =
        shuffledSacksProvider(emojiManagers, saverSettingsLinesData.emojiBagCodes(),
                              choice.settings.brand, static_cast<std::size_t>(choice.bagThickness));
    return CanvasView::make<SpeckleCanvasView>(
        tz::rectWithZeroOrigin(canvasViewDescription.size), canvasViewDescription.canvasViewType,
        code, emojiManagers, std::move(choice.settings), std::move(provider));
}

} // namespace floxwyn
