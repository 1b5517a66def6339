/*
 * Tests text lookup, language choice and the debugging aids of TolvaneLocalization against a small
 * bundle written to disk. The fixture supplies an English and a German table, points the user's
 * environment at a scratch folder and counts language change notifications. The localization state
 * and the standard defaults are shared by the whole process, so both are reset around each test. A
 * typical test sets the main bundle, then the language, and then looks texts up.
 */
#include "tolvane/system/TolvaneLocalization.hpp"

#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/foundation/UserDefaults.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace tz;
using plat::UserDefaults;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;

class TzLocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment members are already in place when SetUp runs, so state built after these
        // resets sees the scratch folder and the German locale, not the settings of whoever runs
        // the tests.
        UserDefaults::resetStandardForTesting();
        TolvaneLocalization::resetForTesting();
        // The tables differ on purpose: OnlyEnglish is missing from the German one and Count from
        // the English one, while Hello and SaverSettings_Close are in both. This lets a test tell
        // which table answered.
        scratch.write("Saver.bundle/en.lproj/Localizable.strings",
                      "\"Hello\" = \"Hello\";\n\"OnlyEnglish\" = \"English only\";\n"
                      "\"SaverSettings_Close\" = \"Close\";\n");
        scratch.write("Saver.bundle/de.lproj/Localizable.strings",
                      "\"Hello\" = \"Hallo\";\n\"SaverSettings_Close\" = \"Schließen\";\n"
                      "\"Count\" = \"%d Bilder von %s\";\n");
        bundle = plat::Bundle::forPath(scratch.path() / "Saver.bundle");
        // A fatal failure in SetUp makes GoogleTest skip the test body.
        ASSERT_NE(bundle, nullptr);
        // The callback captures this, so the token must be kept and the observer removed before
        // the fixture goes. Tests read the counter right after changing the language, so they rely
        // on delivery within that call.
        token = plat::NotificationCenter::defaultCenter().addObserver(
            std::string(TolvaneLocalization_LanguageChangeNotification), nullptr,
            [this](const plat::Notification& n) {
                ++notifications;
                EXPECT_EQ(n.object, nullptr);
            });
    }
    void TearDown() override {
        // Goes first so that nothing the resets do can reach the counter.
        plat::NotificationCenter::defaultCenter().removeObserver(token);
        TolvaneLocalization::resetForTesting();
        UserDefaults::resetStandardForTesting();
    }

    // Must stay the first member: config and home take its path in their initializers. Destruction
    // runs in reverse, so the environment is restored before the folder object is destroyed.
    ScratchFolder scratch;
    ScopedEnvironment config{"XDG_CONFIG_HOME", (scratch.path() / "config").string()};
    ScopedEnvironment home{"HOME", scratch.path().string()};
    ScopedEnvironment language{"LANGUAGE", std::nullopt};
    // Together with the cleared LANGUAGE this makes German the user's language on any machine,
    // which the default language tests depend on.
    ScopedEnvironment locale{"LC_ALL", std::string("de_DE.UTF-8")};
    std::shared_ptr<plat::Bundle> bundle;
    plat::NotificationObserverToken token;
    int notifications = 0;
};

TEST_F(TzLocalizationTest, LookupGoesLanguageThenEnglishThenFallbackThenKey) {
    TolvaneLocalization::setMainBundle(bundle);
    TolvaneLocalization::setCurrentLanguage("de");
    EXPECT_EQ(TolvaneLocalization::localizedStringFor("Hello"), "Hallo");
    // The German table lacks this key, so the English text is used before any fallback or the key
    // itself.
    EXPECT_EQ(TolvaneLocalization::localizedStringFor("OnlyEnglish"), "English only");
    EXPECT_EQ(TolvaneLocalization::localizedStringFor("Nowhere", nullptr, {}, "Fallback"),
              "Fallback");
    EXPECT_EQ(TolvaneLocalization::localizedStringFor("Nowhere"), "Nowhere");
    // An empty fallback counts as given and comes back as it is; only a call without a fallback
    // returns the key.
    EXPECT_EQ(TolvaneLocalization::localizedStringFor("Nowhere", nullptr, {}, ""), "");
    // A table that does not exist falls through the same way.
    EXPECT_EQ(TolvaneLocalization::localizedStringFor("Hello", nullptr, "Other", "F"), "F");
}

