/*
 * Answers a Boolean switch from two sources in a fixed order, so that an environment variable
 * overrides the stored default.
 */
#include "saver/settings/EnvironmentAccessor.hpp"

#include "saver/settings/ScreenSaverDefaultsAccessor.hpp"

#include "tolvane/system/ProcessInfoTolvane.hpp"
#include "tolvane/system/UserDefaultsTolvane.hpp"

#include "platform/foundation/ProcessInfo.hpp"

namespace floxwyn {

std::optional<bool> EnvironmentAccessor::boolForKey(std::string_view key) {
    // Tests for presence, not truth: an explicit false in the environment is returned and the
    // defaults aren't opened.
    if (const auto fromEnvironment =
            tz::environmentCaseInsensitive_bool(plat::ProcessInfo::processInfo(), key))
        return fromEnvironment;
    return tz::tzBoolForKey(*ScreenSaverDefaultsAccessor::openDefaults(), key);
}

} // namespace floxwyn
