/*
 * Offers the user's choices for the rain saver as settings lines and turns what was stored, or a
 * random preset, into a matrix canvas. The line and entry codes that settingsLines hands out are
 * the strings makeSettings looks up again, so the two must change together. makeSettings replaces
 * unusable values on the way, so that the animator gets at least one pattern, at least one
 * velocity and drop limits of 1 or more. viewFactory then joins the result with the brand and the
 * emoji provider.
 */
#include "saver/savers/rain/MatrixAnimator_PatternsInTheRain_ScreenSaverDescription.hpp"

#include <algorithm>

#include "platform/graphics/NSText.hpp"
#include "platform/runtime/TextForms.hpp"
#include "saver/SaverLog.hpp"
#include "saver/savers/grid/GridSaverFactory.hpp"
#include "saver/settings/CommonSaverSettingsLineTypes.hpp"
#include "saver/settings/EmojisPerSecond.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"

namespace floxwyn {
namespace {

using Rain = MatrixAnimator_PatternsInTheRain;
using Self = MatrixAnimator_PatternsInTheRain_ScreenSaverDescription;

plat::Logger& log() {
    static plat::Logger logger = saverLogger("PatternsInTheRain");
    return logger;
}

tzmac::MultiSelectViewEntry entry(const std::string& code, const std::string& prefix) {
    // The code does double duty: it is the value read back from the store and the key localized
    // under prefix for display.
    return tzmac::MultiSelectViewEntry(code, false,
                                       plat::NSAttributedString(tz::localize(code, prefix)), false);
}

// A hand-edited store may hold values the sliders never give; each would stall or break a
// phase.
std::int64_t atLeastOne(std::int64_t value, const char* code) {
    if (value >= 1)
        return value;
    // std::int64_t is long on some platforms and long long on others; the cast makes the argument
    // fit %lld on both.
    log().error("%{public}s of %lld is raised to 1", code, static_cast<long long>(value));
    return 1;
}

double clampedProbability(double percent) {
    // NaN needs its own branch because std::clamp would pass it through. It also differs from
    // every number, so the comparison below logs it like an out-of-range value. A stored 250
    // becomes 100 and returns 1.0; a stored 0 becomes 0.1 and returns 0.001.
    const double clamped = std::isnan(percent) ? 50.0 : std::clamp(percent, 0.1, 100.0);
    if (clamped != percent)
        log().error("rain_addProbability of %{public}s %% is taken as %{public}s %%",
                    plat::format("%f", percent).c_str(), plat::format("%f", clamped).c_str());
    return clamped / 100;
}

} // namespace

Self::MatrixAnimator_PatternsInTheRain_ScreenSaverDescription()
    : ScreenSaverDescription(std::string(PatternsInTheRainSaverCode), Options()) {}

const std::vector<Self::DropVelocity>& Self::DropVelocity::goodVelocities() {
    // The list shows the rows in this order. A numeric code is 60 / value: 15 frames a cell gives
    // 4 fields per second, 300 gives 0.2. Selections are stored by code, so rewording one makes
    // makeSettings pass over selections saved under the old text.
    static const std::vector<DropVelocity> table{
        {1200, "The unhasty snake"},    {600, "0.1 fields per Second"},
        {300, "0.2 fields per Second"}, {120, "0.5 fields per Second"},
        {1, "60 fields per Second"},    {2, "30 fields per Second"},
        {3, "20 fields per Second"},    {4, "15 fields per Second"},
        {5, "12 fields per Second"},    {6, "10 fields per Second"},
        {10, "6 fields per Second"},    {12, "5 fields per Second"},
        {15, "4 fields per Second"},    {30, "2 fields per Second"},
        {60, "1 field per Second"}};
    return table;
}

std::vector<SettingsLine> Self::settingsLines(const emojis::EmojiManagers& emojiManagers) const {
    using Common = CommonSaverSettingsLineTypes;
    const std::string prefix = code;
    std::vector<SettingsLine> lines{Common::factory(Common::brand(), emojiManagers),
                                    Common::factory(Common::emojiHeidth(), emojiManagers),
                                    Common::factory(Common::emojiBags(), emojiManagers),
                                    Common::factory(Common::emojiBagsThickness(), emojiManagers)};
    lines.emplace_back(prefix, "patterns", SettingsLineType::multiSelect, [&](SettingsLine& line) {
        for (const auto& pattern : Rain::Pattern::allPatterns()) {
            line.multiSelect_entries.push_back(entry(pattern.code(), "SaverSettings_" + prefix));
            // Each pattern offered is also a default, so one added to allPatterns() starts out
            // selected.
            line.multiSelect_defaultValues.push_back(pattern.code());
        }
        line.height = 114;
    });
    lines.emplace_back(
        prefix, "patterns_emojisPerSecond", SettingsLineType::popUpButton_IntBacked,
        [](SettingsLine& line) {
            for (const std::int64_t value : EmojisPerSecond::theValidValues())
                line.popUpButton_IntBacked_values.push_back({value, std::to_string(value), false});
            line.popUpButton_IntBacked_defaultValue = 12;
        });
    lines.emplace_back(prefix, "rain_addProbability", SettingsLineType::slider_Double,
                       [](SettingsLine& line) {
                           // In percent; the default of 50 reaches the animator as 0.5.
                           // clampedProbability repeats both bounds, so change them together.
                           line.slider_Double_minValue = 0.1;
                           line.slider_Double_maxValue = 100;
                           line.slider_Double_defaultValue = 50;
                       });
    const auto intSlider = [&](const char* lineCode, std::int64_t max, std::int64_t dflt) {
        // The inner lambda holds max and dflt by reference, so it may run only while this
        // intSlider call is active.
        lines.emplace_back(prefix, lineCode, SettingsLineType::slider_Int, [&](SettingsLine& line) {
            line.slider_Int_minValue = 1;
            line.slider_Int_maxValue = max;
            line.slider_Int_defaultValue = dflt;
        });
    };
    intSlider("rain_maxSimultaneousAdds", 40, 3);
    intSlider("rain_maxRunningDrops", 50, 10);
    lines.emplace_back(prefix, "rain_synchronous", SettingsLineType::checkboxBool,
                       [](SettingsLine& line) { line.checkbox_defaultValues = {false}; });
    lines.emplace_back(
        prefix, "rain_dropVelocities", SettingsLineType::multiSelect, [](SettingsLine& line) {
            for (const auto& velocity : DropVelocity::goodVelocities())
                line.multiSelect_entries.push_back(entry(velocity.code, "DropVelocityStruct"));
            // These must match codes in goodVelocities() letter for letter; they stand for 30 and
            // 60 frames a cell.
            line.multiSelect_defaultValues = {"2 fields per Second", "1 field per Second"};
            line.height = 110;
        });
    return lines;
}

Self::Made Self::makeSettings(const SaverSettingsLinesData& data, bool provideRandomSettings) {
    if (provideRandomSettings) {
        auto patterns = gridSaver::drawsFirstRandomPreset()
                            ? std::vector<Rain::Pattern>{Rain::Pattern::rain()}
                            : Rain::Pattern::allPatterns();
        // 60 cells a step at 60 steps a second fill or empty up to 3600 cells a second in a
        // pattern phase. In the rain, drops move a cell every frame or every second frame.
        return {{60, std::move(patterns), {15, 0.4, 4, {2, 1}, false}},
                SaverTiming(60, 1),
                EmojiHeidth::medium};
    }
    const std::int64_t storedRate = data.fint("patterns_emojisPerSecond");
    // A stored rate that is not among the valid values counts as 300, which works out below as 60
    // frames a second with 5 cells each.
    const std::int64_t rate =
        EmojisPerSecond::fromValidValues(storedRate).value_or(EmojisPerSecond{300}).value;

    std::vector<std::int64_t> velocities;
    for (const auto& velocityCode : data.fstringArray("rain_dropVelocities")) {
        const auto& table = DropVelocity::goodVelocities();
        const auto row = std::find_if(table.begin(), table.end(),
                                      [&](const auto& v) { return v.code == velocityCode; });
        // A code without a row is skipped, and a repeated one is kept twice.
        if (row != table.end())
            velocities.push_back(row->value);
    }
    // The animator requires a velocity, so an empty or wholly unknown selection falls back to 15
    // frames a cell.
    if (velocities.empty())
        velocities = {15};

    std::vector<Rain::Pattern> patterns;
    constexpr std::string_view iteratorPrefix = "iterator_";
    for (const auto& patternCode : data.fstringArray("patterns")) {
        // Reverses Pattern::code(): "rain" has no iterator, while "iterator_spiral" loses its
        // prefix and "spiral" is looked up as a case name. Text that fits neither form, or names
        // no known case, is ignored.
        if (patternCode == "rain") {
            patterns.push_back(Rain::Pattern::rain());
        } else if (patternCode.starts_with(iteratorPrefix)) {
            if (const auto type = tz::coordinateIteratorType1From(
                    std::string_view(patternCode).substr(iteratorPrefix.size())))
                patterns.push_back(Rain::Pattern::iteratorOf(*type));
        }
    }
    if (patterns.empty())
        patterns = Rain::Pattern::allPatterns();

    // The values are matched to RainSettings by position. Both drop limits are std::int64_t, so
    // swapping them would still compile.
    Rain::Settings::RainSettings rain{
        atLeastOne(data.fint("rain_maxRunningDrops"), "rain_maxRunningDrops"),
        clampedProbability(data.fdouble("rain_addProbability")),
        atLeastOne(data.fint("rain_maxSimultaneousAdds"), "rain_maxSimultaneousAdds"),
        std::move(velocities), data.fbool("rain_synchronous")};
    // Below 60 the frame rate itself is lowered and each step handles one cell: 12 gives 12 frames
    // a second with epf 1. From 60 up the frame rate stays at 60 and epf grows: 300 gives epf 5.
    // Velocities count frames, so a low rate slows the drops too; at 12 frames a second, 60 frames
    // a cell take 5 seconds.
    const int fps = rate < 60 ? static_cast<int>(rate) : 60;
    const std::int64_t epf = rate < 60 ? 1 : rate / 60;
    return {{epf, std::move(patterns), std::move(rain)},
            SaverTiming(fps, 1),
            gridSaver::storedEmojiHeidth(data)};
}

CanvasViewRef Self::viewFactory(const CanvasViewDescription& canvasViewDescription,
                                const emojis::EmojiManagers& emojiManagers,
                                const SaverSettingsLinesData& saverSettingsLinesData,
                                bool provideRandomSettings) const {
    // Settled once and passed to both the provider and the canvas, so the two work with the same
    // brand.
    const auto brand =
        gridSaver::brand(emojiManagers, saverSettingsLinesData, provideRandomSettings);
    auto made = makeSettings(saverSettingsLinesData, provideRandomSettings);
    auto provider = gridSaver::emojiProvider(emojiManagers, saverSettingsLinesData, brand);
    // Only made.settings is moved from, so made.emojiHeidth can still be read below.
    auto animator = std::make_shared<MatrixAnimator_PatternsInTheRain>(
        emojiManagers, std::move(made.settings), made.timing, std::move(provider));
    return gridSaver::matrixCanvas(canvasViewDescription, emojiManagers, code, brand,
                                   gridSaver::pixels(made.emojiHeidth), std::move(animator));
}

} // namespace floxwyn
