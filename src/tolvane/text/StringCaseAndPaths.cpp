/*
 * Changes the case of first letters, appends optional text and rewrites file names and paths
 * purely as text, without touching the file system. The path functions take a path apart with
 * split, find the extension with extensionDot and put the pieces together again, or go through
 * appendingComponent. The parts are views into the caller's path, and new strings are built only
 * for results. Trailing slashes are dropped on the way, so most rewritten paths come back without
 * them.
 */
#include "tolvane/text/StringCaseAndPaths.hpp"

#include "platform/runtime/TextServices.hpp"
#include "platform/runtime/Unicode.hpp"

namespace tz {

std::string capitalizingFirstLetter(std::string_view text) {
    return plat::text::titlecased(plat::unicode::prefixCharacters(text, 1)) +
           plat::unicode::dropFirstCharacters(text, 1);
}
std::string uppercasingFirstLetter(std::string_view text) {
    return capitalizingFirstLetter(text);
}
// The new string is complete before it is assigned, so reading from text while building its
// replacement is sound.
void capitalizeFirstLetter(std::string& text) {
    text = capitalizingFirstLetter(text);
}
void uppercaseFirstLetter(std::string& text) {
    text = capitalizingFirstLetter(text);
}
std::string lowercasingFirstLetter(std::string_view text) {
    return plat::unicode::lowercased(plat::unicode::prefixCharacters(text, 1)) +
           plat::unicode::dropFirstCharacters(text, 1);
}
void lowercaseFirstLetter(std::string& text) {
    text = lowercasingFirstLetter(text);
}

std::string appending(std::string_view text, std::string_view other, bool when) {
    return when ? std::string(text) + std::string(other) : std::string(text);
}

// Presence decides, not content: an optional holding "" still adds the separator, so "a" with "-"
// becomes "a-".
std::string appending(std::string_view text, const std::optional<std::string>& optional,
                      std::string_view separator) {
    if (!optional)
        return std::string(text);
    return std::string(text) + std::string(separator) + *optional;
}

// Works on a bare name and, unlike extensionDot, counts a leading dot: ".profile" gives "" and
// "profile", "archive.tar.gz" gives "archive.tar" and "gz".
ParsedFilename parseFilename(std::string_view text) {
    const std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos)
        return {std::string(text), ""};
    return {std::string(text.substr(0, dot)), std::string(text.substr(dot + 1))};
}

namespace {

// The path without trailing "/" (the root stays "/").
std::string_view standardized(std::string_view path) {
    // The size test stops at one character, so "///" shrinks to "/" and not to an empty, relative
    // path.
    while (path.size() > 1 && path.ends_with('/'))
        path.remove_suffix(1);
    return path;
}

// Both views point into the path given to split and are valid only as long as that text is. Joined
// together they give the path without its trailing slashes.
struct PathParts {
    std::string_view directory; // with its trailing "/" when there is one
    std::string_view name;
};

// "/a/b/" gives "/a/" and "b", a bare "b" gives "" and "b", and the root gives "/" with an empty
// name.
PathParts split(std::string_view path) {
    path = standardized(path);
    if (path == "/")
        return {path, ""};
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The extension's dot in a name: the last one that is not the name's first character.
std::size_t extensionDot(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A dot in first place marks a hidden file such as ".profile", which therefore has no
    // extension.
    return dot == std::string_view::npos || dot == 0 ? std::string_view::npos : dot;
}

std::string appendingComponent(std::string_view path, std::string_view component) {
    // Without this an empty path would gain a "/" and turn a relative component into an absolute
    // one.
    if (path.empty())
        return std::string(component);
    std::string out(standardized(path));
    if (!out.ends_with('/'))
        out += '/';
    return out + std::string(component);
}

} // namespace

std::string stringByReplacingLastPathComponentWith(std::string_view path,
                                                   std::string_view component) {
    const PathParts parts = split(path);
    std::string_view directory = parts.directory;
    // The root has size 1 and keeps its slash, so replacing "b" in "/b" by "c" gives "/c".
    if (directory.size() > 1 && directory.ends_with('/'))
        directory.remove_suffix(1);
    return appendingComponent(directory, component);
}

std::string stringByReplacingPathExtension(std::string_view path, std::string_view extension) {
    const PathParts parts = split(path);
    const std::size_t dot = extensionDot(parts.name);
    // With no dot the count is npos and the whole name is the base. The base is empty only for the
    // root or an empty path, since extensionDot never reports position 0.
    const std::string_view base = parts.name.substr(0, dot);
    if (base.empty() || extension.find('/') != std::string_view::npos)
        return {};
    std::string out = std::string(parts.directory) + std::string(base);
    // An empty extension also leaves out the dot, so "dir/a.png" becomes "dir/a".
    if (!extension.empty())
        out += "." + std::string(extension);
    return out;
}

std::string tzStringByReplacingPathExtension(std::string_view path, std::string_view extension) {
    return stringByReplacingPathExtension(path, extension);
}

// With no components the path returns untouched, even a trailing slash; "a/" with "b" and "c"
// gives "a/b/c".
std::string stringByAppendingPathComponents(std::string_view path,
                                            const std::vector<std::string>& components) {
    std::string out(path);
    for (const std::string& component : components)
        out = appendingComponent(out, component);
    return out;
}

std::string tzStringWithLowercasedExtension(std::string_view path) {
    const PathParts parts = split(path);
    const std::size_t dot = extensionDot(parts.name);
    // A path without an extension returns exactly as given, whereas one with an extension loses
    // trailing slashes: "dir/A.PNG/" gives "dir/A.png".
    if (dot == std::string_view::npos)
        return std::string(path);
    return std::string(parts.directory) + std::string(parts.name.substr(0, dot + 1)) +
           plat::unicode::lowercased(parts.name.substr(dot + 1));
}

std::string tzAppendSuffixAtEndOfNameAndBeforeExtension(std::string_view path,
                                                        std::string_view suffix) {
    const PathParts parts = split(path);
    const std::size_t dot = extensionDot(parts.name);
    // Without an extension the suffix goes at the end of the name, so ".profile" with "_small"
    // gives ".profile_small".
    if (dot == std::string_view::npos)
        return std::string(parts.directory) + std::string(parts.name) + std::string(suffix);
    return std::string(parts.directory) + std::string(parts.name.substr(0, dot)) +
           std::string(suffix) + std::string(parts.name.substr(dot));
}

} // namespace tz
