/*
 * Exercises typed reading and writing of preferences on top of an untyped key-value store. Most
 * tests pass a named suite explicitly to free functions, write through a typed setter or the raw
 * store, and read back through the getters. The remaining ones use the process-wide standard
 * store, through the facade or through its global domain. Whatever depends on a restart or on
 * per-process state runs in the child of an exit test, which reports its result through its exit
 * code because its memory is not visible to the parent.
 */
#include "tolvane/system/UserDefaultsTolvane.hpp"

#include "platform/foundation/ScratchFolder.hpp"
#include "platform/log/Logger.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

using namespace tz;
using plat::PropertyListValue;
using plat::UserDefaults;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;

// The members are built before SetUp runs and are destroyed after TearDown, so the standard
// instance is reset while XDG_CONFIG_HOME still names the scratch folder of the running test.
class TzDefaultsTest : public ::testing::Test {
protected:
    // The standard instance is shared by the whole process. Resetting it on both sides of a test
    // keeps an instance opened under one test's folder from being used by the next.
    void SetUp() override { UserDefaults::resetStandardForTesting(); }
    void TearDown() override { UserDefaults::resetStandardForTesting(); }

    // A folder the child of a death test shares with this process: a child re-run from the
    // start of the test would otherwise make a scratch folder of its own.
    std::string sharedFolder() {
        // In the parent the variable is normally unset, so the first call gives the scratch path,
        // which the test then exports under this name. A child re-run from the start inherits it
        // and gets the parent's folder here.
        if (const char* inherited = std::getenv("TZ_TESTS_SHARED_CONFIG"))
            return inherited;
        return scratch.path().string();
    }

    // The same short name gives the same domain in parent and child, which is what lets the
    // restart tests read back what the child stored.
    std::shared_ptr<UserDefaults> open(const std::string& name) {
        return UserDefaults::suite("tz.tests." + name);
    }

    // The order of these three members matters: the folder must exist before the variable can name
    // it, and the variable must be set before a suite is opened, or the suite would belong to the
    // configuration folder of the user running the tests.
    ScratchFolder scratch;
    ScopedEnvironment config{"XDG_CONFIG_HOME", scratch.path().string()};
    std::shared_ptr<UserDefaults> defaults = open("typed");
};

TEST_F(TzDefaultsTest, EveryGetterAnswersNothingForAMissingKey) {
    auto& d = *defaults;
    EXPECT_EQ(tzIntForKey(d, "k"), std::nullopt);
    EXPECT_EQ(tzDoubleForKey(d, "k"), std::nullopt);
    EXPECT_EQ(tzFloatForKey(d, "k"), std::nullopt);
    EXPECT_EQ(tzBoolForKey(d, "k"), std::nullopt);
    EXPECT_EQ(tzDateForKey(d, "k"), std::nullopt);
    EXPECT_EQ(tzDataForKey(d, "k"), std::nullopt);
    EXPECT_EQ(tzStringForKey(d, "k"), std::nullopt);
    EXPECT_EQ(tzStringArrayForKey(d, "k"), std::nullopt);
    // The dictionary getter is the exception among these getters: it answers an empty dictionary,
    // so a caller cannot tell a missing key from a stored empty one.
    EXPECT_EQ(tzStringDictionaryForKey(d, "k"), StringDictionary{});
    EXPECT_EQ(tzUuidForKey(d, "k"), std::nullopt);
    EXPECT_EQ(tzCodableForKey<std::vector<int>>(d, "k"), std::nullopt);
}

