#pragma once
// The utility library's stops: a programming error ends the program with a message.

#include "platform/runtime/Fatal.hpp"

#include <source_location>
#include <string_view>

namespace tz {

[[noreturn]] inline void fatal(std::string_view message,
                               std::source_location where = std::source_location::current()) {
    plat::fatalError(message, where);
}

inline void precondition(bool condition, std::string_view message = {},
                         std::source_location where = std::source_location::current()) {
    plat::precondition(condition, message, where);
}

} // namespace tz
