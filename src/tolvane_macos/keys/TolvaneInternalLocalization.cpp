/*
 * Builds one table of interface texts and hands it out through si(), which creates it on first
 * use. The constructor picks the language and fills in two built-in texts, registerMap adds
 * further ones under prefixed keys, and localizedText reads them back. The mutex covers just
 * creating and replacing the table, so callers have to keep registering and looking up from
 * running at the same time.
 */
#include "tolvane_macos/keys/TolvaneInternalLocalization.hpp"

#include <mutex>

#include "platform/foundation/Bundle.hpp"

namespace tzmac {

namespace {

std::unique_ptr<TolvaneInternalLocalization>& shared() {
    static std::unique_ptr<TolvaneInternalLocalization> table;
    return table;
}

std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}

std::optional<std::string> firstPreferredLocalization() {
    const auto list = plat::Bundle::main()->preferredLocalizations();
    if (list.empty())
        return std::nullopt;
    return list.front();
}

} // namespace

TolvaneInternalLocalization& TolvaneInternalLocalization::si() {
    std::lock_guard lock(sharedMutex());
    if (!shared())
        shared() = std::make_unique<TolvaneInternalLocalization>();
    return *shared();
}

// Assigning destroys the previous table, so a reference taken from si() before this call must not
// be used after it.
void TolvaneInternalLocalization::replaceSharedForTesting(
    std::unique_ptr<TolvaneInternalLocalization> table) {
    std::lock_guard lock(sharedMutex());
    shared() = std::move(table);
}

TolvaneInternalLocalization::TolvaneInternalLocalization()
    : TolvaneInternalLocalization(firstPreferredLocalization()) {}

TolvaneInternalLocalization::TolvaneInternalLocalization(
    std::optional<std::string> firstLocalization) {
    // The whole identifier counts: "de-CH" is not "de".
    language_ = firstLocalization.value_or("en") == "de"
                    ? TolvaneInternalLocalizationLanguage::german
                    : TolvaneInternalLocalizationLanguage::english;
    if (language_ == TolvaneInternalLocalizationLanguage::german) {
        code2string_["Cancel"] = "Abbrechen";
        code2string_["OK"] = "OK";
    } else {
        code2string_["Cancel"] = "Cancel";
        code2string_["OK"] = "OK";
    }
}

void TolvaneInternalLocalization::registerMap(const std::map<std::string, std::string>& map,
                                              const std::string& prefix) {
    if (registeredPrefixes_.contains(prefix))
        return;
    // A key "Record" under the prefix "ShortcutView" is stored as "ShortcutView_Record", and
    // localizedText must be given that full form.
    for (const auto& [key, text] : map)
        code2string_[prefix + "_" + key] = text;
    registeredPrefixes_.insert(prefix);
}

std::string TolvaneInternalLocalization::localizedText(std::string_view forKey) const {
    if (auto found = code2string_.find(forKey); found != code2string_.end())
        return found->second;
    return "$$" + std::string(forKey) + "$$";
}

} // namespace tzmac
