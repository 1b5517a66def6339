/*
 * Finds the user's library and documents folders, makes folders in them on request, and walks
 * folders to visit or measure their items. Everything goes through the shared file manager Fm(),
 * and no state is kept between calls. A missing user folder stops the program, while an error on a
 * single item during a walk is printed and the walk continues.
 */
#include "tolvane/system/TzFileUtils.hpp"

#include "tolvane/console/ConsolePrint.hpp"
#include "tolvane/system/Error.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/system/FileManagerTolvane.hpp"

namespace tz {

namespace {

// The word in what serves only the message of the fatal stop, so callers need not handle an empty
// path.
std::string firstUserFolder(plat::SearchPathDirectory directory, const char* what) {
    const auto paths =
        Fm()->searchPathForDirectories(directory, plat::SearchPathDomainMask::userDomainMask, true);
    if (paths.empty())
        fatal(std::string("No ") + what + " folder for the user");
    return paths.front();
}

} // namespace

plat::URL TzFileUtils::applicationPrivateDocumentsDirectoryUrl(bool createIfNotExist) {
    const plat::URL url =
        plat::URL::fileURLWithPath(
            firstUserFolder(plat::SearchPathDirectory::libraryDirectory, "library"), true)
            .appendingPathComponent("Private Documents", true);
    if (createIfNotExist)
        ensureDirExists(*Fm(), url);
    return url;
}

std::string TzFileUtils::applicationDocumentsDirectory() {
    return firstUserFolder(plat::SearchPathDirectory::documentDirectory, "documents");
}

std::string TzFileUtils::applicationDocumentsDirectorySubDirectoryNamed(const std::string& name,
                                                                        bool createIfNotExist) {
    std::string path = applicationDocumentsDirectory();
    // Adds a slash only where none is there: "/docs" and "a" give "/docs/a". An empty name means
    // the documents folder itself.
    if (!name.empty())
        path += (path.ends_with('/') ? "" : "/") + name;
    if (createIfNotExist)
        ensureDirExists(*Fm(), path);
    return path;
}

bool TzFileUtils::isDirectory(const std::string& path) {
    bool isDir = false;
    // The existence test comes first, so a missing path gives false whatever isDir holds.
    return Fm()->fileExists(path, &isDir) && isDir;
}

void TzFileUtils::operateOnFilesIn(const std::string& path,
                                   const std::optional<std::string>& suffix, bool recursive,
                                   const std::function<void(const std::string&)>& onFile) {
    plat::DirectoryEnumerationOptions options;
    // Both switches follow recursive, so a deep walk also enters packages and a flat one enters
    // neither.
    options.skipsSubdirectoryDescendants = !recursive;
    options.skipsPackageDescendants = !recursive;
    const auto walk = Fm()->enumerator(plat::URL::fileURLWithPath(path, true), options,
                                       [](const plat::URL& url, const plat::FileError& error) {
                                           printLine("Error: " + textualForm(error));
                                           printLine("at Url: '" + url.absoluteString() + "'");
                                           // Returning true keeps the walk going after an error.
                                           return true;
                                       });
    while (const auto item = walk->nextObject()) {
        const std::string itemPath = item->path();
        // Compares the end of the last path component with letter case: ".log" takes "a.log" but
        // not "a.LOG".
        if (suffix && !item->lastPathComponent().ends_with(*suffix))
            continue;
        onFile(itemPath);
    }
}

std::int64_t TzFileUtils::directorySize(const plat::URL& url) {
    const std::string folder = url.path();
    const auto walk = Fm()->enumerator(folder);
    if (!walk)
        return 0;
    std::int64_t total = 0;
    while (const auto subpath = walk->nextObject()) {
        // This walk yields paths relative to the folder, so the full path is put together first.
        const std::string full = folder + (folder.ends_with('/') ? "" : "/") + *subpath;
        try {
            const std::int64_t size = Fm()->attributesOfItem(full).size;
            printLine(full + ", Size = " + std::to_string(size));
            total += size;
        } catch (const std::exception& error) {
            // An item whose attributes cannot be read adds nothing: sizes 100 and 50 and one
            // failure give 150.
            printLine("Error = " + textualForm(error));
        }
    }
    return total;
}

} // namespace tz
