/*
 * Keeps the global choices in public fields and mirrors them in the screen-saver defaults. The
 * constructor loads the fields; after that each setter changes the field, writes the key and
 * synchronizes, so memory and store stay in step. setAndNotify adds a log line and a notification,
 * and reset clears both sides. Assigning a field directly changes memory alone.
 */
#include "saver/settings/SaverSettings.hpp"

#include "saver/SaverIdentity.hpp"
#include "saver/settings/ScreenSaverDefaultsAccessor.hpp"
#include "saver/settings/WombrelSaverDef.hpp"

#include "tolvane/system/UserDefaultsTolvane.hpp"

#include "platform/foundation/NotificationCenter.hpp"
#include "platform/log/Logger.hpp"

namespace floxwyn {

namespace {

const plat::Logger& logger() {
    static const plat::Logger instance(std::string(SaverBundleIdentifier), "SaverSettings");
    return instance;
}

// These keys are used without prefix_, which keeps them apart from the line values stored under
// "ssld_".
constexpr std::string_view repertoryCodeKey = "repertoryCode";
constexpr std::string_view multipleDisplayModeKey = "multipleDisplayMode";
constexpr std::string_view selectedCodesForRandomSaverKey = "selectedCodesForRandomSaver";
constexpr std::string_view effectChangeIntervalKey = "effectChangeInterval";

} // namespace

std::optional<SaverSettings::MultipleDisplayMode>
SaverSettings::multipleDisplayModeFromRawValue(std::int64_t raw) {
    switch (raw) {
    case 0:
        return MultipleDisplayMode::onlyMain;
    case 1:
        return MultipleDisplayMode::allMonitorsSame;
    case 2:
        return MultipleDisplayMode::allMonitorsDifferent;
    default:
        return std::nullopt;
    }
}

SaverSettings::SaverSettings()
    : defaults_(ScreenSaverDefaultsAccessor::openDefaults())
    , prefix_("ssld_") {
    const auto& stored = *defaults_;
    repertoryCode = tz::tzStringForKey(stored, repertoryCodeKey)
                        .value_or(std::string(WombrelSaverDef::DefaultScreenSaverCode));
    // An absent value leaves the field's initial onlyMain, and an unknown one such as 7 falls back
    // to it too; the stored number stays as it is.
    if (const auto raw = tz::tzIntForKey(stored, multipleDisplayModeKey))
        multipleDisplayMode =
            multipleDisplayModeFromRawValue(*raw).value_or(MultipleDisplayMode::onlyMain);
    // No fallback for these two: absent stays absent, so a reader can tell an unset choice from a
    // stored one.
    selectedCodesForRandomSaver = tz::tzStringArrayForKey(stored, selectedCodesForRandomSaverKey);
    effectChangeInterval = tz::tzIntForKey(stored, effectChangeIntervalKey);
}

void SaverSettings::reset() {
    repertoryCode = std::string(WombrelSaverDef::DefaultScreenSaverCode);
    multipleDisplayMode = MultipleDisplayMode::onlyMain;
    selectedCodesForRandomSaver.reset();
    effectChangeInterval.reset();
    // Goes by the keys found rather than by a list of known ones, so line values are removed along
    // with the global choices.
    for (const auto& [key, value] : defaults_->dictionaryRepresentation())
        defaults_->removeObject(key);
    defaults_->synchronize();
}

void SaverSettings::setMultipleDisplayMode(MultipleDisplayMode mode) {
    multipleDisplayMode = mode;
    tz::tzSetInt(*defaults_, static_cast<std::int64_t>(mode), multipleDisplayModeKey);
    defaults_->synchronize();
}

void SaverSettings::setSelectedCodesForRandomSaver(std::optional<std::vector<std::string>> codes) {
    selectedCodesForRandomSaver = std::move(codes);
    // Written from the field, because codes has been moved from by now.
    tz::tzSetStringArray(*defaults_, selectedCodesForRandomSaver, selectedCodesForRandomSaverKey);
    defaults_->synchronize();
}

void SaverSettings::setEffectChangeInterval(std::optional<std::int64_t> ticks) {
    effectChangeInterval = ticks;
    tz::tzSetInt(*defaults_, ticks, effectChangeIntervalKey);
    defaults_->synchronize();
}

void SaverSettings::setAndNotify(const std::string& code) {
    repertoryCode = code;
    tz::tzSetString(*defaults_, code, repertoryCodeKey);
    // The code is in the field and the defaults before the post below, so an observer that reads
    // either one sees the new code.
    defaults_->synchronize();
    logger().notice("Setting repertory %{public}s", "'" + code + "'");
    // An instance not owned by a shared pointer is still announced, without ownership.
    std::shared_ptr<void> object = weak_from_this().lock();
    // lock gives null when no shared pointer owns this object. The aliasing constructor then
    // carries the address with no owner, so an observer must not use it past the object's life.
    if (!object)
        object = std::shared_ptr<void>(std::shared_ptr<void>(), this);
    plat::NotificationCenter::defaultCenter().post(
        std::string(SaverSettingsDidChangeNotificationName), std::move(object));
}

} // namespace floxwyn
