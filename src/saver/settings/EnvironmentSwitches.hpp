#pragma once
// Switches a developer or support person puts into the saver's screen-saver defaults to change
// its start-up without a user interface.

#include <string_view>

namespace floxwyn::EnvironmentSwitch {

// Boolean: the window-move trace lines are written.
inline constexpr std::string_view verbose = "floxwynenv_verbose";
// Its presence, whatever the value or the letter case of the name, resets the settings once.
inline constexpr std::string_view reset = "floxwynenv_reset";
// Text: a decimal position in the sorted list of GPU devices.
inline constexpr std::string_view gpu = "floxwynenv_gpu";
// Boolean, process environment first: false switches the GPU texture disk cache off.
inline constexpr std::string_view diskcache = "floxwynenv_diskcache";

} // namespace floxwyn::EnvironmentSwitch
