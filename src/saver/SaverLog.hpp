#pragma once
// The saver's loggers: one per component, under the saver's subsystem (its bundle identifier).

#include <algorithm>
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

// A value from outside (stored settings, a server's answer) as a log line shows it: the first
// `limit` characters, then "…" when there are more. A damaged settings file may hold megabytes
// in one value; only a window of it is looked at.
inline std::string loggableValue(std::string_view value, std::size_t limit = 300) {
    // Room for `limit` characters of up to four bytes and the start of one more.
    std::size_t end = std::min(value.size(), (limit + 1) * 4);
    while (end > 0 && end < value.size() && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80)
        --end;
    const std::string window = plat::unicode::repairUtf8(value.substr(0, end));
    const auto bounds = plat::unicode::characterBoundaries(window);
    const std::size_t count = bounds.size() - 1;
    if (end == value.size() && count <= limit)
        return window;
    // Fewer characters than the limit in the window: its last one may be cut, so it goes.
    const std::size_t kept = count > limit ? limit : (count > 0 ? count - 1 : 0);
    return window.substr(0, bounds[kept]) + "\xE2\x80\xA6";
}

} // namespace floxwyn
