/*
 * Splits URL text into percent-encoded parts, joins them again, and derives new URLs by editing
 * the path. Text entering through fromString is validated by parseURLReference, while plain file
 * paths are escaped by encodePath. Accessors decode on the way out, but edits work on the encoded
 * path, and withPath carries the other parts over unchanged. A trailing "/" on the encoded path
 * marks a directory and is what the editing methods preserve or add. Some calls also consult the
 * file system: the one-argument forms that detect directories, relative file paths, and symbolic
 * link resolution.
 */
#include "platform/foundation/URL.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/CharacterSet.hpp"
#include "platform/foundation/PercentEncoding.hpp"

namespace plat {
namespace detail {
namespace {

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isUnreserved(char c) {
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(char c) {
    return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

// Every character is unreserved, a sub-delimiter, one of `extra`, or a valid %XX escape.
bool validComponent(std::string_view text, std::string_view extra) {
    // An escape is consumed as a whole: the index jumps over its two digits, and "%4" at the end
    // of the text is refused because a digit is lacking.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))
                return false;
            i += 2;
        } else if (!isUnreserved(c) && !isSubDelim(c) && extra.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool validScheme(std::string_view s) {
    if (s.empty() || !isAlpha(s[0]))
        return false;
    for (char c : s)
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return false;
    return true;
}

// Splits "user:password@host:port" from the outside in and fills parts as it goes. On false, parts
// may be half filled, so the caller must discard it.
bool parseAuthority(std::string_view authority, URLParts& parts) {
    // The last "@" ends the user information. An earlier one then falls inside it and is refused
    // by validComponent, so "a@b@c" fails.
    const auto at = authority.rfind('@');
    if (at != std::string_view::npos) {
        const auto userinfo = authority.substr(0, at);
        if (!validComponent(userinfo, ":"))
            return false;
        // The first colon separates the two, so a password may itself hold colons: "u:p:q" gives
        // "u" and "p:q".
        const auto colon = userinfo.find(':');
        parts.user = std::string(userinfo.substr(0, colon));
        if (colon != std::string_view::npos)
            parts.password = std::string(userinfo.substr(colon + 1));
        authority.remove_prefix(at + 1);
    }
    std::string_view hostPart = authority;
    std::string_view portPart;
    bool hasPort = false;
    // A bracketed host, as used for IPv6, contains colons itself, so the port is looked for only
    // after "]". In "[::1]:80" the host part is "[::1]", stored with its brackets.
    if (!authority.empty() && authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos)
            return false;
        hostPart = authority.substr(0, close + 1);
        if (!validComponent(hostPart.substr(1, hostPart.size() - 2), ":"))
            return false;
        const auto rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':')
                return false;
            hasPort = true;
            portPart = rest.substr(1);
        }
    } else {
        // The host is checked without ":" as an allowed character, so an unbracketed "a:b:80" is
        // refused.
        const auto colon = authority.rfind(':');
        if (colon != std::string_view::npos) {
            hostPart = authority.substr(0, colon);
            portPart = authority.substr(colon + 1);
            hasPort = true;
        }
        if (!validComponent(hostPart, ""))
            return false;
    }
    parts.host = std::string(hostPart);
    // An empty port, as in "host:", is accepted and stored as no port; composeURL then writes no
    // colon.
    if (hasPort && !portPart.empty()) {
        // Five digits are enough for 65535 and keep the sum far from overflowing an int. Leading
        // zeros count towards the five, so "00080" is 80 but "000080" is refused.
        if (portPart.size() > 5)
            return false;
        int port = 0;
        for (char c : portPart) {
            if (!isDigit(c))
                return false;
            port = port * 10 + (c - '0');
        }
        if (port > 65535)
            return false;
        parts.port = port;
    }
    return true;
}

} // namespace

bool isValidPercentEncodedPath(std::string_view text) {
    return validComponent(text, ":@/");
}
bool isValidPercentEncodedQuery(std::string_view text) {
    return validComponent(text, ":@/?");
}

std::optional<URLParts> parseURLReference(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    URLParts parts;
    std::string_view rest = text;
    // The fragment is cut off first, then the query, because either may contain "?" and "/".
    // "a?b#c?d" gives path "a", query "b" and fragment "c?d"; a second "#" is refused.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        const auto fragment = rest.substr(hash + 1);
        if (!isValidPercentEncodedQuery(fragment))
            return std::nullopt;
        parts.fragment = std::string(fragment);
        rest = rest.substr(0, hash);
    }
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        const auto query = rest.substr(question + 1);
        if (!isValidPercentEncodedQuery(query))
            return std::nullopt;
        parts.query = std::string(query);
        rest = rest.substr(0, question);
    }
    // Only a colon before the first "/" can end a scheme. "a/b:c" and "//host:80" therefore have
    // none, while "1a:b" is refused.
    if (const auto colon = rest.find(':');
        colon != std::string_view::npos &&
        rest.substr(0, colon).find('/') == std::string_view::npos) {
        const auto scheme = rest.substr(0, colon);
        // A colon in the first segment of a relative reference is not allowed either.
        if (!validScheme(scheme))
            return std::nullopt;
        parts.scheme = std::string(scheme);
        rest.remove_prefix(colon + 1);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        if (!parseAuthority(rest.substr(0, slash), parts))
            return std::nullopt;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    if (!isValidPercentEncodedPath(rest))
        return std::nullopt;
    parts.path = std::string(rest);
    return parts;
}

std::string composeURL(const URLParts& parts) {
    std::string out;
    if (parts.scheme)
        out += *parts.scheme + ":";
    if (parts.host) {
        out += "//";
        if (parts.user) {
            out += *parts.user;
            if (parts.password)
                out += ":" + *parts.password;
            out += "@";
        }
        out += *parts.host;
        if (parts.port)
            out += ":" + std::to_string(*parts.port);
    }
    out += parts.path;
    if (parts.query)
        out += "?" + *parts.query;
    if (parts.fragment)
        out += "#" + *parts.fragment;
    return out;
}

} // namespace detail

