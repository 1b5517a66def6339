// The brain's start-up: the banner and the lines that follow it, the settings reset rule, the
// stored build number, the GPU choice, the registry it leaves behind and the settings
// subscription.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/foundation/UserDefaults.hpp"
#include "platform/gpu/MTLDevice.hpp"
#include "saver/brain/BrainTestSupport.hpp"
#include "saver/canvas/Repertory.hpp"
#include "saver/settings/SaverSettings.hpp"
#include "saver/settings/ScreenSaverDefaultsAccessor.hpp"
#include "tolvane/system/UserDefaultsTolvane.hpp"

namespace floxwyn::testing {
namespace {

using SaversBrainStartUpTest = BrainTest;

// Keeps the repertory's own order and any duplicates, so comparing the result with a plain vector
// checks sequence and count as well as membership.
std::vector<std::string> codesOf(const Repertory& repertory) {
    std::vector<std::string> codes;
    for (const auto& description : repertory.screenSaverDescriptions())
        codes.push_back(description->code);
    return codes;
}

TEST_F(SaversBrainStartUpTest, TheBannerTheDatabaseAndTheChosenGpuAreLogged) {
    auto& brain = startBrain();
    const std::string banner = "Floxwyn Nimb started (com.floxwyn.Nimb, Version 1.0.0, Build 48).";
    EXPECT_EQ(brain.startBanner(), banner);
    // The log line carries the hearts in front and startBanner() returns the text without them, so
    // the prefix is added here. A count of 1 also rules out a second start-up within the same
    // test.
    EXPECT_EQ(countLogged("💛💛 " + banner), 1u);
    EXPECT_EQ(countLogged("Emoji database: "), 1u);
    // An assertion that ends the test, because the next lines go through both the optional and the
    // pointer. A mere expectation would carry on and dereference nothing.
    ASSERT_TRUE(brain.emojiManagers && brain.emojiManagers->metalManager);
    const auto& gpu = brain.emojiManagers->metalManager->config();
    ASSERT_NE(gpu.device, nullptr);
    EXPECT_EQ(countLogged("Chosen GPU: " + gpu.device->name()), 1u);
    EXPECT_NE(gpu.library, nullptr);
    // Without the switch nothing about the other devices.
    EXPECT_FALSE(logged("GPU #"));
    // The banner comes after the settings lines and before the database.
    const auto lines = loggedLines();
    // All three positions start one past the last index. If the banner or the database line were
    // missing, its position would stay at lines.size() and the comparison that wants it smaller
    // would fail. The GPU line's presence is settled by the count above.
    std::size_t bannerAt = lines.size(), databaseAt = lines.size(), gpuAt = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(banner) != std::string::npos)
            bannerAt = i;
        if (lines[i].find("Emoji database: ") != std::string::npos)
            databaseAt = i;
        if (lines[i].find("Chosen GPU: ") != std::string::npos)
            gpuAt = i;
    }
    // Two strict comparisons chain the order banner, database, GPU. Should a text occur more than
    // once, the loop keeps its last position, which is why the counts of 1 above matter.
    EXPECT_LT(bannerAt, databaseAt);
    EXPECT_LT(databaseAt, gpuAt);
    ASSERT_TRUE(brain.emojiManagers.has_value());
    EXPECT_NE(brain.emojiManagers->eim, nullptr);
}

TEST_F(SaversBrainStartUpTest, TheRegistryHoldsTheSaversInTheirOrderThenBlankThenRandom) {
    auto& brain = startBrain();
    const std::vector<std::string> savers{"BucketParty",
                                          "PatternsInTheRain",
                                          "Drama",
                                          "SlowFlip",
                                          "UnicodeSubcategories",
                                          "Alphabet",
                                          "Words",
                                          "FloxwynCommercial",
                                          "Speckle",
                                          "FlyingCubes",
                                          "DuckZoomer",
                                          "DuckDrops",
                                          "DuckSinus",
                                          "DuckStarfield",
                                          "DuckRollingmojis",
                                          "GooseAllEmojisParade",
                                          "GooseVerySimple"};
    // Starts as a copy of the savers, so the two extra entries can only come last. The comparison
    // below then fixes their places as well as their presence.
    auto all = savers;
    all.insert(all.end(), {"Blank", "Random"});
    EXPECT_EQ(codesOf(*brain.repertory), all);
    // Advancing and the default random choice use the savers alone. Blank and Random are in the
    // registry but must not turn up here, or a random pick could land on the blank screen or on
    // Random itself.
    EXPECT_EQ(brain.repertory->codes_forAdvancingAndDefaultRandomAll(), savers);
    EXPECT_NE(brain.repertory->screenSaverDescription_random(), nullptr);
}

