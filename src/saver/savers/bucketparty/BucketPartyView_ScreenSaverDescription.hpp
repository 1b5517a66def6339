#pragma once
// The physics saver's description: its settings lines, its view factory and the settings
// drawn for the Random saver; and the settings page's choices, which add "random" to the
// scene's rain styles and wall layouts.

#include <optional>
#include <string_view>
#include <vector>

#include "saver/canvas/ScreenSaverDescription.hpp"
#include "saver/savers/bucketparty/BucketPartyScene.hpp"

namespace floxwyn {

inline constexpr std::string_view BucketPartySaverCode = "BucketParty";

namespace UiSettings {

enum class RainStyle { leftToRight, rightToLeft, kitt, anywhere, random };
enum class PlatformConfiguration { bucket, platform, layeredPlatforms, random };

std::vector<RainStyle> allRainStyles();
std::vector<PlatformConfiguration> allPlatformConfigurations();
std::string_view rawValue(RainStyle value);
std::string_view rawValue(PlatformConfiguration value);
std::optional<RainStyle> rainStyleFromRaw(std::string_view raw);
std::optional<PlatformConfiguration> platformConfigurationFromRaw(std::string_view raw);
// The scene's case of the same name; random draws one of the concrete ones.
BucketPartyScene::Settings::RainStyle rs(RainStyle value);
BucketPartyScene::Settings::PlatformConfiguration pc(PlatformConfiguration value);

} // namespace UiSettings

class BucketPartyView_ScreenSaverDescription final : public ScreenSaverDescription {
public:
    BucketPartyView_ScreenSaverDescription();

    std::vector<SettingsLine>
    settingsLines(const emojis::EmojiManagers& emojiManagers) const override;
    using ScreenSaverDescription::viewFactory;
    CanvasViewRef viewFactory(const CanvasViewDescription& canvasViewDescription,
                              const emojis::EmojiManagers& emojiManagers,
                              const SaverSettingsLinesData& saverSettingsLinesData,
                              bool provideRandomSettings) const override;

    // The settings record the factory builds; for tests.
    static BucketPartyScene::Settings storedSettings(std::vector<emojis::EmojiSack> sacks,
                                                     const SaverSettingsLinesData& data);
    static BucketPartyScene::Settings presetSettings(std::vector<emojis::EmojiSack> sacks,
                                                     int preset);
};

} // namespace floxwyn
