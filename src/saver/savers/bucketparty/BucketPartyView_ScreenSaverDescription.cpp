/*
 * Describes the saver's settings sheet and turns what was stored, or a random preset, into a
 * running view. viewFactory() settles the brand first, then collects the sacks for it, fills the
 * scene settings through storedSettings() or presetSettings(), and hands everything to
 * BucketPartyView::build(). The sheet's choices have an extra random case that the scene does not
 * know, so rs() and pc() replace it with a real one on the way. The codes and ranges in
 * settingsLines() are repeated in storedSettings(), and the two must be changed together.
 */
#include "saver/savers/bucketparty/BucketPartyView_ScreenSaverDescription.hpp"

#include <algorithm>

#include "platform/runtime/Random.hpp"
#include "saver/canvas/CanvasView.hpp"
#include "saver/savers/bucketparty/BucketPartyView.hpp"
#include "saver/settings/CommonSaverSettingsLineTypes.hpp"
#include "tolvane/graphics/GeometryTolvane.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"

namespace floxwyn {

namespace UiSettings {

using SceneRainStyle = BucketPartyScene::Settings::RainStyle;
using ScenePlatformConfiguration = BucketPartyScene::Settings::PlatformConfiguration;

// Feeds both the pop-up and rainStyleFromRaw(), in this order. A new case left out here could be
// neither chosen nor read back from a stored value.
std::vector<RainStyle> allRainStyles() {
    return {RainStyle::leftToRight, RainStyle::rightToLeft, RainStyle::kitt, RainStyle::anywhere,
            RainStyle::random};
}

std::vector<PlatformConfiguration> allPlatformConfigurations() {
    return {PlatformConfiguration::bucket, PlatformConfiguration::platform,
            PlatformConfiguration::layeredPlatforms, PlatformConfiguration::random};
}

// These strings are what the pop-up offers as values and what stored settings are matched against.
// Renaming one makes values stored under the old name unknown, and storedSettings() then treats
// them as random. They also serve as keys for the localized titles.
std::string_view rawValue(RainStyle value) {
    switch (value) {
    case RainStyle::leftToRight:
        return "leftToRight";
    case RainStyle::rightToLeft:
        return "rightToLeft";
    case RainStyle::kitt:
        return "kitt";
    case RainStyle::anywhere:
        return "anywhere";
    case RainStyle::random:
        return "random";
    }
    // Reached only by a value outside the enum's cases, such as one cast from a number.
    return "random";
}

std::string_view rawValue(PlatformConfiguration value) {
    switch (value) {
    case PlatformConfiguration::bucket:
        return "bucket";
    case PlatformConfiguration::platform:
        return "platform";
    case PlatformConfiguration::layeredPlatforms:
        return "layeredPlatforms";
    case PlatformConfiguration::random:
        return "random";
    }
    return "random";
}

// Compares whole strings with case, so "kitt" is found but "Kitt" gives nullopt. The caller
// decides what an unknown value means.
std::optional<RainStyle> rainStyleFromRaw(std::string_view raw) {
    for (auto c : allRainStyles()) {
        if (rawValue(c) == raw) {
            return c;
        }
    }
    return std::nullopt;
}

std::optional<PlatformConfiguration> platformConfigurationFromRaw(std::string_view raw) {
    for (auto c : allPlatformConfigurations()) {
        if (rawValue(c) == raw) {
            return c;
        }
    }
    return std::nullopt;
}

// Maps the sheet's style to the scene's. Random is drawn anew on each call, so the same stored
// setting can give a different style each time a view is made.
SceneRainStyle rs(RainStyle value) {
    switch (value) {
    case RainStyle::leftToRight:
        return SceneRainStyle::leftToRight;
    case RainStyle::rightToLeft:
        return SceneRainStyle::rightToLeft;
    case RainStyle::kitt:
        return SceneRainStyle::kitt;
    case RainStyle::anywhere:
        return SceneRainStyle::anywhere;
    case RainStyle::random:
        break;
    }
    // Random itself is left out, since the scene has no such case. The list is never empty, which
    // is what makes the dereference below valid.
    const std::vector<SceneRainStyle> all{SceneRainStyle::leftToRight, SceneRainStyle::rightToLeft,
                                          SceneRainStyle::kitt, SceneRainStyle::anywhere};
    return *plat::randomElement(all);
}

// Works as rs() does, drawing from the three real configurations when the choice is random.
ScenePlatformConfiguration pc(PlatformConfiguration value) {
    switch (value) {
    case PlatformConfiguration::bucket:
        return ScenePlatformConfiguration::bucket;
    case PlatformConfiguration::platform:
        return ScenePlatformConfiguration::platform;
    case PlatformConfiguration::layeredPlatforms:
        return ScenePlatformConfiguration::layeredPlatforms;
    case PlatformConfiguration::random:
        break;
    }
    const std::vector<ScenePlatformConfiguration> all{ScenePlatformConfiguration::bucket,
                                                      ScenePlatformConfiguration::platform,
                                                      ScenePlatformConfiguration::layeredPlatforms};
    return *plat::randomElement(all);
}

} // namespace UiSettings

namespace {

const std::string prefix(BucketPartySaverCode);

// Pairs each case's raw string, the value, with a title localized from that same string. The call
// to rawValue is qualified, so an overload for E has to be declared above this template to be
// found.
template <class E>
std::vector<PopUpButtonElement<std::string>> popUpEntries(const std::vector<E>& cases,
                                                          const std::string& titlePrefix) {
    std::vector<PopUpButtonElement<std::string>> entries;
    for (const E c : cases) {
        const std::string raw(UiSettings::rawValue(c));
        entries.push_back({raw, tz::localize(raw, titlePrefix), false});
    }
    return entries;
}

// Values the settings sheet cannot store are brought back into the lines' ranges.
std::int64_t clampedInt(const SaverSettingsLinesData& data, const std::string& code,
                        std::int64_t lower, std::int64_t upper) {
    const std::int64_t value = data.fint(code);
    // For rainSlotCount with the range 1 to 10, a stored 0 becomes 1, 25 becomes 10 and 4 stays as
    // it is. The lower bound must not exceed the upper one, or std::clamp is undefined.
    const std::int64_t clamped = std::clamp(value, lower, upper);
    if (clamped != value) {
        canvasLogger().error("BucketParty: the stored %{public}s of %lld is outside %lld...%lld; "
                             "%lld is used",
                             code, static_cast<long long>(value), static_cast<long long>(lower),
                             static_cast<long long>(upper), static_cast<long long>(clamped));
    }
    return clamped;
}

double clampedDouble(const SaverSettingsLinesData& data, const std::string& code, double lower,
                     double upper) {
    const double value = data.fdouble(code);
    // Written so that NaN fails the comparison and ends up at the lower bound; std::min and
    // std::clamp alone could let it through. For 0.1 to 5.0, a stored 7.5 gives 5.0 and NaN gives
    // 0.1.
    const double clamped = value >= lower ? std::min(value, upper) : lower;
    // NaN differs from every number, so a stored NaN is logged as well.
    if (clamped != value) {
        canvasLogger().error("BucketParty: the stored %{public}s of %f is outside %f...%f; %f "
                             "is used",
                             code, value, lower, upper, clamped);
    }
    return clamped;
}

// Looks up sacks for the enabled bags and the given brand, then once more with the default brand
// if that found none. Only the sacks fall back: the caller's brand stays as it was and is still
// the one passed to the view.
std::vector<emojis::EmojiSack> sacksFor(const emojis::EmojiManagers& ems,
                                        const SaverSettingsLinesData& data,
                                        const emojis::Brand& brand) {
    // Without both managers there is nothing to look up, and the empty result is returned with no
    // log entry.
    if (!ems.sm || !ems.bm) {
        return {};
    }
    std::vector<emojis::EmojiBagCode> codes;
    for (const auto& code : data.emojiBagCodes()) {
        codes.emplace_back(code);
    }
    const auto bags = ems.bm->enabledBagsFor_fallbackToAll(codes);
    auto sacks = ems.sm->sacksAtLeastAllSack(bags, brand);
    // Skipped when the brand is already the default, as the same lookup would only be repeated.
    // Without a tm there is no default to try.
    if (sacks.empty() && ems.tm && brand != ems.tm->brand_goodDefault()) {
        sacks = ems.sm->sacksAtLeastAllSack(bags, ems.tm->brand_goodDefault());
    }
    if (sacks.empty()) {
        canvasLogger().error("BucketParty: no emoji sack for the brand %{public}s; only the "
                             "walls are shown",
                             brand.name());
    }
    return sacks;
}

} // namespace

BucketPartyView_ScreenSaverDescription::BucketPartyView_ScreenSaverDescription()
    : ScreenSaverDescription(std::string(BucketPartySaverCode)) {}

// The second argument of each line built here is the code under which storedSettings() reads the
// value back, so a code changed on one side alone cuts the setting off from the scene.
std::vector<SettingsLine> BucketPartyView_ScreenSaverDescription::settingsLines(
    const emojis::EmojiManagers& emojiManagers) const {
    std::vector<SettingsLine> lines;
    lines.push_back(CommonSaverSettingsLineTypes::factory(CommonSaverSettingsLineTypes::brand(),
                                                          emojiManagers));
    lines.push_back(CommonSaverSettingsLineTypes::factory(CommonSaverSettingsLineTypes::emojiBags(),
                                                          emojiManagers));
    lines.emplace_back(prefix, "addInterval", SettingsLineType::slider_Double, [](SettingsLine& l) {
        // The same limits are passed to clampedDouble() in storedSettings(). Widening only the
        // slider would let users pick values that are then cut back and logged as errors.
        l.slider_Double_minValue = 0.1;
        l.slider_Double_maxValue = 5.0;
        l.slider_Double_defaultValue = 2.0;
        l.suffix = "s";
    });
    lines.emplace_back(prefix, "rainStyle", SettingsLineType::popUpButton_StringBacked,
                       [](SettingsLine& l) {
                           l.popUpButton_StringBacked_values =
                               popUpEntries(UiSettings::allRainStyles(), "BucketParty_RainStyle");
                           // Has to be one of the raw values listed above; "random" is the last
                           // entry.
                           l.popUpButton_StringBacked_defaultValue = "random";
                       });
    lines.emplace_back(prefix, "rainSlotCount", SettingsLineType::slider_Int, [](SettingsLine& l) {
        l.slider_Int_minValue = 1;
        l.slider_Int_maxValue = 10;
        l.slider_Int_defaultValue = 2;
    });
    lines.emplace_back(prefix, "platformConfiguration", SettingsLineType::popUpButton_StringBacked,
                       [](SettingsLine& l) {
                           l.popUpButton_StringBacked_values =
                               popUpEntries(UiSettings::allPlatformConfigurations(),
                                            "BucketParty_PlatformConfiguration");
                           l.popUpButton_StringBacked_defaultValue = "random";
                       });
    // This code ends up in dissolveAfterEvictionCount, whose name differs from it.
    lines.emplace_back(prefix, "evictionCount", SettingsLineType::slider_Int, [](SettingsLine& l) {
        l.slider_Int_minValue = 1;
        l.slider_Int_maxValue = 100;
        l.slider_Int_defaultValue = 20;
    });
    lines.emplace_back(prefix, "allowRotation", SettingsLineType::checkboxBool,
                       [](SettingsLine& l) { l.checkbox_defaultValues = {true}; });
    lines.emplace_back(prefix, "moonGravity", SettingsLineType::checkboxBool,
                       [](SettingsLine& l) { l.checkbox_defaultValues = {false}; });
    return lines;
}

// Reads each value by its code and leaves no random choice in the result, so the scene gets a
// fixed style and configuration.
BucketPartyScene::Settings
BucketPartyView_ScreenSaverDescription::storedSettings(std::vector<emojis::EmojiSack> sacks,
                                                       const SaverSettingsLinesData& data) {
    // A missing match is treated like the random choice: a stored "shelf" gives nullopt, then
    // random, and pc() draws one of the three configurations.
    const auto configuration =
        UiSettings::platformConfigurationFromRaw(data.fstring("platformConfiguration"))
            .value_or(UiSettings::PlatformConfiguration::random);
    const auto style = UiSettings::rainStyleFromRaw(data.fstring("rainStyle"))
                           .value_or(UiSettings::RainStyle::random);
    BucketPartyScene::Settings settings;
    settings.sacks = std::move(sacks);
    settings.addInterval = clampedDouble(data, "addInterval", 0.1, 5.0);
    settings.rainStyle = UiSettings::rs(style);
    settings.rainSlotCount = clampedInt(data, "rainSlotCount", 1, 10);
    settings.partyConfiguration = UiSettings::pc(configuration);
    settings.moonGravity = data.fbool("moonGravity");
    settings.allowRotation = data.fbool("allowRotation");
    // Has no line on the sheet, so it is fixed here and must be kept equal to the value in
    // presetSettings() if both modes are to behave alike.
    settings.physicsBodyShrinkFactor = 0.9;
    settings.dissolveAfterEvictionCount = clampedInt(data, "evictionCount", 1, 100);
    return settings;
}

// Gives one of three hand-set combinations, with values that stay inside the sheet's ranges.
// Preset 2 has no case of its own: it and any number other than 0 and 1 take the default branch.
BucketPartyScene::Settings
BucketPartyView_ScreenSaverDescription::presetSettings(std::vector<emojis::EmojiSack> sacks,
                                                       int preset) {
    using PC = BucketPartyScene::Settings::PlatformConfiguration;
    using RS = BucketPartyScene::Settings::RainStyle;
    BucketPartyScene::Settings s;
    s.sacks = std::move(sacks);
    s.allowRotation = true;
    s.physicsBodyShrinkFactor = 0.9;
    switch (preset) {
    case 0:
        s.partyConfiguration = PC::platform;
        s.rainStyle = RS::anywhere;
        s.rainSlotCount = 3;
        s.addInterval = 0.2;
        s.moonGravity = true;
        s.dissolveAfterEvictionCount = 10;
        break;
    case 1:
        s.partyConfiguration = PC::bucket;
        s.rainStyle = RS::kitt;
        s.rainSlotCount = 10;
        s.addInterval = 0.3;
        s.moonGravity = false;
        s.dissolveAfterEvictionCount = 100;
        break;
    default:
        s.partyConfiguration = PC::layeredPlatforms;
        s.rainStyle = RS::leftToRight;
        s.rainSlotCount = 2;
        s.addInterval = 0.2;
        s.moonGravity = false;
        s.dissolveAfterEvictionCount = 20;
        break;
    }
    return s;
}

CanvasViewRef BucketPartyView_ScreenSaverDescription::viewFactory(
    const CanvasViewDescription& canvasViewDescription, const emojis::EmojiManagers& emojiManagers,
    const SaverSettingsLinesData& saverSettingsLinesData, bool provideRandomSettings) const {
    const auto& tm = emojiManagers.tm;
    // Stays in place when nothing below finds a better brand.
    emojis::Brand brand = tm ? tm->brand_goodDefault() : emojis::Brand("");
    BucketPartyScene::Settings settings;
    if (!provideRandomSettings) {
        // A stored name counts only if tm knows it; an unknown one leaves the default brand
        // standing.
        if (const auto name = saverSettingsLinesData.brandName(); name && tm) {
            if (auto known = tm->brand(*name)) {
                brand = *known;
            }
        }
        // The brand must be final by now, since the sacks are looked up for it.
        settings = storedSettings(sacksFor(emojiManagers, saverSettingsLinesData, brand),
                                  saverSettingsLinesData);
    } else {
        // Both ends are included, so 0, 1 and 2 can come up, matching the three presets. A new
        // preset needs a higher upper end here too.
        const int preset = static_cast<int>(plat::randomInClosedRange<std::int64_t>(0, 2));
        // Draws from the brands given for random use, or from all of tm's when there are none. If
        // the list is still empty, nothing is drawn and the brand chosen above remains.
        auto brands = saverSettingsLinesData.random_brands();
        if (brands.empty() && tm) {
            brands = tm->brands();
        }
        if (auto drawn = plat::randomElement(brands)) {
            brand = *drawn;
        }
        // The stored sliders, pop-ups and checkboxes are ignored in this mode, but the data is
        // still passed on because the stored bag codes decide which sacks are used.
        settings = presetSettings(sacksFor(emojiManagers, saverSettingsLinesData, brand), preset);
    }
    // Only the size of the description is used, with the origin at zero. The returned view still
    // shows its placeholder, as build() leaves the start to the main queue.
    return BucketPartyView::build(tz::rectWithZeroOrigin(canvasViewDescription.size),
                                  canvasViewDescription.canvasViewType, code, emojiManagers, brand,
                                  std::move(settings));
}

} // namespace floxwyn
