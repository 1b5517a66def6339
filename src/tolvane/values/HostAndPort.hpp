#pragma once
// A server address (a host name or address) with a web-server port, and the base URLs built
// from them. The builders accept only a host: a registered name, an IPv4 address or a bracketed
// IPv6 address; text that would change the URL's meaning ("/", "@", "#", "?", spaces, a bare
// ":") gives no URL. Stored form: an object with "serverAddress" and "webServerPort".

#include "platform/foundation/URL.hpp"
#include "platform/runtime/Coding.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tz {

struct HostAndPort {
    std::string serverAddress;
    std::uint16_t webServerPort = 0;

    HostAndPort(std::string serverAddress, std::uint16_t webServerPort)
        : serverAddress(std::move(serverAddress))
        , webServerPort(webServerPort) {}

    // "<scheme>://<serverAddress>:<port>"; nothing when the server address is not a host.
    std::optional<plat::URL> baseUrl_http() const;
    std::optional<plat::URL> baseUrl_https() const;
    std::optional<plat::URL> baseUrl_ws() const;
    std::optional<plat::URL> baseUrl_wss() const;

    // "<serverAddress>:<port>"
    std::string description() const;

    void encode(plat::Encoder& encoder) const;
    static HostAndPort decode(plat::Decoder& decoder);

    friend bool operator==(const HostAndPort&, const HostAndPort&) = default;
};

// The host and explicit port of a URL; nothing without a host or a port (no scheme default).
std::optional<HostAndPort> hap(const plat::URL& url);

// Whether the text may stand as the host of a URL, as the base-URL builders require.
bool isValidServerAddress(std::string_view serverAddress);

} // namespace tz

template <>
struct std::hash<tz::HostAndPort> {
    std::size_t operator()(const tz::HostAndPort& value) const noexcept {
        return std::hash<std::string>{}(value.serverAddress) * 31u + value.webServerPort;
    }
};
