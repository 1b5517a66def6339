/*
 * Finds bundle folders on disk, keeps one shared object per folder, and answers questions about
 * their information dictionary, resources and localized texts. A registry behind one mutex maps
 * canonical folder paths to bundles; the lookups by path, by code address and for the running
 * program end in the same opening step, which expects that mutex to be held. Resource searches go
 * through the resource folder and the language folders picked from the environment's locale
 * variables. Localized texts come from strings tables that each bundle parses on first use and
 * caches under a mutex of its own.
 */
#include "platform/foundation/Bundle.hpp"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "platform/foundation/FileHandle.hpp"
#include "platform/foundation/StringsTable.hpp"
#include "platform/log/Logger.hpp"

namespace plat {

namespace fs = std::filesystem;

namespace {

const Logger& bundleLog() {
    static const Logger logger("floxwyn.platform", "Bundle");
    return logger;
}

Data readFile(const fs::path& path, std::uint64_t limit) {
    return readData(URL::fileURLWithPath(path.string(), false), limit);
}

bool isDirectory(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool pathExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// The bundle folder of a file at Name.ext/Contents/Linux/<file>, if it lies in one.
std::optional<fs::path> bundleFolderAround(const fs::path& file) {
    // Works on path names first and touches the disk only for the final check:
    // "/opt/A.app/Contents/Linux/a" gives "/opt/A.app". The bundle folder's own extension is not
    // checked.
    const fs::path linuxFolder = file.parent_path();
    const fs::path contents = linuxFolder.parent_path();
    if (linuxFolder.filename() != "Linux" || contents.filename() != "Contents")
        return std::nullopt;
    fs::path bundle = contents.parent_path();
    if (bundle.empty() || !isDirectory(bundle))
        return std::nullopt;
    return bundle;
}

// Makes different spellings of one folder, such as a relative path or a symbolic link, give the
// same registry key. If the path cannot be resolved, it is only tidied as text, so links stay in
// it.
fs::path canonicalOrSelf(const fs::path& path) {
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? path.lexically_normal() : canonical;
}

// The mutex guards all the other fields. It is recursive, so a thread that already holds it can
// enter another Bundle lookup without blocking itself. The map shares ownership, so an opened
// bundle lives on after its callers let go of it.
struct Registry {
    std::recursive_mutex mutex;
    std::map<fs::path, std::shared_ptr<Bundle>> byPath;
    std::shared_ptr<Bundle> main;
    std::shared_ptr<Bundle> executableMain;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// The caller holds the registry mutex, which makes the lookup and the insertion one step, so two
// threads cannot create two bundles for one key.
std::shared_ptr<Bundle> openLocked(Registry& r, const fs::path& folder, bool plainProgram) {
    const fs::path key = canonicalOrSelf(folder);
    if (auto it = r.byPath.find(key); it != r.byPath.end())
        return it->second;
    auto bundle = std::make_shared<Bundle>(Bundle::PrivateTag{}, key, plainProgram);
    // A plain program folder stays out of the map because its bundle skips Info.plist; a later
    // forPath on the same folder then gets an ordinary bundle that does read it.
    if (!plainProgram)
        r.byPath.emplace(key, bundle);
    return bundle;
}

// Worked out once and then kept, with the registry mutex held by the caller. A program outside a
// bundle layout gets its own folder as a plain one.
std::shared_ptr<Bundle> executableBundleLocked(Registry& r) {
    if (r.executableMain)
        return r.executableMain;
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    // The made-up file name is there to be stripped again: parent_path below then yields the
    // current directory.
    if (error)
        executable = fs::current_path(error) / "unknown";
    if (auto folder = bundleFolderAround(executable))
        r.executableMain = openLocked(r, *folder, false);
    else
        r.executableMain = openLocked(r, executable.parent_path(), true);
    return r.executableMain;
}

// Opens the bundles around every loaded shared library.
void openBundlesOfLoadedLibraries(Registry& r) {
    // Folders are only gathered during the walk over the libraries; opening them, which reads and
    // may log, waits until the walk is over.
    std::vector<fs::path> folders;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* context) {
            // Entries without an absolute path, such as the main program's empty name, cannot be
            // placed in a folder and are passed over.
            if (info->dlpi_name && info->dlpi_name[0] == '/') {
                if (auto folder = bundleFolderAround(info->dlpi_name))
                    static_cast<std::vector<fs::path>*>(context)->push_back(*folder);
            }
            // Any other value than zero would end the walk early.
            return 0;
        },
        &folders);
    for (const auto& folder : folders)
        openLocked(r, folder, false);
}

// Lets callers write "png" or ".png"; one leading dot at most is dropped.
std::string normalizedExtension(std::string_view extension) {
    if (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    return std::string(extension);
}

// "de_DE.UTF-8@euro" -> "de_DE"; nothing for C and POSIX.
std::optional<std::string> languageOfLocale(std::string_view locale) {
    // The cut comes before the comparison so that "C.UTF-8" also counts as C.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return std::nullopt;
    return std::string(locale);
}

} // namespace

// Never fails because of a bad Info.plist: a file that is unreadable, malformed or not a
// dictionary is logged, and the bundle goes on with an empty information dictionary.
Bundle::Bundle(PrivateTag, fs::path path, bool isPlainProgramFolder)
    : path_(std::move(path)) {
    // Set before the early return, since resourceFolder depends on it for plain program folders
    // too.
    flat_ = !isDirectory(path_ / "Contents");
    if (isPlainProgramFolder)
        return;
    const fs::path infoFile = flat_ ? path_ / "Info.plist" : path_ / "Contents" / "Info.plist";
    if (!pathExists(infoFile))
        return;
    try {
        PropertyListValue root =
            PropertyListSerialization::propertyList(readFile(infoFile, maximumInfoFileSize));
        if (!root.isDictionary())
            throw PropertyListSerialization::Error("The property list is not a dictionary.");
        info_ = std::move(*root.dictionary());
    } catch (const std::exception& error) {
        bundleLog().error("The information property list %{public}s is damaged: %{public}s",
                          infoFile.string(), error.what());
    }
}

// A bundle given to setMain takes precedence; setting nullptr brings back the one found around the
// executable.
std::shared_ptr<Bundle> Bundle::main() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.main ? r.main : executableBundleLocked(r);
}

void Bundle::setMain(std::shared_ptr<Bundle> bundle) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.main = std::move(bundle);
}

