#pragma once
// The language the texts are shown in, and the lookup of localized texts in one bundle's
// language folders: the chosen language, then English, then the caller's fallback, then the key.
//
// Process-wide state meant for one thread (the main thread). The chosen language is stored in
// the standard defaults and a change is announced by a notification with no object.

#include "platform/foundation/Bundle.hpp"
#include "platform/log/Logger.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

inline constexpr std::string_view TolvaneLocalization_LanguageChangeNotification =
    "TolvaneLocalization_LanguageChangeNotification";
inline constexpr std::string_view TolvaneLocalization_CurrentLanguageKey =
    "TolvaneLocalization_CurrentLanguageKey";
inline constexpr std::string_view TolvaneLocalization_FallbackDefaultLanguage = "en";
// The missing-keys log, in the user's home folder.
inline constexpr std::string_view TolvaneLocalization_MissingKeysFileName =
    "TolvaneLocalization_MissingKeys.strings";

struct LocalizationDebugOptions {
    bool dollarWrapMissing = false;
    bool logMissingKeys = false;
    friend bool operator==(const LocalizationDebugOptions&,
                           const LocalizationDebugOptions&) = default;
};

class TolvaneLocalization final {
public:
    TolvaneLocalization() = default;

    static std::string localizedStringFor(std::string_view key,
                                          const std::shared_ptr<plat::Bundle>& bundle = nullptr,
                                          const std::optional<std::string>& tableName = {},
                                          const std::optional<std::string>& fallbackValue = {});

    static void setMainBundle(std::shared_ptr<plat::Bundle> bundle);
    static std::vector<std::string> availableLanguages();
    static std::string defaultLanguage();
    static std::string initialLanguage();
    static std::string currentLanguage();
    static void setCurrentLanguage(const std::string& language);
    static void resetCurrentLanguageToDefault();
    // The language's name in the current language; empty when there is none.
    static std::string displayNameForLanguage(const std::string& language);

    static void setDebugOptions(bool DollarWrapMissing, bool LogMissingKeys);
    static LocalizationDebugOptions getDebugOptions();
    static void debug_printInfo();

    // Forgets every choice and closes the missing-keys log (tests only).
    static void resetForTesting();
};

// The text for the key made of the receiver, or prefix + "_" + the receiver.
std::string localize(std::string_view text, const std::optional<std::string>& prefix = {},
                     const std::shared_ptr<plat::Bundle>& bundle = nullptr,
                     const std::optional<std::string>& tableName = {});

// The localized text used as a printf-style format. Arguments are checked against the
// conversions, so a translated format with the wrong conversion cannot misread them.
template <class... Args>
std::string formatLocalize(std::string_view text, const std::optional<std::string>& prefix,
                           const Args&... args) {
    return plat::renderLogMessage(localize(text, prefix), true, args...);
}

} // namespace tz
