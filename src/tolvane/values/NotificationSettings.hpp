#pragma once
// User-notification settings and their short texts, for diagnostics.
//
// This system has no user-notification service, so UNUserNotificationCenter is a small stand-in:
// current() answers, asynchronously like the real service, that nothing has been decided
// (authorization ".notDetermined", every setting ".notSupported"). A center made with given
// settings answers those, which is what tests use.

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace tz {

enum class UNAuthorizationStatus : std::int64_t {
    notDetermined = 0,
    denied = 1,
    authorized = 2,
    provisional = 3,
    ephemeral = 4
};
enum class UNNotificationSetting : std::int64_t { notSupported = 0, disabled = 1, enabled = 2 };
enum class UNShowPreviewsSetting : std::int64_t { always = 0, whenAuthenticated = 1, never = 2 };
enum class UNAlertStyle : std::int64_t { none = 0, banner = 1, alert = 2 };

// ".notDetermined", "denied" (without the point), ...; other raw values "<@unknown 9>".
std::string tzCode(UNAuthorizationStatus value);
std::string tzCode(UNNotificationSetting value);
std::string tzCode(UNShowPreviewsSetting value);
std::string tzCode(UNAlertStyle value);

struct UNNotificationSettings {
    UNAuthorizationStatus authorizationStatus = UNAuthorizationStatus::notDetermined;
    UNShowPreviewsSetting showPreviewsSetting = UNShowPreviewsSetting::always;
    UNNotificationSetting soundSetting = UNNotificationSetting::notSupported;
    UNNotificationSetting badgeSetting = UNNotificationSetting::notSupported;
    UNNotificationSetting alertSetting = UNNotificationSetting::notSupported;
    UNNotificationSetting notificationCenterSetting = UNNotificationSetting::notSupported;
    UNNotificationSetting lockScreenSetting = UNNotificationSetting::notSupported;
    UNAlertStyle alertStyle = UNAlertStyle::none;
    bool providesAppNotificationSettings = false;
    UNNotificationSetting criticalAlertSetting = UNNotificationSetting::notSupported;
};

class UNUserNotificationCenter final {
public:
    // The process's center: nothing decided.
    static std::shared_ptr<UNUserNotificationCenter> current();
    static std::shared_ptr<UNUserNotificationCenter> make(UNNotificationSettings settings);

    // Delivers the settings on a global queue, later.
    void getNotificationSettings(std::function<void(UNNotificationSettings)> completion) const;

private:
    explicit UNUserNotificationCenter(UNNotificationSettings settings)
        : settings_(settings) {}
    UNNotificationSettings settings_;
};

// The ten "name: value" lines of the center's current settings, once they arrive.
std::future<std::vector<std::string>>
notificationSettings_lines(const std::shared_ptr<UNUserNotificationCenter>& center);

} // namespace tz
