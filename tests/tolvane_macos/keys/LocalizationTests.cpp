/*
 * Checks the text table of the shortcut view: how it chooses between English and German, and how
 * texts are registered and looked up. The first two tests build tables of their own from a given
 * localization. The last one drives the shared table through a temporary main bundle and the LANG
 * variable, both of which belong to the whole process and have to be put back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.hpp"
#include "tolvane_macos/keys/ShortcutView.hpp"
#include "tolvane_macos/keys/TolvaneInternalLocalization.hpp"

namespace tzmac {
namespace {

using L = TolvaneInternalLocalizationLanguage;

TEST(TolvaneInternalLocalization, TheWholeFirstLocalizationChoosesTheLanguage) {
    // Just "de" itself gives German. "de-CH" is not shortened to its language and falls back to
    // English, as do unknown and absent localizations.
    const std::vector<std::pair<std::optional<std::string>, L>> cases{
        {"de", L::german},     {"de-CH", L::english}, {"fr", L::english},
        {"en-GB", L::english}, {"en", L::english},    {std::nullopt, L::english},
    };
    for (const auto& [first, language] : cases) {
        TolvaneInternalLocalization table(first);
        EXPECT_EQ(table.language(), language) << first.value_or("none");
        EXPECT_EQ(table.localizedText("Cancel"), language == L::german ? "Abbrechen" : "Cancel");
        EXPECT_EQ(table.localizedText("OK"), "OK");
    }
}

TEST(TolvaneInternalLocalization, RegisteredTextsAndMissingKeys) {
    TolvaneInternalLocalization table(std::string("en"));
    // A missing text comes back as its key between dollar signs, so it is visible on screen and
    // never empty.
    EXPECT_EQ(table.localizedText("ShortcutView_Missing"), "$$ShortcutView_Missing$$");
    table.registerMap({{"Record Shortcut", "Record"}}, "ShortcutView");
    // The prefix is already registered, so this whole map is ignored: the first text stays and
    // even the new key "Other" is not added. Lookup keys are the prefix, an underscore and the
    // key.
    table.registerMap({{"Record Shortcut", "again"}, {"Other", "x"}}, "ShortcutView");
    EXPECT_EQ(table.localizedText("ShortcutView_Record Shortcut"), "Record")
        << "a prefix registers once";
    EXPECT_EQ(table.localizedText("ShortcutView_Other"), "$$ShortcutView_Other$$");
    EXPECT_EQ(table.localizedText(""), "$$$$");
    EXPECT_EQ(table.registeredPrefixes(), (std::set<std::string>{"ShortcutView"}));
}

// The shared table of a main bundle with English, German and Swiss German folders, chosen by
// the user's language.
TEST(TolvaneInternalLocalization, TheSharedTableFollowsTheMainBundle) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("i43-bundle-" + std::to_string(getpid()));
    for (const char* language : {"en", "de", "de-CH"})
        fs::create_directories(root / "Resources" / (std::string(language) + ".lproj"));
    // The parent must exist before the rename below can move the folders into it.
    fs::create_directories(root / "Contents");
    fs::rename(root / "Resources", root / "Contents" / "Resources");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // bundle is opened.
    std::ofstream(root / "Contents" / "Info.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>test.i43</string></dict></plist>";
    // setenv and unsetenv may invalidate these pointers, so the texts are copied. Later the
    // pointers just tell whether a variable was set.
    const char* savedLanguage = std::getenv("LANGUAGE");
    const char* savedLang = std::getenv("LANG");
    const std::string keepLanguage = savedLanguage ? savedLanguage : "";
    const std::string keepLang = savedLang ? savedLang : "";
    plat::Bundle::setMain(plat::Bundle::forPath(root));

    // Swiss German finds its own folder, "de-CH", and so gets English. French has no folder and
    // gets English as well.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"de_DE.UTF-8", "Aufnehmen"},
        {"de_CH.UTF-8", "Record Shortcut"},
        {"fr_FR.UTF-8", "Record Shortcut"}};
    for (const auto& [locale, text] : cases) {
        // LANGUAGE can take precedence over LANG, so it has to be out of the way.
        unsetenv("LANGUAGE");
        setenv("LANG", locale.c_str(), 1);
        // The language is fixed when a table is made. Dropping the old one before registering
        // makes each locale start with a new table.
        TolvaneInternalLocalization::replaceSharedForTesting(nullptr);
        registerLocalizations();
        EXPECT_EQ(TolvaneInternalLocalization::si().localizedText("ShortcutView_Record Shortcut"),
                  text)
            << locale;
    }
    // Later tests must not get a table that was chosen by this bundle.
    TolvaneInternalLocalization::replaceSharedForTesting(nullptr);
    plat::Bundle::setMain(nullptr);
    // If LANGUAGE was not set before, nothing is left to do, as the loop has removed it. LANG was
    // set by the loop and needs the explicit unsetenv.
    if (savedLanguage)
        setenv("LANGUAGE", keepLanguage.c_str(), 1);
    if (savedLang)
        setenv("LANG", keepLang.c_str(), 1);
    else
        unsetenv("LANG");
    fs::remove_all(root);
}

} // namespace
} // namespace tzmac