TEST_F(TzLocalizationTest, PrefixedKeysAndFormats) {
    TolvaneLocalization::setMainBundle(bundle);
    TolvaneLocalization::setCurrentLanguage("de");
    // The prefix and the key are joined by an underscore, so this looks up SaverSettings_Close.
    // The bare key below is in neither table and comes back unchanged.
    EXPECT_EQ(localize("Close", "SaverSettings"), "Schließen");
    EXPECT_EQ(localize("Close"), "Close");
    // The German text is "%d Bilder von %s", so 3 fills the number and the name fills the string.
    EXPECT_EQ(formatLocalize("Count", std::nullopt, 3, "Anna"), "3 Bilder von Anna");
    // A mismatched argument is shown as such instead of being misread.
    EXPECT_EQ(formatLocalize("Count", std::nullopt, "x", "Anna"), "<mismatch> Bilder von Anna");
    TolvaneLocalization::setCurrentLanguage("en");
    EXPECT_EQ(localize("Close", "SaverSettings"), "Close");
}

TEST_F(TzLocalizationTest, OneNotificationPerRealLanguageChangeAndTheChoiceIsStored) {
    TolvaneLocalization::setMainBundle(bundle);
    EXPECT_EQ(TolvaneLocalization::availableLanguages(), (std::vector<std::string>{"de", "en"}));
    // The locale already makes German the default, yet the first explicit choice on fresh state
    // still notifies.
    TolvaneLocalization::setCurrentLanguage("de");
    EXPECT_EQ(notifications, 1);
    TolvaneLocalization::setCurrentLanguage("de");
    // Neither repeating the current language nor asking for one the bundle lacks may notify,
    // change the choice or touch the stored value.
    TolvaneLocalization::setCurrentLanguage("fr");
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(TolvaneLocalization::currentLanguage(), "de");
    EXPECT_EQ(UserDefaults::standard()->stringForKey(TolvaneLocalization_CurrentLanguageKey), "de");
    TolvaneLocalization::setCurrentLanguage("en");
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(UserDefaults::standard()->stringForKey(TolvaneLocalization_CurrentLanguageKey), "en");

    // A new start picks the stored choice up.
    TolvaneLocalization::resetForTesting();
    TolvaneLocalization::setMainBundle(bundle);
    EXPECT_EQ(TolvaneLocalization::initialLanguage(), "en");
    EXPECT_EQ(TolvaneLocalization::currentLanguage(), "en");
    EXPECT_EQ(TolvaneLocalization::localizedStringFor("Hello"), "Hello");
}

TEST_F(TzLocalizationTest, DefaultLanguageFollowsTheUserWhenOffered) {
    TolvaneLocalization::setMainBundle(bundle);
    EXPECT_EQ(TolvaneLocalization::defaultLanguage(), "de");
    // Nothing stored: the current language is the default one and its texts are shown.
    EXPECT_EQ(TolvaneLocalization::currentLanguage(), "de");
    EXPECT_EQ(TolvaneLocalization::localizedStringFor("Hello"), "Hallo");
    // Moves away from the default first, so that the return to "de" can only come from the reset.
    TolvaneLocalization::setCurrentLanguage("en");
    TolvaneLocalization::resetCurrentLanguageToDefault();
    EXPECT_EQ(TolvaneLocalization::currentLanguage(), "de");
}

TEST_F(TzLocalizationTest, WithoutAnyLanguageFolderTheKeyComesBack) {
    // Writing this file creates the bundle folder, which has no language folders.
    scratch.write("Empty.bundle/Info.plist", "");
    TolvaneLocalization::setMainBundle(plat::Bundle::forPath(scratch.path() / "Empty.bundle"));
    EXPECT_EQ(TolvaneLocalization::localizedStringFor("Hello"), "Hello");
    // The user's German is not offered by this bundle, so the default falls back to English.
    EXPECT_EQ(TolvaneLocalization::defaultLanguage(), "en");
}

TEST_F(TzLocalizationTest, DollarWrapMarksOnlyMissingTexts) {
    TolvaneLocalization::setMainBundle(bundle);
    TolvaneLocalization::setCurrentLanguage("de");
    TolvaneLocalization::setDebugOptions(true, false);
    EXPECT_EQ(TolvaneLocalization::getDebugOptions(), (LocalizationDebugOptions{true, false}));
    // With the first option on, a text missing in the current language is marked even though
    // English has it, so the English fallback no longer hides the gap.
    EXPECT_EQ(TolvaneLocalization::localizedStringFor("OnlyEnglish"), "$$$OnlyEnglish$$$");
    EXPECT_EQ(TolvaneLocalization::localizedStringFor("Hello"), "Hallo");
}