// Returns nullptr for an empty path or one that is not a directory. Any existing directory is
// accepted, with or without an Info.plist.
std::shared_ptr<Bundle> Bundle::forPath(const fs::path& path) {
    if (path.empty() || !isDirectory(path))
        return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return openLocked(r, path, false);
}

std::shared_ptr<Bundle> Bundle::forURL(const URL& url) {
    if (!url.isFileURL())
        return nullptr;
    return forPath(url.path());
}

// Asks the dynamic loader which library holds the address and looks for a bundle around that file.
// A null or unknown address, or a library outside a bundle, gives the main bundle.
std::shared_ptr<Bundle> Bundle::forCode(const void* address) {
    Dl_info info{};
    if (address && ::dladdr(address, &info) != 0 && info.dli_fname && info.dli_fname[0]) {
        std::error_code error;
        // The loader may report a relative name or a link, while the folder check needs the real
        // parent folders.
        const fs::path library = fs::weakly_canonical(fs::absolute(info.dli_fname, error), error);
        if (auto folder = bundleFolderAround(library)) {
            Registry& r = registry();
            std::lock_guard lock(r.mutex);
            return openLocked(r, *folder, false);
        }
    }
    return main();
}

// Lists the set main bundle first, then the executable's, then the rest in path order, each once.
// Libraries loaded since the last call are picked up on the way.
std::vector<std::shared_ptr<Bundle>> Bundle::allBundles() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    openBundlesOfLoadedLibraries(r);
    std::vector<std::shared_ptr<Bundle>> all;
    auto add = [&](const std::shared_ptr<Bundle>& b) {
        if (b && std::find(all.begin(), all.end(), b) == all.end())
            all.push_back(b);
    };
    add(r.main);
    add(executableBundleLocked(r));
    for (const auto& [path, bundle] : r.byPath)
        add(bundle);
    return all;
}

// The first match in the order of allBundles wins, so the main bundle comes before others with the
// same identifier. A bundle without an identifier matches nothing, not even an empty text.
std::shared_ptr<Bundle> Bundle::withIdentifier(std::string_view identifier) {
    for (const auto& bundle : allBundles())
        if (bundle->bundleIdentifier() == identifier)
            return bundle;
    return nullptr;
}

URL Bundle::bundleURL() const {
    return URL::fileURLWithPath(path_.string(), true);
}

std::optional<std::string> Bundle::bundleIdentifier() const {
    if (auto it = info_.find("CFBundleIdentifier"); it != info_.end() && it->second.string())
        return *it->second.string();
    return std::nullopt;
}

std::optional<PropertyListValue> Bundle::object(std::string_view forInfoDictionaryKey) const {
    if (auto it = info_.find(forInfoDictionaryKey); it != info_.end())
        return it->second;
    return std::nullopt;
}

fs::path Bundle::resourceFolder() const {
    return flat_ ? path_ : path_ / "Contents" / "Resources";
}

std::optional<URL> Bundle::resourceURL() const {
    const fs::path folder = resourceFolder();
    if (!isDirectory(folder))
        return std::nullopt;
    return URL::fileURLWithPath(folder.string(), true);
}

