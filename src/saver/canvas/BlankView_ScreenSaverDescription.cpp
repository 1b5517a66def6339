/*
 * Describes the blank saver: its code and options, a settings list with just the brand line, and a
 * factory for its canvas. The factory derives its geometry from the requested size alone and
 * ignores the settings data it is handed.
 */
#include "saver/canvas/BlankView_ScreenSaverDescription.hpp"

#include "platform/graphics/NSEdgeInsets.hpp"
#include "saver/canvas/BlankCanvasView.hpp"
#include "saver/settings/CommonSaverSettingsLineTypes.hpp"
#include "tolvane/graphics/GeometryTolvane.hpp"

namespace floxwyn {

BlankView_ScreenSaverDescription::BlankView_ScreenSaverDescription()
    : ScreenSaverDescription(std::string(BlankSaverCode),
                             {Options::hiddenFromSaverChoice, Options::excludedFromRandom}) {}

std::vector<SettingsLine>
BlankView_ScreenSaverDescription::settingsLines(const emojis::EmojiManagers& emojiManagers) const {
    return {CommonSaverSettingsLineTypes::factory(CommonSaverSettingsLineTypes::brand(),
                                                  emojiManagers)};
}

CanvasViewRef
BlankView_ScreenSaverDescription::viewFactory(const CanvasViewDescription& canvasViewDescription,
                                              const emojis::EmojiManagers& emojiManagers,
                                              const SaverSettingsLinesData&, bool) const {
    const plat::CGRect rect = tz::rectWithZeroOrigin(canvasViewDescription.size);
    // A third is cut off on every side, which leaves the middle ninth of the area for the
    // animation view: 1200 by 900 gives insets of 400 and 300 and a view of 400 by 300.
    const double thirdOfWidth = rect.size.width / 3;
    const double thirdOfHeight = rect.size.height / 3;
    const plat::NSEdgeInsets insets{thirdOfHeight, thirdOfWidth, thirdOfHeight, thirdOfWidth};
    auto animationView = std::make_shared<plat::NSView>(tz::insetting(rect, insets));
    return CanvasView::make<BlankCanvasView>(rect, canvasViewDescription.canvasViewType, code,
                                             emojiManagers, animationView);
}

} // namespace floxwyn