namespace {

// Falls back to the encoded text when decoding yields nothing, so the accessors need no error
// path.
std::string decodedOrRaw(const std::string& text) {
    return removingPercentEncoding(text).value_or(text);
}

std::string encodePath(std::string_view path) {
    // Invalid UTF-8 in a file name is kept byte for byte, escaped.
    if (auto encoded = addingPercentEncoding(path, CharacterSet::urlPathAllowed()))
        return *encoded;
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        // The range test comes first, so bytes from 0x80 up are escaped one by one: 0xE9 becomes
        // "%E9".
        if (c < 0x80 && CharacterSet::urlPathAllowed().contains(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0xF]);
        }
    }
    return out;
}

std::string currentDirectory() {
    // With a null buffer getcwd allocates the result itself, so it must be released with free, not
    // delete.
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    return cwd ? std::string(cwd.get()) : std::string("/");
}

bool isDirectoryOnDisk(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a directory counts as one; a missing or unreadable
    // path gives false.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// RFC 3986 section 5.2.4.
std::string removeDotSegments(std::string_view input) {
    // Each round drops a dot segment or moves one ordinary segment to output. For "/a/b/../c",
    // output grows to "/a/b", ".." cuts it back to "/a", and the result is "/a/c".
    std::string output;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            // Two of the three characters go, so the remaining "/" still starts the next segment.
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            input = input == "/.." ? std::string_view("/") : input.substr(3);
            // Removes the last segment together with its "/". With nothing left to remove, output
            // stays empty, so "/../a" becomes "/a".
            const auto slash = output.rfind('/');
            output.erase(slash == std::string::npos ? 0 : slash);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // A leading "/" belongs to the segment being moved, so the search for the next one
            // starts after it.
            const auto next = input.find('/', input[0] == '/' ? 1 : 0);
            output.append(input.substr(0, next));
            input = next == std::string_view::npos ? std::string_view() : input.substr(next);
        }
    }
    return output;
}

