/*
 * Answers questions about single items on disk, finds unused file names and makes folders. The
 * functions that take a file manager do the work, and most of those without one pass the default
 * manager on to them. Existence and folder tests rest on fileExists and its folder flag, while
 * sizes and dates come from one attribute reader that turns an exception into an empty result. The
 * shared manager and logger are each built at first use and kept.
 */
#include "tolvane/system/FileManagerTolvane.hpp"

#include "tolvane/system/Error.hpp"
#include "tolvane/system/ErrorTypes.hpp"
#include "tolvane/system/TolvaneCoding.hpp"
#include "tolvane/system/TolvaneLog.hpp"

namespace tz {

const std::shared_ptr<FileManager>& Fm() {
    // A function-local static is initialized once, even when several threads arrive together, so
    // the returned reference stays valid for later callers.
    static const std::shared_ptr<FileManager> manager = FileManager::defaultManager();
    return manager;
}

const plat::Logger& fileManagerLogger() {
    static const plat::Logger logger = tolvaneLogger("FileManager");
    return logger;
}

bool fileExists(const FileManager& fm, const URL& url) {
    return fm.fileExists(url.path());
}

bool fileExistsAndIsDirectory(const FileManager& fm, const URL& url) {
    return tzIsDirectory(fm, url.path());
}

bool fileExistsAndIsNotDirectory(const FileManager& fm, const URL& url) {
    bool isDirectory = false;
    // A missing item answers false here and in fileExistsAndIsDirectory too, so neither function
    // is the negation of the other.
    return fm.fileExists(url.path(), &isDirectory) && !isDirectory;
}

std::optional<URL> nilWhenFileNotExists(const FileManager& fm, const URL& url) {
    if (fileExists(fm, url))
        return url;
    return std::nullopt;
}

bool tzIsDirectory(const FileManager& fm, const std::string& path) {
    bool isDirectory = false;
    // The order matters: fileExists fills the flag, and only then is the flag read.
    return fm.fileExists(path, &isDirectory) && isDirectory;
}

bool tzIsDirectory(const FileManager& fm, const URL& url) {
    return tzIsDirectory(fm, url.path());
}

namespace {

std::optional<plat::FileAttributes> attributes(const FileManager& fm, const std::string& path) {
    try {
        return fm.attributesOfItem(path);
    } catch (const std::exception& error) {
        // Printing happens here, so the size functions can return an empty result without
        // reporting again.
        detail::printLine("Error: " + localizedDescription(error));
        return std::nullopt;
    }
}

} // namespace

std::optional<std::int64_t> tzFileSize(const FileManager& fm, const std::string& path) {
    if (auto a = attributes(fm, path))
        return a->size;
    return std::nullopt;
}

std::optional<std::int64_t> tzFileSize(const FileManager& fm, const URL& url) {
    return tzFileSize(fm, url.path());
}

std::optional<std::pair<std::int64_t, plat::Date>> tzFileSizeAndCreationDate(const FileManager& fm,
                                                                             const URL& url) {
    if (auto a = attributes(fm, url.path()))
        return std::pair{a->size, a->creationDate};
    return std::nullopt;
}

std::optional<AvailableFilename> availableFilename(const FileManager& fm, const URL& dir,
                                                   const std::string& wantedFilename) {
    if (wantedFilename.empty())
        return std::nullopt;
    // The extension follows the last "." that does not start the name.
    const auto dot = wantedFilename.rfind('.');
    // A dot at the start or the end makes no extension: a.tar.gz splits into a.tar and .gz, while
    // .profile and "name." stay whole. When .profile is taken, the next try is .profile-1.
    const bool hasExtension =
        dot != std::string::npos && dot != 0 && dot + 1 < wantedFilename.size();
    const std::string base = hasExtension ? wantedFilename.substr(0, dot) : wantedFilename;
    // Keeps its dot, so base and extension joined give back the wanted name exactly.
    const std::string extension = hasExtension ? wantedFilename.substr(dot) : std::string();
    auto isFree = [&](const std::string& name) {
        return !fm.fileExists(dir.appendingPathComponent(name).path());
    };
    if (const std::string candidate = base + extension; isFree(candidate))
        return AvailableFilename{candidate, false};
    // With photo.jpg taken, the first try is photo-1.jpg, and didCollide tells the caller that the
    // name changed. The bound keeps the search finite in a crowded folder.
    for (int counter = 1; counter <= 100000; ++counter) {
        const std::string candidate = base + "-" + std::to_string(counter) + extension;
        if (isFree(candidate))
            return AvailableFilename{candidate, true};
    }
    return std::nullopt;
}

bool ensureDirExists(const FileManager& fm, const URL& url) {
    try {
        fm.createDirectory(url, true);
        return true;
    } catch (const std::exception& error) {
        TolvaneCoding::importantLog("Couldn't create dir " + url.path() + ": " +
                                    localizedDescription(error));
        return false;
    }
}

bool ensureDirExists(const FileManager& fm, const std::string& path) {
    return ensureDirExists(fm, URL::fileURLWithPath(path, true));
}

bool fileExists(const URL& url) {
    return fileExists(*FileManager::defaultManager(), url);
}

bool fileExistsAndIsDirectory(const URL& url) {
    return fileExistsAndIsDirectory(*FileManager::defaultManager(), url);
}

bool fileExistsAndIsNotDirectory(const URL& url) {
    return fileExistsAndIsNotDirectory(*FileManager::defaultManager(), url);
}

std::optional<URL> nilWhenFileNotExists(const URL& url) {
    return nilWhenFileNotExists(*FileManager::defaultManager(), url);
}

std::string ensureExistence(const std::string& path) {
    try {
        FileManager::defaultManager()->createDirectory(path, true);
        return path;
    } catch (const std::exception& error) {
        // The same text is printed and thrown, so the log and the caller's error agree. Only
        // SimpleError replaces the platform's exception here; ensureDirExists answers false
        // instead.
        const std::string text =
            "Couldn't create dir \"" + path + "\": " + localizedDescription(error);
        TolvaneCoding::importantLog(text);
        throw SimpleError::error(text);
    }
}

} // namespace tz