TEST_F(TzLocalizationTest, MissingKeysAreWrittenAsStringTableLines) {
    TolvaneLocalization::setMainBundle(bundle);
    TolvaneLocalization::setCurrentLanguage("de");
    testing::internal::CaptureStdout();
    // The second option starts a session at once and prints the file's path, so the capture has to
    // begin before this call.
    TolvaneLocalization::setDebugOptions(false, true);
    const std::string printed = testing::internal::GetCapturedStdout();
    // The file is expected directly in the home folder, which the fixture has pointed at the
    // scratch folder.
    const auto file = scratch.path() / std::string(TolvaneLocalization_MissingKeysFileName);
    EXPECT_EQ(printed, "Writing missing keys to = " + file.string() + "\n");
    EXPECT_EQ(TolvaneLocalization::localizedStringFor("Title_Main"), "Title_Main");
    EXPECT_EQ(TolvaneLocalization::localizedStringFor("Hello"), "Hallo");
    EXPECT_EQ(TolvaneLocalization::localizedStringFor("NoUnderscore"), "NoUnderscore");
    // Switching the option off ends the session before the file is read.
    TolvaneLocalization::setDebugOptions(false, false);

    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Two header lines and one line for each missing key; Hello was found and must leave no line.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::string(78, '='));
    EXPECT_EQ(lines[1].rfind("Session start at ", 0), 0u);
    EXPECT_NE(lines[1].find(", Language:de:"), std::string::npos);
    // The proposed text is the part after the underscore, so Title_Main gives "Main". A key
    // without an underscore is proposed whole.
    EXPECT_EQ(lines[2], "\"Title_Main\" = \"Main\";");
    EXPECT_EQ(lines[3], "\"NoUnderscore\" = \"NoUnderscore\";");

    // A second session appends.
    testing::internal::CaptureStdout();
    TolvaneLocalization::setDebugOptions(false, true);
    testing::internal::GetCapturedStdout();
    // Called only for its effect on the file, so the result is dropped.
    TolvaneLocalization::localizedStringFor("Other_Key");
    TolvaneLocalization::setDebugOptions(false, false);
    std::ifstream again(file);
    std::stringstream all;
    all << again.rdbuf();
    EXPECT_NE(all.str().find("\"Title_Main\" = \"Main\";\n"), std::string::npos);
    EXPECT_NE(all.str().find("\"Other_Key\" = \"Key\";\n"), std::string::npos);
}

TEST_F(TzLocalizationTest, LanguageNamesInTheCurrentLanguage) {
    TolvaneLocalization::setMainBundle(bundle);
    TolvaneLocalization::setCurrentLanguage("de");
    EXPECT_EQ(TolvaneLocalization::displayNameForLanguage("en"), "Englisch");
    TolvaneLocalization::setCurrentLanguage("en");
    EXPECT_EQ(TolvaneLocalization::displayNameForLanguage("de"), "German");
    // An unknown code gives an empty text, not the code itself.
    EXPECT_EQ(TolvaneLocalization::displayNameForLanguage("zz"), "");
}

TEST_F(TzLocalizationTest, AGivenBundleIsAskedFirstWithTheUsualFallback) {
    TolvaneLocalization::setMainBundle(bundle);
    TolvaneLocalization::setCurrentLanguage("en");
    // Opens the language folder itself as a bundle, with its string table at the top level. It
    // therefore answers in German although the current language is English.
    auto german = plat::Bundle::forPath(scratch.path() / "Saver.bundle" / "de.lproj");
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(localize("Hello", std::nullopt, german), "Hallo");
    // The given bundle lacks this key, so the lookup goes on to the main bundle's English table.
    EXPECT_EQ(localize("OnlyEnglish", std::nullopt, german), "English only");
}

TEST_F(TzLocalizationTest, InfoReportListsTheChoice) {
    TolvaneLocalization::setMainBundle(bundle);
    TolvaneLocalization::setCurrentLanguage("de");
    testing::internal::CaptureStdout();
    TolvaneLocalization::debug_printInfo();
    const std::string report = testing::internal::GetCapturedStdout();
    const std::string rule(81, '-');
    EXPECT_EQ(report.rfind(rule + "\nLocalization Info:\nMainBundle = nil\n", 0), 0u) << report;
    // These lines are searched for anywhere in the report, so other lines may stand between them.
    // The last entry includes the closing rule, which ties the fallback language to the end of the
    // list.
    for (const std::string& line : std::vector<std::string>{
             "(MainBundle ?? NSBundle.mainBundle()).localizations = [\"de\", \"en\"]\n",
             "UserDefaults TolvaneLocalization_CurrentLanguageKey = de\n",
             "UserDefaults AppleLanguages = nil\n", "TolvaneLocalization.initialLanguage() = de\n",
             "TolvaneLocalization.currentLanguage() = de\n",
             "TolvaneLocalization_FallbackDefaultLanguage = en\n" + rule + "\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line;
}

} // namespace
