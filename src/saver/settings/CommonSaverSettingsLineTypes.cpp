#include "saver/settings/CommonSaverSettingsLineTypes.hpp"

#include "platform/log/Logger.hpp"
#include "platform/runtime/Fatal.hpp"
#include "saver/SaverIdentity.hpp"
#include "saver/SaverLog.hpp"
#include "saver/settings/EmojiHeidth.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace floxwyn {

namespace {

using IntEntry = std::pair<std::int64_t, std::string_view>;

const plat::Logger& commonLinesLogger() {
    static const plat::Logger logger = saverLogger("CommonSettingsLines");
    return logger;
}

void logMissingManager(std::string_view manager, std::string_view lineCode) {
    commonLinesLogger().info("No %{public}s manager yet: the line %{public}s offers no entries",
                             manager, lineCode);
}

const std::vector<IntEntry>& timerTable() {
    static const std::vector<IntEntry> table{
        {1, "60 FPS"},
        {2, "30 FPS"},
        {3, "20 FPS"},
        {4, "15 FPS"},
        {6, "10 FPS"},
        {10, "6 FPS"},
        {12, "5 FPS"},
        {15, "4 FPS"},
        {20, "3 FPS"},
        {30, "2 FPS"},
        {60, "1 FPS - Every second"},
        {120, "Every two seconds"},
        {180, "Every three seconds"},
        {300, "Every five seconds"},
        {600, "Every ten seconds"},
        {3600, "Every minute"},
    };
    return table;
}

const std::vector<IntEntry>& setProgressTable() {
    static const std::vector<IntEntry> table{
        {60, "Every second"},
        {120, "Every two seconds"},
        {180, "Every three seconds"},
        {300, "Every five seconds"},
        {600, "Every ten seconds"},
        {1200, "Every twenty seconds"},
        {1800, "Every thirty seconds"},
        {3600, "Every minute"},
        {18000, "Every five minutes"},
        {36000, "Every ten minutes"},
        {72000, "Every twenty minutes"},
        {216000, "Every hour"},
    };
    return table;
}

const std::vector<IntEntry>& haltTable() {
    static const std::vector<IntEntry> table{
        {30, "Half a second"}, {60, "One second"},   {120, "Two seconds"},
        {300, "Five seconds"}, {600, "Ten seconds"}, {1800, "Thirty seconds"},
        {3600, "One minute"},
    };
    return table;
}

const std::vector<IntEntry>& movingSpeedTable() {
    static const std::vector<IntEntry> table{
        {1, "60 FPS"},
        {2, "30 FPS"},
        {10, "6 FPS"},
        {30, "2 FPS - Half a second"},
        {60, "One second"},
        {120, "Two seconds"},
        {300, "Five seconds"},
        {600, "Ten seconds"},
        {1800, "Thirty seconds"},
        {3600, "One minute"},
    };
    return table;
}

std::vector<PopUpButtonElement<std::int64_t>> popUpEntries(const std::vector<IntEntry>& table,
                                                           std::string_view prefix) {
    std::vector<PopUpButtonElement<std::int64_t>> entries;
    entries.reserve(table.size());
    for (const auto& [value, title] : table)
        entries.push_back({value, tz::localize(title, std::string(prefix)), false});
    return entries;
}

std::vector<SliderElement<std::int64_t>> emojiProgressElements() {
    const std::string prefix = "EmojiProgressInterval";
    return {
        {-1000, tz::localize("NULL", prefix)},
        {-2000, tz::localize("MIN", prefix)},
        {30, "0.5s"},
        {60, "1s"},
        {300, "5s"},
        {600, "10s"},
        {3600, "60s"},
        {36000, "600s"},
        {std::numeric_limits<std::int64_t>::max(), tz::localize("OFF", prefix)},
    };
}

} // namespace