// One stored build number and what a start makes of it. For example, a stored 47 resets the
// settings, leaves 48 behind and logs a line naming 47, while a stored 60 changes nothing and has
// no line.
struct BuildNumberCase {
    const char* name;

    // The case's name in test output instead of its bytes.
    friend void PrintTo(const BuildNumberCase& c, std::ostream* os) { *os << c.name; }
    // Empty means that the key is not written at all. A property-list value rather than an
    // integer, so that text and a not-a-number can be stored too.
    std::optional<plat::PropertyListValue> stored;
    bool resets;
    // The number found after the start: 48 after every reset, otherwise the stored number itself.
    std::int64_t storedAfter;
    const char* resetLine; // nullptr: none
};

// The files beside the settings file whose names start so.
std::vector<std::filesystem::path> filesStartingWith(const std::filesystem::path& file,
                                                     const std::string& suffix) {
    // The prefix is the full file name plus the suffix, such as "com.floxwyn.Nimb.plist.damaged-",
    // so the settings file itself does not match. The iterator throws if the folder does not
    // exist, and the order of its entries is unspecified, so callers should rely on the count or
    // on a single result.
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with(file.filename().string() + suffix))
            found.push_back(entry.path());
    return found;
}

class SaversBrainBuildNumberTest : public BrainTest,
                                   public ::testing::WithParamInterface<BuildNumberCase> {};

// Runs one start per case over settings that differ from the defaults, then compares the stored
// values, the brain's values, the file put aside and the log. Both branches check the same things
// from opposite sides, so a reset that does only half its work fails too.
TEST_P(SaversBrainBuildNumberTest, AnOldOrMissingBuildNumberResetsTheSettingsAndKeepsThemAside) {
    const auto& param = GetParam();
    auto stored = defaults();
    tz::tzSetString(*stored, std::string("Alpha"), "repertoryCode");
    tz::tzSetInt(*stored, 2, "multipleDisplayMode");
    if (param.stored)
        stored->set(*param.stored, "buildNumber");
    // The file's bytes are read just below, so the values have to be on disk by then.
    stored->synchronize();
    const std::filesystem::path file =
        plat::UserDefaults::preferencesDirectory() + "/com.floxwyn.Nimb.plist";
    // Taken before the start, because a reset changes the settings file. It is the only record of
    // the old bytes to compare the kept copy with.
    const std::string before = plat::testing::readWholeFile(file);

    auto& brain = startBrain();
    const auto after = defaults();
    EXPECT_EQ(tz::tzIntForKey(*after, "buildNumber"), param.storedAfter);
    const auto kept = filesStartingWith(file, ".damaged-");
    if (param.resets) {
        // Asks for the raw object, which tells a removed key from one that was merely set back to
        // a default value.
        EXPECT_EQ(after->object("repertoryCode"), std::nullopt);
        EXPECT_EQ(after->object("multipleDisplayMode"), std::nullopt);
        EXPECT_NE(brain.saverSettings->repertoryCode, "Alpha");
        EXPECT_EQ(brain.saverSettings->multipleDisplayMode,
                  SaverSettings::MultipleDisplayMode::onlyMain);
        // The settings as they were, kept where the log line says.
        ASSERT_EQ(kept.size(), 1u);
        // Byte for byte, so the kept file must be the old settings file unchanged and not a newly
        // written version of its values.
        EXPECT_EQ(plat::testing::readWholeFile(kept[0]), before);
        // The expected line is put together from the case's text and the path found on disk, so a
        // line that named another place would not match.
        EXPECT_EQ(countLogged(std::string(param.resetLine) + " The settings are kept in " +
                              kept[0].string() + "."),
                  1u);
    } else {
        EXPECT_TRUE(kept.empty());
        EXPECT_EQ(tz::tzStringForKey(*after, "repertoryCode"), "Alpha");
        EXPECT_EQ(brain.saverSettings->repertoryCode, "Alpha");
        // The 2 stored above reads back as allMonitorsDifferent, which differs from the onlyMain
        // that a reset leaves. That difference is what makes the two branches distinguishable.
        EXPECT_EQ(brain.saverSettings->multipleDisplayMode,
                  SaverSettings::MultipleDisplayMode::allMonitorsDifferent);
        EXPECT_FALSE(logged("Resetting."));
    }
    // This line belongs to the reset switch. A reset caused by the build number reports itself
    // with "Resetting." instead, so neither kind can pass for the other.
    EXPECT_FALSE(logged("Did reset Floxwyn settings"));
}

