/*
 * Builds the settings page behind the Random choice from a one-time extract of the other savers'
 * descriptions. The constructor filters and sorts their codes; each settingsLines call then joins
 * those codes, the brands of the emoji managers and two fixed tables of integer choices into five
 * lines. A line's owner decides whose setting it is: the brands line belongs to Random itself,
 * while the candidates, the change interval and the display mode are owned by GlobalSettingsOwner.
 */
#include "saver/canvas/ScreenSaverDescription_Random.hpp"

#include "platform/foundation/ProcessInfo.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextServices.hpp"
#include "platform/runtime/Unicode.hpp"
#include "saver/SaverIdentity.hpp"
#include "saver/canvas/Repertory.hpp"
#include "saver/settings/CommonSaverSettingsLineTypes.hpp"
#include "tolvane/system/ProcessInfoTolvane.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace floxwyn {

namespace {

// Only the excludedFromRandom bit is tested: raw options 1 (hidden from the pop-up) still yield a
// candidate, raw options 2 or 3 do not. Duplicate codes are kept.
std::vector<std::string>
candidateCodes(const std::vector<ScreenSaverDescriptionRef>& descriptions) {
    std::vector<std::string> codes;
    for (const auto& description : descriptions)
        if (!description->options.contains(ScreenSaverDescription::Options::excludedFromRandom))
            codes.push_back(description->code);
    // Sorts by the code itself, so this order does not change with the language; the order by
    // displayed name is made separately in candidatesLine.
    std::stable_sort(codes.begin(), codes.end(), [](const std::string& a, const std::string& b) {
        return plat::unicode::canonicalCompare(a, b) == std::strong_ordering::less;
    });
    return codes;
}

// A switch without a value counts as off.
bool developerSwitchIsOn() {
    return tz::environmentCaseInsensitive_bool(plat::ProcessInfo::processInfo(),
                                               RandomDeveloperSwitch)
        .value_or(false);
}

// Each entry pairs the code, which identifies the saver, with a localized name that is only shown.
SettingsLine candidatesLine(const std::vector<std::string>& codes) {
    return SettingsLine(
        std::string(GlobalSettingsOwner), "randomSaverCodes", SettingsLineType::multiSelect,
        [&](SettingsLine& line) {
            std::vector<std::pair<std::string, std::string>> named;
            for (const auto& code : codes)
                named.emplace_back(code, tz::localize(code, std::string("SaverName")));
            // The names must be resolved before this sort, because the order follows the current
            // language. Sorting pairs keeps each code beside its name.
            std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
                return plat::text::localizedCompare(a.second, b.second) ==
                       plat::ComparisonResult::orderedAscending;
            });
            for (const auto& [code, name] : named) {
                line.multiSelect_entries.emplace_back(code, false, plat::NSAttributedString(name),
                                                      false);
                // Every candidate is also a default value, so the default selection is the whole
                // list.
                line.multiSelect_defaultValues.push_back(code);
            }
            line.height = 100;
        });
}

// Brand names serve both as identifiers and as titles, without localization.
SettingsLine brandsLine(const emojis::EmojiManagers& emojiManagers) {
    return SettingsLine(std::string(RandomSaverCode), "brands", SettingsLineType::multiSelect,
                        [&](SettingsLine& line) {
                            line.height = 100;
                            // Without this manager the line still exists with its height, but has
                            // no entries and no defaults.
                            if (!emojiManagers.tm)
                                return;
                            // A local list is sorted here, so the manager's own order is left
                            // alone.
                            auto brands = emojiManagers.tm->brands();
                            std::stable_sort(brands.begin(), brands.end());
                            for (const auto& brand : brands) {
                                line.multiSelect_entries.emplace_back(
                                    brand.name(), false, plat::NSAttributedString(brand.name()),
                                    false);
                                line.multiSelect_defaultValues.push_back(brand.name());
                            }
                        });
}

// The values count sixtieths of a second: a minute is 60 * 60 = 3600 and three hours are 648000.
// Zero stands for no change at all.
SettingsLine changeIntervalLine() {
    return SettingsLine(std::string(GlobalSettingsOwner), "effectChangeInterval",
                        SettingsLineType::popUpButton_IntBacked, [](SettingsLine& line) {
                            const std::string prefix = "TimerIntervalEnum";
                            const std::vector<std::pair<std::int64_t, std::string_view>> table{
                                {0, "Never"},
                                {3600, "Every minute"},
                                {18000, "Every five minutes"},
                                {36000, "Every ten minutes"},
                                {72000, "Every twenty minutes"},
                                {216000, "Every hour"},
                                {648000, "Every three hours"},
                            };
                            for (const auto& [value, title] : table)
                                line.popUpButton_IntBacked_values.push_back(
                                    {value, tz::localize(title, prefix), false});
                            // Inserting at position 1 keeps the values ascending: 180, which is
                            // three seconds, lands between 0 and 3600. The table must be copied
                            // first, since begin() + 1 needs an existing entry.
                            if (developerSwitchIsOn())
                                line.popUpButton_IntBacked_values.insert(
                                    line.popUpButton_IntBacked_values.begin() + 1,
                                    {180,
                                     std::string(RandomDeveloperMarker) + " - " +
                                         tz::localize("Every three seconds", prefix),
                                     false});
                            // 36000 is 10 * 3600, ten minutes; the default has to stay one of the
                            // values listed above.
                            line.popUpButton_IntBacked_defaultValue = 36000;
                        });
}

SettingsLine displayModeLine() {
    return SettingsLine(std::string(GlobalSettingsOwner), "multipleDisplayMode",
                        SettingsLineType::popUpButton_IntBacked, [](SettingsLine& line) {
                            const std::string prefix = "MultipleDisplayMode";
                            line.popUpButton_IntBacked_values = {
                                {0, tz::localize("MainOnly", prefix), false},
                                {1, tz::localize("AllSame", prefix), false},
                                {2, tz::localize("AllDifferent", prefix), false},
                            };
                            line.popUpButton_IntBacked_defaultValue = 0;
                        });
}

} // namespace

// Random carries the exclusion itself, so it cannot become its own candidate. The descriptions are
// read only here; later changes to the list do not reach codes.
ScreenSaverDescription_Random::ScreenSaverDescription_Random(
    const std::vector<ScreenSaverDescriptionRef>& descriptions)
    : ScreenSaverDescription(std::string(RandomSaverCode), Options::excludedFromRandom)
    , codes(candidateCodes(descriptions)) {}

std::vector<SettingsLine>
ScreenSaverDescription_Random::settingsLines(const emojis::EmojiManagers& emojiManagers) const {
    SettingsLine bags = CommonSaverSettingsLineTypes::factory(
        CommonSaverSettingsLineTypes::emojiBags(), emojiManagers);
    bags.height = 150;
    // The order in the braces is the order of the lines in the returned vector.
    return {std::move(bags), candidatesLine(codes), brandsLine(emojiManagers), changeIntervalLine(),
            displayModeLine()};
}

CanvasViewRef ScreenSaverDescription_Random::viewFactory(const CanvasViewDescription&,
                                                         const emojis::EmojiManagers&,
                                                         const SaverSettingsLinesData&,
                                                         bool) const {
    plat::fatalError("Can not be instanciated, RandomSaver is only used in settings");
}

} // namespace floxwyn
