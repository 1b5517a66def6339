/*
 * Runs the saver's global settings against a fresh defaults domain: a test writes raw values
 * there, constructs SaverSettings, which loads them, and compares the fields. Values that are
 * missing, of the wrong kind or out of range fall back to the defaults instead of failing. Changes
 * go the other way through reset, which empties the domain, and setAndNotify, which stores the
 * choice and then posts a notification. The last tests cover key lookup without regard to case and
 * boolean switches that an environment variable can override.
 */
#include "saver/settings/SaverSettings.hpp"

#include "saver/settings/EnvironmentAccessor.hpp"
#include "saver/settings/EnvironmentSwitches.hpp"
#include "saver/settings/FreshSaverDefaults.hpp"
#include "saver/settings/ScreenSaverDefaultsAccessor.hpp"
#include "saver/settings/WombrelSaverDef.hpp"

#include "platform/foundation/NotificationCenter.hpp"
#include "platform/log/Logger.hpp"

#include "tolvane/system/UserDefaultsTolvane.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace floxwyn {
namespace {

using Mode = SaverSettings::MultipleDisplayMode;
using plat::PropertyListValue;
using plat::testing::ScopedEnvironment;

class SaverSettingsTest : public ::testing::Test {
protected:
    // Must stay declared before defaults, whose initializer calls it; members are initialized in
    // declaration order.
    testing::FreshSaverDefaults fresh;
    std::shared_ptr<plat::UserDefaults> defaults = fresh.defaults();
};

TEST_F(SaverSettingsTest, AnEmptyDomainGivesTheDefaults) {
    const SaverSettings settings;
    EXPECT_EQ(settings.repertoryCode, "Random");
    EXPECT_EQ(settings.multipleDisplayMode, Mode::onlyMain);
    EXPECT_FALSE(settings.selectedCodesForRandomSaver);
    EXPECT_FALSE(settings.effectChangeInterval);
    EXPECT_EQ(settings.prefix(), "ssld_");
    // Loading falls back in memory only, so the domain stays empty until something is set
    // explicitly.
    EXPECT_TRUE(defaults->dictionaryRepresentation().empty()) << "construction writes nothing";
}

TEST_F(SaverSettingsTest, LoadsTheStoredGlobalChoices) {
    tz::tzSetString(*defaults, std::string("Speckle"), "repertoryCode");
    tz::tzSetStringArray(*defaults, std::vector<std::string>{"A", "B"},
                         "selectedCodesForRandomSaver");
    tz::tzSetInt(*defaults, 3600, "effectChangeInterval");
    const SaverSettings settings;
    EXPECT_EQ(settings.repertoryCode, "Speckle");
    EXPECT_EQ(settings.selectedCodesForRandomSaver, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(settings.effectChangeInterval, 3600);
}

// No conversion is tried between kinds: the integer 5 does not become the code "5", a lone string
// does not become a one-element list, and the text "60" does not become the number 60.
TEST_F(SaverSettingsTest, ValuesOfTheWrongKindReadAsAbsent) {
    tz::tzSetInt(*defaults, 5, "repertoryCode");
    tz::tzSetString(*defaults, std::string("A"), "selectedCodesForRandomSaver");
    tz::tzSetString(*defaults, std::string("60"), "effectChangeInterval");
    const SaverSettings settings;
    EXPECT_EQ(settings.repertoryCode, WombrelSaverDef::DefaultScreenSaverCode);
    EXPECT_FALSE(settings.selectedCodesForRandomSaver);
    EXPECT_FALSE(settings.effectChangeInterval);
}

// Only the integers 0, 1 and 2 name a mode. Numbers on either side of that range, and the text
// "2", give onlyMain.
TEST_F(SaverSettingsTest, MultipleDisplayModeFromStoredValues) {
    const struct {
        PropertyListValue stored;
        Mode expected;
    } cases[] = {
        {PropertyListValue(std::int64_t{0}), Mode::onlyMain},
        {PropertyListValue(std::int64_t{1}), Mode::allMonitorsSame},
        {PropertyListValue(std::int64_t{2}), Mode::allMonitorsDifferent},
        {PropertyListValue(std::int64_t{3}), Mode::onlyMain},
        {PropertyListValue(std::int64_t{-1}), Mode::onlyMain},
        {PropertyListValue(std::string("2")), Mode::onlyMain},
    };
    // Each row overwrites the same key, and a new SaverSettings is built per row because the
    // values are read at construction.
    for (const auto& c : cases) {
        defaults->set(c.stored, "multipleDisplayMode");
        EXPECT_EQ(SaverSettings().multipleDisplayMode, c.expected);
    }
}

// These numbers are what the defaults store, so renumbering the modes would change the meaning of
// settings already saved. An unknown number gives an empty optional here; falling back to onlyMain
// is left to the loading code.
TEST(SaverSettingsMultipleDisplayMode, RawValues) {
    EXPECT_EQ(SaverSettings::multipleDisplayModeFromRawValue(1), Mode::allMonitorsSame);
    EXPECT_EQ(static_cast<std::int64_t>(Mode::allMonitorsDifferent), 2);
    for (std::int64_t raw : {-1, 3, 255})
        EXPECT_FALSE(SaverSettings::multipleDisplayModeFromRawValue(raw)) << raw;
}

// The domain also holds keys that are not fields of SaverSettings, such as the build number, a
// prefixed line value and the environment switches; reset removes those too.
TEST_F(SaverSettingsTest, ResetEmptiesTheWholeDomainAndRestoresTheDefaults) {
    tz::tzSetString(*defaults, std::string("Speckle"), "repertoryCode");
    tz::tzSetInt(*defaults, 2, "multipleDisplayMode");
    tz::tzSetInt(*defaults, 99, "effectChangeInterval");
    tz::tzSetInt(*defaults, 47, "buildNumber");
    tz::tzSetBool(*defaults, true, "updateCheck");
    tz::tzSetInt(*defaults, 7, "ssld_Global_movingSpeed");
    // Stored as false on purpose: hasKey asks whether the key is present, not whether it is true,
    // so the check after the reset needs the key itself to be gone.
    tz::tzSetBool(*defaults, false, EnvironmentSwitch::reset);
    tz::tzSetString(*defaults, std::string("1"), EnvironmentSwitch::gpu);
    SaverSettings settings;
    ASSERT_EQ(settings.multipleDisplayMode, Mode::allMonitorsDifferent);

    settings.reset();

    EXPECT_TRUE(defaults->dictionaryRepresentation().empty());
    EXPECT_FALSE(ScreenSaverDefaultsAccessor::hasKey(EnvironmentSwitch::reset));
    EXPECT_EQ(settings.repertoryCode, "Random");
    EXPECT_EQ(settings.multipleDisplayMode, Mode::onlyMain);
    EXPECT_FALSE(settings.selectedCodesForRandomSaver);
    EXPECT_FALSE(settings.effectChangeInterval);
    // A second instance loaded from the emptied domain must agree with the one reset in memory, or
    // the settings would change at the next start.
    const SaverSettings reread;
    EXPECT_EQ(reread.repertoryCode, settings.repertoryCode);
    EXPECT_EQ(reread.multipleDisplayMode, settings.multipleDisplayMode);
}

TEST_F(SaverSettingsTest, SetAndNotifyStoresLogsAndPostsSynchronouslyEvenWhenUnchanged) {
    auto settings = std::make_shared<SaverSettings>();
    std::vector<std::string> seenCodes;
    const void* seenObject = nullptr;
    auto& center = plat::NotificationCenter::defaultCenter();
    // The observer reads the code through settings at the moment of delivery, so it records what a
    // listener would see. The new code must therefore be assigned before the notification is
    // posted.
    const auto token = center.addObserver(std::string(SaverSettingsDidChangeNotificationName),
                                          nullptr, [&](const plat::Notification& n) {
                                              seenObject = n.object.get();
                                              seenCodes.push_back(settings->repertoryCode);
                                          });
    plat::LogCapture capture;
    // Random is already the current code, yet it still posts. If delivery were put off until after
    // the second call, both recorded codes would be NoSuchSaver.
    settings->setAndNotify("Random");
    // A code that belongs to no saver is stored and announced as given; setAndNotify does not
    // check it.
    settings->setAndNotify("NoSuchSaver");
    // The default center outlives this test and the lambda refers to local variables, so leaving
    // it registered would let a later post reach dead objects.
    center.removeObserver(token);

    EXPECT_EQ(seenCodes, (std::vector<std::string>{"Random", "NoSuchSaver"}));
    EXPECT_EQ(seenObject, settings.get());
    EXPECT_EQ(settings->repertoryCode, "NoSuchSaver");
    EXPECT_EQ(defaults->stringForKey("repertoryCode"), "NoSuchSaver");
    const auto messages = capture.messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Setting repertory 'Random'"),
              messages.end());
}

// Case is ignored, but the whole name must match: a stored floxwynenv_reset does not answer for
// its beginning, floxwynenv_res. A stored 0 still counts as present.
TEST_F(SaverSettingsTest, HasKeyIgnoresCase) {
    EXPECT_FALSE(ScreenSaverDefaultsAccessor::hasKey("floxwynenv_reset"));
    tz::tzSetInt(*defaults, 0, "floxwynenv_reset");
    EXPECT_TRUE(ScreenSaverDefaultsAccessor::hasKey("FLOXWYNENV_RESET"));
    EXPECT_TRUE(ScreenSaverDefaultsAccessor::hasKey("floxwynenv_reset"));
    EXPECT_FALSE(ScreenSaverDefaultsAccessor::hasKey("floxwynenv_res"));
}

// A readable environment value beats the stored one, so Disabled gives false over a stored true.
// An unreadable one such as maybe is skipped in favour of the stored value, or gives no answer
// when nothing is stored. Stored values are stricter than the environment: the integer 1 reads as
// true, but the text "true" gives no answer.
TEST_F(SaverSettingsTest, EnvironmentWinsUnparsableIsPassedOverNameCaseIgnored) {
    const struct {
        const char* name;
        std::optional<std::string> environment;
        std::optional<PropertyListValue> stored;
        std::optional<bool> expected;
    } cases[] = {
        {"FLOXWYNENV_DISKCACHE", "Disabled", PropertyListValue(true), false},
        {"floxwynenv_diskcache", "yes", PropertyListValue(false), true},
        {"Floxwynenv_DiskCache", "maybe", PropertyListValue(false), false},
        {"floxwynenv_diskcache", "maybe", std::nullopt, std::nullopt},
        {"floxwynenv_diskcache", std::nullopt, PropertyListValue(std::int64_t{1}), true},
        {"floxwynenv_diskcache", std::nullopt, PropertyListValue(std::string("true")),
         std::nullopt},
        {"floxwynenv_diskcache", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Lives for one row only, since the rows spell the name in different cases and a variable
        // left over from an earlier row would match as well.
        ScopedEnvironment variable{c.name, c.environment};
        // The rows share one domain, so a row without a stored value has to remove what the row
        // before it left there.
        if (c.stored)
            defaults->set(*c.stored, EnvironmentSwitch::diskcache);
        else
            defaults->removeObject(EnvironmentSwitch::diskcache);
        EXPECT_EQ(EnvironmentAccessor::boolForKey(EnvironmentSwitch::diskcache), c.expected)
            << c.name << " " << c.environment.value_or("(unset)");
    }
}

} // namespace
} // namespace floxwyn