// The last segment of an encoded path and where it starts, ignoring one trailing "/".
std::pair<std::size_t, std::size_t> lastSegment(const std::string& path) {
    // For "/a/b/" the end moves from 5 to 4 and the start is 3, giving "b". The root gives 1 and
    // 1, an empty segment, which callers test for as end == start.
    std::size_t end = path.size();
    if (end > 1 && path[end - 1] == '/')
        --end;
    const auto slash = end == 0 ? std::string::npos : path.rfind('/', end - 1);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return {start, end};
}

// Where the extension's "." stands in a segment, or npos.
std::size_t extensionDot(std::string_view segment) {
    const auto dot = segment.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == segment.size())
        return std::string_view::npos;
    return dot;
}

} // namespace

URL URL::fileURLWithPath(std::string_view path, bool isDirectory) {
    std::string absolute(path);
    // A relative path is joined to the current directory; an empty one becomes that directory with
    // a final "/". After this step absolute is never empty, so back() below is valid.
    if (absolute.empty() || absolute[0] != '/') {
        std::string cwd = currentDirectory();
        if (cwd.empty() || cwd.back() != '/')
            cwd.push_back('/');
        absolute = cwd + absolute;
    }
    if (isDirectory && absolute.back() != '/')
        absolute.push_back('/');
    detail::URLParts parts;
    parts.scheme = "file";
    parts.host = "";
    parts.path = encodePath(absolute);
    return URL(std::move(parts));
}

URL URL::fileURLWithPath(std::string_view path) {
    std::string text(path);
    const bool directory = (!text.empty() && text.back() == '/') || isDirectoryOnDisk(text);
    return fileURLWithPath(text, directory);
}

std::optional<URL> URL::fromString(std::string_view text) {
    auto parts = detail::parseURLReference(text);
    if (!parts)
        return std::nullopt;
    return URL(std::move(*parts));
}

std::optional<std::string> URL::user() const {
    if (!parts_.user)
        return std::nullopt;
    return decodedOrRaw(*parts_.user);
}

std::optional<std::string> URL::password() const {
    if (!parts_.password)
        return std::nullopt;
    return decodedOrRaw(*parts_.password);
}

std::optional<std::string> URL::host() const {
    if (!parts_.host)
        return std::nullopt;
    std::string host = *parts_.host;
    // A bracketed host is returned without its brackets and without percent-decoding.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return decodedOrRaw(host);
}

std::string URL::path() const {
    std::string decoded = decodedOrRaw(parts_.path);
    while (decoded.size() > 1 && decoded.back() == '/')
        decoded.pop_back();
    return decoded;
}

bool URL::isFileURL() const {
    if (!parts_.scheme || parts_.scheme->size() != 4)
        return false;
    std::string lower = *parts_.scheme;
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "file";
}

bool URL::hasDirectoryPath() const {
    return !parts_.path.empty() && parts_.path.back() == '/';
}

