/*
 * Builds base URLs from a host and port, and reads such a pair back out of a URL. The four
 * builders differ only in their scheme and share one helper, which checks the address before
 * joining the text. Construction, decoding and hap do not run that check, so a value can hold an
 * address for which every builder returns nothing.
 */
#include "tolvane/values/HostAndPort.hpp"

#include "platform/foundation/URLComponents.hpp"

#include <algorithm>

namespace tz {

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Lets "%" through because it sees one character at a time; isValidServerAddress checks the two
// digits after it.
bool isRegisteredNameCharacter(char c) {
    // RFC 3986 reg-name: unreserved, sub-delimiters and percent escapes.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("-._~!$&'()*+,;=%").find(c) != std::string_view::npos;
}

std::optional<plat::URL> baseUrl(const HostAndPort& value, const char* scheme) {
    if (!isValidServerAddress(value.serverAddress))
        return std::nullopt;
    return plat::URL::fromString(std::string(scheme) + value.serverAddress + ":" +
                                 std::to_string(value.webServerPort));
}

} // namespace

bool isValidServerAddress(std::string_view address) {
    if (address.empty())
        return false;
    if (address.front() == '[') {
        // Four characters is the shortest bracketed form accepted, as in "[::]".
        if (address.size() < 4 || address.back() != ']')
            return false;
        const auto inner = address.substr(1, address.size() - 2);
        // The colon is required, so "[1.2]" is refused; dots are allowed for an IPv6 address that
        // ends in IPv4 notation.
        return inner.find(':') != std::string_view::npos &&
               std::all_of(inner.begin(), inner.end(),
                           [](char c) { return isHexDigit(c) || c == ':' || c == '.'; });
    }
    // A plain IPv4 address passes here as a name, while "host:80" fails on its colon.
    if (!std::all_of(address.begin(), address.end(), isRegisteredNameCharacter))
        return false;
    // Every "%" starts an escape of two hexadecimal digits.
    for (std::size_t i = 0; i < address.size(); ++i)
        if (address[i] == '%' &&
            (i + 2 >= address.size() || !isHexDigit(address[i + 1]) || !isHexDigit(address[i + 2])))
            return false;
    return true;
}

std::optional<plat::URL> HostAndPort::baseUrl_http() const {
    return baseUrl(*this, "http://");
}

std::optional<plat::URL> HostAndPort::baseUrl_https() const {
    return baseUrl(*this, "https://");
}

std::optional<plat::URL> HostAndPort::baseUrl_ws() const {
    return baseUrl(*this, "ws://");
}

std::optional<plat::URL> HostAndPort::baseUrl_wss() const {
    return baseUrl(*this, "wss://");
}

std::string HostAndPort::description() const {
    return serverAddress + ":" + std::to_string(webServerPort);
}

void HostAndPort::encode(plat::Encoder& encoder) const {
    auto container = encoder.container();
    // These keys must match the ones in decode, or stored values can no longer be read.
    container.encode(serverAddress, "serverAddress");
    container.encode(webServerPort, "webServerPort");
}

HostAndPort HostAndPort::decode(plat::Decoder& decoder) {
    const auto container = decoder.container();
    return HostAndPort(container.decode<std::string>("serverAddress"),
                       container.decode<std::uint16_t>("webServerPort"));
}

std::optional<HostAndPort> hap(const plat::URL& url) {
    const auto components = plat::URLComponents::fromString(url.absoluteString());
    if (!components)
        return std::nullopt;
    const auto host = components->host();
    const auto port = components->port();
    // The range is tested before the cast, which would otherwise turn 65536 into port 0.
    if (!host || !port || *port < 0 || *port > 65535)
        return std::nullopt;
    return HostAndPort(*host, static_cast<std::uint16_t>(*port));
}

} // namespace tz
