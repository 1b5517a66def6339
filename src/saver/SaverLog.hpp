#pragma once
// The saver's loggers: one per component, under the saver's subsystem (its bundle identifier).

#include <string>

#include "platform/log/Logger.hpp"
#include "saver/SaverIdentity.hpp"

namespace floxwyn {

inline plat::Logger saverLogger(std::string category) {
    return plat::Logger(std::string(SaverBundleIdentifier), std::move(category));
}

} // namespace floxwyn
