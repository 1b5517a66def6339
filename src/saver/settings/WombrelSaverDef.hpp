#pragma once
// The two saver codes the rest of the system treats as constants.

#include <string_view>

namespace floxwyn::WombrelSaverDef {

// The default and reset value of the stored saver code.
inline constexpr std::string_view DefaultScreenSaverCode = "Random";
// Installed when the requested code has no registered description.
inline constexpr std::string_view FallbackScreenSaverCode = "Speckle";

} // namespace floxwyn::WombrelSaverDef
