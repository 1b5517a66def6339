#pragma once
// The utility library's loggers: one subsystem, one category per component.

#include "platform/log/Logger.hpp"

#include <string>
#include <string_view>

namespace tz {

inline constexpr std::string_view tolvaneLogSubsystem = "com.floxwyn.tolvane";

inline plat::Logger tolvaneLogger(std::string_view category) {
    return plat::Logger(std::string(tolvaneLogSubsystem), std::string(category));
}

} // namespace tz
