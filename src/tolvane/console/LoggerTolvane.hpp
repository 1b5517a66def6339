#pragma once
// Log-and-print on a logger of the unified log: the text at the operation's level with the
// format "%s" (no privacy marker, so the log's default privacy applies) and, unless the process
// was started from the development environment ("__XCODE_BUILT_PRODUCTS_DIR_PATHS" set when the
// library first looks, once per process), the same text and a line feed on standard output. The
// printed copy does not depend on the logger's level filter or on a disabled logger. Standard
// output keeps no privacy: pass these only text that is not sensitive.

#include "platform/log/Logger.hpp"

#include <string_view>

namespace tz {

void log_print(const plat::Logger& logger, plat::LogLevel level, std::string_view text);
void trace_print(const plat::Logger& logger, std::string_view text); // debug
void debug_print(const plat::Logger& logger, std::string_view text);
void info_print(const plat::Logger& logger, std::string_view text);
void notice_print(const plat::Logger& logger, std::string_view text);  // default
void log_print(const plat::Logger& logger, std::string_view text);     // default
void warning_print(const plat::Logger& logger, std::string_view text); // error
void error_print(const plat::Logger& logger, std::string_view text);
void critical_print(const plat::Logger& logger, std::string_view text); // fault
void fault_print(const plat::Logger& logger, std::string_view text);
// Logs at fault level, prints nothing, and stops the program with the text.
[[noreturn]] void fault_fatal(const plat::Logger& logger, std::string_view text);

} // namespace tz
