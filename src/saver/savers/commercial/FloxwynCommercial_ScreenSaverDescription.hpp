#pragma once
// The commercial, "FloxwynCommercial": the product's name artwork, a small heart and the web
// address written in emoji by its own render script. It is not offered on the Random page.

#include <string_view>
#include <vector>

#include "saver/canvas/ScreenSaverDescription.hpp"
#include "tolvane/values/Matrix.hpp"
#include "tolvane/values/MatrixSize.hpp"

namespace floxwyn {

inline constexpr std::string_view CommercialSaverCode = "FloxwynCommercial";

class FloxwynCommercial_ScreenSaverDescription final : public ScreenSaverDescription {
public:
    FloxwynCommercial_ScreenSaverDescription();

    // The artworks "Floxwyn" and "HeartSmall" and the web address in "basefontbold"; a missing
    // one stops the program.
    static std::vector<tz::Matrix<bool>> bitmapPool(const emojis::EmojiManagers& emojiManagers);
    // Room for the whole pool stacked one blank row apart, and ten columns more than the
    // widest of it.
    static tz::MatrixSize minimumGrid(const std::vector<tz::Matrix<bool>>& pool);

    std::vector<SettingsLine>
    settingsLines(const emojis::EmojiManagers& emojiManagers) const override;
    using ScreenSaverDescription::viewFactory;
    CanvasViewRef viewFactory(const CanvasViewDescription& canvasViewDescription,
                              const emojis::EmojiManagers& emojiManagers,
                              const SaverSettingsLinesData& saverSettingsLinesData,
                              bool provideRandomSettings) const override;
};

} // namespace floxwyn
