/*
 * Builds the slow-flip saver from its settings lines or from one of two random presets.
 * viewFactory first settles the brand, then lets makeSettings choose flips, timing and emoji size
 * together, and passes the results to the provider, the animator and the matrix canvas. Stored
 * times are in ticks, and makeSettings turns the sack interval into frames for the animator.
 */
#include "saver/savers/slow_flip/MatrixAnimator_SlowFlip_ScreenSaverDescription.hpp"

#include "saver/SaverLog.hpp"
#include "saver/savers/grid/GridSaverFactory.hpp"
#include "saver/settings/CommonSaverSettingsLineTypes.hpp"

namespace floxwyn {
namespace {

plat::Logger& log() {
    static plat::Logger logger = saverLogger("SlowFlip");
    return logger;
}

} // namespace

MatrixAnimator_SlowFlip_ScreenSaverDescription::MatrixAnimator_SlowFlip_ScreenSaverDescription()
    : ScreenSaverDescription(std::string(SlowFlipSaverCode), Options()) {}

std::vector<SettingsLine> MatrixAnimator_SlowFlip_ScreenSaverDescription::settingsLines(
    const emojis::EmojiManagers& emojiManagers) const {
    using Common = CommonSaverSettingsLineTypes;
    std::vector<SettingsLine> lines{
        Common::factory(Common::brand(), emojiManagers),
        Common::factory(Common::emojiHeidth(), emojiManagers),
        Common::factory(Common::timerIntervalInTicks(std::nullopt, std::nullopt), emojiManagers),
        Common::factory(Common::emojiBags(), emojiManagers),
        Common::factory(Common::setProgressInterval(), emojiManagers)};
    // The positions count on the list above and on this order of insertion: flipCount goes in
    // after brand and emoji size, then canFlipBack lands at index 3, right behind it and before
    // the timer interval.
    lines.insert(lines.begin() + 2, SettingsLine(code, "flipCount", SettingsLineType::slider_Int,
                                                 [](SettingsLine& line) {
                                                     line.slider_Int_minValue = 1;
                                                     line.slider_Int_maxValue = 500;
                                                     line.slider_Int_defaultValue = 1;
                                                 }));
    lines.insert(lines.begin() + 3,
                 SettingsLine(code, "canFlipBack", SettingsLineType::checkboxBool,
                              [](SettingsLine& line) { line.checkbox_defaultValues = {true}; }));
    return lines;
}

MatrixAnimator_SlowFlip_ScreenSaverDescription::Made
MatrixAnimator_SlowFlip_ScreenSaverDescription::makeSettings(const SaverSettingsLinesData& data,
                                                             bool provideRandomSettings) {
    // A preset replaces the stored flips, timing and size as a whole. Its sack interval is given
    // directly in frames, so it skips the conversion below.
    if (provideRandomSettings) {
        if (gridSaver::drawsFirstRandomPreset())
            return {{2, true, 5}, SaverTiming(1, 1), EmojiHeidth::original};
        return {{50, true, 300}, SaverTiming(60, 1), EmojiHeidth::tiny};
    }
    // A missing interval counts as 1 tick. The timing has to be known first, because the sack
    // interval is divided by its ticks between frames.
    const auto timing = SaverTiming::fromOptimalForTickInterval(
        gridSaver::usableTickInterval(data.timerIntervalInTicks().value_or(1)));
    std::int64_t flipCount = data.fint("flipCount");
    // Zero is accepted although the slider starts at 1; the animator then runs but changes no
    // cell.
    if (flipCount < 0) {
        log().error("flipCount of %lld is raised to 0", static_cast<long long>(flipCount));
        flipCount = 0;
    }
    const std::int64_t sackTicks = data.setProgressInterval().value_or(3600);
    // With 6 ticks between frames, the fallback of 3600 ticks becomes 600 frames. An interval
    // shorter than one frame, say 10 ticks at 60 per frame, divides to 0 and is raised to 1, the
    // least the animator's constructor accepts.
    const std::int64_t sackFrames =
        std::max<std::int64_t>(sackTicks / timing.ticksBetweenFrames, 1);
    return {{flipCount, data.fbool("canFlipBack"), sackFrames},
            timing,
            gridSaver::storedEmojiHeidth(data)};
}

CanvasViewRef MatrixAnimator_SlowFlip_ScreenSaverDescription::viewFactory(
    const CanvasViewDescription& canvasViewDescription, const emojis::EmojiManagers& emojiManagers,
    const SaverSettingsLinesData& saverSettingsLinesData, bool provideRandomSettings) const {
    // Resolved once and handed to both the provider and the canvas, so that the two use the same
    // brand.
    const auto brand =
        gridSaver::brand(emojiManagers, saverSettingsLinesData, provideRandomSettings);
    // Called once, as a second call could draw the other preset and pair its size with the first
    // one's timing.
    const auto made = makeSettings(saverSettingsLinesData, provideRandomSettings);
    auto provider = gridSaver::emojiProvider(emojiManagers, saverSettingsLinesData, brand);
    auto animator = std::make_shared<MatrixAnimator_SlowFlip>(emojiManagers, made.settings,
                                                              made.timing, std::move(provider));
    return gridSaver::matrixCanvas(canvasViewDescription, emojiManagers, code, brand,
                                   gridSaver::pixels(made.emojiHeidth), std::move(animator));
}

} // namespace floxwyn
