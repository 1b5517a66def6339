/*
 * Pins the JSON form of a value stored with its modification date, the texts tzCode gives for the
 * notification enums, and the ten lines built from a set of notification settings. The JSON test
 * encodes one record and decodes others, good and bad. The settings test makes a center, asks it
 * for its lines as a future, and waits for that future before reading it.
 */
#include "tolvane/values/NotificationSettings.hpp"
#include "tolvane/values/WithModificationDate.hpp"

#include "platform/runtime/JSONCoding.hpp"

#include <gtest/gtest.h>

#include <chrono>

TEST(WithModificationDate, StoredForm) {
    const tz::WithModificationDate<std::int64_t> record(5, plat::Date{0});
    EXPECT_EQ(plat::JSONEncoder().encode(record).asStringView(),
              "{\"wrappedValue\":5,\"modificationDate\":0}");
    // The keys come in the opposite order to the encoder's output and an extra key is present, so
    // decoding must look keys up by name and pass over those it does not know.
    const auto read = plat::JSONDecoder().decode<tz::WithModificationDate<std::string>>(
        plat::Data::fromString("{\"modificationDate\":12.5,\"wrappedValue\":\"x\",\"more\":1}"));
    EXPECT_EQ(read.wrappedValue, "x");
    EXPECT_EQ(read.modificationDate.timeIntervalSinceReferenceDate, 12.5);
    // Both keys are required, and a number given as a string is not converted: "5" for an integer
    // value raises DecodingError just as a missing key does.
    for (const char* bad : {"{\"wrappedValue\":5}", "{\"modificationDate\":0}",
                            "{\"wrappedValue\":\"5\",\"modificationDate\":0}"})
        EXPECT_THROW(plat::JSONDecoder().decode<tz::WithModificationDate<std::int64_t>>(
                         plat::Data::fromString(bad)),
                     plat::DecodingError)
            << bad;
}

TEST(NotificationSettings, Codes) {
    using A = tz::UNAuthorizationStatus;
    EXPECT_EQ(tz::tzCode(A::notDetermined), ".notDetermined");
    EXPECT_EQ(tz::tzCode(A::denied), "denied");
    EXPECT_EQ(tz::tzCode(A::authorized), ".authorized");
    EXPECT_EQ(tz::tzCode(A::provisional), ".provisional");
    EXPECT_EQ(tz::tzCode(A::ephemeral), ".ephemeral");
    // A raw value outside the enum's cases must still give a text, with the number in it, instead
    // of failing.
    EXPECT_EQ(tz::tzCode(static_cast<A>(9)), "<@unknown 9>");
    EXPECT_EQ(tz::tzCode(tz::UNNotificationSetting::enabled), ".enabled");
    EXPECT_EQ(tz::tzCode(static_cast<tz::UNNotificationSetting>(-1)), "<@unknown -1>");
    EXPECT_EQ(tz::tzCode(tz::UNShowPreviewsSetting::whenAuthenticated), ".whenAuthenticated");
    EXPECT_EQ(tz::tzCode(static_cast<tz::UNShowPreviewsSetting>(3)), "<@unknown 3>");
    EXPECT_EQ(tz::tzCode(tz::UNAlertStyle::banner), ".banner");
    EXPECT_EQ(tz::tzCode(static_cast<tz::UNAlertStyle>(7)), "<@unknown 7>");
}

TEST(NotificationSettings, LinesArriveAsynchronously) {
    tz::UNNotificationSettings settings;
    settings.authorizationStatus = tz::UNAuthorizationStatus::denied;
    settings.soundSetting = tz::UNNotificationSetting::enabled;
    settings.alertStyle = tz::UNAlertStyle::alert;
    settings.providesAppNotificationSettings = true;
    auto future = tz::notificationSettings_lines(tz::UNUserNotificationCenter::make(settings));
    // Waiting with a limit makes a future that never completes fail the test here instead of
    // hanging in get().
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Fields left unset above show their defaults: .always for previews and .notSupported for the
    // badge. The order of the lines is part of the expectation.
    EXPECT_EQ(future.get(),
              (std::vector<std::string>{
                  "authorizationStatus: denied", "showPreviewsSetting: .always", "sound: .enabled",
                  "badge: .notSupported", "alert: .notSupported",
                  "notificationCenterSetting: .notSupported", "lockScreenSetting: .notSupported",
                  "alertStyle: .alert", "providesAppNotificationSettings: true",
                  "criticalAlertSetting: .notSupported"}));

    auto current = tz::notificationSettings_lines(tz::UNUserNotificationCenter::current());
    ASSERT_EQ(current.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto lines = current.get();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "authorizationStatus: .notDetermined");
    EXPECT_EQ(lines[8], "providesAppNotificationSettings: false");
}
