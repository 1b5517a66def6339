#pragma once
// File URL helpers: "~" paths, several components at once, folders made on demand, canonical
// paths, relative paths, sorting and repairing browser addresses.

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/URL.hpp"

#include <initializer_list>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

using plat::URL;

// "~" is the home folder, "~/rest" the rest below it; any other path is a file URL of the path
// (relative ones against the current folder). "~name" and inner "~" stay as they are.
URL urlFromFu(std::string_view path);
URL urlFromFu(std::string_view path, bool isDirectory);
URL makeFileUrl(std::string_view path);
// Stops on text that is not a URL: for constant addresses only.
URL urlFromStringForced(std::string_view string,
                        std::source_location where = std::source_location::current());

URL appendingPathComponents(const URL& url, const std::vector<std::string>& components);
URL appendingPathComponents(const URL& url, std::initializer_list<std::string_view> components);
// A folder URL without the final "/" of its path; the root stays the root.
URL removingEndingSlash(const URL& url);
URL replacingLastPathComponent(const URL& url, std::string_view component);
URL replacingPathExtension(const URL& url, std::string_view ext);

// Creates the folder with its parents; a failure is printed and the URL returned all the same.
URL ensureExistence(const URL& url);
// The folder of a folder URL (ending in "/"), else the file's parent folder.
URL ensureExistenceOfDir(const URL& url);
// The item's path with links resolved; throws SimpleError when it cannot be read.
URL caseCorrectedAndAbsolute(const URL& url);
// Marks the item as excluded from backups; nothing (and a printed line) when it is missing.
std::optional<URL> addIsExcludedFromBackupResourceValue(
    const URL& url, const std::shared_ptr<plat::FileManager>& fileManager = nullptr);
// "jpg", "png" or "jpeg" in any case.
bool isImageUrl(const URL& url);

// The path below base, compared by whole components: "/a/b/c" below "/a/b" is "c", the same
// path is "", and "/a/bc" is not below "/a/b" (nothing).
std::optional<std::string> pathRelativeTo(const URL& url, const URL& base);

// Orderings for sorting, by the locale's case-insensitive comparison.
struct URLSort {
    static bool byPath(const URL& lhs, const URL& rhs);
    static bool byPath_desc(const URL& lhs, const URL& rhs);
    // By last component, then by the whole path.
    static bool byLastPathComponent(const URL& lhs, const URL& rhs);
    static bool byLastPathComponent_desc(const URL& lhs, const URL& rhs);
};

// A valid address as it is; an "http" address whose last segment holds characters a URL may
// not hold gets that segment percent-encoded; nothing otherwise.
std::optional<URL> fromSafariUrlString(std::string_view text);

struct NamedLink {
    const std::string name;
    const URL url;
};

} // namespace tz
