#pragma once
// Bundles: folders of code and resources with an information property list.
//
// - A bundle on disk is Name.ext/Contents/{Info.plist, Linux/<library>.so, Resources/}. A folder
//   without "Contents" is a flat bundle: Info.plist (when any) and resources lie in the folder
//   itself; a language folder such as en.lproj opened as a bundle is one.
// - The main bundle is the bundle around the executable (.../Contents/Linux/<program>), or else
//   the executable's folder with an empty information dictionary; the host may replace it.
// - The bundles the process knows: the main bundle, every bundle opened with forPath or
//   forCode, and the bundles holding the loaded shared libraries.
// - Resources are looked up in the resource folder first, then in the preferred localizations'
//   "<language>.lproj" folders in order.
// - Preferred localizations: the user's languages (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG)
//   that the bundle has, language and region first, then the language alone; when none
//   matches, the development localization, "en", or the first localization.
// - Strings tables ("<table>.strings", default "Localizable") are read from the preferred
//   localizations' folders, then the development localization's, then the resource folder;
//   a key missing in one is looked up in the next. Tables are text files (see StringsTable.hpp)
//   or property lists of strings, read once and kept.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/PropertyList.hpp"
#include "platform/foundation/URL.hpp"

namespace plat {

class Bundle final {
public:
    struct PrivateTag {};
    Bundle(PrivateTag, std::filesystem::path path, bool isPlainProgramFolder);

    // Far above the files a bundle carries (an information list under a kilobyte, strings
    // tables of some ten kilobytes); a larger one is refused as damaged.
    static constexpr std::uint64_t maximumInfoFileSize = std::uint64_t{1} << 20;
    static constexpr std::uint64_t maximumStringsFileSize = std::uint64_t{4} << 20;

    static std::shared_ptr<Bundle> main();
    // Replaces the main bundle (the host's bundle); nullptr goes back to the executable's.
    static void setMain(std::shared_ptr<Bundle> bundle);
    static std::shared_ptr<Bundle> withIdentifier(std::string_view identifier);
    // The bundle of an existing folder, the same object for the same folder; nullptr otherwise.
    static std::shared_ptr<Bundle> forPath(const std::filesystem::path& path);
    static std::shared_ptr<Bundle> forURL(const URL& url);
    // The bundle holding the shared library that contains the code at address; the main
    // bundle for code of the executable or of a library outside any bundle.
    static std::shared_ptr<Bundle> forCode(const void* address);
    static std::vector<std::shared_ptr<Bundle>> allBundles();

    URL bundleURL() const;
    std::string bundlePath() const { return path_.string(); }
    std::optional<std::string> bundleIdentifier() const;

    const PropertyListValue::Dictionary& infoDictionary() const { return info_; }
    std::optional<PropertyListValue> object(std::string_view forInfoDictionaryKey) const;

    std::optional<URL> resourceURL() const;
    std::optional<std::string> resourcePath() const;
    // A file or folder named name + "." + extension (no extension: the name as given); an empty
    // name takes the first such resource in name order.
    std::optional<URL> url(std::string_view forResource, std::string_view withExtension = {},
                           std::string_view subdirectory = {}) const;
    std::vector<URL> urls(std::string_view forResourcesWithExtension,
                          std::string_view subdirectory = {}) const;
    std::optional<std::string> path(std::string_view forResource,
                                    std::string_view ofType = {}) const;

    // The names of the "<language>.lproj" folders of the resources, sorted.
    std::vector<std::string> localizations() const;
    std::vector<std::string> preferredLocalizations() const;
    // CFBundleDevelopmentRegion of the information dictionary.
    std::optional<std::string> developmentLocalization() const;

    // The text for key in the table; value when the key is missing, or the key itself when
    // value is empty.
    std::string localizedString(std::string_view forKey, std::string_view value = {},
                                std::string_view table = {}) const;

    // The user's languages, most wanted first, as "de_DE" / "de" forms of the environment.
    static std::vector<std::string> userLanguages();

private:
    std::filesystem::path resourceFolder() const;
    std::vector<std::filesystem::path> localizedFolders() const;
    const std::map<std::string, std::string>& table(const std::filesystem::path& file) const;

    std::filesystem::path path_;
    bool flat_ = false;
    PropertyListValue::Dictionary info_;

    mutable std::mutex tablesMutex_;
    mutable std::map<std::filesystem::path, std::map<std::string, std::string>> tables_;
};

} // namespace plat
