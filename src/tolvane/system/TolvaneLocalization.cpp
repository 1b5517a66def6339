/*
 * Keeps one process-wide state with the chosen language and its opened folder, and resolves keys
 * against it. A lookup first works out the fallback text, from English or from the dollar
 * wrapping, and then asks the given bundle or the current language's one, which answers with that
 * fallback for a missing key. The language is picked lazily: currentLanguage takes the stored one
 * through initialLanguage, or else the default. setMainBundle belongs before the first lookup,
 * because bundles opened earlier stay in the state.
 */
#include "tolvane/system/TolvaneLocalization.hpp"

#include "platform/foundation/DateFormatter.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/Locale.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/UserDefaults.hpp"
#include "tolvane/system/StreamWriter.hpp"
#include "tolvane/system/TolvaneCoding.hpp"
#include "tolvane/system/TolvaneLog.hpp"

#include <algorithm>
#include <iostream>

namespace tz {

namespace {

// Handed to a bundle as the default value: getting it back means the key is missing. A real text
// equal to it would count as missing.
constexpr std::string_view noRealValue = "$$$%%%NO_REAL_VALUE%%%$$$";

struct State {
    std::shared_ptr<plat::Bundle> mainBundle;
    std::shared_ptr<plat::Bundle> englishBundle;
    std::shared_ptr<plat::Bundle> currentLanguageBundle;
    // Empty until a language is set or first asked for, which is how currentLanguage knows that it
    // still has to choose.
    std::optional<std::string> currentLanguage;
    bool dollarWrapMissing = false;
    bool logMissingKeys = false;
    std::unique_ptr<StreamWriter> missingKeysWriter;
};

State& state() {
    static State instance;
    return instance;
}

std::shared_ptr<plat::Bundle> mainBundle() {
    return state().mainBundle ? state().mainBundle : plat::Bundle::main();
}

// Null when the main bundle has no "lproj" folder for the language.
std::shared_ptr<plat::Bundle> languageBundle(const std::string& language) {
    auto path = mainBundle()->path(language, "lproj");
    return path ? plat::Bundle::forPath(*path) : nullptr;
}

// The bundle's text, or value for a missing key. The bundle answers the key for an empty
// value, so an empty fallback is told apart with the sentinel.
std::string lookup(const plat::Bundle& bundle, std::string_view key, std::string_view value,
                   const std::optional<std::string>& table) {
    std::string found = bundle.localizedString(key, noRealValue, table ? *table : "");
    return found == noRealValue ? std::string(value) : found;
}

// An exact comparison: "en-GB" is not offered by a bundle that lists just "en".
bool isOffered(const std::string& language) {
    const auto languages = mainBundle()->localizations();
    return std::find(languages.begin(), languages.end(), language) != languages.end();
}

void openMissingKeysLog() {
    auto& s = state();
    // An open log is kept, so switching the option on twice writes one session header.
    if (s.missingKeysWriter)
        return;
    const std::string path = plat::FileManager::defaultManager()->homeDirectoryPath() + "/" +
                             std::string(TolvaneLocalization_MissingKeysFileName);
    detail::printLine("Writing missing keys to = " + path);
    const bool exists = plat::FileManager::defaultManager()->fileExists(path);
    s.missingKeysWriter = StreamWriter::open(path, "\n", TextEncoding::utf8, exists);
    if (!s.missingKeysWriter)
        return;
    s.missingKeysWriter->writeLine(std::string(78, '='));
    auto formatter = plat::DateFormatter::make();
    formatter->setDateFormat("yyyy-MM-dd HH:mm:ss");
    // Reads the field and not currentLanguage(), so opening the log doesn't choose a language; the
    // header says "nil" if none has been chosen yet.
    s.missingKeysWriter->writeLine("Session start at " + formatter->string(plat::Date::now()) +
                                   ", Language:" + s.currentLanguage.value_or("nil") + ":");
}

} // namespace

std::string TolvaneLocalization::localizedStringFor(
    std::string_view key, const std::shared_ptr<plat::Bundle>& bundle,
    const std::optional<std::string>& tableName, const std::optional<std::string>& fallbackValue) {
    auto& s = state();
    // Opened once and then reused; while it is null, the next lookup tries again.
    if (!s.englishBundle)
        s.englishBundle = languageBundle("en");

    if (s.logMissingKeys) {
        // Called for its effect: it chooses the language and opens its folder if that hasn't
        // happened yet, and the test below needs that folder.
        currentLanguage();
        // Without an open language folder nothing is in the chosen language: every key is missing.
        const bool missing = !s.currentLanguageBundle ||
                             s.currentLanguageBundle->localizedString(
                                 key, noRealValue, tableName.value_or("")) == noRealValue;
        if (missing && s.missingKeysWriter) {
            // The suggested text is the key without its part up to the first underscore:
            // "menu_file_open" is logged as "menu_file_open" = "file_open"; and a key with no
            // underscore is suggested whole. Repeated lookups of a missing key write repeated
            // lines.
            const auto underscore = key.find('_');
            const std::string_view shortKey =
                underscore == std::string_view::npos ? key : key.substr(underscore + 1);
            s.missingKeysWriter->writeLine("\"" + std::string(key) + "\" = \"" +
                                           std::string(shortKey) + "\";");
        }
    }

    const std::string start = fallbackValue ? *fallbackValue : std::string(key);
    std::string fallback;
    // Wrapping takes the place of the English lookup, so a text missing in the chosen language
    // shows up even when English has it: "menu_open" without a caller's fallback becomes
    // "$$$menu_open$$$".
    if (s.dollarWrapMissing)
        fallback = "$$$" + start + "$$$";
    else if (s.englishBundle)
        fallback = lookup(*s.englishBundle, key, start, tableName);
    else
        fallback = start;

    // An explicit bundle replaces the current language's one. A key it lacks goes straight to the
    // fallback, without a try in the current language.
    if (bundle)
        return lookup(*bundle, key, fallback, tableName);
    // Null until a language has been chosen and its folder opened. This method makes that choice
    // just when missing keys are logged; otherwise the fallback is the answer until then.
    if (s.currentLanguageBundle)
        return lookup(*s.currentLanguageBundle, key, fallback, tableName);
    return fallback;
}

// Null goes back to the platform's main bundle. The English and current language bundles already
// opened are left as they are.
void TolvaneLocalization::setMainBundle(std::shared_ptr<plat::Bundle> bundle) {
    state().mainBundle = std::move(bundle);
}

std::vector<std::string> TolvaneLocalization::availableLanguages() {
    return mainBundle()->localizations();
}

std::string TolvaneLocalization::defaultLanguage() {
    // Just the first preference counts. If it is not among the offered languages, the answer is
    // "en", and later preferences are not tried.
    const auto preferred = mainBundle()->preferredLocalizations();
    if (!preferred.empty() && isOffered(preferred.front()))
        return preferred.front();
    return std::string(TolvaneLocalization_FallbackDefaultLanguage);
}

// More than a read: a stored language is also applied through setCurrentLanguage, which can save
// it again and post the change notification. A stored value that is not a string is ignored in
// favour of the default.
std::string TolvaneLocalization::initialLanguage() {
    if (auto stored =
            plat::UserDefaults::standard()->object(TolvaneLocalization_CurrentLanguageKey);
        stored && stored->isString()) {
        const std::string language = *stored->string();
        setCurrentLanguage(language);
        return language;
    }
    return defaultLanguage();
}

std::string TolvaneLocalization::currentLanguage() {
    auto& s = state();
    if (!s.currentLanguage) {
        const std::string initial = initialLanguage();
        // Tested again because initialLanguage may have set the language and opened its folder
        // through setCurrentLanguage. What remains here is the default, or a stored language that
        // was not accepted; neither is saved or announced.
        if (!s.currentLanguage) {
            // Open its folder too, so the language reported is the one the texts come from.
            if (isOffered(initial))
                if (auto opened = languageBundle(initial))
                    s.currentLanguageBundle = std::move(opened);
            s.currentLanguage = initial;
        }
    }
    return *s.currentLanguage;
}

void TolvaneLocalization::setCurrentLanguage(const std::string& language) {
    auto& s = state();
    // Setting the same language again neither saves nor notifies. An empty current language equals
    // no string, so the first choice passes.
    if (s.currentLanguage == language)
        return;
    if (!isOffered(language))
        return;
    // The state is changed before the notification goes out, so an observer that asks for the
    // language or a text during the post gets the new one.
    s.currentLanguage = language;
    if (auto opened = languageBundle(language))
        s.currentLanguageBundle = std::move(opened);
    auto defaults = plat::UserDefaults::standard();
    defaults->set(language, TolvaneLocalization_CurrentLanguageKey);
    defaults->synchronize();
    plat::NotificationCenter::defaultCenter().post(
        std::string(TolvaneLocalization_LanguageChangeNotification));
}

void TolvaneLocalization::resetCurrentLanguageToDefault() {
    // Goes through the normal setter, so the default is stored as if it had been chosen, and later
    // starts read it from there.
    setCurrentLanguage(defaultLanguage());
}

std::string TolvaneLocalization::displayNameForLanguage(const std::string& language) {
    return plat::Locale(currentLanguage()).localizedLanguageName(language).value_or("");
}

void TolvaneLocalization::setDebugOptions(bool DollarWrapMissing, bool LogMissingKeys) {
    auto& s = state();
    s.dollarWrapMissing = DollarWrapMissing;
    s.logMissingKeys = LogMissingKeys;
    if (LogMissingKeys) {
        // Switching off closes and drops the writer, so switching on again opens the file anew and
        // writes another session header.
        openMissingKeysLog();
    } else if (s.missingKeysWriter) {
        s.missingKeysWriter->close();
        s.missingKeysWriter.reset();
    }
}

LocalizationDebugOptions TolvaneLocalization::getDebugOptions() {
    return {state().dollarWrapMissing, state().logMissingKeys};
}

void TolvaneLocalization::debug_printInfo() {
    auto joined = [](const std::vector<std::string>& list) {
        std::string out = "[";
        // The separator comes before each element but the first, so two languages give ["en",
        // "de"] and an empty list gives [].
        for (std::size_t i = 0; i < list.size(); ++i)
            out += (i ? ", \"" : "\"") + list[i] + "\"";
        return out + "]";
    };
    auto main = mainBundle();
    const std::string line(81, '-');
    detail::printLine(line);
    detail::printLine("Localization Info:");
    detail::printLine("MainBundle = " +
                      (state().mainBundle ? state().mainBundle->bundleIdentifier().value_or("nil")
                                          : std::string("nil")));
    detail::printLine("(MainBundle ?? NSBundle.mainBundle()).localizations = " +
                      joined(main->localizations()));
    detail::printLine("(MainBundle ?? NSBundle.mainBundle()).preferredLocalizations = " +
                      joined(main->preferredLocalizations()));
    detail::printLine("");
    auto defaults = plat::UserDefaults::standard();
    for (std::string_view key : {"AppleLanguages", "AppleLocale", "AppleTextDirection",
                                 "NSDoubleLocalizedStrings", "NSForceRightToLeftWritingDirection",
                                 "NSLanguages", "TolvaneLocalization_CurrentLanguageKey"}) {
        std::string value = "nil";
        // An array is tried first and joined with commas; other values are shown as text, then as
        // a number. A key without a value prints "nil".
        if (auto list = defaults->stringArrayForKey(key)) {
            value.clear();
            for (std::size_t i = 0; i < list->size(); ++i)
                value += (i ? "," : "") + (*list)[i];
        } else if (auto object = defaults->object(key)) {
            if (auto text = object->string())
                value = *text;
            else if (auto number = object->numberText())
                value = *number;
            else
                value = "(not a text)";
        }
        detail::printLine("UserDefaults " + std::string(key) + " = " + value);
    }
    detail::printLine("");
    // This call can apply the stored language, so printing the information may change the state
    // and notify observers.
    detail::printLine("TolvaneLocalization.initialLanguage() = " + initialLanguage());
    detail::printLine("TolvaneLocalization.defaultLanguage() = " + defaultLanguage());
    detail::printLine("TolvaneLocalization.currentLanguage() = " + currentLanguage());
    detail::printLine("TolvaneLocalization_FallbackDefaultLanguage = en");
    detail::printLine(line);
}

void TolvaneLocalization::resetForTesting() {
    auto& s = state();
    if (s.missingKeysWriter)
        s.missingKeysWriter->close();
    // Drops the bundles, the language and the debug options. The language saved in the standard
    // defaults stays, and the next initialLanguage reads it again.
    s = State{};
}

std::string localize(std::string_view text, const std::optional<std::string>& prefix,
                     const std::shared_ptr<plat::Bundle>& bundle,
                     const std::optional<std::string>& tableName) {
    // Prefix "menu" and text "open" give "menu_open". A prefix that is present but empty still
    // adds the underscore, giving "_open". No fallback is passed on, so a key found nowhere comes
    // back with its prefix.
    const std::string key = prefix ? *prefix + "_" + std::string(text) : std::string(text);
    return TolvaneLocalization::localizedStringFor(key, bundle, tableName);
}

} // namespace tz
