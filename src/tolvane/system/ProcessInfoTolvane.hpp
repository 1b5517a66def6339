#pragma once
// Where the process runs: environment lookups without regard to case, developer flags and
// sandbox tests. The forms without a ProcessInfo work on the shared one.

#include "platform/foundation/ProcessInfo.hpp"
#include "platform/foundation/URL.hpp"

#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace tz {

// The value of the first variable (in name order) whose lower-cased name equals the
// lower-cased request.
std::optional<std::string> environmentCaseInsensitive(const plat::ProcessInfo& info,
                                                      std::string_view name);
// That value read as a Boolean: "true", "yes", "1", "enable", "enabled" and "false", "no", "0",
// "disable", "disabled", in any case; nothing for anything else (blanks included).
std::optional<bool> environmentCaseInsensitive_bool(const plat::ProcessInfo& info,
                                                    std::string_view name);
// The word table above on one value.
std::optional<bool> environmentBoolWord(std::string_view value);

// True only when the variable of exactly this name holds exactly "true".
bool developFlag(std::string_view name);
std::optional<std::string> developString(std::string_view name);
bool isSandboxed(const plat::ProcessInfo& info);
bool runningWithinXcode();
constexpr bool runningOnMacOS() {
    return true;
}
// Stop when the variable is missing: only simulators set them.
std::string
develop_SIMULATOR_HOST_HOME(std::source_location where = std::source_location::current());
plat::URL
develop_SIMULATOR_HOST_HOME_URL(std::source_location where = std::source_location::current());
// The simulated device's name, from SIMULATOR_DEVICE_NAME.
std::string
develop_SIMULATOR_DEVICE_NAME(std::source_location where = std::source_location::current());

} // namespace tz