// Numbers and booleans convert into each other, while text is not parsed: 2.7 reads as the integer
// 2 and as true, but "7" reads as neither an integer, a double nor a boolean.
TEST_F(TzDefaultsTest, StoredObjectsOfEachKindReadOnlyAsTheirType) {
    auto& d = *defaults;
    const plat::Date date{1000};
    struct Case {
        PropertyListValue stored;
        std::optional<std::int64_t> asInt;
        std::optional<double> asDouble;
        std::optional<bool> asBool;
        std::optional<std::string> asString;
        // For dates and data the table records only whether a value comes back, not which one.
        bool asDate;
        bool asData;
    };
    const std::vector<Case> cases{
        {PropertyListValue("7"), std::nullopt, std::nullopt, std::nullopt, "7", false, false},
        {PropertyListValue(true), 1, 1.0, true, std::nullopt, false, false},
        {PropertyListValue(2.7), 2, 2.7, true, std::nullopt, false, false},
        {PropertyListValue(std::int64_t{0}), 0, 0.0, false, std::nullopt, false, false},
        {PropertyListValue(date), std::nullopt, std::nullopt, std::nullopt, std::nullopt, true,
         false},
        {PropertyListValue(plat::Data{1, 2}), std::nullopt, std::nullopt, std::nullopt,
         std::nullopt, false, true},
        {PropertyListValue(PropertyListValue::Array{}), std::nullopt, std::nullopt, std::nullopt,
         std::nullopt, false, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // Every row overwrites the same key, so each getter meets exactly one stored kind at a
        // time.
        d.set(c.stored, "k");
        SCOPED_TRACE(i);
        EXPECT_EQ(tzIntForKey(d, "k"), c.asInt);
        EXPECT_EQ(tzDoubleForKey(d, "k"), c.asDouble);
        EXPECT_EQ(tzBoolForKey(d, "k"), c.asBool);
        EXPECT_EQ(tzStringForKey(d, "k"), c.asString);
        EXPECT_EQ(tzDateForKey(d, "k").has_value(), c.asDate);
        EXPECT_EQ(tzDataForKey(d, "k").has_value(), c.asData);
        EXPECT_EQ(tzUuidForKey(d, "k"), std::nullopt);
        // Codable values are kept as JSON data. The bytes 1 and 2 of the data row are not JSON, so
        // that row gives nothing as well.
        EXPECT_EQ(tzCodableForKey<int>(d, "k"), std::nullopt);
    }
}

TEST_F(TzDefaultsTest, SettersStoreAndNothingRemovesTheKey) {
    auto& d = *defaults;
    tzSetInt(d, 42, "i");
    tzSetDouble(d, 0.5, "d");
    tzSetFloat(d, 0.1f, "f");
    // False is stored as a value of its own. The read below must give false rather than nothing,
    // which is the difference between "switched off" and "not set".
    tzSetBool(d, false, "b");
    tzSetDate(d, plat::Date{60}, "t");
    tzSetData(d, plat::Data{9}, "x");
    tzSetString(d, std::string("s"), "s");
    tzSetStringArray(d, std::vector<std::string>{"a", "b"}, "a");
    tzSetStringDictionary(d, StringDictionary{{"k", "v"}}, "m");
    EXPECT_EQ(tzIntForKey(d, "i"), 42);
    EXPECT_EQ(tzDoubleForKey(d, "d"), 0.5);
    // 0.1f has no exact binary form, so this holds only if the stored number converts back to the
    // very same float.
    EXPECT_EQ(tzFloatForKey(d, "f"), 0.1f);
    EXPECT_EQ(tzBoolForKey(d, "b"), false);
    EXPECT_EQ(tzDateForKey(d, "t"), plat::Date{60});
    EXPECT_EQ(tzDataForKey(d, "x"), plat::Data{9});
    EXPECT_EQ(tzStringForKey(d, "s"), "s");
    EXPECT_EQ(tzStringArrayForKey(d, "a"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(tzStringDictionaryForKey(d, "m"), (StringDictionary{{"k", "v"}}));

    // Passing nothing is how a caller deletes a key; no setter here needs a separate remove
    // function.
    tzSetInt(d, std::nullopt, "i");
    tzSetDouble(d, std::nullopt, "d");
    tzSetFloat(d, std::nullopt, "f");
    tzSetBool(d, std::nullopt, "b");
    tzSetDate(d, std::nullopt, "t");
    tzSetData(d, std::nullopt, "x");
    tzSetString(d, std::nullopt, "s");
    tzSetStringArray(d, std::nullopt, "a");
    tzSetStringDictionary(d, std::nullopt, "m");
    // An empty representation proves that the keys are gone. Reading through the getters alone
    // could not show this for "m", whose getter answers an empty dictionary either way.
    EXPECT_TRUE(d.dictionaryRepresentation().empty());
    EXPECT_EQ(tzIntForKey(d, "i"), std::nullopt);
}

// One element that is not text spoils the whole collection: the valid neighbours "a" and "v" are
// not returned on their own.
TEST_F(TzDefaultsTest, CollectionsWithAForeignElement) {
    auto& d = *defaults;
    d.set(PropertyListValue::Array{PropertyListValue("a"), PropertyListValue(1)}, "a");
    EXPECT_EQ(tzStringArrayForKey(d, "a"), std::nullopt);
    d.set(PropertyListValue::Dictionary{{"x", PropertyListValue("v")}, {"n", PropertyListValue(1)}},
          "m");
    EXPECT_EQ(tzStringDictionaryForKey(d, "m"), StringDictionary{});
    // A value that is no dictionary at all gives the same empty answer as a mixed one.
    d.set(PropertyListValue("plain"), "m");
    EXPECT_EQ(tzStringDictionaryForKey(d, "m"), StringDictionary{});
}

TEST_F(TzDefaultsTest, UuidsAreStoredAsTheirUpperCaseText) {
    auto& d = *defaults;
    // The text is given in lower case so that the upper-case form read back below shows a
    // conversion. Dereferencing at once is fine because the literal is well formed.
    const auto uuid = *plat::UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    tzSetUuid(d, uuid, "u");
    EXPECT_EQ(tzStringForKey(d, "u"), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(tzUuidForKey(d, "u"), uuid);
    // The value has the right kind, a string, but does not parse, and that too reads as nothing.
    d.set(PropertyListValue("not-a-uuid"), "u");
    EXPECT_EQ(tzUuidForKey(d, "u"), std::nullopt);
}

TEST_F(TzDefaultsTest, CodableValuesAreSortedPrettyJsonWithIsoDates) {
    auto& d = *defaults;
    // Dates count seconds from the start of 2001 in UTC, so 0 becomes 00:00:00 and 60 becomes
    // 00:01:00 in the text below.
    const std::map<std::string, plat::Date> value{{"b", plat::Date{0}}, {"a", plat::Date{60}}};
    tzSetCodable(d, std::optional(value), "c");
    // The comparison is byte for byte, so indentation, the spaces around the colons and the key
    // order are all part of the stored format.
    EXPECT_EQ(tzDataForKey(d, "c")->asStringView(),
              "{\n  \"a\" : \"2001-01-01T00:01:00Z\",\n  \"b\" : \"2001-01-01T00:00:00Z\"\n}");
    EXPECT_EQ((tzCodableForKey<std::map<std::string, plat::Date>>(d, "c")), value);

    // Data that does not decode reads as nothing, with a log line.
    plat::LogCapture capture;
    // The stored JSON is an object, and a vector needs an array. The capture starts after the
    // successful read above, so the single entry belongs to this failure.
    EXPECT_EQ(tzCodableForKey<std::vector<int>>(d, "c"), std::nullopt);
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].subsystem, "com.floxwyn.tolvane");
    EXPECT_NE(capture.entries()[0].message.find("c"), std::string::npos);

    // The empty optional is spelled with its type because the template cannot deduce the value
    // type from a bare nullopt.
    tzSetCodable(d, std::optional<std::vector<int>>(), "c");
    EXPECT_EQ(d.object("c"), std::nullopt);
}

TEST_F(TzDefaultsTest, ValuesSurviveARestartOfTheProcess) {
    const std::string name = "restart";
    ScopedEnvironment shared("TZ_TESTS_SHARED_CONFIG", sharedFolder());
    // This overrides the fixture's setting. In a re-run child the fixture has pointed the variable
    // at the child's own scratch folder, and without the override the two processes would use
    // different stores.
    ScopedEnvironment sharedConfig("XDG_CONFIG_HOME", sharedFolder());
    // The child writes and ends; this process opens the domain only afterwards.
    EXPECT_EXIT(
        {
            auto d = open(name);
            tzSetInt(*d, 52, "build");
            tzSetString(*d, std::string("abc"), "code");
            tzSetStringArray(*d, std::vector<std::string>{"x", "y"}, "codes");
            tzSetDouble(*d, 12.5, "interval");
            tzSetCodable(*d, std::optional(std::vector<int>{1, 2}), "list");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The child ended through std::_Exit, which runs no destructors or exit handlers. What is read
    // here must therefore have been written out by the setters themselves.
    auto d = open(name);
    EXPECT_EQ(tzIntForKey(*d, "build"), 52);
    EXPECT_EQ(tzStringForKey(*d, "code"), "abc");
    EXPECT_EQ(tzStringArrayForKey(*d, "codes"), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(tzDoubleForKey(*d, "interval"), 12.5);
    EXPECT_EQ(tzCodableForKey<std::vector<int>>(*d, "list"), (std::vector<int>{1, 2}));
}

TEST_F(TzDefaultsTest, DoOnceRunsOnceAcrossRestarts) {
    int first = 0;
    int other = 0;
    // The first call runs the first closure and the second call runs the alternative. The third
    // has no alternative and does nothing, so both counters end at 1.
    tzDoOnce(
        *defaults, "welcome", [&] { ++first; }, [&] { ++other; });
    tzDoOnce(
        *defaults, "welcome", [&] { ++first; }, [&] { ++other; });
    tzDoOnce(*defaults, "welcome", [&] { ++first; });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(other, 1);
    EXPECT_TRUE(tzWasDoneOnce(*defaults, "welcome"));
    // The flag is an ordinary boolean under the prefixed name, so it shares the key space with
    // other preferences and removing that key would make the action run again.
    EXPECT_EQ(tzBoolForKey(*defaults, "wasDoneOnce_welcome"), true);
    EXPECT_FALSE(tzWasDoneOnce(*defaults, "other"));

    const std::string name = "once";
    ScopedEnvironment shared("TZ_TESTS_SHARED_CONFIG", sharedFolder());
    ScopedEnvironment sharedConfig("XDG_CONFIG_HOME", sharedFolder());
    // Exit code 0 means that the closure ran in the child, which shows that the flag was not yet
    // set in this domain.
    EXPECT_EXIT(
        {
            auto d = open(name);
            bool ran = false;
            tzDoOnce(*d, "intro", [&] { ran = true; });
            std::_Exit(ran ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    auto d = open(name);
    bool ranAgain = false;
    bool ranElse = false;
    tzDoOnce(
        *d, "intro", [&] { ranAgain = true; }, [&] { ranElse = true; });
    EXPECT_FALSE(ranAgain);
    EXPECT_TRUE(ranElse);
}

// The comparison is exact in kind, case and length: a true boolean, the number 1, "yes" and "YES "
// with a trailing space all leave the switch off.
TEST_F(TzDefaultsTest, IgnoreStateIsExactlyTheTextYES) {
    auto& d = *defaults;
    const std::vector<std::pair<std::optional<PropertyListValue>, bool>> cases{
        {PropertyListValue("YES"), true},   {PropertyListValue("yes"), false},
        {PropertyListValue("YES "), false}, {PropertyListValue(true), false},
        {PropertyListValue(1), false},      {std::nullopt, false},
    };
    for (const auto& [stored, expected] : cases) {
        // The last row passes nothing and so removes the key left by the row before it.
        d.set(stored, "ApplePersistenceIgnoreState");
        EXPECT_EQ(develop_ignoreState(d), expected);
    }
}

// In the first child the switch is on before the facade is used. Facade writes still reach the
// store, as the free functions show by reading them, but facade reads answer nothing, even after
// the switch changes to NO.
TEST_F(TzDefaultsTest, TheIgnoreStateLatchSilencesTheFacadeForTheProcess) {
    // The latch is taken once per process, so each case runs in a process of its own.
    EXPECT_EXIT(
        {
            auto standard = UserDefaults::standard();
            standard->set(std::string("YES"), "ApplePersistenceIgnoreState");
            TolvaneUserDefaults::setBool(true, "crashed");
            TolvaneUserDefaults::setInt(5, "n");
            bool ok = TolvaneUserDefaults::boolForKey("crashed") == std::nullopt &&
                      TolvaneUserDefaults::intForKey("n") == std::nullopt &&
                      tzBoolForKey("crashed") == true && tzIntForKey("n") == 5;
            // Later changes of the switch do not count until the next start.
            standard->set(std::string("NO"), "ApplePersistenceIgnoreState");
            ok = ok && TolvaneUserDefaults::boolForKey("crashed") == std::nullopt;
            ok = ok && TolvaneUserDefaults::synchronize();
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The reverse order: the facade is first used with the switch unset, so setting YES afterwards
    // silences neither the value already written nor later ones.
    EXPECT_EXIT(
        {
            TolvaneUserDefaults::setBool(true, "crashed");
            bool ok = TolvaneUserDefaults::boolForKey("crashed") == true;
            UserDefaults::standard()->set(std::string("YES"), "ApplePersistenceIgnoreState");
            ok = ok && TolvaneUserDefaults::boolForKey("crashed") == true;
            TolvaneUserDefaults::setString(std::string("v"), "s");
            ok = ok && TolvaneUserDefaults::stringForKey("s") == "v";
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(TzDefaultsTest, DarkModeFromTheGlobalDomain) {
    auto standard = UserDefaults::standard();
    const std::vector<std::pair<std::optional<PropertyListValue>, bool>> cases{
        {PropertyListValue("Dark"), true},
        {PropertyListValue("dark"), true},
        {PropertyListValue("Light"), false},
        {PropertyListValue(1), false},
        {std::nullopt, false},
    };
    for (const auto& [stored, expected] : cases) {
        // The unrelated entry keeps the domain from being empty in the last row, so that row tests
        // a missing style key rather than a missing domain.
        UserDefaults::Dictionary domain{{"other", PropertyListValue(1)}};
        if (stored)
            domain.emplace("AppleInterfaceStyle", *stored);
        standard->setPersistentDomain(domain, plat::NSGlobalDomain);
        EXPECT_EQ(isDarkMode(), expected);
    }
    // With the whole domain gone the answer is light as well.
    standard->removePersistentDomain(plat::NSGlobalDomain);
    EXPECT_FALSE(isDarkMode());
}

} // namespace
