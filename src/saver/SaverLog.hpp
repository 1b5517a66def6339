#pragma once
// The saver's loggers: one per component, under the saver's subsystem (its bundle identifier).

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/log/Logger.hpp"
#include "platform/runtime/Unicode.hpp"
#include "saver/SaverIdentity.hpp"

namespace floxwyn {

inline plat::Logger saverLogger(std::string category) {
    return plat::Logger(std::string(SaverBundleIdentifier), std::move(category));
}

// A value from outside (stored settings, a server's answer) as a log line shows it: at most
// `limit` bytes of whole characters, then "…" when it was cut. A damaged settings file may
// hold megabytes in one value.
inline std::string loggableValue(std::string_view value, std::size_t limit = 300) {
    if (value.size() <= limit)
        return std::string(value);
    // Cut before a scalar's first byte; the last character may still have lost a part (a skin
    // tone, a joined emoji), so it goes too.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80)
        --end;
    const std::string_view head = value.substr(0, end);
    const std::size_t count = plat::unicode::characterCount(head);
    return plat::unicode::prefixCharacters(head, count > 0 ? count - 1 : 0) + "\xE2\x80\xA6";
}

} // namespace floxwyn
