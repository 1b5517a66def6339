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

// A value from outside as a log line shows it (see plat::loggableValue).
inline std::string loggableValue(std::string_view value, std::size_t limit = 300) {
    return plat::loggableValue(value, limit);
}

} // namespace floxwyn
