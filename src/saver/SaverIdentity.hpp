#pragma once
// Who the screen-saver module is: the bundle identifier names its screen-saver defaults, the
// bundle lookup, its log subsystem and its caches subfolder.

#include <string_view>

namespace floxwyn {

inline constexpr std::string_view SaverBundleIdentifier = "com.floxwyn.Nimb";

} // namespace floxwyn
