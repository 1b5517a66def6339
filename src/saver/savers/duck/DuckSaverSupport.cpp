/*
 * Shared steps behind the duck savers' view factories and settings pages. The template
 * makeDuckSaverView picks the brand, the animator and the transmitter settings in that order, then
 * passes them through duckCanvasSettings into makeDuckCanvas, which moves settings and animator
 * into the new view. Nothing is kept here between calls.
 */
#include "saver/savers/duck/DuckSaverSupport.hpp"

#include "saver/savers/SaverFactoryHelpers.hpp"
#include "saver/savers/duck/DuckCanvasView.hpp"
#include "saver/settings/CommonSaverSettingsLineTypes.hpp"

namespace floxwyn {

std::vector<SettingsLine> duckCommonLines(const emojis::EmojiManagers& emojiManagers,
                                          bool withEmojiProgressInterval) {
    using Common = CommonSaverSettingsLineTypes;
    std::vector<SettingsLine> lines{
        Common::factory(Common::brand(), emojiManagers),
        Common::factory(Common::emojiBags(), emojiManagers),
        Common::factory(Common::setProgressInterval(), emojiManagers),
    };
    // Appended last, so the three lines above keep their positions whether or not it is asked for.
    if (withEmojiProgressInterval)
        lines.push_back(Common::factory(Common::emojiProgressInterval(), emojiManagers));
    return lines;
}

DuckCanvasViewSettings duckCanvasSettings(emojis::Brand brand, const SaverSettingsLinesData& data,
                                          std::optional<TransmitterSettings> transmitterSettings) {
    // The bag codes come from the stored data even when makeDuckSaverView was asked for random
    // settings.
    return DuckCanvasViewSettings{std::move(brand), storedBagCodes(data),
                                  std::move(transmitterSettings)};
}

CanvasViewRef makeDuckCanvas(const CanvasViewDescription& canvasViewDescription,
                             const std::string& saverCode,
                             const emojis::EmojiManagers& emojiManagers,
                             DuckCanvasViewSettings settings,
                             std::shared_ptr<DuckAnimator> animator) {
    return CanvasView::make<DuckCanvasView>(
        plat::CGRect(plat::CGPoint::zero, canvasViewDescription.size),
        canvasViewDescription.canvasViewType, saverCode, emojiManagers, std::move(settings),
        std::move(animator));
}

TransmitterSettings presetTransmitterSettings(EmojiProgressInterval emojiProgressInterval) {
    // The period counts frames: 3600 at 60 frames a second is one minute.
    return TransmitterSettings{3600, emojiProgressInterval};
}

} // namespace floxwyn
