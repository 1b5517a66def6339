/*
 * The common base of saver descriptions: it holds a code and options and turns the two ways of
 * asking for a view into one. settingsLines and the viewFactory that takes a CanvasViewDescription
 * have no usable body here and stop the program, so a concrete saver has to override them before
 * they are called.
 */
#include "saver/canvas/ScreenSaverDescription.hpp"

#include "platform/runtime/Fatal.hpp"

namespace floxwyn {

ScreenSaverDescription::ScreenSaverDescription(std::string code)
    : ScreenSaverDescription(std::move(code), Options()) {}

ScreenSaverDescription::ScreenSaverDescription(std::string code, Options options)
    : code(std::move(code))
    , options(options) {}

std::vector<SettingsLine>
ScreenSaverDescription::settingsLines(const emojis::EmojiManagers&) const {
    plat::fatalError("abstract method called");
}

// Packs size, scale and type into one value and forwards, so a saver that overrides the other
// overload serves both.
CanvasViewRef ScreenSaverDescription::viewFactory(
    const plat::CGSize& size, double scale, CanvasViewType canvasViewType,
    const emojis::EmojiManagers& emojiManagers,
    const SaverSettingsLinesData& saverSettingsLinesData, bool provideRandomSettings) const {
    return viewFactory(CanvasViewDescription{size, scale, canvasViewType}, emojiManagers,
                       saverSettingsLinesData, provideRandomSettings);
}

CanvasViewRef ScreenSaverDescription::viewFactory(const CanvasViewDescription&,
                                                  const emojis::EmojiManagers&,
                                                  const SaverSettingsLinesData&, bool) const {
    plat::fatalError("abstract method called");
}

// The options appear as their raw number.
std::string ScreenSaverDescription::desc() const {
    return "ScreenSaverDescription(" + code + ", options: " + std::to_string(options.rawValue) +
           ")";
}

} // namespace floxwyn
