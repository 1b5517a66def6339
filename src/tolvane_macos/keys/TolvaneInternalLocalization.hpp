#pragma once
// The view library's own texts in English and German, one process-wide table: the language is
// chosen once from the main bundle's first preferred localization ("de" is German, anything
// else English), and views register their texts under a prefix before they need them. A key
// without a text looks itself up as "$$key$$", so a missing text shows on screen.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tzmac {

enum class TolvaneInternalLocalizationLanguage { english, german };

class TolvaneInternalLocalization final {
public:
    static TolvaneInternalLocalization& si();
    // For tests: the shared table from now on (nullptr: made again from the main bundle).
    static void replaceSharedForTesting(std::unique_ptr<TolvaneInternalLocalization> table);

    // From the main bundle's preferred localizations.
    TolvaneInternalLocalization();
    // From the first preferred localization (none counts as "en").
    explicit TolvaneInternalLocalization(std::optional<std::string> firstLocalization);

    TolvaneInternalLocalizationLanguage language() const { return language_; }
    const std::set<std::string>& registeredPrefixes() const { return registeredPrefixes_; }

    // Registers nothing when the prefix was registered before.
    void registerMap(const std::map<std::string, std::string>& map, const std::string& prefix);
    std::string localizedText(std::string_view forKey) const;

private:
    std::set<std::string> registeredPrefixes_;
    TolvaneInternalLocalizationLanguage language_ = TolvaneInternalLocalizationLanguage::english;
    std::map<std::string, std::string, std::less<>> code2string_;
};

} // namespace tzmac
