#pragma once
// Everyday questions about one item on disk, free file names and folders made on demand.
// Failures are reported on standard output (or through the important-message print) and
// answered with false or nothing; only ensureExistence(path) throws.

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/Date.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tz {

using plat::FileManager;
using plat::URL;

// The process-wide default file manager.
const std::shared_ptr<FileManager>& Fm();
// The utility library's logger for file operations (category "FileManager").
const plat::Logger& fileManagerLogger();

// The existence and folder tests follow a final symbolic link.
bool fileExists(const FileManager& fm, const URL& url);
bool fileExistsAndIsDirectory(const FileManager& fm, const URL& url);
bool fileExistsAndIsNotDirectory(const FileManager& fm, const URL& url);
// The very URL given when an item exists at its path.
std::optional<URL> nilWhenFileNotExists(const FileManager& fm, const URL& url);
bool tzIsDirectory(const FileManager& fm, const std::string& path);
bool tzIsDirectory(const FileManager& fm, const URL& url);

// The item's logical size; nothing (and a printed "Error: " line) when it cannot be read.
std::optional<std::int64_t> tzFileSize(const FileManager& fm, const std::string& path);
std::optional<std::int64_t> tzFileSize(const FileManager& fm, const URL& url);
std::optional<std::pair<std::int64_t, plat::Date>> tzFileSizeAndCreationDate(const FileManager& fm,
                                                                             const URL& url);

struct AvailableFilename {
    std::string filename;
    bool didCollide = false;
    friend bool operator==(const AvailableFilename&, const AvailableFilename&) = default;
};
// The wanted name when free, else base-1.ext, base-2.ext ... up to 100000; nothing when all
// are taken or the wanted name is empty. Nothing is created.
std::optional<AvailableFilename> availableFilename(const FileManager& fm, const URL& dir,
                                                   const std::string& wantedFilename);

// Makes the folder and its missing parents; true when it exists afterwards.
bool ensureDirExists(const FileManager& fm, const URL& url);
bool ensureDirExists(const FileManager& fm, const std::string& path);

// On the default manager.
bool fileExists(const URL& url);
bool fileExistsAndIsDirectory(const URL& url);
bool fileExistsAndIsNotDirectory(const URL& url);
std::optional<URL> nilWhenFileNotExists(const URL& url);

// Makes the folder at the path with its parents and returns the path; throws SimpleError.
std::string ensureExistence(const std::string& path);

} // namespace tz
