/*
 * Builds, changes and compares URLs, for the most part through their paths. Paths starting with
 * "~" are resolved by belowHome, which both urlFromFu forms try before they treat the text as an
 * ordinary path. The helpers that change a URL leave their argument alone and return the result by
 * value, so calls can be chained. Failure is told in different ways: a fatal stop, an exception, a
 * log line or an empty optional.
 */
#include "tolvane/system/URLTolvane.hpp"

#include "tolvane/system/Error.hpp"
#include "tolvane/system/ErrorTypes.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/system/TolvaneCoding.hpp"

#include "platform/foundation/CharacterSet.hpp"
#include "platform/foundation/PercentEncoding.hpp"
#include "platform/runtime/Unicode.hpp"

#include <algorithm>
#include <array>

namespace tz {

namespace {

std::shared_ptr<plat::FileManager> orDefault(const std::shared_ptr<plat::FileManager>& fm) {
    return fm ? fm : plat::FileManager::defaultManager();
}

std::weak_ordering compareTexts(const std::string& a, const std::string& b) {
    return plat::unicode::localizedCaseInsensitiveCompare(a, b);
}

// Empty for a path that is neither the home folder nor below it, which leaves the caller to use it
// as it stands. With home "/home/u", "~/docs" becomes "/home/u/docs". For "~" alone isDirectory
// plays no part.
std::optional<URL> belowHome(std::string_view path, std::optional<bool> isDirectory) {
    const URL home = plat::FileManager::defaultManager()->homeDirectoryForCurrentUser();
    if (path == "~")
        return home;
    if (path.starts_with("~/")) {
        const std::string rest(path.substr(2));
        std::string joined = home.path();
        // Adds a slash only when home lacks one, so a home of "/" gives "/docs", not "//docs".
        if (!joined.ends_with("/"))
            joined += "/";
        joined += rest;
        return isDirectory ? URL::fileURLWithPath(joined, *isDirectory)
                           : URL::fileURLWithPath(joined);
    }
    return std::nullopt;
}

} // namespace

URL urlFromFu(std::string_view path) {
    if (auto url = belowHome(path, std::nullopt))
        return *url;
    return URL::fileURLWithPath(path);
}

URL urlFromFu(std::string_view path, bool isDirectory) {
    if (auto url = belowHome(path, isDirectory))
        return *url;
    return URL::fileURLWithPath(path, isDirectory);
}

URL makeFileUrl(std::string_view path) {
    return urlFromFu(path);
}

URL urlFromStringForced(std::string_view string, std::source_location where) {
    if (auto url = URL::fromString(string))
        return *url;
    // fatal must not return, as no value follows it. where defaults to the caller's position, so
    // that is the place passed on.
    fatal("Cannot create URL from: \"" + std::string(string) + "\"", where);
}

URL appendingPathComponents(const URL& url, const std::vector<std::string>& components) {
    URL result = url;
    for (const auto& component : components)
        result = result.appendingPathComponent(component);
    return result;
}

URL appendingPathComponents(const URL& url, std::initializer_list<std::string_view> components) {
    URL result = url;
    for (auto component : components)
        result = result.appendingPathComponent(component);
    return result;
}

// Takes one slash off, "/a/b/" becoming "/a/b". The result is rebuilt from the path alone, so this
// suits file URLs: another scheme, a host or a query would not carry over.
URL removingEndingSlash(const URL& url) {
    const std::string path = url.path();
    // The root keeps its only "/": without it there would be no path at all.
    if (path.size() > 1 && path.ends_with("/"))
        return URL::fileURLWithPath(path.substr(0, path.size() - 1), true);
    return url;
}

URL replacingLastPathComponent(const URL& url, std::string_view component) {
    return url.deletingLastPathComponent().appendingPathComponent(component);
}

URL replacingPathExtension(const URL& url, std::string_view ext) {
    // The old extension goes first: "a.tar.gz" with "zip" becomes "a.tar.zip".
    return url.deletingPathExtension().appendingPathExtension(ext);
}

// A caller that needs the folder must check for it, since the URL looks the same after a failure.
URL ensureExistence(const URL& url) {
    try {
        plat::FileManager::defaultManager()->createDirectory(url, true);
    } catch (const std::exception& error) {
        TolvaneCoding::importantLog("Couldn't create dir " + url.path() + ": " +
                                    localizedDescription(error));
    }
    return url;
}

URL ensureExistenceOfDir(const URL& url) {
    if (url.absoluteString().ends_with("/"))
        ensureExistence(url);
    else
        ensureExistence(url.deletingLastPathComponent());
    // The URL given, not the folder made for it.
    return url;
}

URL caseCorrectedAndAbsolute(const URL& url) {
    try {
        const auto values = plat::FileManager::defaultManager()->resourceValues(url);
        // Thrown inside the try so that the handler can add the path to the message.
        if (values.canonicalPath.empty())
            throw SimpleError::error("no canonical path");
        return urlFromFu(values.canonicalPath);
    } catch (const std::exception& error) {
        throw SimpleError::error("Cannot access \"" + url.path() + "\" " +
                                 properDescription(error));
    }
}

std::optional<URL>
addIsExcludedFromBackupResourceValue(const URL& url,
                                     const std::shared_ptr<plat::FileManager>& fileManager) {
    const auto fm = orDefault(fileManager);
    if (!fm->fileExists(url.path())) {
        detail::printLine("📮📮📮 Error " + url.path() +
                          " cannot be excluded, because it does not exist.");
        return std::nullopt;
    }
    URL copy = url;
    try {
        fm->setExcludedFromBackup(copy, true);
    } catch (const plat::FileError& error) {
        detail::printLine("📮📮📮 Error excluding " + url.path() +
                          " from backup: " + error.description());
        return std::nullopt;
    }
    return copy;
}

bool isImageUrl(const URL& url) {
    static constexpr std::array<std::string_view, 3> extensions{"jpg", "png", "jpeg"};
    // Lowercased first, so "PHOTO.JPG" matches "jpg". The name alone decides; the file is not
    // read.
    const std::string ext = plat::unicode::lowercased(url.pathExtension());
    return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
}

// Paths are compared byte by byte: differences in case, links and ".." are not evened out, so pass
// both through caseCorrectedAndAbsolute first where that matters.
std::optional<std::string> pathRelativeTo(const URL& url, const URL& base) {
    const std::string path = url.path();
    const std::string basePath = base.path();
    if (!path.starts_with(basePath))
        return std::nullopt;
    std::string rest = path.substr(basePath.size());
    if (rest.empty())
        return rest;
    // Whole components only: the base must end where a component ends.
    if (rest.front() == '/')
        return rest.substr(1);
    // With base "/a/" and path "/a/b" the rest is "b", with no slash in front; the base itself
    // ends the component.
    if (basePath.ends_with("/"))
        return rest;
    return std::nullopt;
}

bool URLSort::byPath(const URL& lhs, const URL& rhs) {
    return compareTexts(lhs.path(), rhs.path()) < 0;
}

// Uses > and not the negation of byPath: equal paths must give false both ways, or sorting with it
// is undefined.
bool URLSort::byPath_desc(const URL& lhs, const URL& rhs) {
    return compareTexts(lhs.path(), rhs.path()) > 0;
}

bool URLSort::byLastPathComponent(const URL& lhs, const URL& rhs) {
    const auto order = compareTexts(lhs.lastPathComponent(), rhs.lastPathComponent());
    if (order != 0)
        return order < 0;
    // Without this, equal file names from different folders would have no fixed order.
    return compareTexts(lhs.path(), rhs.path()) < 0;
}

bool URLSort::byLastPathComponent_desc(const URL& lhs, const URL& rhs) {
    const auto order = compareTexts(lhs.lastPathComponent(), rhs.lastPathComponent());
    if (order != 0)
        return order > 0;
    return compareTexts(lhs.path(), rhs.path()) > 0;
}

std::optional<URL> fromSafariUrlString(std::string_view text) {
    if (auto url = URL::fromString(text))
        return url;
    if (!text.starts_with("http"))
        return std::nullopt;
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        // Empty parts are kept, so the "//" after the scheme comes back when the parts are joined.
        const std::size_t slash = text.find('/', start);
        if (slash == std::string_view::npos) {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
    if (parts.size() < 2)
        return std::nullopt;
    // A space is not in the set, so "a b" becomes "a%20b"; "?" and "#" are, so a query or fragment
    // keeps its marks.
    static const plat::CharacterSet allowed = plat::CharacterSet::fromCharactersIn(
        "#!$&'()*+,-./0123456789:;=?@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~");
    const auto encoded = plat::addingPercentEncoding(parts.back(), allowed);
    if (!encoded)
        return std::nullopt;
    std::string joined;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (i > 0)
            joined += "/";
        joined += parts[i];
    }
    joined += "/" + *encoded;
    // Earlier segments go in unchanged, so this can still be nothing.
    return URL::fromString(joined);
}

} // namespace tz
