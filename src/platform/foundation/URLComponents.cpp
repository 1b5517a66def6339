/*
 * Keeps the parts of a URL in parts_ as they are spelled in the URL. The plain setters
 * percent-encode what they are given and the plain getters decode it again, while the
 * percent-encoded setters check the text and store it as it is. A part that is absent stays
 * distinct from one that is present but empty. Bad text from a caller stops the program, but text
 * that does not parse and parts that cannot be joined give nullopt. string() refuses combinations
 * that would read back as a different URL, and url() parses the text it makes.
 */
#include "platform/foundation/URLComponents.hpp"

#include "platform/foundation/CharacterSet.hpp"
#include "platform/foundation/PercentEncoding.hpp"
#include "platform/runtime/Fatal.hpp"

namespace plat {
namespace {

// Passes nullopt through, and stops the program where encoding fails. A caller that hands in a
// value therefore gets one back, which setPath() and setQueryItems() rely on when they dereference
// the result.
std::optional<std::string> encoded(const std::optional<std::string>& text,
                                   const CharacterSet& allowed) {
    if (!text)
        return std::nullopt;
    auto result = addingPercentEncoding(*text, allowed);
    if (!result)
        fatalError("URLComponents: text is not valid UTF-8");
    return result;
}

// Text that cannot be decoded comes back as it stands, so a present part never turns into an
// absent one.
std::optional<std::string> decoded(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    return removingPercentEncoding(*text).value_or(*text);
}

const CharacterSet& queryItemAllowed() {
    static const CharacterSet set = [] {
        CharacterSet s = CharacterSet::urlQueryAllowed();
        // queryItems() splits at raw "&" and "=" before it decodes, so these must be escaped
        // inside a name or value: "a&b" is stored as "a%26b". A raw "+" is read as a space by form
        // decoders.
        s.removeCharactersIn("&=+#?");
        return s;
    }();
    return set;
}

// A letter first, then letters, digits, "+", "-" or ".": "svn+ssh" passes, "1a" and the empty text
// do not. The ranges are spelled out so that the locale plays no part.
bool validScheme(const std::string& s) {
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (s.empty() || !alpha(s[0]))
        return false;
    for (char c : s)
        if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return false;
    return true;
}

} // namespace

URLComponents::URLComponents(const URL& url, bool)
    : parts_(url.parts()) {}

std::optional<URLComponents> URLComponents::fromString(std::string_view text) {
    auto parts = detail::parseURLReference(text);
    if (!parts)
        return std::nullopt;
    URLComponents components;
    components.parts_ = std::move(*parts);
    return components;
}

void URLComponents::setScheme(std::optional<std::string> scheme) {
    if (scheme && !validScheme(*scheme))
        fatalError("URLComponents: invalid characters in scheme");
    parts_.scheme = std::move(scheme);
}

std::optional<std::string> URLComponents::user() const {
    return decoded(parts_.user);
}
void URLComponents::setUser(std::optional<std::string> user) {
    parts_.user = encoded(user, CharacterSet::urlUserAllowed());
}

std::optional<std::string> URLComponents::password() const {
    return decoded(parts_.password);
}
void URLComponents::setPassword(std::optional<std::string> password) {
    parts_.password = encoded(password, CharacterSet::urlPasswordAllowed());
}

std::optional<std::string> URLComponents::host() const {
    // The brackets around an IP literal are URL syntax, not part of the address: "[::1]" gives
    // "::1". setHost() puts them back.
    if (parts_.host && parts_.host->size() >= 2 && parts_.host->front() == '[' &&
        parts_.host->back() == ']')
        return parts_.host->substr(1, parts_.host->size() - 2);
    return decoded(parts_.host);
}
void URLComponents::setHost(std::optional<std::string> host) {
    // A colon without a leading bracket is taken as a bare IPv6 address, so "::1" is stored as
    // "[::1]" and not encoded.
    if (host && host->find(':') != std::string::npos && !host->starts_with('[')) {
        parts_.host = "[" + *host + "]";
        return;
    }
    // ':' belongs to IP literals only; elsewhere it would read as a port.
    CharacterSet allowed = CharacterSet::urlHostAllowed();
    // A host that comes with its bracket keeps "[", ":" and "]" unescaped; in any other host they
    // are encoded, "]" as "%5D".
    if (!host || !host->starts_with('['))
        allowed.removeCharactersIn(":[]");
    parts_.host = encoded(host, allowed);
}

void URLComponents::setPort(std::optional<int> port) {
    if (port && (*port < 0 || *port > 65535))
        fatalError("URLComponents: port out of range");
    parts_.port = port;
}

std::string URLComponents::path() const {
    return decoded(parts_.path).value_or("");
}
void URLComponents::setPath(std::string_view path) {
    parts_.path = *encoded(std::string(path), CharacterSet::urlPathAllowed());
}
void URLComponents::setPercentEncodedPath(std::string_view path) {
    if (!detail::isValidPercentEncodedPath(path))
        fatalError("URLComponents: invalid characters in percent-encoded path");
    parts_.path = std::string(path);
}

std::optional<std::string> URLComponents::query() const {
    return decoded(parts_.query);
}
void URLComponents::setQuery(std::optional<std::string> query) {
    parts_.query = encoded(query, CharacterSet::urlQueryAllowed());
}
void URLComponents::setPercentEncodedQuery(std::optional<std::string> query) {
    if (query && !detail::isValidPercentEncodedQuery(*query))
        fatalError("URLComponents: invalid characters in percent-encoded query");
    parts_.query = std::move(query);
}

std::optional<std::string> URLComponents::fragment() const {
    return decoded(parts_.fragment);
}
void URLComponents::setFragment(std::optional<std::string> fragment) {
    parts_.fragment = encoded(fragment, CharacterSet::urlFragmentAllowed());
}
void URLComponents::setPercentEncodedFragment(std::optional<std::string> fragment) {
    // RFC 3986 allows the same characters in a fragment as in a query, so the query check serves
    // for both.
    if (fragment && !detail::isValidPercentEncodedQuery(*fragment))
        fatalError("URLComponents: invalid characters in percent-encoded fragment");
    parts_.fragment = std::move(fragment);
}

std::optional<std::vector<URLQueryItem>> URLComponents::queryItems() const {
    if (!parts_.query)
        return std::nullopt;
    std::vector<URLQueryItem> items;
    const std::string& query = *parts_.query;
    if (query.empty())
        return items;
    std::size_t start = 0;
    while (true) {
        // Without a further "&" the piece runs to the end of the query. "a=1&b&c=" gives a with
        // "1", b with no value and c with an empty value; "a&" ends with an item whose name is
        // empty.
        const auto end = std::min(query.find('&', start), query.size());
        const std::string piece = query.substr(start, end - start);
        const auto equals = piece.find('=');
        URLQueryItem item;
        // The split is at the first "=", so "a=b=c" has the value "b=c". Without "=", equals is
        // npos and substr takes the whole piece as the name.
        item.name = *decoded(piece.substr(0, equals));
        if (equals != std::string::npos)
            item.value = decoded(piece.substr(equals + 1));
        items.push_back(std::move(item));
        if (end == query.size())
            break;
        start = end + 1;
    }
    return items;
}

void URLComponents::setQueryItems(std::optional<std::vector<URLQueryItem>> items) {
    // nullopt removes the query, while an empty list leaves an empty one, which queryItems() reads
    // back as an empty list.
    if (!items) {
        parts_.query.reset();
        return;
    }
    std::string query;
    for (std::size_t i = 0; i < items->size(); ++i) {
        const auto& item = (*items)[i];
        if (i > 0)
            query += "&";
        query += *encoded(item.name, queryItemAllowed());
        if (item.value)
            query += "=" + *encoded(item.value, queryItemAllowed());
    }
    parts_.query = std::move(query);
}

std::optional<std::string> URLComponents::string() const {
    const bool hasAuthority = parts_.host || parts_.user || parts_.password || parts_.port;
    // Joined directly, host "a.b" and path "c" would read back as the host "a.bc".
    if (hasAuthority && !parts_.path.empty() && !parts_.path.starts_with('/'))
        return std::nullopt;
    // Without an authority, the start of such a path would read back as a host: "//a/b" as host
    // "a" and path "/b".
    if (!hasAuthority && parts_.path.starts_with("//"))
        return std::nullopt;
    // A relative path whose first segment holds ':' would read back as a scheme.
    if (!parts_.scheme && !hasAuthority) {
        const auto slash = parts_.path.find('/');
        if (parts_.path.substr(0, slash).find(':') != std::string::npos)
            return std::nullopt;
    }
    detail::URLParts parts = parts_;
    // A user, password or port needs a host to stand next to, so an empty one is filled in. This
    // is done on a copy, and parts_ still reports no host.
    if (hasAuthority && !parts.host)
        parts.host = "";
    return detail::composeURL(parts);
}

std::optional<URL> URLComponents::url() const {
    auto text = string();
    if (!text)
        return std::nullopt;
    return URL::fromString(*text);
}

} // namespace plat
