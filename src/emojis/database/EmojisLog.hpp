#pragma once
// The emoji library's loggers: one per component, under the library's subsystem.

#include "platform/log/Logger.hpp"

#include <string>

namespace emojis {

inline constexpr const char* emojisLogSubsystem = "com.floxwyn.emojis";

inline plat::Logger emojisLogger(std::string category) {
    return plat::Logger(emojisLogSubsystem, std::move(category));
}

} // namespace emojis
