/*
 * Describes the two goose savers to the rest of the program: which settings they offer, how stored
 * values become animator settings, and how a canvas is built from them. viewFactory is where it
 * comes together: it picks the brand, takes either a random ready-made setup or the stored one,
 * and hands a new animator to makeGooseCanvas. The texts of the pop-up choices link the settings
 * lines to storedSettings, which parses them back into enum cases. The codes given to the lines
 * must therefore match the ones read there.
 */
#include "saver/savers/goose/GooseSaverDescriptions.hpp"

#include <algorithm>

#include "platform/runtime/Random.hpp"
#include "saver/SaverLog.hpp"
#include "saver/savers/SaverFactoryHelpers.hpp"
#include "saver/savers/goose/GooseCanvasView.hpp"
#include "saver/settings/CommonSaverSettingsLineTypes.hpp"
#include "saver/settings/StoredValuesReader.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"

namespace floxwyn {

namespace {

using Common = CommonSaverSettingsLineTypes;

// The lap count of both savers' races, taken from the race definition's own limit.
constexpr auto maxLaps = tz::RacetrackPosition::RaceDefinition::maxLaps;

// Builds a pop-up line whose values are the raw texts of the cases, each titled by localizing that
// text with the prefix. The default is given as text, so it has to be spelled like one of the raw
// values.
template <class Case, std::size_t N>
SettingsLine popUpLine(const std::string& owner, const std::string& code,
                       const std::array<Case, N>& cases, std::string (*rawValue)(Case),
                       const std::string& titlePrefix, const std::string& defaultValue) {
    // The lambda captures the parameters by reference, so it must run before popUpLine returns.
    return SettingsLine(owner, code, SettingsLineType::popUpButton_StringBacked,
                        [&](SettingsLine& line) {
                            std::vector<std::string> raws;
                            for (const auto c : cases)
                                raws.push_back(rawValue(c));
                            // Sorts by raw text, not by enum order or localized title: the
                            // thinning choices come out as none, regular10, regular2, regular5,
                            // thick, thin.
                            std::sort(raws.begin(), raws.end());
                            for (const auto& raw : raws)
                                line.popUpButton_StringBacked_values.push_back(
                                    {raw, tz::localize(raw, titlePrefix), false});
                            line.popUpButton_StringBacked_defaultValue = defaultValue;
                        });
}

// Shared by both savers, which differ here only in code and animator. The canvas starts at the
// zero point and fills the described size.
CanvasViewRef makeGooseCanvas(const CanvasViewDescription& description, const std::string& code,
                              const emojis::EmojiManagers& managers, emojis::Brand brand,
                              std::shared_ptr<GooseAnimator> animator) {
    return CanvasView::make<GooseCanvasView>(
        plat::CGRect(plat::CGPoint::zero, description.size), description.canvasViewType, code,
        managers, GooseCanvasView::Settings{std::move(brand)}, std::move(animator));
}

} // namespace

namespace bandKind {

// Feeds both the pop-up and from(), so a case missing here can be neither chosen nor read back.
// The array is static because callers get a reference to it.
const std::array<BandKind, 4>& allCases() {
    static const std::array<BandKind, 4> cases{BandKind::snake, BandKind::snakeVertical,
                                               BandKind::spiral, BandKind::spiralCounterClockwise};
    return cases;
}

// The text serves as the pop-up's value and as the key of its title. If one is renamed, settings
// stored under the old text no longer parse and fall back to snake.
std::string rawValue(BandKind kind) {
    switch (kind) {
    case BandKind::snake:
        return "snake";
    case BandKind::snakeVertical:
        return "snakeVertical";
    case BandKind::spiral:
        return "spiral";
    case BandKind::spiralCounterClockwise:
        return "spiralCounterClockwise";
    }
    // Reached only by a value outside the enum. With no default label in the switch, compilers can
    // warn about a forgotten case.
    return {};
}

// Searches the cases by their raw text, so there is no second table to keep in step. The match is
// exact: "Snake" or an empty text gives nullopt, and the caller picks the fallback.
std::optional<BandKind> from(const std::string& raw) {
    for (const auto kind : allCases())
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

// Maps case by case instead of casting, so the two enums may order their cases differently.
TellersFactory::Kind tellersKind(BandKind kind) {
    switch (kind) {
    case BandKind::snake:
        return TellersFactory::Kind::snake;
    case BandKind::snakeVertical:
        return TellersFactory::Kind::snakeVertical;
    case BandKind::spiral:
        return TellersFactory::Kind::spiral;
    case BandKind::spiralCounterClockwise:
        return TellersFactory::Kind::spiralCounterClockwise;
    }
    return TellersFactory::Kind::snake;
}

} // namespace bandKind

namespace thiningCase {

// As with the bands, a new case has to be added here as well as to the switches below, or the
// settings page won't offer it.
const std::array<ThiningCase, 6>& allCases() {
    static const std::array<ThiningCase, 6> cases{ThiningCase::none,     ThiningCase::regular2,
                                                  ThiningCase::regular5, ThiningCase::regular10,
                                                  ThiningCase::thin,     ThiningCase::thick};
    return cases;
}

std::string rawValue(ThiningCase thinning) {
    switch (thinning) {
    case ThiningCase::none:
        return "none";
    case ThiningCase::regular2:
        return "regular2";
    case ThiningCase::regular5:
        return "regular5";
    case ThiningCase::regular10:
        return "regular10";
    case ThiningCase::thin:
        return "thin";
    case ThiningCase::thick:
        return "thick";
    }
    return {};
}

// Gives nullopt for an unknown text; storedSettings then goes without thinning.
std::optional<ThiningCase> from(const std::string& raw) {
    for (const auto thinning : allCases())
        if (rawValue(thinning) == raw)
            return thinning;
    return std::nullopt;
}

ThinLogic thinLogic(ThiningCase thinning) {
    switch (thinning) {
    case ThiningCase::none:
        return ThinLogic::no();
    case ThiningCase::regular2:
        return ThinLogic::regular(2);
    case ThiningCase::regular5:
        return ThinLogic::regular(5);
    case ThiningCase::regular10:
        return ThinLogic::regular(10);
    case ThiningCase::thin:
        return ThinLogic::probability(0.2);
    case ThiningCase::thick:
        return ThinLogic::probability(0.8);
    }
    return ThinLogic::no();
}

} // namespace thiningCase

// The parade.

GooseCanvasView_AllEmojiParade_ScreenSaverDescription::
    GooseCanvasView_AllEmojiParade_ScreenSaverDescription()
    : ScreenSaverDescription(saverCode) {}

// Brand, emoji size and moving speed are common lines built by the shared factory; the other three
// belong to this saver and carry its code as owner.
std::vector<SettingsLine> GooseCanvasView_AllEmojiParade_ScreenSaverDescription::settingsLines(
    const emojis::EmojiManagers& emojiManagers) const {
    std::vector<SettingsLine> lines;
    lines.push_back(Common::factory(Common::brand(), emojiManagers));
    lines.push_back(Common::factory(Common::emojiHeidth(), emojiManagers));
    // The default has to be one of the raw values; it is also the band storedSettings falls back
    // to.
    lines.push_back(popUpLine(code, "bandKind", bandKind::allCases(), &bandKind::rawValue,
                              "AllEmojisParade_BandKind", "snake"));
    lines.push_back(popUpLine(code, "thinning", thiningCase::allCases(), &thiningCase::rawValue,
                              "AllEmojisParade_Thinning", "none"));
    lines.push_back(Common::factory(Common::movingSpeed(), emojiManagers));
    lines.push_back(
        SettingsLine(code, "animateSkinTones", SettingsLineType::checkboxBool,
                     [](SettingsLine& line) { line.checkbox_defaultValues = {false}; }));
    return lines;
}

// The element is dereferenced unchecked, so goodSettings must never be empty.
GooseAnimator_AllEmojiParade::Settings
GooseCanvasView_AllEmojiParade_ScreenSaverDescription::randomSettings() {
    return *plat::randomElement(GooseAnimator_AllEmojiParade::Settings::goodSettings);
}

// Reads each value on its own, so one unreadable text costs only that choice: an unknown size
// becomes original, an unknown thinning none, an unknown band snake.
GooseAnimator_AllEmojiParade::Settings
GooseCanvasView_AllEmojiParade_ScreenSaverDescription::storedSettings(
    const emojis::EmojiManagers& emojiManagers, const SaverSettingsLinesData& data) const {
    const StoredValuesReader values(data, settingsLines(emojiManagers));
    GooseAnimator_AllEmojiParade::Settings s;
    s.emojiHeidth = emojiHeidth::from(data.emojiHeidth()).value_or(EmojiHeidth::original);
    // A longer lap would overflow the race's length.
    s.raceDefinition = {storedIntegerWithin(data.movingSpeed(), "Global_movingSpeed", 1, 10000, 60),
                        maxLaps};
    const auto thinning = thiningCase::from(values.text("thinning"));
    s.thinning = thinning ? thiningCase::thinLogic(*thinning) : ThinLogic::no();
    const auto band = bandKind::from(values.text("bandKind"));
    s.tellersFactoryKind = band ? bandKind::tellersKind(*band) : TellersFactory::Kind::snake;
    // The checkbox knows only on and off; the interval of 3 is fixed here.
    s.skinToneSwitching = values.boolean("animateSkinTones")
                              ? GooseAnimator_AllEmojiParade::Settings::SkinToneSwitching::every(3)
                              : GooseAnimator_AllEmojiParade::Settings::SkinToneSwitching::never();
    // These three have no settings line, so a stored setup gets the same values each time. Random
    // setups don't pass through here and bring their own.
    s.initialPlacementRate = 1.0;
    s.insertionProbability = 1.0;
    s.randomRotation = false;
    return s;
}

// Works on its own copy, so the entries of goodSettings stay as they are.
GooseAnimator_AllEmojiParade::Settings
GooseCanvasView_AllEmojiParade_ScreenSaverDescription::forCanvas(
    GooseAnimator_AllEmojiParade::Settings settings, CanvasViewType canvasViewType) {
    if (canvasViewType == CanvasViewType::screenSaverPreview)
        settings.emojiHeidth = EmojiHeidth::tiny;
    return settings;
}

// The random flag goes to brandFor as well, so it governs the brand and the animator's settings
// alike. forCanvas comes after the choice and thus covers random and stored setups. Each canvas
// gets its own animator, so two canvases never share animation state.
CanvasViewRef GooseCanvasView_AllEmojiParade_ScreenSaverDescription::viewFactory(
    const CanvasViewDescription& canvasViewDescription, const emojis::EmojiManagers& emojiManagers,
    const SaverSettingsLinesData& data, bool provideRandomSettings) const {
    auto brand = brandFor(emojiManagers, data, provideRandomSettings);
    const auto settings =
        forCanvas(provideRandomSettings ? randomSettings() : storedSettings(emojiManagers, data),
                  canvasViewDescription.canvasViewType);
    return makeGooseCanvas(canvasViewDescription, code, emojiManagers, std::move(brand),
                           std::make_shared<GooseAnimator_AllEmojiParade>(settings));
}

// The very simple saver.

GooseCanvasView_VerySimple_ScreenSaverDescription::
    GooseCanvasView_VerySimple_ScreenSaverDescription()
    : ScreenSaverDescription(saverCode) {}

// The codes count, spacing and random are read back under the same names in storedSettings.
std::vector<SettingsLine> GooseCanvasView_VerySimple_ScreenSaverDescription::settingsLines(
    const emojis::EmojiManagers& emojiManagers) const {
    return {
        Common::factory(Common::brand(), emojiManagers),
        SettingsLine(code, "count", SettingsLineType::slider_ArrayIntBacked,
                     [](SettingsLine& line) {
                         // Offers 1 to 10, each number paired with its own digits as text,
                         // starting at 3.
                         for (std::int64_t n = 1; n <= 10; ++n)
                             line.intArrayBacked_values.push_back({n, std::to_string(n)});
                         line.intArrayBacked_defaultValue = 3;
                     }),
        SettingsLine(code, "spacing", SettingsLineType::slider_Double,
                     [](SettingsLine& line) {
                         // The spacing runs from 0.1 to 1.0, so the page never offers a factor of
                         // zero.
                         line.slider_Double_minValue = 0.1;
                         line.slider_Double_maxValue = 1.0;
                         line.slider_Double_defaultValue = 0.6;
                     }),
        SettingsLine(code, "random", SettingsLineType::checkboxBool,
                     [](SettingsLine& line) { line.checkbox_defaultValues = {true}; }),
        Common::factory(Common::timerIntervalInTicks(std::nullopt, 600), emojiManagers),
    };
}

// As in the parade, goodSettings must hold at least one entry.
GooseAnimator_VerySimple::Settings
GooseCanvasView_VerySimple_ScreenSaverDescription::randomSettings() {
    return *plat::randomElement(GooseAnimator_VerySimple::Settings::goodSettings);
}

// The timer interval takes the place in the race definition that the moving speed has in the
// parade. The slider delivers a double, which is narrowed to float for the spacing factor.
GooseAnimator_VerySimple::Settings
GooseCanvasView_VerySimple_ScreenSaverDescription::storedSettings(
    const emojis::EmojiManagers& emojiManagers, const SaverSettingsLinesData& data) const {
    const StoredValuesReader values(data, settingsLines(emojiManagers));
    GooseAnimator_VerySimple::Settings s;
    s.simultaneousCount = values.integerElement("count");
    s.spacingFactor = static_cast<float>(values.real("spacing"));
    s.random = values.boolean("random");
    s.raceDefinition = {
        storedIntegerWithin(data.timerIntervalInTicks(), "Global_timerIntervalInTicks", 1, 600, 1),
        maxLaps};
    return s;
}

// Unlike the parade, nothing is adjusted for the preview: it runs with the same settings as the
// full screen.
CanvasViewRef GooseCanvasView_VerySimple_ScreenSaverDescription::viewFactory(
    const CanvasViewDescription& canvasViewDescription, const emojis::EmojiManagers& emojiManagers,
    const SaverSettingsLinesData& data, bool provideRandomSettings) const {
    auto brand = brandFor(emojiManagers, data, provideRandomSettings);
    const auto settings =
        provideRandomSettings ? randomSettings() : storedSettings(emojiManagers, data);
    return makeGooseCanvas(canvasViewDescription, code, emojiManagers, std::move(brand),
                           std::make_shared<GooseAnimator_VerySimple>(settings));
}

// Registers one description per saver; no canvas or animator exists until viewFactory is called,
// and one description can serve many canvases.
void registerGooseSavers(Repertory& repertory) {
    repertory.registerWithDescription(
        std::make_shared<GooseCanvasView_AllEmojiParade_ScreenSaverDescription>());
    repertory.registerWithDescription(
        std::make_shared<GooseCanvasView_VerySimple_ScreenSaverDescription>());
}

} // namespace floxwyn
