#pragma once
// File and web URLs. A URL keeps its components in their percent-encoded form as parsed
// (RFC 3986); path(), user(), password() and host() decode, query() and fragment() return the
// encoded text. Two URLs are equal when their absolute strings are equal, so "file:///a/" (a
// directory) and "file:///a" differ, as they do on the platform.

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

namespace detail {
// Components of a URL reference, each percent-encoded; an absent host means no authority.
struct URLParts {
    std::optional<std::string> scheme;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<std::string> host;
    std::optional<int> port;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
    friend bool operator==(const URLParts&, const URLParts&) = default;
};
std::optional<URLParts> parseURLReference(std::string_view text);
std::string composeURL(const URLParts& parts);
// True when every character may stand in a path, query or fragment (with '%' escapes valid).
bool isValidPercentEncodedPath(std::string_view text);
bool isValidPercentEncodedQuery(std::string_view text);
} // namespace detail

class URL {
public:
    // A file URL for a path; a relative path is taken against the current directory. With
    // isDirectory the URL ends in "/". The one-argument form asks the file system.
    static URL fileURLWithPath(std::string_view path, bool isDirectory);
    static URL fileURLWithPath(std::string_view path);
    // nullopt for empty text, characters a URL may not hold, a bad scheme, port or escape.
    static std::optional<URL> fromString(std::string_view text);
    static URL fromParts(detail::URLParts parts) { return URL(std::move(parts)); }

    std::optional<std::string> scheme() const { return parts_.scheme; }
    std::optional<std::string> user() const;
    std::optional<std::string> password() const;
    std::optional<std::string> host() const;
    std::optional<int> port() const { return parts_.port; }
    // The decoded path without a trailing "/" (except for the root "/" itself).
    std::string path() const;
    const std::string& percentEncodedPath() const { return parts_.path; }
    std::optional<std::string> query() const { return parts_.query; }
    std::optional<std::string> fragment() const { return parts_.fragment; }
    const detail::URLParts& parts() const { return parts_; }

    std::string absoluteString() const { return detail::composeURL(parts_); }
    std::string description() const { return absoluteString(); }
    bool isFileURL() const;
    bool hasDirectoryPath() const;

    // "/" first for an absolute path, then the non-empty segments, decoded.
    std::vector<std::string> pathComponents() const;
    std::string lastPathComponent() const;
    // The text after the last "." of the last component; "" for ".hidden" and "name.".
    std::string pathExtension() const;

    // The one-argument form asks the file system whether a file URL names a folder.
    URL appendingPathComponent(std::string_view name) const;
    URL appendingPathComponent(std::string_view name, bool isDirectory) const;
    URL appendingPathExtension(std::string_view extension) const;
    // The parent folder, as a directory URL; the root stays the root.
    URL deletingLastPathComponent() const;
    URL deletingPathExtension() const;
    // Without "." and ".." segments.
    URL standardized() const;
    // Follows symbolic links in the part of the path that exists; other URLs are returned
    // standardized.
    URL resolvingSymlinksInPath() const;

    friend bool operator==(const URL& a, const URL& b) { return a.parts_ == b.parts_; }
    friend std::strong_ordering operator<=>(const URL& a, const URL& b) {
        return a.absoluteString() <=> b.absoluteString();
    }

private:
    explicit URL(detail::URLParts parts)
        : parts_(std::move(parts)) {}
    URL withPath(std::string encodedPath) const;
    detail::URLParts parts_;
};

} // namespace plat

template <>
struct std::hash<plat::URL> {
    std::size_t operator()(const plat::URL& url) const noexcept {
        return std::hash<std::string>{}(url.absoluteString());
    }
};