// The boundary lies at 48: 47 resets, while 48 and 60 do not. The log tells two kinds of odd value
// apart: text, even "48", reads as nil like a missing key, whereas a not-a-number counts as a
// number and reads as 0.
INSTANTIATE_TEST_SUITE_P(
    BuildNumbers, SaversBrainBuildNumberTest,
    ::testing::Values(
        BuildNumberCase{"Build47", plat::PropertyListValue(std::int64_t{47}), true, 48,
                        "💛💛 Found buildNumber 47 saver in settings. Resetting."},
        BuildNumberCase{"Build0", plat::PropertyListValue(std::int64_t{0}), true, 48,
                        "💛💛 Found buildNumber 0 saver in settings. Resetting."},
        BuildNumberCase{"Negative", plat::PropertyListValue(std::int64_t{-3}), true, 48,
                        "💛💛 Found buildNumber -3 saver in settings. Resetting."},
        BuildNumberCase{"Absent", std::nullopt, true, 48,
                        "💛💛 Found buildNumber nil saver in settings. Resetting."},
        // Not an integer: as absent.
        BuildNumberCase{"Text48", plat::PropertyListValue("48"), true, 48,
                        "💛💛 Found buildNumber nil saver in settings. Resetting."},
        BuildNumberCase{"NotANumber", plat::PropertyListValue(std::nan("")), true, 48,
                        "💛💛 Found buildNumber 0 saver in settings. Resetting."},
        BuildNumberCase{"Build48", plat::PropertyListValue(std::int64_t{48}), false, 48, nullptr},
        // A newer build's settings are kept and its number is never lowered.
        BuildNumberCase{"Build60", plat::PropertyListValue(std::int64_t{60}), false, 60, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A start with nothing stored takes the same reset path as a missing build number, but there are
// no earlier settings to put aside. Hence the line comes without its "kept in" part and no extra
// file appears.
TEST_F(SaversBrainStartUpTest, AFirstStartKeepsNothingAside) {
    auto& brain = startBrain();
    EXPECT_EQ(brain.saverSettings->repertoryCode, "Random");
    EXPECT_EQ(countLogged("💛💛 Found buildNumber nil saver in settings. Resetting."), 1u);
    EXPECT_FALSE(logged("The settings are kept in"));
    const std::filesystem::path file =
        plat::UserDefaults::preferencesDirectory() + "/com.floxwyn.Nimb.plist";
    EXPECT_TRUE(filesStartingWith(file, ".damaged-").empty());
}

// A spelling of the switch's key together with a value for it. The cases vary both, since neither
// the letter case nor the value may decide whether the reset happens.
struct ResetSwitchCase {
    const char* name;

    // The case's name in test output instead of its bytes.
    friend void PrintTo(const ResetSwitchCase& c, std::ostream* os) { *os << c.name; }
    const char* key;
    plat::PropertyListValue value;
};

class SaversBrainResetSwitchTest : public BrainTest,
                                   public ::testing::WithParamInterface<ResetSwitchCase> {};

TEST_P(SaversBrainResetSwitchTest, TheResetSwitchResetsExactlyOnce) {
    storeSettings("Alpha", 2);
    // Stored under the exact spelling of the case. The checks after the start ask for this
    // spelling and for the lower-case one.
    defaults()->set(GetParam().value, GetParam().key);
    defaults()->synchronize();

    auto& brain = startBrain();
    EXPECT_EQ(countLogged("💛💛 Did reset Floxwyn settings.."), 1u);
    // "Did reset Floxwyn settings.." does not contain "Resetting.", so this shows that the
    // build-number rule did not report a reset as well.
    EXPECT_FALSE(logged("Resetting."));
    const auto after = defaults();
    EXPECT_EQ(after->object(GetParam().key), std::nullopt) << "the switch went with the rest";
    EXPECT_FALSE(ScreenSaverDefaultsAccessor::hasKey("floxwynenv_reset"));
    EXPECT_EQ(after->object("repertoryCode"), std::nullopt);
    EXPECT_NE(brain.saverSettings->repertoryCode, "Alpha");
    // The reset leaves the current number behind. Without it the next start would find nil and
    // reset again, and the "Beta" stored below would be lost.
    EXPECT_EQ(tz::tzIntForKey(*after, "buildNumber"), 48);

    // The next start keeps what is stored now.
    tz::tzSetString(*after, std::string("Beta"), "repertoryCode");
    after->synchronize();
    // Empties the log so that the two negative checks at the end speak of the second start alone.
    capture->clear();
    auto& next = startBrain();
    EXPECT_EQ(next.saverSettings->repertoryCode, "Beta");
    EXPECT_FALSE(logged("Did reset"));
    EXPECT_FALSE(logged("Resetting."));
}

// The presence of the key is what counts: false and the text "no" reset just as true does.
INSTANTIATE_TEST_SUITE_P(
    Switches, SaversBrainResetSwitchTest,
    ::testing::Values(
        ResetSwitchCase{"TrueValue", "floxwynenv_reset", plat::PropertyListValue(true)},
        ResetSwitchCase{"FalseValue", "floxwynenv_reset", plat::PropertyListValue(false)},
        ResetSwitchCase{"UpperCase", "FLOXWYNENV_RESET", plat::PropertyListValue(1)},
        ResetSwitchCase{"MixedCaseText", "FloxwynEnv_Reset",
                        plat::PropertyListValue(std::string("no"))}),
    [](const auto& info) { return std::string(info.param.name); });

// A text stored for the GPU switch, and whether it selects the first listed device or falls back
// to the system's default one.
struct GpuCase {
    const char* name;

    // The case's name in test output instead of its bytes.
    friend void PrintTo(const GpuCase& c, std::ostream* os) { *os << c.name; }
    const char* value;
    bool firstOfTheList;
};

class SaversBrainGpuTest : public BrainTest, public ::testing::WithParamInterface<GpuCase> {};

TEST_P(SaversBrainGpuTest, TheGpuSwitchListsTheDevicesAndPicksByPosition) {
    // The switch is itself a stored setting, so a start that reset the settings would lose it
    // before a GPU is chosen.
    storeSettings("Alpha");
    tz::tzSetString(*defaults(), std::string(GetParam().value), "floxwynenv_gpu");
    defaults()->synchronize();

    auto& brain = startBrain();
    const auto devices = plat::MTLCopyAllDevices();
    // Device 0 is indexed below, so an empty list has to end the test here.
    ASSERT_FALSE(devices.empty());
    for (std::size_t i = 0; i < devices.size(); ++i)
        EXPECT_TRUE(logged("GPU #" + std::to_string(i) + ": ")) << i;
    // Together with the loop this rules out additional lines: each position is listed, and the
    // total is no larger than the list.
    EXPECT_EQ(countLogged("GPU #"), devices.size());
    // The mark stands between the number and the quoted name, and only for a low-power device.
    EXPECT_TRUE(logged("GPU #0: " + std::string(devices[0]->isLowPower() ? "[LOWPOWER] " : "") +
                       "\"" + devices[0]->name() + "\""));
    ASSERT_TRUE(brain.emojiManagers && brain.emojiManagers->metalManager);
    const auto& device = brain.emojiManagers->metalManager->config().device;
    ASSERT_NE(device, nullptr);
    // The first device is compared by name, the fallback by the device pointer itself.
    if (GetParam().firstOfTheList)
        EXPECT_EQ(device->name(), devices[0]->name());
    else
        EXPECT_EQ(device, plat::MTLCreateSystemDefaultDevice());
    EXPECT_EQ(countLogged("Chosen GPU: " + device->name()), 1u);
}

// Only "0" names a position here. "7" is past the end as long as there are fewer than eight
// devices, and neither a negative number nor a text that is no number may be used as an index.
INSTANTIATE_TEST_SUITE_P(Positions, SaversBrainGpuTest,
                         ::testing::Values(GpuCase{"Zero", "0", true},
                                           GpuCase{"PastTheEnd", "7", false},
                                           GpuCase{"Negative", "-1", false},
                                           GpuCase{"NoNumber", "x", false},
                                           GpuCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaversBrainStartUpTest, ViewsAreHeldWeaklyInRegistrationOrder) {
    storeSettings("Alpha");
    auto& brain = startBrainWithTestSavers();
    auto first = makeView();
    auto second = makeView();
    auto third = makeView();
    EXPECT_EQ(brain.liveViews(),
              (std::vector<std::shared_ptr<SaverWrapperView>>{first, second, third}));
    // The vectors compared above were temporaries, so this drops the last owner if the brain holds
    // none. The view then vanishes from the list without being unregistered by the test.
    second.reset();
    EXPECT_EQ(brain.liveViews(), (std::vector<std::shared_ptr<SaverWrapperView>>{first, third}));
    // Positions count from zero among the living views, so the third view has moved from 2 to 1.
    EXPECT_EQ(brain.positionOf(*third), 1u);
    EXPECT_TRUE(logged("deinit"));
}

TEST_F(SaversBrainStartUpTest, TheProcessBrainIsMadeOnFirstUse) {
    storeSettings("Alpha");
    // Clears the process-wide brain first, since one left in place would be returned instead of a
    // new one being made.
    replaceTheSaversBrainForTests(nullptr);
    EXPECT_FALSE(hasTheSaversBrain());
    auto& brain = TheSaversBrain();
    EXPECT_TRUE(hasTheSaversBrain());
    // The same address on a second call, and one banner below, show that later calls reuse the
    // brain rather than start another.
    EXPECT_EQ(&TheSaversBrain(), &brain);
    EXPECT_EQ(countLogged("Floxwyn Nimb started"), 1u);
}

TEST_F(SaversBrainStartUpTest, TheBrainSubscribesToSettingsChanges) {
    storeSettings("Alpha", 2);
    // "Alpha" and "Gamma" are not among the codes of the ordinary registry, so this test needs the
    // start with the test savers.
    auto& brain = startBrainWithTestSavers();
    const auto view = showNewView();
    ASSERT_EQ(view.code(), "Alpha");
    brain.saverSettings->setAndNotify("Gamma");
    // Posted synchronously: the new canvas is there when the call returns.
    EXPECT_EQ(view.code(), "Gamma");
    EXPECT_TRUE(logged("settingsDidChange"));
}

using SaversBrainDeathTest = BrainTest;

// Calls the settings handler directly from a second thread and expects the process to end with the
// message below, which is matched against the error output of the child process.
TEST_F(SaversBrainDeathTest, ASettingsNotificationOffTheMainThreadStops) {
    // This style runs the test binary afresh for the child instead of only forking, which matters
    // once a process may have more than one thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    storeSettings("Alpha");
    auto& brain = startBrain();
    EXPECT_DEATH(
        {
            std::thread other([&] {
                // The notification lives on the other thread's stack for the whole call. Joining
                // keeps the captured brain reference valid and, if the handler did return, lets
                // the block finish, so that the test fails for not dying.
                const plat::Notification notification{
                    std::string(SaverSettingsDidChangeNotificationName), nullptr, {}};
                brain.settingssDidChange(&notification);
            });
            other.join();
        },
        "The settings changed off the main thread");
}

} // namespace
} // namespace floxwyn::testing