SettingsLine CommonSaverSettingsLineTypes::factory(const CommonSaverSettingsLineTypes& kind,
                                                   const emojis::EmojiManagers& emojiManagers) {
    const std::string owner(GlobalSettingsOwner);
    switch (kind.kind) {
    case Kind::timerIntervalInTicks:
        return SettingsLine(owner, "timerIntervalInTicks", SettingsLineType::popUpButton_IntBacked,
                            [&](SettingsLine& line) {
                                auto entries = popUpEntries(timerTable(), "TimerIntervalEnum");
                                std::erase_if(entries, [&](const auto& entry) {
                                    return (kind.min && entry.value < *kind.min) ||
                                           (kind.max && entry.value > *kind.max);
                                });
                                line.popUpButton_IntBacked_values = std::move(entries);
                                // Stays 1 even when the bounds filter that entry out.
                                line.popUpButton_IntBacked_defaultValue = 1;
                            });
    case Kind::brand:
        return SettingsLine(
            owner, "brandName", SettingsLineType::popUpButton_StringBacked,
            [&](SettingsLine& line) {
                const auto& tm = emojiManagers.tm;
                if (!tm)
                    return;
                // Only the brands it can draw, in the order of all brands.
                const auto& drawable = tm->brands();
                for (const auto& brand : tm->brands_all())
                    if (std::find(drawable.begin(), drawable.end(), brand) != drawable.end())
                        line.popUpButton_StringBacked_values.push_back(
                            {brand.name(), brand.name(), false});
                line.popUpButton_StringBacked_defaultValue = tm->brand_goodDefault().name();
            });
    case Kind::emojiHeidth:
        return SettingsLine(owner, "emojiHeidth", SettingsLineType::popUpButton_StringBacked,
                            [](SettingsLine& line) {
                                for (EmojiHeidth heidth : emojiHeidth::allCases()) {
                                    const std::string value =
                                        std::to_string(emojiHeidth::nominalHeight(heidth));
                                    line.popUpButton_StringBacked_values.push_back(
                                        {value, value + " Pixels", false});
                                }
                                line.popUpButton_StringBacked_defaultValue = "160";
                            });
    case Kind::font:
        logMissingManager("font", "font");
        return SettingsLine(owner, "font", SettingsLineType::popUpButton_StringBacked);
    case Kind::emojiBags:
        logMissingManager("bag", "emojiBags");
        return SettingsLine(owner, "emojiBags", SettingsLineType::multiSelect,
                            [](SettingsLine& line) { line.height = 200; });
    case Kind::emojiBagsThickness:
        return SettingsLine(owner, "emojiBagsThickness", SettingsLineType::slider_Int,
                            [](SettingsLine& line) {
                                line.slider_Int_minValue = 1;
                                line.slider_Int_maxValue = 100;
                                line.slider_Int_defaultValue = 1;
                            });
    case Kind::emojiDramas:
        logMissingManager("drama", "emojiActors");
        return SettingsLine(owner, "emojiActors", SettingsLineType::multiSelect,
                            [](SettingsLine& line) { line.height = 200; });
    case Kind::setProgressInterval:
        return SettingsLine(owner, "setProgressInterval", SettingsLineType::popUpButton_IntBacked,
                            [](SettingsLine& line) {
                                line.popUpButton_IntBacked_values =
                                    popUpEntries(setProgressTable(), "TimerIntervalEnum");
                                line.popUpButton_IntBacked_defaultValue = 3600;
                            });
    case Kind::emojiProgressInterval:
        return SettingsLine(owner, "emojiProgressInterval", SettingsLineType::slider_ArrayIntBacked,
                            [](SettingsLine& line) {
                                line.intArrayBacked_values = emojiProgressElements();
                                line.intArrayBacked_defaultValue = 60;
                            });
    case Kind::presentationHaltTuration:
        return SettingsLine(owner, "presentationHaltTuration",
                            SettingsLineType::popUpButton_IntBacked, [](SettingsLine& line) {
                                line.popUpButton_IntBacked_values =
                                    popUpEntries(haltTable(), "HaltInterval");
                                line.popUpButton_IntBacked_defaultValue = 120;
                            });
    case Kind::movingSpeed:
        return SettingsLine(
            owner, "movingSpeed", SettingsLineType::popUpButton_IntBacked, [](SettingsLine& line) {
                line.popUpButton_IntBacked_values = popUpEntries(movingSpeedTable(), "MovingSpeed");
                line.popUpButton_IntBacked_defaultValue = 60;
            });
    }
    plat::fatalError("unknown common settings line");
}

} // namespace floxwyn
