/*
 * Turns notification settings into readable text lines. A center holds one settings value and
 * delivers it to a completion through a global dispatch queue. notificationSettings_lines wraps
 * that callback in a future, translating the enum settings through the tzCode overloads and
 * formatting the pairs with BigDescription.
 */
#include "tolvane/values/NotificationSettings.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "tolvane/console/BigDescription.hpp"

namespace tz {

namespace {

// Keeps the raw number visible: a value of 9 becomes "<@unknown 9>".
std::string unknown(auto value) {
    return "<@unknown " + std::to_string(static_cast<std::int64_t>(value)) + ">";
}

} // namespace

std::string tzCode(UNAuthorizationStatus value) {
    switch (value) {
    case UNAuthorizationStatus::notDetermined:
        return ".notDetermined";
    case UNAuthorizationStatus::denied:
        return "denied";
    case UNAuthorizationStatus::authorized:
        return ".authorized";
    case UNAuthorizationStatus::provisional:
        return ".provisional";
    case UNAuthorizationStatus::ephemeral:
        return ".ephemeral";
    }
    // With no default case, a value outside the enumerators leaves the switch and ends here; the
    // other overloads do the same.
    return unknown(value);
}

std::string tzCode(UNNotificationSetting value) {
    switch (value) {
    case UNNotificationSetting::notSupported:
        return ".notSupported";
    case UNNotificationSetting::disabled:
        return ".disabled";
    case UNNotificationSetting::enabled:
        return ".enabled";
    }
    return unknown(value);
}

std::string tzCode(UNShowPreviewsSetting value) {
    switch (value) {
    case UNShowPreviewsSetting::always:
        return ".always";
    case UNShowPreviewsSetting::whenAuthenticated:
        return ".whenAuthenticated";
    case UNShowPreviewsSetting::never:
        return ".never";
    }
    return unknown(value);
}

std::string tzCode(UNAlertStyle value) {
    switch (value) {
    case UNAlertStyle::none:
        return ".none";
    case UNAlertStyle::banner:
        return ".banner";
    case UNAlertStyle::alert:
        return ".alert";
    }
    return unknown(value);
}

std::shared_ptr<UNUserNotificationCenter> UNUserNotificationCenter::current() {
    // Built on the first call with default settings and then shared by later callers; the
    // initialisation of a local static is thread-safe.
    static const auto center = make(UNNotificationSettings{});
    return center;
}

std::shared_ptr<UNUserNotificationCenter>
UNUserNotificationCenter::make(UNNotificationSettings settings) {
    return std::shared_ptr<UNUserNotificationCenter>(new UNUserNotificationCenter(settings));
}

void UNUserNotificationCenter::getNotificationSettings(
    std::function<void(UNNotificationSettings)> completion) const {
    // The settings are copied into the closure, so the completion gets the state at the time of
    // the call and does not need the center to stay alive.
    plat::DispatchQueue::global()->async(
        [settings = settings_, completion = std::move(completion)] { completion(settings); });
}

std::future<std::vector<std::string>>
notificationSettings_lines(const std::shared_ptr<UNUserNotificationCenter>& center) {
    // std::function needs a copyable closure and a promise can only be moved, so the closure holds
    // it through a shared pointer, which also keeps it alive after this function returns.
    auto promise = std::make_shared<std::promise<std::vector<std::string>>>();
    auto future = promise->get_future();
    center->getNotificationSettings([promise](UNNotificationSettings s) {
        const BigDescription description(
            std::nullopt, {{"authorizationStatus", tzCode(s.authorizationStatus)},
                           {"showPreviewsSetting", tzCode(s.showPreviewsSetting)},
                           {"sound", tzCode(s.soundSetting)},
                           {"badge", tzCode(s.badgeSetting)},
                           {"alert", tzCode(s.alertSetting)},
                           {"notificationCenterSetting", tzCode(s.notificationCenterSetting)},
                           {"lockScreenSetting", tzCode(s.lockScreenSetting)},
                           {"alertStyle", tzCode(s.alertStyle)},
                           {"providesAppNotificationSettings",
                            s.providesAppNotificationSettings ? "true" : "false"},
                           {"criticalAlertSetting", tzCode(s.criticalAlertSetting)}});
        // A promise takes one value; a second completion would make set_value throw.
        promise->set_value(description.lines());
    });
    return future;
}

} // namespace tz