std::vector<std::string> URL::pathComponents() const {
    std::vector<std::string> components;
    const std::string decoded = decodedOrRaw(parts_.path);
    if (decoded.starts_with('/'))
        components.emplace_back("/");
    // Empty stretches between slashes are skipped: "/a//b/" gives "/", "a" and "b".
    std::size_t start = 0;
    while (start < decoded.size()) {
        auto end = decoded.find('/', start);
        if (end == std::string::npos)
            end = decoded.size();
        if (end > start)
            components.push_back(decoded.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

std::string URL::lastPathComponent() const {
    // For the root this is "/", the one component pathComponents gives there.
    auto components = pathComponents();
    return components.empty() ? std::string() : components.back();
}

std::string URL::pathExtension() const {
    const std::string last = lastPathComponent();
    const auto dot = extensionDot(last);
    return dot == std::string::npos ? std::string() : last.substr(dot + 1);
}

URL URL::withPath(std::string encodedPath) const {
    detail::URLParts parts = parts_;
    parts.path = std::move(encodedPath);
    return URL(std::move(parts));
}

URL URL::appendingPathComponent(std::string_view name) const {
    bool directory = !name.empty() && name.back() == '/';
    if (!directory && isFileURL()) {
        // The disk is asked only for file URLs, and with the decoded path, since that is the form
        // the file system knows.
        std::string full = path();
        if (!full.ends_with('/'))
            full.push_back('/');
        directory = isDirectoryOnDisk(full + std::string(name));
    }
    return appendingPathComponent(name, directory);
}

URL URL::appendingPathComponent(std::string_view name, bool isDirectory) const {
    // Leading slashes are dropped so that the separator is decided below by the existing path
    // alone.
    while (name.starts_with('/'))
        name.remove_prefix(1);
    std::string path = parts_.path;
    if (!name.empty()) {
        if (path.empty() ? parts_.host.has_value() : path.back() != '/')
            path.push_back('/');
        path += encodePath(name);
    }
    if (isDirectory && !path.empty() && path.back() != '/')
        path.push_back('/');
    return withPath(std::move(path));
}

URL URL::appendingPathExtension(std::string_view extension) const {
    const auto [start, end] = lastSegment(parts_.path);
    if (extension.empty() || end == start)
        return *this;
    std::string path = parts_.path;
    // Inserting at end puts the extension before a trailing "/", so "/a/b/" with "txt" becomes
    // "/a/b.txt/".
    path.insert(end, "." + encodePath(extension));
    return withPath(std::move(path));
}

URL URL::deletingLastPathComponent() const {
    const std::string& path = parts_.path;
    if (path.empty() || path == "/")
        return *this;
    const auto [start, end] = lastSegment(path);
    // A single relative segment has no parent in its text, so "a" becomes "./".
    if (start == 0)
        return withPath("./");
    (void)end;
    // The text before start keeps its final "/", which makes the result a directory: "/a/b"
    // becomes "/a/".
    return withPath(path.substr(0, start));
}

URL URL::deletingPathExtension() const {
    const auto [start, end] = lastSegment(parts_.path);
    const auto dot = extensionDot(std::string_view(parts_.path).substr(start, end - start));
    if (dot == std::string::npos)
        return *this;
    std::string path = parts_.path;
    // dot counts from the segment's start, not the path's. For "/a/b.txt/" start is 3, dot 1 and
    // end 8, so four characters go at index 4, leaving "/a/b/".
    path.erase(start + dot, end - start - dot);
    return withPath(std::move(path));
}

URL URL::standardized() const {
    return withPath(removeDotSegments(parts_.path));
}

URL URL::resolvingSymlinksInPath() const {
    if (!isFileURL())
        return standardized();
    std::string existing = standardized().path();
    std::string remainder;
    // realpath fails when a component is missing, so the loop moves names from the end of existing
    // into remainder until the rest resolves. If only "/tmp" exists and links to "/private/tmp",
    // "/tmp/x/y" becomes "/private/tmp/x/y".
    while (true) {
        char resolved[PATH_MAX];
        if (::realpath(existing.c_str(), resolved) != nullptr) {
            std::string result(resolved);
            // A result of "/" already ends in a slash, so none is added before the remainder.
            if (!remainder.empty())
                result += (result.ends_with('/') ? "" : "/") + remainder;
            return fileURLWithPath(result, hasDirectoryPath());
        }
        const auto slash = existing.rfind('/');
        // Ends the loop when nothing is left to strip; the URL then comes back with only its dot
        // segments removed.
        if (slash == std::string::npos || existing == "/")
            return standardized();
        const std::string tail = existing.substr(slash + 1);
        // Names are stripped from the right, so each goes in front of those collected before: "y",
        // then "x/y".
        remainder = remainder.empty() ? tail : tail + "/" + remainder;
        existing = slash == 0 ? "/" : existing.substr(0, slash);
    }
}

} // namespace plat
