/*
 * Builds the drama saver's view from either the stored settings or a random preset. viewFactory
 * asks makeSettings for the dramas, the animator's settings and the emoji size, then moves the
 * dramas into the animator and gives that to the matrix canvas. On both paths the chosen dramas
 * pass through playable and then orFallback, because the animator stops the program on a drama
 * with nothing to show and needs a list that isn't empty. The line codes in settingsLines are the
 * keys makeSettings reads back, so both must change together.
 */
#include "saver/savers/drama/MatrixAnimator_Drama_ScreenSaverDescription.hpp"

#include "saver/SaverLog.hpp"
#include "saver/savers/grid/GridSaverFactory.hpp"
#include "saver/settings/CommonSaverSettingsLineTypes.hpp"

namespace floxwyn {
namespace {

using Self = MatrixAnimator_Drama_ScreenSaverDescription;

// Built at the first call, so it doesn't depend on the order in which statics of different files
// are initialized.
plat::Logger& log() {
    static plat::Logger logger = saverLogger("Drama");
    return logger;
}

// A drama with nothing to show would run its moves for ever.
std::vector<emojis::EmojiDrama> playable(std::vector<emojis::EmojiDrama> dramas) {
    std::erase_if(dramas, [](const emojis::EmojiDrama& drama) {
        if (drama.countEmojiActors() > 0)
            return false;
        log().error("The drama %{public}s has no emoji actor and is left out",
                    loggableValue(drama.code.rawValue, 100).c_str());
        return true;
    });
    return dramas;
}

// Prefers the given dramas, then the playable part of the catalogue, then the signature drama. The
// last is not filtered here, so it must hold an emoji actor itself. firstOnly matters only when
// the catalogue is used.
std::vector<emojis::EmojiDrama> orFallback(std::vector<emojis::EmojiDrama> dramas,
                                           const emojis::EmojiDramaManager& dramaManager,
                                           bool firstOnly) {
    if (!dramas.empty())
        return dramas;
    auto all = playable(dramaManager.all());
    if (!all.empty()) {
        // The list has at least one entry here, so begin() + 1 is valid; with exactly one entry
        // nothing is erased.
        if (firstOnly)
            all.erase(all.begin() + 1, all.end());
        return all;
    }
    log().error("No playable drama in the catalogue: playing %{public}s",
                emojis::signatureDrama().code.rawValue.c_str());
    return {emojis::signatureDrama()};
}

// Limits from below only: 0 or -5 becomes 1, while 600 passes unchanged.
std::int64_t atLeastOne(std::int64_t value, const char* code) {
    if (value >= 1)
        return value;
    log().error("%{public}s of %lld is raised to 1", code, static_cast<long long>(value));
    return 1;
}

} // namespace

Self::MatrixAnimator_Drama_ScreenSaverDescription()
    : ScreenSaverDescription(std::string(DramaSaverCode), Options()) {}

std::vector<SettingsLine> Self::settingsLines(const emojis::EmojiManagers& emojiManagers) const {
    using Common = CommonSaverSettingsLineTypes;
    std::vector<SettingsLine> lines;
    // The inner lambda refers to max and dflt of this call, so it must have run by the time
    // intSlider returns.
    const auto intSlider = [&](const char* lineCode, std::int64_t max, std::int64_t dflt) {
        lines.emplace_back(code, lineCode, SettingsLineType::slider_Int, [&](SettingsLine& line) {
            line.slider_Int_minValue = 1;
            line.slider_Int_maxValue = max;
            line.slider_Int_defaultValue = dflt;
        });
    };
    // The defaults 60 and 10 equal those in MatrixAnimator_Drama::Settings, and the sliders'
    // minimum of 1 is the bound that atLeastOne enforces on stored values.
    intSlider("addRate", 600, 60);
    intSlider("maximumSimultaneously", 250, 10);
    lines.emplace_back(code, "synchronous", SettingsLineType::checkboxBool,
                       [](SettingsLine& line) { line.checkbox_defaultValues = {false}; });
    lines.push_back(Common::factory(Common::brand(), emojiManagers));
    lines.push_back(Common::factory(Common::emojiHeidth(), emojiManagers));
    lines.push_back(Common::factory(Common::emojiDramas(), emojiManagers));
    return lines;
}

Self::Made Self::makeSettings(const emojis::EmojiDramaManager& dramaManager,
                              const SaverSettingsLinesData& data, bool provideRandomSettings) {
    if (provideRandomSettings) {
        // Drawn once and kept, so that the codes, the add rate and the emoji size below belong to
        // the same preset.
        const bool first = gridSaver::drawsFirstRandomPreset();
        static const std::vector<std::string> firstCodes{
            "bomb",        "cats",    "earth", "grrrr", "happy",         "magic",  "mailbox",
            "moon_phases", "speaker", "spock", "suits", "three_monkeys", "thunder"};
        static const std::vector<std::string> otherCodes{
            "animalrow",   "falling_stars", "roaming_counterclockwise", "roaming", "savanna",
            "right_snail", "snake"};
        auto dramas =
            orFallback(playable(dramaManager[first ? firstCodes : otherCodes]), dramaManager, true);
        // Settings is filled by position: at most 100 dramas at once, an addRate of 10 or 2, not
        // synchronous. Swapping the two integers would still compile.
        return {std::move(dramas),
                {100, first ? 10 : 2, false},
                first ? EmojiHeidth::original : EmojiHeidth::smaller};
    }
    // A code for which the manager has no drama is skipped without a log entry. If nothing is
    // left, orFallback supplies the whole playable catalogue, since firstOnly is false here.
    std::vector<emojis::EmojiDrama> selected;
    for (const auto& dramaCode : data.emojiDramaCodes())
        if (auto drama = dramaManager[emojis::EmojiDramaCode(dramaCode)])
            selected.push_back(std::move(*drama));
    auto dramas = orFallback(playable(std::move(selected)), dramaManager, false);
    return {std::move(dramas),
            {atLeastOne(data.fint("maximumSimultaneously"), "maximumSimultaneously"),
             atLeastOne(data.fint("addRate"), "addRate"), data.fbool("synchronous")},
            gridSaver::storedEmojiHeidth(data)};
}

CanvasViewRef Self::viewFactory(const CanvasViewDescription& canvasViewDescription,
                                const emojis::EmojiManagers& emojiManagers,
                                const SaverSettingsLinesData& saverSettingsLinesData,
                                bool provideRandomSettings) const {
    // Must come before makeSettings, whose argument dereferences dm.
    plat::precondition(emojiManagers.dm != nullptr, "the drama saver needs the drama manager");
    const auto brand =
        gridSaver::brand(emojiManagers, saverSettingsLinesData, provideRandomSettings);
    auto made = makeSettings(*emojiManagers.dm, saverSettingsLinesData, provideRandomSettings);
    auto animator = std::make_shared<MatrixAnimator_Drama>(emojiManagers, std::move(made.dramas),
                                                           made.settings);
    return gridSaver::matrixCanvas(canvasViewDescription, emojiManagers, code, brand,
                                   gridSaver::pixels(made.emojiHeidth), std::move(animator));
}

} // namespace floxwyn
