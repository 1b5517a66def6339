#pragma once
// The system log's plain line: "2026-12-21 14:25:18.123 floxwyn[4242:4243] message" on
// standard error. The message is written as it is; nothing in it is a format.

#include <string_view>

namespace plat {

void NSLog(std::string_view message);

} // namespace plat