std::optional<std::string> Bundle::resourcePath() const {
    const fs::path folder = resourceFolder();
    if (!isDirectory(folder))
        return std::nullopt;
    return folder.string();
}

// Most preferred language first; the searches rely on this order.
std::vector<fs::path> Bundle::localizedFolders() const {
    std::vector<fs::path> folders;
    for (const auto& language : preferredLocalizations())
        folders.push_back(resourceFolder() / (language + ".lproj"));
    return folders;
}

// An unlocalized resource wins over a localized one, because the resource folder is searched
// before the language folders. With an empty name, the first file by path order having the
// extension is taken; with both empty, nothing is found.
std::optional<URL> Bundle::url(std::string_view forResource, std::string_view withExtension,
                               std::string_view subdirectory) const {
    const std::string extension = normalizedExtension(withExtension);
    std::vector<fs::path> places{resourceFolder()};
    for (auto& folder : localizedFolders())
        places.push_back(std::move(folder));
    for (const fs::path& place : places) {
        const fs::path folder = subdirectory.empty() ? place : place / subdirectory;
        if (forResource.empty()) {
            if (extension.empty())
                continue;
            std::vector<fs::path> matches;
            std::error_code error;
            // A missing folder sets the error code and gives an empty range, so the search moves
            // on to the next place.
            for (const auto& entry : fs::directory_iterator(folder, error))
                if (entry.path().extension() == "." + extension)
                    matches.push_back(entry.path());
            if (!matches.empty()) {
                // Directory order is unspecified; sorting makes the choice repeatable.
                std::sort(matches.begin(), matches.end());
                return URL::fileURLWithPath(matches.front().string());
            }
            continue;
        }
        const std::string name = extension.empty() ? std::string(forResource)
                                                   : std::string(forResource) + "." + extension;
        const fs::path candidate = folder / name;
        if (pathExists(candidate))
            return URL::fileURLWithPath(candidate.string(), isDirectory(candidate));
    }
    return std::nullopt;
}

// Collects matches from the resource folder and then the language folders, sorted within each. An
// empty extension takes every entry, subfolders included.
std::vector<URL> Bundle::urls(std::string_view forResourcesWithExtension,
                              std::string_view subdirectory) const {
    const std::string extension = normalizedExtension(forResourcesWithExtension);
    std::vector<fs::path> places{resourceFolder()};
    for (auto& folder : localizedFolders())
        places.push_back(std::move(folder));
    std::vector<URL> found;
    std::set<std::string> names;
    for (const fs::path& place : places) {
        const fs::path folder = subdirectory.empty() ? place : place / subdirectory;
        std::vector<fs::path> matches;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (extension.empty() || entry.path().extension() == "." + extension)
                matches.push_back(entry.path());
        std::sort(matches.begin(), matches.end());
        // The first place to offer a file name keeps it: with a.png in both the resource folder
        // and de.lproj, only the former is returned.
        for (const auto& match : matches)
            if (names.insert(match.filename().string()).second)
                found.push_back(URL::fileURLWithPath(match.string(), isDirectory(match)));
    }
    return found;
}

std::optional<std::string> Bundle::path(std::string_view forResource,
                                        std::string_view ofType) const {
    if (auto found = url(forResource, ofType))
        return fs::path(found->path()).lexically_normal().string();
    return std::nullopt;
}

std::vector<std::string> Bundle::localizations() const {
    std::vector<std::string> languages;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(resourceFolder(), error))
        if (entry.path().extension() == ".lproj" && isDirectory(entry.path()))
            languages.push_back(entry.path().stem().string());
    std::sort(languages.begin(), languages.end());
    return languages;
}

std::optional<std::string> Bundle::developmentLocalization() const {
    if (auto it = info_.find("CFBundleDevelopmentRegion"); it != info_.end() && it->second.string())
        return *it->second.string();
    return std::nullopt;
}

// Gives the languages without repeats, most wanted first. LANGUAGE="fr:de_DE" with
// LANG="en_US.UTF-8" and the other variables unset gives fr, de_DE, en_US.
std::vector<std::string> Bundle::userLanguages() {
    std::vector<std::string> languages;
    auto add = [&](std::optional<std::string> language) {
        if (language && std::find(languages.begin(), languages.end(), *language) == languages.end())
            languages.push_back(*language);
    };
    // LANGUAGE is a priority list, honoured unless the locale is C.
    const char* all = std::getenv("LC_ALL");
    const char* messages = std::getenv("LC_MESSAGES");
    const char* lang = std::getenv("LANG");
    // An empty variable counts as unset, so the next one in line decides.
    const char* effective = all && *all ? all : messages && *messages ? messages : lang;
    const bool cLocale = !effective || !languageOfLocale(effective);
    if (const char* list = std::getenv("LANGUAGE"); list && *list && !cLocale) {
        std::string_view rest = list;
        while (!rest.empty()) {
            // Empty parts, as in "de::fr", come back from languageOfLocale as nothing and are
            // dropped.
            const auto colon = rest.find(':');
            add(languageOfLocale(rest.substr(0, colon)));
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    }
    if (effective)
        add(languageOfLocale(effective));
    return languages;
}

// Only languages with a folder in the bundle are returned, and the result is empty only when there
// are no such folders.
std::vector<std::string> Bundle::preferredLocalizations() const {
    const std::vector<std::string> available = localizations();
    if (available.empty())
        return {};
    std::vector<std::string> preferred;
    auto has = [&](const std::string& language) {
        return std::find(available.begin(), available.end(), language) != available.end();
    };
    auto add = [&](const std::string& language) {
        if (has(language) &&
            std::find(preferred.begin(), preferred.end(), language) == preferred.end())
            preferred.push_back(language);
    };
    // Each user language is tried as written, with dashes, and as the bare language: de_DE finds
    // de_DE.lproj, then de-DE.lproj, then de.lproj.
    for (const std::string& user : userLanguages()) {
        std::string dashed = user;
        std::replace(dashed.begin(), dashed.end(), '_', '-');
        add(user);
        add(dashed);
        add(user.substr(0, user.find_first_of("_-")));
    }
    // With no match, one fallback is chosen: the development language, then English, then the
    // first folder by name.
    if (preferred.empty()) {
        if (auto development = developmentLocalization(); development && has(*development))
            preferred.push_back(*development);
        else if (has("en"))
            preferred.push_back("en");
        else
            preferred.push_back(available.front());
    }
    return preferred;
}

// Parses a file on its first request and answers from the cache afterwards. A damaged table is
// cached as empty, so it is logged once and not read again by this bundle.
const std::map<std::string, std::string>& Bundle::table(const fs::path& file) const {
    // Called with tablesMutex_ held.
    if (auto it = tables_.find(file); it != tables_.end())
        return it->second;
    std::map<std::string, std::string> entries;
    std::optional<Data> bytes;
    try {
        bytes = readFile(file, maximumStringsFileSize);
    } catch (const FileError& error) {
        bundleLog().error("The strings table %{public}s is damaged: %{public}s", file.string(),
                          error.what());
    }
    if (bytes) {
        const Data& data = *bytes;
        const std::string_view text = data.asStringView();
        // The file may hold a binary or XML property list or the plain strings syntax; its first
        // bytes decide, not its name.
        const bool isPropertyList = text.starts_with("bplist00") || text.starts_with("<?xml");
        if (isPropertyList) {
            try {
                PropertyListValue root = PropertyListSerialization::propertyList(data);
                if (!root.isDictionary())
                    throw PropertyListSerialization::Error("not a dictionary");
                // Values that are not texts are skipped without spoiling the rest of the table.
                for (const auto& [key, value] : *root.dictionary())
                    if (value.string())
                        entries.emplace(key, *value.string());
            } catch (const PropertyListSerialization::Error& error) {
                bundleLog().error("The strings table %{public}s is damaged: %{public}s",
                                  file.string(), error.what());
            }
        } else {
            std::string reason;
            if (auto parsed = StringsTable::parse(data.span(), &reason))
                entries = std::move(*parsed);
            else
                bundleLog().error("The strings table %{public}s is damaged: %{public}s",
                                  file.string(), reason);
        }
    }
    return tables_.emplace(file, std::move(entries)).first->second;
}

// Searches from the most specific table to the most general and returns the first entry for the
// key. A key missing in one table is looked up in the next, so a partial translation is filled
// from the others.
std::string Bundle::localizedString(std::string_view forKey, std::string_view value,
                                    std::string_view table) const {
    const std::string file =
        (table.empty() ? std::string("Localizable") : std::string(table)) + ".strings";
    std::vector<fs::path> places = localizedFolders();
    // Catches keys not yet translated into the user's languages. The folder may be in the list
    // already; the repeated lookup is then answered from the cache.
    if (auto development = developmentLocalization())
        places.push_back(resourceFolder() / (*development + ".lproj"));
    places.push_back(resourceFolder());
    // Held until the return, because table() needs it and the entries are used by reference.
    std::lock_guard lock(tablesMutex_);
    for (const fs::path& place : places) {
        const fs::path candidate = place / file;
        if (!pathExists(candidate))
            continue;
        const auto& entries = this->table(candidate);
        if (auto it = entries.find(std::string(forKey)); it != entries.end())
            return it->second;
    }
    // Without a default value the key itself is shown.
    return std::string(value.empty() ? forKey : value);
}

} // namespace plat
